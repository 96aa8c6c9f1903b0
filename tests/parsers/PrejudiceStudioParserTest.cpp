/*
 * Tests the parser for one group's titles: a title, then " - " with an episode, OVA or movie
 * marker, or else a bracketed batch range, then a block of web source, source, resolution, codecs
 * and bit depth, then a language bracket. ExpectParse and ExpectCases run each title through the
 * built-in parsers, and most cases set only the fields they are about. Declines first checks this
 * parser alone through PrejudiceRecognises, then the whole list. ParsersAheadWin pins where this
 * parser stands in the built-in order relative to two others.
 */
#include <string>
#include <vector>

#include "core/parsers/BuiltinParsers.h"
#include "support/TestSupport.h"

namespace KestrinTest {
namespace {

// The Prejudice-Studio parser on its own, for declines that must hold whatever other parsers do.
constexpr auto PrejudiceRecognises = RecognisedBy<Core::Parsers::MakePrejudiceStudioParser>;

TEST(PrejudiceStudioParser, EpisodeFillsEveryField) {
    const char* title = "[Prejudice-Studio] Sample Title - 05 [Bilibili WEB-DL 1080P AVC 8bit AAC MKV][简繁内封]";
    // Every field is given here. "05" loses its leading zero, there is no v suffix so Version is
    // 1, WEB-DL maps to Source "WebRip" while Bilibili becomes WebSource, 1080P maps to R1080P,
    // 8bit gives ColorBitDepth 8, and 简繁内封 gives ScTc with Muxed subtitles.
    ExpectParse(title, {.MediaType = EnumMediaType::SingleEpisode,
                        .Title = "Sample Title",
                        .Episode = "5",
                        .Version = 1,
                        .StartEpisode = kAbsent,
                        .EndEpisode = kAbsent,
                        .Group = "Prejudice-Studio",
                        .GroupType = EnumGroupType::Transfer,
                        .Language = EnumLanguage::ScTc,
                        .SubtitleType = EnumSubtitleType::Muxed,
                        .Resolution = EnumResolution::R1080P,
                        .Source = "WebRip",
                        .WebSource = "Bilibili",
                        .VideoCodec = "AVC",
                        .AudioCodec = "AAC",
                        .ColorBitDepth = 8,
                        .OriginTitle = title});
}

// Pins the optional parts of the block: web source, bit depth and container. Also pins language
// keyword precedence, free letter case, the Kelvin sign, loose spacing and leading text before the
// tag. 剧场版 turns the media type into Movie but keeps the episode number.
TEST(PrejudiceStudioParser, Episodes) {
    ExpectCases({
        // Neither the web source nor the bit depth nor the container is required.
        {"[Prejudice-Studio] Sample Title - 01 [WebRip 1080P AVC AAC][简日内嵌]",
         {.Title = "Sample Title",
          .Episode = "1",
          .Language = EnumLanguage::JpSc,
          .SubtitleType = EnumSubtitleType::Embedded,
          .Source = "WebRip",
          .WebSource = "",
          .VideoCodec = "AVC",
          .ColorBitDepth = -1}},
        {"[Prejudice-Studio] Sample Title - 12 [Bilibili WEB-DL 2160P HEVC 10bit AAC MP4][繁體內封]",
         {.Episode = "12",
          .Language = EnumLanguage::Tc,
          .SubtitleType = EnumSubtitleType::Muxed,
          .Resolution = EnumResolution::R4K,
          .VideoCodec = "HEVC",
          .ColorBitDepth = 10}},
        {"[Prejudice-Studio] Sample Title - 03 [Bilibili WebRip 720p H264 8bit AAC][简繁日内封]",
         {.Language = EnumLanguage::JpScTc,
          .Resolution = EnumResolution::R720P,
          .Source = "WebRip",
          .VideoCodec = "H264"}},
        // The group's own keyword wins over the shorter 简繁.
        {"[Prejudice-Studio] Sample Title - 05 [Bilibili WEB-DL 1080P AVC 8bit AAC MKV][简繁英内封]",
         {.Language = EnumLanguage::EngScTc, .SubtitleType = EnumSubtitleType::Muxed}},
        // Letter case is free; the web source keeps the title's case; text after the match is ignored.
        {"[prejudice-studio] Sample Title - 01 [bilibili web-dl 1080p hevc 10bit aac mkv][简繁英内封].mkv",
         {.Group = "Prejudice-Studio",
          .Language = EnumLanguage::EngScTc,
          .SubtitleType = EnumSubtitleType::Muxed,
          .WebSource = "bilibili",
          .VideoCodec = "HEVC",
          .AudioCodec = "AAC",
          .ColorBitDepth = 10}},
        // The Kelvin sign counts as the letter K.
        {"[Prejudice-Studio] Sample Title - 01 [Bilibili WEB-DL 1080P HEVC 10bit AAC M\u212AV][简日内嵌]",
         {.Episode = "1", .VideoCodec = "HEVC"}},
        // Spacing inside the block is loose where the layout allows it.
        {"[Prejudice-Studio] Sample Title -05[BilibiliWEB-DL 1080P AVC 8bitAAC MKV][简日内嵌]",
         {.Title = "Sample Title", .Episode = "5", .WebSource = "Bilibili", .ColorBitDepth = 8}},
        {"Re-upload [Prejudice-Studio] Sample Title - 05 [Bilibili WEB-DL 1080P AVC 8bit AAC MKV][CHS]",
         {.Title = "Sample Title", .Language = EnumLanguage::Sc, .SubtitleType = EnumSubtitleType::None}},
        {"[Prejudice-Studio] 剧场版 Sample Title - 05 [Bilibili WEB-DL 1080P AVC 8bit AAC MKV][简日内嵌]",
         {.MediaType = EnumMediaType::Movie, .Episode = "5"}},
    });
}

// The title runs up to the first hyphen that is followed by an episode fitting the rest of the
// layout. So "Sample Title - 01-12" yields title "Sample Title - 01" and episode "12", a single
// episode rather than a batch. In "- 01 - Movie" the movie marker wins, giving episode "0". An
// empty title is accepted.
TEST(PrejudiceStudioParser, TitleEndsAtTheFirstHyphenThatFits) {
    ExpectCases({
        {"[Prejudice-Studio] Sample-Title 2 - 05 [Bilibili WEB-DL 1080P AVC 8bit AAC MKV][简日内嵌]",
         {.Title = "Sample-Title 2", .Episode = "5"}},
        // A hyphenated range is read as one episode.
        {"[Prejudice-Studio] Sample Title - 01-12 [Bilibili WEB-DL 1080P AVC 8bit AAC MKV][简繁内封]",
         {.MediaType = EnumMediaType::SingleEpisode, .Title = "Sample Title - 01", .Episode = "12"}},
        {"[Prejudice-Studio] Sample Title - OVA - 01 [WebRip 1080P AVC AAC][简日内嵌]",
         {.MediaType = EnumMediaType::SingleEpisode, .Title = "Sample Title - OVA", .Episode = "1"}},
        {"[Prejudice-Studio] Sample Title - 01 - Movie [WebRip 1080P AVC AAC][简日内嵌]",
         {.MediaType = EnumMediaType::Movie, .Title = "Sample Title - 01", .Episode = "0"}},
        {"[Prejudice-Studio] - 01 [WebRip 1080P AVC AAC][简日内嵌]", {.Title = "", .Episode = "1"}},
    });
}

// An OVA or MOVIE marker must touch its number: "OVA02" gives Ova with episode 2, while "OVA 02"
// is declined under Declines. With no number the episode is "0". In the MOVIEv2 case, the trailing
// [v3] overrides the v2 in the marker.
TEST(PrejudiceStudioParser, MoviesAndOvas) {
    ExpectCases({
        {"[Prejudice-Studio] Sample Title - OVA02 [WebRip 2160P HEVC 10bit AAC MP4][简繁英内嵌]",
         {.MediaType = EnumMediaType::Ova,
          .Title = "Sample Title",
          .Episode = "2",
          .Version = 1,
          .Language = EnumLanguage::EngScTc,
          .SubtitleType = EnumSubtitleType::Embedded,
          .Resolution = EnumResolution::R4K,
          .WebSource = "",
          .VideoCodec = "HEVC",
          .ColorBitDepth = 10}},
        {"[Prejudice-Studio] Sample Title - MOVIEv2 [WEB-DL 720P H264 AAC][简日内嵌][v3]",
         {.MediaType = EnumMediaType::Movie,
          .Title = "Sample Title",
          .Episode = "0",
          .Version = 3,
          .Resolution = EnumResolution::R720P,
          .VideoCodec = "H264",
          .ColorBitDepth = -1}},
        // Without a number the episode is 0, not absent.
        {"[Prejudice-Studio] Sample Title - Movie [Bilibili WEB-DL 1080P AVC 8bit AAC MKV][简繁内封]",
         {.MediaType = EnumMediaType::Movie, .Episode = "0", .WebSource = "Bilibili"}},
        {"[Prejudice-Studio] Sample Title - ova [WebRip 1080P AVC AAC][简日内嵌]",
         {.MediaType = EnumMediaType::Ova, .Episode = "0"}},
    });
}

TEST(PrejudiceStudioParser, TrailingVersionBracketWins) {
    // The episode token is spliced between head and block, and an optional version bracket is
    // appended after the block.
    const std::string head = "[Prejudice-Studio] Sample Title - ";
    const std::string block = " [Bilibili WEB-DL 1080P AVC 8bit AAC MKV][简繁内封]";
    // A [vN] or [VN] bracket that touches the language bracket beats any v suffix on the episode.
    // If a space stands before it, it is ignored, so the suffix stands, or 1 when there is no
    // suffix.
    ExpectCases({
        {head + "05v2" + block + "[v3]", {.Episode = "5", .Version = 3}},
        {head + "05v3" + block + "[v2]", {.Version = 2}},
        {head + "05v2" + block, {.Version = 2}},
        {head + "05" + block + "[v2]", {.Version = 2}},
        {head + "05" + block + "[V2]", {.Version = 2}},
        {head + "05" + block, {.Version = 1}},
        // Only directly behind the language tag.
        {head + "05v2" + block + " [v3]", {.Version = 2}},
        {head + "05" + block + " [v2]", {.Version = 1}},
    });
}

// A batch puts the range bracket directly after the title, with or without a space, and may add
// brackets such as [无水印] before the block. Episode reads "-" and Version stays 1, even with a
// trailing [v2]. A reversed range keeps its order. An end past the int32 range, such as
// 99999999999, becomes 0.
TEST(PrejudiceStudioParser, Batches) {
    ExpectCases({
        {"[Prejudice-Studio] Sample Title [01-12][无水印][Bilibili WEB-DL 1080P AVC 8bit AAC MKV][简繁内封][v2]",
         {.MediaType = EnumMediaType::MultipleEpisode,
          .Title = "Sample Title",
          .Episode = "-",
          .Version = 1,
          .StartEpisode = 1,
          .EndEpisode = 12,
          .Group = "Prejudice-Studio",
          .GroupType = EnumGroupType::Transfer,
          .Language = EnumLanguage::ScTc,
          .SubtitleType = EnumSubtitleType::Muxed,
          .Resolution = EnumResolution::R1080P,
          .Source = "WebRip",
          .WebSource = "Bilibili",
          .VideoCodec = "AVC",
          .AudioCodec = "AAC",
          .ColorBitDepth = 8}},
        {"[Prejudice-Studio] Sample Title [01-25][Bilibili WEB-DL 1080P AVC 8bit AAC MP4][简日内嵌][Reseed]",
         {.MediaType = EnumMediaType::MultipleEpisode,
          .StartEpisode = 1,
          .EndEpisode = 25,
          .Language = EnumLanguage::JpSc}},
        {"[Prejudice-Studio] Sample Title[01-12][Bilibili WEB-DL 1080P AVC 8bit AAC][简繁内封]",
         {.Title = "Sample Title", .StartEpisode = 1, .EndEpisode = 12}},
        // A reversed range is kept as written.
        {"[Prejudice-Studio] Sample Title [12-01][Bilibili WEB-DL 1080P AVC 8bit AAC MKV][CHS]",
         {.StartEpisode = 12, .EndEpisode = 1, .Language = EnumLanguage::Sc, .SubtitleType = EnumSubtitleType::None}},
        {"[Prejudice-Studio] Sample Title [01-99999999999][Bilibili WEB-DL 1080P AVC 8bit AAC MKV][CHS]",
         {.StartEpisode = 1, .EndEpisode = 0}},
    });
}

// 99999999999 is larger than 2147483647, so the single episode reads "0" rather than a truncated
// or clamped number, matching the batch end case.
TEST(PrejudiceStudioParser, EpisodeOutsideInt32IsZero) {
    ExpectParse("[Prejudice-Studio] Sample Title - 99999999999 [Bilibili WEB-DL 1080P AVC 8bit AAC MKV][简繁内封]",
                {.Episode = "0"});
}

// Each list pairs a check of this parser alone with a check against the whole built-in list, so a
// decline here cannot be hidden by another parser taking the title.
TEST(PrejudiceStudioParser, Declines) {
    // Shapes that no group's conventions allow.
    for (const char* title : {
             // Batches need Bilibili and the bit depth, and no space between the brackets.
             "[Prejudice-Studio] Sample Title [01-12][WEB-DL 1080P AVC 8bit AAC MKV][简繁内封]",
             "[Prejudice-Studio] Sample Title [01-12][Bilibili WEB-DL 1080P AVC AAC MKV][简繁内封]",
             "[Prejudice-Studio] Sample Title [01-12] [Bilibili WEB-DL 1080P AVC 8bit AAC MKV][简繁内封]",
             "[Prejudice-Studio] Sample Title - OVA 02 [WebRip 2160P HEVC 10bit AAC MP4][简繁英内嵌]",
             "[Prejudice-Studio] Sample Title [Extra] - 01 [Bilibili WEB-DL 1080P AVC 8bit AAC MKV][简繁内封]",
         }) {
        // This parser alone must refuse the title.
        EXPECT_FALSE(PrejudiceRecognises(title)) << title;
        // No parser may produce a result, because the title fits no group's layout.
        ExpectNoResult(title);
    }
    // The next titles carry shapes the layout rejects: "Bili" as web source, two audio codecs, a
    // missing or WxH resolution, "05.5", a double space, and no episode. Other parsers may still
    // take them, so only this group is ruled out.
    for (const char* title : {
             "[Prejudice-Studio] Sample Title - 05 [Bili WEB-DL 1080P AVC 8bit AAC MP4][简日内嵌]",
             "[Prejudice-Studio] Sample Title - 05 [Bilibili WEB-DL 1080P AVC 8bit EAC3&AAC MKV][简日内嵌]",
             "[Prejudice-Studio] Sample Title - 05 [Bilibili WEB-DL AVC 8bit AAC MP4][简日内嵌]",
             "[Prejudice-Studio] Sample Title - 05 [Bilibili WEB-DL 1920x1080P AVC 8bit AAC MKV][简日内嵌]",
             "[Prejudice-Studio] Sample Title - 05.5 [Bilibili WEB-DL 1080P AVC 8bit AAC MKV][简日内嵌]",
             "[Prejudice-Studio] Sample Title [01-12][Bilibili WEB-DL 1080P AVC 8bit  AAC MKV][简繁内封]",
             "[Prejudice-Studio] Sample Title [Bilibili WEB-DL 1080P AVC 8bit AAC MP4][JPN Audio][CHS]",
         }) {
        // This parser alone must refuse the title.
        EXPECT_FALSE(PrejudiceRecognises(title)) << title;
        // Another parser may take the title, but the result must not name this group.
        ExpectNotGroup(title, "Prejudice-Studio");
    }
}

// The built-in order decides, not the position in the title. The earlier parser takes its release
// even when that release comes second. Against the S1YURICON parser, which stands later in the
// list, this parser's release wins even though it is written second.
TEST(PrejudiceStudioParser, ParsersAheadWin) {
    // A title that also holds a 猎户发布组 release goes to that earlier parser, wherever it stands.
    ExpectParse(
        "[Prejudice-Studio] Sample Title - 05 [Bilibili WEB-DL 1080P AVC 8bit AAC MKV][简繁内封] / [猎户手抄部] Other "
        "[01] [1080p] [简日内嵌]",
        {.Title = "Other", .Episode = "1", .Group = "猎户发布组"});
    // Ahead of the S1百综字幕组 parser this one wins.
    ExpectParse(
        "[S1YURICON] Other [01][1080p][WebRip][简日内嵌] / [Prejudice-Studio] Sample Title - 05 [Bilibili WEB-DL "
        "1080P AVC 8bit AAC MKV][简繁内封]",
        {.Title = "Sample Title", .Episode = "5", .Group = "Prejudice-Studio", .GroupType = EnumGroupType::Transfer});
}

}  // namespace
}  // namespace KestrinTest
