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
#include "support/TestSupport.h"

using namespace KestrinTest;
using Orvane::Kestrin::Patterns::CaseEquivalents;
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
    const std::u16string as(100, u'a');
    std::u16string spaced;
    for (int k = 0; k < 50; ++k) spaced += u"a ";
    std::u16string boundaries = u"(?:", firstAlternatives;
    for (int k = 0; k < 40; ++k) boundaries += u"\\b";
    boundaries += u".)+!";
    for (int k = 0; k < 200; ++k) firstAlternatives += u"(?:(?=a)|b)";
    // Runs of pieces after a callout that charges for being passed, which a scan that gives back
    // from every position passes again each time: one after the scan, one in every alternative.
    const std::u16string longRun = u"a*" + std::u16string(50, u'a') + u"!";
    std::u16string runAlternatives = u"a*(?:";
    for (int k = 0; k < 10; ++k) runAlternatives += (k ? u"|" : u"") + std::u16string(40, u'a') + u"!";
    runAlternatives += u")";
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
        {longRun, as},
        {runAlternatives, as},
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

// A piece of a generated pattern: its text in the dialect and what it matches, to build
// subjects from.
struct Piece {
    enum class Kind { Unit, Sequence, Alternation, Repeat, Wrapper, ZeroWidth };
    Kind kind = Kind::Unit;
    std::u16string text;
    std::vector<std::u16string> examples;  // Unit: texts it matches, one taken per subject
    std::vector<Piece> parts;              // Sequence, Alternation; Repeat and Wrapper: one;
                                           // ZeroWidth: the body of a positive look-behind
    size_t min = 0, max = 0;               // Repeat
};

std::u16string Hex4(char16_t c) {
    std::u16string out = u"\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out.push_back(static_cast<char16_t>(Text::kHexDigits[(c >> shift) & 0xF]));
    return out;
}

// Builds random patterns from every construct of the dialect, and subjects from their pieces.
class PatternMaker {
public:
    explicit PatternMaker(uint32_t seed) : rng_(seed) {}

    Piece Pattern() {
        groups_ = 0;
        largeCount_ = false;
        Piece top = Sequence(0);
        // Often a run of identical units or classes first, the shape the engine's start-of-match
        // search is most sensitive to.
        if (Chance(35)) top.parts.insert(top.parts.begin(), Run());
        // Now and then a long run of look-aheads, which the metered form splits by callouts that
        // pay ahead, or more capturing groups than a callout is charged nothing for.
        if (Chance(3)) top.parts.insert(top.parts.begin() + Below(top.parts.size() + 1), LookAheads());
        if (Chance(3)) top.parts.insert(top.parts.begin() + Below(top.parts.size() + 1), OptionalGroups());
        if (Chance(8)) top.parts.insert(top.parts.begin() + Below(top.parts.size() + 1), Repeated());
        if (Chance(15)) return Alternation({top, Sequence(1)});
        Join(top, u"");
        return top;
    }

    // Subjects for a pattern: the empty one, texts the pattern matches, the same cut right
    // after one of its pieces, with other text around them, and near misses. At most 80 units,
    // or 240 for a pattern with a large count, whose matches alone can be longer than 80.
    std::vector<std::u16string> Subjects(const Piece& pattern, size_t count) {
        std::vector<std::u16string> out{std::u16string()};
        while (out.size() < count) {
            std::u16string s;
            switch (Below(6)) {
                case 0:
                    Sample(pattern, s);
                    break;
                case 1:
                    s = Noise(1 + Below(3));
                    Sample(pattern, s);
                    break;
                case 2:
                    Sample(pattern, s);
                    s += Noise(1 + Below(3));
                    break;
                case 3:
                    Prefix(pattern, s);
                    break;
                case 4:
                    Sample(pattern, s);
                    s += Noise(Below(3));
                    Sample(pattern, s);
                    break;
                default:
                    Sample(pattern, s);
                    Mutate(s);
                    break;
            }
            if (Chance(25)) Mutate(s);
            const size_t longest = largeCount_ ? 240 : 80;
            if (s.size() > longest) s.resize(longest);
            out.push_back(std::move(s));
        }
        return out;
    }

private:
    bool Chance(int percent) { return static_cast<int>(rng_() % 100) < percent; }
    size_t Below(size_t n) { return rng_() % n; }
    template <typename T>
    const T& Pick(const std::vector<T>& from) {
        return from[Below(from.size())];
    }

