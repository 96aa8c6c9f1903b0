/*
 * Tests this compression group's parser on three layouts. Per-file names take the form "Name
 * [episode][profile_height][codecs].ext". Film folders carry depth, height, codec and source
 * before a bracket starting with MOVIE. Batch folders end in another bracket word, such as Fin. In
 * every shown case the result has GroupType Compression, Source BDRip, no language and no subtitle
 * kind. In file names the depth is not reported. Joint tags rename the partner and keep this
 * group's spelling as written, but a MingY joint tag on a plain episode is taken by another
 * parser. The last test reaches into the parser's pattern tables to check the depth it implies
 * when none is written.
 */
#include <string>
#include <vector>

#include "core/parsers/BuiltinParsers.h"
#include "support/TestSupport.h"

namespace KestrinTest {
namespace {

// The VCB-Studio parser on its own, for declines that must hold whatever other parsers do.
constexpr auto VcbStudio = ParserAlone<Core::Parsers::MakeVcbStudioParser>;
// VcbStudio is used below to reach the parser's tables and ParseColorBitDepth, while
// VcbStudioRecognises only asks whether the parser accepts a title.
constexpr auto VcbStudioRecognises = RecognisedBy<Core::Parsers::MakeVcbStudioParser>;

// Baseline for a file name. Title is the text between the tag and the episode bracket. The Ma10p
// profile names HEVC, yet ColorBitDepth stays -1 because the depth the profile implies is not
// reported.
TEST(VcbStudioParser, EpisodeFileFillsEveryField) {
    const char* title = "[VCB-Studio] Name [01][Ma10p_1080p][x265_flac].mkv";
    ExpectParse(title, {.MediaType = EnumMediaType::SingleEpisode,
                        .Title = "Name",
                        .Episode = "1",
                        .Version = 1,
                        .StartEpisode = kAbsent,
                        .EndEpisode = kAbsent,
                        .Group = "VCB-Studio",
                        .GroupType = EnumGroupType::Compression,
                        .Language = EnumLanguage::None,
                        .SubtitleType = EnumSubtitleType::None,
                        .Resolution = EnumResolution::R1080P,
                        .Source = "BDRip",
                        .WebSource = "",
                        .VideoCodec = "HEVC",
                        .AudioCodec = "",
                        .ColorBitDepth = -1,
                        .OriginTitle = title});
}

// A fraction is kept exactly as written, so "12.50" is not trimmed, while a whole number loses its
// leading zeros ("0005" gives "5"). Empty episode brackets give "-".
TEST(VcbStudioParser, EpisodeFiles) {
    // The profile decides the codec: Hi10p and Hi444pp give AVC, Ma10p and Ma444-10p give HEVC,
    // and Pro10p gives AV1. A "_HDR" suffix after 2160p still gives R4K. Subtitle (.sc.ass), audio
    // (.mka) and ".mkv.torrent" names are accepted.
    ExpectCases({
        // A fractional episode keeps the digits it was written with.
        {"[VCB-Studio] Name [12.5][Ma10p_1080p][x265_flac].mkv", {.Episode = "12.5"}},
        {"[VCB-Studio] Name [12.50][Ma10p_1080p][x265_flac].mkv", {.Episode = "12.50"}},
        {"[VCB-Studio] Name [0005][Ma10p_1080p][x265_flac].mkv", {.Episode = "5"}},
        // The profile names the codec.
        {"[VCB-Studio] Name [01][Hi10p_720p][x264_flac].mkv",
         {.Resolution = EnumResolution::R720P, .VideoCodec = "AVC"}},
        {"[VCB-Studio] Name [01][Hi444pp_1080p][x264_flac].mkv", {.VideoCodec = "AVC"}},
        {"[VCB-Studio] Name [01][Ma444-10p_1080p][x265_flac].mkv", {.VideoCodec = "HEVC"}},
        {"[VCB-Studio] Name [01][Pro10p_1080p][av1_opus].mkv", {.VideoCodec = "AV1"}},
        {"[VCB-Studio] Name [01][Ma10p_2160p_HDR][x265_flac].mkv", {.Resolution = EnumResolution::R4K}},
        // No profile and no episode number.
        {"[VCB-Studio] Name [][1080p][x264_flac].mp4", {.Title = "Name", .Episode = "-", .VideoCodec = ""}},
        // A subtitle file: its language tag is not read.
        {"[VCB-Studio] Name [01][Ma10p_1080p][x265_flac].sc.ass",
         {.Title = "Name", .Episode = "1", .Language = EnumLanguage::None, .SubtitleType = EnumSubtitleType::None}},
        {"[VCB-Studio] Name [01][Ma10p_1080p][flac].mka", {.Episode = "1"}},
        // Text around the tag and the extension does not matter.
        {"[Other] [VCB-Studio] Name [01][Ma10p_1080p][x265_flac].mkv.torrent",
         {.Title = "Name",
          .Group = "VCB-Studio",
          .OriginTitle = "[Other] [VCB-Studio] Name [01][Ma10p_1080p][x265_flac].mkv.torrent"}},
        // A 剧场版 title is a film.
        {"[VCB-Studio] 剧场版 Name [01][Ma10p_1080p][x265_flac].mkv",
         {.MediaType = EnumMediaType::Movie, .Title = "剧场版 Name", .Episode = "1"}},
    });
}

// An OVA or OAD marker makes MediaType Ova and is appended to Title after a space. A number after
// the marker beats the one before it: "01(OAD02)" gives Episode "2". "14(OVA)" has no number after
// the marker, so 14 is used, and a bare [OVA] gives "-".
TEST(VcbStudioParser, Specials) {
    // Group is reported as written, in lower case, and "ma10p" still gives HEVC.
    ExpectCases({
        {"[VCB-Studio] Name [OVA][Hi10p_720p][x264_flac].mkv",
         {.MediaType = EnumMediaType::Ova,
          .Title = "Name OVA",
          .Episode = "-",
          .Resolution = EnumResolution::R720P,
          .VideoCodec = "AVC"}},
        // The number behind the marker wins.
        {"[VCB-Studio] Name [01(OAD02)][Hi444pp_1080p][x264_flac].mkv",
         {.MediaType = EnumMediaType::Ova, .Title = "Name OAD", .Episode = "2", .VideoCodec = "AVC"}},
        {"[VCB-Studio] High School Fleet [14(OVA)][Ma10p_1080p][x265_flac_aac].mkv",
         {.MediaType = EnumMediaType::Ova, .Title = "High School Fleet OVA", .Episode = "14"}},
        // The group and the marker keep the letter case of the title.
        {"[vcb-studio] Name [ova1][ma10p_1080p][x265_flac].mkv",
         {.MediaType = EnumMediaType::Ova,
          .Title = "Name ova",
          .Episode = "1",
          .Group = "vcb-studio",
          .VideoCodec = "HEVC"}},
    });
}

// In film folders, MOVIE from the last bracket is appended to Title, and a written depth
// ("10-bit", "8bit") is reported, unlike in file names. Text after MOVIE, such as " Reseed",
// ":Fin" or " Fin", is accepted and dropped.
TEST(VcbStudioParser, Films) {
    // DVDRip still reports Source BDRip. With no codec the result is "" and with no depth it is
    // -1. The joint tag with SweetSub is kept as written, and a title containing "/" is kept
    // whole.
    ExpectCases({
        {"[VCB-Studio] Name 10-bit 1080p HEVC BDRip [MOVIE]",
         {.MediaType = EnumMediaType::Movie,
          .Title = "Name MOVIE",
          .Episode = "-",
          .Version = 1,
          .StartEpisode = kAbsent,
          .EndEpisode = kAbsent,
          .Group = "VCB-Studio",
          .GroupType = EnumGroupType::Compression,
          .Language = EnumLanguage::None,
          .SubtitleType = EnumSubtitleType::None,
          .Resolution = EnumResolution::R1080P,
          .Source = "BDRip",
          .VideoCodec = "HEVC",
          .AudioCodec = "",
          .ColorBitDepth = 10}},
        // The captured source is not reported.
        {"[VCB-Studio] Name 1080p DVDRip [MOVIE Reseed]",
         {.MediaType = EnumMediaType::Movie,
          .Title = "Name MOVIE",
          .Source = "BDRip",
          .VideoCodec = "",
          .ColorBitDepth = -1}},
        {"[VCB-Studio] Name 8bit 720p AVC BDRip [MOVIE:Fin]",
         {.MediaType = EnumMediaType::Movie,
          .Resolution = EnumResolution::R720P,
          .VideoCodec = "AVC",
          .ColorBitDepth = 8}},
        {"[SweetSub&VCB-Studio] 地球外少年少女 / Chikyuugai Shounen Shoujo 10-bit 1080p HEVC BDRip [MOVIE Fin]",
         {.MediaType = EnumMediaType::Movie,
          .Title = "地球外少年少女 / Chikyuugai Shounen Shoujo MOVIE",
          .Group = "SweetSub&VCB-Studio"}},
    });
}

// A range in the episode bracket gives MultipleEpisode. An end too large for a 32-bit int, such as
// 99999999999, gives 0 rather than a refusal. 剧场版 keeps MediaType Movie even over a range.
TEST(VcbStudioParser, RangesAndBatches) {
    // Folders whose last bracket has no MOVIE ("Fin", "Season 2 Fin", "MP4 CHS Ver") are batches.
    // In them "10-bit" is left in Title and ColorBitDepth stays -1, unlike in the film layout.
    ExpectCases({
        {"[VCB-Studio] Name [01-12][Ma10p_1080p][x265_flac].mkv",
         {.MediaType = EnumMediaType::MultipleEpisode,
          .Title = "Name",
          .Episode = "-",
          .Version = 1,
          .StartEpisode = 1,
          .EndEpisode = 12,
          .Group = "VCB-Studio",
          .GroupType = EnumGroupType::Compression,
          .Language = EnumLanguage::None,
          .SubtitleType = EnumSubtitleType::None,
          .Resolution = EnumResolution::R1080P,
          .Source = "BDRip",
          .VideoCodec = "HEVC",
          .AudioCodec = "",
          .ColorBitDepth = -1}},
        {"[VCB-Studio] Name [01-99999999999][Ma10p_1080p][x265_flac].mkv", {.StartEpisode = 1, .EndEpisode = 0}},
        {"[VCB-Studio] 剧场版 Name [01-02][Ma10p_1080p][x265_flac].mkv",
         {.MediaType = EnumMediaType::Movie, .StartEpisode = 1, .EndEpisode = 2}},
        // A batch has no range: both ends are 0, and a bit depth stays in the title.
        {"[VCB-Studio] Name 10-bit 1080p HEVC BDRip [Fin]",
         {.MediaType = EnumMediaType::MultipleEpisode,
          .Title = "Name 10-bit",
          .Episode = "-",
          .StartEpisode = 0,
          .EndEpisode = 0,
          .Language = EnumLanguage::None,
          .SubtitleType = EnumSubtitleType::None,
          .Resolution = EnumResolution::R1080P,
          .Source = "BDRip",
          .VideoCodec = "HEVC",
          .ColorBitDepth = -1}},
        {"[VCB-Studio] Name 10-bit 1080p HEVC BDRip [Season 2 Fin]",
         {.MediaType = EnumMediaType::MultipleEpisode, .Title = "Name 10-bit", .StartEpisode = 0, .EndEpisode = 0}},
        {"[VCB-Studio] Name 8-bit 720p AVC BDRip [MP4 CHS Ver]",
         {.MediaType = EnumMediaType::MultipleEpisode, .Resolution = EnumResolution::R720P, .VideoCodec = "AVC"}},
        {"[VCB-Studio] 剧场版 Name 1080p HEVC BDRip [Fin]",
         {.MediaType = EnumMediaType::Movie, .Title = "剧场版 Name", .StartEpisode = 0, .EndEpisode = 0}},
        // Only the whole word MOVIE makes a film.
        {"[VCB-Studio] Name 1080p HEVC BDRip [Movies]", {.MediaType = EnumMediaType::MultipleEpisode}},
    });
}

// Only the partner side of a joint tag is renamed (Nekomoe kissaten to 喵萌奶茶屋, MingY to MingYSub),
// in either order. GroupType stays Compression.
TEST(VcbStudioParser, JointTags) {
    ExpectCases({
        // Partners are renamed by their alias rules; VCB-Studio stays as written.
        {"[Nekomoe kissaten&VCB-Studio] Name [01][Ma10p_1080p][x265_flac].mkv",
         {.Group = "喵萌奶茶屋&VCB-Studio", .GroupType = EnumGroupType::Compression}},
        {"[Other&VCB-Studio] Name [01][Ma10p_1080p][x265_flac].mkv", {.Group = "Other&VCB-Studio"}},
        {"[VCB-Studio&Other] Name 10-bit 1080p HEVC BDRip [Fin]", {.Group = "VCB-Studio&Other"}},
        // MingY on a special still reaches this parser.
        {"[MingY&VCB-Studio] Name [OVA][Ma10p_1080p][x265_flac].mkv",
         {.MediaType = EnumMediaType::Ova, .Group = "MingYSub&VCB-Studio", .GroupType = EnumGroupType::Compression}},
    });
}

// This parser alone accepts the title, yet the full parse reports Translation, so another parser
// reads plain MingY joint episodes first. The OVA case in JointTags stays Compression.
TEST(VcbStudioParser, MingYTakesPlainEpisodesOfItsJointTag) {
    const char* title = "[MingY&VCB-Studio] Name [01][Ma10p_1080p][x265_flac].mkv";
    // Shows that the Translation result below does not come from this parser refusing the title.
    ASSERT_TRUE(VcbStudioRecognises(title));
    ExpectParse(title, {.Group = "MingYSub&VCB-Studio", .GroupType = EnumGroupType::Translation});
}

// The refusals include a version suffix, an SP prefix, a missing extension or .png, spaces around
// '&', no space before the final bracket, Reseed or "Reseed Fin" as the last bracket, and a name
// with no episode bracket and no codec bracket.
TEST(VcbStudioParser, Declines) {
    for (const char* title : {
             "[VCB-Studio] Name [01v2][Ma10p_1080p][x265_flac].mkv",
             "[VCB-Studio] Name [SP01][Ma10p_1080p][x265_flac].mkv",
             "[VCB-Studio] Name [01][Ma10p_1080p][x265_flac]",
             "[VCB-Studio] Name [01][Ma10p_1080p][x265_flac].png",
             "[Nekomoe kissaten & VCB-Studio] Name [01][Ma10p_1080p][x265_flac].mkv",
             "[VCB-Studio] Name 10-bit 1080p HEVC BDRip[MOVIE]",
             "[VCB-Studio] Name 10-bit 1080p HEVC BDRip[Fin]",
             "[VCB-Studio] Name 1080p HEVC BDRip [Reseed]",
             "[VCB-Studio] Name 1080p HEVC BDRip [Reseed Fin]",
             "[VCB-Studio] Name [Ma10p_1080p]",
         }) {
        // The parser alone must refuse the title, and ExpectNoResult then requires every parser in
        // the set to leave it unread.
        EXPECT_FALSE(VcbStudioRecognises(title)) << title;
        ExpectNoResult(title);
    }
}

// The depth a match implies when none is written: the profile's, else 8. The builders report
// only a written depth, so this is asked of the parser directly.
TEST(VcbStudioParser, ImpliedColorBitDepth) {
    // In the shown cases, pattern 0 is used with file names and pattern 1 with film folders.
    struct DepthCase {
        size_t Pattern;  // index into SinglePatterns
        const char* Title;
        // Expected implied depth: 10 for the Ma10p, Hi444pp and Pro10p profiles, a written value
        // such as 12, and 8 otherwise.
        int32_t Want;
    };
    // An unwritten depth, or one too large to read such as 99999999999, falls back to 8.
    for (const auto& c : std::vector<DepthCase>{
             {0, "[VCB-Studio] Name [01][Ma10p_1080p][x265_flac].mkv", 10},
             {0, "[VCB-Studio] Name [01][Hi444pp_1080p][x264_flac].mkv", 10},
             {0, "[VCB-Studio] Name [01][Pro10p_1080p][av1_opus].mkv", 10},
             {0, "[VCB-Studio] Name [01][1080p][x264_flac].mkv", 8},
             {1, "[VCB-Studio] Name 12-bit 1080p HEVC BDRip [MOVIE]", 12},
             {1, "[VCB-Studio] Name 1080p HEVC BDRip [MOVIE]", 8},
             // An unreadable written depth is passed over without a failure.
             {1, "[VCB-Studio] Name 99999999999-bit 1080p HEVC BDRip [MOVIE]", 8},
         }) {
        // Find is called on the UTF-16 form, so each title is converted with U first.
        std::u16string title = U(c.Title);
        // The chosen pattern is searched directly, which bypasses the parser's own choice of
        // pattern and the builders, since those report only written depths.
        auto match = VcbStudio().Tables().SinglePatterns.at(c.Pattern)->Find(title);
        // Without a match there is no depth to check, so a failed match stops the test.
        ASSERT_TRUE(match) << c.Title;
        // ParseColorBitDepth takes the match and returns either the written depth or the one
        // implied by the profile.
        EXPECT_EQ(VcbStudio().ParseColorBitDepth(match), c.Want) << c.Title;
    }
}

}  // namespace
}  // namespace KestrinTest
