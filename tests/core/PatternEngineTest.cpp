// Matching through the library agrees with the pattern engine's interpreter: the machine code
// that the engine generates for a pattern must find what the interpreter finds on the same
// translated text, and every match holds the texts that the pattern requires.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/BaseParser.h"
#include "core/Errors.h"
#include "core/patterns/CaseFolding.h"
#include "core/patterns/Dialect.h"
#include "core/patterns/Regex.h"
#include "core/patterns/Utilities.h"
#include "support/EngineCounts.h"
#include "support/PatternMaker.h"
#include "support/TestSupport.h"

using namespace KestrinTest;
using Orvane::Kestrin::Patterns::CaseKey;
using Orvane::Kestrin::Patterns::Regex;
using Orvane::Kestrin::Patterns::Session;
using Orvane::Kestrin::Patterns::Translate;
using Orvane::Kestrin::Patterns::Utilities;
using Orvane::Kestrin::Patterns::kItemsPerCharge;

namespace {

// A text with every unit outside printable ASCII written as \uXXXX, for messages.
std::string Printable(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) {
        if (c >= 0x20 && c < 0x7F) {
            out.push_back(static_cast<char>(c));
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(c));
            out += escape;
        }
    }
    return out;
}

// The search of a translated text by the engine's interpreter, without callouts: its return
// code and, for a match, the offsets of every group (PCRE2_UNSET where a group took no part).
struct Interpreted {
    int rc = 0;
    std::vector<PCRE2_SIZE> offsets;
};
Interpreted Interpret(const Orvane::Kestrin::Patterns::Translation& translation, std::u16string_view subject) {
    int error = 0;
    std::unique_ptr<pcre2_code, void (*)(pcre2_code*)> code(
        Regex::CompileTranslated(translation.Pcre, error, translation.WithoutAutoPossess()), pcre2_code_free);
    if (code == nullptr) return {PCRE2_ERROR_INTERNAL, {}};
    std::unique_ptr<pcre2_match_data, void (*)(pcre2_match_data*)> data(
        pcre2_match_data_create_from_pattern(code.get(), nullptr), pcre2_match_data_free);
    const char16_t empty = 0;
    Interpreted out;
    out.rc = pcre2_match(code.get(), reinterpret_cast<PCRE2_SPTR>(subject.empty() ? &empty : subject.data()),
                         subject.size(), 0, 0, data.get(), nullptr);
    if (out.rc > 0) {
        const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data.get());
        out.offsets.assign(ov, ov + 2 * pcre2_get_ovector_count(data.get()));
    }
    return out;
}

// A pattern and a subject, with the leftmost match expected at `index`, `length` units long.
struct MatchAt {
    const char16_t* pattern;
    const char16_t* subject;
    size_t index;
    size_t length;
};

// A pattern as the library runs it every way: as one of its own patterns on a short title (the
// plain form) and on a long one (the metered form), and as a custom pattern (metered always).
struct EveryWay {
    explicit EveryWay(std::u16string_view pattern) : library(pattern, Regex::Origin::Library), custom(pattern) {}
    // The leftmost match in `subject` each way, with the name of the way.
    std::vector<std::pair<Orvane::Kestrin::Patterns::Match, const char*>> Find(std::u16string_view subject) const {
        Session plain(Session::Tier::Plain), metered(Session::Tier::Metered), own(Session::Tier::Plain);
        return {{library.Find(subject, plain), "the library"},
                {library.Find(subject, metered), "the library, metered"},
                {custom.Find(subject, own), "a custom pattern"}};
    }
    const Regex library, custom;
};

}  // namespace

