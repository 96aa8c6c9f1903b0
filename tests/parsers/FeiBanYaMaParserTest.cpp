#include <string_view>
#include <vector>

#include "support/TestSupport.h"

using namespace KestrinTest;

namespace {

TEST(FeiBanYaMaParser, Episodes) {
    ExpectCases({
        // Latin tag, language at the end of the technical bracket; every field of the record.
        {"[Feibanyama] Sample Title - 01 [CR WebRip 1080p HEVC-10bit AAC Multi-Subs]",
         {.MediaType = EnumMediaType::SingleEpisode,
          .Title = "Sample Title",
          .Episode = "1",
          .Version = 1,
          .StartEpisode = kAbsent,
          .EndEpisode = kAbsent,
          .Group = "沸班亚马制作组",
          .GroupType = EnumGroupType::Transfer,
          .Language = EnumLanguage::JpScTc,
          .SubtitleType = EnumSubtitleType::Muxed,
          .Resolution = EnumResolution::R1080P,
          .Source = "WebRip",
          .WebSource = "CR",
          .VideoCodec = "HEVC",
          .AudioCodec = "AAC",
          .ColorBitDepth = 10}},
        // Chinese tag: language in its own bracket, AI-upscaled resolution, version.
        {"[沸班亚马制作组] 示例标题 - 12v2 [ABEMA WEBRip AI2160p HEVC E-AC-3][CHS]",
         {.Title = "示例标题",
          .Episode = "12",
          .Version = 2,
          .Language = EnumLanguage::Sc,
          .SubtitleType = EnumSubtitleType::None,
          .Resolution = EnumResolution::R4K,
          .WebSource = "ABEMA",
          .AudioCodec = "E-AC-3",
          .ColorBitDepth = -1}},
        {"[沸班亚马制作组] 关于我转生变成史莱姆这档事 第四季 - 01 [IQIYI WebRip 2160p HEVC AAC][简繁内封字幕][1.0GB]",
         {.Title = "关于我转生变成史莱姆这档事 第四季",
          .Episode = "1",
          .Group = "沸班亚马制作组",
          .Language = EnumLanguage::ScTc,
          .SubtitleType = EnumSubtitleType::Muxed,
          .Resolution = EnumResolution::R4K,
          .WebSource = "IQIYI",
          .ColorBitDepth = -1}},
        {"[沸班亚马制作组] 示例标题 - 07 [CR WebRip 1080p HEVC-10bit AAC][Multi-Subs]",
         {.Episode = "7",
          .Language = EnumLanguage::JpScTc,
          .SubtitleType = EnumSubtitleType::Muxed,
          .ColorBitDepth = 10}},
        // A hyphen inside the title; bit depth written without a hyphen.
        {"[FEIBANYAMA] Re-Start - 03 [IQIYI WebRip 720p HEVC10bit OPUS 简繁内封]",
         {.Title = "Re-Start",
          .Episode = "3",
          .Language = EnumLanguage::ScTc,
          .SubtitleType = EnumSubtitleType::Muxed,
          .Resolution = EnumResolution::R720P,
          .WebSource = "IQIYI",
          .AudioCodec = "OPUS",
          .ColorBitDepth = 10}},
        {"[Feibanyama] Title-2 - 04 [CR WebRip 1080p HEVC AAC Multi-Subs]", {.Title = "Title-2", .Episode = "4"}},
        // The web source is kept as written; codecs are upper-cased.
        {"[feibanyama] Sample Title - 05 [cr webrip 1080p hevc aac Multi-Subs]",
         {.Language = EnumLanguage::JpScTc,
          .SubtitleType = EnumSubtitleType::Muxed,
          .WebSource = "cr",
          .VideoCodec = "HEVC",
          .AudioCodec = "AAC"}},
        // No space after the tag or before the bracket; a plain language keyword.
        {"[Feibanyama]Sample Title -01[AMZN WebRip 1080p HEVC AAC CHT]",
         {.Title = "Sample Title",
          .Episode = "1",
          .Language = EnumLanguage::Tc,
          .SubtitleType = EnumSubtitleType::None,
          .WebSource = "AMZN",
          .ColorBitDepth = -1}},
        // An episode number beyond 32 bits reads as 0; nothing else is affected.
        {"[Feibanyama] Sample Title - 99999999999 [CR WebRip 1080p HEVC AAC Multi-Subs]",
         {.Title = "Sample Title",
          .Episode = "0",
          .Language = EnumLanguage::JpScTc,
          .Resolution = EnumResolution::R1080P,
          .WebSource = "CR"}},
    });
}

TEST(FeiBanYaMaParser, Declines) {
    for (std::string_view title : {
             "[Feibanyama] Sample Title - 01 [CR WebRip 1080p HEVC-10bit AAC]",             // no language
             "[Feibanyama] Sample Title - 01 [CR WebRip 1080p HEVC 10bit AAC Multi-Subs]",  // spaced bit depth
             "[沸班亚马制作组] 示例标题 - 01 [CR WebRip 1080p HEVC 10bit AAC][CHS]",        // likewise
             "[Feibanyama] Sample Title - 01 [CR WebRip AI1080p HEVC AAC Multi-Subs]",  // AI only under 沸班亚马
             "[沸班亚马制作组] 示例标题 - 01 [CR WebRip 1080p HEVC AAC 简繁内封]",      // language bracket missing
             "[Feibanyama] Sample Title - 01 [NF WebRip 1080p HEVC AAC Multi-Subs]",    // unknown web source
             "[Feibanyama] Sample Title - 01 [CR WebRip 1080p AVC AAC Multi-Subs]",     // not HEVC
             "[Feibanyama] Sample Title - 01  [CR WebRip 1080p HEVC AAC Multi-Subs]",   // two spaces
             "[Feibanyama] Tomb Raider King S01E11 [IQIYI WebRip 2160p H265 Veryslow AAC Multi-Subs] (Dogul Wang)",
         }) {
        ExpectNoResult(title);
    }
}

}  // namespace
