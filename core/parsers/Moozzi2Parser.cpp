// [Moozzi2] One Room - 01 (BD 1920x1080 x.264 Flac).mkv
#include "core/parsers/BuiltinParsers.h"

namespace Orvane::Kestrin::Core::Parsers {

// Moozzi2 re-encodes Blu-rays one episode per file: tag, series title, " - ", episode,
// an optional END or SP mark and a "(BD <width>x<height> <x264|x265>[-<n>bit] Flac[xN])"
// block. Its releases carry no subtitle language and always come from BD.
class Moozzi2Parser final : public BaseParser {
public:
    static const Regex& SinglePattern() {
        static const Regex pattern(
            uR"re(\[Moozzi2](?<title>[^\[\]]+?)-\s?(?<episode>\d+)\s(?:END|SP)?\s?\(BD\s(?<resolution>\d+x\d+)\s(?<vCodec>(?:x\.?265|x\.?264)(?:-?(?<rate>\d+)bit)?)\s(?<aCodec>Flac)(?:x\d)?\))re",
            Regex::Origin::Library);
        return pattern;
    }

    Moozzi2Parser() : BaseParser(kRecipe) { SinglePatterns = {&SinglePattern()}; }

    std::u16string_view GroupName() const override { return u"Moozzi2"; }
    EnumGroupType GroupType() const override { return EnumGroupType::Compression; }

    // The BD source is fixed; the episode is always a whole number (0 when unreadable) and
    // always an episode. The patterns have no language field, so the language stays None.
    static constexpr ResultRecipe kRecipe{
        .Episode = EpisodeReading::WholeNumber,
        .MediaTypeFromCaptures = false,
        .Source = u"BDRip",
    };
};

KESTRIN_PARSER_FACTORY(Moozzi2Parser)

}  // namespace Orvane::Kestrin::Core::Parsers
