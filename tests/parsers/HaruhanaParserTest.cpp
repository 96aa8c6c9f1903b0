#include <string_view>
#include <vector>

#include "support/TestSupport.h"

using namespace KestrinTest;

namespace {

constexpr const char* kHaruhana = "拨雪寻春";

TEST(HaruhanaParser, Episodes) {
    ExpectCases({
        // Flower-framed tag, source bracket, bit depth; every field of the record.
        {"[❀拨雪寻春❀] 示例标题 - 01 [WebRip][HEVC-10bit 1080p][CHI_JPN]",
         {.MediaType = EnumMediaType::SingleEpisode,
          .Title = "示例标题",
          .Episode = "1",
          .Version = 1,
          .StartEpisode = kAbsent,
          .EndEpisode = kAbsent,
          .Group = kHaruhana,
          .GroupType = EnumGroupType::Translation,
          .Language = EnumLanguage::JpScTc,
          .SubtitleType = EnumSubtitleType::Muxed,
          .Resolution = EnumResolution::R1080P,
          .Source = "WebRip",
          .WebSource = "",
          .VideoCodec = "HEVC",
          .AudioCodec = "",
          .ColorBitDepth = 10}},
        // Latin tag is rewritten to the Chinese name; version; no bit depth.
        {"[Haruhana] Sample Title - 03v2 [HEVC 720p][CHT_JPN]",
         {.Title = "Sample Title",
          .Episode = "3",
          .Version = 2,
          .Group = kHaruhana,
          .Language = EnumLanguage::JpTc,
          .SubtitleType = EnumSubtitleType::Embedded,
          .Resolution = EnumResolution::R720P,
          .ColorBitDepth = -1}},
        {"[haruhana] Sample Title - 05 [hevc-10bit 1080p][chi_jpn]",
         {.Group = kHaruhana,
          .Language = EnumLanguage::JpScTc,
          .SubtitleType = EnumSubtitleType::Muxed,
          .VideoCodec = "HEVC"}},
        // With a partner after the name, the closing flower ends up inside the group.
        {"[❀拨雪寻春&示例组❀] 示例标题 - 07 [HEVC-10bit 1080p][CHS_JPN]",
         {.Episode = "7",
          .Group = "拨雪寻春&示例组❀",
          .Language = EnumLanguage::JpSc,
          .SubtitleType = EnumSubtitleType::Embedded}},
        // Partner first: base keywords decide; the source bracket does not change Source.
        {"[❀示例组&Haruhana❀] 示例标题 - 07 [BDRip][HEVC-10bit 2160p][简繁内封]",
         {.Group = "示例组&拨雪寻春",
          .Language = EnumLanguage::ScTc,
          .SubtitleType = EnumSubtitleType::Muxed,
          .Resolution = EnumResolution::R4K,
          .Source = "WebRip"}},
        // No spaces at all, codec glued to the resolution.
        {"[拨雪寻春]示例标题-01[HEVC1080p][CHS_JPN]",
         {.Title = "示例标题",
          .Episode = "1",
          .Language = EnumLanguage::JpSc,
          .Resolution = EnumResolution::R1080P,
          .VideoCodec = "HEVC",
          .ColorBitDepth = -1}},
        // Hyphens inside the title: the episode is the last number that the brackets follow.
        {"[拨雪寻春] Title - 2 - 01 [HEVC-1080p][CHS_JPN]", {.Title = "Title - 2", .Episode = "1"}},
        {"[❀拨雪寻春❀] 悠久之翼 - 前尘遗响 / ef - a tale of memories - 01 [BDRip][HEVC-10bit 1080p][简日内嵌]",
         {.Title = "悠久之翼 - 前尘遗响 / ef - a tale of memories",
          .Episode = "1",
          .Language = EnumLanguage::JpSc,
          .SubtitleType = EnumSubtitleType::Embedded}},
        {"[❀拨雪寻春❀] 葬送的芙莉莲 / 葬送のフリーレン / Sousou no Frieren - 04 [WEBRip][HEVC-10bit 1080p][简繁日内封]",
         {.Title = "葬送的芙莉莲 / 葬送のフリーレン / Sousou no Frieren",
          .Episode = "4",
          .Language = EnumLanguage::JpScTc,
          .SubtitleType = EnumSubtitleType::Muxed,
          .ColorBitDepth = 10}},
        // Joint releases with groups asked earlier: their layouts do not fit this title, so it
        // comes here, and every partner name is rewritten by its own alias rule.
        {"[动漫国字幕组&Haruhana] 示例标题 - 01 [HEVC-10bit 1080p][CHS_JPN]", {.Group = "动漫国字幕组&拨雪寻春"}},
        {"[FLsnow&拨雪寻春] 示例标题 - 01 [HEVC-10bit 1080p][CHS_JPN]", {.Group = "雪飘工作室&拨雪寻春"}},
    });
}

TEST(HaruhanaParser, Declines) {
    for (std::string_view title : {
             "[❀拨雪寻春❀] 示例标题 - 01  [HEVC-10bit 1080p][CHS_JPN]",        // two spaces
             "[❀拨雪寻春❀] 示例标题 - 01 [HEVC 10bit 1080p][CHS_JPN]",         // spaced bit depth
             "[❀拨雪寻春❀] 示例标题 - 01 [HEVC-10bit 1080p]",                  // no language bracket
             "[❀拨雪寻春❀] 示例标题 - 05 [WEBRip][AVC-8bit 1080p][简日内嵌]",  // not HEVC
             "[❀拨雪寻春❀] 示例标题 [BDRip][HEVC-10bit 1080p][简繁日内封]",    // no episode
             "[❀拨雪寻春❀](#%E6%8B%A8%E9%9B%AA%E5%AF%BB%E6%98%A5)",
         }) {
        ExpectNoResult(title);
    }
}

}  // namespace
