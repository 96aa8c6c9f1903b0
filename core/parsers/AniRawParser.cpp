// [ANi]  SPY×FAMILY 間諜家家酒 - 07 [1080P][Baha][WEB-DL][AAC AVC][CHT][MP4]
#include <optional>
#include <utility>

#include "core/parsers/BuiltinParsers.h"

namespace Orvane::Kestrin::Core::Parsers {

class AniRawParser final : public BaseTransferParser {
public:
    static const Regex& Pattern() {
        static const Regex pattern(
            uR"re(\[ANi](?<title>.+?)-\s?(?<episode>\d+)(?:v(?<version>\d+))?\s?\[(?<resolution>\d+p)]\[(?<websource>Baha)]\[(?<source>WEB-DL)]\[(?<aCodec>AAC)\s(?<vCodec>AVC)]\[(?<lang>.+?)])re",
            Regex::Origin::Library);
        return pattern;
    }

    AniRawParser() {
        // clang-format off
        SetKeywords({
            {u"CHT CHS", EnumLanguage::ScTc, {}},
        });
        // clang-format on
        SinglePatterns = {&Pattern()};
    }

    std::u16string_view GroupName() const override { return u"ANi"; }

    // ANi re-publishes streams with the subtitles burned in: only the language varies.
    std::pair<EnumLanguage, EnumSubtitleType> DetectLanguageSubtitle(
        std::optional<std::u16string_view> text) const override {
        return {BaseParser::DetectLanguageSubtitle(text).first, EnumSubtitleType::Embedded};
    }
};

KESTRIN_PARSER_FACTORY(AniRawParser)

}  // namespace Orvane::Kestrin::Core::Parsers
