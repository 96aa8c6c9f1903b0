#include <string>
#include <string_view>
#include <vector>

#include "core/parsers/BuiltinParsers.h"
#include "support/TestSupport.h"

namespace KestrinTest {
namespace {

constexpr const char* kGreenTea = "绿茶字幕组";

// The parser on its own, for declines that must hold whatever the other parsers do.
constexpr auto GreenTeaRecognises = RecognisedBy<Core::Parsers::MakeStudioGreenTeaParser>;

TEST(StudioGreenTeaParser, ChineseTagFillsEveryField) {
    ExpectParse("[绿茶字幕组] Name [01][WebRip][HEVC_AAC][1080p][简繁内封]",
                {.MediaType = EnumMediaType::SingleEpisode,
                 .Title = "Name",
                 .Episode = "1",
                 .Version = 1,
                 .StartEpisode = kAbsent,
                 .EndEpisode = kAbsent,
                 .Group = kGreenTea,
                 .GroupType = EnumGroupType::Translation,
                 .Language = EnumLanguage::ScTc,
                 .SubtitleType = EnumSubtitleType::Muxed,
                 .Resolution = EnumResolution::R1080P,
                 .Source = "WebRip",
                 .WebSource = "",
                 .VideoCodec = "HEVC",
                 .AudioCodec = "AAC",
                 .ColorBitDepth = -1,
                 .OriginTitle = "[绿茶字幕组] Name [01][WebRip][HEVC_AAC][1080p][简繁内封]"});
}

TEST(StudioGreenTeaParser, ChineseTagLayouts) {
    ExpectCases({
        // Source and codec fields are each optional.
        {"[绿茶字幕组] Name [01][1080p][简体]",
         {.Episode = "1",
          .Language = EnumLanguage::Sc,
          .SubtitleType = EnumSubtitleType::None,
          .VideoCodec = "",
          .AudioCodec = ""}},
        {"[绿茶字幕组] Name [01][HEVCAAC][1080p][简繁]",
         {.Language = EnumLanguage::ScTc,
          .SubtitleType = EnumSubtitleType::None,
          .VideoCodec = "HEVC",
          .AudioCodec = "AAC"}},
        {"[绿茶字幕组] Name [01][WEBRIP][hevc_aac][720P][CHS]",
         {.Language = EnumLanguage::Sc,
          .Resolution = EnumResolution::R720P,
          .Source = "WebRip",
          .VideoCodec = "HEVC",
          .AudioCodec = "AAC"}},
        {"[绿茶字幕组] 间谍过家家 第3期/SPY×FAMILY Season 3 [38v2][WebRip][1080p][简日内嵌]",
         {.Title = "间谍过家家 第3期/SPY×FAMILY Season 3",
          .Episode = "38",
          .Version = 2,
          .Language = EnumLanguage::JpSc,
          .SubtitleType = EnumSubtitleType::Embedded,
          .VideoCodec = ""}},
        // Trailing text after the language field is ignored.
        {"[绿茶字幕组] 章鱼哔的原罪 / Takopii no Genzai "
         "[05][WebRip][HEVC_AAC][1080p][简繁日内封](检索用：章鱼噼的原罪)",
         {.Title = "章鱼哔的原罪 / Takopii no Genzai",
          .Episode = "5",
          .Language = EnumLanguage::JpScTc,
          .SubtitleType = EnumSubtitleType::Muxed,
          .VideoCodec = "HEVC",
          .AudioCodec = "AAC"}},
        // The group's 简日繁 is no keyword of its own: the first keyword it contains is 简日.
        {"[绿茶字幕组] Name [03][WebRip][1080p][简日繁内封]",
         {.Language = EnumLanguage::JpSc, .SubtitleType = EnumSubtitleType::Muxed}},
        {"[绿茶字幕组] Name [03][WebRip][2160p][繁日内嵌]",
         {.Language = EnumLanguage::JpTc,
          .SubtitleType = EnumSubtitleType::Embedded,
          .Resolution = EnumResolution::R4K}},
        {"[绿茶字幕组] [01][1080p][简体]", {.Title = "", .Episode = "1"}},
        {"[绿茶字幕组] Name [０１][1080p][简体]", {.Title = "Name", .Episode = "-"}},
    });
}

TEST(StudioGreenTeaParser, Assx2IsMuxedJapaneseWithBothChineseScripts) {
    ExpectCases({
        {"[绿茶字幕组] Name [01v2][WebRip][1080p][ASSx2]",
         {.Version = 2, .Language = EnumLanguage::JpScTc, .SubtitleType = EnumSubtitleType::Muxed}},
        // ASSx2 is a longer keyword than 简繁, so it is tried first.
        {"[绿茶字幕组] Name [01][1080p][简繁 ASSx2]",
         {.Language = EnumLanguage::JpScTc, .SubtitleType = EnumSubtitleType::Muxed}},
        // The longer Latin pairs still come before it; its subtitle kind comes first of all.
        {"[绿茶字幕组] Name [01][1080p][Chs&Cht ASSx2 内嵌]",
         {.Language = EnumLanguage::ScTc, .SubtitleType = EnumSubtitleType::Muxed}},
        {"[绿茶字幕组] Name [01][1080p][assX2]",
         {.Language = EnumLanguage::JpScTc, .SubtitleType = EnumSubtitleType::Muxed}},
    });
}

TEST(StudioGreenTeaParser, LatinTag) {
    ExpectCases({
        {"[Studio GreenTea] Name [01][WebRip][HEVC-10bit 1080p AAC][ASSx2]",
         {.MediaType = EnumMediaType::SingleEpisode,
          .Title = "Name",
          .Episode = "1",
          .Version = 1,
          .Group = kGreenTea,
          .GroupType = EnumGroupType::Translation,
          .Language = EnumLanguage::JpScTc,
          .SubtitleType = EnumSubtitleType::Muxed,
          .Resolution = EnumResolution::R1080P,
          .Source = "WebRip",
          .VideoCodec = "HEVC",
          .AudioCodec = "AAC",
          .ColorBitDepth = 10}},
        // The language inside the codec field, or after a colon.
        {"[Studio GreenTea] Name [01][WebRip][HEVC 1080p AAC ASSx2]",
         {.Language = EnumLanguage::JpScTc, .SubtitleType = EnumSubtitleType::Muxed, .ColorBitDepth = -1}},
        {"[Studio GreenTea] Name [01][WebRip][HEVC 1080p AAC:][ASSx2]",
         {.Language = EnumLanguage::JpScTc, .SubtitleType = EnumSubtitleType::Muxed, .ColorBitDepth = -1}},
        {"[Studio GreenTea] Name [01][WebRip][HEVC10bit1080pAAC][ASSx2]", {.ColorBitDepth = 10}},
        {"[STUDIO GREENTEA] Name [01][webrip][hevc-10bit 1080P aac][assx2]",
         {.Group = kGreenTea,
          .Language = EnumLanguage::JpScTc,
          .SubtitleType = EnumSubtitleType::Muxed,
          .Resolution = EnumResolution::R1080P,
          .Source = "WebRip",
          .VideoCodec = "HEVC",
          .AudioCodec = "AAC",
          .ColorBitDepth = 10}},
        // Any one white-space character between the words of the tag, U+3000 included.
        {"[Studio　GreenTea] Name [07v3][WebRip][HEVC-10bit 720p AAC][简体]",
         {.Episode = "7",
          .Version = 3,
          .Group = kGreenTea,
          .Language = EnumLanguage::Sc,
          .SubtitleType = EnumSubtitleType::None,
          .Resolution = EnumResolution::R720P}},
    });
}

TEST(StudioGreenTeaParser, EarlierParsersAreAskedFirst) {
    // Priority, not position in the title, decides: the flower group's tag comes later in
    // this title but its parser is asked before this one.
    const std::string title = "[绿茶字幕组] Name [01][1080p][简体] [樱桃花字幕组]Other - 02 [1080p][简体]";
    ExpectParse(title, {.Title = "Other", .Episode = "2", .Group = "樱桃花字幕组"});
    EXPECT_TRUE(GreenTeaRecognises(title));
}

TEST(StudioGreenTeaParser, Declines) {
    for (const char* title : {
             "[绿茶字幕组] Name [01][HEVC][1080p][简体]",              // one codec only
             "[绿茶字幕组] Name [01][WEB-DL][1080p][简体]",            // other source name
             "[绿茶字幕组] Name [01][HEVC_AAC][WebRip][1080p][简体]",  // codec before source
             "[绿茶字幕组&Other] Name [01][1080p][简体]",              // joint tag
             "[绿茶字幕组][Name][01][1080p][简体]",                    // bracketed series title
             "[绿茶字幕组] Name - 01 [1080p][简体]",                   // episode outside brackets
             "[StudioGreenTea] Name [01][WebRip][HEVC-10bit 1080p AAC][ASSx2]",
             "[Studio  GreenTea] Name [01][WebRip][HEVC-10bit 1080p AAC][ASSx2]",
             "[Studio GreenTea] Name [01][WebRip][HEVC-10bit 1080p AAC]",          // no language
             "[Studio GreenTea] Name [01][HEVC-10bit 1080p AAC][ASSx2]",           // no source field
             "[Studio GreenTea] Name [01][WebRip][HEVC-10bit 1080p AAC]:[ASSx2]",  // colon outside
             "[Studio GreenTea] Name [01][WebRip][HEVC 10bit 1080p AAC][ASSx2]",   // spaced bit depth
             "[Studio GreenTea] Name [01][WebRip][HEVC-10-bit 1080p AAC][ASSx2]",  // hyphen before bit
             "[Studio GreenTea] Name [01][WebRip][HEVC 1080p][ASSx2]",             // no AAC
             "[Studio GreenTea] Name [01][1080p][ASSx2]",                          // Chinese-tag layout
         }) {
        EXPECT_FALSE(GreenTeaRecognises(title)) << title;
        ExpectNotGroup(title, kGreenTea);
    }
}

}  // namespace
}  // namespace KestrinTest
