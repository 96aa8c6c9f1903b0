#include <string>
#include <vector>

#include "core/parsers/BuiltinParsers.h"
#include "support/TestSupport.h"

namespace KestrinTest {
namespace {

// The Moozzi2 parser on its own, for declines that must hold whatever other parsers do.
constexpr auto Moozzi2Recognises = RecognisedBy<Core::Parsers::MakeMoozzi2Parser>;

TEST(Moozzi2Parser, EpisodeFillsEveryField) {
    const char* title = "[Moozzi2] Harezora no Uta - 01 (BD 1920x1080 x.265-10Bit Flac)";
    ExpectParse(title, {.MediaType = EnumMediaType::SingleEpisode,
                        .Title = "Harezora no Uta",
                        .Episode = "1",
                        .Version = 1,
                        .StartEpisode = kAbsent,
                        .EndEpisode = kAbsent,
                        .Group = "Moozzi2",
                        .GroupType = EnumGroupType::Compression,
                        .Language = EnumLanguage::None,
                        .SubtitleType = EnumSubtitleType::None,
                        .Resolution = EnumResolution::R1080P,
                        .Source = "BDRip",
                        .WebSource = "",
                        .VideoCodec = "HEVC-10BIT",
                        .AudioCodec = "FLAC",
                        .ColorBitDepth = 10,
                        .OriginTitle = title});
    auto r = Facade().Parse(U(title));
    ASSERT_NE(r, nullptr);
    EXPECT_FALSE(r->Titles.has_value());
}

TEST(Moozzi2Parser, TechnicalBlockVariants) {
    ExpectCases({
        // END and SP marks change nothing; the track count is outside the audio codec.
        {"[Moozzi2] Harezora no Uta - 13 END (BD 1920x1080 x264 Flacx2)",
         {.MediaType = EnumMediaType::SingleEpisode,
          .Episode = "13",
          .VideoCodec = "AVC",
          .AudioCodec = "FLAC",
          .ColorBitDepth = -1}},
        {"[Moozzi2] Harezora no Uta - 05 SP (BD 3840x2160 x265-10bit Flac)",
         {.MediaType = EnumMediaType::SingleEpisode,
          .Episode = "5",
          .Resolution = EnumResolution::R4K,
          .VideoCodec = "HEVC-10BIT",
          .ColorBitDepth = 10}},
        // A hyphen not followed by the episode and technical block stays in the title; the
        // bit depth stays in the codec text, hyphen or not.
        {"[Moozzi2] Harezora no Uta - Second Act - 01 (BD 1440x1080 x26510bit Flac)",
         {.Title = "Harezora no Uta - Second Act",
          .Episode = "1",
          .Resolution = EnumResolution::R1080P,
          .VideoCodec = "HEVC10BIT",
          .ColorBitDepth = 10}},
        // Letter case is free everywhere.
        {"[moozzi2] Harezora no Uta - 01 (bd 1920X1080 X.265 FLAC)",
         {.Group = "Moozzi2",
          .Resolution = EnumResolution::R1080P,
          .VideoCodec = "HEVC",
          .AudioCodec = "FLAC",
          .ColorBitDepth = -1}},
        // Whatever follows the block is ignored.
        {"[Moozzi2] Harezora no Uta - 01 (BD 2560x1440 x.264-8bit Flac).mkv",
         {.Resolution = EnumResolution::R2K, .VideoCodec = "AVC-8BIT", .ColorBitDepth = 8}},
        {"[Moozzi2] Harezora no Uta -01 (BD 1280x720 x264 Flac)",
         {.Title = "Harezora no Uta", .Episode = "1", .Resolution = EnumResolution::R720P}},
        // Full-width episode digits match but read as no number: the episode is 0.
        {"[Moozzi2] Harezora no Uta - ０１ (BD 1920x1080 x265 Flac)", {.Episode = "0"}},
        {"[Moozzi2] Harezora no Uta - 99999999999 (BD 1920x1080 x265 Flac)", {.Episode = "0"}},
    });
}

TEST(Moozzi2Parser, Declines) {
    for (const char* title : {
             "[Moozzi2] Harezora no Uta - 01(BD 1920x1080 x265 Flac)",     // no space after the episode
             "[Moozzi2] Harezora no Uta - SP01 (BD 1920x1080 x265 Flac)",  // episode must follow the hyphen
             "[Moozzi2] Harezora no Uta - 01 (BD 1920x1080 HEVC-10bit Flac)",
             "[Moozzi2] Harezora no Uta - 01 (BD 1920x1080 x265-10bit AAC)",
             "[Moozzi2] Harezora no Uta - 01 (BD 1080p x265 Flac)",
             "[Moozzi2] Harezora no Uta (2006)-01 [BD 1920x1080 x264 FLAC].mkv",  // brackets, not parentheses
             "[Moozzi2] Harezora no Uta - 01 (BD 1920x1080)",
             "[Moozzi2] Harezora no Uta BD-BOX (BD 1920x1080 x265-10Bit Flac - TV + SP)",
             "[Moozzi2] Harezora no Uta 1-12+OAD (BD 1920x1080 x.264 Flac)",
         }) {
        EXPECT_FALSE(Moozzi2Recognises(title)) << title;
        ExpectNotGroup(title, "Moozzi2");
    }
}

}  // namespace
}  // namespace KestrinTest
