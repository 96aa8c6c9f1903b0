#include <string_view>
#include <vector>

#include "support/TestSupport.h"

using namespace KestrinTest;

namespace {

constexpr std::string_view kBatch = "[ANK-Raws] Example Show (BDrip 1920x1080 HEVC-YUV420P10 FLAC DTS-HDMA)";

TEST(AnkRawParser, BatchCarriesTheTechnicalBlock) {
    ExpectParse(kBatch, {.MediaType = EnumMediaType::MultipleEpisode,
                         .Title = "Example Show",
                         .Episode = "-",
                         .Version = 1,
                         .StartEpisode = kAbsent,
                         .EndEpisode = kAbsent,
                         .Group = "ANK-Raws",
                         .GroupType = EnumGroupType::Compression,
                         .Language = EnumLanguage::None,
                         .SubtitleType = EnumSubtitleType::None,
                         .Resolution = EnumResolution::R1080P,
                         .Source = "BDrip",
                         .WebSource = "",
                         .VideoCodec = "HEVC",
                         .AudioCodec = "FLAC",
                         .ColorBitDepth = 10,
                         .OriginTitle = std::string(kBatch)});
    auto r = Facade().Parse(U(kBatch));
    ASSERT_NE(r, nullptr);
    EXPECT_FALSE(r->Titles.has_value());
}

TEST(AnkRawParser, BatchVariants) {
    ExpectCases({
        // Co-groups, a parenthesised year in the series title, no hyphen before YUV420P,
        // surrounding spaces trimmed from OriginTitle.
        {"  [Foo&ANK-Raws&Bar] Example Show (2019) (BDRip 3840x2160 HEVCYUV420P10 FLAC DTS-HDMA)  ",
         {.MediaType = EnumMediaType::MultipleEpisode,
          .Title = "Example Show (2019)",
          .Group = "Foo&ANK-Raws&Bar",
          .Resolution = EnumResolution::R4K,
          .Source = "BDRip",
          .OriginTitle = "[Foo&ANK-Raws&Bar] Example Show (2019) (BDRip 3840x2160 HEVCYUV420P10 FLAC DTS-HDMA)"}},
        // Letter case is kept as written, codecs are upper-cased.
        {"[ank-raws] example show (dvdrip 720X480 hevc-yuv420p10 flac dts-hdma)",
         {.Title = "example show",
          .Group = "ank-raws",
          .Resolution = EnumResolution::R480P,
          .Source = "dvdrip",
          .VideoCodec = "HEVC",
          .AudioCodec = "FLAC"}},
        // A co-group with an alias rule is rewritten; ANK-Raws itself is not.
        {"[Comicat&ANK-Raws] Example Show (BDrip 1920x1080 HEVC-YUV420P10 FLAC DTS-HDMA)",
         {.Group = "漫猫字幕组&ANK-Raws"}},
        // Nothing between the tag and the block: the title is empty; 2560x1440 is 2K.
        {"[ANK-Raws] (BDrip 2560x1440 HEVC-YUV420P10 FLAC DTS-HDMA)",
         {.MediaType = EnumMediaType::MultipleEpisode, .Title = "", .Resolution = EnumResolution::R2K}},
        // Text after the block is ignored.
        {"[ANK-Raws] Example Show (BDrip 1920x1080 HEVC-YUV420P10 FLAC DTS-HDMA) [Extra]",
         {.MediaType = EnumMediaType::MultipleEpisode,
          .Title = "Example Show",
          .OriginTitle = "[ANK-Raws] Example Show (BDrip 1920x1080 HEVC-YUV420P10 FLAC DTS-HDMA) [Extra]"}},
        // A series title that ends in a number stays a batch when no episode file is named.
        {"[ANK-Raws] Mob Psycho 100 (BDrip 1920x1080 HEVC-YUV420P10 FLAC DTS-HDMA)",
         {.MediaType = EnumMediaType::MultipleEpisode, .Title = "Mob Psycho 100", .Episode = "-"}},
    });
}

TEST(AnkRawParser, EpisodeFilesTakeTheSingleEpisodePath) {
    ExpectCases({
        {"[ANK-Raws] Example Show 01 (BDrip 1920x1080 HEVC-YUV420P10 FLAC DTS-HDMA).mkv",
         {.MediaType = EnumMediaType::SingleEpisode,
          .Title = "Example Show",
          .Episode = "1",
          .Version = 1,
          .StartEpisode = kAbsent,
          .EndEpisode = kAbsent,
          .Group = "ANK-Raws",
          .GroupType = EnumGroupType::Compression,
          .Language = EnumLanguage::None,
          .SubtitleType = EnumSubtitleType::None,
          .Resolution = EnumResolution::R1080P,
          .Source = "BDrip",
          .WebSource = "",
          .VideoCodec = "HEVC",
          .AudioCodec = "FLAC",
          .ColorBitDepth = 10}},
        {"[ANK-Raws] それでも町は廻っている 12.5 (BDRip 1280x720 HEVCYUV420P10 FLAC DTS-HDMA).mkv",
         {.MediaType = EnumMediaType::SingleEpisode,
          .Title = "それでも町は廻っている",
          .Episode = "12.5",
          .Resolution = EnumResolution::R720P,
          .Source = "BDRip"}},
        {"[UHA-WINGS&ANK-Raws] Example Show 03 (BDrip 1920x1080 HEVC-YUV420P10 FLAC DTS-HDMA).mkv",
         {.MediaType = EnumMediaType::SingleEpisode, .Episode = "3", .Group = "悠哈璃羽字幕社&ANK-Raws"}},
        // An episode file is always a single episode: 剧场版 in the series title does not make it a film.
        {"[ANK-Raws] 剧场版 Example Show 01 (BDrip 1920x1080 HEVC-YUV420P10 FLAC DTS-HDMA).mkv",
         {.MediaType = EnumMediaType::SingleEpisode, .Title = "剧场版 Example Show", .Episode = "1"}},
        // Without ".mkv" the title does not name an episode file and is read as a batch.
        {"[ANK-Raws] Example Show 01 (BDrip 1920x1080 HEVC-YUV420P10 FLAC DTS-HDMA)",
         {.MediaType = EnumMediaType::MultipleEpisode, .Title = "Example Show 01", .Episode = "-"}},
    });
}

TEST(AnkRawParser, DeclinesOtherTechnicalBlocks) {
    for (std::string_view title : {
             "[ANK-Raws] Example Show (BDrip 1920x1080 HEVC-YUV420P10 FLAC DTS-HD MA)",
             "[ANK-Raws] Example Show (BDrip 1920x1080 x264-YUV420P10 FLAC DTS-HDMA)",
             "[ANK-Raws] Ex[a]mple (BDrip 1920x1080 HEVC-YUV420P10 FLAC DTS-HDMA)",
             "[ANK-Raws] Example Show 02 (BDrip 1920x1080 HEVC-YUV420P10 FLAC).mkv",
             "[ANK-Raws] Example Show (BD 1920x1080 HEVC-YUV420P10 FLAC DTS-HDMA)",
         }) {
        ExpectNotGroup(title, "ANK-Raws");
    }
}

}  // namespace
