// The facade skips patterns whose required texts a title lacks; these tests hold that the
// skipping changes no answer, by comparing with the exhaustive path that runs every pattern.
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/Errors.h"
#include "core/ParserDispatch.h"
#include "core/patterns/CaseFolding.h"
#include "core/patterns/Prefilter.h"
#include "core/patterns/Regex.h"
#include "core/patterns/Utilities.h"
#include "support/ParseAgreement.h"
#include "support/TestSupport.h"
#include "support/TitleFiles.h"

using namespace KestrinTest;
using Orvane::Kestrin::Patterns::Prefilter;
using Orvane::Kestrin::Patterns::Regex;
using Orvane::Kestrin::Patterns::Session;

namespace {

namespace Agreement = Orvane::Kestrin::ParseAgreement;

// Every field of an answer, or the failure it gave.
template <typename ParseFn>
Agreement::Answer Answer(ParseFn&& parse) {
    return Agreement::Take(parse, [](const auto& result, std::string& text) { text = result ? Describe(*result) : "null"; });
}

// Parse's answer is ParseExhaustive's, unless ParseExhaustive stopped at the engine's limit: it
// also runs the patterns that the prefilter rules out, which cannot match but can hit the limit
// or spend the work budget that both share before a later pattern answers (ParseAgreement).
void ExpectSameAnswer(const Kestrin& facade, const std::u16string& title) {
    const Agreement::Answer skipping = Answer([&] { return facade.Parse(title); });
    const Agreement::Answer exhaustive = Answer([&] { return facade.ParseExhaustive(title); });
    EXPECT_TRUE(Agreement::Consistent(skipping, exhaustive))
        << S(title) << "\n  Parse: " << Agreement::Show(skipping) << "\n  ParseExhaustive: " << Agreement::Show(exhaustive);
}

std::vector<std::u16string> CorpusAndSamples() {
    return TitleFiles::ReadFolderAndFile(KESTRIN_SAMPLE_TITLES, KESTRIN_CORPUS);
}

// Titles that nearly match: the letter case changed, k spelled with the Kelvin sign, brackets
// swapped for their full-width and lenticular forms, and truncations.
std::vector<std::u16string> NearMisses(const std::u16string& title, std::mt19937& rng) {
    std::vector<std::u16string> out;
    std::u16string upper = title, lower = title, kelvin = title, brackets = title, lenticular = title;
    for (auto& c : upper)
        if (c >= u'a' && c <= u'z') c -= 32;
    for (auto& c : lower)
        if (c >= u'A' && c <= u'Z') c += 32;
    for (auto& c : kelvin)
        if (c == u'k' || c == u'K') c = u'\u212A';
    for (auto& c : brackets) c = c == u'[' ? u'\uFF3B' : c == u']' ? u'\uFF3D' : c;
    for (auto& c : lenticular) c = c == u'[' ? u'\u3010' : c == u']' ? u'\u3011' : c == u'\u3010' ? u'[' : c;
    out = {upper, lower, kelvin, brackets, lenticular};
    if (!title.empty()) {
        out.push_back(title.substr(0, rng() % title.size()));
        out.push_back(title.substr(rng() % title.size()));
        std::u16string cut = title;
        cut.erase(rng() % cut.size(), 1 + rng() % 4);
        out.push_back(cut);
    }
    return out;
}

}  // namespace

TEST(Dispatch, SkippingChangesNoAnswerOverTheCorpus) {
    auto titles = CorpusAndSamples();
    ASSERT_FALSE(titles.empty());
    for (const auto& t : titles) ExpectSameAnswer(Facade(), t);
}

TEST(Dispatch, SkippingChangesNoAnswerOnNearMisses) {
    auto titles = CorpusAndSamples();
    std::mt19937 rng(1214);
    const Kestrin traditional([](ParserOptions& o) { o.ChineseConvert = EnumChineseConvert::ToTraditional; });
    for (const auto& t : titles)
        for (const auto& variant : NearMisses(t, rng)) {
            ExpectSameAnswer(Facade(), variant);
            if (rng() % 16 == 0) ExpectSameAnswer(traditional, variant);
        }
}

