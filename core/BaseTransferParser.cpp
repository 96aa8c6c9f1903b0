/*
 * Builds transfer-group records from a pattern match, with one builder for single episodes and one
 * for batches. Both read the captures in the same order. Both report the parser's own name and the
 * transfer kind, whatever the title says. They differ only in the episode fields, the media type
 * and the version.
 */
#include "core/BaseTransferParser.h"

#include "core/StringUtils.h"

namespace Orvane::Kestrin::Core {

using Utils::StringUtils;

std::unique_ptr<ParseResult> BaseTransferParser::CreateParsedResultSingle(const Match& match) const {
    auto r = std::make_unique<ParseResult>();
    std::tie(r->Language, r->SubtitleType) = DetectLanguageSubtitle(match.Group(u"lang").Value);
    r->Title.assign(GetGroupOrDefault(match, u"title", u""));
    // The episode is read as a whole number, with 0 as the fallback, and then stored as a decimal.
    r->Episode = Models::Decimal::FromInt32(ParseIntGroup(match, u"episode", 0));
    r->Group.assign(GroupName());
    r->GroupType = EnumGroupType::Transfer;
    r->MediaType = ParseSingleMediaType(match);
    // The resolution text goes to the enum as captured: untrimmed, and with no default.
    r->Resolution = StringUtils::ResolutionStr2Enum(match.Group(u"resolution").Value);
    r->Version = ParseIntGroup(match, u"version", 1);
    r->WebSource.assign(match.Group(u"websource").Value);
    r->VideoCodec = ParseVideoCodec(match);
    r->AudioCodec = ParseAudioCodec(match);
    r->ColorBitDepth = ReadColorBitDepth(match);
    return r;
}

std::unique_ptr<ParseResult> BaseTransferParser::CreateParsedResultMultiple(const Match& match) const {
    auto r = std::make_unique<ParseResult>();
    std::tie(r->Language, r->SubtitleType) = DetectLanguageSubtitle(match.Group(u"lang").Value);
    r->Title.assign(GetGroupOrDefault(match, u"title", u""));
    // Both ends fall back to 0 when missing. This builder never sets Version.
    r->StartEpisode = ParseIntGroup(match, u"start", 0);
    r->EndEpisode = ParseIntGroup(match, u"end", 0);
    r->Group.assign(GroupName());
    r->GroupType = EnumGroupType::Transfer;
    r->MediaType = EnumMediaType::MultipleEpisode;
    r->Resolution = StringUtils::ResolutionStr2Enum(match.Group(u"resolution").Value);
    r->WebSource.assign(match.Group(u"websource").Value);
    r->VideoCodec = ParseVideoCodec(match);
    r->AudioCodec = ParseAudioCodec(match);
    r->ColorBitDepth = ReadColorBitDepth(match);
    return r;
}

}  // namespace Orvane::Kestrin::Core