    // Characters written as literals: ASCII letters (k also matches the Kelvin sign, s not the
    // long s), digits, punctuation, and letters whose case equivalents lie above U+00FF.
    static const std::vector<char16_t>& Literals() {
        static const std::vector<char16_t> list = {
            u'a', u'k', u'K', u's', u'z', u'Q', u'0', u'7', u' ', u'-', u'~', u'&', u'#', u'=', u'.', u'[', u']',
            u'(', u')', u'{', u'}', u'*', u'+', u'?', u'|', u'^', u'$', u'\\', u'_', u'/', u'\u00E9', u'\u00B5',
            u'\u00FF', u'\u00E5', u'\u0100', u'\u03C3', u'\u03A3', u'\u03C2', u'\u017F', u'\u212A', u'\u01C5',
            u'\u00DF', u'\u4E2D', u'\u3010', u'\u3011', u'\u3000', u'\u2605', u'\u0130', u'\u0131'};
        return list;
    }
    // Units that subjects are padded and mutated with.
    static const std::vector<char16_t>& NoiseUnits() {
        static const std::vector<char16_t> list = {u'a', u'A', u'k', u'\u212A', u'z', u'1', u' ', u'\t', u'-', u'[',
                                                   u']', u'.', u'_', u'\u00A0', u'\u0100', u'\u0101', u'\u4E2D',
                                                   u'\u3000', u'\u3010', u'\uFF11', u'\u017F', u'\u03A3', u'\n'};
        return list;
    }

    // A literal character as the dialect writes it: plain, escaped when it is a metacharacter
    // there, or as \uXXXX.
    static std::u16string LiteralText(char16_t c, bool asEscape) {
        if (asEscape) return Hex4(c);
        if (std::u16string_view(u"\\[](){}*+?|^$.").find(c) != std::u16string_view::npos) return {u'\\', c};
        return {c};
    }
    static std::vector<std::u16string> EquivalentTexts(char16_t c) {
        std::vector<std::u16string> out;
        for (char16_t e : CaseEquivalents(c)) out.emplace_back(1, e);
        return out;
    }

    Piece Literal() {
        const char16_t c = Pick(Literals());
        Piece p;
        p.text = LiteralText(c, Chance(15));
        p.examples = EquivalentTexts(c);
        return p;
    }

    // Four to seven identical units: literals, a counted literal or identical classes.
    Piece Run() {
        static const std::vector<char16_t> units = {u'-', u'~', u'a', u'z', u'=', u'.', u'\u4E2D', u'k', u'0'};
        const char16_t c = Pick(units);
        const size_t n = 4 + Below(4);
        Piece unit;
        unit.examples = EquivalentTexts(c);
        switch (Below(3)) {
            case 0:
                unit.text = LiteralText(c, false);
                break;
            case 1:
                unit.text = u"[" + LiteralText(c, false) + u"]";
                break;
            default: {
                Piece r;
                r.kind = Piece::Kind::Repeat;
                unit.text = LiteralText(c, false);
                r.text = unit.text + u"{" + std::u16string(1, static_cast<char16_t>(u'0' + n)) + u"}";
                r.min = r.max = n;
                r.parts = {std::move(unit)};
                return r;
            }
        }
        Piece run;
        run.kind = Piece::Kind::Sequence;
        run.parts.assign(n, unit);
        Join(run, u"");
        return run;
    }

