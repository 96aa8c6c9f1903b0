/*
 * Tests the parser that reports titles tagged "Up to 21°C", "黒ネズミたち" or "Dynamis One" under the
 * group Kirara Fantasia. These titles have the shape "[tag] Title - NN (Service WxH Video Audio
 * Container)". The tests check one complete record first, then how the streaming service sets the
 * subtitle language and kind. They then cover how episode, version, title and media type are read,
 * which codec word becomes the audio codec, and shapes that must not end up under this group.
 */
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace KestrinTest {
namespace {

// Source is WebRip and ColorBitDepth is 0 here because the field has no bit-depth word, and the
// 1920x1080 size reads as R1080P.
TEST(KiraraFantasiaParser, EpisodeWithEveryField) {
    const std::string title = "[Up to 21°C] Some Series - 01 (B-Global 1920x1080 HEVC AAC MKV)";
    ExpectParse(title, {.MediaType = EnumMediaType::SingleEpisode,
                        .Title = "Some Series",
                        .Episode = "1",
                        .Version = 1,
                        .StartEpisode = kAbsent,
                        .EndEpisode = kAbsent,
                        .Group = "Kirara Fantasia",
                        .GroupType = EnumGroupType::Transfer,
                        .Language = EnumLanguage::Eng,
                        .SubtitleType = EnumSubtitleType::Muxed,
                        .Resolution = EnumResolution::R1080P,
                        .Source = "WebRip",
                        .WebSource = "B-Global",
                        .VideoCodec = "HEVC",
                        .AudioCodec = "AAC",
                        .ColorBitDepth = 0,
                        .OriginTitle = title});
}

// The streaming service decides the subtitle language and kind.
TEST(KiraraFantasiaParser, StreamingServiceGivesLanguage) {
    // Baha gives embedded traditional Chinese, ABEMA gives no subtitles, and CR and B-Global,
    // including the Donghua variant, give muxed English; 3840x2160 reads as R4K.
    ExpectCases({
        {"[黒ネズミたち] Some Series - 05 (Baha 1920x1080 AVC AAC MP4)",
         {.Episode = "5",
          .Language = EnumLanguage::Tc,
          .SubtitleType = EnumSubtitleType::Embedded,
          .WebSource = "Baha",
          .VideoCodec = "AVC"}},
        {"[Dynamis One] Some Series - 12 (ABEMA 1920x1080 AVC AAC MP4)",
         {.Episode = "12",
          .Language = EnumLanguage::None,
          .SubtitleType = EnumSubtitleType::None,
          .WebSource = "ABEMA"}},
        {"[Dynamis One] Some Series - 12 (CR 1920x1080 AVC AAC MP4)",
         {.Language = EnumLanguage::Eng, .SubtitleType = EnumSubtitleType::Muxed, .WebSource = "CR"}},
        {"[Up to 21°C] Some Series - 03 (B-Global Donghua 3840x2160 HEVC AAC MKV)",
         {.Language = EnumLanguage::Eng,
          .SubtitleType = EnumSubtitleType::Muxed,
          .Resolution = EnumResolution::R4K,
          .WebSource = "B-Global Donghua"}},
        // The service keeps the title's letter case; the tags and codecs match in any case.
        {"[UP TO 21°c] some series - 01 (baha 1920X1080 avc aac mp4)",
         {.Title = "some series",
          .Group = "Kirara Fantasia",
          .Language = EnumLanguage::Tc,
          .SubtitleType = EnumSubtitleType::Embedded,
          .Resolution = EnumResolution::R1080P,
          .WebSource = "baha",
          .VideoCodec = "AVC",
          .AudioCodec = "AAC"}},
        // Any one white-space character inside a tag or between B-Global and Donghua.
        {"[Up\tto\u300021°C] Some Series - 01 (B-Global\tDonghua 1920x1080 HEVC AAC MKV)",
         {.Group = "Kirara Fantasia",
          .Language = EnumLanguage::Eng,
          .SubtitleType = EnumSubtitleType::Muxed,
          .WebSource = "B-Global\tDonghua"}},
    });
}

// The episode is the number before the parenthesised field, and a suffix such as v2 or (a) between
// them is allowed.
TEST(KiraraFantasiaParser, EpisodeVersionAndTitle) {
    // In "Some-Series - Season 2 - 07", the hyphen inside the first word and the " - Season 2"
    // part both stay in the title, because the rest only matches after the last " - ".
    ExpectCases({
        {"[Up to 21°C] Some Series - 03v2 (CR 1920x1080 HEVC AAC MKV)", {.Episode = "3", .Version = 2}},
        // A version with a decimal part is no whole number: the default 1.
        {"[Up to 21°C] Some Series - 03v2.1 (CR 1920x1080 HEVC AAC MKV)", {.Episode = "3", .Version = 1}},
        {"[Up to 21°C] Some Series - 03(a) (CR 1280x720 HEVC AAC MKV)",
         {.Episode = "3", .Resolution = EnumResolution::R720P}},
        // The title ends at the first hyphen after which the rest matches.
        {"[Up to 21°C] Some-Series - Season 2 - 07 (CR 2560x1440 HEVC AAC MKV)",
         {.Title = "Some-Series - Season 2", .Episode = "7", .Resolution = EnumResolution::R2K}},
        // Full-width digits satisfy the pattern but are no number: the episode is absent.
        {"[Up to 21°C]Some Series - ０１ (CR 1920x1080 HEVC AAC MKV)", {.Title = "Some Series", .Episode = "-"}},
        // Text around the bracketed tag and the parenthesised field is ignored.
        {"[Up to 21°C] Some Series - 01 (CR 1920x1080 HEVC AAC MKV) [extra]",
         {.Title = "Some Series",
          .Episode = "1",
          .OriginTitle = "[Up to 21°C] Some Series - 01 (CR 1920x1080 HEVC AAC MKV) [extra]"}},
        // A title saying 剧场版 makes the episode a film.
        {"[黒ネズミたち] 晴空之歌 剧场版 - 01 (Baha 1920x1080 AVC AAC MP4)",
         {.MediaType = EnumMediaType::Movie, .Title = "晴空之歌 剧场版", .Episode = "1"}},
    });
}

// A word instead of an episode number leaves the episode as "-".
TEST(KiraraFantasiaParser, FilmsAndOvas) {
    // Only a joined "OVA2" gives episode 2; the spaced "OVA 2" is among the rejected shapes below.
    ExpectCases({
        // 电影 is not a media-type word of the shared reader: a film reads as a single episode.
        {"[Dynamis One] Some Film - 电影 (CR 1920x1080 HEVC AAC MKV)",
         {.MediaType = EnumMediaType::SingleEpisode,
          .Title = "Some Film",
          .Episode = "-",
          .Version = 1,
          .WebSource = "CR"}},
        {"[Dynamis One] Some Series - OVA (ABEMA 1920x1080 AVC AAC MP4)",
         {.MediaType = EnumMediaType::Ova, .Title = "Some Series", .Episode = "-"}},
        {"[Dynamis One] Some Series - OVA2 (Baha 1920x1080 AVC AAC MP4)",
         {.MediaType = EnumMediaType::Ova, .Episode = "2", .Language = EnumLanguage::Tc}},
    });
}

// With "AVC HEVCAAC", AVC is the video codec and only the AAC at the end of the glued word becomes
// the audio codec; with no audio word the audio codec is empty.
TEST(KiraraFantasiaParser, AudioCodecIsTheLastAdjacentCodecWord) {
    ExpectCases({
        {"[Up to 21°C] Some Series - 01 (CR 1920x1080 HEVC MKV)", {.VideoCodec = "HEVC", .AudioCodec = ""}},
        {"[Up to 21°C] Some Series - 01 (CR 1920x1080 AVC HEVCAAC MKV)", {.VideoCodec = "AVC", .AudioCodec = "AAC"}},
    });
}

// The rejected shapes, in order, are a spaced OVA number, a repeated audio codec, an en dash, a
// space before °C, a height-only resolution, an AVI container, an unknown service, an unclosed
// parenthesis, a newline in the title, and a tag spelled with hiragana ね.
TEST(KiraraFantasiaParser, OtherShapesAreNotKiraraFantasia) {
    for (const char* title : {
             "[Dynamis One] Some Series - OVA 2 (Baha 1920x1080 AVC AAC MP4)",
             "[Up to 21°C] Some Series - 01 (CR 1920x1080 AVC AAC AAC MKV)",
             "[Up to 21°C] Some Series \u2013 01 (CR 1920x1080 HEVC AAC MKV)",
             "[Up to 21 °C] Some Series - 01 (CR 1920x1080 HEVC AAC MKV)",
             "[Up to 21°C] Some Series - 01 (CR 1080p HEVC AAC MKV)",
             "[Up to 21°C] Some Series - 01 (CR 1920x1080 HEVC AAC AVI)",
             "[Up to 21°C] Some Series - 01 (Netflix 1920x1080 HEVC AAC MKV)",
             "[Up to 21°C] Some Series - 01 (CR 1920x1080 HEVC AAC MKV",
             "[Up to 21°C] Some\nSeries - 01 (CR 1920x1080 HEVC AAC MKV)",
             "[黒ねずみたち] Some Series - 01 (CR 1920x1080 HEVC AAC MKV)",
         }) {
        // Only the group is checked, so another parser may still take the title.
        ExpectNotGroup(title, "Kirara Fantasia");
    }
}

}  // namespace
}  // namespace KestrinTest
