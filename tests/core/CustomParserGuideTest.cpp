// The guide to custom parsers (docs/custom-parsers.md): its example parser, built and asked as
// the guide shows, with the answers the guide gives, and the guide's statements about the
// pattern dialect. The guide's code blocks are copied from this file, and a test checks that
// every one of them still stands here word for word.
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string_view>

#include "core/BaseParser.h"
#include "core/Errors.h"
#include "core/Kestrin.h"
#include "core/patterns/Regex.h"
#include "support/HostileTitles.h"
#include "support/TestSupport.h"

using namespace Orvane::Kestrin;        // Kestrin, ParserOptions, KestrinError
using namespace Orvane::Kestrin::Core;  // BaseParser, ResultRecipe, Regex, ParseResult, the enumerations

namespace {

// The releases of a fansub group, HarborSub (also written "Harbor Sub"):
//   [HarborSub] Sky Lantern - 12v2 [WebRip 1080p HEVC-10bit AAC][简繁内封]
//   [HarborSub][Movie] Sky Lantern [BDRip 2160p x265-10bit FLAC][CHS]
//   [HarborSub] Sky Lantern [01-12][WebRip 1080p AVC AAC][简日内嵌]
class HarborSubParser final : public BaseParser {
public:
    // The titles name the source (WebRip, BDRip): the results report it as captured.
    HarborSubParser() : BaseParser(ResultRecipe{.SourceAsCaptured = true}) {
        // Language and subtitle words of the group's own, besides the shared ones (简繁, 内封 ...).
        SetKeywords({
            {u"简中", EnumLanguage::Sc, {}},
            {u"繁中", EnumLanguage::Tc, {}},
            {u"硬字幕", {}, EnumSubtitleType::Embedded},
        });
        // The other spelling of the group's name, rewritten in every result's Group.
        AddGroupName(std::make_shared<const Regex>(uR"(Harbor[\s_]Sub)"), u"HarborSub");
        // Previews are not episodes: a title this matches is declined.
        ExcludePatterns = {CompileOwned(uR"(\bPreview\b)")};
        // Batches: a range of episodes in a bracketed field.
        MultiplePatterns = {CompileOwned(
            uR"(^\[(?<group>[^\[\]]*Harbor[\s_]?Sub)\]\s*(?<title>[^\[\]]+?)\s*\[(?<start>\d+)-(?<end>\d+)\])"
            uR"(\[(?<source>[a-z]+Rip)\s+(?<resolution>\d+p)\s+(?<vCodec>AVC|HEVC|x26[45])(?:-(?<rate>\d+)bit)?)"
            uR"((?:\s+(?<aCodec>AAC|FLAC))?\]\[(?<lang>[^\[\]]+)\]$)")};
        // Episodes and films: an episode number (and version) after " - ", or none.
        SinglePatterns = {CompileOwned(
            uR"(^\[(?<group>[^\[\]]*Harbor[\s_]?Sub)\](?:\[(?<mediaType>Movie|OVA)\])?\s*(?<title>[^\[\]]+?))"
            uR"((?:\s+-\s+(?<episode>\d+(?:\.\d+)?)(?:v(?<version>\d+))?)?\s*)"
            uR"(\[(?<source>[a-z]+Rip)\s+(?<resolution>\d+p|\d+x\d+)\s+(?<vCodec>AVC|HEVC|x26[45])(?:-(?<rate>\d+)bit)?)"
            uR"((?:\s+(?<aCodec>AAC|FLAC))?\]\[(?<lang>[^\[\]]+)\]$)")};
    }

    std::u16string_view GroupName() const override { return u"HarborSub"; }
    EnumGroupType GroupType() const override { return EnumGroupType::Translation; }
};

// clang-format off
// The built-in parsers first, then HarborSub's: the first parser that recognises a title
// answers. A facade is only read once built, so one serves the whole program, from any thread.
const Kestrin& WithHarborSub() {
    static const Kestrin facade([](ParserOptions& options) {
        options.CustomParsers->push_back(std::make_shared<const HarborSubParser>());
    });
    return facade;
}
// clang-format on

}  // namespace

using namespace KestrinTest;

