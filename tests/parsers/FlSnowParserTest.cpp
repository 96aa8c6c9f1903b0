#include <string_view>
#include <vector>

#include "support/TestSupport.h"

using namespace KestrinTest;

namespace {

constexpr const char* kFlSnow = "雪飘工作室";

TEST(FlSnowParser, ChineseTag) {
    ExpectCases({
        // Resolution, season and episode; every field of the record.
        {"[雪飘工作室][示例标题][1080p][S02E05][繁]",
         {.MediaType = EnumMediaType::SingleEpisode,
          .Title = "示例标题",
          .Episode = "5",
          .Version = 1,
          .StartEpisode = kAbsent,
          .EndEpisode = kAbsent,
          .Group = kFlSnow,
          .GroupType = EnumGroupType::Translation,
          .Language = EnumLanguage::Tc,
          .SubtitleType = EnumSubtitleType::None,
          .Resolution = EnumResolution::R1080P,
          .Source = "WebRip",
          .WebSource = "",
          .VideoCodec = "",
          .AudioCodec = "",
          .ColorBitDepth = -1}},
        // Without a resolution field the shared default 1080p applies.
        {"[雪飘工作室][示例标题][03v2][简繁]",
         {.Episode = "3", .Version = 2, .Language = EnumLanguage::ScTc, .Resolution = EnumResolution::R1080P}},
        {"[雪飘工作室][示例标题][720p][03][繁中]",
         {.Episode = "3", .Language = EnumLanguage::Tc, .Resolution = EnumResolution::R720P}},
        // The single-character keyword decides only when no longer one occurs.
        {"[雪飘工作室][示例标题][720p][03][繁日]", {.Language = EnumLanguage::JpTc}},
        {"[雪飘工作室][示例标题][E07][简日双语]", {.Episode = "7", .Language = EnumLanguage::JpSc}},
        {"[雪飘工作室][示例标题][s02e05v2][繁体]", {.Episode = "5", .Version = 2, .Language = EnumLanguage::Tc}},
        // Without E the season takes every digit but the last.
        {"[雪飘工作室][示例标题][S0205][简繁]", {.Episode = "5", .Language = EnumLanguage::ScTc}},
        {"[雪飘工作室][示例标题][2160p][03][繁体内嵌]",
         {.Language = EnumLanguage::Tc, .SubtitleType = EnumSubtitleType::Embedded, .Resolution = EnumResolution::R4K}},
        {"[雪飘工作室][示例标题][03][简]",
         {.Episode = "3", .Language = EnumLanguage::None, .SubtitleType = EnumSubtitleType::None}},
        // Text after the language field is ignored.
        {"[雪飘工作室][汪分精彩光之美少女！/Wonderful_Precure！/わんだふるぷりきゅあ！][1080p][31][简繁外挂](检索:Q娃/"
         "プリキュア)",
         {.Title = "汪分精彩光之美少女！/Wonderful_Precure！/わんだふるぷりきゅあ！",
          .Episode = "31",
          .Group = kFlSnow,
          .Language = EnumLanguage::ScTc,
          .SubtitleType = EnumSubtitleType::External,
          .Resolution = EnumResolution::R1080P}},
        // A resolution written after the episode is not a resolution field: the bracket right after
        // the episode is the language field, so neither language nor resolution is read from it.
        {"[雪飘工作室][示例标题][26][720p][简体内嵌]",
         {.Episode = "26",
          .Language = EnumLanguage::None,
          .SubtitleType = EnumSubtitleType::None,
          .Resolution = EnumResolution::R1080P}},
    });
}

TEST(FlSnowParser, LatinTag) {
    ExpectCases({
        // The language comes only from a .chs / .cht file-name suffix.
        {"[FLsnow][Example Title][03][720p].cht.ass",
         {.MediaType = EnumMediaType::SingleEpisode,
          .Title = "Example Title",
          .Episode = "3",
          .Version = 1,
          .Group = kFlSnow,
          .GroupType = EnumGroupType::Translation,
          .Language = EnumLanguage::Tc,
          .SubtitleType = EnumSubtitleType::None,
          .Resolution = EnumResolution::R720P,
          .ColorBitDepth = -1}},
        {"[flsnow][Example Title][03][1080p].CHS", {.Group = kFlSnow, .Language = EnumLanguage::Sc}},
        {"[FLsnow][Example Title][03][720p].mkv", {.Language = EnumLanguage::None}},
        {"[FLsnow][Example Title][12][1080p][Chs]", {.Episode = "12", .Language = EnumLanguage::None}},
        {"[FLsnow][Example Title][03v3][1080P]", {.Version = 3, .Resolution = EnumResolution::R1080P}},
        {"[FLsnow][Fate/Grand Order -絕對魔獸戰線巴比倫尼亞- / Fate/Grand Order "
         "-絶対魔獣戦線バビロニア-][17][720p][繁體內嵌]",
         {.Title = "Fate/Grand Order -絕對魔獸戰線巴比倫尼亞- / Fate/Grand Order -絶対魔獣戦線バビロニア-",
          .Episode = "17",
          .Group = kFlSnow,
          .Language = EnumLanguage::None,
          .SubtitleType = EnumSubtitleType::None,
          .Resolution = EnumResolution::R720P}},
    });
}

TEST(FlSnowParser, Declines) {
    for (std::string_view title : {
             "[雪飘工作室][示例标题][1080p][03]",               // no language field
             "[雪飘工作室][示例标题][S2][简繁]",                // no episode digits
             "[雪飘工作室][示例标题][12.5][简繁]",              // fractional episode
             "[雪飘工作室][示例标题][08-09][1080p][简体内嵌]",  // batches are not read
             "[雪飘工作室 ＆WBX][示例标题][BDrip_Vol.1][1~6][简/繁·日]",
             "[FLsnow][Example Title][03]",          // Latin tag needs the resolution
             "[FLsnow] [Example Title][03][1080p]",  // space after the tag
             "[FLsnow][Example Title][00-21 合集][720p][繁體內嵌]",
         }) {
        ExpectNoResult(title);
    }
}

}  // namespace
