// [SweetSub][刹那之花][Momentary Lily][01][WebRip][1080P][AV1 10bit][简日内封]
#include "core/parsers/BuiltinParsers.h"

namespace Orvane::Kestrin::Core::Parsers {

// SweetSub names a series twice, the Chinese title and the Latin one in brackets of their
// own (or once, before " - <episode>"), then the episode or range, the "...Rip" source, the
// resolution, "<AVC|AV1> <n>bit" and the languages, each in its own bracket. The title
// classes take brackets too, so the Latin title is the last bracketed field before the
// episode and the Chinese title everything before it. The source is never reported.
class SweetSubParser final : public BaseParser {
public:
    // A trailing [v2] bracket of a batch is accepted and not read.
    static const Regex& MultiplePattern() {
        static const Regex pattern(
            uR"re(\[SweetSub]\[(?<title>[\u4e00-\u9fa5a-z0-9\s\p{P}]+)]\[(?<engTitle>[a-z0-9\s\p{P}]+)]\[(?<start>\d+)-(?<end>\d+)\s?(?<OAD>[a-z\u4e00-\u9fff]+)?]\[(?<source>[a-z]+Rip)]\[(?<resolution>\d+p)]\[(?<vCodec>AVC|AV1)\s(?:(?<rate>\d+)bit)]\[(?<lang>.+?)](\[(?:v(?<version1>\d+))])?)re",
            Regex::Origin::Library);
        return pattern;
    }

    static const Regex& SinglePattern1() {
        static const Regex pattern(
            uR"re(\[SweetSub]\[(?<title>[\u4e00-\u9fa5a-z0-9\s\p{P}]+)]\[(?<engTitle>[a-z0-9\s\p{P}]+)]\[(?<episode>\d+)(?:v(?<version>\d+))?]\[(?<source>[a-z]+Rip)]\[(?<resolution>\d+p)]\[(?<vCodec>AVC|AV1)\s(?:(?<rate>\d+)bit)]\[(?<lang>.+?)])re",
            Regex::Origin::Library);
        return pattern;
    }

    static const Regex& SinglePattern2() {
        static const Regex pattern(
            uR"re(\[SweetSub](?<title>[\u4e00-\u9fa5a-z0-9\s\p{P}]+)-\s(?<episode>\d+)(?:v(?<version>\d+))?\s?\[(?<source>[a-z]+Rip)]\[(?<resolution>\d+p)]\[(?<vCodec>AVC|AV1)\s(?:(?<rate>\d+)bit)]\[(?<lang>.+?)])re",
            Regex::Origin::Library);
        return pattern;
    }

    SweetSubParser() {
        SinglePatterns = {&SinglePattern1(), &SinglePattern2()};
        MultiplePatterns = {&MultiplePattern()};
    }

    std::u16string_view GroupName() const override { return u"SweetSub"; }
    EnumGroupType GroupType() const override { return EnumGroupType::Translation; }
};

KESTRIN_PARSER_FACTORY(SweetSubParser)

}  // namespace Orvane::Kestrin::Core::Parsers