TEST(Dispatch, SkippingChangesNoAnswerOnLongTitles) {
    // Titles beyond the length where metering starts, real ones padded and hostile ones: both
    // paths share one budget per parse, and where only the exhaustive one runs out of it, the
    // comparison says so explicitly (ExpectSameAnswer).
    for (const auto& [file, titles] : TitleFiles::ReadFolderByFile(KESTRIN_SAMPLE_TITLES)) {
        if (titles.empty()) continue;
        const std::u16string& t = titles.front();
        const size_t close = std::min(t.find_first_of(u"]\u3011"), t.size() - 1) + 1;
        for (std::u16string_view padding : {u" lorem ipsum", u"\u3010", u"&"}) {
            std::u16string fill;
            while (fill.size() + t.size() < 2048) fill += padding;
            fill.resize(2048 - t.size());
            ExpectSameAnswer(Facade(), t.substr(0, close) + fill + t.substr(close));
        }
    }
    std::u16string partners;
    while (partners.size() < 4090) partners += u"【a&动漫国&【【【【【【【";
    partners.resize(4090);
    ExpectSameAnswer(Facade(), partners + u"[a][1]");
}

TEST(Dispatch, SkippingAgreesOnHostileTitles) {
    // Long titles that spend the work budget: a run of digits where a LoliHouse title field
    // starts, or a VCB-Studio title with full-width digits in its tags. The exhaustive path runs
    // out of the budget on them (on patterns that Parse skips) while Parse answers: with a result,
    // or with the failure to read the full-width digits as a number. Both are consistent.
    const auto kept = TitleFiles::ReadTitleFiles(std::filesystem::path(KESTRIN_TEST_DATA) / "hostile");
    ASSERT_GE(kept.size(), 2u);
    for (const auto& [file, title] : kept) {
        SCOPED_TRACE(file.filename().string());
        ASSERT_EQ(Session::TierFor(Text::Trim(title).size()), Session::Tier::Metered);  // past the unmetered length
        ExpectSameAnswer(Facade(), title);
    }
    // And every hostile title kept beside the project, where a checkout has them.
    for (const auto& [file, title] : TitleFiles::ReadTitleFiles(KESTRIN_SHARED_HOSTILE)) {
        SCOPED_TRACE(file.filename().string());
        ExpectSameAnswer(Facade(), title);
    }
}

TEST(Dispatch, OnlyTheExhaustivePathsLimitExcusesADifferentAnswer) {
    using Kind = Agreement::Answer::Kind;
    const Agreement::Answer result{Kind::Result, "MediaType=1 Episode=12"}, other{Kind::Result, "null"},
        limit{Kind::Limit, "The title is too complex to match: the pattern engine hit its limit (match limit exceeded)."},
        format{Kind::Failure, "The episode number is not a number."}, engine{Kind::Failure, "The pattern engine failed."};
    struct Case {
        Agreement::Answer parse, exhaustive;
        bool consistent;
    };
    const std::vector<Case> cases = {
        {result, result, true},  {format, format, true},  {limit, limit, true},
        {result, limit, true},   {other, limit, true},    {format, limit, true},  // the exhaustive path did more work
        {result, other, false},  {format, engine, false}, {result, format, false},
        {limit, result, false},  {limit, format, false},  {limit, engine, false},  // Parse never does more work
    };
    for (const auto& c : cases)
        EXPECT_EQ(Agreement::Consistent(c.parse, c.exhaustive), c.consistent)
            << Agreement::Show(c.parse) << " / " << Agreement::Show(c.exhaustive);
    // The engine's other failures are no limit.
    const auto thrown = [](auto error) {
        return Agreement::Take([&]() -> std::unique_ptr<ParseResult> { throw error; },
                               [](const auto&, std::string&) {});
    };
    EXPECT_EQ(thrown(PatternMatchError(limit.text)).kind, Kind::Limit);
    EXPECT_EQ(thrown(PatternMatchError(engine.text)).kind, Kind::Failure);
    EXPECT_EQ(thrown(FormatError(format.text)).kind, Kind::Failure);
}

