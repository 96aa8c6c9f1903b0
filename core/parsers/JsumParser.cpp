// [Tonikaku Kawaii S2][02][BDRIP][1080P][H264_FLAC].mkv
#include <array>

#include "core/parsers/BuiltinParsers.h"

namespace Orvane::Kestrin::Core::Parsers {

// Blu-ray rips published as a run of bracketed fields: title, episode (missing on some
// releases), BDRIP, resolution, codecs. The fields carry no group tag, so the parser turns
// away the disc extras by name; otherwise the second pattern would report an extra as an
// episode titled after its label.
class JsumParser final : public BaseParser {
public:
    static const Regex& SinglePattern1() {
        static const Regex pattern(
            uR"re(\[(?<title>[^\[\]]+?)]\[(?<episode>\d+(?:\.\d+)?)]\[BDRIP]\[(?<resolution>\d+p)]\[(?<vCodec>H264|H265)_(?<aCodec>FLAC)(?:x2)?]\.mkv)re",
            Regex::Origin::Library);
        return pattern;
    }

    static const Regex& SinglePattern2() {
        static const Regex pattern(
            uR"re(\[(?<title>[^\[\]]+?)]\[BDRIP]\[(?<resolution>\d+p)]\[(?<vCodec>H264|H265)_(?<aCodec>FLAC)(?:x2)?]\.mkv)re",
            Regex::Origin::Library);
        return pattern;
    }

    // Disc extras: commercials, character and numbered promotional videos, menus, creditless
    // openings and endings, logo clips, short-anime extras, CM collections. Made once per process
    // and compiled on the first title of the group, like the group's own patterns.
    static const std::array<Regex, 10>& ExclusionPatterns() {
        static const std::array<Regex, 10> patterns{
            Regex(uR"re(TV-CM\s[^\[\]]+Ver\.)re", Regex::Origin::Library),
            Regex(uR"re(Character\sPV\s[^\[\]]+Ver\.)re", Regex::Origin::Library),
            Regex(uR"re(\[Menu])re", Regex::Origin::Library),
            Regex(uR"re(\[NCOP])re", Regex::Origin::Library),
            Regex(uR"re(\[NCED])re", Regex::Origin::Library),
            Regex(uR"re(\[LOGO])re", Regex::Origin::Library),
            Regex(uR"re(\[Producer\sLogo])re", Regex::Origin::Library),
            Regex(uR"re(PV\s#\d+)re", Regex::Origin::Library),
            Regex(uR"re(Short\sAnime\s#\d+-\d+)re", Regex::Origin::Library),
            Regex(uR"re(Blu-ray\s&\sDVD\sCM\sCollection)re", Regex::Origin::Library),
        };
        return patterns;
    }

    JsumParser() : BaseParser(kRecipe) {
        SinglePatterns = {&SinglePattern1(), &SinglePattern2()};
        ExcludePatterns.reserve(ExclusionPatterns().size());
        for (const Regex& pattern : ExclusionPatterns()) ExcludePatterns.push_back(&pattern);
    }

    std::u16string_view GroupName() const override { return u"jsum"; }
    EnumGroupType GroupType() const override { return EnumGroupType::Compression; }

    // The group's own fields say nothing about languages or colour depth: the episode is a
    // whole number or 0, always an episode, the frame size is taken as captured, the source is
    // always BDRip and the codecs and bit depth are left unset.
    static constexpr ResultRecipe kRecipe{
        .Episode = EpisodeReading::WholeNumber,
        .MediaTypeFromCaptures = false,
        .Resolution = ResolutionReading::AsCaptured,
        .Source = u"BDRip",
        .Codecs = false,
        .SingleEpisodeDepth = DepthReading::NotReported,
    };
};

KESTRIN_PARSER_FACTORY(JsumParser)

}  // namespace Orvane::Kestrin::Core::Parsers
