/*
 * Tests for the 霜庭云花 parser, accepting the 霜庭云花Sub and STYHSub tags in any letter case. It covers
 * four layouts: a bracketed row that ends in a source field, a free-text title with a hyphen
 * episode and one combined source/resolution/codec bracket, the Latin tag with a separate source
 * bracket, and an S01E05 code followed by a block with a one-letter source. Every accepted title
 * reports the group as 霜庭云花, without the Sub suffix. Declines use ExpectNoResult, which is
 * stricter than the other files' group check.
 */
#include <string>
#include <vector>

#include "core/parsers/BuiltinParsers.h"
#include "support/TestSupport.h"

namespace KestrinTest {
namespace {

// The 霜庭云花 parser on its own, for declines that must hold whatever other parsers do.
constexpr auto StyhSubRecognises = RecognisedBy<Core::Parsers::MakeStyhSubParser>;

TEST(StyhSubParser, BracketedRowFillsEveryField) {
    // The title is kept in a variable so that OriginTitle can be compared against the exact input.
    const char* title = "[霜庭云花Sub][Name][05][1080p][HEVC AAC][简日内嵌][WebRip]";
    ExpectParse(title, {.MediaType = EnumMediaType::SingleEpisode,
                        .Title = "Name",
                        .Episode = "5",
                        .Version = 1,
                        .StartEpisode = kAbsent,
                        .EndEpisode = kAbsent,
                        .Group = "霜庭云花",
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

// The episode bracket takes a version in either case and an END marker after a space (12END
// declines). BIG5 reads as Tc, 480p maps to R480P, and an AVC field with no audio codec leaves
// AudioCodec empty.
TEST(StyhSubParser, BracketedRow) {
    ExpectCases({
        // Version and end marker; the source field never changes Source.
        {"[霜庭云花Sub][Name][12V2 END][1080p][AVC][JpSc_JpTc][BDRip]",
         {.Title = "Name",
          .Episode = "12",
          .Version = 2,
          .Language = EnumLanguage::JpScTc,
          .SubtitleType = EnumSubtitleType::None,
          .Source = "WebRip",
          .VideoCodec = "AVC",
          .AudioCodec = ""}},
        {"[霜庭云花Sub][Name][12 end][1080p][AVC][简日内嵌][WebRip]", {.Episode = "12", .Version = 1}},
        {"[霜庭云花Sub][Name][05v2][1080p][hevc aac][简日内嵌][WebRip]",
         {.Version = 2, .VideoCodec = "HEVC", .AudioCodec = "AAC"}},
        {"[霜庭云花Sub][Name][05][1080p][HEVCAAC][简日内嵌][WebRip]", {.VideoCodec = "HEVC", .AudioCodec = "AAC"}},
        {"[霜庭云花SUB][Name][05][480p][AVC][BIG5][TVRip]",
         {.Language = EnumLanguage::Tc, .SubtitleType = EnumSubtitleType::None, .Resolution = EnumResolution::R480P}},
        // Text around the shape is ignored.
        {"Prefix [霜庭云花Sub][Name][05][720p][AVC][简繁][WebRip].mkv",
         {.Title = "Name",
          .Language = EnumLanguage::ScTc,
          .SubtitleType = EnumSubtitleType::None,
          .Resolution = EnumResolution::R720P,
          .OriginTitle = "Prefix [霜庭云花Sub][Name][05][720p][AVC][简繁][WebRip].mkv"}},
        // Fields between the language and the source become part of the language text.
        {"[霜庭云花Sub][Name][05][1080p][HEVC AAC][简日内嵌][Extra][WebRip]",
         {.Language = EnumLanguage::JpSc, .SubtitleType = EnumSubtitleType::Embedded}},
        // Full-width episode digits match but do not read as a number.
        {"[霜庭云花Sub][Name][０５][1080p][HEVC AAC][简日内嵌][WebRip]", {.Episode = "-"}},
    });
}

// The hyphen may be spaced or bare. As in the row layout, BDRip still yields Source WebRip. The
// codec part of the combined bracket may stop at AVC, which leaves AudioCodec empty.
TEST(StyhSubParser, FreeTextTitle) {
    ExpectCases({
        {"[霜庭云花Sub] Name - 05 [WebRip 1080p HEVC AAC][简繁日内封]",
         {.MediaType = EnumMediaType::SingleEpisode,
          .Title = "Name",
          .Episode = "5",
          .Group = "霜庭云花",
          .Language = EnumLanguage::JpScTc,
          .SubtitleType = EnumSubtitleType::Muxed,
          .Resolution = EnumResolution::R1080P,
          .VideoCodec = "HEVC",
          .AudioCodec = "AAC",
          .ColorBitDepth = -1}},
        // The title ends at the last hyphen the rest of the shape fits behind.
        {"[霜庭云花Sub] Name - Part - 05 [WebRip 1080p HEVC AAC][简繁日内封]", {.Title = "Name - Part"}},
        {"[霜庭云花Sub]Name-05[BDRip 720p AVC][简日内嵌]",
         {.Title = "Name",
          .Episode = "5",
          .Resolution = EnumResolution::R720P,
          .Source = "WebRip",
          .VideoCodec = "AVC",
          .AudioCodec = ""}},
        // Traditional 內封 reads like the simplified form.
        {"[霜庭云花Sub] Name - 05v3 [WebRip 1080p AVC][繁日內封]",
         {.Version = 3, .Language = EnumLanguage::JpTc, .SubtitleType = EnumSubtitleType::Muxed}},
    });
}

// Under this tag the source has its own bracket and there is no codec field, so both codecs are
// empty and ColorBitDepth is -1. END after a version is still accepted.
TEST(StyhSubParser, LatinTag) {
    ExpectCases({
        {"[STYHSub][Name][05][1080P][WebRip][简日内嵌]",
         {.Title = "Name",
          .Episode = "5",
          .Group = "霜庭云花",
          .Language = EnumLanguage::JpSc,
          .SubtitleType = EnumSubtitleType::Embedded,
          .Resolution = EnumResolution::R1080P,
          .VideoCodec = "",
          .AudioCodec = "",
          .ColorBitDepth = -1}},
        {"[STYHSub][Name][05][2160P][WebRip][简日内嵌]", {.Resolution = EnumResolution::R4K}},
        {"[styhsub][Name][05v2 END][720p][BDRip][繁日内嵌]",
         {.Episode = "5", .Version = 2, .Group = "霜庭云花", .Resolution = EnumResolution::R720P}},
    });
}

// The S01 part sets no field shown here, and only the E number becomes the episode. The version
// must be attached to the episode code, in either case. The source letter W is matched
// case-insensitively.
TEST(StyhSubParser, SeasonEpisodeCode) {
    ExpectCases({
        // The V2 inside the block is not read; there is no resolution field, so 1080p.
        {"[STYHSub] Name - S01E05 - [W HEVC AAC JpSc_JpTc V2]",
         {.MediaType = EnumMediaType::SingleEpisode,
          .Title = "Name",
          .Episode = "5",
          .Version = 1,
          .Group = "霜庭云花",
          .Language = EnumLanguage::JpScTc,
          .SubtitleType = EnumSubtitleType::None,
          .Resolution = EnumResolution::R1080P,
          .VideoCodec = "HEVC",
          .AudioCodec = "AAC",
          .ColorBitDepth = -1}},
        {"[STYHSub] Name - S01E05v2 - [W HEVC AAC 简日内嵌]", {.Version = 2}},
        {"[STYHSub] Name - s01e05V3 - [w avc aac 简日内嵌]", {.Episode = "5", .Version = 3, .VideoCodec = "AVC"}},
        // With nothing behind the codecs but AAC, AAC is the language text.
        {"[STYHSub] Name - S01E05 - [W HEVC AAC]",
         {.Language = EnumLanguage::None, .SubtitleType = EnumSubtitleType::None, .AudioCodec = ""}},
        {"[STYHSub] Name - S01E05 - [W HEVC 简日内嵌]",
         {.Language = EnumLanguage::JpSc, .SubtitleType = EnumSubtitleType::Embedded, .AudioCodec = ""}},
        // The one-letter source takes the Kelvin sign as a k.
        {"[STYHSub] Name - S01E05 - [\u212A HEVC AAC 简日内嵌]", {.Episode = "5"}},
    });
}

// A range in the episode bracket gives MultipleEpisode and Episode "-". A suffix after the range
// must be separated by a space, as with OAD and 合集, or be Fin attached directly. SP1 and スペシャル
// make the title decline.
TEST(StyhSubParser, Batches) {
    ExpectCases({
        {"[霜庭云花Sub][Name][01-12][1080p][HEVC AAC][简繁日内封][BDRip]",
         {.MediaType = EnumMediaType::MultipleEpisode,
          .Title = "Name",
          .Episode = "-",
          .Version = 1,
          .StartEpisode = 1,
          .EndEpisode = 12,
          .Group = "霜庭云花",
          .GroupType = EnumGroupType::Translation,
          .Language = EnumLanguage::JpScTc,
          .SubtitleType = EnumSubtitleType::Muxed,
          .Resolution = EnumResolution::R1080P,
          .Source = "WebRip",
          .VideoCodec = "HEVC",
          .AudioCodec = "AAC",
          .ColorBitDepth = -1}},
        // A suffix word sets nothing.
        {"[霜庭云花Sub][Name][01-13 OAD][1080p][AVC][简日内嵌][WebRip]",
         {.MediaType = EnumMediaType::MultipleEpisode, .StartEpisode = 1, .EndEpisode = 13}},
        {"[霜庭云花Sub][Name][01-12 合集][1080p][AVC][简日内嵌][WebRip]",
         {.MediaType = EnumMediaType::MultipleEpisode, .StartEpisode = 1, .EndEpisode = 12}},
        {"[霜庭云花Sub][Name][01-12Fin][1080p][AVC][简日内嵌][WebRip]",
         {.MediaType = EnumMediaType::MultipleEpisode, .StartEpisode = 1, .EndEpisode = 12}},
        // A reversed range is kept as written.
        {"[霜庭云花Sub][Name][12-01][1080p][AVC][简日内嵌][WebRip]", {.StartEpisode = 12, .EndEpisode = 1}},
        {"[霜庭云花Sub][Name][01-99999999999][1080p][AVC][简日内嵌][WebRip]", {.StartEpisode = 1, .EndEpisode = 0}},
    });
}

// Keywords are tried in a fixed order, not by their position in the field. JpTc_JpSc matches no
// bilingual keyword, and JpSc is tried before JpTc, so JpSc wins even though it is written second.
TEST(StyhSubParser, BilingualTagIsTriedBeforeItsParts) {
    ExpectCases({
        {"[霜庭云花Sub][Name][05][1080p][AVC][JpSc_JpTc][WebRip]", {.Language = EnumLanguage::JpScTc}},
        {"[霜庭云花Sub][Name][05][1080p][AVC][jpsc_jptc][WebRip]", {.Language = EnumLanguage::JpScTc}},
        {"[霜庭云花Sub][Name][05][1080p][AVC][JpTc_JpSc][WebRip]", {.Language = EnumLanguage::JpSc}},
    });
}

// The reason for each decline: END must follow a space, x265 is not an accepted codec, SP1 and
// スペシャル are unknown suffixes, the range must have no spaces, WEB-DL is not a source, and the
// S01E05 block needs a one-letter source rather than WebRip.
TEST(StyhSubParser, Declines) {
    for (const char* title : {
             "[霜庭云花Sub][Name][12END][1080p][AVC][简日内嵌][WebRip]",
             "[霜庭云花Sub][Name][05][1080p][x265 AAC][简日内嵌][WebRip]",
             "[霜庭云花Sub][Name][01-12 SP1][1080p][AVC][简日内嵌][WebRip]",
             "[霜庭云花Sub][Name][01-12 スペシャル][1080p][AVC][简日内嵌][WebRip]",
             "[霜庭云花Sub][Name][01 - 12][1080p][AVC][简日内嵌][WebRip]",
             "[霜庭云花Sub] Name - 05 [WEB-DL 1080p HEVC AAC][简繁日内封]",
             "[STYHSub] Name - S01E05 - [WebRip HEVC AAC 简日内嵌]",
             // No source field at the end of the row.
             "[霜庭云花Sub][Name][05][1080p][AVC][简日内嵌]",
             // The tag must stand alone in its bracket.
             "[萌樱字幕组&霜庭云花Sub][Name][01][1080P][AVC AAC][简日双语][WebRip]",
             "[霜庭云花Sub&森之屋动画组][Name][06][1080P][AVC][繁日内嵌][WebRip]",
         }) {
        EXPECT_FALSE(StyhSubRecognises(title)) << title;
        // No parser may return anything for these titles, so a refusal here cannot be masked by
        // some other parser accepting the layout.
        ExpectNoResult(title);
    }
}

}  // namespace
}  // namespace KestrinTest
