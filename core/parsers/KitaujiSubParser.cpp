// [北宇治字幕组] 地。-关于地球的运动- / Chi. Chikyuu no Undou ni Tsuite [19][WebRip][HEVC_AAC][简繁日内封]
#include "core/parsers/BuiltinParsers.h"

namespace Orvane::Kestrin::Core::Parsers {

// Tag (Chinese or Latin name), series title, then bracketed episode or range, source,
// HEVC_AAC and subtitle language. The tag is not captured as a group, so every result
// carries the group's Chinese name.
class KitaujiSubParser final : public BaseParser {
public:
    static const Regex& MultiplePattern() {
        static const Regex pattern(
            uR"re(\[(北宇治字幕组|KitaujiSub)](?<title>[^\[\]]+?)\[(?<start>\d+)-(?<end>\d+)[^\[\]]*]\[(?<source>[a-z]+Rip)]\[(?<vCodec>HEVC)_(?<aCodec>AAC)]\[(?<lang>.+?)])re",
            Regex::Origin::Library);
        return pattern;
    }

    static const Regex& SinglePattern() {
        static const Regex pattern(
            uR"re(\[(北宇治字幕组|KitaujiSub)](?<title>[^\[\]]+?)\[(?<episode>\d+)(?:v(?<version>\d+))?]\[(?<source>[a-z]+Rip)]\[(?<vCodec>HEVC)_(?<aCodec>AAC)(?:x2)?]\[(?<lang>.+?)])re",
            Regex::Origin::Library);
        return pattern;
    }

    KitaujiSubParser() {
        // Language codes joined to JP, tested before the plain CHS and CHT they contain.
        // clang-format off
        SetKeywords({
            {u"CHT_JP", EnumLanguage::JpTc, {}},
            {u"CHS_JP", EnumLanguage::JpSc, {}},
        });
        // clang-format on
        SinglePatterns = {&SinglePattern()};
        MultiplePatterns = {&MultiplePattern()};
    }

    std::u16string_view GroupName() const override { return u"北宇治字幕组"; }
    EnumGroupType GroupType() const override { return EnumGroupType::Translation; }
};

KESTRIN_PARSER_FACTORY(KitaujiSubParser)

}  // namespace Orvane::Kestrin::Core::Parsers
