#include <string>
#include <vector>

#include "core/parsers/BuiltinParsers.h"
#include "support/TestSupport.h"

namespace KestrinTest {
namespace {

// The 喵萌奶茶屋 parser on its own, for declines that must hold whatever other parsers do.
constexpr auto NekoMoeRecognises = RecognisedBy<Core::Parsers::MakeNekoMoeParser>;

TEST(NekoMoeParser, SingleEpisodeFillsEveryField) {
    const char* title = "【喵萌奶茶屋】★10月新番★[Sample Title][05][1080p][简日双语]";
    ExpectParse(title, {.MediaType = EnumMediaType::SingleEpisode,
                        .Title = "Sample Title",
                        .Episode = "5",
                        .Version = 1,
                        .StartEpisode = kAbsent,
                        .EndEpisode = kAbsent,
                        .Group = "喵萌奶茶屋",
                        .GroupType = EnumGroupType::Translation,
                        .Language = EnumLanguage::JpSc,
                        .SubtitleType = EnumSubtitleType::None,
                        .Resolution = EnumResolution::R1080P,
                        .Source = "WebRip",
                        .WebSource = "",
                        .VideoCodec = "",
                        .AudioCodec = "",
                        .ColorBitDepth = -1,
                        .OriginTitle = title});
    auto r = Facade().Parse(U(title));
    ASSERT_NE(r, nullptr);
    EXPECT_FALSE(r->Titles.has_value());
}

TEST(NekoMoeParser, ChineseLayout) {
    ExpectCases({
        {"【喵萌Production】★10月新番★[Sample Title][05v2][WebRip][720p][简繁日内封]",
         {.Episode = "5",
          .Version = 2,
          .Group = "喵萌奶茶屋",
          .Language = EnumLanguage::JpScTc,
          .SubtitleType = EnumSubtitleType::Muxed,
          .Resolution = EnumResolution::R720P}},
        {"【喵萌production】★10月新番★[Sample Title][05][1080p][简日双语]", {.Group = "喵萌奶茶屋"}},
        // The season block is optional.
        {"【喵萌奶茶屋】[Sample Title][05][1080p][繁日内嵌]",
         {.Language = EnumLanguage::JpTc, .SubtitleType = EnumSubtitleType::Embedded}},
        // Traditional 內封 gives muxed subtitles like the simplified form.
        {"【喵萌奶茶屋】★01月新番★[Sample Title][05][BDRip][1080p][繁日內封]",
         {.Language = EnumLanguage::JpTc, .SubtitleType = EnumSubtitleType::Muxed, .Source = "WebRip"}},
        {"【喵萌奶茶屋】★04月新番★[示例标题 / Sample Title][12][720p][简体][招募翻译校对]",
         {.Title = "示例标题 / Sample Title",
          .Episode = "12",
          .Language = EnumLanguage::Sc,
          .SubtitleType = EnumSubtitleType::None,
          .Resolution = EnumResolution::R720P}},
        // A trailing version bracket is not read in this layout.
        {"【喵萌奶茶屋】★10月新番★[Sample Title][05][1080p][简日双语][v2]", {.Version = 1}},
        {"【喵萌奶茶屋】★10月新番★[  ][05][1080p][简日双语]", {.Title = ""}},
    });
}

TEST(NekoMoeParser, LatinLayout) {
    ExpectCases({
        {"[Nekomoe kissaten][Sample Title][05][1080p][CHS]",
         {.MediaType = EnumMediaType::SingleEpisode,
          .Title = "Sample Title",
          .Episode = "5",
          .Group = "喵萌奶茶屋",
          .Language = EnumLanguage::Sc,
          .SubtitleType = EnumSubtitleType::None}},
        {"[NEKOMOE KISSATEN][Sample Title][05][1080p][CHS]", {.Group = "喵萌奶茶屋"}},
        {"[Nekomoe kissaten][Sample Title][05][720p][CHS&CHT]",
         {.Language = EnumLanguage::ScTc, .Resolution = EnumResolution::R720P}},
        {"[Nekomoe kissaten][Sample Title][05][1080p][JPTC]", {.Language = EnumLanguage::JpTc}},
    });
}

TEST(NekoMoeParser, LatinLayoutVersionComesFromTheLastVersionField) {
    ExpectCases({
        {"[Nekomoe kissaten][Sample Title][05][1080p][JPSC][v2]", {.Version = 2}},
        {"[Nekomoe kissaten][Sample Title][05v2][1080p][JPSC][v3]", {.Version = 3}},
        {"[Nekomoe kissaten][Sample Title][05v2][1080p][JPSC]", {.Version = 2}},
        {"[Nekomoe kissaten][Sample Title][05v2][1080p][JPSC][v0]", {.Version = 0}},
        {"[Nekomoe kissaten][Sample Title][05v3][1080p][JPSC][v2]", {.Version = 2}},
        // A trailing bracket that is not a version is ignored.
        {"[Nekomoe kissaten][Sample Title][05][1080p][CHS][v2x]", {.Version = 1}},
    });
}

TEST(NekoMoeParser, JointTags) {
    ExpectCases({
        {"【喵萌奶茶屋&LoliHouse】★10月新番★[Sample Title][05][1080p][简日双语]", {.Group = "喵萌奶茶屋&LoliHouse"}},
        {"【喵萌Production&LoliHouse】★10月新番★[Sample Title][05][1080p][简日双语]",
         {.Group = "喵萌奶茶屋&LoliHouse"}},
        {"【LoliHouse&喵萌奶茶屋】[Sample Title][05][1080p][简日内嵌]",
         {.Group = "LoliHouse&喵萌奶茶屋", .Language = EnumLanguage::JpSc, .SubtitleType = EnumSubtitleType::Embedded}},
        {"[Nekomoe kissaten&VCB-Studio][Sample Title][05][1080p][CHT]",
         {.Group = "喵萌奶茶屋&VCB-Studio", .Language = EnumLanguage::Tc}},
        {"[LoliHouse&Nekomoe kissaten][Sample Title][05][1080p][CHS]", {.Group = "LoliHouse&喵萌奶茶屋"}},
        // A partner with its own alias rule is renamed too.
        {"[Nekomoe kissaten&MingY][Sample Title][05][1080p][CHS]", {.Group = "喵萌奶茶屋&MingY"}},
        {"[MingY&Nekomoe kissaten][Sample Title][05][1080p][JpSc]",
         {.Group = "MingYSub&喵萌奶茶屋", .Language = EnumLanguage::JpSc, .SubtitleType = EnumSubtitleType::None}},
    });
}

TEST(NekoMoeParser, ParsersAheadTakeTheLayoutsTheyShare) {
    // A joint tag with 动漫国字幕组 in the layout both parsers know goes to the earlier DMG
    // parser, whose subtitles are always hard ones; the two-star season block only this parser
    // reads, so there the subtitle kind stays unknown.
    ExpectParse("【喵萌奶茶屋&动漫国字幕组】[Sample Title][05][1080p][简日双语]",
                {.Group = "喵萌奶茶屋&动漫国字幕组", .SubtitleType = EnumSubtitleType::Embedded});
    ExpectParse("【喵萌奶茶屋&动漫国字幕组】★10月新番★[Sample Title][05][1080p][简日双语]",
                {.Group = "喵萌奶茶屋&动漫国字幕组", .SubtitleType = EnumSubtitleType::None});
    // Joint releases in LoliHouse's layout are LoliHouse's (it reads the codec, this parser never does).
    ExpectParse("[喵萌奶茶屋&LoliHouse] Sample Title - 10 [WebRip 1080p HEVC-10bit AAC][简繁日内封字幕]",
                {.Group = "喵萌奶茶屋&LoliHouse", .VideoCodec = "HEVC"});
}

TEST(NekoMoeParser, Batches) {
    ExpectCases({
        {"【喵萌奶茶屋】★10月新番★[Sample Title][01-12][1080p][简日双语]",
         {.MediaType = EnumMediaType::MultipleEpisode,
          .Title = "Sample Title",
          .Episode = "-",
          .Version = 1,
          .StartEpisode = 1,
          .EndEpisode = 12,
          .Group = "喵萌奶茶屋",
          .GroupType = EnumGroupType::Translation,
          .Language = EnumLanguage::JpSc,
          .SubtitleType = EnumSubtitleType::None,
          .Resolution = EnumResolution::R1080P,
          .ColorBitDepth = -1}},
        // The text after "+" makes no OVA; the source bracket is not read.
        {"【喵萌Production】[Sample Title][01-12END+OVA][BDRip][1080p][简繁日内封]",
         {.MediaType = EnumMediaType::MultipleEpisode,
          .StartEpisode = 1,
          .EndEpisode = 12,
          .Group = "喵萌奶茶屋",
          .Language = EnumLanguage::JpScTc,
          .SubtitleType = EnumSubtitleType::Muxed,
          .Source = "WebRip"}},
        {"【喵萌奶茶屋】[Sample Title][01-99999999999][1080p][简体]", {.StartEpisode = 1, .EndEpisode = 0}},
    });
}

TEST(NekoMoeParser, Declines) {
    for (const char* title : {
             // Season block with one star, or without digits.
             "【喵萌奶茶屋】★10月新番[Sample Title][05][1080p][简日双语]",
             "【喵萌奶茶屋】★新番★[Sample Title][05][1080p][简日双语]",
             // Anything between the brackets.
             "【喵萌奶茶屋】 ★10月新番★[Sample Title][05][1080p][简日双语]",
             "[Nekomoe kissaten] [Sample Title][05][1080p][CHS]",
             // No resolution bracket.
             "【喵萌奶茶屋】★10月新番★[Sample Title][05][简日双语]",
             "【喵萌奶茶屋】★10月新番★[Sample Title][01-12][简日双语]",
             "【喵萌奶茶屋】★10月新番★[Sample Title][05.5][1080p][简日双语]",
             // Other tag forms.
             "【喵萌奶茶屋字幕组】★10月新番★[Sample Title][05][1080p][简日双语]",
             "[喵萌奶茶屋][Sample Title][05][1080p][简日双语]",
             "【Nekomoe kissaten】[Sample Title][05][1080p][CHS]",
             "[Nekomoe  kissaten][Sample Title][05][1080p][CHS]",
             "[Nekomoe\tkissaten][Sample Title][05][1080p][CHS]",
             "[Nekomoe\u3000kissaten][Sample Title][05][1080p][CHS]",
             // Batches only in the Chinese layout with the bare tag.
             "[Nekomoe kissaten][Sample Title][01-12][1080p][CHS]",
             "【喵萌奶茶屋&LoliHouse】[Sample Title][01-12][1080p][简日双语]",
             // The group's joint releases in a partner's layout belong to the partner's parser.
             "[喵萌奶茶屋&LoliHouse] Sample Title - 10 [WebRip 1080p HEVC-10bit AAC][简繁日内封字幕]",
         }) {
        EXPECT_FALSE(NekoMoeRecognises(title)) << title;
        ExpectNotGroup(title, "喵萌奶茶屋");
    }
}

}  // namespace
}  // namespace KestrinTest
