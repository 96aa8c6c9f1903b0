/*
 * Tests the LoliHouse parser on titles shaped "[tag] Title - NN [Source Res Codec-Bits
 * Audio][language]". It also covers joint-release tags, whose partner names are rewritten by alias
 * rules. A file-name form puts a dot and a language code after the technical field instead of a
 * bracket. Batches use a bracketed episode range. Some tests show that a technical field which
 * only loosely fits still matches, but leaves the codecs and the language unread.
 */
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace KestrinTest {
namespace {

// "HEVC-10bit" gives the codec HEVC and 10 bits, and "简繁内封字幕" gives muxed simplified and
// traditional Chinese.
TEST(LoliHouseParser, EpisodeWithEveryField) {
    const std::string title = "[LoliHouse] Harezora no Uta - 01 [WebRip 1080p HEVC-10bit AAC][简繁内封字幕]";
    ExpectParse(title, {.MediaType = EnumMediaType::SingleEpisode,
                        .Title = "Harezora no Uta",
                        .Episode = "1",
                        .Version = 1,
                        .StartEpisode = kAbsent,
                        .EndEpisode = kAbsent,
                        .Group = "LoliHouse",
                        .GroupType = EnumGroupType::Translation,
                        .Language = EnumLanguage::ScTc,
                        .SubtitleType = EnumSubtitleType::Muxed,
                        .Resolution = EnumResolution::R1080P,
                        .Source = "WebRip",
                        .WebSource = "",
                        .VideoCodec = "HEVC",
                        .AudioCodec = "AAC",
                        .ColorBitDepth = 10,
                        .OriginTitle = title});
}

// The tag is the group as written, partners first, renamed by the alias rules.
TEST(LoliHouseParser, JointReleases) {
    // Partners come before LoliHouse, and aliases apply per name: Nekomoe kissaten becomes 喵萌奶茶屋,
    // MingY becomes MingYSub and 动漫国 becomes 动漫国字幕组. SweetSub stays as written, and an upper-case
    // LOLIHOUSE tag is kept unchanged.
    ExpectCases({
        {"[Nekomoe kissaten&LoliHouse] Harezora no Uta - 12v2 [WebRip 1080p HEVC-10bit AAC][简繁日内封字幕]",
         {.Episode = "12",
          .Version = 2,
          .Group = "喵萌奶茶屋&LoliHouse",
          .Language = EnumLanguage::JpScTc,
          .SubtitleType = EnumSubtitleType::Muxed,
          .ColorBitDepth = 10}},
        {"[SweetSub&LoliHouse] Harezora no Uta - 01 [WebRip 1080p AVC AAC][简日双语]",
         {.Group = "SweetSub&LoliHouse",
          .Language = EnumLanguage::JpSc,
          .SubtitleType = EnumSubtitleType::None,
          .VideoCodec = "AVC",
          .AudioCodec = "AAC",
          .ColorBitDepth = -1}},
        // MingYSub comes after LoliHouse in the priority list, so LoliHouse takes this one.
        {"[MingY&LoliHouse] Harezora no Uta - 01 [WebRip 1080p HEVC-10bit AAC][简繁内封字幕]",
         {.Group = "MingYSub&LoliHouse"}},
        // DMG comes earlier but needs a bracketed title right after its tag.
        {"[动漫国字幕组&LoliHouse] 晴空之歌 / Harezora no Uta - 08 [WebRip 1080p HEVC-10bit AAC ASSx2][简繁内封字幕]",
         {.Title = "晴空之歌 / Harezora no Uta", .Episode = "8", .Group = "动漫国字幕组&LoliHouse"}},
        {"[动漫国&千夏字幕组&LoliHouse] Harezora no Uta - 08 [WebRip 1080p HEVC-10bit AAC][简繁内封字幕]",
         {.Group = "动漫国字幕组&千夏字幕组&LoliHouse"}},
        {"[LOLIHOUSE] Harezora no Uta - 01 [WebRip 1080p HEVC-10bit AAC][简繁内封字幕]", {.Group = "LOLIHOUSE"}},
    });
}

// "HEVC 10bit" with a space still gives 10 bits, AACx2 gives AAC, and the traditional 內 in 內封
// still reads as muxed.
TEST(LoliHouseParser, EpisodesWithLanguageField) {
    ExpectCases({
        // A number inside the series title stays in the title.
        {"[LoliHouse] Harezora no Uta 2 - 01v2 [WebRip 720p AVC AAC][简体内嵌]",
         {.Title = "Harezora no Uta 2",
          .Episode = "1",
          .Version = 2,
          .Language = EnumLanguage::Sc,
          .SubtitleType = EnumSubtitleType::Embedded,
          .Resolution = EnumResolution::R720P}},
        {"[LoliHouse] Harezora no Uta - 01 [WebRip 1080p HEVC 10bit AACx2][英语内封字幕]",
         {.Language = EnumLanguage::Eng,
          .SubtitleType = EnumSubtitleType::Muxed,
          .AudioCodec = "AAC",
          .ColorBitDepth = 10}},
        {"[LoliHouse] Harezora no Uta - 01 [WebRip 1080p HEVC-10bit AAC][无字幕]",
         {.Language = EnumLanguage::None, .SubtitleType = EnumSubtitleType::None}},
        // No audio codec in the field.
        {"[LoliHouse] Harezora no Uta - 01 [WebRip 1080p HEVC-10bit][简繁内封字幕]",
         {.VideoCodec = "HEVC", .AudioCodec = "", .ColorBitDepth = 10}},
        {"[LoliHouse] Harezora no Uta 剧场版 - 01 [WebRip 1080p HEVC-10bit AAC][简繁內封字幕]",
         {.MediaType = EnumMediaType::Movie,
          .Title = "Harezora no Uta 剧场版",
          .Episode = "1",
          .Language = EnumLanguage::ScTc,
          .SubtitleType = EnumSubtitleType::Muxed}},
        // A parenthesised CJK note written right before the technical field.
        {"[LoliHouse] Harezora no Uta - 01(先行版)[WebRip 1080p HEVC-10bit AAC][简繁内封字幕]",
         {.Title = "Harezora no Uta", .Episode = "1", .VideoCodec = "HEVC"}},
        // No hyphen before the episode.
        {"[LoliHouse] Harezora no Uta 05 [WebRip 1080p HEVC-10bit AAC][简繁内封字幕]",
         {.Title = "Harezora no Uta", .Episode = "5"}},
    });
}

// A file name: the part after the technical field's dot is the language text.
TEST(LoliHouseParser, LanguageAfterTheDot) {
    // Each code maps to a language exactly as listed, for example BIG5_SC gives Tc and GB_TC gives
    // Sc. 无字幕 gives None even after 简繁, while 简繁英语 gives ScTc rather than Eng.
    const std::vector<std::pair<std::string, EnumLanguage>> cases = {
        {"SC", EnumLanguage::Sc},           {"TC", EnumLanguage::Tc},         {"CHS", EnumLanguage::Sc},
        {"JPTC", EnumLanguage::JpTc},       {"BIG5_SC", EnumLanguage::Tc},    {"GB_TC", EnumLanguage::Sc},
        {"SC_TC", EnumLanguage::Tc},        {"TC_SC", EnumLanguage::Tc},      {"Disc1", EnumLanguage::Sc},
        {"Batch", EnumLanguage::Tc},        {"英语", EnumLanguage::Eng},      {"无字幕", EnumLanguage::None},
        {"简繁无字幕", EnumLanguage::None}, {"简繁英语", EnumLanguage::ScTc}, {"mkv", EnumLanguage::None},
    };
    // Each code fills one file name, so for SC the title becomes "...[WebRip 1080p HEVC-10bit
    // AAC].SC.ass".
    for (const auto& [code, language] : cases) {
        // Even though the technical field is complete, this form leaves the codecs empty, the bit
        // depth at -1 and the subtitle type None.
        ExpectParse("[LoliHouse] Harezora no Uta - 01 [WebRip 1080p HEVC-10bit AAC]." + code + ".ass",
                    {.Title = "Harezora no Uta",
                     .Episode = "1",
                     .Language = language,
                     .SubtitleType = EnumSubtitleType::None,
                     .VideoCodec = "",
                     .AudioCodec = "",
                     .ColorBitDepth = -1});
    }
}

// A technical field that is not exactly source, resolution, codec, bit depth and AAC leaves
// the codecs unread.
TEST(LoliHouseParser, LooserTechnicalFields) {
    // An extra word such as ASSx2, or FLAC in place of AAC, still matches but leaves the codecs
    // and the bit depth unread. After FLAC, BDRip still gives Source WebRip.
    ExpectCases({
        {"[LoliHouse] Harezora no Uta - 01 [WebRip 1080p HEVC-10bit AAC ASSx2].mkv",
         {.Episode = "1",
          .Language = EnumLanguage::None,
          .SubtitleType = EnumSubtitleType::None,
          .VideoCodec = "",
          .AudioCodec = "",
          .ColorBitDepth = -1}},
        // A language field after such a field is not read either.
        {"[LoliHouse] Harezora no Uta - 01 [BDRip 1080p HEVC-10bit FLAC][简繁内封字幕]",
         {.Episode = "1",
          .Language = EnumLanguage::None,
          .SubtitleType = EnumSubtitleType::None,
          .Source = "WebRip",
          .VideoCodec = "",
          .AudioCodec = "",
          .ColorBitDepth = -1}},
        {"[LoliHouse] Harezora no Uta - 01 [WebRip 2160p HEVC-10bit AAC]",
         {.Episode = "1", .Language = EnumLanguage::None, .Resolution = EnumResolution::R4K}},
    });
}

// In a batch the range fills StartEpisode and EndEpisode, and Episode stays "-".
TEST(LoliHouseParser, Batches) {
    // "[01-24 精校合集]" reads as episodes 1 to 24, and the note after the range is dropped. The
    // codecs stay empty and the bit depth stays -1 even though the technical field is complete.
    ExpectParse("[LoliHouse] Harezora no Uta [01-24 精校合集][WebRip 1080p HEVC-10bit AAC][简繁内封字幕]",
                {.MediaType = EnumMediaType::MultipleEpisode,
                 .Title = "Harezora no Uta",
                 .Episode = "-",
                 .Version = 1,
                 .StartEpisode = 1,
                 .EndEpisode = 24,
                 .Group = "LoliHouse",
                 .Language = EnumLanguage::ScTc,
                 .SubtitleType = EnumSubtitleType::Muxed,
                 .Resolution = EnumResolution::R1080P,
                 .Source = "WebRip",
                 .VideoCodec = "",
                 .AudioCodec = "",
                 .ColorBitDepth = -1});
    // A film title with a range stays MultipleEpisode and is not Movie, and 720p reads as R720P.
    ExpectParse("[LoliHouse] Harezora no Uta 剧场版 [01-03][WebRip 720p HEVC-10bit AAC][简繁内封字幕]",
                {.MediaType = EnumMediaType::MultipleEpisode,
                 .StartEpisode = 1,
                 .EndEpisode = 3,
                 .Resolution = EnumResolution::R720P});
}

// The remaining rejects are a WIDTHxHEIGHT resolution, a WEB-DL source, and a bare episode with
// only a file extension.
TEST(LoliHouseParser, OtherShapesAreNotLoliHouse) {
    for (const char* title : {
             // A partner named after LoliHouse.
             "[LoliHouse&Nekomoe kissaten] Harezora no Uta - 01 [WebRip 1080p HEVC-10bit AAC][简繁内封字幕]",
             // White space between the parenthesised note and the technical field.
             "[LoliHouse] Harezora no Uta - 01 (先行版) [WebRip 1080p HEVC-10bit AAC][简繁内封字幕]",
             // A batch needs a language field.
             "[LoliHouse] Harezora no Uta [01-12][WebRip 1080p HEVC-10bit AAC].mkv",
             // The resolution must be a height.
             "[LoliHouse] Harezora no Uta - 01 [WebRip 1920x1080 HEVC-10bit AAC][简繁内封字幕]",
             "[LoliHouse] Harezora no Uta - 01 [WEB-DL 1080p HEVC-10bit AAC][简繁内封字幕]",
             "[LoliHouse] Harezora no Uta - 01.mkv",
         }) {
        // Only the group is checked, so another parser may still take the title.
        ExpectNotGroup(title, "LoliHouse");
    }
}

}  // namespace
}  // namespace KestrinTest
