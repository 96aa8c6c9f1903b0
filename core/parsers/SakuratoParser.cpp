// [桜都字幕组] 异世界归来的舅舅 / Isekai Ojisan [06][1080p][简繁内封]
#include "core/parsers/BuiltinParsers.h"

namespace Orvane::Kestrin::Core::Parsers {

class SakuratoParser final : public BaseParser {
public:
    // Name [03][1080p][简繁内封] under the Chinese or Japanese tag.
    static const Regex& SinglePattern1() {
        static const Regex pattern(
            uR"re(\[[樱桜]都字幕[組组]](?<title>[^\[\]]+?)\[(?<episode>\d+)(?:v(?<version>\d+))?]\[(?<resolution>\d+p)]\[(?<lang>.+?)])re",
            Regex::Origin::Library);
        return pattern;
    }

    // Name [05][HEVC-10bit 1080p AAC][CHS] under the Latin tag: codecs, bit depth and resolution share a field.
    static const Regex& SinglePattern2() {
        static const Regex pattern(
            uR"re(\[Sakurato](?<title>[^\[\]]+?)\[(?<episode>\d+)(?:v(?<version>\d+))?]\[(?<vCodec>HEVC|AVC)(?:-?(?<rate>\d+)-?bit)?\s?(?<resolution>\d+p)\s?(?<aCodec>(AAC))?]\[(?<lang>.+?)])re",
            Regex::Origin::Library);
        return pattern;
    }

    // Name [1080p][简繁内封]: a release without an episode number, under either tag.
    static const Regex& SinglePattern3() {
        static const Regex pattern(
            uR"re(\[(?:[樱桜]都字幕[組组]|Sakurato)](?<title>[^\[\]]+?)\[(?<resolution>\d+p)]\[(?<lang>.+?)])re",
            Regex::Origin::Library);
        return pattern;
    }

    // Name [01-12 Fin+OAD][1080p][简繁内封]: a batch, with an optional end marker and extra.
    static const Regex& MultiplePattern() {
        static const Regex pattern(
            uR"re(\[[樱桜]都字幕[組组]](?<title>[^\[\]]+?)\[(?<start>\d+)-(?<end>\d+)\s?(?:END|Fin)?(?:\+(?<OAD>[a-z\u4e00-\u9fff]+))?]\[(?<resolution>\d+p)]\[(?<lang>.+?)])re",
            Regex::Origin::Library);
        return pattern;
    }

    SakuratoParser() {
        SinglePatterns = {&SinglePattern1(), &SinglePattern2(), &SinglePattern3()};
        MultiplePatterns = {&MultiplePattern()};
    }

    std::u16string_view GroupName() const override { return u"桜都字幕组"; }
    EnumGroupType GroupType() const override { return EnumGroupType::Translation; }
};

KESTRIN_PARSER_FACTORY(SakuratoParser)

}  // namespace Orvane::Kestrin::Core::Parsers
