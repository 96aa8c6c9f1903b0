/*
 * Tests how the built-in parsers read this group's release titles: the two-bracket title layout,
 * the layout with one free title before " - ", episode ranges, and titles that must be refused.
 * Most tests run the whole parser set through ExpectParse and ExpectCases, so they also show which
 * parser ends up reading a title. Declines also asks the group's parser alone, through
 * SweetSubRecognises. The shown expectations pin down several rules. Source is WebRip whatever the
 * source field says. Version comes only from a suffix inside the episode field. Episode digits
 * that cannot be read give "-".
 */
#include <string>
#include <vector>

#include "core/parsers/BuiltinParsers.h"
#include "support/TestSupport.h"

namespace KestrinTest {
namespace {

// The SweetSub parser on its own, for declines that must hold whatever other parsers do.
constexpr auto SweetSubRecognises = RecognisedBy<Core::Parsers::MakeSweetSubParser>;

// Baseline that lists every field. The first bracket after the tag becomes Title, and the second
// bracket, the Latin name, is not kept in Title. "01" gives Episode "1" with the leading zero
// dropped. 简日双语 gives JpSc, and with no subtitle-kind word SubtitleType stays None.
TEST(SweetSubParser, TwoTitleFieldsFillEveryField) {
    // Held in a variable because OriginTitle is expected to be the unchanged input.
    const char* title = "[SweetSub][标题][Name][01][WebRip][1080P][AVC 8bit][简日双语]";
    // ColorBitDepth 8 and VideoCodec AVC both come from "AVC 8bit". WebSource and AudioCodec stay
    // empty because this layout has no field for them.
    ExpectParse(title, {.MediaType = EnumMediaType::SingleEpisode,
                        .Title = "标题",
                        .Episode = "1",
                        .Version = 1,
                        .StartEpisode = kAbsent,
                        .EndEpisode = kAbsent,
                        .Group = "SweetSub",
                        .GroupType = EnumGroupType::Translation,
                        .Language = EnumLanguage::JpSc,
                        .SubtitleType = EnumSubtitleType::None,
                        .Resolution = EnumResolution::R1080P,
                        .Source = "WebRip",
                        .WebSource = "",
                        .VideoCodec = "AVC",
                        .AudioCodec = "",
                        .ColorBitDepth = 8,
                        .OriginTitle = title});
}

// Variations of the bracket layout: a version suffix, lower-case tag and fields, subtitle-kind
// words, text around the title, and episode digits that are not ASCII.
TEST(SweetSubParser, SingleEpisodes) {
    // In "01v2", Version 2 is read from the episode field, 2160P maps to R4K and 繁日双语 to JpTc. In
    // the lower-case case, Group is reported as "SweetSub" rather than as written, and "avc 8BIT"
    // still gives AVC and 8. The full-width ０１ gives Episode "-".
    ExpectCases({
        // The source field never changes Source.
        {"[SweetSub][标题][Name][01v2][BDRip][2160P][AV1 10bit][繁日双语]",
         {.Episode = "1",
          .Version = 2,
          .Language = EnumLanguage::JpTc,
          .Resolution = EnumResolution::R4K,
          .Source = "WebRip",
          .VideoCodec = "AV1",
          .ColorBitDepth = 10}},
        {"[sweetsub][标题][name][01][webrip][720p][avc 8BIT][简体内嵌]",
         {.Group = "SweetSub",
          .Language = EnumLanguage::Sc,
          .SubtitleType = EnumSubtitleType::Embedded,
          .Resolution = EnumResolution::R720P,
          .VideoCodec = "AVC",
          .ColorBitDepth = 8}},
        {"[SweetSub][标题][Name][01][WebRip][1080P][AVC 8bit][简繁日内封]",
         {.Language = EnumLanguage::JpScTc, .SubtitleType = EnumSubtitleType::Muxed}},
        // Text before the tag and after the last field is ignored.
        {"Re: [SweetSub][标题][Name][01][WebRip][1080P][AVC 8bit][简日双语].mp4",
         {.Title = "标题",
          .Episode = "1",
          .OriginTitle = "Re: [SweetSub][标题][Name][01][WebRip][1080P][AVC 8bit][简日双语].mp4"}},
        // Punctuation of any script belongs to the title fields.
        {"[SweetSub][吹响吧！上低音号「第三季」][Hibike! Euphonium 3][05][WebRip][1080P][AVC 8bit][简日双语]",
         {.Title = "吹响吧！上低音号「第三季」", .Episode = "5"}},
        // Brackets belong to the title class: the Latin title is the last field before the episode.
        {"[SweetSub][标题][Name][2024][01][WebRip][1080P][AVC 8bit][简日双语]",
         {.Title = "标题][Name", .Episode = "1"}},
        {"[SweetSub][剧场版 标题][Name][01][WebRip][1080P][AVC 8bit][简日双语]",
         {.MediaType = EnumMediaType::Movie, .Episode = "1"}},
        {"[SweetSub][ ][Name][01][WebRip][1080P][AVC 8bit][简日双语]", {.Title = ""}},
        // A trailing version bracket is not read.
        {"[SweetSub][标题][Name][01][WebRip][1080P][AVC 8bit][简日双语][v2]", {.Version = 1}},
        {"[SweetSub][标题][Name][０１][WebRip][1080P][AVC 8bit][简日双语]", {.Episode = "-"}},
    });
}

// Second layout: after the tag, one free title runs up to " - " and the episode number. Everything
// before that point becomes Title, including "/" and any bracketed part.
TEST(SweetSubParser, SingleTitleBeforeHyphen) {
    // In "Name - Part - 01v2", the first hyphen is not followed by an episode, so it stays inside
    // Title "Name - Part"; the v2 suffix gives Version 2.
    ExpectCases({
        {"[SweetSub] 标题 / Name - 01 [WebRip][1080P][AVC 8bit][简日双语]",
         {.MediaType = EnumMediaType::SingleEpisode,
          .Title = "标题 / Name",
          .Episode = "1",
          .Group = "SweetSub",
          .Language = EnumLanguage::JpSc,
          .Resolution = EnumResolution::R1080P,
          .VideoCodec = "AVC",
          .ColorBitDepth = 8}},
        {"[SweetSub][标题] Name - 01 [WebRip][1080P][AVC 8bit][简日双语]", {.Title = "[标题] Name"}},
        // The last hyphen followed by one white space and the episode decides.
        {"[SweetSub] Name - Part - 01v2 [WebRip][1080P][AVC 8bit][简日双语]",
         {.Title = "Name - Part", .Episode = "1", .Version = 2}},
    });
}

// An "NN-MM" episode field gives MultipleEpisode, with both ends stored as numbers and Episode set
// to "-".
TEST(SweetSubParser, Batches) {
    // Words after the range, with or without a space ("01-12OVA", "01-10 精校合集"), are accepted.
    // "12-01" is stored as Start 12 and End 1 without being swapped. Unlike the single-episode
    // case, 剧场版 does not make a range a Movie.
    ExpectCases({
        {"[SweetSub][标题][Name][01-12][WebRip][1080P][AVC 8bit][简日双语]",
         {.MediaType = EnumMediaType::MultipleEpisode,
          .Title = "标题",
          .Episode = "-",
          .Version = 1,
          .StartEpisode = 1,
          .EndEpisode = 12,
          .Group = "SweetSub",
          .GroupType = EnumGroupType::Translation,
          .Language = EnumLanguage::JpSc,
          .SubtitleType = EnumSubtitleType::None,
          .Resolution = EnumResolution::R1080P,
          .Source = "WebRip",
          .VideoCodec = "AVC",
          .ColorBitDepth = 8}},
        // The range word and a trailing version bracket set nothing.
        {"[SweetSub][标题][Name][01-12 OVA][BDRip][1080P][AVC 8bit][简繁日内封][v2]",
         {.MediaType = EnumMediaType::MultipleEpisode,
          .Version = 1,
          .StartEpisode = 1,
          .EndEpisode = 12,
          .Language = EnumLanguage::JpScTc,
          .SubtitleType = EnumSubtitleType::Muxed,
          .Source = "WebRip"}},
        {"[SweetSub][标题][Name][01-13 END][WebRip][1080P][AV1 10bit][简日双语]",
         {.StartEpisode = 1, .EndEpisode = 13, .VideoCodec = "AV1", .ColorBitDepth = 10}},
        {"[SweetSub][标题][Name][01-12OVA][WebRip][1080P][AVC 8bit][简日双语]", {.StartEpisode = 1, .EndEpisode = 12}},
        {"[SweetSub][小市民系列][Shoushimin Series][01-10 精校合集][BDRip][1080P][AVC 8bit][简日双语]",
         {.Title = "小市民系列", .StartEpisode = 1, .EndEpisode = 10}},
        // A 剧场版 title is still a batch, and a reversed range is kept.
        {"[SweetSub][剧场版 标题][Name][12-01][WebRip][1080P][AVC 8bit][简日双语]",
         {.MediaType = EnumMediaType::MultipleEpisode, .StartEpisode = 12, .EndEpisode = 1}},
    });
}

// Each title looks like the group's layout but breaks one of its rules. It must be refused by the
// parser alone, and no other parser may report it as this group's.
TEST(SweetSubParser, Declines) {
    // HEVC, "AVC8bit", "8-bit", a pixel size and "-01" without a space each break the fixed form
    // of one field.
    for (const char* title : {
             // Characters outside the title classes: kana, full-width letters, symbols.
             "[SweetSub][标题ノ][Name][01][WebRip][1080P][AVC 8bit][简日双语]",
             "[SweetSub][标题][Ｎame][01][WebRip][1080P][AVC 8bit][简日双语]",
             "[SweetSub][标题][Name+][01][WebRip][1080P][AVC 8bit][简日双语]",
             "[SweetSub][标题～][Name][01][WebRip][1080P][AVC 8bit][简日双语]",
             "[SweetSub][★标题][Name][01][WebRip][1080P][AVC 8bit][简日双语]",
             "[SweetSub][标题][名前][01][WebRip][1080P][AVC 8bit][简日双语]",
             // Codec, depth and resolution must be written the group's way.
             "[SweetSub][标题][Name][01][WebRip][1080P][HEVC 10bit][简日双语]",
             "[SweetSub][标题][Name][01][WebRip][1080P][AVC8bit][简日双语]",
             "[SweetSub][标题][Name][01][WebRip][1080P][AVC 8-bit][简日双语]",
             "[SweetSub][标题][Name][01][WebRip][1920x1080][AVC 8bit][简日双语]",
             "[SweetSub] Name -01 [WebRip][1080P][AVC 8bit][简日双语]",
             // The tag must be SweetSub's alone.
             "[SweetSub&Other][标题][Name][01][WebRip][1080P][AVC 8bit][简日双语]",
         }) {
        // Checked against the parser alone, so the result does not depend on any other parser.
        EXPECT_FALSE(SweetSubRecognises(title)) << title;
        // Another parser may still read the title, but the full set must not report Group
        // SweetSub.
        ExpectNotGroup(title, "SweetSub");
    }
}

// A joint release in the partner's layout is read by another parser. Group keeps the joint
// spelling, and VideoCodec is HEVC, a codec this group's parser refuses.
TEST(SweetSubParser, JointReleasesBelongToThePartnersLayout) {
    ExpectParse("[SweetSub&LoliHouse] 标题 / Name - 11 [WebRip 1080p HEVC-10bit AAC][简繁内封字幕]",
                {.Group = "SweetSub&LoliHouse", .VideoCodec = "HEVC"});
}

}  // namespace
}  // namespace KestrinTest
