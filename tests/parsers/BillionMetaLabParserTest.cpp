/*
 * Tests the parser for this group's titles, which give the series name after the tag, then bracket
 * the episode, resolution, an optional HEVC field and the language. Accepted titles are compared
 * field by field, and the last test lists shapes this group must not be credited with.
 */
#include <string_view>
#include <vector>

#include "support/TestSupport.h"

using namespace KestrinTest;

namespace {

TEST(BillionMetaLabParser, EpisodeWithCodecAfterResolution) {
    // Kept as a constant so the same text is both parsed and expected back whole as OriginTitle.
    constexpr std::string_view title = "[Billion Meta Lab] Example Title [01][1080P][HEVC 10bit][CHS&JPN]";
    // A CHS&JPN field gives simplified Chinese plus Japanese with Embedded subtitles. HEVC 10bit
    // splits into the codec and a ColorBitDepth of 10.
    ExpectParse(title, {.MediaType = EnumMediaType::SingleEpisode,
                        .Title = "Example Title",
                        .Episode = "1",
                        .Version = 1,
                        .StartEpisode = kAbsent,
                        .EndEpisode = kAbsent,
                        .Group = "亿次研同好会",
                        .GroupType = EnumGroupType::Translation,
                        .Language = EnumLanguage::JpSc,
                        .SubtitleType = EnumSubtitleType::Embedded,
                        .Resolution = EnumResolution::R1080P,
                        .Source = "WebRip",
                        .WebSource = "",
                        .VideoCodec = "HEVC",
                        .AudioCodec = "",
                        .ColorBitDepth = 10,
                        .OriginTitle = std::string(title)});
}

// 中日双语 counts as all three languages but sets no subtitle kind, a bare HEVC leaves the bit depth
// at -1, and 2160p maps to R4K. The tag is matched in any letter case and needs no spaces around
// it.
TEST(BillionMetaLabParser, Variants) {
    ExpectCases({
        // Codec field before the resolution; the trilingual tag wins over Cht&Jpn inside it.
        {"[Billion Meta Lab] Example Title [02v2][HEVC-10bit][1080P][CHS&CHT&JPN]",
         {.Episode = "2",
          .Version = 2,
          .Language = EnumLanguage::JpScTc,
          .SubtitleType = EnumSubtitleType::Muxed,
          .VideoCodec = "HEVC",
          .ColorBitDepth = 10}},
        {"[Billion Meta Lab] Example Title [12][720p][中日双语]",
         {.Episode = "12",
          .Language = EnumLanguage::JpScTc,
          .SubtitleType = EnumSubtitleType::None,
          .Resolution = EnumResolution::R720P,
          .VideoCodec = "",
          .ColorBitDepth = -1}},
        {"[Billion Meta Lab] Example Title [01][1080P][HEVC][简日内嵌]",
         {.Language = EnumLanguage::JpSc,
          .SubtitleType = EnumSubtitleType::Embedded,
          .VideoCodec = "HEVC",
          .ColorBitDepth = -1}},
        {"[billion meta lab]Example Title[01][2160p][Cht&Jpn]",
         {.Title = "Example Title",
          .Group = "亿次研同好会",
          .Language = EnumLanguage::JpTc,
          .SubtitleType = EnumSubtitleType::Embedded,
          .Resolution = EnumResolution::R4K}},
        // A codec field that ends the title, or another codec, is read as the language field.
        {"[Billion Meta Lab] Example Title [01][1080P][HEVC 10bit]",
         {.Language = EnumLanguage::None,
          .SubtitleType = EnumSubtitleType::None,
          .VideoCodec = "",
          .ColorBitDepth = -1}},
        {"[Billion Meta Lab] Example Title [01][1080P][AVC][CHS&JPN]",
         {.Language = EnumLanguage::None,
          .SubtitleType = EnumSubtitleType::None,
          .VideoCodec = "",
          .ColorBitDepth = -1}},
        // Traditional 內嵌 is a subtitle keyword too.
        {"[Billion Meta Lab] 曇花一現的百合 Momentary Lily [05][1080P][繁日內嵌][檢索：剎那之花]",
         {.Title = "曇花一現的百合 Momentary Lily",
          .Episode = "5",
          .Language = EnumLanguage::JpTc,
          .SubtitleType = EnumSubtitleType::Embedded}},
    });
}

TEST(BillionMetaLabParser, DeclinesOtherShapes) {
    // Declined: a doubled space inside the tag, an extra [S2] field and a fractional episode. AVC
    // or x265 before the resolution is declined too, as is a resolution of 1080 without the p.
    for (std::string_view title : {
             "[Billion  Meta Lab] Example Title [01][1080P][CHS&JPN]",
             "[Billion Meta Lab] Example Title [S2][01][1080P][CHS&JPN]",
             "[Billion Meta Lab] Example Title [12.5][1080P][CHS&JPN]",
             "[Billion Meta Lab] Example Title [01][AVC][1080P][CHS&JPN]",
             "[Billion Meta Lab] Example Title [01][x265][1080P][CHS&JPN]",
             "[Billion Meta Lab] 终末列车寻往何方 Shuumatsu Torein Dokoe Iku [01][1080][简日内嵌]",
         }) {
        // Only the group is checked, since another parser may still accept these titles.
        ExpectNotGroup(title, "亿次研同好会");
    }
}

}  // namespace
