// [VCB-Studio] High School Fleet [14(OVA02)][Ma10p_1080p][x265_flac_aac].mkv
#include <optional>

#include "core/Numbers.h"
#include "core/Text.h"
#include "core/parsers/BuiltinParsers.h"

namespace Orvane::Kestrin::Core::Parsers {

// VCB-Studio re-encodes Blu-rays. File names carry the tag (alone or joint), the title, an
// episode field ([01], [12.5], [OVA], [01(OAD02)]) or a range, an encoding field
// [<profile>_<height>p] naming the x264/x265 profile, a notes field and the extension.
// Release titles of films and batches carry "<n>-bit <height>p <codec> <source>Rip" and a
// closing [MOVIE ...] or [<season> Fin] bracket. Every result is a BD re-encode with no
// subtitle language; the group is reported as written in the tag.
class VcbStudioParser final : public BaseParser {
public:
    // An episode range file: [01-12].
    static const Regex& MultiplePattern1() {
        static const Regex pattern(
            uR"re(\[(?<group>(?:[^\[\]]+&)?VCB-Studio(?:&[^\[\]]+)?)](?<title>[^\[\]]+?)\[(?<start>\d+)-(?<end>\d+)]\[(?<vCodec>Ma10p|Ma444-10p|Hi444pp|Hi10p|Pro10p)?_?(?<resolution>\d+p)(?:_HDR)?]\[[^\[\]]+](?:\.(?<language>[^\[\]\.]+))?\.?(?:mp4|mkv|ass|mka))re",
            Regex::Origin::Library);
        return pattern;
    }

    // A batch: [Fin], [S1 Fin], [Season 2]; a MOVIE, Fin or Reseed word opening the bracket
    // is not a season (MOVIE is a film, a bare Fin closes the batch).
    static const Regex& MultiplePattern2() {
        static const Regex pattern(
            uR"re(\[(?<group>(?:[^\[\]]+&)?VCB-Studio(?:&[^\[\]]+)?)](?<title>[^\[\]]+?)\s?(?<resolution>\d+p)\s?(?<vCodec>HEVC|AVC)?\s?(?<source>[a-z]+Rip)\s\[(?<season>(?!(?:movie|fin|reseed)(?:\b|[\s\]])).+?)?\s?(?:Fin)?])re",
            Regex::Origin::Library);
        return pattern;
    }

    // An episode or special file. "episode" is named twice: a number behind the special
    // marker wins over the one before it.
    static const Regex& SinglePattern1() {
        static const Regex pattern(
            uR"re(\[(?<group>(?:[^\[\]]+&)?VCB-Studio(?:&[^\[\]]+)?)](?<title>[^\[\]]+?)\[(?<episode>\d+(?:\.\d+)?)?(?:\(?(?<mediaType>OVA|OAD)(?<episode>\d+)?\)?)?]\[(?<vCodec>Ma10p|Ma444-10p|Hi444pp|Hi10p|Pro10p)?_?(?<resolution>\d+p)(?:_HDR)?]\[[^\[\]]+](?:\.(?<language>[^\[\]\.]+))?\.?(?:mp4|mkv|ass|mka))re",
            Regex::Origin::Library);
        return pattern;
    }

    // A film: [MOVIE], [MOVIE Fin], [MOVIE Reseed].
    static const Regex& SinglePattern2() {
        static const Regex pattern(
            uR"re(\[(?<group>(?:[^\[\]]+&)?VCB-Studio(?:&[^\[\]]+)?)](?<title>[^\[\]]+?)(?:(?<rate>\d+)-?bit)?\s?(?<resolution>\d+p)\s?(?<vCodec>HEVC|AVC)?\s?(?<source>[a-z]+Rip)\s\[(?<mediaType>MOVIE)\s?(:?Fin|Reseed)?])re",
            Regex::Origin::Library);
        return pattern;
    }

    VcbStudioParser() : BaseParser(kRecipe) {
        SinglePatterns = {&SinglePattern1(), &SinglePattern2()};
        MultiplePatterns = {&MultiplePattern1(), &MultiplePattern2()};
    }

    std::u16string_view GroupName() const override { return u"Vcb-Studio"; }
    EnumGroupType GroupType() const override { return EnumGroupType::Compression; }

    // Blu-ray re-encodes: the frame height as captured, the source always BDRip, and the depth
    // written in the title, batches too (ParseColorBitDepth below is not asked). The patterns
    // capture no subtitle language, so the language stays None.
    static constexpr ResultRecipe kRecipe{
        .Resolution = ResolutionReading::AsCaptured,
        .Source = u"BDRip",
        .BatchDepth = DepthReading::Written,
    };

    // A special's marker joins the title ("Name OVA").
    std::unique_ptr<ParseResult> CreateParsedResultSingle(const Match& match) const override {
        auto r = BaseParser::CreateParsedResultSingle(match);
        if (Patterns::Capture mediaType = match.Group(u"mediaType"); mediaType.Success) {
            r->Title += u' ';
            r->Title += mediaType.Value;
        }
        return r;
    }

    // A batch with a 剧场版 title is a film collection.
    std::unique_ptr<ParseResult> CreateParsedResultMultiple(const Match& match) const override {
        auto r = BaseParser::CreateParsedResultMultiple(match);
        if (Text::Contains(r->Title, u"剧场版")) r->MediaType = EnumMediaType::Movie;
        return r;
    }

    // The encoding profile names the codec: Hi10p and Hi444pp are x264, Ma10p and Ma444-10p
    // x265, Pro10p AV1. The release-title codecs (HEVC, AVC) pass through.
    std::u16string ParseVideoCodec(const Match& match) const override {
        Patterns::Capture codec = match.Group(u"vCodec");
        if (!codec.Success) return u"";
        std::u16string upper = Text::ToUpper(codec.Value);
        if (upper == u"HI444PP" || upper == u"HI10P") return u"AVC";
        if (upper == u"MA10P" || upper == u"MA444-10P") return u"HEVC";
        if (upper == u"PRO10P") return u"AV1";
        return upper;
    }

    // A bit depth written in the title, else the depth that the profile implies (10 for the
    // 10-bit profiles and Hi444pp), else 8. The builders report the written depth only.
    int32_t ParseColorBitDepth(const Match& match) const override {
        if (Patterns::Capture rate = match.Group(u"rate"); rate.Success) {
            if (std::optional<int32_t> value = Numbers::TryParseInt32(rate.Value)) return *value;
        }
        Patterns::Capture codec = match.Group(u"vCodec");
        if (codec.Success) {
            std::u16string upper = Text::ToUpper(codec.Value);
            if (Text::Contains(upper, u"10P") || upper == u"HI444PP") return 10;
        }
        return 8;
    }
};

KESTRIN_PARSER_FACTORY(VcbStudioParser)

}  // namespace Orvane::Kestrin::Core::Parsers