TEST(PatternEngine, MatchesThatTheStartOfMatchSearchMissedAreFound) {
    // A run of four or more identical units (or classes) followed by an optional class with a
    // member above U+00FF, matched where the match ends at the end of the title, and a repeated
    // class after alternatives of different lengths: the engine's machine code, with its
    // start-of-match search, answered no match for all of these.
    const std::vector<MatchAt> cases = {
        {u"-{4}\\s?", u"----", 0, 4},
        {u"zzzzz\\s*", u"zzzzz", 0, 5},
        {u"aaaa[ \\u0100]?", u"aaaa", 0, 4},
        {u"aaaa[ \\u0100]?", u"xaaaa", 1, 4},
        {u"x?aaaa[ \\u0100]?", u"aaaa", 0, 4},
        {u"aaaa[ \\u0100]{0,2}", u"aaaa", 0, 4},
        {u"~~~~~~[\\u4e00-\\u9fff]?", u"~~~~~~", 0, 6},
        // Lazy, possessive and counted forms, negated classes and properties.
        {u"aaaa[ \\u0100]??", u"aaaa", 0, 4},
        {u"aaaa[ \\u0100]{0,2}?", u"aaaa", 0, 4},
        {u"aaaa\\s*+", u"aaaa", 0, 4},
        {u"aaaa\\S?", u"aaaa", 0, 4},
        {u"aaaa[^\\u0100]?", u"aaaa", 0, 4},
        {u"aaaa[\\p{P}]?", u"aaaa", 0, 4},
        {u"aaaa\\w?", u"aaaa", 0, 4},
        // Case folding: k also matches the Kelvin sign, µ the Greek mu in both cases.
        {u"aaaak?", u"aaaa", 0, 4},
        {u"----µ?", u"----", 0, 4},
        // The run as identical classes, in a group, after an optional piece.
        {u"[ab][ab][ab][ab]\\s?", u"abab", 0, 4},
        {u"(?<run>aaaa)\\s?", u"aaaa", 0, 4},
        {u".aaaa\\s?", u"baaaa", 0, 5},
        {u"b?中中中中\\s?", u"中中中中", 0, 4},
        // An alternative shorter than another, then a repeated class.
        {u"(?:ab|)[ca]+b", u"abc", 0, 2},
        {u"(?:a-b~|)[ca]*-", u"a-b~c", 0, 2},
        {u"(?:1b|)\\d+b", u"1b1", 0, 2},
        // A match that does not reach the end, for contrast.
        {u"aaaa[ \\u0100]?", u"aaaa\u0100b", 0, 5},
        {u"aaaa[ \\u0100]?", u"aaaab", 0, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Printable(c.pattern) + " / " + Printable(c.subject));
        const Regex pattern(c.pattern);
        const auto m = pattern.Find(c.subject);
        EXPECT_TRUE(m);
        if (m) {
            EXPECT_EQ(m.Index(), c.index);
            EXPECT_EQ(m.Length(), c.length);
        }

        // The same through a parser of a facade: the title is the match.
        const Kestrin facade([&](ParserOptions& o) {
            o.UseDefaultParsers = false;
            // The whole match reported as the title.
            o.CustomParsers->push_back(
                std::make_shared<const OnePatternParser>(u"(?<title>" + std::u16string(c.pattern) + u")"));
        });
        const auto result = facade.Parse(std::u16string_view(c.subject));
        EXPECT_NE(result, nullptr);
        if (result) {
            EXPECT_EQ(result->Title, std::u16string_view(c.subject).substr(c.index, c.length));
        }
    }
}

TEST(PatternEngine, AtomicGroupsThatMayMatchNothingGiveBackWhatPrecedesThem) {
    // A repeat before an atomic group (or a group repeated possessively) whose group may match
    // nothing must still give back: the engine's auto-possessification took such groups for
    // ones that always consume, made the repeat before them possessive, and answered no match
    // in the machine code and in the interpreter alike. The plain form, the metered form and
    // the interpreter on the translated text must all find the match; the possessive group
    // itself still gives nothing back.
    using Span = std::optional<std::pair<size_t, size_t>>;  // index and length of a match
    struct Case {
        const char16_t* pattern;
        const char16_t* subject;
        Span match;
    };
    const std::vector<Case> cases = {
        {u"a*(?:b)?+(?=a)", u"aab", Span{{0, 1}}},
        {u"a*(?:b){0,2}+(?=a)", u"aab", Span{{0, 1}}},
        {u"a*(b)?+(?=a)", u"aab", Span{{0, 1}}},
        {u"a+(?:b|c)?+a", u"aab", Span{{0, 2}}},
        {u"a*(?>(?:b)?)(?=a)", u"aab", Span{{0, 1}}},
        {u"a*(?>(?:b)*)(?=a)", u"aab", Span{{0, 1}}},
        {u"\\d*(?<n>x)?+(?=\\d)", u"12x", Span{{0, 1}}},
        {u"\\s*(?:\\s)?+(?=\\s)", u"   x", Span{{0, 2}}},
        // What the possessive group took it keeps.
        {u"a*(?:b)?+b", u"aab", std::nullopt},
        {u"a*(?:b)?+b", u"aabb", Span{{0, 4}}},
        {u"(?:ab)?+a", u"ab", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Printable(c.pattern) + " / " + Printable(c.subject));
        const std::u16string subject(c.subject);
        const Regex pattern(c.pattern);
        Session plain(Session::Tier::Plain), metered(Session::Tier::Metered);
        for (Session* session : {&plain, &metered}) {
            const auto m = pattern.Find(subject, *session);
            EXPECT_EQ(m ? Span({m.Index(), m.Length()}) : std::nullopt, c.match)
                << (session->metered ? "metered" : "plain");
        }
        const auto translation = Translate(c.pattern);
        EXPECT_TRUE(translation.AtomicGroup);
        const Interpreted interpreted = Interpret(translation, subject);
        ASSERT_TRUE(interpreted.rc > 0 || interpreted.rc == PCRE2_ERROR_NOMATCH) << interpreted.rc;
        const auto& ov = interpreted.offsets;
        EXPECT_EQ(interpreted.rc > 0 ? Span({ov[0], ov[1] - ov[0]}) : std::nullopt, c.match) << "interpreter";
    }
    // Only texts with an atomic group give up the optimisation: an escaped parenthesis, or one
    // in a class, followed by a possessive repeat is a repeated character.
    for (const char16_t* text : {u"a*(?:b)?(?=a)", u"a*\\)?+", u"a*[)]{0,2}+", u"(?=a)b", u"\\(?>"})
        EXPECT_FALSE(Translate(text).AtomicGroup) << Printable(text);
}

