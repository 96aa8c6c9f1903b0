// [S1YURICON] 终末的后宫 [03][1080p][WebRip][HEVC_AAC][chs][简日内嵌]
#include "core/parsers/BuiltinParsers.h"

namespace Orvane::Kestrin::Core::Parsers {

// S1百综字幕组 tags its releases [S1YURICON] or [S1百综字幕组], possibly joined with partners by
// "&". Title, optional [vN], episode or range, optional resolution, a "...Rip" source, an
// optional [codec_audio] field and the language follow with no space between the fields; a
// [chs] / [cht] marker right before the language bracket is skipped. The base alias rules
// canonicalise the tag and any partner that has a rule of its own.
class S1YuriconParser final : public BaseParser {
public:
    static const Regex& SinglePattern1() {
        static const Regex pattern(
            uR"re(\[(?<group>(?:[^\[\]]+&)?S1(?:YURICON|百综字幕组)(?:&[^\[\]]+)?)](?<title>[^\[\]]+?)(?:\[v(?<version>\d+)])?\[(?<episode>\d+)](?:\[(?<resolution>\d+p)])?\[(?<source>[a-z]+Rip)](?:\[(?<vCodec>HEVC|AVC)_(?<aCodec>EAC3|AAC)])?\[(:?ch[st]\]\[)?(?<lang>.+?)])re",
            Regex::Origin::Library);
        return pattern;
    }

    static const Regex& MultiplePattern() {
        static const Regex pattern(
            uR"re(\[(?<group>(?:[^\[\]]+&)?S1(?:YURICON|百综字幕组)(?:&[^\[\]]+)?)](?<title>[^\[\]]+?)(?:\[v(?<version>\d+)])?\[(?<start>\d+)-(?<end>\d+)](?:\[(?<resolution>\d+p)])?\[(?<source>[a-z]+Rip)](?:\[(?<vCodec>HEVC|AVC)_(?<aCodec>EAC3|AAC)])?\[(:?ch[st]\]\[)?(?<lang>.+?)])re",
            Regex::Origin::Library);
        return pattern;
    }

    S1YuriconParser() {
        SinglePatterns = {&SinglePattern1()};
        MultiplePatterns = {&MultiplePattern()};
    }

    std::u16string_view GroupName() const override { return u"S1百综字幕组"; }
    EnumGroupType GroupType() const override { return EnumGroupType::Translation; }
};

KESTRIN_PARSER_FACTORY(S1YuriconParser)

}  // namespace Orvane::Kestrin::Core::Parsers