    // A class: members, ranges and class escapes, ASCII and beyond; sometimes negated.
    Piece Class() {
        struct Member {
            std::u16string text;
            std::vector<std::u16string> examples;
        };
        static const std::vector<Member> escapes = {
            {u"\\s", {u" ", u"\t", u"\u3000", u"\u00A0", u"\u2028"}},
            {u"\\d", {u"3", u"\uFF11", u"\u0663"}},
            {u"\\w", {u"a", u"\u4E2D", u"_", u"5", u"\u00E9"}},
            {u"\\p{P}", {u"!", u"\u3010", u"-", u"_", u"["}},
            {u"\\p{L}", {u"q", u"\u00E9", u"\u4E2D", u"\u212A"}},
            {u"\\P{L}", {u"1", u" ", u"-"}},
            {u"\\p{Lu}", {u"Q", u"\u0100", u"\u03A3"}},
            {u"\\p{Nd}", {u"0", u"\uFF19", u"\u0663"}},
        };
        static const std::vector<Member> ranges = {
            {u"a-z", {u"a", u"q", u"K", u"\u212A", u"z"}},
            {u"0-9", {u"0", u"9"}},
            {u"A-F", {u"b", u"E"}},
            {u"\\u4e00-\\u9fff", {u"\u4E00", u"\u4E2D", u"\u9FFF"}},
            {u"\\u0100-\\u017f", {u"\u0100", u"\u017F", u"\u0130"}},
            {u"\u00C0-\u00FF", {u"\u00E9", u"\u00C0", u"\u0178"}},
            {u"\\-\\]", {u"-", u"]", u"\\"}},
        };
        Piece p;
        const bool negated = Chance(25);
        p.text = negated ? u"[^" : u"[";
        // Sometimes a long list of members above U+00FF, before or after the others (or alone):
        // the engine walks such a list one by one for a unit outside ASCII, and the metered form
        // weighs the class by its length.
        const size_t wide = Chance(15) ? Below(3) : 3;  // before, after, alone, or none
        if (wide == 0 || wide == 2) WideMembers(p);
        const size_t members = wide == 2 ? 0 : 1 + Below(4);
        for (size_t k = 0; k < members; ++k) {
            const Member* m;
            Member single;
            switch (Below(4)) {
                case 0:
                    m = &Pick(escapes);
                    break;
                case 1:
                    m = &Pick(ranges);
                    break;
                default: {
                    const char16_t c = Pick(Literals());
                    single.text = c == u'-' ? u"\\-" : LiteralText(c, Chance(20));
                    if (c == u'^' && !single.text.empty() && single.text[0] == u'^') single.text = u"\\^";
                    single.examples = EquivalentTexts(c);
                    m = &single;
                    break;
                }
            }
            p.text += m->text;
            p.examples.insert(p.examples.end(), m->examples.begin(), m->examples.end());
        }
        if (wide == 1) WideMembers(p);
        // Sometimes many property tests, scripts among them: the metered form weighs a class by
        // the tests it makes.
        if (Chance(8)) PropertyMembers(p);
        p.text += u"]";
        // A negated class matches what its members do not: the examples are noise then.
        if (negated) p.examples = {u"x", u"\u4E2D", u" ", u"\u0100", u"9", u"-"};
        return p;
    }

    // Six to forty members above U+00FF, units (as themselves or \uXXXX) and short ranges, with
    // the units they match added to the class's examples.
    void WideMembers(Piece& p) {
        static const std::vector<char16_t> units = {
            u'\u0101', u'\u0107', u'\u011F', u'\u0142', u'\u0151', u'\u0161', u'\u017E', u'\u0259',
            u'\u03B1', u'\u03B2', u'\u03C3', u'\u03A9', u'\u0416', u'\u0436', u'\u044F', u'\u05D0',
            u'\u0627', u'\u0E01', u'\u1E9E', u'\u2013', u'\u2022', u'\u2160', u'\u2605', u'\u3001',
            u'\u3010', u'\u3011', u'\u3042', u'\u30A2', u'\u30FC', u'\u4E00', u'\u4E2D', u'\u5B57',
            u'\u65E5', u'\u672C', u'\u8A9E', u'\uAC00', u'\uFF01', u'\uFF21', u'\uFF5E', u'\u212A'};
        const size_t n = 6 + Below(35);
        for (size_t k = 0; k < n; ++k) {
            const char16_t c = Pick(units);
            p.text += Chance(30) ? Hex4(c) : std::u16string(1, c);
            if (Chance(20)) {  // a short range from c
                const char16_t hi = static_cast<char16_t>(c + 1 + Below(6));
                p.text += u"-" + Hex4(hi);
                p.examples.emplace_back(1, hi);
            }
            p.examples.emplace_back(1, c);
        }
    }