TEST(PatternEngine, AGroupRepeatedZeroTimesMatchesNothingAndAnchorsNothing) {
    // The engine passes over a group repeated {0} by the length of its first alternative only,
    // and took a pattern that starts with such a group, its second alternative beginning with
    // an anchor (the last alternative or not), for anchored: no match, where the group matches
    // nothing and changes nothing. In both forms, under the machine code and the interpreter,
    // the match is the "b" at 2 and the group takes no part.
    const std::u16string subject = u"xxb";
    for (const char16_t* text : {u"(?:a|^){0}(?<title>b)", u"(?>a|^){0,0}(?<title>b)", u"(?<g>a|^){0}(?<title>b)",
                                 u"(?<g>a|\\A){0}+(?<title>b)", u"(?=a|^){0}(?<title>b)", u"(?:a|\\G){0}?(?<title>b)",
                                 u"(?:(?:a|^){0}|c)(?<title>b)", u"(?<g>a|^|c){0}(?<title>b)",
                                 u"(?:ab|\\A|c|d){0}(?<title>b)"}) {
        SCOPED_TRACE(Printable(text));
        const EveryWay ways(text);
        for (const auto& [m, way] : ways.Find(subject)) {
            ASSERT_TRUE(m) << way;
            EXPECT_EQ(m.Index(), 2u) << way;
            EXPECT_EQ(m.Group(u"title").Value, u"b") << way;
            EXPECT_FALSE(m.Group(u"g").Success) << way;
        }
        for (const auto form : {Orvane::Kestrin::Patterns::TranslationForm::Plain,
                                Orvane::Kestrin::Patterns::TranslationForm::Metered}) {
            const auto translation = Translate(text, form);
            const Interpreted interpreted = Interpret(translation, subject);
            // "title", the last group, took part; "g" did not.
            ASSERT_EQ(interpreted.rc, static_cast<int>(translation.EnclosingGroup.size()));
            EXPECT_EQ(interpreted.offsets[0], 2u);
            if (translation.EnclosingGroup.size() == 3) {
                EXPECT_EQ(interpreted.offsets[2], PCRE2_UNSET);
            }
        }
    }
}

TEST(PatternEngine, ARepeatedNegatedPropertyGivesBackToTheNegatedPropertyAfterIt) {
    // Two negated properties of different categories share most characters (a digit or a space
    // is neither a letter nor punctuation), so a repeat of one must give back what the other
    // after it needs. The engine's auto-possessification takes such a pair for disjoint and makes
    // the repeat possessive, lazy and counted repeats too: with it, none of these match. Every
    // way the library runs a pattern must find the match.
    const std::vector<MatchAt> cases = {
        {u"\\P{L}*\\P{P}", u" ", 0, 1},
        {u"\\D*\\P{Lu}", u" a", 0, 2},
        {u"\\P{L}*?\\P{P}", u"1 -", 0, 1},
        {u"\\P{L}{0,5}\\P{P}", u"1 -", 0, 2},
        {u"(?<n>\\P{P}+)\\P{L}", u"12", 0, 2},
        {u"\\P{S}*\\P{L}", u"1 -", 0, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Printable(c.pattern) + " / " + Printable(c.subject));
        const std::u16string subject(c.subject);
        const EveryWay ways(c.pattern);
        for (const auto& [m, way] : ways.Find(subject)) {
            EXPECT_TRUE(m) << way;
            if (m) {
                EXPECT_EQ(std::make_pair(m.Index(), m.Length()), std::make_pair(c.index, c.length)) << way;
            }
        }
    }
}