TEST(Dispatch, CustomParsersAreFilteredByTheirOwnPatterns) {
    // A parser built from pattern texts gets the same skipping as the built-in ones.
    class Custom final : public Core::BaseParser {
    public:
        Custom() {
            SinglePatterns = {&pattern_};
            InitMap();
        }
        std::u16string_view GroupName() const override { return u"Custom"; }
        Core::EnumGroupType GroupType() const override { return Core::EnumGroupType::Translation; }

    private:
        Regex pattern_{u"\\[Évasion\\s?Sub\\](?<title>[^\\[\\]]+)\\[(?<episode>\\d+)\\]"};
    };
    auto custom = std::make_shared<const Custom>();
    const Kestrin facade([&](ParserOptions& o) { o.CustomParsers->push_back(custom); });
    for (const char* title : {"[Évasion Sub] Show [03]", "[éVASION sub] Show [03]", "[Evasion Sub] Show [03]",
                              "[\u212Aomicat] x", "Show [03]"})
        ExpectSameAnswer(facade, U(title));
    EXPECT_NE(facade.Parse(U("[ÉVASIONSUB] Show [03]")), nullptr);
    EXPECT_EQ(facade.Parse(U("[Evasion Sub] Show [03]")), nullptr);
}

TEST(Dispatch, AParserIsPassedOverExactlyWhenNoGateOfItsPatternsIsOpen) {
    // The dispatch's test of a parser against the parser's own: the gate of one of its
    // multiple or single patterns open, over the corpus and its near misses.
    const auto& parsers = Kestrin::DefaultParsers();
    const Core::ParserDispatch dispatch(parsers);
    const Prefilter& search = dispatch.Search();
    std::mt19937 rng(77);
    size_t passedOver = 0, tested = 0;
    for (const auto& title : CorpusAndSamples())
        for (const auto& variant : NearMisses(title, rng)) {
            Prefilter::Hits hits;
            search.Scan(variant, hits);
            for (size_t k = 0; k < parsers.size(); ++k) {
                const Core::ParserGates& gates = dispatch.Gates(k);
                bool open = false;
                for (const auto* list : {&gates.Multiple, &gates.Single})
                    for (Prefilter::Gate gate : *list) open = open || search.MayMatch(gate, hits);
                ASSERT_EQ(dispatch.MayMatch(k, hits), open) << S(variant) << " / " << S(parsers[k]->GroupName());
                passedOver += !open;
                ++tested;
            }
        }
    EXPECT_GT(passedOver, tested / 2);  // most parsers are passed over for most titles
}

TEST(Dispatch, AParserWithPatternsOfDifferentTextsIsPassedOverOnlyWhenBothAreMissing) {
    // Two patterns that need different texts and share one ("Sub]"): a title with either
    // pattern's texts parses, one with only the shared text or neither does not.
    class TwoPatterns final : public Core::BaseParser {
    public:
        TwoPatterns() {
            MultiplePatterns = {&first_};
            SinglePatterns = {&second_};
            InitMap();
        }
        std::u16string_view GroupName() const override { return u"TwoPatterns"; }
        Core::EnumGroupType GroupType() const override { return Core::EnumGroupType::Translation; }

    private:
        Regex first_{u"\\[Alpha Sub\\](?<title>[^\\[\\]]+)\\[(?<episode>\\d+)-(?<episode2>\\d+)\\]"};
        Regex second_{u"\\[Omega Sub\\](?<title>[^\\[\\]]+)\\[(?<episode>\\d+)\\]"};
    };
    auto parser = std::make_shared<const TwoPatterns>();
    const Kestrin facade([&](ParserOptions& o) { o.CustomParsers->push_back(parser); });
    for (const char* title : {"[Alpha Sub] Show [01-12]", "[OMEGA SUB] Show [03]", "[Omega Sub] Show [01-12]",
                              "[Alpha Sub] Show [03]", "[Beta Sub] Show [03]", "Show [03]"})
        ExpectSameAnswer(facade, U(title));
    EXPECT_NE(facade.Parse(U("[Alpha Sub] Show [01-12]")), nullptr);
    EXPECT_NE(facade.Parse(U("[omega sub] Show [03]")), nullptr);
}

