/*
 * Tests the parser for this group's titles: single episodes under the Chinese or Latin tag, films
 * and batches. Each accepted title is compared field by field with an expected record, and the
 * last test lists shapes this group must not be credited with.
 */
#include <string_view>
#include <vector>

#include "support/TestSupport.h"

using namespace KestrinTest;

namespace {

// The full record for the base shape: the episode field 05 is reported as "5", and Source is
// WebRip although the title never says so. With no bit-depth text, ColorBitDepth stays -1.
TEST(BeanSubParser, EpisodeUnderTheChineseTag) {
    ExpectParse("【豌豆字幕组】★10月新番[示例标题 / Example Title][05][v2][简体][1080P][MP4]",
                {.MediaType = EnumMediaType::SingleEpisode,
                 .Title = "示例标题 / Example Title",
                 .Episode = "5",
                 .Version = 2,
                 .StartEpisode = kAbsent,
                 .EndEpisode = kAbsent,
                 .Group = "豌豆字幕组",
                 .GroupType = EnumGroupType::Translation,
                 .Language = EnumLanguage::Sc,
                 .SubtitleType = EnumSubtitleType::None,
                 .Resolution = EnumResolution::R1080P,
                 .Source = "WebRip",
                 .WebSource = "",
                 .VideoCodec = "",
                 .AudioCodec = "",
                 .ColorBitDepth = -1});
}

// Later cases name only the fields each is about. In the 13(01) case the season number 1 in
// parentheses, not the absolute 13, becomes the episode.
TEST(BeanSubParser, EpisodeVariants) {
    ExpectCases({
        // A version after the container wins over the bracketed one.
        {"【豌豆字幕组】★10月新番[示例标题 / Example Title][05][v2][简体][1080P][MP4] v3",
         {.Episode = "5", .Version = 3}},
        // Absolute number with the season episode in parentheses.
        {"【豌豆字幕组】[示例标题][13(01)][V1][繁体][720P][MKV]",
         {.Episode = "1", .Version = 1, .Language = EnumLanguage::Tc, .Resolution = EnumResolution::R720P}},
        // The language field spans two bracket pairs.
        {"【豌豆字幕组】[示例标题][01][v1][简日][内嵌][1080P][MP4]",
         {.Language = EnumLanguage::JpSc, .SubtitleType = EnumSubtitleType::Embedded}},
        {"【豌豆字幕组&示例组】[示例标题][1000][v1][简繁][1080P][MP4]",
         {.Episode = "1000", .Group = "豌豆字幕组&示例组", .Language = EnumLanguage::ScTc}},
        // A co-group with an alias rule is rewritten inside the tag.
        {"【豌豆字幕组&DMG】[示例标题][07][v1][简繁内封][1080P][MKV]",
         {.Group = "豌豆字幕组&动漫国字幕组", .Language = EnumLanguage::ScTc, .SubtitleType = EnumSubtitleType::Muxed}},
        // The kind of release is read by the shared rule: 剧场版 in the series title makes a film.
        {"【豌豆字幕组】[剧场版 示例标题][01][v1][简体][1080P][MP4]",
         {.MediaType = EnumMediaType::Movie, .Title = "剧场版 示例标题", .Episode = "1"}},
    });
}

// A film has no episode field, so Episode is "-" and Version falls back to 1 unless a trailing v2
// sets it. Under the Latin tag the tag's letter case does not matter and it is rewritten to the
// Chinese group name. x264 reads as AVC and aac as AAC; a codec field with no audio part leaves
// AudioCodec empty.
TEST(BeanSubParser, Films) {
    ExpectCases({
        {"【豌豆字幕组】★剧场版[示例标题][简繁日][1080P][MKV]",
         {.MediaType = EnumMediaType::Movie,
          .Title = "示例标题",
          .Episode = "-",
          .Version = 1,
          .Language = EnumLanguage::JpScTc}},
        {"【豌豆字幕组】★剧场版[示例标题][简繁日][1080P][MKV] v2", {.MediaType = EnumMediaType::Movie, .Version = 2}},
        {"[BeanSub][Example Title][Movie][CHS][1080p][x264_aac]",
         {.MediaType = EnumMediaType::Movie,
          .Title = "Example Title",
          .Group = "豌豆字幕组",
          .Language = EnumLanguage::Sc,
          .VideoCodec = "AVC",
          .AudioCodec = "AAC"}},
        {"[beansub][Example Title][MOVIE][GB][720p][X264] v2",
         {.Version = 2,
          .Group = "豌豆字幕组",
          .Language = EnumLanguage::Sc,
          .Resolution = EnumResolution::R720P,
          .VideoCodec = "AVC",
          .AudioCodec = ""}},
        // BeanSub comes before Comicat, so the joint tag is read here and both names rewritten.
        {"[BeanSub&Comicat][Example Title][movie][简日内嵌][1080p][x264]",
         {.Group = "豌豆字幕组&漫猫字幕组",
          .Language = EnumLanguage::JpSc,
          .SubtitleType = EnumSubtitleType::Embedded}},
    });
}

// A range field such as 01-12精校合集 gives StartEpisode 1 and EndEpisode 12 even with text after the
// digits, and Episode becomes "-".
TEST(BeanSubParser, Batches) {
    ExpectCases({
        {"【豌豆字幕组】[示例标题][01-12精校合集][简日双语][1080P][MP4]",
         {.MediaType = EnumMediaType::MultipleEpisode,
          .Title = "示例标题",
          .Episode = "-",
          .Version = 1,
          .StartEpisode = 1,
          .EndEpisode = 12,
          .Group = "豌豆字幕组",
          .Language = EnumLanguage::JpSc,
          .SubtitleType = EnumSubtitleType::None,
          .Resolution = EnumResolution::R1080P,
          .ColorBitDepth = -1}},
        // The version in the range field is not read for a batch.
        {"【豌豆字幕组】[示例标题][01-12 全集v2][合集][简日双语][1080P][MP4]",
         {.MediaType = EnumMediaType::MultipleEpisode, .Version = 1, .StartEpisode = 1, .EndEpisode = 12}},
    });
}

TEST(BeanSubParser, DeclinesOtherShapes) {
    // Compared with the accepted cases: a plain 01-12 lacks the batch wording, and [01] lacks the
    // [v1] field. 12.5 is fractional, and AVI stands where MP4 or MKV stood. x265 under the Latin
    // tag is not read, and the last title writes the group's name in traditional characters.
    for (std::string_view title : {
             "【豌豆字幕组】[示例标题][01-12][简日双语][1080P][MP4]",
             "【豌豆字幕组】[示例标题][01][简体][1080P][MP4]",
             "【豌豆字幕组】[示例标题][12.5][v1][简体][1080P][MP4]",
             "【豌豆字幕组】[示例标题][01][v1][简体][1080P][AVI]",
             "[BeanSub][Example Title][movie][CHS][1080p][x265]",
             "【豌豆字幕組】[進擊的巨人 / Shingeki_no_Kyojin][83][v1][繁體][1080P][MP4]",
         }) {
        // Only the group is checked, since another parser may still accept these titles.
        ExpectNotGroup(title, "豌豆字幕组");
    }
}

}  // namespace
