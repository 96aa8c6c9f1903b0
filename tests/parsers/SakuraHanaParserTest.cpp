#include <string>
#include <string_view>
#include <vector>

#include "core/parsers/BuiltinParsers.h"
#include "support/TestSupport.h"

namespace KestrinTest {
namespace {

constexpr const char* kSakuraHana = "樱桃花字幕组";

// The parser on its own, for declines that must hold whatever the other parsers do.
constexpr auto SakuraHanaRecognises = RecognisedBy<Core::Parsers::MakeSakuraHanaParser>;

TEST(SakuraHanaParser, HyphenEpisodeFillsEveryField) {
    ExpectParse("[樱桃花字幕组]Name - 05 [1080p][简繁内封]",
                {.MediaType = EnumMediaType::SingleEpisode,
                 .Title = "Name",
                 .Episode = "5",
                 .Version = 1,
                 .StartEpisode = kAbsent,
                 .EndEpisode = kAbsent,
                 .Group = kSakuraHana,
                 .GroupType = EnumGroupType::Translation,
                 .Language = EnumLanguage::ScTc,
                 .SubtitleType = EnumSubtitleType::Embedded,
                 .Resolution = EnumResolution::R1080P,
                 .Source = "WebRip",
                 .WebSource = "",
                 .VideoCodec = "",
                 .AudioCodec = "",
                 .ColorBitDepth = -1,
                 .OriginTitle = "[樱桃花字幕组]Name - 05 [1080p][简繁内封]"});
}

TEST(SakuraHanaParser, HyphenEpisodeLayouts) {
    ExpectCases({
        {"[樱桃花字幕组]尼古喵喵 Yanineko - 10 [1080p][简日内嵌]",
         {.Title = "尼古喵喵 Yanineko", .Episode = "10", .Language = EnumLanguage::JpSc}},
        // Full-width brackets around the resolution, a version, one skipped field.
        {"[樱桃花字幕组]Name - 05v2 （1080P） [WebRip][简体]",
         {.Title = "Name",
          .Episode = "5",
          .Version = 2,
          .Language = EnumLanguage::Sc,
          .Resolution = EnumResolution::R1080P}},
        {"[樱桃花字幕组]Name - 05V2 [1080P][CHS]",
         {.Version = 2, .Language = EnumLanguage::Sc, .Resolution = EnumResolution::R1080P}},
        // The resolution may stand in round brackets, mismatched ones, or none.
        {"[樱桃花字幕组]Name - 05 (720p) [简体]", {.Episode = "5", .Resolution = EnumResolution::R720P}},
        {"[樱桃花字幕组]Name - 05 720p [简体]", {.Episode = "5", .Resolution = EnumResolution::R720P}},
        {"[樱桃花字幕组]Name -05 (2160p] [简体]", {.Episode = "5", .Resolution = EnumResolution::R4K}},
        // With two fields after the resolution the second is the language...
        {"[樱桃花字幕组]Name - 05 [1080p][简体][WebRip]",
         {.Language = EnumLanguage::None, .SubtitleType = EnumSubtitleType::Embedded}},
        // ...with three, the second; the third changes nothing.
        {"[樱桃花字幕组]Name - 05 [1080p][WebRip][简体][MP4]", {.Language = EnumLanguage::Sc, .Source = "WebRip"}},
        // A hyphenated range here is a single episode: the title runs to the last hyphen.
        {"[樱桃花字幕组]Name - 01-12 [1080p][简体]",
         {.MediaType = EnumMediaType::SingleEpisode, .Title = "Name - 01", .Episode = "12", .StartEpisode = kAbsent}},
        // Text around the group tag is ignored but kept in OriginTitle; a file extension too.
        {"Pre [樱桃花字幕组]Name - 05 [1080p][简体]",
         {.Title = "Name",
          .Episode = "5",
          .Language = EnumLanguage::Sc,
          .OriginTitle = "Pre [樱桃花字幕组]Name - 05 [1080p][简体]"}},
        {"[樱桃花字幕组]转生为第七王子，随心所欲的魔法学习之路 第二季 Dainanaoji S2 - 24 [1080p][简日内嵌].mp4",
         {.Title = "转生为第七王子，随心所欲的魔法学习之路 第二季 Dainanaoji S2",
          .Episode = "24",
          .Language = EnumLanguage::JpSc}},
        // Full-width episode digits match but read as no number.
        {"[樱桃花字幕组]Name - ０５ [1080p][简体]", {.Title = "Name", .Episode = "-"}},
    });
}

TEST(SakuraHanaParser, BracketedLayout) {
    ExpectCases({
        {"[樱桃花字幕组][Name][05][1080p][BDRip][简日双语]",
         {.MediaType = EnumMediaType::SingleEpisode,
          .Title = "Name",
          .Episode = "5",
          .Version = 1,
          .Group = kSakuraHana,
          .Language = EnumLanguage::JpSc,
          .SubtitleType = EnumSubtitleType::Embedded,
          .Resolution = EnumResolution::R1080P,
          .Source = "WebRip"}},
        // Resolution and source sharing one bracket; half-bracketed or bare titles.
        {"[樱桃花字幕组][Name][05v3][720p WebRip][繁体]",
         {.Title = "Name", .Version = 3, .Language = EnumLanguage::Tc, .Resolution = EnumResolution::R720P}},
        {"[樱桃花字幕组]Name][05][1080p][tvrip][简繁]", {.Title = "Name", .Language = EnumLanguage::ScTc}},
        {"[樱桃花字幕组][Name [05][1080p][WebRip][简体]", {.Title = "Name", .Episode = "5"}},
        {"[樱桃花字幕组]Name[05][1080pWebRip][简体]", {.Title = "Name", .Episode = "5"}},
    });
}

TEST(SakuraHanaParser, Batches) {
    ExpectCases({
        // Batches close the group tag with a doubled bracket.
        {"[樱桃花字幕组]]Name[01-12][1080p WebRip][简繁内封]",
         {.MediaType = EnumMediaType::MultipleEpisode,
          .Title = "Name",
          .Episode = "-",
          .Version = 1,
          .StartEpisode = 1,
          .EndEpisode = 12,
          .Group = kSakuraHana,
          .Language = EnumLanguage::ScTc,
          .SubtitleType = EnumSubtitleType::Embedded,
          .Resolution = EnumResolution::R1080P,
          .Source = "WebRip",
          .ColorBitDepth = -1}},
        {"[樱桃花字幕组]]Name[01-12][1080pWebRip][简体]", {.StartEpisode = 1, .EndEpisode = 12}},
        {"[樱桃花字幕组]]Name][01-13][720p][BDRip][简日]",
         {.Title = "Name", .StartEpisode = 1, .EndEpisode = 13, .Resolution = EnumResolution::R720P}},
        // Numbers beyond 32 bits read as 0.
        {"[樱桃花字幕组]]Name[01-99999999999][1080p WebRip][简体]", {.StartEpisode = 1, .EndEpisode = 0}},
    });
}

TEST(SakuraHanaParser, SubtitleKindIsAlwaysEmbedded) {
    ExpectCases({
        {"[樱桃花字幕组]Name - 05 [1080p][简体外挂]",
         {.Language = EnumLanguage::Sc, .SubtitleType = EnumSubtitleType::Embedded}},
        {"[樱桃花字幕组]Name - 05 [1080p][简繁日內封]",
         {.Language = EnumLanguage::JpScTc, .SubtitleType = EnumSubtitleType::Embedded}},
        {"[樱桃花字幕组]Name - 05 [1080p][无字幕]",
         {.Language = EnumLanguage::None, .SubtitleType = EnumSubtitleType::Embedded}},
    });
}

TEST(SakuraHanaParser, JointTags) {
    // Partners' names are rewritten by their alias rules; the group's own name never is.
    ExpectCases({
        {"[Sakurato&樱桃花字幕组]Name - 05 [1080p][简体]", {.Group = "桜都字幕组&樱桃花字幕组"}},
        {"[樱桃花字幕组&MingY]Name - 05 [1080p][简体]", {.Group = "樱桃花字幕组&MingY"}},
        {"[樱桃花字幕组&STYHSub]Name - 05 [1080p][简体]", {.Group = "樱桃花字幕组&霜庭云花"}},
        {"[动漫国&樱桃花字幕组]Name - 05 [1080p][简体]", {.Group = "动漫国字幕组&樱桃花字幕组"}},
        {"[樱桃花字幕组&S1YURICON]Name - 05 [1080p][简体]", {.Group = "樱桃花字幕组&S1百综字幕组"}},
        {"[樱桃花字幕组&MingY&Sakurato]Name - 05 [1080p][简体]",
         {.Title = "Name", .Group = "樱桃花字幕组&MingYSub&桜都字幕组"}},
        {"[A&B&樱桃花字幕组][Name][05][1080p][WebRip][简体]", {.Group = "A&B&樱桃花字幕组"}},
        {"[樱桃花字幕组]]Name[01-12][1080p WebRip][简体]", {.Group = kSakuraHana}},
        {"[Sakurato&樱桃花字幕组]]Name[01-12][1080p WebRip][简体]",
         {.MediaType = EnumMediaType::MultipleEpisode, .Group = "桜都字幕组&樱桃花字幕组"}},
    });
}

TEST(SakuraHanaParser, EarlierParsersTakeTheirLayouts) {
    // Joint tags whose layout also fits an earlier parser go to that parser, which reads the
    // source bracket as the language field where this parser would have read 简体.
    const std::string dmg = "[动漫国&樱桃花字幕组][Name][05][1080p][WebRip][简体]";
    ExpectParse(dmg, {.Group = "动漫国字幕组&樱桃花字幕组", .Language = EnumLanguage::None});
    EXPECT_TRUE(SakuraHanaRecognises(dmg));

    const std::string mingy = "[樱桃花字幕组&MingY]Name[05][1080p][WebRip][简体]";
    ExpectParse(
        mingy, {.Group = "樱桃花字幕组&MingY", .Language = EnumLanguage::None, .SubtitleType = EnumSubtitleType::None});
    EXPECT_TRUE(SakuraHanaRecognises(mingy));
}

TEST(SakuraHanaParser, Declines) {
    for (const char* title : {
             "[樱桃花字幕组][Name][01-12][1080p][WebRip][简体]",  // batch without "]]"
             "[樱桃花字幕组]Name[01-12][1080p][WebRip][简体]",
             "[樱桃花字幕组]]Name[01-12][1080p][简体]",           // batch without a source field
             "[樱桃花字幕组]Name -  05 [1080p][简体]",            // two spaces after the hyphen
             "[樱桃花字幕组]Name - 05 [简体]",                    // no resolution
             "[樱桃花字幕组][Name][05][1080p][WEB-DL][简体]",     // source not ending in Rip
             "[Sakurato & 樱桃花字幕组]Name - 05 [1080p][简体]",  // spaced joint tag
             "[樱桃花字幕组&]Name - 05 [1080p][简体]",            // empty partner
             "[樱桃花字幕组]Name - 05 [1080p]",                   // no language field
             "[樱桃花字幕组] Name [05][1080p][简体]",             // bracketed episode, no source
         }) {
        EXPECT_FALSE(SakuraHanaRecognises(title)) << title;
        ExpectNotGroup(title, kSakuraHana);
    }
}

}  // namespace
}  // namespace KestrinTest
