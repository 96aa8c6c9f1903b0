// [❀拨雪寻春❀] 葬送的芙莉莲 / 葬送のフリーレン / Sousou no Frieren - 04 [WEBRip][HEVC-10bit 1080p][简繁日内封]
#include "core/parsers/BuiltinParsers.h"

namespace Orvane::Kestrin::Core::Parsers {

// Reads single-episode releases tagged 拨雪寻春 or Haruhana, optionally framed by ❀ and joined with
// partners by "&": title, " - " episode with optional version, an optional "...Rip" source
// bracket, an HEVC field with optional bit depth and the resolution, then the language bracket.
class HaruhanaParser final : public BaseParser {
public:
    // The group capture excludes the ❀ marks but keeps any partners, so "[❀A&拨雪寻春❀]" yields
    // "A&拨雪寻春".
    static const Regex& SinglePattern() {
        static const Regex pattern(
            uR"re(\[❀?(?<group>(?:[^\[\]]+&)?(?:拨雪寻春|Haruhana)(?:&[^\[\]]+)?)❀?](?<title>[^\[\]]+?)-\s?(?<episode>\d+)(?:v(?<version>\d+))?\s?(\[(?<source>[a-z]+Rip)])?\[(?<vCodec>HEVC)-?(?:(?<rate>\d+)bit)?\s?(?<resolution>\d+p)]\[(?<lang>.+?)])re",
            Regex::Origin::Library);
        return pattern;
    }

    // CHI_JPN reads as both Chinese scripts plus Japanese, soft-subtitled; CHT_JPN and CHS_JPN
    // each carry one script, hard-subtitled.
    HaruhanaParser() {
        // clang-format off
        SetKeywords({
            {u"CHI_JPN", EnumLanguage::JpScTc, EnumSubtitleType::Muxed},
            {u"CHT_JPN", EnumLanguage::JpTc,   EnumSubtitleType::Embedded},
            {u"CHS_JPN", EnumLanguage::JpSc,   EnumSubtitleType::Embedded},
        });
        // clang-format on
        SinglePatterns = {&SinglePattern()};
    }

    std::u16string_view GroupName() const override { return u"拨雪寻春"; }
    EnumGroupType GroupType() const override { return EnumGroupType::Translation; }
};

KESTRIN_PARSER_FACTORY(HaruhanaParser)

}  // namespace Orvane::Kestrin::Core::Parsers
