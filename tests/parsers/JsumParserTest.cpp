#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace KestrinTest {
namespace {

TEST(JsumParser, EpisodeWithEveryField) {
    const std::string title = "[Some Series][03][BDRIP][1080P][H265_FLAC].mkv";
    ExpectParse(title, {.MediaType = EnumMediaType::SingleEpisode,
                        .Title = "Some Series",
                        .Episode = "3",
                        .Version = 1,
                        .StartEpisode = kAbsent,
                        .EndEpisode = kAbsent,
                        .Group = "jsum",
                        .GroupType = EnumGroupType::Compression,
                        .Language = EnumLanguage::None,
                        .SubtitleType = EnumSubtitleType::None,
                        .Resolution = EnumResolution::R1080P,
                        .Source = "BDRip",
                        .WebSource = "",
                        .VideoCodec = "",
                        .AudioCodec = "",
                        .ColorBitDepth = 0,
                        .OriginTitle = title});
}

TEST(JsumParser, EpisodeFieldReadings) {
    ExpectCases({
        // No episode field: the second pattern, episode 0.
        {"[Some Series][BDRIP][1080P][H264_FLACx2].mkv", {.Title = "Some Series", .Episode = "0"}},
        // An episode that is no whole 32-bit number of ASCII digits reads as 0.
        {"[Some Series][12.5][BDRIP][1080p][H265_FLAC].mkv", {.Title = "Some Series", .Episode = "0"}},
        {"[Some Series][99999999999][BDRIP][1080P][H265_FLAC].mkv", {.Title = "Some Series", .Episode = "0"}},
        {"[Some Series][０３][BDRIP][1080P][H265_FLAC].mkv", {.Title = "Some Series", .Episode = "0"}},
        // A versioned or signed field is no episode field: it becomes the title.
        {"[Some Series][03v2][BDRIP][1080P][H265_FLAC].mkv", {.Title = "03v2", .Episode = "0"}},
        {"[Some Series][-3][BDRIP][1080P][H265_FLAC].mkv", {.Title = "-3", .Episode = "0"}},
        // Fields before the title field are skipped; the title is the field before the episode.
        {"[jsum][Some Series][03][BDRIP][720p][H264_FLAC].mkv",
         {.Title = "Some Series", .Episode = "3", .Resolution = EnumResolution::R720P}},
        // Letter case does not matter; k also matches the Kelvin sign.
        {"[some series][03][bdrip][1080p][h265_flacX2].MKV",
         {.Title = "some series", .Episode = "3", .Resolution = EnumResolution::R1080P}},
        {"[Some Series][03][BDRIP][1080P][H265_FLAC].m\u212Av", {.Title = "Some Series", .Episode = "3"}},
        // Text after .mkv is ignored.
        {"[Some Series][03][BDRIP][2160p][H265_FLAC].mkv.torrent",
         {.Title = "Some Series", .Episode = "3", .Resolution = EnumResolution::R4K}},
        // A blank title field gives an empty title.
        {"[ ][03][BDRIP][1080P][H265_FLAC].mkv", {.Title = "", .Episode = "3", .Group = "jsum"}},
    });
}

TEST(JsumParser, OtherShapesAreNotJsum) {
    for (const char* title : {
             "[Some Series][03][BDRIP][1080P][HEVC_FLAC].mkv",
             "[Some Series][03][BDRIP][1920x1080p][H265_FLAC].mkv",
             "[Some Series][03][BDRIP][1080P][H265_FLAC].mp4",
             "[Some Series][03][BDRIP][1080P][H265_AAC].mkv",
             "[Some Series][03][BDRip 1080P][H265_FLAC].mkv",
         }) {
        ExpectNotGroup(title, "jsum");
    }
}

// Disc extras share the episode shape; the exclusion list turns them away, and no other
// parser takes them either.
TEST(JsumParser, DiscExtrasAreDeclined) {
    for (const char* title : {
             "[Some Series][TV-CM 15s Ver.][BDRIP][1080P][H265_FLAC].mkv",
             "[Some Series][Character PV Alice Ver.][BDRIP][1080P][H265_FLAC].mkv",
             "[Some Series][MENU][BDRIP][1080P][H265_FLAC].mkv",
             "[Some Series][Disc 01][Menu][BDRIP][1080P][H265_FLAC].mkv",
             "[Some Series][NCOP][BDRIP][1080P][H264_FLAC].mkv",
             "[Some Series][nced][BDRIP][1080P][H264_FLAC].mkv",
             "[Some Series][LOGO][BDRIP][1080P][H264_FLAC].mkv",
             "[Some Series][Producer Logo][BDRIP][1080P][H264_FLAC].mkv",
             "[Some Series][PV #1][BDRIP][1080P][H265_FLAC].mkv",
             "[Some Series][Short Anime #1-2][BDRIP][1080P][H265_FLAC].mkv",
             "[Some Series][Blu-ray & DVD CM Collection][BDRIP][1080P][H264_FLAC].mkv",
             // The exclusion is searched anywhere, even where the first pattern would match.
             "[Some Series PV #2][03][BDRIP][1080P][H265_FLAC].mkv",
         }) {
        ExpectNoResult(title);
    }
}

// An exclusion needs its whole form: a field that only resembles an extra's label stays an
// episode titled after that label.
TEST(JsumParser, NearMissesOfTheExclusionListAreKept) {
    ExpectCases({
        {"[Some Series][Menu01][BDRIP][1080P][H265_FLAC].mkv", {.Title = "Menu01", .Episode = "0", .Group = "jsum"}},
        {"[Some Series][TV-CM Ver.][BDRIP][1080P][H265_FLAC].mkv",
         {.Title = "TV-CM Ver.", .Episode = "0", .Group = "jsum"}},
        {"[Some Series][Short Anime #3][BDRIP][1080P][H265_FLAC].mkv",
         {.Title = "Short Anime #3", .Episode = "0", .Group = "jsum"}},
        {"[Some Series][NCED Ver.2][BDRIP][1080P][H264_FLAC].mkv",
         {.Title = "NCED Ver.2", .Episode = "0", .Group = "jsum"}},
        // A character video needs a name before "Ver."; the logo field allows one space only.
        {"[Some Series][Character PV Ver.][BDRIP][1080P][H265_FLAC].mkv",
         {.Title = "Character PV Ver.", .Episode = "0", .Group = "jsum"}},
        {"[Some Series][Producer  Logo][BDRIP][1080P][H264_FLAC].mkv",
         {.Title = "Producer  Logo", .Episode = "0", .Group = "jsum"}},
    });
}

TEST(JsumParser, PriorityOrder) {
    // jsum is asked before LoliHouse, whose third pattern would also take this title.
    ExpectParse("[LoliHouse] Harezora no Uta - 01 [BDRip 1080p HEVC-10bit FLAC][BDRIP][1080p][H265_FLAC].mkv",
                {.Title = "BDRip 1080p HEVC-10bit FLAC", .Episode = "0", .Group = "jsum"});
    // A declined extra is still offered to the parsers after jsum.
    ExpectParse("[KitaujiSub] Harezora no Uta [03][WebRip][HEVC_AAC][CHS][Menu]",
                {.Title = "Harezora no Uta", .Episode = "3", .Group = "北宇治字幕组"});
}

}  // namespace
}  // namespace KestrinTest
