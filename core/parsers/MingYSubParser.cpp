// [MingY] 间谍过家家 / Spy x Family [01][1080p][CHS]
#include "core/parsers/BuiltinParsers.h"

namespace Orvane::Kestrin::Core::Parsers {

// MingY tags its releases "[MingY]", alone or joined with partners by "&"; the episode or
// range stands in its own bracket, then an optional "...Rip" source bracket, an optional
// resolution bracket and the language bracket. Batches carry the bare tag only.
class MingYSubParser final : public BaseParser {
public:
    static const Regex& MultiplePattern1() {
        static const Regex pattern(
            uR"re(\[MingY](?<title>[^\[\]]+?)\[(?<start>\d+)-(?<end>\d+)(?:END)?(?:\+(?<OAD>[a-z\u4e00-\u9fff]+))?](?:\[(?<source>[a-z]+Rip)])?\[(?<resolution>\d+p)]\[(?<lang>.+?)])re",
            Regex::Origin::Library);
        return pattern;
    }

    // Without a resolution bracket the bracket after the range is read as the language.
    static const Regex& MultiplePattern2() {
        static const Regex pattern(
            uR"re(\[MingY](?<title>[^\[\]]+?)\[(?<start>\d+)-(?<end>\d+)(?:END)?(?:\+(?<OAD>[a-z\u4e00-\u9fff]+))?](?:\[(?<source>[a-z]+Rip)])?\[(?<lang>.+?)])re",
            Regex::Origin::Library);
        return pattern;
    }

    static const Regex& SinglePattern1() {
        static const Regex pattern(
            uR"re(\[(?<group>(?:[^\[\]]+&)?MingY(?:&[^\[\]]+)?)](?<title>[^\[\]]+?)\[(?<episode>\d+)(?:v(?<version>\d+))?](?:\[(?<source>[a-z]+Rip)])?\[(?<resolution>\d+p)]\[(?<lang>.+?)])re",
            Regex::Origin::Library);
        return pattern;
    }

    // Without a resolution bracket the bracket after the episode is read as the language
    // (and the resolution falls back to 1080p).
    static const Regex& SinglePattern2() {
        static const Regex pattern(
            uR"re(\[(?<group>(?:[^\[\]]+&)?MingY(?:&[^\[\]]+)?)](?<title>[^\[\]]+?)\[(?<episode>\d+)(?:v(?<version>\d+))?](?:\[(?<source>[a-z]+Rip)])?\[(?<lang>.+?)])re",
            Regex::Origin::Library);
        return pattern;
    }

    MingYSubParser() {
        // The group's own language tags: JpSc and JpTc are hard subtitles, JpCn is the
        // soft-subtitled release with both Chinese scripts.
        // clang-format off
        SetKeywords({
            {u"JpSc", {},                   EnumSubtitleType::Embedded},
            {u"JpTc", {},                   EnumSubtitleType::Embedded},
            {u"JpCn", EnumLanguage::JpScTc, EnumSubtitleType::Muxed},
        });
        // clang-format on
        SinglePatterns = {&SinglePattern1(), &SinglePattern2()};
        MultiplePatterns = {&MultiplePattern1(), &MultiplePattern2()};
    }

    std::u16string_view GroupName() const override { return u"MingYSub"; }
    EnumGroupType GroupType() const override { return EnumGroupType::Translation; }
};

KESTRIN_PARSER_FACTORY(MingYSubParser)

}  // namespace Orvane::Kestrin::Core::Parsers
