// Numbers the group parsers cannot read. A pattern's digit class also takes full-width digits,
// but the resolution and the written colour depth are read as 32-bit integers in ASCII digits:
// a title whose resolution or depth is no such number fails the whole parse with the reader's
// message, and when both are bad the resolution, always read first, decides it.
#include <string>
#include <string_view>
#include <vector>

#include "core/Errors.h"
#include "support/TestSupport.h"

namespace KestrinTest {
namespace {

constexpr std::string_view kOverflow{};

struct NumberFailure {
    std::string_view Parser;  // the built-in parser class whose builder fails
    std::string_view Title;
    std::string_view Unreadable;  // the text a format failure names; kOverflow for an overflow
};

// clang-format off
const std::vector<NumberFailure> kNumberFailures = {
    {"AniRawParser", "[ANi] Some Anime - 01 [１０８０P][Baha][WEB-DL][AAC AVC][CHT].mp4", "１０８０"},
    // The frame size goes to the resolution reader unchecked; the height is read first.
    {"AnkRawParser", "[ANK-Raws] Example Show (BDrip 1920x99999999999 HEVC-YUV420P10 FLAC DTS-HDMA)", kOverflow},
    {"AnkRawParser", "[ANK-Raws] Example Show (BDrip １９２０x1080 HEVC-YUV420P10 FLAC DTS-HDMA)", "１９２０"},
    {"BeanSubParser", "【豌豆字幕组】★剧场版[示例标题][简繁日][１０８０P][MKV]", "１０８０"},
    {"BeanSubParser", "[BeanSub][Example Title][movie][CHS][99999999999p][x264]", kOverflow},
    {"BillionMetaLabParser", "[Billion Meta Lab] Example Title [01][1080P][HEVC １０bit][CHS&JPN]", "１０"},
    // The episode builder reads the resolution as captured; its number failures reach the caller.
    {"ComicatParser", "[漫猫字幕组][Example Title][03][１０８０P][MP4][简体]", "１０８０"},
    {"ComicatParser", "[Comicat][Example Title][03][１０８０P][GB][MP4]", "１０８０"},
    {"DmgParser", "【动漫国字幕组】[示例标题][01][１０８０P][简体]", "１０８０"},
    {"DmgParser", "[动漫国字幕组][示例标题][01-12][99999999999P][简体]", kOverflow},
    // The resolution is read before the bit depth.
    {"FeiBanYaMaParser", "[Feibanyama] Sample Title - 01 [CR WebRip １０８０p HEVC-１０bit AAC Multi-Subs]", "１０８０"},
    {"FeiBanYaMaParser", "[沸班亚马制作组] 示例标题 - 01 [CR WebRip 1080p HEVC-１０bit AAC][CHS]", "１０"},
    {"FeiBanYaMaParser", "[Feibanyama] Sample Title - 01 [CR WebRip 1080p HEVC-99999999999bit AAC Multi-Subs]", kOverflow},
    {"FlSnowParser", "[FLsnow][Example Title][03][１０８０p]", "１０８０"},
    {"HaruhanaParser", "[拨雪寻春] 示例标题 - 01 [HEVC-１０bit 1080p][CHS_JPN]", "１０"},
    // The resolution is read before the bit depth.
    {"HaruhanaParser", "[拨雪寻春] 示例标题 - 01 [HEVC-１０bit １０８０p][CHS_JPN]", "１０８０"},
    {"HaruhanaParser", "[拨雪寻春] 示例标题 - 01 [HEVC-99999999999bit 1080p][CHS_JPN]", kOverflow},
    {"JsumParser", "[Some Series][03][BDRIP][１０８０p][H265_FLAC].mkv", "１０８０"},
    {"JsumParser", "[Some Series][BDRIP][99999999999p][H265_FLAC].mkv", kOverflow},
    {"KiraraFantasiaParser", "[Up to 21°C] Some Series - 01 (CR 1920x１０８０ HEVC AAC MKV)", "１０８０"},
    {"KiraraFantasiaParser", "[Up to 21°C] Some Series - 01 (CR 1920x99999999999 HEVC AAC MKV)", kOverflow},
    {"LoliHouseParser", "[LoliHouse] Harezora no Uta - 01 [WebRip 1080p HEVC-１０bit AAC][简繁内封字幕]", "１０"},
    {"LoliHouseParser", "[LoliHouse] Harezora no Uta - 01 [WebRip １０８０p HEVC-10bit AAC][简繁内封字幕]", "１０８０"},
    {"LoliHouseParser", "[LoliHouse] Harezora no Uta - 01 [WebRip 1080p HEVC-99999999999bit AAC][简繁内封字幕]", kOverflow},
    {"MingYSubParser", "[MingY] Sample Title [05][99999999999p][JpSc]", kOverflow},
    {"MingYSubParser", "[MingY] Sample Title [01-12][１０８０p][JpSc]", "１０８０"},
    {"Moozzi2Parser", "[Moozzi2] Harezora no Uta - 01 (BD 1920x1080 x265-１０bit Flac)", "１０"},
    // With both numbers bad, the frame size is read first.
    {"Moozzi2Parser", "[Moozzi2] Harezora no Uta - 01 (BD 1920x99999999999 x265-１０bit Flac)", kOverflow},
    {"NekoMoeParser", "[Nekomoe kissaten][Sample Title][05][99999999999p][CHS]", kOverflow},
    {"OrionOriginParser", "[猎户手抄部] Sample Title [01] [１０８０p] [简日]", "１０８０"},
    {"OrionOriginParser", "[orion origin] Sample Title [07] [99999999999p] [H265 AAC] [CHS]", kOverflow},
    {"PrejudiceStudioParser", "[Prejudice-Studio] Sample Title - 05 [Bilibili WEB-DL 1080P AVC １０bit AAC MKV][简繁内封]", "１０"},
    {"PrejudiceStudioParser", "[Prejudice-Studio] Sample Title - 05 [Bilibili WEB-DL 99999999999P AVC 8bit AAC MKV][简繁内封]", kOverflow},
    {"PrejudiceStudioParser", "[Prejudice-Studio] Sample Title [01-12][Bilibili WEB-DL 1080P AVC 99999999999bit AAC MKV][简繁内封]", kOverflow},
    {"S1YuriconParser", "[S1YURICON] Sample Title [01][１０８０p][WebRip][简日]", "１０８０"},
    {"S1YuriconParser", "[S1YURICON] Sample Title [01-12][99999999999p][WebRip][简日]", kOverflow},
    {"SakuraHanaParser", "[樱桃花字幕组]Name - 05 [１０８０p][简体]", "１０８０"},
    {"SakuraHanaParser", "[樱桃花字幕组]]Name[01-12][99999999999p WebRip][简体]", kOverflow},
    {"SakuratoParser", "[桜都字幕组] Name [03][１０８０p][简繁内封]", "１０８０"},
    {"SakuratoParser", "[Sakurato] Name [05][HEVC-１０bit 1080p AAC][简繁内封]", "１０"},
    {"SakuratoParser", "[Sakurato] Name [05][HEVC-99999999999bit 1080p AAC][简繁内封]", kOverflow},
    // Batches read the resolution strictly too.
    {"SakuratoParser", "[桜都字幕组] Name [01-12][99999999999p][简繁内封]", kOverflow},
    {"StudioGreenTeaParser", "[Studio GreenTea] Name [01][WebRip][HEVC-１０bit 1080p AAC][ASSx2]", "１０"},
    {"StudioGreenTeaParser", "[Studio GreenTea] Name [01][WebRip][HEVC-99999999999bit 1080p AAC][ASSx2]", kOverflow},
    {"StudioGreenTeaParser", "[绿茶字幕组] Name [01][WebRip][１０８０p][简体]", "１０８０"},
    {"StudioGreenTeaParser", "[Studio GreenTea] Name [01][WebRip][HEVC １０８０p AAC][ASSx2]", "１０８０"},
    {"StyhSubParser", "[霜庭云花Sub][Name][05][１０８０p][HEVC AAC][简日内嵌][WebRip]", "１０８０"},
    {"StyhSubParser", "[STYHSub][Name][05][99999999999p][WebRip][简日内嵌]", kOverflow},
    {"SweetSubParser", "[SweetSub][标题][Name][01][WebRip][1080P][AVC ８bit][简日双语]", "８"},
    {"SweetSubParser", "[SweetSub][标题][Name][01-12][WebRip][1080P][AVC 99999999999bit][简日双语]", kOverflow},
    // The resolution is read before the depth.
    {"SweetSubParser", "[SweetSub][标题][Name][01][WebRip][１０８０P][AVC ８bit][简日双语]", "１０８０"},
    {"UhaWingParser", "[UHA-WING][Name][01][1080p x265-１０bit][CHS]", "１０"},
    {"UhaWingParser", "[UHA-WING][Name][01][1080p x265-99999999999bit][CHS]", kOverflow},
    // The resolution is read before the depth.
    {"UhaWingParser", "[UHA-WING][Name][01][１０８０p x265-99999999999bit][CHS]", "１０８０"},
    {"UhaWingParser", "[UHA-Wing][Name][Movie][BDRip 1920x99999999999 x265 AAC][CHS]", kOverflow},
    {"VcbStudioParser", "[VCB-Studio] Name 99999999999-bit 1080p HEVC BDRip [MOVIE]", kOverflow},
    {"VcbStudioParser", "[VCB-Studio] Name [01][Ma10p_１０８０p][x265_flac].mkv", "１０８０"},
    // The resolution is read before the bit depth.
    {"VcbStudioParser", "[VCB-Studio] Name 99999999999-bit １０８０p HEVC BDRip [MOVIE]", "１０８０"},
};
// clang-format on

// The failure as the parser (or the facade) reports it, by kind.
template <typename Action>
std::string Failure(const NumberFailure& row, Action&& action) {
    if (row.Unreadable == kOverflow) return FailureMessage<OverflowError>(action);
    return FailureMessage<FormatError>(action);
}

std::string ExpectedMessage(const NumberFailure& row) {
    if (row.Unreadable == kOverflow) return "Value was either too large or too small for an Int32.";
    return "The input string '" + std::string(row.Unreadable) + "' was not in a correct format.";
}

// Each title fails in its group's parser: the parsers ahead of it decline it, the parser fails
// with the reader's message, and so does the facade.
TEST(NumberFailures, TheFirstUnreadableNumberFailsTheParse) {
    for (const auto& row : kNumberFailures) {
        SCOPED_TRACE(std::string(row.Parser) + ": " + std::string(row.Title));
        const std::u16string title = U(row.Title);
        bool found = false;
        for (const auto& builtin : BuiltinParsers()) {
            if (builtin.ClassName == row.Parser) {
                EXPECT_EQ(Failure(row, [&] { return builtin.Parser->TryMatch(title); }), ExpectedMessage(row));
                found = true;
                break;
            }
            EXPECT_FALSE(builtin.Parser->TryMatch(title).second) << builtin.ClassName << " answers first";
        }
        EXPECT_TRUE(found) << "no built-in parser " << row.Parser;
        EXPECT_EQ(Failure(row, [&] { return Facade().Parse(title); }), ExpectedMessage(row));
    }
}

}  // namespace
}  // namespace KestrinTest