    // Five to twelve property tests: scripts and general categories, some negated.
    void PropertyMembers(Piece& p) {
        static const std::vector<std::pair<std::u16string, std::u16string>> properties = {
            {u"\\p{Latin}", u"q"},        {u"\\p{Greek}", u"\u03B1"},   {u"\\p{Cyrillic}", u"\u0436"},
            {u"\\p{Han}", u"\u4E2D"},     {u"\\p{Hiragana}", u"\u3042"}, {u"\\p{Katakana}", u"\u30A2"},
            {u"\\p{Arabic}", u"\u0627"},  {u"\\p{Hangul}", u"\uAC00"},   {u"\\P{Latin}", u"1"},
            {u"\\p{Lu}", u"Q"},            {u"\\p{Nd}", u"7"},            {u"\\p{Zs}", u"\u3000"},
            {u"\\p{So}", u"\u2605"},       {u"\\P{L}", u"-"},
        };
        for (size_t n = 5 + Below(8); n > 0; --n) {
            const auto& property = Pick(properties);
            p.text += property.first;
            p.examples.push_back(property.second);
        }
    }

    // An escape outside a class, or any character.
    Piece ClassEscape() {
        static const std::vector<std::pair<std::u16string, std::vector<std::u16string>>> escapes = {
            {u"\\d", {u"4", u"\uFF12"}},
            {u"\\s", {u" ", u"\u3000", u"\t"}},
            {u"\\S", {u"x", u"\u4E2D", u"-"}},
            {u"\\w", {u"w", u"_", u"\u00E9"}},
            {u"\\W", {u"-", u" ", u"\u3011"}},
            {u"\\p{P}", {u"[", u"\u3010", u"!"}},
            {u"\\p{L}", {u"b", u"\u4E2D"}},
            {u"\\P{Nd}", {u"b", u" "}},
            {u"\\p{Lu}", {u"Q", u"\u00C9", u"\u0100", u"\u03A3"}},
            {u"\\P{L}", {u"1", u" ", u"-", u"\u3010"}},
            {u"\\p{Nd}", {u"7", u"\uFF17", u"\u0663"}},
            {u"\\P{P}", {u"a", u" ", u"\u4E2D"}},
            {u"\\p{S}", {u"+", u"$", u"\u2605"}},
            {u".", {u"x", u"\u4E2D", u" ", u"\u0100"}},
        };
        const auto& e = Pick(escapes);
        Piece p;
        p.text = e.first;
        p.examples = e.second;
        return p;
    }

    Piece Atom(int depth) {
        const size_t kind = Below(depth < 2 ? 10 : 7);
        if (kind < 3) return Literal();
        if (kind < 5) return Class();
        if (kind < 6) return ClassEscape();
        if (kind < 7) return Chance(20) ? Run() : Literal();
        return Group(depth + 1);
    }

    // One item: a literal, a class or an escape.
    Piece Unit() {
        const size_t kind = Below(10);
        if (kind < 5) return Literal();
        if (kind < 8) return Class();
        return ClassEscape();
    }

    // A capturing, named, non-capturing or (now and then) atomic group around a piece.
    Piece Wrap(Piece inner) {
        if (inner.kind == Piece::Kind::Sequence) Join(inner, u"");
        Piece g;
        g.kind = Piece::Kind::Wrapper;
        if (Chance(10)) {
            g.text = u"(?>" + inner.text + u")";
            g.parts = {std::move(inner)};
            return g;
        }
        switch (Below(3)) {
            case 0:
                g.text = u"(" + inner.text + u")";
                break;
            case 1:
                g.text = u"(?<g" + std::u16string(1, static_cast<char16_t>(u'0' + groups_++ % 10)) + u">" +
                         inner.text + u")";
                break;
            default:
                g.text = u"(?:" + inner.text + u")";
                break;
        }
        g.parts = {std::move(inner)};
        return g;
    }

