// 【動漫國字幕組】★01月新番[戀上換裝娃娃 / 更衣人偶墜入愛河][06][1080P][繁體][MP4]
#include "core/parsers/BuiltinParsers.h"

namespace Orvane::Kestrin::Core::Parsers {

class DmgParser final : public BaseParser {
public:
    static const Regex& MultiplePattern() {
        static const Regex pattern(
            uR"re([【\[](?<group>(?:[^\[\]]+&)?[動动]漫[國国](?:字幕[組组])?(?:&[^\[\]]+)?)[】\]](?:★\d+月新番)?\[(?<title>[^\[\]]+?)]\[(?<start>\d+)-(?<end>\d+)(?:\s?END)?(?:\(全集\))?](?:\[(?<source>[a-z]+Rip)])?(?:\[(?<vCodec>AVC)_(?<aCodec>AAC)])?\[(?<resolution>\d+p)]\[(?<lang>.+?)])re",
            Regex::Origin::Library);
        return pattern;
    }

    static const Regex& SinglePattern() {
        static const Regex pattern(
            uR"re([【\[](?<group>(?:[^\[\]]+&)?[動动]漫[國国](?:字幕[組组])?(?:&[^\[\]]+)?)[】\]](?:★\d+月新番)?\[(?<title>[^\[\]]+?)]\[(?<episode>\d+)(?:v(?<version>\d+))?(?:\s?END)?]\[(?<resolution>\d+p)]\[(?<lang>.+?)])re",
            Regex::Origin::Library);
        return pattern;
    }

    DmgParser() {
        // clang-format off
        SetKeywords({
            {u"CHT_JPN", EnumLanguage::JpTc, {}},
            {u"CHS_JPN", EnumLanguage::JpSc, {}},
        });
        // clang-format on
        SinglePatterns = {&SinglePattern()};
        MultiplePatterns = {&MultiplePattern()};
    }

    std::u16string_view GroupName() const override { return u"动漫国字幕组"; }
    EnumGroupType GroupType() const override { return EnumGroupType::Translation; }

    // The group only releases hard-subbed video, so the kind is always Embedded whatever
    // subtitle keyword the title carries; the language is read from the keywords as usual.
    std::pair<EnumLanguage, EnumSubtitleType> DetectLanguageSubtitle(
        std::optional<std::u16string_view> text) const override {
        return {BaseParser::DetectLanguageSubtitle(text).first, EnumSubtitleType::Embedded};
    }
};

KESTRIN_PARSER_FACTORY(DmgParser)

}  // namespace Orvane::Kestrin::Core::Parsers
