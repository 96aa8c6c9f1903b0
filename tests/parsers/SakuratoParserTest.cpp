/*
 * Tests for the 桜都字幕组 parser, covering Chinese-tag episodes, Latin-tag titles with a codec field,
 * titles with no episode, batch ranges and titles it must refuse. ExpectParse and ExpectCases
 * check what a full parse of each title yields. SakuratoRecognises asks this parser alone. The two
 * kinds of check are paired: a decline has to hold both for this parser on its own and for the
 * full parse. The joint-tag test uses the pairing the other way round, to show another parser
 * claiming a title that names this group.
 */
#include <string>
#include <string_view>
#include <vector>

#include "core/parsers/BuiltinParsers.h"
#include "support/TestSupport.h"

namespace KestrinTest {
namespace {

// This canonical name is reported for every spelling of the tag seen below (樱都字幕组, 樱都字幕組, 桜都字幕組,
// Sakurato, SAKURATO), and it is the name the decline loop requires to be absent.
constexpr const char* kSakurato = "桜都字幕组";

// The parser on its own, for declines that must hold whatever the other parsers do.
constexpr auto SakuratoRecognises = RecognisedBy<Core::Parsers::MakeSakuratoParser>;

// This case spells out every field. The episode bracket [03] loses its leading zero and becomes
// "3", and 内封 gives Muxed. With no codec field, VideoCodec and AudioCodec stay empty and
// ColorBitDepth is -1. Source is WebRip even though the title names no source.
TEST(SakuratoParser, ChineseTagEpisodeFillsEveryField) {
    ExpectParse("[桜都字幕组] Name [03][1080p][简繁内封]", {.MediaType = EnumMediaType::SingleEpisode,
                                                            .Title = "Name",
                                                            .Episode = "3",
                                                            .Version = 1,
                                                            .StartEpisode = kAbsent,
                                                            .EndEpisode = kAbsent,
                                                            .Group = kSakurato,
                                                            .GroupType = EnumGroupType::Translation,
                                                            .Language = EnumLanguage::ScTc,
                                                            .SubtitleType = EnumSubtitleType::Muxed,
                                                            .Resolution = EnumResolution::R1080P,
                                                            .Source = "WebRip",
                                                            .WebSource = "",
                                                            .VideoCodec = "",
                                                            .AudioCodec = "",
                                                            .ColorBitDepth = -1,
                                                            .OriginTitle = "[桜都字幕组] Name [03][1080p][简繁内封]"});
}

// 内嵌 maps to Embedded and 内封 to Muxed, and the traditional 內 forms read the same way. CHT and GB
// set only the script and leave SubtitleType None. v0 is kept as version 0 rather than replaced by
// 1, 2160P maps to R4K, and 剧场版 in the title turns the result into a Movie.
TEST(SakuratoParser, ChineseTagEpisodes) {
    ExpectCases({
        // Every spelling of the tag reports the canonical name.
        {"[樱都字幕組] Name [12v2][720p][简体内嵌]",
         {.Episode = "12",
          .Version = 2,
          .Group = kSakurato,
          .Language = EnumLanguage::Sc,
          .SubtitleType = EnumSubtitleType::Embedded,
          .Resolution = EnumResolution::R720P}},
        {"[桜都字幕組] 迷宮飯 / Dungeon Meshi [20][1080p][繁體內嵌]",
         {.Title = "迷宮飯 / Dungeon Meshi",
          .Episode = "20",
          .Group = kSakurato,
          .Language = EnumLanguage::Tc,
          .SubtitleType = EnumSubtitleType::Embedded}},
        {"[樱都字幕组] Name [06][1080p][繁體內封]",
         {.Group = kSakurato, .Language = EnumLanguage::Tc, .SubtitleType = EnumSubtitleType::Muxed}},
        {"[桜都字幕组] 动物狂想曲 第二季 / BEASTARS 2nd Season [09][1080p][简繁日内封]",
         {.Episode = "9", .Language = EnumLanguage::JpScTc, .SubtitleType = EnumSubtitleType::Muxed}},
        {"[桜都字幕组] Name [03][1080p][CHT]", {.Language = EnumLanguage::Tc, .SubtitleType = EnumSubtitleType::None}},
        {"[桜都字幕组] Name [03v0][480p][GB]",
         {.Version = 0, .Language = EnumLanguage::Sc, .Resolution = EnumResolution::R480P}},
        {"[桜都字幕组] Name [00][2160P][简体内嵌]", {.Episode = "0", .Resolution = EnumResolution::R4K}},
        // Blank title, leading text, trailing fields.
        {"[桜都字幕组] [03][1080p][简繁内封]", {.Title = "", .Episode = "3"}},
        {"[Raw] [桜都字幕组] Name [03][1080p][简繁内封]",
         {.Title = "Name", .Episode = "3", .OriginTitle = "[Raw] [桜都字幕组] Name [03][1080p][简繁内封]"}},
        {"[桜都字幕组] Name [03][1080p][简繁内封][MP4]", {.Language = EnumLanguage::ScTc}},
        // Full-width episode digits match but read as no number.
        {"[桜都字幕组] Name [０３][1080p][简繁内封]", {.Title = "Name", .Episode = "-", .Version = 1}},
        {"[桜都字幕组] 剧场版 Name [01][1080p][简体内嵌]", {.MediaType = EnumMediaType::Movie, .Episode = "1"}},
    });
}

// Under the Latin tag the second bracket holds the video codec, an optional bit depth joined by a
// hyphen (10bit or 10-bit), the resolution and an optional AAC. Spaces between them may be
// dropped. Codec names come out upper case. A missing bit depth gives -1 and a missing AAC gives
// an empty AudioCodec.
TEST(SakuratoParser, LatinTagCodecField) {
    ExpectCases({
        {"[Sakurato] Name [05][HEVC-10bit 1080p AAC][简繁日内封]",
         {.MediaType = EnumMediaType::SingleEpisode,
          .Title = "Name",
          .Episode = "5",
          .Group = kSakurato,
          .Language = EnumLanguage::JpScTc,
          .SubtitleType = EnumSubtitleType::Muxed,
          .Resolution = EnumResolution::R1080P,
          .VideoCodec = "HEVC",
          .AudioCodec = "AAC",
          .ColorBitDepth = 10}},
        {"[SAKURATO] Name [05][hevc-10-bit 1080P aac][简繁内封]",
         {.Group = kSakurato,
          .Resolution = EnumResolution::R1080P,
          .VideoCodec = "HEVC",
          .AudioCodec = "AAC",
          .ColorBitDepth = 10}},
        {"[Sakurato] Machikado Mazoku 2-choume [06][AVC-8bit 1080P AAC][CHS]",
         {.Title = "Machikado Mazoku 2-choume",
          .Episode = "6",
          .Language = EnumLanguage::Sc,
          .SubtitleType = EnumSubtitleType::None,
          .VideoCodec = "AVC",
          .AudioCodec = "AAC",
          .ColorBitDepth = 8}},
        {"[Sakurato] Name [05][AVC 720p][简体]",
         {.Language = EnumLanguage::Sc,
          .SubtitleType = EnumSubtitleType::None,
          .Resolution = EnumResolution::R720P,
          .VideoCodec = "AVC",
          .AudioCodec = "",
          .ColorBitDepth = -1}},
        {"[Sakurato] Name [05v2][HEVC1080p][CHS]",
         {.Version = 2, .Resolution = EnumResolution::R1080P, .VideoCodec = "HEVC", .ColorBitDepth = -1}},
        {"[Sakurato] Name [05][HEVC10-bit2160pAAC][简体]",
         {.Resolution = EnumResolution::R4K, .AudioCodec = "AAC", .ColorBitDepth = 10}},
    });
}

// With no episode bracket, Episode is "-" while MediaType stays SingleEpisode and Version stays 1.
// The Latin tag is accepted here without a codec field, unlike the Latin-tag episode title in
// Declines.
TEST(SakuratoParser, NoEpisode) {
    ExpectCases({
        {"[Sakurato] Name [1080p][简繁内封]",
         {.MediaType = EnumMediaType::SingleEpisode,
          .Title = "Name",
          .Episode = "-",
          .Version = 1,
          .Group = kSakurato,
          .Language = EnumLanguage::ScTc,
          .SubtitleType = EnumSubtitleType::Muxed}},
        {"[桜都字幕組] Name [1080p][简繁内封]", {.Title = "Name", .Episode = "-", .Group = kSakurato}},
        {"[桜都字幕组] 天使降臨到了我身邊！Precious Friends / Watashi ni Tenshi ga Maiorita! Precious Friends "
         "[1080P][繁體內嵌]",
         {.Title = "天使降臨到了我身邊！Precious Friends / Watashi ni Tenshi ga Maiorita! Precious Friends",
          .Episode = "-",
          .Language = EnumLanguage::Tc,
          .SubtitleType = EnumSubtitleType::Embedded}},
    });
}

// A range in the episode bracket gives MultipleEpisode with Episode "-". Only the Chinese tag
// allows ranges (see Declines). The end marker may be Fin, fin, END or none, with or without a
// space, and an extra after + must contain no digit.
TEST(SakuratoParser, Batches) {
    ExpectCases({
        {"[桜都字幕组] Name [01-12 Fin+OAD][1080p][简繁内封]",
         {.MediaType = EnumMediaType::MultipleEpisode,
          .Title = "Name",
          .Episode = "-",
          .Version = 1,
          .StartEpisode = 1,
          .EndEpisode = 12,
          .Group = kSakurato,
          .Language = EnumLanguage::ScTc,
          .SubtitleType = EnumSubtitleType::Muxed,
          .Resolution = EnumResolution::R1080P,
          .VideoCodec = "",
          .ColorBitDepth = -1}},
        // End markers and extras change nothing but are accepted in every spelling.
        {"[桜都字幕组] Name [01-12END][1080p][简繁内封]", {.StartEpisode = 1, .EndEpisode = 12}},
        {"[桜都字幕组] Name [01-12 END][1080p][简繁内封]", {.StartEpisode = 1, .EndEpisode = 12}},
        {"[桜都字幕组] Name [01-12+特典][1080p][简繁内封]", {.StartEpisode = 1, .EndEpisode = 12}},
        {"[樱都字幕組] Name [01-12fin][720p][繁體內嵌]",
         {.StartEpisode = 1, .EndEpisode = 12, .Group = kSakurato, .Resolution = EnumResolution::R720P}},
        {"[桜都字幕组] 挣扎吧，亚当同学 / Modaete yo, Adam-kun [01-08 Fin][1080p][简体内嵌]",
         {.Title = "挣扎吧，亚当同学 / Modaete yo, Adam-kun",
          .StartEpisode = 1,
          .EndEpisode = 8,
          .Language = EnumLanguage::Sc,
          .SubtitleType = EnumSubtitleType::Embedded}},
        // The range is taken as written; an end beyond 32 bits reads as 0.
        {"[桜都字幕组] Name [12-01][1080p][简繁内封]", {.StartEpisode = 12, .EndEpisode = 1}},
        {"[桜都字幕组] Name [01-99999999999][1080p][简繁内封]", {.StartEpisode = 1, .EndEpisode = 0}},
    });
}

TEST(SakuratoParser, JointTagsGoToTheFlowerGroup) {
    // A joint tag naming Sakurato beside 樱桃花字幕组 is recognised by the earlier parser,
    // which rewrites the partner's name; this parser would decline the tag.
    const std::string title = "[Sakurato&樱桃花字幕组]Name - 05 [1080p][简体]";
    // SubtitleType comes out Embedded because the full parse is taken by the flower group's
    // parser, which reports Embedded for every subtitle kind.
    ExpectParse(title, {.Group = "桜都字幕组&樱桃花字幕组", .SubtitleType = EnumSubtitleType::Embedded});
    // This parser alone refuses the title, matching the joint tag [桜都字幕组&Other] in Declines.
    EXPECT_FALSE(SakuratoRecognises(title));
}

// Each title must fail twice: this parser alone must not recognise it, and no full parse may
// credit 桜都字幕组. Together these keep a later parser from slipping the group name back in.
TEST(SakuratoParser, Declines) {
    for (const char* title : {
             "[Sakurato] Name [03][1080p][简繁内封]",                   // Latin tag needs the codec field
             "[桜都字幕组] Name [03][HEVC-10bit 1080p AAC][简繁内封]",  // codec field needs the Latin tag
             "[Sakurato] Name [01-12][1080p][简繁内封]",                // ranges need the Chinese tag
             "[Sakurato] Name [05][HEVC 10bit 1080p AAC][简繁内封]",    // space before the bit depth
             "[Sakurato] Name [05][HEVC-10bit 1080p FLAC][简繁内封]",   // only AAC
             "[桜都字幕组] Name [01-12 Fin +OAD][1080p][简繁内封]",     // space before the plus
             "[桜都字幕组] Name [01-12+OAD2][1080p][简繁内封]",         // digit in the extra
             "[桜都字幕组][Name][03][1080p][简繁内封]",                 // bracketed series title
             "[桜都字幕组&Other] Name [03][1080p][简繁内封]",           // joint tag
             "[桜都字幕组] Name [03][1080P@60FPS][简体内嵌]",           // text after the resolution
             "[桜都字幕组] Name [未删减] [12][1080p][简体内嵌]",        // extra bracket in the title
             "[桜都字幕组] Name [03][1080p]",                           // no language field
         }) {
        // Streaming the title into the failure message shows which loop entry broke.
        EXPECT_FALSE(SakuratoRecognises(title)) << title;
        ExpectNotGroup(title, kSakurato);
    }
}

}  // namespace
}  // namespace KestrinTest