    // A group around a sequence or an alternation.
    Piece Group(int depth) {
        // Alternatives, one of them sometimes empty.
        Piece inner = Sequence(depth);
        if (Chance(35)) {
            Piece other;
            other.kind = Piece::Kind::Sequence;
            if (!Chance(30)) other = Sequence(depth);
            inner = Alternation({std::move(inner), std::move(other)});
        }
        return Wrap(std::move(inner));
    }

    // A quantifier on a piece: optional, starred, plus or counted, greedy, lazy or possessive.
    // Unbounded repeats only on single units and on groups repeated possessively (which give
    // nothing back once repeated), so that backtracking stays small. Groups repeated
    // possessively, which the translation writes as atomic groups (the engine's machine code
    // misreports their captures otherwise), come with every quantifier and in every kind of group.
    Piece Quantified(Piece p) {
        const bool unit = p.kind == Piece::Kind::Unit;
        const size_t mode = Below(6);  // 0: lazy, 1: possessive, else greedy
        const bool possessive = mode == 1 && (unit || p.kind == Piece::Kind::Wrapper);
        Piece r;
        r.kind = Piece::Kind::Repeat;
        std::u16string q;
        switch (Below(unit || possessive ? 7 : 4)) {
            case 0:
                q = u"?", r.min = 0, r.max = 1;
                break;
            case 1:
                q = u"{0,2}", r.min = 0, r.max = 2;
                break;
            case 2:
                q = u"{2}", r.min = r.max = 2;
                break;
            case 3:
                q = u"{1,3}", r.min = 1, r.max = 3;
                break;
            case 4:
                q = u"*", r.min = 0, r.max = SIZE_MAX;
                break;
            case 5:
                q = u"+", r.min = 1, r.max = SIZE_MAX;
                break;
            default:
                q = u"{2,}", r.min = 2, r.max = SIZE_MAX;
                break;
        }
        if (mode == 0) q += u"?";
        if (possessive) q += u"+";
        r.text = p.text + q;
        r.parts = {std::move(p)};
        return r;
    }

    // A unit, or a group of one to three units, repeated by a large count, greedy, lazy or
    // possessive: the engine writes a counted group out once per copy, and the metered form
    // passes a callout in each. The group's units come without alternatives or optional parts,
    // so that a subject that fails does not backtrack through every way of taking the copies.
    Piece LargeCount() {
        struct Count {
            const char16_t* text;
            size_t min, max;
        };
        static const std::vector<Count> counts = {{u"{20}", 20, 20},     {u"{17,40}", 17, 40}, {u"{30,}", 30, SIZE_MAX},
                                                  {u"{12,24}", 12, 24}, {u"{0,25}", 0, 25},    {u"{40}", 40, 40},
                                                  {u"{16,}", 16, SIZE_MAX}};
        largeCount_ = true;
        Piece body;
        if (Chance(55)) {
            body = Unit();
        } else {
            Piece inner;
            inner.kind = Piece::Kind::Sequence;
            for (size_t k = 1 + Below(3); k > 0; --k) inner.parts.push_back(Unit());
            body = Wrap(std::move(inner));
        }
        const Count& count = Pick(counts);
        Piece r;
        r.kind = Piece::Kind::Repeat;
        r.min = count.min;
        r.max = count.max;
        r.text = body.text + count.text;
        const size_t mode = Below(6);
        if (mode == 0) r.text += u"?";
        if (mode == 1) r.text += u"+";
        r.parts = {std::move(body)};
        return r;
    }

