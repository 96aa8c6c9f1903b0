// [ANK-Raws] それでも町は廻っている 02 (BDrip 1920x1080 HEVC-YUV420P10 FLAC DTS-HDMA).mkv
#include <tuple>

#include "core/StringUtils.h"
#include "core/parsers/BuiltinParsers.h"

namespace Orvane::Kestrin::Core::Parsers {

class AnkRawParser final : public BaseParser {
public:
    // A batch: the series title followed by the fixed technical block.
    static const Regex& MultiplePattern() {
        static const Regex pattern(
            uR"re(\[(?<group>(?:[^\[\]]+&)?ANK-Raws(?:&[^\[\]]+)?)](?<title>[^\[\]]+?)\((?<source>[a-z]+Rip)\s(?<resolution>\d+x\d+)\s(?<vCodec>HEVC)-?(?<pixelFmt>YUV420P)(?<rate>10)\s(?<aCodec>FLAC)\sDTS-HDMA\))re");
        return pattern;
    }

    // An episode file: the episode number before the technical block and ".mkv" after it.
    static const Regex& SinglePattern() {
        static const Regex pattern(
            uR"re(\[(?<group>(?:[^\[\]]+&)?ANK-Raws(?:&[^\[\]]+)?)](?<title>[^\[\]]+?)\s(?<episode>\d+(\.\d+)?)\s\((?<source>[a-z]+Rip)\s(?<resolution>\d+x\d+)\s(?<vCodec>HEVC)-?(?<pixelFmt>YUV420P)(?<rate>10)\s(?<aCodec>FLAC)\sDTS-HDMA\)\.mkv)re");
        return pattern;
    }

    AnkRawParser() {
        SinglePatterns = {&SinglePattern()};
        MultiplePatterns = {&MultiplePattern()};
        InitMap();
    }

    std::u16string_view GroupName() const override { return u"ANK-Raws"; }
    EnumGroupType GroupType() const override { return EnumGroupType::Compression; }

    // The batch pattern also accepts every episode file (its lazy title can swallow the
    // episode number), so an episode file is handed to the single-episode builder here.
    std::unique_ptr<ParseResult> CreateParsedResultMultiple(const Match& match) const override {
        if (auto episode = SinglePattern().Find(match.Subject())) return CreateParsedResultSingle(episode);

        auto r = std::make_unique<ParseResult>();
        r->Title.assign(GetGroupOrDefault(match, u"title", u""));
        r->Group.assign(GetGroupName(match));
        r->GroupType = EnumGroupType::Compression;
        r->Language = EnumLanguage::None;
        r->SubtitleType = EnumSubtitleType::None;
        r->MediaType = EnumMediaType::MultipleEpisode;
        FillTechnicalBlock(match, *r);
        return r;
    }

    std::unique_ptr<ParseResult> CreateParsedResultSingle(const Match& match) const override {
        auto r = std::make_unique<ParseResult>();
        std::tie(r->Language, r->SubtitleType) = DetectLanguageSubtitle(match.Group(u"lang").Value);
        r->Title.assign(GetGroupOrDefault(match, u"title", u""));
        r->Episode = ParseDecimalGroup(match, u"episode");
        r->MediaType = EnumMediaType::SingleEpisode;
        r->Group.assign(GetGroupName(match));
        r->GroupType = EnumGroupType::Compression;
        FillTechnicalBlock(match, *r);
        return r;
    }

private:
    // The parenthesised block: the frame size as written (no default), the source word
    // exactly as the title spells it, the codecs and the colour depth.
    void FillTechnicalBlock(const Match& match, ParseResult& r) const {
        r.Resolution = Utils::StringUtils::ResolutionStr2Enum(match.Group(u"resolution").Value);
        r.Source.assign(match.Group(u"source").Value);
        r.VideoCodec = ParseVideoCodec(match);
        r.AudioCodec = ParseAudioCodec(match);
        r.ColorBitDepth = ReadColorBitDepth(match);
    }
};

KESTRIN_PARSER_FACTORY(AnkRawParser)

}  // namespace Orvane::Kestrin::Core::Parsers
