// [霜庭云花Sub][夏日重现 / サマータイムレンダ / Summer Time Rendering][15][1080P][AVC][简日内嵌][WebRip][招募]
#include "core/parsers/BuiltinParsers.h"

namespace Orvane::Kestrin::Core::Parsers {

// 霜庭云花 publishes under two tags. "[霜庭云花Sub]" is followed either by a row of bracketed
// fields (title, episode or range, resolution, codecs, language, "...Rip" source) or by a
// free-text title, " - <episode>" and a technical block [<source>Rip <res> <codecs>] with the
// language bracket behind it. "[STYHSub]" is followed either by a row of fields without codecs
// or by a free-text title, " - S01E05 - " and one block [<letter> <codecs> <language> V2].
// The source is never reported; the base alias rule turns STYHSub into 霜庭云花.
class StyhSubParser final : public BaseParser {
public:
    static const Regex& MultiplePattern() {
        static const Regex pattern(
            uR"re(\[霜庭云花Sub]\[(?<title>[^\[\]]+?)]\[(?<start>\d+)-(?<end>\d+)\s?(?<OAD>[a-z\u4e00-\u9fff]+)?]\[(?<resolution>\d+p)]\[(?<vCodec>HEVC|AVC)\s?(?<aCodec>AAC)?]\[(?<lang>.+?)]\[(?<source>[a-z]+Rip)])re",
            Regex::Origin::Library);
        return pattern;
    }

    static const Regex& SinglePattern1() {
        static const Regex pattern(
            uR"re(\[霜庭云花Sub]\[(?<title>[^\[\]]+?)]\[(?<episode>\d+)(?:V(?<version>\d+))?(\sEND)?]\[(?<resolution>\d+p)]\[(?<vCodec>HEVC|AVC)\s?(?<aCodec>AAC)?]\[(?<lang>.+?)]\[(?<source>[a-z]+Rip)])re",
            Regex::Origin::Library);
        return pattern;
    }

    static const Regex& SinglePattern2() {
        static const Regex pattern(
            uR"re(\[霜庭云花Sub](?<title>[^\[\]]+?)-\s?(?<episode>\d+)(?:V(?<version>\d+))?\s?\[(?<source>[a-z]+Rip)\s(?<resolution>\d+p)\s(?<vCodec>HEVC|AVC)\s?(?<aCodec>AAC)?]\[(?<lang>.+?)])re",
            Regex::Origin::Library);
        return pattern;
    }

    static const Regex& SinglePattern3() {
        static const Regex pattern(
            uR"re(\[STYHSub]\[(?<title>[^\[\]]+?)]\[(?<episode>\d+)(?:V(?<version>\d+))?(\sEND)?]\[(?<resolution>\d+[pP])]\[(?<source>[a-z]+Rip)]\[(?<lang>.+?)])re",
            Regex::Origin::Library);
        return pattern;
    }

    // The block's trailing V<n> is a release revision that is not reported; only a version
    // written behind the episode number counts. No resolution field: results read 1080p.
    static const Regex& SinglePattern4() {
        static const Regex pattern(
            uR"re(\[STYHSub](?<title>[^\[\]]+?)-\s?S(?<season>\d+)E(?<episode>\d+)(?:v(?<version>\d+))?\s?-\s?\[(?<source>[a-z])\s(?<vCodec>HEVC|AVC)\s?(?<aCodec>AAC)?\s(?<lang>.+?)\s?(V(?<version1>\d+))?])re",
            Regex::Origin::Library);
        return pattern;
    }

    StyhSubParser() {
        // The group's language tag for bilingual simplified and traditional subtitles; being
        // longer, it is tried before the "JpSc" it contains.
        // clang-format off
        SetKeywords({
            {u"JpSc_JpTc", EnumLanguage::JpScTc, {}},
        });
        // clang-format on
        SinglePatterns = {&SinglePattern1(), &SinglePattern2(), &SinglePattern3(), &SinglePattern4()};
        MultiplePatterns = {&MultiplePattern()};
    }

    std::u16string_view GroupName() const override { return u"霜庭云花"; }
    EnumGroupType GroupType() const override { return EnumGroupType::Translation; }
};

KESTRIN_PARSER_FACTORY(StyhSubParser)

}  // namespace Orvane::Kestrin::Core::Parsers