TEST(PatternEngine, EveryRepetitionAndEveryLongPassIsCharged) {
    // A group repeated without a count, greedy, lazy or possessive, whose body holds no callout
    // of its own: the engine passes the body's items once per repetition, so unless a callout
    // is passed per repetition the items the interpreter visits outgrow the charge (the bound of
    // TheChargeBoundsTheStepsAndIsTheSameUnderBothEngines): a search that scans such a group
    // across a long title is charged a fraction of its work. The same holds for a word boundary,
    // which the engine tests as a group of four look-arounds, counted or chained, and for a pass
    // through the first alternatives of many groups, which passes none of the callouts that
    // start the others, and for runs of pieces passed again from every position a scan gives back.
    // A look-around repeated without an upper bound, in nested counts, is written inside a group
    // of its own in both forms: the engine would copy it once more than its minimum, the last
    // copy optional, and come back to each copy, for nothing, on every way through the counts.
    const std::u16string as(100, u'a');
    std::u16string spaced;
    for (int k = 0; k < 50; ++k) spaced += u"a ";
    std::u16string boundaries = u"(?:", firstAlternatives;
    for (int k = 0; k < 40; ++k) boundaries += u"\\b";
    boundaries += u".)+!";
    for (int k = 0; k < 200; ++k) firstAlternatives += u"(?:(?=a)|b)";
    // Runs of pieces after a callout that charges for being passed, which a lazy scan passes again
    // at every unit it takes: one after the scan, one in every alternative.
    const std::u16string longRun = u"a*?" + std::u16string(50, u'a') + u"!";
    std::u16string runAlternatives = u"a*?(?:";
    for (int k = 0; k < 10; ++k) runAlternatives += (k ? u"|" : u"") + std::u16string(40, u'a') + u"!";
    runAlternatives += u")";
    std::u16string marks;
    while (marks.size() < 160) marks += u"?x12\u4E2D1\u4E2D?";
    struct Case {
        std::u16string pattern;
        std::u16string subject;
    };
    const std::vector<Case> cases = {
        {u"(?:\\b{100}.)+!", spaced},
        {boundaries, spaced},
        {u"(?<title>(?:\\B{100}\\w)+)!", as},
        {u"(?:\\Z{3}a)+!", as},
        {firstAlternatives, u"a"},
        {longRun, std::u16string(400, u'a')},
        {runAlternatives, std::u16string(400, u'a')},
        {u"^(?:\\?\\S(?:\\d{0,2}[\\u4E2D?](?!\\d{17})+){1,3}){1,3}(?:K)?!", marks},
        {u"^(?:a(?<=a){2,}){1,8}!", as},
        {u"(?:a)*", as},
        {u"(a)++", as},
        {u"(?:a)*+b", as},
        {u"(?:a|b)*+c", as},
        {u"(?<g>\\u00E5|)++#", std::u16string(100, u'\u00C5')},
        {u"(?:(?=aaaa)a)*+=", as},
        {u"(?:[\\p{L}\\u0100-\\u017f])++=", as},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Printable(c.pattern).substr(0, 80));
        const StepCount steps = CountSteps(c.pattern, c.subject);
        ASSERT_TRUE(steps.rc == PCRE2_ERROR_NOMATCH || steps.rc > 0) << steps.rc;
        Session session(Session::Tier::Metered, UINT64_MAX);
        EXPECT_EQ(static_cast<bool>(Regex(c.pattern).Find(c.subject, session)), steps.rc > 0);
        EXPECT_LE(steps.visits, kItemsPerCharge * session.Spent())
            << "charge " << session.Spent() << ", items " << steps.items;
    }
}