TEST(RequiredTexts, DerivedFromThePatternInCaseKeys) {
    struct Case {
        const char* pattern;
        std::vector<std::vector<std::string>> required;
    };
    const std::vector<Case> cases = {
        {"\\[ANi]x", {{"[ANI]X"}}},
        {"(?:悠哈璃羽字幕[社组]|UHA-Wing(?:S)?)", {{"UHA-WING", "悠哈璃羽字幕社", "悠哈璃羽字幕组"}}},
        {"【(?<group>(?:[^\\[\\]]+&)?豌豆字幕组(?:&[^\\[\\]]+)?)】", {{"豌豆字幕组"}}},
        {"(?<title>.+?)\\[(?<episode>\\d+)]", {}},           // only brackets and digits: not worth a search
        {"mkv|mp4", {{"MKV", "MP4"}}},                        // every alternative contributes
        {"mkv|.+", {}},                                       // an alternative without a text
        {"(?:abc)?def", {{"DEF"}}},                           // an optional piece is not required
        {"(?:abc){2}", {{"ABCABC"}}},                         // a counted repeat is spelled out
        {"(?!xyz)abc", {{"ABC"}}},                            // a lookahead consumes nothing
        {"abcd?e", {{"ABCDE", "ABCE"}}},                      // a quantifier takes the last letter only
        {"[kK\u212A]ana[xy]", {{"KANAX", "KANAY"}}},         // a class of few letters is a choice
    };
    for (const auto& c : cases) {
        Regex r(U(c.pattern));
        std::vector<std::vector<std::string>> got;
        for (const auto& choice : r.RequiredTexts()) {
            got.emplace_back();
            for (const auto& text : choice) got.back().push_back(S(text));
        }
        EXPECT_EQ(got, c.required) << c.pattern;
    }
    // Texts are written in case keys, so every case form of a pattern requires the same texts.
    Regex mixed(u"Σίγμα"), upper(u"ΣΊΓΜΑ"), lower(u"σίγμα"), latin(u"ÉCLAIR"), latinLower(u"éclair");
    EXPECT_FALSE(mixed.RequiredTexts().empty());
    EXPECT_EQ(mixed.RequiredTexts(), upper.RequiredTexts());
    EXPECT_EQ(mixed.RequiredTexts(), lower.RequiredTexts());
    EXPECT_EQ(latin.RequiredTexts(), latinLower.RequiredTexts());
}

TEST(RequiredTexts, TheSearchFindsEveryCaseEquivalent) {
    Prefilter search;
    Regex kelvin(u"Kirara"), sigma(u"σοφία"), lenticular(u"【喵萌"), longS(u"Subs");
    auto gk = search.Add(kelvin), gs = search.Add(sigma), gl = search.Add(lenticular), gls = search.Add(longS);
    search.Build();
    struct Case {
        std::u16string text;
        Prefilter::Gate gate;
        bool found;
    };
    const std::vector<Case> cases = {
        {u"[\u212Airara Fantasia]", gk, true},  // Kelvin sign for K
        {u"[kIRARA]", gk, true},
        {u"[Kirar]", gk, false},
        {u"ΣΟΦΊΑ", gs, true},
        {u"ςοφία", gs, true},  // final sigma is a case form of sigma
        {u"[喵萌", gl, false},  // brackets have no case
        {u"x【喵萌奶茶屋】", gl, true},
        {u"\u017Fubs", gls, false},  // the long s is not s in this dialect
        {u"SUBS", gls, true},
    };
    const std::vector<std::pair<Prefilter::Gate, const Regex*>> patterns = {
        {gk, &kelvin}, {gs, &sigma}, {gl, &lenticular}, {gls, &longS}};
    for (const auto& c : cases) {
        Prefilter::Hits hits;
        search.Scan(c.text, hits);
        EXPECT_EQ(search.MayMatch(c.gate, hits), c.found) << S(c.text);
        // The search never rules out a text that a pattern matches.
        for (const auto& [gate, pattern] : patterns)
            if (pattern->IsMatch(c.text)) {
                EXPECT_TRUE(search.MayMatch(gate, hits)) << S(c.text);
            }
    }
}

TEST(RequiredTexts, TheSearchAgreesWithAPlainSearchOnOverlappingTexts) {
    // Literal patterns over a small alphabet, so that texts share prefixes and suffixes and an
    // occurrence often starts inside a partial occurrence of another text: the search must find
    // exactly the texts a plain search finds, deep states and their failure links included.
    const std::u16string alphabet = u"abAB【";
    std::mt19937 rng(11);
    auto randomText = [&](size_t min, size_t max) {
        std::u16string text;
        for (size_t n = min + rng() % (max - min + 1); n > 0; --n) text.push_back(alphabet[rng() % alphabet.size()]);
        return text;
    };
    std::vector<std::unique_ptr<Regex>> patterns;
    std::vector<Prefilter::Gate> gates;
    Prefilter search;
    while (patterns.size() < 60) {
        auto pattern = std::make_unique<Regex>(randomText(3, 7));
        if (pattern->RequiredTexts().empty()) continue;  // too few selective characters
        gates.push_back(search.Add(*pattern));
        patterns.push_back(std::move(pattern));
    }
    search.Build();
    auto keys = [](std::u16string_view text) {
        std::u16string out;
        for (char16_t c : text) out.push_back(Orvane::Kestrin::Patterns::CaseKey(c));
        return out;
    };
    for (int n = 0; n < 3000; ++n) {
        const std::u16string title = randomText(0, 24);
        Prefilter::Hits hits;
        search.Scan(title, hits);
        for (size_t k = 0; k < patterns.size(); ++k) {
            bool present = true;
            for (const auto& choice : patterns[k]->RequiredTexts()) {
                bool any = false;
                for (const auto& text : choice) any = any || keys(title).find(text) != std::u16string::npos;
                present = present && any;
            }
            ASSERT_EQ(search.MayMatch(gates[k], hits), present) << S(title) << " / " << S(patterns[k]->Source());
        }
    }
}

