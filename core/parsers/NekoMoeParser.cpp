// 【喵萌奶茶屋】★10月新番★[腼腆英雄 / SHY][06][1080p][简日双语][招募翻译]
#include "core/parsers/BuiltinParsers.h"

namespace Orvane::Kestrin::Core::Parsers {

// 喵萌奶茶屋 tags its releases in two layouts: the Chinese tag (喵萌奶茶屋 or 喵萌Production)
// in 【】 with an optional ★<n>月新番★ season block, or the Latin tag "Nekomoe kissaten" in
// square brackets; either may be joined with partners by "&". Title, episode or range,
// optional "...Rip" source, resolution and language each stand in their own bracket.
// Batches come only in the Chinese layout with the bare tag. The base alias rule turns every
// form of the tag into 喵萌奶茶屋.
class NekoMoeParser final : public BaseParser {
public:
    static const Regex& MultiplePattern() {
        static const Regex pattern(
            uR"re(【喵萌(?:奶茶屋|Production)】(?:★\d+月新番★)?\[(?<title>[^\[\]]+?)]\[(?<start>\d+)-(?<end>\d+)(?:END)?(?:\+(?<OAD>[a-z\u4e00-\u9fff]+))?](?:\[(?<source>[a-z]+Rip)])?\[(?<resolution>\d+p)]\[(?<lang>.+?)])re",
            Regex::Origin::Library);
        return pattern;
    }

    static const Regex& SinglePattern1() {
        static const Regex pattern(
            uR"re(【(?<group>(?:[^\[\]]+&)?喵萌(?:奶茶屋|Production)(?:&[^\[\]]+)?)】(?:★\d+月新番★)?\[(?<title>[^\[\]]+?)]\[(?<episode>\d+)(?:v(?<version>\d+))?](?:\[(?<source>[a-z]+Rip)])?\[(?<resolution>\d+p)]\[(?<lang>.+?)])re",
            Regex::Origin::Library);
        return pattern;
    }

    // The Latin layout may repeat the version in a trailing [vN] bracket; "version" names both
    // places and reports the last capture, so the trailing bracket wins over the episode's.
    static const Regex& SinglePattern2() {
        static const Regex pattern(
            uR"re(\[(?<group>(?:[^\[\]]+&)?Nekomoe kissaten(?:&[^\[\]]+)?)]\[(?<title>[^\[\]]+?)]\[(?<episode>\d+)(?:v(?<version>\d+))?](?:\[(?<source>[a-z]+Rip)])?\[(?<resolution>\d+p)]\[(?<lang>.+?)](?:\[v(?<version>\d+)])?)re",
            Regex::Origin::Library);
        return pattern;
    }

    NekoMoeParser() {
        SinglePatterns = {&SinglePattern1(), &SinglePattern2()};
        MultiplePatterns = {&MultiplePattern()};
    }

    std::u16string_view GroupName() const override { return u"喵萌奶茶屋"; }
    EnumGroupType GroupType() const override { return EnumGroupType::Translation; }
};

KESTRIN_PARSER_FACTORY(NekoMoeParser)

}  // namespace Orvane::Kestrin::Core::Parsers