    // A piece that matches `length` units, which a look-behind may hold: units, a unit counted
    // {n}, groups whose alternatives all have one length, and now and then a look-ahead or a
    // word boundary, which match nothing.
    Piece Fixed(size_t length, int depth) {
        Piece s;
        s.kind = Piece::Kind::Sequence;
        for (size_t left = length; left > 0;) {
            const size_t kind = Below(depth < 2 ? 10 : 7);
            if (kind == 0 && Chance(40)) {
                Piece z;
                z.kind = Piece::Kind::ZeroWidth;
                z.text = Chance(30) ? std::u16string(u"\\b") : (Chance(50) ? u"(?=" : u"(?!") + Unit().text + u")";
                s.parts.push_back(std::move(z));
            } else if (kind == 6 && left >= 2) {
                const size_t n = 2 + Below(std::min<size_t>(left, 4) - 1);
                Piece r;
                r.kind = Piece::Kind::Repeat;
                r.min = r.max = n;
                r.parts = {Unit()};
                r.text = r.parts.front().text + u"{" + std::u16string(1, static_cast<char16_t>(u'0' + n)) + u"}";
                s.parts.push_back(std::move(r));
                left -= n;
            } else if (kind >= 7) {
                const size_t n = 1 + Below(std::min<size_t>(left, 3));
                Piece inner = Fixed(n, depth + 1);
                if (Chance(60)) {
                    std::vector<Piece> branches{std::move(inner)};
                    for (size_t k = 1 + Below(2); k > 0; --k) branches.push_back(Fixed(n, depth + 1));
                    inner = Alternation(std::move(branches));
                }
                s.parts.push_back(Wrap(std::move(inner)));
                left -= n;
            } else {
                s.parts.push_back(Unit());
                --left;
            }
        }
        Join(s, u"");
        return s;
    }

    // A look-behind: of one literal or class, or of a fixed length above one (its alternatives
    // may differ in length at the top of the look-behind, as the engine allows there).
    Piece LookBehind(int depth) {
        const bool positive = Chance(50);
        Piece body;
        switch (Below(4)) {
            case 0:
                body = Chance(50) ? Literal() : Class();
                break;
            case 1:
                body = Alternation({Fixed(1 + Below(3), depth + 1), Fixed(1 + Below(3), depth + 1)});
                break;
            default:
                body = Fixed(2 + Below(4), depth + 1);
                break;
        }
        Piece z;
        z.kind = Piece::Kind::ZeroWidth;
        z.text = (positive ? u"(?<=" : u"(?<!") + body.text + u")";
        if (positive) z.parts = {std::move(body)};
        return z;
    }

    // A look-ahead whose body repeats something: a unit quantified or counted, with a unit
    // before or after it.
    Piece RepeatingLookAhead() {
        Piece body;
        body.kind = Piece::Kind::Sequence;
        body.parts.push_back(Chance(20) ? LargeCount() : Quantified(Unit()));
        if (Chance(50)) body.parts.insert(body.parts.begin(), Unit());
        if (Chance(50)) body.parts.push_back(Unit());
        Join(body, u"");
        Piece z;
        z.kind = Piece::Kind::ZeroWidth;
        z.text = (Chance(60) ? u"(?=" : u"(?!") + body.text + u")";
        return z;
    }

    // A sequence of `count` pieces, each made by `make`.
    template <typename Make>
    Piece SequenceOf(size_t count, Make&& make) {
        Piece run;
        run.kind = Piece::Kind::Sequence;
        for (size_t n = 0; n < count; ++n) run.parts.push_back(make());
        Join(run, u"");
        return run;
    }

    // Six to fourteen look-aheads of one item each.
    Piece LookAheads() {
        return SequenceOf(6 + Below(9), [&] {
            Piece z;
            z.kind = Piece::Kind::ZeroWidth;
            z.text = (Chance(50) ? u"(?=" : u"(?!") + Unit().text + u")";
            return z;
        });
    }

    // Seventeen to forty optional capturing groups of one item each.
    Piece OptionalGroups() {
        return SequenceOf(17 + Below(24), [&] {
            Piece group;
            group.kind = Piece::Kind::Wrapper;
            group.parts = {Unit()};
            group.text = u"(" + group.parts.front().text + u")";
            Piece optional;
            optional.kind = Piece::Kind::Repeat;
            optional.max = 1;
            optional.text = group.text + u"?";
            optional.parts = {std::move(group)};
            return optional;
        });
    }

