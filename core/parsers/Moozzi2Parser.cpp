// [Moozzi2] One Room - 01 (BD 1920x1080 x.264 Flac).mkv
#include "core/StringUtils.h"
#include "core/parsers/BuiltinParsers.h"

namespace Orvane::Kestrin::Core::Parsers {

// Moozzi2 re-encodes Blu-rays one episode per file: tag, series title, " - ", episode,
// an optional END or SP mark and a "(BD <width>x<height> <x264|x265>[-<n>bit] Flac[xN])"
// block. Its releases carry no subtitle language and always come from BD.
class Moozzi2Parser final : public BaseParser {
public:
    static const Regex& SinglePattern() {
        static const Regex pattern(
            uR"re(\[Moozzi2](?<title>[^\[\]]+?)-\s?(?<episode>\d+)\s(?:END|SP)?\s?\(BD\s(?<resolution>\d+x\d+)\s(?<vCodec>(?:x\.?265|x\.?264)(?:-?(?<rate>\d+)bit)?)\s(?<aCodec>Flac)(?:x\d)?\))re");
        return pattern;
    }

    Moozzi2Parser() {
        SinglePatterns = {&SinglePattern()};
        InitMap();
    }

    std::u16string_view GroupName() const override { return u"Moozzi2"; }
    EnumGroupType GroupType() const override { return EnumGroupType::Compression; }

    // The group, its kind and the BD source are fixed; the episode is always a whole number
    // (0 when unreadable); no language detection runs. The frame size is read before the
    // bit depth, so a bad frame size is the failure reported when both are bad.
    std::unique_ptr<ParseResult> CreateParsedResultSingle(const Match& match) const override {
        auto r = std::make_unique<ParseResult>();
        r->Title.assign(GetGroupOrDefault(match, u"title", u""));
        r->Episode = Models::Decimal::FromInt32(ParseIntGroup(match, u"episode", 0));
        r->Group.assign(u"Moozzi2");
        r->GroupType = EnumGroupType::Compression;
        r->Language = EnumLanguage::None;
        r->SubtitleType = EnumSubtitleType::None;
        r->MediaType = EnumMediaType::SingleEpisode;
        r->Source.assign(u"BDRip");
        r->Resolution = Utils::StringUtils::ResolutionStr2Enum(GetGroupOrDefault(match, u"resolution", u"1080p"));
        r->VideoCodec = ParseVideoCodec(match);
        r->AudioCodec = ParseAudioCodec(match);
        r->ColorBitDepth = ReadColorBitDepth(match);
        return r;
    }
};

KESTRIN_PARSER_FACTORY(Moozzi2Parser)

}  // namespace Orvane::Kestrin::Core::Parsers
