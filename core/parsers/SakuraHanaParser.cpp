// [樱桃花字幕组]尼古喵喵 Yanineko - 10 [1080p][简日内嵌]
#include "core/parsers/BuiltinParsers.h"

namespace Orvane::Kestrin::Core::Parsers {

class SakuraHanaParser final : public BaseParser {
public:
    // Name - 05 [1080p][简体]: episode after a hyphen, optional skipped field before the language.
    static const Regex& SinglePattern1() {
        static const Regex pattern(
            uR"re(\[(?<group>(?:[^\[\]]+&)?樱桃花字幕组(?:&[^\[\]]+)?)](?<title>[^\[\]]+?)-\s?(?<episode>\d+)\s?(?:v(?<version>\d+))?\s*[\[\(（]?(?<resolution>\d+p)[\]\)）]?\s*(?:\[[^\[\]]+\]\s*)?\[(?<lang>.+?)](?:\s*\[(?<source>[^\[\]]+)])?)re",
            Regex::Origin::Library);
        return pattern;
    }

    // [Name][05][1080p][BDRip][简日]: every field bracketed, the source ends in Rip.
    static const Regex& SinglePattern2() {
        static const Regex pattern(
            uR"re(\[(?<group>(?:[^\[\]]+&)?樱桃花字幕组(?:&[^\[\]]+)?)](\[)?(?<title>[^\[\]]+?)(])?\[(?<episode>\d+)(?:v(?<version>\d+))?]\[(?<resolution>\d+p)(]\[)?\s?(?<source>[a-z]+Rip)]\[(?<lang>.+?)])re",
            Regex::Origin::Library);
        return pattern;
    }

    // [樱桃花字幕组]]Name[01-12][1080p WebRip][简繁]: batches close the group tag with "]]".
    static const Regex& MultiplePattern() {
        static const Regex pattern(
            uR"re(\[(?<group>(?:[^\[\]]+&)?樱桃花字幕组(?:&[^\[\]]+)?)]](?<title>[^\[\]]+?)(])?\[(?<start>\d+)-(?<end>\d+)]\[(?<resolution>\d+p)(]\[)?\s?[^\[\]]+]\[(?<lang>.+?)])re",
            Regex::Origin::Library);
        return pattern;
    }

    SakuraHanaParser() {
        SinglePatterns = {&SinglePattern1(), &SinglePattern2()};
        MultiplePatterns = {&MultiplePattern()};
    }

    std::u16string_view GroupName() const override { return u"樱桃花字幕组"; }
    EnumGroupType GroupType() const override { return EnumGroupType::Translation; }

    // The group hard-subs every release, whatever its language field says: only the
    // language is read from the keywords.
    std::pair<EnumLanguage, EnumSubtitleType> DetectLanguageSubtitle(
        std::optional<std::u16string_view> text) const override {
        return {BaseParser::DetectLanguageSubtitle(text).first, EnumSubtitleType::Embedded};
    }
};

KESTRIN_PARSER_FACTORY(SakuraHanaParser)

}  // namespace Orvane::Kestrin::Core::Parsers