    // Any one piece of the dialect on its own: an item, an assertion (the word boundaries, which
    // the translation writes as groups of look-arounds, anchors, look-arounds) or an empty group.
    Piece Single() {
        static const std::vector<std::u16string> assertions = {u"\\b", u"\\B", u"^", u"$", u"\\A", u"\\z",
                                                               u"\\Z", u"\\G", u"(?:)", u"()"};
        switch (Below(4)) {
            case 0:
                return Unit();
            case 1: {
                Piece z;
                z.kind = Piece::Kind::ZeroWidth;
                static const std::vector<std::u16string> heads = {u"(?=", u"(?!", u"(?<=", u"(?<!"};
                z.text = Pick(heads) + Unit().text + u")";
                return z;
            }
            default: {
                Piece z;
                z.kind = Piece::Kind::ZeroWidth;
                z.text = Pick(assertions);
                return z;
            }
        }
    }

    // One piece chained many times, counted, or inside a counted or repeated group with an item
    // or two: a pass through them can do work that grows with the count or the chain, which the
    // metered form must charge as it goes.
    Piece Repeated() {
        Piece one = Single();
        // Anchors cannot be quantified on their own; the engine refuses them so.
        const bool anchor = one.text == u"^" || one.text == u"$" || one.text == u"\\A" || one.text == u"\\z" ||
                            one.text == u"\\G";
        const size_t n = 2 + Below(Chance(50) ? 8 : 40);
        const std::u16string count = u"{" + Text::FromUtf8(std::to_string(n)) + u"}";
        switch (Below(4)) {
            case 0:
                return SequenceOf(8 + Below(60), [&] { return one; });
            case 1: {
                if (anchor) return SequenceOf(n, [&] { return one; });
                Piece r;
                r.kind = Piece::Kind::Repeat;
                r.min = r.max = one.kind == Piece::Kind::ZeroWidth ? 0 : n;
                r.text = one.text + count;
                r.parts = {std::move(one)};
                return r;
            }
            default: {
                // (?:PP.){n}, (?:P\w)+ and the like
                Piece inner;
                inner.kind = Piece::Kind::Sequence;
                for (size_t k = 1 + Below(3); k > 0; --k) inner.parts.push_back(one);
                if (Chance(70)) inner.parts.push_back(Chance(50) ? Unit() : Single());
                Piece group = Wrap(std::move(inner));
                static const std::vector<std::u16string> loops = {u"*", u"+", u"{0,}", u"*?", u"+?"};
                const bool counted = Chance(60);
                Piece r;
                r.kind = Piece::Kind::Repeat;
                r.min = counted ? n : 0;
                r.max = counted ? n : 3;
                r.text = group.text + (counted ? count : Pick(loops));
                r.parts = {std::move(group)};
                largeCount_ = largeCount_ || counted;
                return r;
            }
        }
    }

    // A look-around, a word boundary or an anchor; look-arounds are sometimes quantified (the
    // engine takes a look-around repeated with a minimum of zero as optional, and any other
    // as one pass).
    Piece ZeroWidth(int depth) {
        Piece z;
        z.kind = Piece::Kind::ZeroWidth;
        bool lookAround = true;
        switch (Below(8)) {
            case 0:
                z.text = u"(?!" + Sequence(depth + 1).text + u")";
                break;
            case 1:
                z.text = u"(?=" + Atom(depth + 1).text + u")";
                break;
            case 2:
            case 3:
                z = LookBehind(depth);
                break;
            case 4:
                z = RepeatingLookAhead();
                break;
            case 5:
                z.text = u"\\b";
                lookAround = false;
                break;
            case 6:
                z.text = u"\\B";
                lookAround = false;
                break;
            default:
                z.text = Chance(50) ? u"^" : u"$";
                lookAround = false;
                break;
        }
        if (lookAround && Chance(30)) {
            static const std::vector<std::u16string> quantifiers = {u"?",     u"*",     u"+",    u"{2}",
                                                                    u"{0,2}", u"{1,3}", u"{3,}", u"{0,}"};
            z.text += Pick(quantifiers);
            const size_t mode = Below(6);
            if (mode < 2) z.text += u"?";
            if (mode == 2) z.text += u"+";
        }
        return z;
    }

    Piece Sequence(int depth) {
        Piece s;
        s.kind = Piece::Kind::Sequence;
        const size_t n = 1 + Below(depth == 0 ? 5 : 3);
        for (size_t k = 0; k < n; ++k) {
            if (Chance(12)) {
                s.parts.push_back(ZeroWidth(depth));
                continue;
            }
            if (Chance(4)) {
                s.parts.push_back(LargeCount());
                continue;
            }
            Piece a = Atom(depth);
            if (a.kind != Piece::Kind::Repeat && Chance(45)) a = Quantified(std::move(a));
            s.parts.push_back(std::move(a));
        }
        Join(s, u"");
        return s;
    }

