#include <string>
#include <vector>

#include "core/parsers/BuiltinParsers.h"
#include "support/TestSupport.h"

namespace KestrinTest {
namespace {

// The MingYSub parser on its own, for declines that must hold whatever later parsers do.
constexpr auto MingYSubRecognises = RecognisedBy<Core::Parsers::MakeMingYSubParser>;

TEST(MingYSubParser, SingleEpisodeFillsEveryField) {
    ExpectParse("[MingY] Sample Title [05][1080p][JpSc]", {.MediaType = EnumMediaType::SingleEpisode,
                                                           .Title = "Sample Title",
                                                           .Episode = "5",
                                                           .Version = 1,
                                                           .StartEpisode = kAbsent,
                                                           .EndEpisode = kAbsent,
                                                           .Group = "MingY",
                                                           .GroupType = EnumGroupType::Translation,
                                                           .Language = EnumLanguage::JpSc,
                                                           .SubtitleType = EnumSubtitleType::Embedded,
                                                           .Resolution = EnumResolution::R1080P,
                                                           .Source = "WebRip",
                                                           .WebSource = "",
                                                           .VideoCodec = "",
                                                           .AudioCodec = "",
                                                           .ColorBitDepth = -1,
                                                           .OriginTitle = "[MingY] Sample Title [05][1080p][JpSc]"});
    auto r = Facade().Parse(U("[MingY] Sample Title [05][1080p][JpSc]"));
    ASSERT_NE(r, nullptr);
    EXPECT_FALSE(r->Titles.has_value());
}

TEST(MingYSubParser, SingleEpisodeLayouts) {
    ExpectCases({
        // Version, a source bracket that is not read, and the group's muxed tag.
        {"[MingY] Sample Title [05v2][WebRip][720p][JpCn]",
         {.Episode = "5",
          .Version = 2,
          .Language = EnumLanguage::JpScTc,
          .SubtitleType = EnumSubtitleType::Muxed,
          .Resolution = EnumResolution::R720P,
          .Source = "WebRip"}},
        {"[MingY] Sample Title [05][BDRip][1080p][JpSc]", {.Source = "WebRip"}},
        // No resolution bracket: the bracket after the episode is the language, 1080p assumed.
        {"[MingY] Sample Title [05][JpTc]",
         {.Language = EnumLanguage::JpTc,
          .SubtitleType = EnumSubtitleType::Embedded,
          .Resolution = EnumResolution::R1080P}},
        {"[MingY] Sample Title [05][BDRip][简日内嵌]",
         {.Language = EnumLanguage::JpSc, .SubtitleType = EnumSubtitleType::Embedded}},
        // A lone resolution bracket, or a bracket that is neither "...Rip" nor a resolution,
        // is taken as the language text.
        {"[MingY] Sample Title [05][720p]",
         {.Language = EnumLanguage::None,
          .SubtitleType = EnumSubtitleType::None,
          .Resolution = EnumResolution::R1080P}},
        {"[MingY] Sample Title [05][WEB-DL][1080p][JpSc]",
         {.Language = EnumLanguage::None,
          .SubtitleType = EnumSubtitleType::None,
          .Resolution = EnumResolution::R1080P}},
        // Outer white space is trimmed before matching.
        {"  [MingY] Sample Title [05][2160p][简日内嵌]  ",
         {.Language = EnumLanguage::JpSc,
          .SubtitleType = EnumSubtitleType::Embedded,
          .Resolution = EnumResolution::R4K,
          .OriginTitle = "[MingY] Sample Title [05][2160p][简日内嵌]"}},
        // Title edges: blank, and no spaces around it.
        {"[MingY] [05][1080p][JpSc]", {.Title = "", .Episode = "5"}},
        {"[MingY]Sample[05][1080p][JpSc]", {.Title = "Sample"}},
        // Nothing after the language bracket is read.
        {"[MingY] Sample Title [05][1080p][JpSc][v2]", {.Version = 1}},
        {"[MingY] 街角魔族 2丁目 / Machikado Mazoku S2 [07v2][1080p][简体内嵌]（招募）",
         {.Title = "街角魔族 2丁目 / Machikado Mazoku S2",
          .Episode = "7",
          .Version = 2,
          .Language = EnumLanguage::Sc,
          .SubtitleType = EnumSubtitleType::Embedded}},
    });
}

TEST(MingYSubParser, LanguageTags) {
    // The group's four-character tags come before the base keys; otherwise the base keys decide.
    ExpectCases({
        {"[MingY] Sample Title [05][1080p][JpSc JpTc]",
         {.Language = EnumLanguage::JpSc, .SubtitleType = EnumSubtitleType::Embedded}},
        {"[MingY] Sample Title [05][1080p][jptc]",
         {.Language = EnumLanguage::JpTc, .SubtitleType = EnumSubtitleType::Embedded}},
        {"[MingY] Sample Title [05][1080p][JPCN]",
         {.Language = EnumLanguage::JpScTc, .SubtitleType = EnumSubtitleType::Muxed}},
        {"[MingY] Sample Title [05][1080p][CHS]",
         {.Language = EnumLanguage::Sc, .SubtitleType = EnumSubtitleType::None}},
        {"[MingY] Sample Title [05][1080p][简繁日内封]",
         {.Language = EnumLanguage::JpScTc, .SubtitleType = EnumSubtitleType::Muxed}},
        {"[MingY] Sample Title [05][1080p][繁日內封]",
         {.Language = EnumLanguage::JpTc, .SubtitleType = EnumSubtitleType::Muxed}},
    });
}

TEST(MingYSubParser, Batches) {
    ExpectCases({
        {"[MingY] Sample Title [01-12][1080p][JpSc]",
         {.MediaType = EnumMediaType::MultipleEpisode,
          .Title = "Sample Title",
          .Episode = "-",
          .Version = 1,
          .StartEpisode = 1,
          .EndEpisode = 12,
          .Group = "MingYSub",
          .GroupType = EnumGroupType::Translation,
          .Language = EnumLanguage::JpSc,
          .SubtitleType = EnumSubtitleType::Embedded,
          .Resolution = EnumResolution::R1080P,
          .ColorBitDepth = -1}},
        // The text after "+" makes no OVA; the source bracket is not read.
        {"[MingY] Sample Title [01-12END+OAD][BDRip][1080p][JpCn]",
         {.MediaType = EnumMediaType::MultipleEpisode,
          .StartEpisode = 1,
          .EndEpisode = 12,
          .Language = EnumLanguage::JpScTc,
          .SubtitleType = EnumSubtitleType::Muxed,
          .Source = "WebRip"}},
        {"[MingY] Sample Title [01-13+特别篇][720p][JpTc]",
         {.StartEpisode = 1, .EndEpisode = 13, .Resolution = EnumResolution::R720P}},
        {"[MingY] Sample Title [01-12end][1080p][JpSc]", {.StartEpisode = 1, .EndEpisode = 12}},
        {"[MingY] Sample Title [001-100][1080p][JpSc]", {.StartEpisode = 1, .EndEpisode = 100}},
        // Without a resolution bracket: 1080p assumed, and a lone resolution is the language.
        {"[MingY] Sample Title [01-12][JpSc]",
         {.MediaType = EnumMediaType::MultipleEpisode,
          .Language = EnumLanguage::JpSc,
          .Resolution = EnumResolution::R1080P}},
        {"[MingY] Sample Title [01-12][720p]",
         {.Language = EnumLanguage::None,
          .SubtitleType = EnumSubtitleType::None,
          .Resolution = EnumResolution::R1080P}},
        // An end beyond the 32-bit range reads as 0.
        {"[MingY] Sample Title [01-99999999999][1080p][JpSc]", {.StartEpisode = 1, .EndEpisode = 0}},
        // Batches carry no group capture: the group is the parser's own name.
        {"[mingy] Sample Title [01-12][1080p][JpSc]", {.StartEpisode = 1, .Group = "MingYSub"}},
    });
}

TEST(MingYSubParser, GroupTexts) {
    // Only a MingY followed by "&" is renamed; partners keep (or get) their own names.
    ExpectCases({
        {"[MingY&LoliHouse] Sample Title [05][1080p][JpSc]", {.Group = "MingYSub&LoliHouse"}},
        {"[LoliHouse&MingY] Sample Title [05][1080p][JpSc]", {.Group = "LoliHouse&MingY"}},
        {"[mingy] Sample Title [05][1080p][JpSc]", {.Group = "mingy"}},
        {"[MINGY&Nekomoe kissaten] Sample Title [05][1080p][JpSc]", {.Group = "MingYSub&喵萌奶茶屋"}},
    });
}

TEST(MingYSubParser, JointReleasesWithNekoMoe) {
    // Joint MingY / Nekomoe kissaten tags: this parser, asked first, takes the title-outside-
    // brackets layout; the bracketed-title layout falls through to the 喵萌奶茶屋 parser. Which
    // one took it shows in the subtitle kind: only this parser reads "JpSc" as hard subtitles.
    ExpectParse("[MingY&Nekomoe kissaten] Sample Title [05][1080p][JpSc]",
                {.Group = "MingYSub&喵萌奶茶屋", .SubtitleType = EnumSubtitleType::Embedded});
    // With the title in its own bracket this parser finds no title and the next one takes it.
    ExpectParse(
        "[MingY&Nekomoe kissaten][Sample Title][05][1080p][JpSc]",
        {.Group = "MingYSub&喵萌奶茶屋", .Language = EnumLanguage::JpSc, .SubtitleType = EnumSubtitleType::None});
}

TEST(MingYSubParser, JointReleasesInLoliHouseLayoutAreLoliHouses) {
    // The earlier LoliHouse parser takes them; the alias rule still names MingYSub.
    ExpectParse("[MingY&LoliHouse] Sample Title - 05 [WebRip 1080p HEVC-10bit AAC][简繁内封字幕]",
                {.Group = "MingYSub&LoliHouse", .VideoCodec = "HEVC"});
    EXPECT_FALSE(MingYSubRecognises("[MingY&LoliHouse] Sample Title - 05 [WebRip 1080p HEVC-10bit AAC][简繁内封字幕]"));
}

TEST(MingYSubParser, Declines) {
    for (const char* title : {
             "[MingY&LoliHouse] Sample Title [01-12][1080p][JpSc]",  // batch with partners
             "[MingYSub] Sample Title [05][1080p][JpSc]",            // longer tag
             "[LuoXinSpot & MingYSub] Sample Title [02][WEBRip 2160p AVC 8bit AAC][简体内封]",
             "[MingY] Sample Title [05.5][1080p][JpSc]",  // half episode
             "[MingY] Sample Title [05END][1080p][JpSc]",
             "[MingY] Sample Title [01-12v2][1080p][JpSc]",
             "[MingY] Sample Title [05]",                // no bracket after the episode
             "[MingY] Sample Title - 05 [1080p][JpSc]",  // episode outside brackets
             "[MingY] Sample Title [剧场版][BDRip][1080p][简日内嵌]",
         }) {
        EXPECT_FALSE(MingYSubRecognises(title)) << title;
        ExpectNotGroup(title, "MingYSub");
    }
}

}  // namespace
}  // namespace KestrinTest