TEST(CustomParserGuide, TheExampleParserAnswersOneTitle) {
    const std::unique_ptr<ParseResult> result =
        WithHarborSub().Parse(u"[HarborSub] Sky Lantern - 12v2 [WebRip 1080p HEVC-10bit AAC][简繁内封]");
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->Title, u"Sky Lantern");
    EXPECT_EQ(result->Episode->ToString(), "12");
    EXPECT_EQ(result->Version, 2);
    EXPECT_EQ(result->Language, EnumLanguage::ScTc);
    EXPECT_EQ(result->SubtitleType, EnumSubtitleType::Muxed);
}

TEST(CustomParserGuide, TheExampleParserGivesTheAnswersOfTheGuidesTable) {
    // The rows of the guide's table of answers, every field of it.
    // clang-format off
    const std::vector<Case> rows = {
        {"[HarborSub] Sky Lantern - 12v2 [WebRip 1080p HEVC-10bit AAC][简繁内封]",
         {.MediaType = EnumMediaType::SingleEpisode, .Title = "Sky Lantern", .Episode = "12", .Version = 2,
          .StartEpisode = kAbsent, .EndEpisode = kAbsent, .Group = "HarborSub", .GroupType = EnumGroupType::Translation,
          .Language = EnumLanguage::ScTc, .SubtitleType = EnumSubtitleType::Muxed, .Resolution = EnumResolution::R1080P,
          .Source = "WebRip", .WebSource = "", .VideoCodec = "HEVC", .AudioCodec = "AAC", .ColorBitDepth = 10}},
        {"[Harbor Sub] Sky Lantern - 12.5 [WebRip 1920x1080 x264][简中硬字幕]",
         {.MediaType = EnumMediaType::SingleEpisode, .Title = "Sky Lantern", .Episode = "12.5", .Version = 1,
          .StartEpisode = kAbsent, .EndEpisode = kAbsent, .Group = "HarborSub", .GroupType = EnumGroupType::Translation,
          .Language = EnumLanguage::Sc, .SubtitleType = EnumSubtitleType::Embedded, .Resolution = EnumResolution::R1080P,
          .Source = "WebRip", .WebSource = "", .VideoCodec = "AVC", .AudioCodec = "", .ColorBitDepth = -1}},
        {"[HarborSub][Movie] Sky Lantern [BDRip 2160p x265-10bit FLAC][CHS]",
         {.MediaType = EnumMediaType::Movie, .Title = "Sky Lantern", .Episode = "-", .Version = 1,
          .StartEpisode = kAbsent, .EndEpisode = kAbsent, .Group = "HarborSub", .GroupType = EnumGroupType::Translation,
          .Language = EnumLanguage::Sc, .SubtitleType = EnumSubtitleType::None, .Resolution = EnumResolution::R4K,
          .Source = "BDRip", .WebSource = "", .VideoCodec = "HEVC", .AudioCodec = "FLAC", .ColorBitDepth = 10}},
        {"[HarborSub] Sky Lantern [01-12][WebRip 1080p AVC AAC][简日内嵌]",
         {.MediaType = EnumMediaType::MultipleEpisode, .Title = "Sky Lantern", .Episode = "-", .Version = 1,
          .StartEpisode = 1, .EndEpisode = 12, .Group = "HarborSub", .GroupType = EnumGroupType::Translation,
          .Language = EnumLanguage::JpSc, .SubtitleType = EnumSubtitleType::Embedded, .Resolution = EnumResolution::R1080P,
          .Source = "WebRip", .WebSource = "", .VideoCodec = "AVC", .AudioCodec = "AAC", .ColorBitDepth = -1}},
        {"[DMG&HarborSub] Sky Lantern - 03 [WebRip 720p AVC AAC][简繁日内封]",
         {.MediaType = EnumMediaType::SingleEpisode, .Title = "Sky Lantern", .Episode = "3", .Version = 1,
          .StartEpisode = kAbsent, .EndEpisode = kAbsent, .Group = "动漫国字幕组&HarborSub",
          .GroupType = EnumGroupType::Translation, .Language = EnumLanguage::JpScTc,
          .SubtitleType = EnumSubtitleType::Muxed, .Resolution = EnumResolution::R720P, .Source = "WebRip",
          .WebSource = "", .VideoCodec = "AVC", .AudioCodec = "AAC", .ColorBitDepth = -1}},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Title);
        const auto result = WithHarborSub().Parse(U(row.Title));
        ASSERT_NE(result, nullptr);
        ExpectResult(*result, row.Want);
        EXPECT_EQ(S(result->OriginTitle), row.Title);
    }
    // Declined by the exclusion, and where no pattern matches.
    EXPECT_EQ(WithHarborSub().Parse(u"[HarborSub] Sky Lantern - 13 Preview [WebRip 1080p HEVC AAC][简繁内封]"),
              nullptr);
    EXPECT_EQ(WithHarborSub().Parse(u"[HarborSub] Sky Lantern - 13 [简繁内封]"), nullptr);
    // A resolution whose number passes 32 bits fails the parse, in either form.
    for (const char* title : {"[HarborSub] Sky Lantern - 12 [WebRip 99999999999p HEVC AAC][简繁内封]",
                              "[HarborSub] Sky Lantern - 12 [WebRip 1920x99999999999 HEVC AAC][简繁内封]",
                              "[HarborSub] Sky Lantern - 12 [WebRip 99999999999x1080 HEVC AAC][简繁内封]"}) {
        EXPECT_EQ(FailureMessage<OverflowError>([&] { return WithHarborSub().Parse(U(title)); }),
                  "Value was either too large or too small for an Int32.")
            << title;
    }
    // Asked on its own, the parser trims the title as the facade does.
    const HarborSubParser alone;
    const auto [result, recognised] = alone.TryMatch(u"  [HarborSub] Sky Lantern - 07 [WebRip 720p AVC][简繁内封] ");
    ASSERT_TRUE(recognised);
    EXPECT_EQ(S(result->OriginTitle), "[HarborSub] Sky Lantern - 07 [WebRip 720p AVC][简繁内封]");
    EXPECT_EQ(result->Resolution, EnumResolution::R720P);
}

