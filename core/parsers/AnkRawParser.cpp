// [ANK-Raws] それでも町は廻っている 02 (BDrip 1920x1080 HEVC-YUV420P10 FLAC DTS-HDMA).mkv
#include "core/parsers/BuiltinParsers.h"

namespace Orvane::Kestrin::Core::Parsers {

class AnkRawParser final : public BaseParser {
public:
    // A batch: the series title followed by the fixed technical block.
    static const Regex& MultiplePattern() {
        static const Regex pattern(
            uR"re(\[(?<group>(?:[^\[\]]+&)?ANK-Raws(?:&[^\[\]]+)?)](?<title>[^\[\]]+?)\((?<source>[a-z]+Rip)\s(?<resolution>\d+x\d+)\s(?<vCodec>HEVC)-?(?<pixelFmt>YUV420P)(?<rate>10)\s(?<aCodec>FLAC)\sDTS-HDMA\))re",
            Regex::Origin::Library);
        return pattern;
    }

    // An episode file: the episode number before the technical block and ".mkv" after it.
    static const Regex& SinglePattern() {
        static const Regex pattern(
            uR"re(\[(?<group>(?:[^\[\]]+&)?ANK-Raws(?:&[^\[\]]+)?)](?<title>[^\[\]]+?)\s(?<episode>\d+(\.\d+)?)\s\((?<source>[a-z]+Rip)\s(?<resolution>\d+x\d+)\s(?<vCodec>HEVC)-?(?<pixelFmt>YUV420P)(?<rate>10)\s(?<aCodec>FLAC)\sDTS-HDMA\)\.mkv)re",
            Regex::Origin::Library);
        return pattern;
    }

    AnkRawParser() : BaseParser(kRecipe) {
        SinglePatterns = {&SinglePattern()};
        MultiplePatterns = {&MultiplePattern()};
    }

    std::u16string_view GroupName() const override { return u"ANK-Raws"; }
    EnumGroupType GroupType() const override { return EnumGroupType::Compression; }

    // The parenthesised block gives the frame size as written (no default) and the source word
    // exactly as the title spells it; an episode file is an episode even when its title says
    // 剧场版, and a batch names no episode range.
    static constexpr ResultRecipe kRecipe{
        .EpisodeRange = false,
        .MediaTypeFromCaptures = false,
        .Resolution = ResolutionReading::AsCaptured,
        .SourceAsCaptured = true,
    };

    // The batch pattern also accepts every episode file (its lazy title can swallow the
    // episode number), so an episode file is handed to the single-episode builder here.
    std::unique_ptr<ParseResult> CreateParsedResultMultiple(const Match& match) const override {
        if (auto episode = SinglePattern().Find(match.Subject())) return CreateParsedResultSingle(episode);
        return BaseParser::CreateParsedResultMultiple(match);
    }
};

KESTRIN_PARSER_FACTORY(AnkRawParser)

}  // namespace Orvane::Kestrin::Core::Parsers
