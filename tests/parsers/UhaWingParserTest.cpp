/*
 * Tests how titles from this group are parsed. The tag may be Latin (UHA-WING or UHA-WINGS, any
 * letter case) or Chinese, in square or 【】 brackets that need not match, and in every shown case
 * it is reported as 悠哈璃羽字幕社. Two layouts are covered. Episode releases take the form
 * [tag][title][episode][video][language]. Films carry a [Movie] field, and their video field is
 * either source, pixel size, codec and audio, or codec and height. Latin language keywords such as
 * CHS imply Embedded subtitles, while Chinese words carry their own kind. Declines check each
 * title against this parser alone and then against the whole set, and the joint-tag tests show
 * which parser takes shared tags.
 */
#include <string>
#include <vector>

#include "core/parsers/BuiltinParsers.h"
#include "support/TestSupport.h"

namespace KestrinTest {
namespace {

// The 悠哈璃羽字幕社 parser on its own, for declines that must hold whatever other parsers do.
constexpr auto UhaWingRecognises = RecognisedBy<Core::Parsers::MakeUhaWingParser>;

// Baseline that lists every field. [CHS] alone gives Sc with Embedded subtitles. Source is WebRip
// although none is written. With no codec, VideoCodec stays empty and ColorBitDepth is -1, the
// value used when no depth is written.
TEST(UhaWingParser, EpisodeFillsEveryField) {
    // Held in a variable because OriginTitle must equal the input.
    const char* title = "[UHA-WING][Name][01][1080p][CHS]";
    ExpectParse(title, {.MediaType = EnumMediaType::SingleEpisode,
                        .Title = "Name",
                        .Episode = "1",
                        .Version = 1,
                        .StartEpisode = kAbsent,
                        .EndEpisode = kAbsent,
                        .Group = "悠哈璃羽字幕社",
                        .GroupType = EnumGroupType::Translation,
                        .Language = EnumLanguage::Sc,
                        .SubtitleType = EnumSubtitleType::Embedded,
                        .Resolution = EnumResolution::R1080P,
                        .Source = "WebRip",
                        .WebSource = "",
                        .VideoCodec = "",
                        .AudioCodec = "",
                        .ColorBitDepth = -1,
                        .OriginTitle = title});
}

// The episode layout's video field is accepted in two orders: height first, then codec, depth and
// audio; or codec and depth first, then height.
TEST(UhaWingParser, Episodes) {
    // x265 maps to HEVC and x264 to AVC. "x26410bit", with no separator, still gives AVC and depth
    // 10. "10bit 1080p" gives a depth with no codec. The tag 悠哈璃羽字幕组 may be followed by a space.
    // Unreadable episodes give "0": the full-width ０１, and 2147483648, one more than the largest
    // signed 32-bit value.
    ExpectCases({
        // Resolution first, then codec, depth and audio.
        {"【悠哈璃羽字幕社】[Name][12v2][1080p x265-10bit FLAC][CHT_JP]",
         {.Episode = "12",
          .Version = 2,
          .Language = EnumLanguage::JpTc,
          .SubtitleType = EnumSubtitleType::Embedded,
          .Resolution = EnumResolution::R1080P,
          .VideoCodec = "HEVC",
          .AudioCodec = "FLAC",
          .ColorBitDepth = 10}},
        {"[UHA-WING][Name][01][1080p x26410bit][CHS]", {.VideoCodec = "AVC", .ColorBitDepth = 10}},
        // Codec first.
        {"[UHA-WINGS][Name][05][HEVC-10bit 2160p][CHS]",
         {.Episode = "5",
          .Group = "悠哈璃羽字幕社",
          .Language = EnumLanguage::Sc,
          .SubtitleType = EnumSubtitleType::Embedded,
          .Resolution = EnumResolution::R4K,
          .VideoCodec = "HEVC",
          .AudioCodec = "",
          .ColorBitDepth = 10}},
        {"【悠哈璃羽字幕社】[葬送的芙莉莲_Sousou no Frieren][11][x264 1080p][CHS]",
         {.Title = "葬送的芙莉莲_Sousou no Frieren", .Episode = "11", .VideoCodec = "AVC", .ColorBitDepth = -1}},
        {"[UHA-WING][Name][01][10bit 1080p][CHS]", {.VideoCodec = "", .ColorBitDepth = 10}},
        {"【悠哈璃羽字幕组】 [Name][01][x264 1080p][CHS_JP]",
         {.Group = "悠哈璃羽字幕社", .Language = EnumLanguage::JpSc, .SubtitleType = EnumSubtitleType::Embedded}},
        {"[uha-wing][Name][01][1080P][chs]",
         {.Group = "悠哈璃羽字幕社",
          .Language = EnumLanguage::Sc,
          .SubtitleType = EnumSubtitleType::Embedded,
          .Resolution = EnumResolution::R1080P}},
        // The tag's brackets need not be a pair.
        {"[悠哈璃羽字幕社】[Name][01][720p][CHS]", {.Resolution = EnumResolution::R720P}},
        {"【UHA-Wing][Name][01][720p][CHS]", {.Resolution = EnumResolution::R720P}},
        {"Extra [UHA-WING][Name][01][1080p][CHS].mp4",
         {.Title = "Name", .Episode = "1", .OriginTitle = "Extra [UHA-WING][Name][01][1080p][CHS].mp4"}},
        // A 剧场版 title is a film even with an episode number.
        {"[UHA-WING][剧场版 Name][01][1080p][CHS]", {.MediaType = EnumMediaType::Movie, .Episode = "1"}},
        // Episode digits that do not read give 0, not an absent episode.
        {"[UHA-WING][Name][０１][1080p][CHS]", {.Episode = "0"}},
        {"[UHA-WING][Name][2147483648][1080p][CHS]", {.Episode = "0"}},
    });
}

// Language words set both Language and SubtitleType, and the order in which keywords are tried
// decides the result.
TEST(UhaWingParser, LanguageTagsNameHardSubtitles) {
    // A Latin keyword keeps its Embedded kind even when a Chinese kind word follows, so CHS内封 and
    // cht外挂 are both Embedded. Chinese-only words give their own kind: 简繁内封 gives Muxed and 简日外挂
    // gives External.
    ExpectCases({
        // CHS is tried before 内封, CHS_JP before CHS.
        {"[UHA-WING][Name][01][1080p][CHS内封]",
         {.Language = EnumLanguage::Sc, .SubtitleType = EnumSubtitleType::Embedded}},
        {"[UHA-WING][Name][01][1080p][cht外挂]",
         {.Language = EnumLanguage::Tc, .SubtitleType = EnumSubtitleType::Embedded}},
        {"[UHA-WING][Name][01][1080p][CHS_JP]",
         {.Language = EnumLanguage::JpSc, .SubtitleType = EnumSubtitleType::Embedded}},
        // The longer base keywords still come first.
        {"[UHA-WING][Name][01][1080p][CHS&CHT]",
         {.Language = EnumLanguage::ScTc, .SubtitleType = EnumSubtitleType::Embedded}},
        {"[UHA-WING][Name][01][1080p][简繁内封]",
         {.Language = EnumLanguage::ScTc, .SubtitleType = EnumSubtitleType::Muxed}},
        {"[UHA-WING][Name][01][1080p][简日外挂]",
         {.Language = EnumLanguage::JpSc, .SubtitleType = EnumSubtitleType::External}},
    });
}

// In the film layout, [Movie] makes MediaType Movie with Episode "0", and Version is 1 unless a
// [v2] field comes before it.
TEST(UhaWingParser, Films) {
    // Resolution comes from the pixel size. 1920x1080 and 1440x1080 give R1080P, 2560x1440 gives
    // R2K, 3840x2160 gives R4K, and the cropped 1920x800 falls to R720P. In [MKV CHS_JP] the
    // container word comes before the language. An extra [Sub] field before the language still
    // leaves Title "Name".
    ExpectCases({
        {"[悠哈璃羽字幕社][Name][Movie][BDRip 1920x1080 HEVC-10bit FLAC][MKV CHS_JP]",
         {.MediaType = EnumMediaType::Movie,
          .Title = "Name",
          .Episode = "0",
          .Version = 1,
          .Group = "悠哈璃羽字幕社",
          .Language = EnumLanguage::JpSc,
          .SubtitleType = EnumSubtitleType::Embedded,
          .Resolution = EnumResolution::R1080P,
          .Source = "WebRip",
          .VideoCodec = "HEVC",
          .AudioCodec = "FLAC",
          .ColorBitDepth = 10}},
        {"[UHA-Wing][Name][MOVIE][bdrip 1920X1080 X264 aac][mkv chs]",
         {.MediaType = EnumMediaType::Movie,
          .Language = EnumLanguage::Sc,
          .Resolution = EnumResolution::R1080P,
          .VideoCodec = "AVC",
          .AudioCodec = "AAC"}},
        {"[UHA-Wing][Name][Movie][BDRip 2560x1440 x265 FLAC][CHS]", {.Resolution = EnumResolution::R2K}},
        {"[UHA-Wing][Name][Movie][BDRip 1440x1080 x265 FLAC][CHS]", {.Resolution = EnumResolution::R1080P}},
        // The container alone is read as the language text.
        {"[UHA-Wing][Name][Movie][BDRip 1920x1080 x264 AAC][MKV]",
         {.Language = EnumLanguage::None, .SubtitleType = EnumSubtitleType::None}},
        // Codec and height, with an optional version field.
        {"[UHA-Wing][Name][v2][Movie][x264 1080p][简日内嵌]",
         {.MediaType = EnumMediaType::Movie,
          .Episode = "0",
          .Version = 2,
          .Language = EnumLanguage::JpSc,
          .SubtitleType = EnumSubtitleType::Embedded,
          .Resolution = EnumResolution::R1080P,
          .VideoCodec = "AVC",
          .AudioCodec = "",
          .ColorBitDepth = -1}},
        {"[UHA-Wing][Name][Movie][x265 1080p][简日内嵌]", {.Version = 1, .VideoCodec = "HEVC"}},
        // Language before [Movie]; a cropped frame is classed by its height.
        {"[UHA-Wing][Name][CHT][Movie][BDRip 1920x800 x265 AAC]",
         {.MediaType = EnumMediaType::Movie,
          .Episode = "0",
          .Language = EnumLanguage::Tc,
          .SubtitleType = EnumSubtitleType::Embedded,
          .Resolution = EnumResolution::R720P,
          .VideoCodec = "HEVC",
          .AudioCodec = "AAC"}},
        {"[UHA-Wing][Name][简繁内封][Movie][WebRip 3840x2160]",
         {.Language = EnumLanguage::ScTc,
          .SubtitleType = EnumSubtitleType::Muxed,
          .Resolution = EnumResolution::R4K,
          .VideoCodec = ""}},
        {"[UHA-Wing][Name][Sub][CHS][Movie][BDRip 1920x1080]",
         {.Title = "Name",
          .Language = EnumLanguage::Sc,
          .SubtitleType = EnumSubtitleType::Embedded,
          .Resolution = EnumResolution::R1080P,
          .VideoCodec = ""}},
    });
}

// Each side of a joint tag is renamed on its own: Sakurato becomes 桜都字幕组 and 悠哈璃羽字幕组 becomes
// 悠哈璃羽字幕社, while the unknown partner Foo stays as written.
TEST(UhaWingParser, JointTags) {
    ExpectCases({
        {"[Sakurato&UHA-Wing][Name][01][1080p][CHS]", {.Group = "桜都字幕组&悠哈璃羽字幕社"}},
        {"[悠哈璃羽字幕组&Foo][Name][01][1080p][CHS]", {.Group = "悠哈璃羽字幕社&Foo"}},
    });
}

// The ASSERTs first show that this parser alone accepts both titles. The differing expectations
// that follow therefore come from a parser that reads the title before this one.
TEST(UhaWingParser, ParsersAheadTakeTheJointTagsTheyShare) {
    // The DMG parser reads CHS_JP with its base keywords (simplified only); this parser would
    // say Japanese and simplified.
    ASSERT_TRUE(UhaWingRecognises("[UHA-Wing&动漫国字幕组][Name][01][1080p][CHS_JP]"));
    // Language Sc, not JpSc, marks this result as the other parser's.
    ExpectParse("[UHA-Wing&动漫国字幕组][Name][01][1080p][CHS_JP]",
                {.Group = "悠哈璃羽字幕社&动漫国字幕组", .Language = EnumLanguage::Sc});
    // The 喵萌奶茶屋 parser knows no subtitle kind for CHS; this parser would say hard subtitles.
    ASSERT_TRUE(UhaWingRecognises("【喵萌奶茶屋&悠哈璃羽字幕社】[Name][01][1080p][CHS]"));
    // SubtitleType None, not Embedded, marks this result as the other parser's.
    ExpectParse("【喵萌奶茶屋&悠哈璃羽字幕社】[Name][01][1080p][CHS]",
                {.Group = "喵萌奶茶屋&悠哈璃羽字幕社", .SubtitleType = EnumSubtitleType::None});
    // Joint releases in LoliHouse's layout are LoliHouse's.
    ExpectParse("[悠哈璃羽字幕社&LoliHouse] 标题 / Name - 05 [WebRip 1080p HEVC-10bit AAC][简繁内封字幕]",
                {.Group = "悠哈璃羽字幕社&LoliHouse", .VideoCodec = "HEVC"});
}

// Each title breaks the layout. The cases are: spaces around '&', two spaces or spaces between
// fields, a missing language field, a range, a fractional episode, a space instead of a hyphen
// between codec and depth, audio after the height, a pixel-size field with no audio, HEVC in the
// codec-height film form, and extra text inside the tag.
TEST(UhaWingParser, Declines) {
    for (const char* title : {
             "[Foo & UHA-Wing][Name][01][1080p][CHS]",
             "[UHA-WING]  [Name][01][1080p][CHS]",
             "[UHA-WING] [Name] [01] [x264 1080p] [CHS]",
             "[UHA-WING][Name][01][1080p]",
             "[UHA-WING][Name][01-12][1080p][CHS]",
             "[UHA-WING][Name][01.5][1080p][CHS]",
             "[UHA-WING][Name][01][1080p x264 10bit AAC][CHS]",
             "[UHA-WING][Name][01][x264 1080p AAC][CHS]",
             "[UHA-Wing][Name][Movie][BDRip 1920x1080 x264][CHS]",
             "[UHA-Wing][Name][Movie][HEVC 1080p][CHS]",
             "[UHA-Wing Sub][Name][01][1080p][CHS]",
         }) {
        // The parser alone must refuse the title, and ExpectNoResult then requires every parser in
        // the set to leave it unread.
        EXPECT_FALSE(UhaWingRecognises(title)) << title;
        // No other parser reads these layouts either.
        ExpectNoResult(title);
    }
}

}  // namespace
}  // namespace KestrinTest
