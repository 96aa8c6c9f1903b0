// [绿茶字幕组] 章鱼哔的原罪 / Takopii no Genzai [05][WebRip][HEVC_AAC][1080p][简繁日内封](检索用：章鱼噼的原罪)
#include "core/parsers/BuiltinParsers.h"

namespace Orvane::Kestrin::Core::Parsers {

class StudioGreenTeaParser final : public BaseParser {
public:
    // Chinese tag: Name [01][WebRip][HEVC_AAC][1080p][简繁日内封], source and codec fields optional.
    static const Regex& SinglePattern1() {
        static const Regex pattern(
            uR"re(\[绿茶字幕组](?<title>[^\[\]]+?)\[(?<episode>\d+)(?:v(?<version>\d+))?](?:\[(?<source>WebRip)])?(?:\[(?<vCodec>HEVC)_?(?<aCodec>AAC)])?\[(?<resolution>\d+p)]\[(?<lang>.+?)])re",
            Regex::Origin::Library);
        return pattern;
    }

    // Latin tag: Name [01][WebRip][HEVC-10bit 1080p AAC][ASSx2], the language possibly inside
    // the codec field after a space.
    static const Regex& SinglePattern2() {
        static const Regex pattern(
            uR"re(\[Studio\sGreenTea](?<title>[^\[\]]+?)\[(?<episode>\d+)(?:v(?<version>\d+))?]\[(?<source>WebRip)]\[(?<vCodec>HEVC)-?(?:(?<rate>\d+)bit)?\s?(?<resolution>\d+p)\s?(?<aCodec>AAC)(:?]\[|\s)(?<lang>.+?)])re",
            Regex::Origin::Library);
        return pattern;
    }

    StudioGreenTeaParser() {
        // Two muxed ASS tracks: Japanese with simplified and traditional Chinese.
        // clang-format off
        SetKeywords({
            {u"ASSx2", EnumLanguage::JpScTc, EnumSubtitleType::Muxed},
        });
        // clang-format on
        SinglePatterns = {&SinglePattern1(), &SinglePattern2()};
    }

    std::u16string_view GroupName() const override { return u"绿茶字幕组"; }
    EnumGroupType GroupType() const override { return EnumGroupType::Translation; }
};

KESTRIN_PARSER_FACTORY(StudioGreenTeaParser)

}  // namespace Orvane::Kestrin::Core::Parsers