namespace {

// What a custom parser of the one pattern answers for the title: its Title, or "(none)", or the
// message of the error that building the parser or parsing gives.
std::string TitleOf(std::u16string_view pattern, std::u16string_view title) {
    try {
        const Kestrin facade([&](ParserOptions& o) {
            o.UseDefaultParsers = false;
            o.CustomParsers->push_back(std::make_shared<const OnePatternParser>(pattern));
        });
        const auto result = facade.Parse(title);
        return result ? S(result->Title) : "(none)";
    } catch (const KestrinError& e) {
        return e.what();
    }
}

}  // namespace

TEST(CustomParserGuide, TheDialectAsTheGuideDescribesIt) {
    struct Row {
        const char16_t* pattern;
        const char16_t* title;
        const char* answer;
    };
    const Row rows[] = {
        // Caseless, with the Unicode case equivalents of every letter.
        {u"(?<title>sky lantern)", u"SKY LANTERN", "SKY LANTERN"},
        {u"(?<title>été)", u"ÉTÉ", "ÉTÉ"},
        {u"(?<title>σ+)", u"Σσς", "Σσς"},
        {u"(?<title>k)", u"\u212A", "\u212A"},  // the Kelvin sign is a K
        {u"(?<title>[a-z]+)", u"ÉTÉ", "T"},     // a range holds the equivalents of its members only
        // ... but a property tests the unit itself.
        {u"(?<title>\\p{Lu})", u"a", "(none)"},
        // Inline options are refused: matching is caseless already.
        {u"(?i)(?<title>x)", u"x", "Pattern construct not supported at offset 1: (?i)(?<title>x)"},
        // Unicode classes.
        {u"(?<title>\\d+)", u"１２", "１２"},
        {u"(?<title>a\\sb)", u"a\u3000b", "a\u3000b"},
        {u"(?<title>\\w+)", u"・葬送のフリーレン・", "葬送のフリーレン"},
        {u"(?<title>\\p{P}+)", u"x【】", "【】"},
        // A script name follows the engine's script extensions.
        {u"(?<title>[\\p{Han}]+)", u"【字幕组】", "【字幕组】"},
        {u"(?<title>\\p{Hiragana}+)", u"らーめん", "らーめん"},
        {u"(?<title>\\p{sc=Han}+)", u"【字幕组】", "字幕组"},  // the script alone
        // Back-references are refused.
        {u"(?<title>a)\\1", u"aa", "Pattern construct not supported at offset 11: (?<title>a)\\1"},
    };
    for (const auto& row : rows) EXPECT_EQ(TitleOf(row.pattern, row.title), row.answer) << S(row.pattern);
}