    Piece Alternation(std::vector<Piece> branches) {
        Piece a;
        a.kind = Piece::Kind::Alternation;
        a.parts = std::move(branches);
        Join(a, u"|");
        return a;
    }

    static void Join(Piece& p, std::u16string_view separator) {
        p.text.clear();
        for (size_t k = 0; k < p.parts.size(); ++k) {
            if (k > 0) p.text += separator;
            p.text += p.parts[k].text;
        }
    }

    // Appends a text that the piece matches (mostly: look-arounds and anchors are ignored, but
    // what a positive look-behind looks for is sometimes written where it stands, so that one
    // at the start of the pattern is met).
    void Sample(const Piece& p, std::u16string& out) {
        switch (p.kind) {
            case Piece::Kind::Unit:
                out += Pick(p.examples);
                break;
            case Piece::Kind::Sequence:
                for (const auto& part : p.parts) Sample(part, out);
                break;
            case Piece::Kind::Alternation:
                Sample(Pick(p.parts), out);
                break;
            case Piece::Kind::Repeat: {
                const size_t n = p.min + Below(std::min<size_t>(p.max - p.min, 3) + 1);
                for (size_t k = 0; k < n; ++k) Sample(p.parts.front(), out);
                break;
            }
            case Piece::Kind::Wrapper:
                Sample(p.parts.front(), out);
                break;
            case Piece::Kind::ZeroWidth:
                if (!p.parts.empty() && Chance(50)) Sample(p.parts.front(), out);
                break;
        }
    }

    // A text the pattern matches cut right after one of its top-level pieces.
    void Prefix(const Piece& p, std::u16string& out) {
        if (p.kind != Piece::Kind::Sequence) {
            Sample(p, out);
            return;
        }
        const size_t pieces = 1 + Below(p.parts.size());
        for (size_t k = 0; k < pieces; ++k) Sample(p.parts[k], out);
    }

    std::u16string Noise(size_t n) {
        std::u16string s;
        for (size_t k = 0; k < n; ++k) s.push_back(Pick(NoiseUnits()));
        return s;
    }

    // A near miss: one unit replaced by a neighbour, a case equivalent or noise, dropped or
    // doubled, or the text cut short.
    void Mutate(std::u16string& s) {
        if (s.empty()) {
            s = Noise(1);
            return;
        }
        const size_t at = Below(s.size());
        switch (Below(6)) {
            case 0:
                s[at] = static_cast<char16_t>(s[at] + (Chance(50) ? 1 : -1));
                break;
            case 1: {
                const auto equivalents = CaseEquivalents(s[at]);
                s[at] = Pick(std::vector<char16_t>(equivalents.begin(), equivalents.end()));
                break;
            }
            case 2:
                s[at] = Pick(NoiseUnits());
                break;
            case 3:
                s.erase(at, 1);
                break;
            case 4:
                s.insert(at, 1, s[at]);
                break;
            default:
                s.resize(at);
                break;
        }
    }

    std::mt19937 rng_;
    int groups_ = 0;
    bool largeCount_ = false;  // the pattern holds a large count (LargeCount)
};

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
    // captures; what Find spends in a session is that charge. The subjects are the random
    // patterns' own, and the same repeated to make the backtracking long.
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
            try {
                (void)library.Find(subject, session);
            } catch (const PatternMatchError&) {
                continue;  // a search too long to compare
            }
            if (session.Spent() == 0) continue;  // a short text without the pattern's hint: no search
            ++compared;
            std::string difference;
            const double ratio = static_cast<double>(visits) / static_cast<double>(session.Spent());
            worst = std::max(worst, ratio);
            if (visits > kItemsPerCharge * session.Spent())
                difference = "the interpreter visits more items than the charge allows";
            EngineMeter byInterpreter(metered.Charges), byMachine(metered.Charges);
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