namespace {

// Whether `text` holds `key` (in case keys) somewhere.
bool ContainsKey(std::u16string_view text, std::u16string_view key) {
    if (key.size() > text.size()) return false;
    for (size_t i = 0; i + key.size() <= text.size(); ++i) {
        size_t k = 0;
        while (k < key.size() && CaseKey(text[i + k]) == key[k]) ++k;
        if (k == key.size()) return true;
    }
    return false;
}

bool IsLimit(int rc) {
    return rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT;
}

uint32_t EnvNumber(const char* name, uint32_t fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? static_cast<uint32_t>(std::strtoul(value, nullptr, 10)) : fallback;
}

// The pattern with each \s and \d outside classes written (?:\s) and (?:\d): the same matches,
// but a run of either is left as written by the translation.
std::u16string RunItemsAsGroups(std::u16string_view text) {
    std::u16string out;
    for (size_t i = 0; i < text.size();) {
        if (text[i] == u'[') {  // a class, copied whole; a ] first in it is a member
            size_t k = i + 1;
            if (k < text.size() && text[k] == u'^') ++k;
            for (bool first = true; k < text.size() && (first || text[k] != u']'); first = false)
                k += text[k] == u'\\' ? 2 : 1;
            k = std::min(k + 1, text.size());
            out.append(text.substr(i, k - i));
            i = k;
        } else if (text[i] == u'\\' && i + 1 < text.size()) {
            const bool runItem = text[i + 1] == u's' || text[i + 1] == u'd';
            out.append(runItem ? u"(?:" + std::u16string(text.substr(i, 2)) + u")" : std::u16string(text.substr(i, 2)));
            i += 2;
        } else {
            out.push_back(text[i++]);
        }
    }
    return out;
}

// A span of a match as [begin, end), or "unset".
std::string Span(bool set, size_t begin, size_t end) {
    return set ? "[" + std::to_string(begin) + ", " + std::to_string(end) + ")" : "unset";
}

// How a match found through the library differs from the interpreter's answer (its return code
// and offsets, for a pattern of `groups` capturing groups), or empty when it does not.
std::string Difference(const Orvane::Kestrin::Patterns::Match& m, int rc, const PCRE2_SIZE* ov, int groups) {
    if ((rc > 0) != static_cast<bool>(m)) return rc > 0 ? "finds no match" : "finds a match the interpreter does not";
    if (!m) return {};
    const std::u16string_view subject = m.Subject();
    for (int g = 0; g <= groups; ++g) {
        const auto capture = m.GroupAt(g);
        const bool set = ov[2 * g] != PCRE2_UNSET;
        const size_t b = capture.Success ? static_cast<size_t>(capture.Value.data() - subject.data()) : 0;
        const size_t e = b + capture.Value.size();
        if (set != capture.Success || (set && (b != ov[2 * g] || e != ov[2 * g + 1])))
            return "captures group " + std::to_string(g) + " at " + Span(capture.Success, b, e) +
                   ", the interpreter at " + Span(set, set ? ov[2 * g] : 0, set ? ov[2 * g + 1] : 0);
    }
    return {};
}

}  // namespace

namespace {

// A pattern the engine refuses as too large: large counts of groups nested in one another copy
// the groups past the engine's size limit, a refusal where the pattern is built that the
// generator makes now and then.
bool TooLarge(const KestrinError& e) {
    return std::string(e.what()).find("regular expression is too large") != std::string::npos;
}

}  // namespace

