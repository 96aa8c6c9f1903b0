/*
 * Checks how titles tagged [ANi] are parsed, using the ExpectParse, ExpectCases and ExpectNotGroup
 * helpers from TestSupport. ExpectParse gives every result field, while ExpectCases pairs each
 * title with only the fields that case cares about. One test pins down a complete Baha episode.
 * One varies the version suffix, language tags, letter case, dashes, film markers, digits and
 * surrounding whitespace. The last lists title shapes that ExpectNotGroup is called on with the
 * group name ANi.
 */
#include <string_view>
#include <vector>

#include "support/TestSupport.h"

using namespace KestrinTest;

namespace {

// Here the episode "01" becomes "1", Version is 1 without a v suffix, WEB-DL is reported as Source
// "WebRip", CHT gives Tc, and ColorBitDepth is -1 because the title names no bit depth.
TEST(AniRawParser, EpisodeFromBaha) {
    constexpr std::string_view title = "[ANi] Some Anime - 01 [1080P][Baha][WEB-DL][AAC AVC][CHT].mp4";
    ExpectParse(title, {.MediaType = EnumMediaType::SingleEpisode,
                        .Title = "Some Anime",
                        .Episode = "1",
                        .Version = 1,
                        .StartEpisode = kAbsent,
                        .EndEpisode = kAbsent,
                        .Group = "ANi",
                        .GroupType = EnumGroupType::Transfer,
                        .Language = EnumLanguage::Tc,
                        .SubtitleType = EnumSubtitleType::Embedded,
                        .Resolution = EnumResolution::R1080P,
                        .Source = "WebRip",
                        .WebSource = "Baha",
                        .VideoCodec = "AVC",
                        .AudioCodec = "AAC",
                        .ColorBitDepth = -1,
                        .OriginTitle = std::string(title)});
}

// The cases show that 劇場版 keeps SingleEpisode while 剧场版 gives Movie. Leading spaces and trailing
// space or tab are dropped from OriginTitle.
TEST(AniRawParser, Variants) {
    ExpectCases({
        {"[ANi] Some Anime - 01v2 [1080P][Baha][WEB-DL][AAC AVC][CHT].mp4", {.Episode = "1", .Version = 2}},
        // The subtitle kind is Embedded whatever the language field says.
        {"[ANi] Some Anime - 01 [1080P][Baha][WEB-DL][AAC AVC][CHT CHS].mp4",
         {.Language = EnumLanguage::ScTc, .SubtitleType = EnumSubtitleType::Embedded}},
        {"[ANi] Some Anime - 01 [1080P][Baha][WEB-DL][AAC AVC][CHS].mp4",
         {.Language = EnumLanguage::Sc, .SubtitleType = EnumSubtitleType::Embedded}},
        {"[ANi] Some Anime - 01 [1080P][Baha][WEB-DL][AAC AVC][外挂 ENG].mp4",
         {.Language = EnumLanguage::None, .SubtitleType = EnumSubtitleType::Embedded}},
        // A dash inside the series title stays; service and codecs in lower case.
        {"[ANi] Some Show - Part Two - 12 [720p][baha][web-dl][aac avc][CHT].mkv",
         {.Title = "Some Show - Part Two",
          .Episode = "12",
          .Resolution = EnumResolution::R720P,
          .WebSource = "baha",
          .VideoCodec = "AVC",
          .AudioCodec = "AAC"}},
        // No space between the dash and the number, none before the first field.
        {"[ANi] 葬送的芙莉蓮 -05[1080P][Baha][WEB-DL][AAC AVC][CHT][MP4]", {.Title = "葬送的芙莉蓮", .Episode = "5"}},
        {"[ANi] 劇場版 Some Film - 01 [1080P][Baha][WEB-DL][AAC AVC][CHT].mp4",
         {.MediaType = EnumMediaType::SingleEpisode}},
        {"[ANi] 剧场版 Some Film - 01 [1080P][Baha][WEB-DL][AAC AVC][CHT].mp4", {.MediaType = EnumMediaType::Movie}},
        // Full-width episode digits match the pattern but are not a whole number: episode 0.
        {"[ANi] Some Anime - ０５ [1080P][Baha][WEB-DL][AAC AVC][CHT].mp4", {.Episode = "0"}},
        {"   [ANi] Some Anime - 01 [1080P][Baha][WEB-DL][AAC AVC][CHT].mp4 \t",
         {.OriginTitle = "[ANi] Some Anime - 01 [1080P][Baha][WEB-DL][AAC AVC][CHT].mp4"}},
    });
}

// Each title breaks the expected shape in one way: a double space after the dash, the fractional
// episode 12.5, a pixel resolution, the Bilibili service, missing codec and language fields, or a
// bracketed episode number.
TEST(AniRawParser, DeclinesOtherShapes) {
    for (std::string_view title : {
             "[ANi] Some Anime -  01 [1080P][Baha][WEB-DL][AAC AVC][CHT].mp4",
             "[ANi] Some Anime - 12.5 [1080P][Baha][WEB-DL][AAC AVC][CHT].mp4",
             "[ANi] Some Anime - 01 [1920x1080][Baha][WEB-DL][AAC AVC][CHT].mp4",
             "[ANi] Some Anime - 01 [1080P][Bilibili][WEB-DL][AAC AVC][CHT CHS][MP4]",
             "[ANi] Some Anime - 01 [1080P][Baha][WEB-DL]",
             "[ANi] Some Anime [01][1080P][Baha][WEB-DL][AAC AVC][MP4]",
         }) {
        ExpectNotGroup(title, "ANi");
    }
}

}  // namespace
