/*
 * Tests the parser for this group's titles in two layouts: bracketed episodes whose leading fields
 * hold up to three series names, and batches whose details sit in one parenthesised run after the
 * name. Besides the usual record fields, ExpectTitles checks the per-language Titles list, whose
 * names appear joined by " / " in Title. Batch results carry no Titles list, and the last test
 * names shapes this group must not be credited with.
 */
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/TestSupport.h"

using namespace KestrinTest;

namespace {

using NameList = std::vector<std::pair<std::string, std::string>>;  // (value, language tag)

// Parses the title and checks its Titles list entry by entry.
void ExpectTitles(std::string_view title, const NameList& expected) {
    // Labels any failure below with the title under test, since one test calls this helper several
    // times.
    SCOPED_TRACE(std::string(title));
    auto r = Facade().Parse(U(title));
    // ASSERT_* returns from this helper on failure, so the dereferences below never see a null
    // result or an empty optional.
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(r->Titles.has_value());
    NameList actual;
    // Turning each entry into a plain (value, tag) pair lets one EXPECT_EQ compare the whole list,
    // order included.
    for (const auto& t : *r->Titles) actual.emplace_back(S(t.Value), S(t.Language));
    EXPECT_EQ(actual, expected);
}

constexpr std::string_view kThreeNames =
    "[漫猫字幕组][4月新番][示例标题][サンプルタイトル][Example Title][03][1080P][MP4][简日双语]";

TEST(ComicatParser, EpisodeWithThreeNames) {
    // Episode records here report ColorBitDepth 0, where the batches below report -1.
    ExpectParse(kThreeNames, {.MediaType = EnumMediaType::SingleEpisode,
                              .Title = "示例标题 / サンプルタイトル / Example Title",
                              .Episode = "3",
                              .Version = 1,
                              .StartEpisode = kAbsent,
                              .EndEpisode = kAbsent,
                              .Group = "漫猫字幕组",
                              .GroupType = EnumGroupType::Translation,
                              .Language = EnumLanguage::JpSc,
                              .SubtitleType = EnumSubtitleType::None,
                              .Resolution = EnumResolution::R1080P,
                              .Source = "WebRip",
                              .WebSource = "",
                              .VideoCodec = "",
                              .AudioCodec = "",
                              .ColorBitDepth = 0});
    // Names come back in field order, tagged zh-Hans, ja and en.
    ExpectTitles(kThreeNames, {{"示例标题", "zh-Hans"}, {"サンプルタイトル", "ja"}, {"Example Title", "en"}});
}

TEST(ComicatParser, NameFields) {
    ExpectTitles("[漫猫字幕组][示例标题][Example Title][03v2][720P][MKV][繁日双语]",
                 {{"示例标题", "zh-Hans"}, {"Example Title", "en"}});
    // A single Latin field is read as the English name alone.
    ExpectTitles("[漫猫字幕组][Example Title][03][1080P][MP4][简体]", {{"Example Title", "en"}});
    // Of two Latin-only fields the first is taken as the Chinese name.
    ExpectTitles("[漫猫字幕组][Example][Example Title][03][1080P][MP4][简日双语]",
                 {{"Example", "zh-Hans"}, {"Example Title", "en"}});
    // A field with kana can only be the Japanese name; no Chinese name is reported then.
    ExpectTitles("[漫猫字幕组][サンプルタイトル][Example Title][03][1080P][MP4][简日双语]",
                 {{"サンプルタイトル", "ja"}, {"Example Title", "en"}});
    // The Chinese name runs across two fields so that "TV" can be the English name.
    ExpectTitles("[漫猫字幕组][示例标题][Example Title][TV][03][1080P][MP4][简日双语]",
                 {{"示例标题][Example Title", "zh-Hans"}, {"TV", "en"}});
    // A blank field still counts, with an empty name.
    ExpectTitles("[漫猫字幕组][ ][Example Title][03][1080P][MP4][简日双语]",
                 {{"", "zh-Hans"}, {"Example Title", "en"}});
    ExpectTitles("[Comicat][Example Title][03][1080P][GB][MP4]", {{"Example Title", "en"}});
}

// The Title strings follow from the name lists above: the blank field gives " / Example Title",
// and the split name gives "示例标题][Example Title / TV". An [ENG] field before the language field
// does not change the language, and a fractional episode such as 12.5 is accepted.
TEST(ComicatParser, EpisodeVariants) {
    ExpectCases({
        {"[漫猫字幕组][示例标题][Example Title][03v2][720P][MKV][繁日双语]",
         {.Title = "示例标题 / Example Title",
          .Version = 2,
          .Language = EnumLanguage::JpTc,
          .Resolution = EnumResolution::R720P}},
        {"[漫猫字幕组][Example Title][03][1080P][MP4][简体]", {.Title = "Example Title", .Language = EnumLanguage::Sc}},
        {"[漫猫字幕组][示例标题][Example Title][TV][03][1080P][MP4][简日双语]",
         {.Title = "示例标题][Example Title / TV"}},
        {"[漫猫字幕组][示例标题][Example Title][03][1080P][MP4][ENG][简日双语]", {.Language = EnumLanguage::JpSc}},
        {"[漫猫字幕组][ ][Example Title][03][1080P][MP4][简日双语]", {.Title = " / Example Title"}},
        // 简繁 is tried before 繁中, which the text also holds.
        {"[漫猫字幕组][示例标题][Example Title][12.5][1080P][MP4][简繁中文]",
         {.Episode = "12.5", .Language = EnumLanguage::ScTc}},
        {"[漫猫字幕组][示例标题][Example Title][03][1080P][MP4][简中]", {.Language = EnumLanguage::Sc}},
        {"[爱恋&漫猫字幕组][1月新番][擅长捉弄的高木同学 第三季][Karakai Jouzu no Takagi-san "
         "3][04][720p][MP4][GB][简中]",
         {.Title = "擅长捉弄的高木同学 第三季 / Karakai Jouzu no Takagi-san 3",
          .Episode = "4",
          .Group = "爱恋&漫猫字幕组",
          .Language = EnumLanguage::Sc,
          .Resolution = EnumResolution::R720P}},
        // Comicat comes before DMG; the co-group is rewritten by its own rule.
        {"[漫猫字幕组&DMG][示例标题][Example Title][03][1080P][MP4][简日双语内封]",
         {.Group = "漫猫字幕组&动漫国字幕组", .Language = EnumLanguage::JpSc, .SubtitleType = EnumSubtitleType::Muxed}},
    });
}

// Under the Latin tag the language sits before the container. GB and BIG5 read as simplified and
// traditional Chinese, and &JP adds Japanese. Only the Comicat part of a joint tag is rewritten.
TEST(ComicatParser, EpisodesUnderTheLatinTag) {
    ExpectCases({
        {"[Comicat][Example Title][03][1080P][GB][MP4]",
         {.MediaType = EnumMediaType::SingleEpisode,
          .Title = "Example Title",
          .Episode = "3",
          .Group = "漫猫字幕组",
          .Language = EnumLanguage::Sc,
          .ColorBitDepth = 0}},
        {"[Comicat&Other][Example Title][03][720P][BIG5&JP][MKV]",
         {.Group = "漫猫字幕组&Other", .Language = EnumLanguage::JpTc, .Resolution = EnumResolution::R720P}},
        {"[comicat][Example Title][03][1080P][GB&JP][MP4]", {.Group = "漫猫字幕组", .Language = EnumLanguage::JpSc}},
        // The language field may span several fields up to the container.
        {"[Comicat][Example Title][03][1080P][GB][AAC][MP4]", {.Language = EnumLanguage::Sc}},
    });
}

TEST(ComicatParser, Batches) {
    const std::vector<Case> cases = {
        {"[漫猫字幕组]示例标题 / Example Title (01-12Fin WebRip 1080p AVC AAC MP4 2024年4月 简日双语)",
         {.MediaType = EnumMediaType::MultipleEpisode,
          .Title = "示例标题 / Example Title",
          .Episode = "-",
          .Version = 1,
          .StartEpisode = 1,
          .EndEpisode = 12,
          .Group = "漫猫字幕组",
          .Language = EnumLanguage::JpSc,
          .SubtitleType = EnumSubtitleType::None,
          .Resolution = EnumResolution::R1080P,
          .Source = "WebRip",
          .VideoCodec = "AVC",
          .AudioCodec = "AAC",
          .ColorBitDepth = -1}},
        {"[漫猫字幕组]示例标题 (01-12 WebRip 720p AVC AAC MKV 繁中)",
         {.Title = "示例标题",
          .StartEpisode = 1,
          .EndEpisode = 12,
          .Language = EnumLanguage::Tc,
          .Resolution = EnumResolution::R720P}},
    };
    ExpectCases(cases);
    // The first case is parsed again to show that a batch yields no Titles list, even though its
    // Title holds two names.
    auto r = Facade().Parse(U(cases[0].Title));
    ASSERT_NE(r, nullptr);
    EXPECT_FALSE(r->Titles.has_value());
}

TEST(ComicatParser, DeclinesOtherShapes) {
    // Declined: a bare GB as the language field, a bracketed 01-12 range, an AVI container, HEVC
    // in a batch, and a group name ending in 字幕社 instead of 字幕组.
    for (std::string_view title : {
             "[漫猫字幕组][示例标题][Example Title][03][1080P][MP4][GB]",
             "[漫猫字幕组][示例标题][Example Title][01-12][1080P][MP4][简日双语]",
             "[漫猫字幕组][示例标题][Example Title][03][1080P][AVI][简日双语]",
             "[漫猫字幕组]示例标题 (01-12 WebRip 1080p HEVC AAC MP4 简日双语)",
             "[漫猫字幕社][4月新番][吹响吧！上低音号 第三季][Hibike! Euphonium S3][06][1080P][MP4][简日双语]",
         }) {
        // Only the group is checked, since another parser may still accept these titles.
        ExpectNotGroup(title, "漫猫字幕组");
    }
}

}  // namespace
