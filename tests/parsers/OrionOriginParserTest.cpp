#include <string>
#include <vector>

#include "core/parsers/BuiltinParsers.h"
#include "support/TestSupport.h"

namespace KestrinTest {
namespace {

// The 猎户发布组 parser on its own, for declines that must hold whatever other parsers do.
constexpr auto OrionRecognises = RecognisedBy<Core::Parsers::MakeOrionOriginParser>;

TEST(OrionOriginParser, ChineseTagFillsEveryField) {
    const char* title = "[猎户手抄部] Sample Title [01] [1080p] [简日内嵌]";
    ExpectParse(title, {.MediaType = EnumMediaType::SingleEpisode,
                        .Title = "Sample Title",
                        .Episode = "1",
                        .Version = 1,
                        .StartEpisode = kAbsent,
                        .EndEpisode = kAbsent,
                        .Group = "猎户发布组",
                        .GroupType = EnumGroupType::Transfer,
                        .Language = EnumLanguage::JpSc,
                        .SubtitleType = EnumSubtitleType::Embedded,
                        .Resolution = EnumResolution::R1080P,
                        .Source = "WebRip",
                        .WebSource = "",
                        .VideoCodec = "",
                        .AudioCodec = "",
                        .ColorBitDepth = -1,
                        .OriginTitle = title});
}

TEST(OrionOriginParser, ChineseTags) {
    ExpectCases({
        {"[猎户压制部] Sample Title [12v2] [720p] [繁日内嵌] [2024年10月番]",
         {.Episode = "12",
          .Version = 2,
          .Group = "猎户发布组",
          .Language = EnumLanguage::JpTc,
          .SubtitleType = EnumSubtitleType::Embedded,
          .Resolution = EnumResolution::R720P}},
        {"[猎户手抄部] 示例标题 / Sample Title [05v3] [2160P] [简繁日内封] [2024年4月番]",
         {.Title = "示例标题 / Sample Title",
          .Episode = "5",
          .Version = 3,
          .Language = EnumLanguage::JpScTc,
          .SubtitleType = EnumSubtitleType::Muxed,
          .Resolution = EnumResolution::R4K}},
        // Traditional 內封 means muxed subtitles as well.
        {"[猎户手抄部] Sample Title [01] [1080p] [繁日內封]",
         {.Language = EnumLanguage::JpTc, .SubtitleType = EnumSubtitleType::Muxed}},
        // The white space between the fields is optional.
        {"[猎户手抄部] Sample Title [01][1080p][简日内嵌]", {.Title = "Sample Title", .Episode = "1"}},
        // Anything may follow the language field.
        {"[猎户压制部] Sample Title [18v2] [1080p] [简日内嵌] [JaVer] [2025年1月番]",
         {.Episode = "18", .Version = 2, .Language = EnumLanguage::JpSc}},
        // The group's own keyword is tried before the bare Chs.
        {"[猎户压制部] Sample Title [03] [1080p] [CHS_JPN]",
         {.Language = EnumLanguage::JpSc, .SubtitleType = EnumSubtitleType::None}},
        {"[猎户手抄部] 剧场版 Sample Title [01] [1080p] [简日内嵌]",
         {.MediaType = EnumMediaType::Movie, .Title = "剧场版 Sample Title"}},
    });
}

TEST(OrionOriginParser, LatinTagCarriesTheCodecField) {
    ExpectCases({
        {"[orion origin] Sample Title [07] [1080p] [H265 AAC] [CHS]",
         {.MediaType = EnumMediaType::SingleEpisode,
          .Title = "Sample Title",
          .Episode = "7",
          .Group = "猎户发布组",
          .GroupType = EnumGroupType::Transfer,
          .Language = EnumLanguage::Sc,
          .SubtitleType = EnumSubtitleType::None,
          .Resolution = EnumResolution::R1080P,
          .VideoCodec = "HEVC",
          .AudioCodec = "AAC",
          .ColorBitDepth = -1}},
        {"[ORION ORIGIN] Sample Title [Season 2] [07] [1080p] [h265 aac] [CHT_JPN]",
         {.Title = "Sample Title [Season 2]",
          .Episode = "7",
          .Group = "猎户发布组",
          .Language = EnumLanguage::JpTc,
          .SubtitleType = EnumSubtitleType::None,
          .VideoCodec = "HEVC",
          .AudioCodec = "AAC"}},
        {"[Orion origin] Sample Title [07v2][720p] [H265 AAC] [Cht_Jpn]",
         {.Version = 2, .Language = EnumLanguage::JpTc, .Resolution = EnumResolution::R720P}},
    });
}

TEST(OrionOriginParser, TitleEndsAtTheFirstEpisodeThatFits) {
    ExpectCases({
        // A bracketed year is not followed by a resolution, so it stays in the title.
        {"[猎户手抄部] Sample Title [2024] [05v3] [2160P] [简繁日内封] [2024年4月番]",
         {.Title = "Sample Title [2024]", .Episode = "5", .Version = 3}},
        {"[猎户手抄部][Sample Title][01][1080p][简日内嵌]", {.Title = "[Sample Title]", .Episode = "1"}},
        {"abc [猎户手抄部] Sample Title [01] [1080p] [简日]",
         {.Title = "Sample Title",
          .Language = EnumLanguage::JpSc,
          .SubtitleType = EnumSubtitleType::None,
          .OriginTitle = "abc [猎户手抄部] Sample Title [01] [1080p] [简日]"}},
        {"[猎户手抄部]  [01] [1080p] [简日]", {.Title = "", .Episode = "1"}},
    });
}

TEST(OrionOriginParser, ChineseTagIsTriedBeforeTheLatinOne) {
    // Read by the Chinese layout, the codec field becomes the language text.
    ExpectParse("[Orion origin][猎户压制部] Sample Title [01] [1080p] [H265 AAC] [简日]",
                {.Title = "Sample Title",
                 .Language = EnumLanguage::None,
                 .SubtitleType = EnumSubtitleType::None,
                 .VideoCodec = "",
                 .AudioCodec = ""});
    // Even when the Latin tag comes first in the title.
    ExpectParse("[Orion origin] Sample Title [07] [1080p] [H265 AAC] [CHS] / [猎户手抄部] Other [01] [720p] [简日内嵌]",
                {.Title = "Other", .Episode = "1", .Resolution = EnumResolution::R720P, .VideoCodec = ""});
}

TEST(OrionOriginParser, EpisodeNumbersAreReadAsWholeInt32) {
    ExpectCases({
        {"[猎户手抄部] Sample Title [2147483648] [1080p] [简日]", {.Episode = "0", .Version = 1}},
        {"[猎户手抄部] Sample Title [2147483647] [1080p] [简日]", {.Episode = "2147483647"}},
        {"[猎户手抄部] Sample Title [00000000001] [1080p] [简日]", {.Episode = "1"}},
        {"[猎户手抄部] Sample Title [０１] [1080p] [简日]", {.Episode = "0"}},
        {"[猎户手抄部] Sample Title [01v99999999999] [1080p] [简日]", {.Episode = "1", .Version = 1}},
    });
}

TEST(OrionOriginParser, Declines) {
    // Shapes that no group's conventions allow.
    for (const char* title : {
             // Nothing between the tag and the episode: the title needs a character.
             "[猎户手抄部][01] [1080p] [简日]",
             // The codec field must stand one space after the resolution.
             "[Orion origin] Sample Title [07] [1080p][H265 AAC] [CHT_JPN]",
             // At most one white-space character between the fields.
             "[猎户手抄部] Sample Title [01]  [1080p] [简日]",
             // No language field.
             "[猎户手抄部] Sample Title [01] [1080p]",
         }) {
        EXPECT_FALSE(OrionRecognises(title)) << title;
        ExpectNoResult(title);
    }
    for (const char* title : {
             "[猎户手抄部] Sample Title [12.5] [1080p] [简日]",
             "[猎户压制部] Sample Title [37] [END] [1080p] [繁日内嵌] [2023年10月番]",
             // Other tags of the group and other Latin layouts.
             "[猎户不鸽压制] Sample Title [03] [1080p] [简中内嵌] [2023年1月番]",
             "[orion  origin] Sample Title [07] [1080p] [H265 AAC] [CHS]",
             "[orion origin] Sample Title [07] [H265 AAC] [CHS]",
             "[orion origin] Sample Title [07] [1080p] [H264 AAC] [CHS]",
             "[orion origin] Sample Title [01-12] [WebRip] [1080p] [H265 AAC] [CHS]",
         }) {
        EXPECT_FALSE(OrionRecognises(title)) << title;
        ExpectNotGroup(title, "猎户发布组");
    }
}

}  // namespace
}  // namespace KestrinTest