TEST(RequiredTexts, ChoicesBeyondTheSearchTablesAreCountedAsPresent) {
    // More distinct characters than the search's class table holds: the choices that do not fit
    // are never searched for, so their patterns always run; the others are still filtered.
    std::vector<std::unique_ptr<Regex>> patterns;
    Prefilter search;
    std::vector<Prefilter::Gate> gates;
    for (char16_t k = 0; k < 200; ++k) {
        std::u16string text = {static_cast<char16_t>(0x4E00 + 2 * k), static_cast<char16_t>(0x4E01 + 2 * k)};
        patterns.push_back(std::make_unique<Regex>(text));
        gates.push_back(search.Add(*patterns.back()));
    }
    search.Build();
    EXPECT_GT(search.Counts().NotSearched, 0u);
    EXPECT_LE(search.Counts().Classes, Prefilter::MaxClasses);
    Prefilter::Hits none;
    search.Scan(u"[nothing here]", none);
    EXPECT_FALSE(search.MayMatch(gates.front(), none));
    EXPECT_TRUE(search.MayMatch(gates.back(), none));
    for (size_t k = 0; k < patterns.size(); k += 7) {
        std::u16string title = u"[x]" + patterns[k]->Source() + u"[y]";
        Prefilter::Hits hits;
        search.Scan(title, hits);
        EXPECT_TRUE(search.MayMatch(gates[k], hits)) << k;
        EXPECT_FALSE(search.MayMatch(gates[(k + 1) % 100], hits)) << k;  // one that fits, not in the title
    }
}

TEST(RequiredTexts, TheBuiltinParsersFitTheSearchTables) {
    // Every choice of the built-in list is searched for: none is beyond the tables' limits and
    // counted as present, which would run its patterns on every title.
    const auto& builtin = Kestrin::DefaultParsers();
    const Prefilter::Usage& usage = Core::ParserDispatch::For(builtin, builtin)->Search().Counts();
    EXPECT_GT(usage.Choices, 0u);
    EXPECT_LE(usage.Choices, Prefilter::Capacity);
    EXPECT_LE(usage.Classes, Prefilter::MaxClasses);
    EXPECT_LE(usage.States, Prefilter::MaxStates);
    EXPECT_EQ(usage.NotSearched, 0u);
}

TEST(RequiredTexts, ShortTextsAreScreenedByTheirHintWithTheDialectsCaseRule) {
    // Patterns with no selective text (a digit field and one letter) look for that letter in a
    // short text before running; the look must follow the same case rule as the match.
    struct Case {
        const char* pattern;
        std::u16string subject;
        bool matches;
    };
    const std::vector<Case> cases = {
        {"(?<w>\\d+)x(?<h>\\d+)", u"1920x1080", true},   {"(?<w>\\d+)x(?<h>\\d+)", u"1920X1080", true},
        {"(?<w>\\d+)x(?<h>\\d+)", u"1920\u00D71080", false}, {"(?<h>\\d+)k", u"4\u212A", true},
        {"(?<h>\\d+)k", u"4K", true},                        {"(?<h>\\d+)é", u"4É", true},
        {"(?<h>\\d+)é", u"4E", false},                        {"(?<h>\\d+)p", u"1080", false},
    };
    for (const auto& c : cases) {
        Regex r(U(c.pattern));
        EXPECT_TRUE(r.RequiredTexts().empty()) << c.pattern;
        EXPECT_EQ(r.IsMatch(c.subject), c.matches) << c.pattern << " / " << S(c.subject);
    }
}