TEST(CustomParserGuide, NestingIsRefusedAtTheDepthsOfTheGuidesTable) {
    using Orvane::Kestrin::HostileTitles::Times;
    const std::string nested = "parentheses are too deeply nested";
    const std::string nestedMetered = "parentheses are too deeply nested in the form that bounds its work";
    // `depth` groups opened by `open` and closed by `close` around `inner`.
    auto levels = [](std::u16string_view open, std::u16string_view inner, std::u16string_view close) {
        return [=](size_t depth) { return Times(open, depth) + std::u16string(inner) + Times(close, depth); };
    };
    struct Row {
        const char* kind;
        std::function<std::u16string(size_t)> pattern;
        size_t refusedFrom;  // the first depth refused; one shallower is built
        std::string message;
    };
    const Row rows[] = {
        {"capturing groups", levels(u"(", u"a", u")"), 251, nested},
        {"named groups", levels(u"(?<title>", u"a", u")"), 251, nested},
        {"non-capturing groups", levels(u"(?:", u"a", u")"), 251, nested},
        {"repeated groups", levels(u"(?:", u"a", u")+"), 251, nested},
        {"look-aheads", levels(u"(?=", u"a", u")"), 251, nested},
        {"negative look-aheads", levels(u"(?!", u"a", u")"), 251, nested},
        {"look-behinds", levels(u"(?<=", u"a", u")"), 251, nested},
        {"negative look-behinds", levels(u"(?<!", u"a", u")"), 251, nested},
        {"atomic groups", levels(u"(?>", u"a", u")"), 126, nestedMetered},
        {"groups repeated {0}", levels(u"(?:", u"a", u"){0}"), 126, nested},
        {"repeated look-aheads", levels(u"(?=", u"a", u")?"), 126, nested},
        {"a repeated look-behind inside groups", levels(u"(", u"(?<=a)?", u")"), 249, nested},
        {"groups repeated possessively", levels(u"(?:", u"a", u")*+"), 84, nestedMetered},
        {"\\b inside groups", levels(u"(", u"\\ba", u")"), 249, nested},
        {"\\B inside groups", levels(u"(", u"\\Ba", u")"), 249, nested},
        {"\\Z inside groups", levels(u"(", u"a\\Z", u")"), 250, nested},
        {"\\Z? inside groups", levels(u"(", u"a\\Z?", u")"), 249, nested},
        // The weights add up along the nesting: 100 atomic groups inside 50 others, 50 groups
        // repeated possessively inside 100 others.
        {"atomic groups inside groups",
         [](size_t depth) { return Times(u"(", depth - 100) + Times(u"(?>", 100) + u"a" + Times(u")", depth); }, 151,
         nestedMetered},
        {"groups repeated possessively inside groups",
         [](size_t depth) {
             return Times(u"(", depth - 50) + Times(u"(?:", 50) + u"a" + Times(u")*+", 50) + Times(u")", depth - 50);
         },
         151, nestedMetered},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.kind);
        const std::u16string deepest = row.pattern(row.refusedFrom - 1), refused = row.pattern(row.refusedFrom);
        EXPECT_NO_THROW(Regex built(deepest));
        const std::string failure = FailureMessage<KestrinError>([&] { const Regex built(refused); });
        EXPECT_EQ(failure, "Invalid pattern '" + S(refused) + "': " + row.message);
    }
}

TEST(CustomParserGuide, TheGuidesCodeIsThisFilesCode) {
    auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        EXPECT_TRUE(in) << path;
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    const std::string guide = read(KESTRIN_SOURCE_DIR "/docs/custom-parsers.md");
    const std::string source = read(KESTRIN_SOURCE_DIR "/tests/core/CustomParserGuideTest.cpp");
    size_t blocks = 0;
    for (size_t at = guide.find("```cpp\n"); at != std::string::npos; at = guide.find("```cpp\n", at)) {
        at += 7;
        const size_t end = guide.find("```\n", at);
        ASSERT_NE(end, std::string::npos);
        const std::string block = guide.substr(at, end - at);
        EXPECT_NE(source.find(block), std::string::npos) << "not in the test:\n" << block;
        ++blocks;
        at = end;
    }
    EXPECT_GT(blocks, 0u);
}
