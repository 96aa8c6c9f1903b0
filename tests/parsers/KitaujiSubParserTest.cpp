#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace KestrinTest {
namespace {

TEST(KitaujiSubParser, EpisodeWithEveryField) {
    const std::string title = "[北宇治字幕组] 晴空之歌 / Harezora no Uta [01][WebRip][HEVC_AAC][简繁日内封]";
    ExpectParse(title, {.MediaType = EnumMediaType::SingleEpisode,
                        .Title = "晴空之歌 / Harezora no Uta",
                        .Episode = "1",
                        .Version = 1,
                        .StartEpisode = kAbsent,
                        .EndEpisode = kAbsent,
                        .Group = "北宇治字幕组",
                        .GroupType = EnumGroupType::Translation,
                        .Language = EnumLanguage::JpScTc,
                        .SubtitleType = EnumSubtitleType::Muxed,
                        .Resolution = EnumResolution::R1080P,
                        .Source = "WebRip",
                        .WebSource = "",
                        .VideoCodec = "HEVC",
                        .AudioCodec = "AAC",
                        .ColorBitDepth = -1,
                        .OriginTitle = title});
}

TEST(KitaujiSubParser, SingleEpisodes) {
    ExpectCases({
        // The Latin tag in any case still gives the Chinese group name; text after the
        // language field is ignored.
        {"[kitaujisub] Harezora no Uta [03v2][webrip][hevc_aacX2][CHT_JP].mp4",
         {.Title = "Harezora no Uta",
          .Episode = "3",
          .Version = 2,
          .Group = "北宇治字幕组",
          .Language = EnumLanguage::JpTc,
          .SubtitleType = EnumSubtitleType::None,
          .VideoCodec = "HEVC",
          .AudioCodec = "AAC"}},
        // The source field is not read.
        {"[北宇治字幕组] 晴空之歌 [03][BDRip][HEVC_AAC][简日内嵌]",
         {.Episode = "3",
          .Language = EnumLanguage::JpSc,
          .SubtitleType = EnumSubtitleType::Embedded,
          .Source = "WebRip"}},
        // Leading text before the tag is skipped but stays in the origin title.
        {"【招募】[北宇治字幕组] 晴空之歌 [03][WebRip][HEVC_AAC][CHS]",
         {.Title = "晴空之歌",
          .Group = "北宇治字幕组",
          .OriginTitle = "【招募】[北宇治字幕组] 晴空之歌 [03][WebRip][HEVC_AAC][CHS]"}},
        {"[北宇治字幕组] 晴空之歌 剧场版 [01][WebRip][HEVC_AAC][简繁日內封]",
         {.MediaType = EnumMediaType::Movie,
          .Title = "晴空之歌 剧场版",
          .Episode = "1",
          .Language = EnumLanguage::JpScTc,
          .SubtitleType = EnumSubtitleType::Muxed}},
        // Full-width digits fit the pattern but are no number.
        {"[北宇治字幕组] 晴空之歌 [０３v２][WebRip][HEVC_AAC][CHS]", {.Episode = "-", .Version = 1}},
    });
}

// CHS_JP and CHT_JP are tested before the plain codes they contain.
TEST(KitaujiSubParser, JoinedLanguageCodes) {
    const std::vector<Case> cases = {
        {"[KitaujiSub] Harezora no Uta [02][WebRip][HEVC_AAC][CHS_JP]", {.Language = EnumLanguage::JpSc}},
        {"[KitaujiSub] Harezora no Uta [02][WebRip][HEVC_AAC][CHT_JP]", {.Language = EnumLanguage::JpTc}},
        {"[KitaujiSub] Harezora no Uta [02][WebRip][HEVC_AAC][CHS]", {.Language = EnumLanguage::Sc}},
        {"[KitaujiSub] Harezora no Uta [02][WebRip][HEVC_AAC][cht_jp]", {.Language = EnumLanguage::JpTc}},
    };
    for (auto c : cases) {
        c.Want.SubtitleType = EnumSubtitleType::None;
        ExpectParse(c.Title, c.Want);
    }
}

TEST(KitaujiSubParser, Batches) {
    ExpectCases({
        {"[北宇治字幕组] 晴空之歌 / Harezora no Uta [01-13 修正合集][WebRip][HEVC_AAC][CHT_JP]",
         {.MediaType = EnumMediaType::MultipleEpisode,
          .Title = "晴空之歌 / Harezora no Uta",
          .Episode = "-",
          .Version = 1,
          .StartEpisode = 1,
          .EndEpisode = 13,
          .Group = "北宇治字幕组",
          .Language = EnumLanguage::JpTc,
          .SubtitleType = EnumSubtitleType::None,
          .Resolution = EnumResolution::R1080P,
          .Source = "WebRip",
          .VideoCodec = "HEVC",
          .AudioCodec = "AAC",
          .ColorBitDepth = -1}},
        {"[北宇治字幕组] 晴空之歌 [01-13END][BDRip][HEVC_AAC][简繁日内封]",
         {.MediaType = EnumMediaType::MultipleEpisode,
          .StartEpisode = 1,
          .EndEpisode = 13,
          .Language = EnumLanguage::JpScTc,
          .SubtitleType = EnumSubtitleType::Muxed}},
        // A batch of a film stays a batch.
        {"[北宇治字幕组] 晴空之歌 剧场版 [01-02][WebRip][HEVC_AAC][简体内嵌]",
         {.MediaType = EnumMediaType::MultipleEpisode, .StartEpisode = 1, .EndEpisode = 2}},
        // Range digits that are no number read as 0.
        {"[KitaujiSub] Harezora no Uta [０１-１３][WebRip][HEVC_AAC][CHS]",
         {.MediaType = EnumMediaType::MultipleEpisode, .StartEpisode = 0, .EndEpisode = 0}},
    });
}

TEST(KitaujiSubParser, OtherShapesAreNotKitaujiSub) {
    for (const char* title : {
             // The batch field takes no x2, and the episode field takes no range.
             "[北宇治字幕组] 晴空之歌 / Harezora no Uta [01-13 修正合集][WebRip][HEVC_AACx2][简繁日内封]",
             "[KitaujiSub] Title [12.5][WebRip][HEVC_AAC][CHS]",
             // Traditional 組 in the tag.
             "[北宇治字幕組] 晴空之歌 [03][WebRip][HEVC_AAC][CHT_JP]",
             // Fields in other places than the group's usual order.
             "[北宇治字幕组] 晴空之歌 [03][WebRip][1080p][HEVC_AAC][简繁日内封]",
             "[北宇治字幕组] 晴空之歌 [03][WebRip][AVC_AAC][简繁日内封]",
             "[北宇治字幕组] 晴空之歌 [03][WebRip][HEVC_AAC]",
             "[北宇治字幕组] 晴空之歌 [03][WebRip][HEVC_AAC][]",
             "[北宇治字幕组][晴空之歌][03][WebRip][HEVC_AAC][CHS]",
         }) {
        ExpectNotGroup(title, "北宇治字幕组");
    }
}

TEST(KitaujiSubParser, PriorityOrder) {
    // A partner in the tag is no KitaujiSub tag; such a joint release in LoliHouse's shape
    // goes to LoliHouse, whose alias rules rename the partner.
    ExpectParse("[KitaujiSub&LoliHouse] Harezora no Uta - 01 [WebRip 1080p HEVC-10bit AAC][简繁内封字幕]",
                {.Title = "Harezora no Uta", .Episode = "1", .Group = "北宇治字幕组&LoliHouse"});
    ExpectNoResult("[北宇治字幕组&LoliHouse] 晴空之歌 [01][WebRip][HEVC_AAC][简繁日内封]");
}

}  // namespace
}  // namespace KestrinTest