TEST(PatternEngine, MatchesAsTheInterpreterOnRandomPatterns) {
    // Random patterns of the dialect, each over subjects made of its own pieces and near misses:
    // Find (from the start and from a later offset) gives the interpreter's match and captures,
    // whichever way the library runs the pattern (a pattern of its own in a plain session, whose
    // machine code runs the plain form, or in a metered one; a custom pattern, which always runs
    // the metered form), and each match contains one text of every choice the pattern requires.
    // The seed and the number of patterns can be set with KESTRIN_PATTERN_SEED and
    // KESTRIN_PATTERN_COUNT for a longer run.
    const uint32_t seed = EnvNumber("KESTRIN_PATTERN_SEED", 20240611);
    const uint32_t patterns = EnvNumber("KESTRIN_PATTERN_COUNT", 2000);
    constexpr size_t kSubjects = 24;
    PatternMaker maker(seed);
    std::mt19937 starts(seed);

    pcre2_match_context* context = pcre2_match_context_create(nullptr);
    ASSERT_NE(context, nullptr);
    pcre2_set_match_limit(context, Utilities::MatchLimit);
    pcre2_set_depth_limit(context, Utilities::DepthLimit);
    pcre2_set_heap_limit(context, Utilities::HeapLimitKiB);
    Session session(Session::Tier::Plain);
    // The metered searches get a session of their own each, with a budget that real patterns
    // never spend: a session's budget is drawn on by every search made in it.
    constexpr uint64_t kMeteredBudget = 50'000'000;
    size_t compared = 0, matched = 0, limited = 0, failures = 0, tooLarge = 0;
    for (uint32_t n = 0; n < patterns && failures < 10; ++n) {
        const Piece pattern = maker.Pattern();
        const std::string shown = Printable(pattern.text);
        std::unique_ptr<Regex> library, custom;
        try {
            library = std::make_unique<Regex>(pattern.text, Regex::Origin::Library);
            custom = std::make_unique<Regex>(pattern.text);
        } catch (const KestrinError& e) {
            if (TooLarge(e)) {
                ++tooLarge;
                continue;
            }
            ADD_FAILURE() << "pattern " << n << " refused: " << shown << ": " << e.what();
            ++failures;
            continue;
        }
        // The interpreter runs the pattern with each \s and \d outside classes written as a group,
        // which the translation never makes possessive: so the comparison also holds that making a
        // run of white space or digits possessive where nothing after it can take its characters
        // changes no match. It is compiled as a text that holds an atomic group, without the
        // engine's auto-possessification: that misreads a
        // possessive repeat of a group (\s{0,2}+ is (?:\s){0,2}+ here) and takes a repeat before
        // it for possessive (kCompileOptions in Regex.cpp). The reference leans on none of the
        // optimisation that the library's texts get.
        const std::u16string translated = Translate(RunItemsAsGroups(pattern.text)).Pcre;
        int error = 0;
        std::unique_ptr<pcre2_code, void (*)(pcre2_code*)> code(
            Regex::CompileTranslated(translated, error, /*atomicGroup=*/true), pcre2_code_free);
        ASSERT_NE(code, nullptr) << shown;
        std::unique_ptr<pcre2_match_data, void (*)(pcre2_match_data*)> data(
            pcre2_match_data_create_from_pattern(code.get(), nullptr), pcre2_match_data_free);
        ASSERT_NE(data, nullptr);
        const int groups = library->CaptureCount();
        ASSERT_EQ(custom->CaptureCount(), groups) << shown;

        bool differs = false;  // one failure is reported per pattern
        for (const std::u16string& subject : maker.Subjects(pattern, kSubjects)) {
            for (size_t start : {size_t{0}, subject.empty() ? size_t{0} : 1 + starts() % subject.size()}) {
                ++compared;
                const char16_t empty = 0;
                const int rc = pcre2_match(code.get(), reinterpret_cast<PCRE2_SPTR>(subject.empty() ? &empty : subject.data()),
                                           subject.size(), start, 0, data.get(), context);
                std::optional<Orvane::Kestrin::Patterns::Match> found;
                try {
                    found.emplace(library->Find(subject, session, start));
                } catch (const PatternMatchError&) {
                }
                if (!found || IsLimit(rc)) {
                    ++limited;
                    continue;
                }
                const auto& m = *found;
                ASSERT_TRUE(rc > 0 || rc == PCRE2_ERROR_NOMATCH) << shown << ": engine error " << rc;
                const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data.get());
                std::string difference = Difference(m, rc, ov, groups);
                if (!difference.empty()) difference = "the library " + difference;
                if (difference.empty()) {
                    Session metered(Session::Tier::Metered, kMeteredBudget);
                    try {
                        difference = Difference(library->Find(subject, metered, start), rc, ov, groups);
                        if (!difference.empty()) difference = "the library in a metered session " + difference;
                    } catch (const PatternMatchError&) {
                    }
                }
                if (difference.empty()) {
                    Session plain(Session::Tier::Plain, kMeteredBudget);
                    try {
                        difference = Difference(custom->Find(subject, plain, start), rc, ov, groups);
                        if (!difference.empty()) difference = "the custom pattern " + difference;
                    } catch (const PatternMatchError&) {
                    }
                }
                if (difference.empty() && m) {
                    ++matched;
                    for (const auto& choice : library->RequiredTexts()) {
                        bool found = false;
                        for (const auto& text : choice) found = found || ContainsKey(m.Value(), text);
                        if (!found) difference = "the match lacks a required text";
                    }
                }
                if (!difference.empty() && !differs) {
                    ADD_FAILURE() << difference << "\n  pattern " << n << ": " << shown << "\n  translated: "
                                  << Printable(translated) << "\n  subject: \"" << Printable(subject)
                                  << "\" from " << start;
                    differs = true;
                    ++failures;
                }
            }
        }
    }
    pcre2_match_context_free(context);
    std::printf("seed %u: %u patterns (%zu too large to compile), %zu searches (%zu matches, %zu at the engine's limit)\n",
                seed, patterns, tooLarge, compared, matched, limited);
    EXPECT_LT(limited, compared / 100) << "too few searches compared";
    EXPECT_LE(tooLarge * 1000, patterns) << "too few patterns compared";
}

