// [Billion Meta Lab] 昙花一现的百合 Momentary Lily [06][1080P][简日内嵌][检索：刹那之花]
#include "core/parsers/BuiltinParsers.h"

namespace Orvane::Kestrin::Core::Parsers {

class BillionMetaLabParser final : public BaseParser {
public:
    // Resolution field before the optional codec field.
    static const Regex& SinglePattern1() {
        static const Regex pattern(
            uR"re(\[Billion\sMeta\sLab](?<title>[^\[\]]+?)\[(?<episode>\d+)(?:v(?<version>\d+))?]\[(?<resolution>\d+p)](?:\[(?<vCodec>HEVC)\s?(?:-?(?<rate>\d+)bit)?])?\[(?<lang>.+?)])re",
            Regex::Origin::Library);
        return pattern;
    }

    // Codec field before the resolution field.
    static const Regex& SinglePattern2() {
        static const Regex pattern(
            uR"re(\[Billion\sMeta\sLab](?<title>[^\[\]]+?)\[(?<episode>\d+)(?:v(?<version>\d+))?](?:\[(?<vCodec>HEVC)\s?(?:-?(?<rate>\d+)bit)?])?\[(?<resolution>\d+p)]\[(?<lang>.+?)])re",
            Regex::Origin::Library);
        return pattern;
    }

    BillionMetaLabParser() {
        // The Latin language tags also say how the subtitles are carried: the bilingual
        // ones are burned in, the trilingual one is muxed.
        // clang-format off
        SetKeywords({
            {u"Chs&Jpn",     {},                   EnumSubtitleType::Embedded},
            {u"Cht&Jpn",     {},                   EnumSubtitleType::Embedded},
            {u"Chs&Cht&Jpn", {},                   EnumSubtitleType::Muxed},
            {u"中日双语",    EnumLanguage::JpScTc, {}},
        });
        // clang-format on
        SinglePatterns = {&SinglePattern1(), &SinglePattern2()};
    }

    std::u16string_view GroupName() const override { return u"亿次研同好会"; }
    EnumGroupType GroupType() const override { return EnumGroupType::Translation; }
};

KESTRIN_PARSER_FACTORY(BillionMetaLabParser)

}  // namespace Orvane::Kestrin::Core::Parsers
