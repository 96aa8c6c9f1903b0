#include <string_view>
#include <vector>

#include "core/parsers/BuiltinParsers.h"
#include "support/TestSupport.h"

using namespace KestrinTest;

namespace {

constexpr const char* kDmg = "动漫国字幕组";

TEST(DmgParser, SingleEpisodes) {
    ExpectCases({
        // Traditional tag with the season banner; every field of the record.
        {"【動漫國字幕組】★04月新番[示例标题][01][1080P][简体][MP4]",
         {.MediaType = EnumMediaType::SingleEpisode,
          .Title = "示例标题",
          .Episode = "1",
          .Version = 1,
          .StartEpisode = kAbsent,
          .EndEpisode = kAbsent,
          .Group = kDmg,
          .GroupType = EnumGroupType::Translation,
          .Language = EnumLanguage::Sc,
          .SubtitleType = EnumSubtitleType::Embedded,
          .Resolution = EnumResolution::R1080P,
          .Source = "WebRip",
          .WebSource = "",
          .VideoCodec = "",
          .AudioCodec = "",
          .ColorBitDepth = -1,
          .OriginTitle = "【動漫國字幕組】★04月新番[示例标题][01][1080P][简体][MP4]"}},
        // Version and END marker; a partner after the full simplified name is left alone.
        {"[动漫国字幕组&示例组][示例标题][12v2 END][720P][繁日雙語][MKV]",
         {.Episode = "12",
          .Version = 2,
          .Group = "动漫国字幕组&示例组",
          .Language = EnumLanguage::JpTc,
          .SubtitleType = EnumSubtitleType::Embedded,
          .Resolution = EnumResolution::R720P}},
        // The short simplified name before an ampersand is completed by the alias rule.
        {"[动漫国&示例组][示例标题][05][1080P][简日内封][MP4]",
         {.Group = "动漫国字幕组&示例组", .Language = EnumLanguage::JpSc, .SubtitleType = EnumSubtitleType::Embedded}},
        // The short traditional name matches no alias rule and stays as written.
        {"[動漫國&示例组][示例标题][05][1080P][简日内封][MP4]", {.Group = "動漫國&示例组"}},
        // The full traditional name after a partner is rewritten in place.
        {"[示例组&動漫國字幕組][示例标题][01][2160P][BIG5][MP4]",
         {.Group = "示例组&动漫国字幕组", .Language = EnumLanguage::Tc, .Resolution = EnumResolution::R4K}},
        // Mixed simplified and traditional characters: no rule applies.
        {"【动漫國字幕组】[示例标题][03][1080P][简体]", {.Group = "动漫國字幕组", .Language = EnumLanguage::Sc}},
        // Lenticular opening with an ASCII closing bracket.
        {"【动漫国字幕组][示例标题][03][720P][简体]", {.Episode = "3", .Group = kDmg}},
        // White space around the title (ideographic space included) is not part of OriginTitle.
        {"  【动漫国字幕组】[示例标题][01 END][1080P][简繁日]\u3000",
         {.Episode = "1",
          .Language = EnumLanguage::JpScTc,
          .OriginTitle = "【动漫国字幕组】[示例标题][01 END][1080P][简繁日]"}},
        // The group's own keywords win over the shorter CHS / CHT inside them.
        {"【动漫国字幕组】★10月新番[示例标题][03][720P][CHS_JPN][MP4]", {.Language = EnumLanguage::JpSc}},
        {"【動漫國字幕組】★10月新番[示例标题][03][720P][cht_jpn][MP4]", {.Language = EnumLanguage::JpTc}},
        // The subtitle kind is always Embedded: neither a muxed/external keyword nor a missing
        // language changes it.
        {"[动漫国字幕组][示例标题][03][720P][简繁外挂][MKV]",
         {.Language = EnumLanguage::ScTc, .SubtitleType = EnumSubtitleType::Embedded}},
        {"[动漫国字幕组][示例标题][03][480P][日语][MP4]",
         {.Language = EnumLanguage::None,
          .SubtitleType = EnumSubtitleType::Embedded,
          .Resolution = EnumResolution::R480P}},
        // The title is the shortest bracket-free run; text after the language bracket is ignored.
        {"【動漫國字幕組】★01月新番[示例标题 the Animation][13 END][720P][繁體][MP4][1.2GB]",
         {.Title = "示例标题 the Animation", .Episode = "13", .Language = EnumLanguage::Tc}},
    });
}

TEST(DmgParser, Batches) {
    ExpectCases({
        {"[动漫国字幕组][示例标题][01-12(全集)][BDRip][AVC_AAC][1080P][CHT_JPN][MP4]",
         {.MediaType = EnumMediaType::MultipleEpisode,
          .Title = "示例标题",
          .Episode = "-",
          .Version = 1,
          .StartEpisode = 1,
          .EndEpisode = 12,
          .Group = kDmg,
          .GroupType = EnumGroupType::Translation,
          .Language = EnumLanguage::JpTc,
          .SubtitleType = EnumSubtitleType::Embedded,
          .Resolution = EnumResolution::R1080P,
          .Source = "WebRip",
          .WebSource = "",
          .VideoCodec = "AVC",
          .AudioCodec = "AAC",
          .ColorBitDepth = -1}},
        // Codec bracket in lower case is upper-cased.
        {"[动漫国字幕组][示例标题][13-24 END][avc_aac][720p][简繁日][MP4]",
         {.MediaType = EnumMediaType::MultipleEpisode,
          .StartEpisode = 13,
          .EndEpisode = 24,
          .Language = EnumLanguage::JpScTc,
          .Resolution = EnumResolution::R720P,
          .VideoCodec = "AVC",
          .AudioCodec = "AAC"}},
        // A range without source or codec brackets: a batch with empty codecs.
        {"【动漫国字幕组&洛琪希图书馆】★07月新番[示例标题 ~副标题~][08-12][1080P][繁体][MP4](第1部分完)[1.9GB]",
         {.MediaType = EnumMediaType::MultipleEpisode,
          .Title = "示例标题 ~副标题~",
          .StartEpisode = 8,
          .EndEpisode = 12,
          .Group = "动漫国字幕组&洛琪希图书馆",
          .Language = EnumLanguage::Tc,
          .VideoCodec = "",
          .AudioCodec = ""}},
    });
}

TEST(DmgParser, Declines) {
    for (std::string_view title : {
             "【动漫国字幕组】★新番[示例标题][01][1080P][简体]",                             // banner without month
             "【白月字幕組&動漫國字幕組】★01月新番[示例标题][04][1280x720][簡繁外掛][MKV]",  // WxH resolution
             "【動漫國字幕組&DHR動研字幕組】[示例标题][06][繁體][480P][MP4]",  // language before resolution
             "[动漫国字幕组][示例标题][12.5][1080P][简体]",                    // fractional episode
             "[动漫国字幕组][示例标题][01][1080P]",                            // no language bracket
             "[动漫国字幕组] [示例标题][01][1080P][简体]",                     // space before the title
             "[动漫字幕组][示例标题][01][1080P][简体]",                        // not the group's stem
             "[动漫国字幕组][示例标题][01][1080P][简\n体]",                    // language cut by a line feed
         }) {
        ExpectNoResult(title);
    }
    // A joint release in LoliHouse's layout is not this parser's to read; later parsers get it.
    EXPECT_FALSE(RecognisedBy<Core::Parsers::MakeDmgParser>(
        "[动漫国字幕组&LoliHouse] 示例标题 - 08 [WebRip 1080p HEVC-10bit AAC][简繁内封字幕]"));
}

// Comicat is asked first: a joint release written in its Latin layout is its result, not ours.
TEST(DmgParser, ComicatSeesJointReleasesFirst) {
    ExpectParse("[Comicat&动漫国字幕组][Example Title][03][1080P][简体][MP4]",
                {.Group = "漫猫字幕组&动漫国字幕组", .SubtitleType = EnumSubtitleType::None, .ColorBitDepth = 0});
}

}  // namespace