TEST(PatternEngine, TheChargeBoundsTheStepsAndIsTheSameUnderBothEngines) {
    // The metered form charges each callout and each move forward; between two callouts the
    // engine passes each item of the pattern at most once, so the items the interpreter visits
    // in a search (each counted by an automatic callout) stay within the callouts charged times
    // the items of the pattern, whatever the subject. A place the engine can come back to
    // without passing a callout (an alternative, an optional piece) breaks this on patterns
    // that backtrack over it. The charge is also the same whether the metered form runs as
    // machine code or in the interpreter, so a title gets the same answer where the engine
    // cannot make machine code, and the machine code finds the interpreter's match and
    // captures; what Find spends in a session is that charge. A search reads into switch counts
    // only units it is charged for (from the first its callouts look at), at most one unit of the
    // charge each. The subjects are the random patterns' own, and the same repeated to make the
    // backtracking long.
    const uint32_t seed = EnvNumber("KESTRIN_PATTERN_SEED", 20240611) + 1;
    const uint32_t patterns = EnvNumber("KESTRIN_PATTERN_COUNT", 2000) / 2;
    PatternMaker maker(seed);
    using Code = std::unique_ptr<pcre2_code, void (*)(pcre2_code*)>;
    using Data = std::unique_ptr<pcre2_match_data, void (*)(pcre2_match_data*)>;
    std::unique_ptr<pcre2_match_context, void (*)(pcre2_match_context*)> context(pcre2_match_context_create(nullptr),
                                                                                  pcre2_match_context_free);
    ASSERT_NE(context, nullptr);
    pcre2_set_match_limit(context.get(), 1'000'000);
    pcre2_set_depth_limit(context.get(), Utilities::DepthLimit);
    pcre2_set_heap_limit(context.get(), Utilities::HeapLimitKiB);
    // The machine code gets the stack the library gives it.
    std::unique_ptr<pcre2_jit_stack, void (*)(pcre2_jit_stack*)> stack(
        pcre2_jit_stack_create(Utilities::JitStackStart, Utilities::JitStackMax, nullptr), pcre2_jit_stack_free);
    ASSERT_NE(stack, nullptr);
    pcre2_jit_stack_assign(context.get(), nullptr, stack.get());
    double worst = 0;  // the most items visited per unit charged
    size_t failures = 0, compared = 0, tooLarge = 0;
    for (uint32_t n = 0; n < patterns && failures < 5; ++n) {
        const Piece pattern = maker.Pattern();
        std::unique_ptr<Regex> built;
        try {
            built = std::make_unique<Regex>(pattern.text);
        } catch (const KestrinError& e) {
            ASSERT_TRUE(TooLarge(e)) << Printable(pattern.text) << ": " << e.what();
            ++tooLarge;
            continue;
        }
        const Regex& library = *built;
        const auto translation = Translate(pattern.text);
        const auto metered = Translate(pattern.text, Orvane::Kestrin::Patterns::TranslationForm::Metered);
        int error = 0;
        Code counted(Regex::CompileTranslated(translation.Pcre, error, translation.WithoutAutoPossess(), PCRE2_AUTO_CALLOUT),
                     pcre2_code_free);
        Code interpreted(Regex::CompileTranslated(metered.Pcre, error, metered.WithoutAutoPossess()), pcre2_code_free);
        Code machine(Regex::CompileTranslated(metered.Pcre, error, metered.WithoutAutoPossess()), pcre2_code_free);
        ASSERT_TRUE(interpreted && machine) << Printable(pattern.text);
        if (!counted) {
            // An automatic callout before every item, in every copy of a nest of counts, can make
            // the counting form larger than the engine takes.
            ++tooLarge;
            continue;
        }
        const bool jit = pcre2_jit_compile(machine.get(), PCRE2_JIT_COMPLETE) == 0;
        uint64_t items = 0;
        pcre2_callout_enumerate(counted.get(), CountCallout, &items);
        Data data(pcre2_match_data_create(Utilities::ScratchPairs + 64, nullptr), pcre2_match_data_free);
        Data machineData(pcre2_match_data_create(Utilities::ScratchPairs + 64, nullptr), pcre2_match_data_free);
        ASSERT_TRUE(data && machineData);
        std::vector<std::u16string> subjects = maker.Subjects(pattern, 8);
        for (size_t k = 1, count = subjects.size(); k < count; ++k) {
            std::u16string longer;
            while (longer.size() < 160) longer += subjects[k].empty() ? std::u16string(u"a") : subjects[k];
            subjects.push_back(std::move(longer));
        }
        for (const std::u16string& subject : subjects) {
            const char16_t empty = 0;
            const PCRE2_SPTR text = reinterpret_cast<PCRE2_SPTR>(subject.empty() ? &empty : subject.data());
            uint64_t visits = 0;
            pcre2_set_callout(context.get(), CountVisit, &visits);
            if (IsLimit(pcre2_match(counted.get(), text, subject.size(), 0, 0, data.get(), context.get())))
                continue;  // the interpreter's count is cut short
            Session session(Session::Tier::Metered, 20'000'000);
            const uint64_t countedBefore = Utilities::ThreadScratch().unitsCounted;
            try {
                (void)library.Find(subject, session);
            } catch (const PatternMatchError&) {
                continue;  // a search too long to compare
            }
            ++compared;
            std::string difference;
            const double ratio = static_cast<double>(visits) / static_cast<double>(session.Spent());
            worst = std::max(worst, ratio);
            if (visits > kItemsPerCharge * session.Spent())
                difference = "the interpreter visits more items than the charge allows";
            // The units its callouts read into switch counts are units the search is charged for.
            if (Utilities::ThreadScratch().unitsCounted - countedBefore > session.Spent())
                difference = "the search reads more units into switch counts than it is charged";
            EngineMeter byInterpreter(metered.Charges, subject, pattern.text.size()),
                byMachine(metered.Charges, subject, pattern.text.size());
            pcre2_set_callout(context.get(), ChargeCallout, &byInterpreter.session);
            const int rcInterpreted = pcre2_match(interpreted.get(), text, subject.size(), 0, 0, data.get(), context.get());
            pcre2_set_callout(context.get(), ChargeCallout, &byMachine.session);
            const int rcMachine =
                pcre2_match(machine.get(), text, subject.size(), 0, 0, machineData.get(), context.get());
            // Where the machine code runs out of stack, Find gives the limit error (not compared above).
            const bool machineRan = jit && rcMachine != PCRE2_ERROR_JIT_STACKLIMIT;
            if (!IsLimit(rcInterpreted) && !IsLimit(rcMachine) && difference.empty()) {
                if (session.Spent() != (machineRan ? byMachine.Spent() : byInterpreter.Spent()) ||
                    (machineRan && byInterpreter.Spent() != byMachine.Spent()))
                    difference = "the charges differ";
                const PCRE2_SIZE* a = pcre2_get_ovector_pointer(data.get());
                const PCRE2_SIZE* b = pcre2_get_ovector_pointer(machineData.get());
                if (machineRan && rcInterpreted != rcMachine) {
                    difference = "the metered form's machine code answers " + std::to_string(rcMachine) +
                                 ", the interpreter " + std::to_string(rcInterpreted);
                } else if (machineRan) {
                    for (int g = 0; g < rcMachine && difference.empty(); ++g)
                        if (a[2 * g] != b[2 * g] || a[2 * g + 1] != b[2 * g + 1])
                            difference = "the metered form's machine code captures group " + std::to_string(g) +
                                         " at " + Span(b[2 * g] != PCRE2_UNSET, b[2 * g], b[2 * g + 1]) +
                                         ", the interpreter at " +
                                         Span(a[2 * g] != PCRE2_UNSET, a[2 * g], a[2 * g + 1]);
                }
            }
            if (!difference.empty()) {
                ADD_FAILURE() << difference << "\n  pattern " << n << ": " << Printable(pattern.text) << "\n  subject: \""
                              << Printable(subject) << "\"\n  visits " << visits << ", items " << items << "; charged "
                              << session.Spent() << " by Find, " << byMachine.Spent()
                              << (jit ? " under the machine code, " : " by the engine (no machine code made), ")
                              << byInterpreter.Spent() << " under the interpreter";
                ++failures;
                break;
            }
        }
    }
    std::printf("seed %u: %u patterns (%zu too large to compile), %zu searches, at most %.4f items visited per unit "
                "charged\n",
                seed, patterns, tooLarge, compared, worst);
    EXPECT_LE(tooLarge * 1000, patterns) << "too few patterns compared";
}
