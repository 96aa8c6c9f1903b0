#include <string>
#include <vector>

#include "core/parsers/BuiltinParsers.h"
#include "support/TestSupport.h"

namespace KestrinTest {
namespace {

// The S1百综字幕组 parser on its own, for declines that must hold whatever other parsers do.
constexpr auto S1Recognises = RecognisedBy<Core::Parsers::MakeS1YuriconParser>;

TEST(S1YuriconParser, EpisodeFillsEveryField) {
    const char* title = "[S1YURICON] Sample Title [01][1080p][WebRip][HEVC_AAC][chs][简日内嵌]";
    ExpectParse(title, {.MediaType = EnumMediaType::SingleEpisode,
                        .Title = "Sample Title",
                        .Episode = "1",
                        .Version = 1,
                        .StartEpisode = kAbsent,
                        .EndEpisode = kAbsent,
                        .Group = "S1百综字幕组",
                        .GroupType = EnumGroupType::Translation,
                        .Language = EnumLanguage::JpSc,
                        .SubtitleType = EnumSubtitleType::Embedded,
                        .Resolution = EnumResolution::R1080P,
                        .Source = "WebRip",
                        .WebSource = "",
                        .VideoCodec = "HEVC",
                        .AudioCodec = "AAC",
                        .ColorBitDepth = -1,
                        .OriginTitle = title});
}

TEST(S1YuriconParser, Episodes) {
    ExpectCases({
        // No resolution field falls back to 1080p; the source is never read.
        {"[S1百综字幕组] Sample Title [v2][05][BDRip][简繁内封]",
         {.Title = "Sample Title",
          .Episode = "5",
          .Version = 2,
          .Group = "S1百综字幕组",
          .Language = EnumLanguage::ScTc,
          .SubtitleType = EnumSubtitleType::Muxed,
          .Resolution = EnumResolution::R1080P,
          .Source = "WebRip",
          .VideoCodec = "",
          .AudioCodec = ""}},
        {"[S1YURICON] Sample Title [03][720p][DVDRip][AVC_EAC3][CHT][繁日內封]",
         {.Episode = "3",
          .Language = EnumLanguage::JpTc,
          .SubtitleType = EnumSubtitleType::Muxed,
          .Resolution = EnumResolution::R720P,
          .VideoCodec = "AVC",
          .AudioCodec = "EAC3"}},
        {"[s1yuricon] Sample Title [01][1080p][webrip][hevc_eac3][简日内嵌]",
         {.Group = "S1百综字幕组", .VideoCodec = "HEVC", .AudioCodec = "EAC3"}},
        // The Kelvin sign counts as the letter K in the source field.
        {"[S1YURICON] Sample Title [01][1080p][Web\u212ARip][简日]", {.Episode = "1"}},
        // An unknown codec pair is no codec field, so it becomes the language text.
        {"[S1YURICON] Sample Title [01][1080p][WebRip][HEVC_FLAC][简日内嵌]",
         {.Language = EnumLanguage::None, .SubtitleType = EnumSubtitleType::None, .VideoCodec = ""}},
        {"[S1YURICON] 剧场版 Sample Title [01][1080p][WebRip][简日内嵌]",
         {.MediaType = EnumMediaType::Movie, .Title = "剧场版 Sample Title"}},
        {"[Other][S1YURICON] Sample Title [03][720p][BDRip][AVC_AAC][简日]",
         {.Title = "Sample Title",
          .Language = EnumLanguage::JpSc,
          .SubtitleType = EnumSubtitleType::None,
          .Resolution = EnumResolution::R720P,
          .OriginTitle = "[Other][S1YURICON] Sample Title [03][720p][BDRip][AVC_AAC][简日]"}},
        {"[S1YURICON]   [01][WebRip][简日]", {.Title = "", .Episode = "1"}},
    });
}

TEST(S1YuriconParser, ScriptMarkerBeforeTheLanguage) {
    ExpectCases({
        {"[S1YURICON] Sample Title [01][WebRip][:cht][繁日内嵌]",
         {.Language = EnumLanguage::JpTc, .SubtitleType = EnumSubtitleType::Embedded}},
        {"[S1YURICON] Sample Title [01][WebRip][CHS][简日内嵌]",
         {.Language = EnumLanguage::JpSc, .SubtitleType = EnumSubtitleType::Embedded}},
        // Without a following bracket the marker is the language text itself.
        {"[S1YURICON] Sample Title [01][1080p][WebRip][chs]",
         {.Language = EnumLanguage::Sc, .SubtitleType = EnumSubtitleType::None}},
        // Only one marker is skipped.
        {"[S1YURICON] Sample Title [01][1080p][DVDRip][cht][chs][简繁内封]",
         {.Language = EnumLanguage::Sc, .SubtitleType = EnumSubtitleType::None}},
    });
}

TEST(S1YuriconParser, Batches) {
    ExpectCases({
        {"[S1YURICON] Sample Title [01-12][1080p][BDRip][AVC_EAC3][cht][繁日内嵌]",
         {.MediaType = EnumMediaType::MultipleEpisode,
          .Title = "Sample Title",
          .Episode = "-",
          .Version = 1,
          .StartEpisode = 1,
          .EndEpisode = 12,
          .Group = "S1百综字幕组",
          .GroupType = EnumGroupType::Translation,
          .Language = EnumLanguage::JpTc,
          .SubtitleType = EnumSubtitleType::Embedded,
          .Resolution = EnumResolution::R1080P,
          .Source = "WebRip",
          .VideoCodec = "AVC",
          .AudioCodec = "EAC3",
          .ColorBitDepth = -1}},
        // The version of a batch is not read.
        {"[S1YURICON] Sample Title [v2][01-12][BDRip][简日内嵌]", {.Version = 1, .StartEpisode = 1, .EndEpisode = 12}},
        {"[S1YURICON] Sample Title [12-01][1080p][WebRip][简日]", {.StartEpisode = 12, .EndEpisode = 1}},
        {"[S1YURICON] Sample Title [01-99999999999][1080p][WebRip][简日]", {.StartEpisode = 1, .EndEpisode = 0}},
    });
}

TEST(S1YuriconParser, JointTagsAreCanonicalised) {
    ExpectCases({
        {"[s1百综字幕组] Sample Title [01][WebRip][简日]", {.Group = "S1百综字幕组"}},
        {"[Sakurato&S1YURICON] Sample Title [01][1080p][WebRip][简日内嵌]", {.Group = "桜都字幕组&S1百综字幕组"}},
        {"[DMG&S1YURICON] Sample Title [01][1080p][WebRip][简日内嵌]", {.Group = "动漫国字幕组&S1百综字幕组"}},
        {"[动漫国&S1百综字幕组] Sample Title [01][1080p][WebRip][简日内嵌]", {.Group = "动漫国字幕组&S1百综字幕组"}},
        {"[Comicat&S1YURICON&BeanSub] Sample Title [01][1080p][WebRip][简日内嵌]",
         {.Group = "漫猫字幕组&S1百综字幕组&豌豆字幕组"}},
        {"[LoliHouse&S1YURICON] Sample Title [01][1080p][WebRip][简日内嵌]", {.Group = "LoliHouse&S1百综字幕组"}},
        {"[S1YURICON&Nekomoe kissaten] Sample Title [01][1080p][WebRip][简日内嵌]",
         {.Group = "S1百综字幕组&喵萌奶茶屋", .GroupType = EnumGroupType::Translation}},
        {"[A &S1YURICON& B] Sample Title [01][WebRip][简日]", {.Group = "A &S1百综字幕组& B"}},
    });
}

TEST(S1YuriconParser, ParsersAheadTakeTheLayoutsTheyShare) {
    // MingYSub reads the same bracket layout and stands earlier: it takes the episode, reading
    // the source bracket as the language.
    ExpectParse("[MingY&S1YURICON] Sample Title [01][1080p][WebRip][简日内嵌]",
                {.Group = "MingYSub&S1百综字幕组", .Language = EnumLanguage::None});
    EXPECT_TRUE(S1Recognises("[MingY&S1YURICON] Sample Title [01][1080p][WebRip][简日内嵌]"));
    // Its batches need the bare tag, so a joint batch stays here.
    ExpectParse("[MingY&S1YURICON] Sample Title [01-12][1080p][WebRip][简日内嵌]",
                {.MediaType = EnumMediaType::MultipleEpisode,
                 .Group = "MingYSub&S1百综字幕组",
                 .Language = EnumLanguage::JpSc,
                 .SubtitleType = EnumSubtitleType::Embedded});
    // A joint release in LoliHouse's layout is LoliHouse's.
    ExpectParse("[S1YURICON&LoliHouse] Sample Title - 01 [WebRip 1080p HEVC-10bit AAC][简繁内封字幕]",
                {.Group = "S1百综字幕组&LoliHouse", .ColorBitDepth = 10});
}

TEST(S1YuriconParser, UnreadableEpisodeIsAbsent) {
    ExpectParse("[S1YURICON] Sample Title [０１][1080p][WebRip][简日]", {.Episode = "-"});
    ExpectParse("[S1YURICON] Sample Title [v99999999999][01][1080p][WebRip][简日]", {.Episode = "1", .Version = 1});
}

TEST(S1YuriconParser, Declines) {
    // Shapes that no group's conventions allow.
    for (const char* title : {
             // The title needs a character and may hold no brackets.
             "[S1YURICON][01][WebRip][简日]",
             "[S1YURICON][Sample Title][01][1080p][WebRip][简日内嵌]",
             // No space between the fields.
             "[S1YURICON] Sample Title [01] [1080p] [WebRip] [简日内嵌]",
             // The source must end in Rip.
             "[S1YURICON] Sample Title [01][1080p][WEB-DL][简日内嵌]",
         }) {
        EXPECT_FALSE(S1Recognises(title)) << title;
        ExpectNoResult(title);
    }
    for (const char* title : {
             // The group text may touch the name only through an ampersand.
             "[S1YURICON Sub] Sample Title [01][1080p][WebRip][简日]",
             "[Team S1YURICON] Sample Title [01][1080p][WebRip][简日]",
             "[S1 YURICON] Sample Title [01][1080p][WebRip][简日]",
             "[S1YURICON] Sample Title [01][1920x1080p][WebRip][简日]",
             "[S1YURICON] Sample Title [01.5][1080p][WebRip][简日]",
             "[S1YURICON] Sample Title [01][1080p][WebRip]",
         }) {
        EXPECT_FALSE(S1Recognises(title)) << title;
        ExpectNotGroup(title, "S1百综字幕组");
    }
}

}  // namespace
}  // namespace KestrinTest
