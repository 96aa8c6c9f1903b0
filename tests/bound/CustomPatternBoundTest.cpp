// The work bound holds for any pattern a custom parser brings, not only for the library's own,
// on titles of every length: a custom pattern always runs its metered form, every way the
// engine can come back to is charged and so is every scan, at what its item costs, so a pattern
// that backtracks without end or rescans the title ends with the limit error; the answer is the
// same with and without machine code; and a pattern whose metered form the engine cannot hold is
// refused where it is built.
// CTest stops each test of this program after a minute, so a regression fails rather than
// hangs.
#include <pthread.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/Errors.h"
#include "core/patterns/Dialect.h"
#include "core/patterns/Regex.h"
#include "core/patterns/Utilities.h"
#include "support/EngineCounts.h"
#include "support/HostileTitles.h"
#include "support/TestSupport.h"

using namespace KestrinTest;
using Orvane::Kestrin::HostileTitles::Alternatives;
using Orvane::Kestrin::HostileTitles::NestedGroups;
using Orvane::Kestrin::HostileTitles::Repeat;
using Orvane::Kestrin::HostileTitles::ScriptTests;
using Orvane::Kestrin::HostileTitles::Times;
using Orvane::Kestrin::HostileTitles::WideNegatedClass;
using Orvane::Kestrin::Patterns::kCompileCharge;
using Orvane::Kestrin::Patterns::kCompileUnitCharge;
using Orvane::Kestrin::Patterns::kDeepestNesting;
using Orvane::Kestrin::Patterns::kFacadeEntryCharge;
using Orvane::Kestrin::Patterns::kFacadeUnitCharge;
using Orvane::Kestrin::Patterns::kLongestPattern;
using Orvane::Kestrin::Patterns::kSearchCharge;
using Orvane::Kestrin::Patterns::Regex;
using Orvane::Kestrin::Patterns::Session;
using Orvane::Kestrin::Patterns::Translate;
using Orvane::Kestrin::Patterns::Utilities;

namespace {

const std::string kLimitError =
    "The title is too complex to match: the pattern engine hit its limit (match limit exceeded).";

// The texts one after the other.
std::u16string Join(std::initializer_list<std::u16string_view> parts) {
    std::u16string out;
    for (auto part : parts) out.append(part);
    return out;
}

std::string ParseWith(std::u16string_view pattern, std::u16string_view title) {
    const Kestrin facade([&](ParserOptions& o) {
        o.UseDefaultParsers = false;
        o.CustomParsers->push_back(std::make_shared<OnePatternParser>(pattern));
    });
    try {
        auto r = facade.Parse(title);
        return r ? "result" : "null";
    } catch (const std::exception& e) {
        return e.what();
    }
}

}  // namespace

TEST(CustomPatternBound, EveryWayBackIsCharged) {
    // Patterns that backtrack over alternatives, optional pieces and the fixed part of counted
    // repetitions, on subjects short enough for the interpreter to finish: the items it visits
    // (each counted by an automatic callout) stay within the callouts charged times the items of
    // the pattern. A way back that passes no callout lets the visits grow without the charge.
    struct Case {
        const char16_t* pattern;
        std::u16string subject;
    };
    const Case cases[] = {
        {u"(?:a|a){12}b", Repeat(u"a", 40)},
        {u"\\[(?<title>(?:\\w|[a-z]){12})\\]", Repeat(u"[aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", 120)},
        {u"\\[(?<title>(?:a?a?){8}a{8})\\]", Repeat(u"[aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", 120)},
        {u"(?:ab|a|b){1,12}c", Repeat(u"ab", 40)},
        {u"(?:a|b|ab){3,9}?x", Repeat(u"ab", 60)},
    };
    for (const auto& c : cases) {
        const StepCount steps = CountSteps(c.pattern, c.subject);
        ASSERT_TRUE(steps.rc == PCRE2_ERROR_NOMATCH || steps.rc > 0) << S(c.pattern) << ": " << steps.rc;
        Session metered(Session::Tier::Metered, UINT64_MAX);
        EXPECT_EQ(static_cast<bool>(Regex(c.pattern).Find(c.subject, metered)), steps.rc > 0) << S(c.pattern);
        EXPECT_LE(steps.visits, metered.Spent() / Utilities::CalloutCost * steps.items)
            << S(c.pattern) << ": charge " << metered.Spent() << ", items " << steps.items;
    }
}

TEST(CustomPatternBound, BacktrackingWithoutEndStopsAtTheBudget) {
    // Each of these backtracks over choices that no repetition of variable length follows; on a
    // long title the parse ends with the limit error.
    const std::u16string brackets = Join({u"[", Repeat(u"a", 30)});
    struct Case {
        const char16_t* pattern;
        std::u16string title;
    };
    const Case cases[] = {
        {u"(?<title>(?:a|a){22}b)", Repeat(u"a", 1100)},
        {u"\\[(?<title>(?:\\w|[a-z]){26})\\]", Repeat(brackets, 1100)},
        {u"\\[(?<title>(?:\\w|[a-z]){26})\\]", Repeat(brackets, Utilities::MaxTitleLength)},
        {u"\\[(?<title>(?:a?a?){12}a{12})\\]", Repeat(brackets, 1100)},
        {u"\\[(?<title>(?:a|a){22}b)", Repeat(Join({u"[", Repeat(u"a", 40)}), Utilities::MeteredLength + 1)},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseWith(c.pattern, c.title), kLimitError) << S(c.pattern);
}

TEST(CustomPatternBound, PatternsTooLargeToMeterAreRefusedWhereBuilt) {
    // Counted repetitions copy the callouts of their body into every copy, and a long run of
    // look-arounds gets callouts among them and around the repetitions in them; where that passes the engine's size limit, the
    // pattern is refused when it is built, not on every long title. So is a pattern of more
    // capturing groups than a callout's copy of them and the interpreter's frames allow.
    const std::string tooLarge = "regular expression is too large in the form that bounds its work";
    const std::string tooManyGroups = "it has more than 1024 capturing groups to bound its work";
    const std::pair<std::u16string, std::string> cases[] = {
        {u"\\[(?<title>(?:\\w+\\s*){1,1000})\\]", tooLarge},
        {u"(?:\\[[^\\]]+\\]\\s*){1,1120}", tooLarge},
        {u"(?:\\d+x){1,3500}", tooLarge},
        {Times(u"(?=a*)", 4000) + u"b", tooLarge},
        {u"(?<title>" + Times(u"(a)?+", 2000) + u")!", tooManyGroups},
        {Times(u"()", 1025) + u"b", tooManyGroups},
    };
    for (const auto& [text, message] : cases) {
        try {
            const Regex refused(text);
            ADD_FAILURE() << S(text).substr(0, 80) << " was accepted";
        } catch (const KestrinError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
    // A smaller repetition of the same body serves titles on both sides of the tier boundary.
    const std::u16string pattern = u"\\[(?<title>(?:\\w+\\s*){1,20})\\]";
    EXPECT_EQ(ParseWith(pattern, Join({u"[", Repeat(u"ab ", 20), u"]"})), "result");
    EXPECT_EQ(ParseWith(pattern, Join({Repeat(u"x", 1000), u"[", Repeat(u"ab ", 20), u"]"})), "result");
}

namespace {

// A small stack of a host's worker thread: the engine's compilation of a pattern nested as deep
// as it takes needs about 200 KiB of it. Under ThreadSanitizer, whose runtime keeps several
// hundred KiB of thread-local state in every thread's stack block, the thread gets 2 MiB.
#if defined(__SANITIZE_THREAD__)
#define KESTRIN_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KESTRIN_THREAD_SANITIZER 1
#endif
#endif
#ifdef KESTRIN_THREAD_SANITIZER
constexpr size_t kSmallStack = 2 * 1024 * 1024;
#else
constexpr size_t kSmallStack = 256 * 1024;
#endif

// Runs `work` on a thread of its own with a stack of `bytes`, as a host's worker thread may have.
void OnSmallStack(size_t bytes, const std::function<void()>& work) {
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, bytes), 0);
    pthread_t thread;
    auto run = [](void* arg) -> void* {
        (*static_cast<const std::function<void()>*>(arg))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&work)), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

// A run of white space, then `depth` groups nested around "a": the proof that the run gives
// nothing back enters every group.
std::u16string DeepAfterARun(size_t depth) {
    return u"\\s*" + Times(u"(", depth) + u"a" + Times(u")", depth);
}

// What building the pattern gives: "built" or the refusal's message.
std::string Built(const std::u16string& text) {
    try {
        const Regex built(text);
        return "built";
    } catch (const KestrinError& e) {
        return e.what();
    }
}

}  // namespace

TEST(CustomPatternBound, PatternsPastTheEnginesLimitsAreRefusedBeforeTheyAreRead) {
    // Groups nested deeper than the engine takes, and texts longer than the translation reads,
    // are refused before any pass that follows the nesting or rewrites the text: such a pass
    // would exhaust the stack, or take seconds, before the engine could refuse them. Nesting is
    // counted as the translation reads the text, so an escaped parenthesis or one in a class
    // opens no group.
    const std::string tooDeep = "': parentheses are too deeply nested";
    const std::string tooLong = " characters long, at most " + std::to_string(kLongestPattern) + " are read";
    // Empty groups, then a text that fills the pattern up to the longest read.
    const std::u16string full = Times(u"(?:)", (kLongestPattern - 4) / 4) + u"bcde";
    const std::u16string pad(kLongestPattern - full.size(), u'b');
    ASSERT_LE(full.size() + pad.size(), kLongestPattern);
    const std::pair<std::u16string, std::string> cases[] = {
        {DeepAfterARun(kDeepestNesting), "built"},
        {DeepAfterARun(kDeepestNesting + 1), tooDeep},
        {DeepAfterARun(6000), tooDeep},
        {DeepAfterARun(10000), tooDeep},
        {DeepAfterARun(50000), tooLong},
        {Times(u"(", 1000000), tooLong},
        {Times(u"(?:a|", 100000) + u"^" + Times(u"){0}", 100000), tooLong},
        {Times(u"(?:a|", 300) + u"^" + Times(u"){0}", 300), tooDeep},
        {u"\\s*" + Times(u"\\(", 300) + u"a" + Times(u"\\)", 300), "built"},
        {u"\\s*" + Times(u"[(]", 300) + u"a" + Times(u"[)]", 300), "built"},
        {u"\\s*" + Times(u"[](]", 300) + u"a", "built"},  // a ] first in a class is a member
        {Times(u"(?=a)", 10000) + u"b", tooLong},
        {full + pad, "built"},
        {full + pad + u"b", tooLong},
    };
    for (const auto& [text, expected] : cases) {
        const std::string got = Built(text);
        if (expected == "built") {
            EXPECT_EQ(got, "built") << S(text).substr(0, 80);
            continue;
        }
        EXPECT_EQ(got.rfind("Invalid pattern '" + S(text.substr(0, 40)), 0), 0u) << got.substr(0, 80);
        EXPECT_NE(got.find(expected), std::string::npos) << S(text).substr(0, 80) << ": " << got.substr(0, 80);
    }
    // The pattern at the longest length serves its titles.
    const Regex longest(full + pad);
    EXPECT_EQ(S(longest.Find(u"x bcde" + pad + u" y").Value()), S(u"bcde" + pad));
}

TEST(CustomPatternBound, DeepPatternsAreBuiltOrRefusedOnASmallStack) {
    // On a host's thread of 256 KiB of stack: the deepest nesting the engine takes is built and
    // compiled to machine code, and matches; deeper ones are refused.
    OnSmallStack(kSmallStack, [] {
        const Regex deepest(DeepAfterARun(kDeepestNesting));
        const auto m = deepest.Find(u"x \t a");
        EXPECT_EQ(S(m.Value()), " \t a");
        EXPECT_EQ(S(m.GroupAt(static_cast<int>(kDeepestNesting)).Value), "a");
        for (const size_t depth : {kDeepestNesting + 1, size_t{6000}, size_t{10000}})
            EXPECT_THROW(Regex deeper(DeepAfterARun(depth)), KestrinError) << depth;
    });
}

TEST(CustomPatternBound, TheChargeIsTheSameWithAndWithoutMachineCode) {
    // Atomic groups that can match nothing, repeated: the machine code would pass their
    // callouts once more per position than the interpreter does, and a title of such a custom
    // parser would get the limit error where the engine makes machine code and an answer where
    // it cannot. The metered form keeps every atomic group inside a group of its own.
    const std::u16string bees(100, u'b');  // longer than a text that the hint check alone rules out
    for (const char16_t* text : {u"(?>x*)+y", u"(?>x?)+y", u"(?>x*){2,5}y", u"(?>(?:x|z)*)+y", u"(?>x*|z)+y",
                                 u".*?(?>x*)+y(?<title>b+)"}) {
        const auto metered = Translate(text, Orvane::Kestrin::Patterns::TranslationForm::Metered);
        int error = 0;
        std::unique_ptr<pcre2_code, void (*)(pcre2_code*)> interpreted(
            Regex::CompileTranslated(metered.Pcre, error, metered.WithoutAutoPossess()), pcre2_code_free);
        std::unique_ptr<pcre2_code, void (*)(pcre2_code*)> machine(
            Regex::CompileTranslated(metered.Pcre, error, metered.WithoutAutoPossess()), pcre2_code_free);
        ASSERT_TRUE(interpreted && machine) << S(text);
        ASSERT_EQ(pcre2_jit_compile(machine.get(), PCRE2_JIT_COMPLETE), 0);
        std::unique_ptr<pcre2_match_context, void (*)(pcre2_match_context*)> context(
            pcre2_match_context_create(nullptr), pcre2_match_context_free);
        std::unique_ptr<pcre2_match_data, void (*)(pcre2_match_data*)> data(
            pcre2_match_data_create_from_pattern(machine.get(), nullptr), pcre2_match_data_free);
        const size_t units = std::u16string_view(text).size();
        EngineMeter byInterpreter(metered.Charges, bees, units), byMachine(metered.Charges, bees, units);
        pcre2_set_callout(context.get(), ChargeCallout, &byInterpreter.session);
        const PCRE2_SPTR subject = reinterpret_cast<PCRE2_SPTR>(bees.data());
        const int a = pcre2_match(interpreted.get(), subject, bees.size(), 0, 0, data.get(), context.get());
        pcre2_set_callout(context.get(), ChargeCallout, &byMachine.session);
        const int b = pcre2_match(machine.get(), subject, bees.size(), 0, 0, data.get(), context.get());
        EXPECT_EQ(a, b) << S(text);
        EXPECT_EQ(byInterpreter.Spent(), byMachine.Spent()) << S(text);
        // The library charges what the metered form is charged.
        Session session(Session::Tier::Metered, UINT64_MAX);
        (void)Regex(text).Find(bees, session);
        EXPECT_EQ(session.Spent(), byMachine.Spent()) << S(text);
    }
}

namespace {

// Costly shapes of custom patterns: each nests scans that the title makes long, through a count,
// a look-behind, a class of many members or backtracking over alternatives.
struct CostlyShape {
    const char* name;
    std::u16string pattern;
    std::u16string title;
    std::string reply = kLimitError;  // as ParseWith gives it
};

std::vector<CostlyShape> CostlyShapes() {
    const std::u16string lineFeeds(31, u'\n');
    return {
        // Titles of at most 256 units.
        {"four nested any-character scans", u".*.*.*.*x", Join({Repeat(u"a", 224), lineFeeds, u"b"})},
        {"four nested word scans", u"\\w*\\w*\\w*\\w*x", Join({Repeat(u"a", 222), Repeat(u"!", 34)})},
        {"alternatives repeated by a count", u"(?<title>(?:a|a){18})b", Repeat(u"a", 200)},
        // A count that fails part way.
        {"a count after a scan", u".*\\w{2000}", Repeat(Join({Repeat(u"a", 1999), u"!"}), Utilities::MaxTitleLength)},
        {"alternatives of a count", Alternatives(u"\\w{2048}", 50),
         Repeat(Join({Repeat(u"\u4E2D", 2047), u"!"}), Utilities::MaxTitleLength)},
        // Look-behinds that step back and scan forward again.
        {"a look-behind after a scan", u".*(?<=\\w{2000})!", Repeat(u"a", Utilities::MaxTitleLength)},
        {"alternatives of a look-behind", Alternatives(u"(?<=\\w{2048})!", 30), Repeat(u"\u4E2D", Utilities::MaxTitleLength)},
        // Classes whose members above U+00FF are tested one by one.
        {"a case-insensitive class of many ranges",
         u"[^Ꭰ-Ᏽꭰ-ꮿⰀ-Ⱟⰰ-ⱟԱ-Ֆա-ֆႠ-Ⴥⴀ-ⴥᲐ-Ჺა-ჺА-Яа-яЀ-Џѐ-џＡ-Ｚａ-ｚⒶ-Ⓩⓐ-ⓩΆ-Ϋά-ώⅠ-Ⅿⅰ-ⅿ]++!",
         Repeat(u"\u4E2D", Utilities::MaxTitleLength)},
        {"a class of 2,000 code points", WideNegatedClass(2000) + u"++!", Repeat(u"\u3801", Utilities::MaxTitleLength)},
        // Tested once from every start, paid for ahead: within the budget.
        {"a class of 2,000 code points on its own", WideNegatedClass(2000) + u"!", Repeat(u"\u3801", Utilities::MaxTitleLength),
         "null"},
        // A repeated look-ahead after a scan.
        {"a repeated look-ahead", u"(?<title>c*)(?!a)+b", Repeat(u"c", 1300)},
        // Many capturing groups, each copied at every callout.
        {"1,000 possessive optional groups", u"(?<title>" + Times(u"(a)?+", 1000) + u")!", Repeat(u"a", 900)},
        {"1,024 empty capturing groups", Times(u"()", 1024) + u"b", Repeat(u"a", Utilities::MaxTitleLength)},
        {"200 groups in a repeated alternative", u"(?<title>(?:" + Times(u"(a)?", 199) + u"(a)|b)+)c",
         Repeat(u"a", 1000)},
        {"100 nested repeated groups", NestedGroups(100) + u"!", Repeat(u"a", 200)},
        // Long runs of pieces with no repetition among them, passed from every start.
        {"3,000 look-aheads", Times(u"(?=a)", 3000) + u"b", Repeat(u"a", Utilities::MaxTitleLength)},
        {"5,000 negative look-aheads of the end", u"a" + Times(u"(?!$)", 5000) + u"b",
         Repeat(u"a", Utilities::MaxTitleLength)},
        {"10,000 empty groups", Times(u"(?:)", 10000) + u"b", Repeat(u"a", Utilities::MaxTitleLength)},
        // Classes of many property tests, each made one by one.
        {"a class of 10 scripts", u"[^" + ScriptTests(10) + u"]++!", Repeat(u"\u4E2D", Utilities::MaxTitleLength)},
        {"a class of 88 scripts", u"[^" + ScriptTests(88) + u"]++!", Repeat(u"\u4E2D", Utilities::MaxTitleLength)},
        {"a class of 88 scripts three times over", u"[^" + ScriptTests(88, 3) + u"]++!",
         Repeat(u"\u4E2D", Utilities::MaxTitleLength)},
        {"a count of a class of 88 scripts", u"[^" + ScriptTests(88) + u"]{2000}!",
         Repeat(u"\u4E2D", Utilities::MaxTitleLength)},
        {"a look-behind on a class of 88 scripts", u"(?<=[^" + ScriptTests(88) + u"]{2000})!",
         Repeat(u"\u4E2D", Utilities::MaxTitleLength)},
        {"a title class of 21 scripts and digits", u"(?<title>[\\p{Han}" + ScriptTests(20) + u"\\d]+)\\]",
         Repeat(u"1", Utilities::MaxTitleLength)},
        // Word boundaries, each four look-arounds, counted or chained in a repeated group.
        {"a count of 60 word boundaries, repeated", u"(?:\\b{60}.)+!", Repeat(u"a ", Utilities::MaxTitleLength / 2)},
        {"a count of 300 word boundaries, repeated", u"(?:\\b{300}.)+!", Repeat(u"a ", 500)},
        {"40 word boundaries, repeated", u"(?:" + Times(u"\\b", 40) + u".)+!",
         Repeat(u"a ", Utilities::MaxTitleLength / 2)},
        {"a count of 100 non-boundaries, repeated", u"(?<title>(?:\\B{100}\\w)+)!", Repeat(u"a", 1000)},
        // More repetitions than the engine makes possessive for itself, then a scan that then
        // gives back at every position.
        {"1,001 optional letters, then a scan", Times(u"b?", 1001) + u"\\w+!", Repeat(u"a", Utilities::MaxTitleLength)},
    };
}

}  // namespace

namespace {

// The two tests that run every costly shape are split into this many parts, each a test of its
// own, so that each stays well within the minute CTest gives it under ThreadSanitizer on a loaded
// machine: part k takes the cases k, k + kParts, ...
constexpr int kParts = 4;

bool InPart(size_t index, int part) {
    return index % kParts == static_cast<size_t>(part);
}

class CostlyShapesPart : public ::testing::TestWithParam<int> {};

}  // namespace

TEST_P(CostlyShapesPart, EndAtTheBudgetAtEveryLength) {
    // Through a custom parser, on titles short and long: the budget ends them, or they end
    // within it, instead of running for seconds.
    const auto shapes = CostlyShapes();
    for (size_t k = 0; k < shapes.size(); ++k) {
        if (InPart(k, GetParam())) {
            EXPECT_EQ(ParseWith(shapes[k].pattern, shapes[k].title), shapes[k].reply) << shapes[k].name;
        }
    }
}

TEST(CustomPatternBound, ASearchThatRunsOutOfTheMachineCodeStackEndsThere) {
    // Backtracking that needs more than the machine code's stack ends the search with the limit
    // error that names the stack, soon, on any thread: it is not run again by the interpreter,
    // whose frames, grown on the heap towards its limit, would cost the budget a second time,
    // several times slower, and stay with the thread. Without machine code the interpreter
    // answers, or reaches its own limits.
    uint32_t jit = 0;
    pcre2_config(PCRE2_CONFIG_JIT, &jit);
    const std::string stackError =
        "The title is too complex to match: the pattern engine hit its limit (JIT stack limit reached).";
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"(?:" + Times(u"()", 65) + u"a)+!", Repeat(u"a", Utilities::MaxTitleLength)},
        {u"(?:" + Times(u"(?:|)", 100) + u"a)+!", Repeat(u"a", Utilities::MaxTitleLength)},
        {u"(?<title>(?:\\B{100}\\w)+)!", Repeat(u"a", Utilities::MaxTitleLength)},
    };
    for (const auto& [pattern, title] : cases) {
        const std::string reply = ParseWith(pattern, title);
        if (jit != 0) {
            EXPECT_EQ(reply, stackError) << S(pattern).substr(0, 60);
        } else {
            EXPECT_NE(reply.find("hit its limit"), std::string::npos) << reply;
        }
    }
}

TEST_P(CostlyShapesPart, AnswerTheSameWithAndWithoutMachineCode) {
    // A custom pattern always runs its metered form, with machine code where the engine makes
    // it. The interpreter, charged by the same callout with the same budget, must give the same
    // answer: the same match and captures, the same charge, or the limit error both, save where
    // the machine code runs out of its stack, which ends the search with the limit error that
    // names the stack. This holds for the costly shapes, for a group repeated possessively (whose
    // captures the machine code reported from start positions that failed) and for ordinary
    // patterns. Under ThreadSanitizer, whose interpreter runs are many times slower, every sixth
    // costly shape is compared: the rest are the same code run on other data.
    struct Case {
        std::u16string pattern;
        std::u16string title;
    };
    std::vector<Case> cases;
#ifdef KESTRIN_THREAD_SANITIZER
    constexpr size_t kShapeStep = 6;
#else
    constexpr size_t kShapeStep = 1;
#endif
    std::vector<CostlyShape> shapes = CostlyShapes();
    for (size_t k = 0; k < shapes.size(); k += kShapeStep)
        cases.push_back({std::move(shapes[k].pattern), std::move(shapes[k].title)});
    for (const size_t front : {size_t{0}, size_t{300}}) {
        const std::u16string pad = Repeat(u"x", front);
        cases.push_back({u"(?<title>b)*+(?<episode>\\d+)", Join({pad, u"b 00"})});
        cases.push_back({u"(?<n>\\bb)*+\\d+\\d", Join({pad, u" b 00"})});
        cases.push_back({u"(?<title>b){1,3}+(?<episode>\\d+)", Join({pad, u"bb 00"})});
        cases.push_back({u"(?<title>[a-z]+\\s)?+(?<episode>\\d+)", Join({pad, u"ab 12 cd 34"})});
    }
    for (size_t k = 0; k < cases.size(); ++k) {
        if (!InPart(k, GetParam())) continue;
        const Case& c = cases[k];
        SCOPED_TRACE(S(c.pattern).substr(0, 80));
        const auto metered = Translate(c.pattern, Orvane::Kestrin::Patterns::TranslationForm::Metered);
        int error = 0;
        std::unique_ptr<pcre2_code, void (*)(pcre2_code*)> interpreted(
            Regex::CompileTranslated(metered.Pcre, error, metered.WithoutAutoPossess()), pcre2_code_free);
        ASSERT_NE(interpreted, nullptr);
        std::unique_ptr<pcre2_match_context, void (*)(pcre2_match_context*)> context(
            pcre2_match_context_create(nullptr), pcre2_match_context_free);
        // The limits of the library's metered matches: the heap's, and no depth limit.
        pcre2_set_heap_limit(context.get(), Utilities::HeapLimitKiB);
        std::unique_ptr<pcre2_match_data, void (*)(pcre2_match_data*)> data(
            pcre2_match_data_create_from_pattern(interpreted.get(), nullptr), pcre2_match_data_free);
        EngineMeter meter(metered.Charges, c.title, c.pattern.size(), Utilities::WorkBudget);
        pcre2_set_callout(context.get(), ChargeCallout, &meter.session);
        const int rc = pcre2_match(interpreted.get(), reinterpret_cast<PCRE2_SPTR>(c.title.data()), c.title.size(), 0,
                                   0, data.get(), context.get());
        ASSERT_TRUE(rc > 0 || rc == PCRE2_ERROR_NOMATCH || rc == PCRE2_ERROR_MATCHLIMIT) << rc;

        const Regex pattern(c.pattern);
        Session session(Session::Tier::Plain);  // a custom pattern is metered in any session
        try {
            const auto m = pattern.Find(c.title, session);
            ASSERT_NE(rc, PCRE2_ERROR_MATCHLIMIT) << "only the interpreter got the limit error";
            ASSERT_EQ(static_cast<bool>(m), rc > 0);
            EXPECT_EQ(session.Spent(), meter.Spent());
            const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data.get());
            for (int g = 0; m && g <= pattern.CaptureCount(); ++g) {
                const auto capture = m.GroupAt(g);
                EXPECT_EQ(capture.Success, ov[2 * g] != PCRE2_UNSET) << "group " << g;
                if (capture.Success && ov[2 * g] != PCRE2_UNSET) {
                    EXPECT_EQ(static_cast<size_t>(capture.Value.data() - c.title.data()), ov[2 * g]) << "group " << g;
                    EXPECT_EQ(capture.Value.size(), ov[2 * g + 1] - ov[2 * g]) << "group " << g;
                }
            }
        } catch (const Orvane::Kestrin::PatternMatchError& e) {
            // Out of stack, the machine code stops where the interpreter, whose frames are on
            // the heap, may go on.
            if (std::string_view(e.what()).find("JIT stack limit") == std::string_view::npos) {
                EXPECT_EQ(rc, PCRE2_ERROR_MATCHLIMIT) << "only the machine code got the limit error";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(CustomPatternBound, CostlyShapesPart, ::testing::Range(0, kParts));

TEST(CustomPatternBound, APossessivelyRepeatedGroupCapturesOnlyWhatTheMatchHolds) {
    // The match is "00"; the group took part only at a start position that failed.
    for (const size_t front : {size_t{0}, size_t{300}}) {
        const std::u16string title = Join({Repeat(u"x", front), u"b 00"});
        const Regex pattern(u"(?<title>b)*+(?<episode>\\d+)");
        const auto m = pattern.Find(title);
        ASSERT_TRUE(m);
        EXPECT_EQ(m.Value(), u"00");
        EXPECT_FALSE(m.Group(u"title").Success);
        // The same through a custom parser: the title read is empty, with or without machine code.
        const Kestrin facade([](ParserOptions& o) {
            o.UseDefaultParsers = false;
            o.CustomParsers->push_back(std::make_shared<OnePatternParser>(u"(?<title>b)*+(?<episode>\\d+)"));
        });
        const auto result = facade.Parse(title);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->Title, u"");
    }
}

namespace {

// A custom parser that reads the group of `[group]` and rewrites it by its group-name rules (each
// given `count` times, as distinct rules), and reads its language from the same text by its
// keywords.
class RulesParser final : public Orvane::Kestrin::Core::BaseParser {
public:
    struct Rule {
        std::u16string pattern;
        std::u16string name;
        int count = 1;
    };
    explicit RulesParser(const std::vector<Rule>& rules, const std::vector<std::u16string>& keywords = {}) {
        for (const auto& rule : rules)
            for (int k = 0; k < rule.count; ++k) AddGroupName(std::make_shared<const Regex>(rule.pattern), rule.name);
        InitMap();
        // The keyword list as InitMap derives it from distinct keywords of one length (built
        // directly: setting thousands of map entries one by one takes long under the sanitizers).
        for (const auto& keyword : keywords) LanguageKeywords.emplace_back(keyword, EnumLanguage::Sc);
        SinglePatterns = {CompileOwned(u"^\\[(?<group>(?<lang>[^\\]]+))\\]$")};
    }
    std::u16string_view GroupName() const override { return u"Rules"; }
    EnumGroupType GroupType() const override { return EnumGroupType::Translation; }
};

// The parse's answer: the length of the group and the language, or the error.
std::string RewrittenGroup(const RulesParser& parser, std::u16string_view group) {
    const Kestrin facade([&](ParserOptions& o) {
        o.UseDefaultParsers = false;
        o.CustomParsers->push_back(std::shared_ptr<const RulesParser>(&parser, [](const RulesParser*) {}));
    });
    try {
        auto r = facade.Parse(Join({u"[", group, u"]"}));
        if (!r) return "null";
        return "group of " + std::to_string(r->Group.size()) + ", " +
               (r->Language == EnumLanguage::None ? "None" : r->Language == EnumLanguage::Sc ? "Sc" : "another");
    } catch (const std::exception& e) {
        return e.what();
    }
}

}  // namespace

TEST(CustomPatternBound, GroupNameRulesAreChargedAndTheGroupStaysBounded) {
    // Every search of a rule is charged its fixed cost and every rewrite the units it writes, so
    // a rule set that searches a long group again and again ends at the budget; a rule set that
    // would grow the group past 16 times the longest title fails the parse, naming the group's
    // length; and the thread keeps no more than a title's worth of switch counts afterwards.
    const std::u16string as = Repeat(u"a", Utilities::MaxTitleLength - 2);
    struct Case {
        const char* name;
        std::vector<RulesParser::Rule> rules;
        std::u16string group;
        std::string answer;
    };
    const auto grew = [](const char* rule, size_t length) {
        return std::string("The group name grew too long: the group-name rule \"") + rule + "\" would make the group of " +
               std::to_string(length) + " code units longer than 65536 code units.";
    };
    const Case cases[] = {
        {"a two-sided class rewrites every unit to itself", {{u"[^k]", u"a", 16}}, as, "group of 4094, None"},
        {"a plausible rule on a spaced group", {{u"[\\s_]+", u" ", 16}}, Repeat(u"a ", 4093), "group of 4093, None"},
        {"each empty match doubles the group, four times", {{u"(?=[^k])", u"a", 4}}, as, "group of 65504, None"},
        {"a fifth time", {{u"(?=[^k])", u"a", 5}}, as, grew("(?=[^k])", 65504)},
        {"the empty pattern", {{u"", u"a", 16}}, as, grew("", 65519)},
        {"a long name for every unit", {{u"a", Repeat(u"b", 2000)}}, as, grew("a", 4094)},
        // 60 × 4,095 searches: charged the engine's callouts alone, within the budget.
        {"many searches of a long group", {{u"a", u"a", 60}}, as, kLimitError},
    };
    for (const auto& c : cases) {
        const RulesParser parser(c.rules);
        EXPECT_EQ(RewrittenGroup(parser, c.group), c.answer) << c.name;
        for (const auto* counts : {&Utilities::ThreadScratch().titleCounts, &Utilities::ThreadScratch().otherCounts})
            EXPECT_LE(counts->counts.capacity(), Utilities::MaxTitleLength + 1) << c.name;
    }
}

TEST(CustomPatternBound, AParsePaysForTheSearchOfItsCustomParsersTexts) {
    // The search for the texts that the patterns need marks every text that ends at a unit: 520
    // rules that each need `aaaa` (or a text of their own) mark 512 texts at each unit of a run
    // of a (as many as the search holds), which the parse pays for, though no pattern runs (the
    // title has no bracket).
    std::vector<RulesParser::Rule> rules;
    for (int k = 0; k < 520; ++k)
        rules.push_back({u"(?:aaaa|q" + Orvane::Kestrin::Text::FromUtf8(std::to_string(k)) + u"q)", u"b"});
    const auto parser = std::make_shared<const RulesParser>(rules);
    const Kestrin facade([&](ParserOptions& o) {
        o.UseDefaultParsers = false;
        o.CustomParsers->push_back(parser);
    });
    EXPECT_EQ(facade.Parse(Repeat(u"a", Utilities::MaxTitleLength)), nullptr);
    EXPECT_GE(Session::LastSpent(), 500u * (Utilities::MaxTitleLength - 3));  // 512 texts less the pattern's own
}

TEST(CustomPatternBound, AParsePaysForTheKeywordsOfACustomParser) {
    // Each keyword tried costs the parse the text it reads and the units it compares: a long
    // list on a long language text, or a few long keywords that match every place but the last,
    // end at the budget (and no further); the same lists on a short text are served.
    std::vector<std::u16string> many;
    for (int k = 0; k < 5000; ++k) many.push_back(u"kw" + Orvane::Kestrin::Text::FromUtf8(std::to_string(k)));
    std::vector<std::u16string> nearly;
    for (int k = 0; k < 8; ++k) nearly.push_back(Repeat(u"a", 2000 + k) + u"b");
    const std::u16string as = Repeat(u"a", Utilities::MaxTitleLength - 2);
    for (const auto* keywords : {&many, &nearly}) {
        const RulesParser parser({}, *keywords);
        EXPECT_EQ(RewrittenGroup(parser, as), kLimitError) << keywords->size();
        // A keyword stops being compared where the budget ends, not after all its places.
        EXPECT_LE(Session::LastSpent(), Utilities::WorkBudget + 3 * Utilities::MaxTitleLength) << keywords->size();
        EXPECT_EQ(RewrittenGroup(parser, u"aaa kw4999"), keywords == &many ? "group of 10, Sc" : "group of 10, None");
    }
}

TEST(CustomPatternBound, OrdinaryCustomPatternsAreServedAtEveryLength) {
    // Patterns a custom parser may well hold: a case-insensitive class of Latin, Cyrillic and
    // Greek letters, a count of word characters, look-arounds, a counted group, a scan that
    // stops before a bracket, 64 capturing groups, 40 named ones, a class of 24 scripts, a class
    // of a few scripts and numbers. Each reads its title on a short title and on one padded to
    // the longest length read.
    struct Case {
        std::u16string pattern;
        const char16_t* field;  // the text of the title that the pattern reads
    };
    std::u16string named;
    for (int k = 0; k < 39; ++k) named += u"(?<w" + Orvane::Kestrin::Text::FromUtf8(std::to_string(k)) + u">\\w*)\\s?";
    const Case cases[] = {
        {u"\\[(?<title>[a-zа-яё0-9α-ω ]+)\\]", u"[Привет Мир Hello Ωμεγα 12]"},
        {u"\\[(?<title>\\w{2,40})\\]", u"[Title_words]"},
        {u"(?<=\\[)(?<title>[^\\]]+)(?=\\])", u"[Some Title]"},
        {u"\\[(?<title>(?:\\w+\\s*){1,20})\\]", u"[Some Title With Words]"},
        {u"\\[(?<title>(?:(?!\\[).)+)\\] - (?<episode>\\d+)", u"[Some Title] - 12"},
        {u"\\[(?<title>" + Times(u"(\\w*)\\s?", 63) + u")\\]", u"[Some Title With Words]"},
        {u"\\[(?<title>" + named + u")\\]", u"[Some Title With Words]"},
        {u"\\[(?<title>[\\p{Latin}" + ScriptTests(23) + u"\\s]+)\\]", u"[Привет Мир Hello Ωμεγα]"},
        {u"\\[(?<title>[\\p{Han}\\p{Hiragana}\\p{Katakana}\\p{N}\\s]+)\\]", u"[進撃の巨人 ファイナル 2]"},
        {u"\\[(?<title>(?:\\b\\w+\\b\\s*){1,20})\\]", u"[Some Title With Words]"},
        {u"(?<title>(?:\\b\\w+\\b[ .]?){1,12}) - \\b(?<episode>\\d{2})\\b", u"Some Title - 12"},
    };
    for (const auto& c : cases) {
        for (const size_t length : {size_t{0}, Utilities::MeteredLength + 1, Utilities::MaxTitleLength}) {
            const std::u16string field(c.field);
            const std::u16string title = Join({Repeat(u"x ", length > field.size() ? length - field.size() : 0), field});
            EXPECT_EQ(ParseWith(c.pattern, title), "result") << S(c.pattern) << " at " << title.size();
        }
    }
}

namespace {

// A custom parser whose exclusion list holds one pattern `count` times, and which reads the group
// of `[group]`.
class ExclusionsParser final : public Orvane::Kestrin::Core::BaseParser {
public:
    ExclusionsParser(std::u16string_view exclusion, size_t count, Regex::Origin origin = Regex::Origin::Custom) {
        ExcludePatterns.assign(count, CompileOwned(exclusion, origin));
        SinglePatterns = {CompileOwned(u"^\\[(?<group>[^\\]]+)\\]$")};
    }
    std::u16string_view GroupName() const override { return u"Exclusions"; }
    EnumGroupType GroupType() const override { return EnumGroupType::Translation; }
};

}  // namespace

TEST(CustomPatternBound, EverySearchOfACustomPatternIsChargedAlsoOnAShortTitle) {
    // An exclusion of single ideographs knows no text worth the prefilter, only a hint that a
    // short title is looked through before the engine runs. That look costs at least what a
    // search costs, so 260,000 of them end at the budget whether the title is short enough to be
    // looked through (64 units) or not; and so do they where the custom parser compiled them as
    // the library compiles its own, which on a short title would otherwise run unmetered.
    for (const auto origin : {Regex::Origin::Custom, Regex::Origin::Library}) {
        const ExclusionsParser parser(u"(?:\u4E00|\u4E01|\u4E02|\u4E03|\u4E04|\u4E05|\u4E06|\u4E07)", 260'000, origin);
        const Kestrin facade([&](ParserOptions& o) {
            o.UseDefaultParsers = false;
            o.CustomParsers->push_back(std::shared_ptr<const ExclusionsParser>(&parser, [](const ExclusionsParser*) {}));
        });
        for (const size_t length : {size_t{64}, size_t{65}, size_t{300}}) {
            std::string answer;
            try {
                answer = facade.Parse(Join({u"[", Repeat(u"a", length - 2), u"]"})) ? "result" : "null";
            } catch (const std::exception& e) {
                answer = e.what();
            }
            EXPECT_EQ(answer, kLimitError) << length << (origin == Regex::Origin::Library ? ", as the library's" : "");
        }
    }
}

namespace {

// A custom parser whose exclusion it compiles as the library compiles its own: through
// CompileOwned, or built by the subclass itself and listed as it is.
class LibraryExclusionParser final : public Orvane::Kestrin::Core::BaseParser {
public:
    LibraryExclusionParser(std::u16string_view exclusion, bool owned) {
        if (owned) {
            ExcludePatterns = {CompileOwned(exclusion, Regex::Origin::Library)};
        } else {
            own_ = std::make_unique<Regex>(exclusion, Regex::Origin::Library);
            ExcludePatterns = {own_.get()};
        }
        SinglePatterns = {CompileOwned(u"^\\[(?<group>[^\\]]+)\\]$")};
    }
    std::u16string_view GroupName() const override { return u"LibraryExclusion"; }
    EnumGroupType GroupType() const override { return EnumGroupType::Translation; }

private:
    std::unique_ptr<Regex> own_;
};

}  // namespace

TEST(CustomPatternBound, PatternsOfTheLibrarysOriginThatTheEngineRefusesAreRefusedWhereBuilt) {
    // A pattern compiled as the library compiles its own is translated at once and compiled on
    // its first search. A custom parser's is compiled in both forms where the parser is built
    // (CompileOwned) or, listed as the subclass built it, where the facade is built: the engine's
    // refusal of either form ends the building there, naming the pattern, instead of every parse
    // translating and compiling it again and failing. The translation takes all of these: an
    // unmatched parenthesis, which the engine refuses; `\b`, which is written as four look-arounds
    // of the word class, so that 307 `\ba\b` make a text too large for the engine and 501 hold more
    // look-behinds than it takes; and a counted repetition whose metered form alone is too large.
    const std::pair<std::u16string, std::string> cases[] = {
        {u")?(a)?(a)", "unmatched closing parenthesis"},
        {Times(u"\\ba\\b", 400), "regular expression is too large"},
        {Times(u"\\ba\\b", 4000), "lookbehind is too complicated"},
        {u"\\[(?<title>(?:\\w+\\s*){1,1000})\\]", "regular expression is too large in the form that bounds its work"},
    };
    // Whether building refuses the pattern, naming it, with the engine's message.
    const auto refused = [](const std::u16string& text, const std::string& message,
                            const std::function<void()>& build) -> testing::AssertionResult {
        const std::string named = "Invalid pattern '" + S(text) + "': " + message;
        try {
            build();
            return testing::AssertionFailure() << S(text).substr(0, 60) << " was built";
        } catch (const KestrinError& e) {
            if (std::string(e.what()).substr(0, named.size()) == named) return testing::AssertionSuccess();
            return testing::AssertionFailure() << S(text).substr(0, 60) << ": " << std::string(e.what()).substr(0, 120);
        }
    };
    for (const auto& row : cases) {
        const std::u16string& text = row.first;
        const std::string& message = row.second;
        EXPECT_TRUE(refused(text, message, [&] { const LibraryExclusionParser parser(text, true); }));
        const auto listed = std::make_shared<const LibraryExclusionParser>(text, false);
        EXPECT_TRUE(refused(text, message, [&] {
            const Kestrin facade([&](ParserOptions& o) { o.CustomParsers->push_back(listed); });
        }));
    }
}

TEST(CustomPatternBound, TheSearchForTheTextsPaysForTheEdgesItReads) {
    // Rules that need `xxxq` and `xx` then one of 200 ideographs and `q` give the search for the
    // texts a state (`xx`) of 201 edges, without a full row: on a run of x, every unit falls back
    // to that state and reads its edges for `x`, the last of them, which takes about a hundred
    // times what reading a unit through a full row takes. None of the texts occurs, so no rule
    // runs: the parse pays for the search alone, at least a hundred units for each unit of the
    // group over the same rules without the ideographs.
    auto charge = [](int ideographs) {
        std::vector<RulesParser::Rule> rules{{u"xxxq", u"b"}};
        for (int k = 0; k < ideographs; ++k)
            rules.push_back({u"xx" + std::u16string(1, static_cast<char16_t>(0x4E00 + k)) + u"q", u"b"});
        const RulesParser parser(rules);
        EXPECT_EQ(RewrittenGroup(parser, Repeat(u"x", Utilities::MaxTitleLength - 2)), "group of 4094, None");
        return Session::LastSpent();
    };
    const uint64_t shallow = charge(0);
    EXPECT_GE(charge(200), shallow + 100u * (Utilities::MaxTitleLength - 2));
}

namespace {

// A custom parser whose builder rewrites the whole title with a long name for every unit.
class RewritingBuilder final : public Orvane::Kestrin::Core::BaseParser {
public:
    explicit RewritingBuilder(size_t nameLength) : name_(Repeat(u"b", nameLength)) {
        SinglePatterns = {CompileOwned(u"^(?<title>a+)$")};
    }
    std::unique_ptr<Orvane::Kestrin::Models::ParseResult> CreateParsedResultSingle(
        const Orvane::Kestrin::Patterns::Match& match) const override {
        auto result = BaseParser::CreateParsedResultSingle(match);
        result->Title = unit_.ReplaceAll(match.Subject(), name_).substr(0, 8);
        return result;
    }
    std::u16string_view GroupName() const override { return u"Rewriting"; }
    EnumGroupType GroupType() const override { return EnumGroupType::Translation; }

private:
    Regex unit_{u"a"};
    std::u16string name_;
};

}  // namespace

TEST(CustomPatternBound, ARewriteStopsWritingAtTheCap) {
    // A builder's rewrite of the title of 4,096 units, each unit by a name, within a parse writes
    // at most the group's cap, 65,536 units (names of 16 units), and fails beyond it having
    // written no more: with names of 10,000 units it would write 41 million, which would take
    // hundreds of milliseconds though it paid for every unit. Outside a parse a rewrite writes
    // what it must, as before.
    const std::string tooLong =
        "The text grew too long: a rewrite by the pattern \"a\" would make the text of 4096 code units longer than "
        "65536 code units.";
    const std::pair<size_t, std::string> cases[] = {{16, "result"}, {17, tooLong}, {3'900, tooLong}, {10'000, tooLong}};
    for (const auto& [name, expected] : cases) {
        const auto parser = std::make_shared<const RewritingBuilder>(name);
        const Kestrin facade([&](ParserOptions& o) {
            o.UseDefaultParsers = false;
            o.CustomParsers->push_back(parser);
        });
        std::string answer;
        try {
            answer = facade.Parse(Repeat(u"a", Utilities::MaxTitleLength)) ? "result" : "null";
        } catch (const std::exception& e) {
            answer = e.what();
        }
        EXPECT_EQ(answer, expected) << name;
        // The searches (4,097 at most) and the units written, at most the cap.
        EXPECT_LE(Session::LastSpent(), 1'000'000u) << name;
    }
    EXPECT_EQ(Session::Current(), nullptr);
    EXPECT_EQ(Regex(u"a").ReplaceAll(Repeat(u"a", Utilities::MaxTitleLength), Repeat(u"b", 17)).size(),
              17 * Utilities::MaxTitleLength);
}

namespace {

// A custom parser whose builder writes a result field of its own: the title repeated to `length`
// units, in the Title or the Group.
class LongFieldBuilder final : public Orvane::Kestrin::Core::BaseParser {
public:
    LongFieldBuilder(size_t length, bool group) : length_(length), group_(group) {
        SinglePatterns = {CompileOwned(u"^(?<title>[^\\]]+)$")};
    }
    std::unique_ptr<Orvane::Kestrin::Models::ParseResult> CreateParsedResultSingle(
        const Orvane::Kestrin::Patterns::Match& match) const override {
        auto result = BaseParser::CreateParsedResultSingle(match);
        std::u16string& field = group_ ? result->Group : result->Title;
        field.clear();
        while (field.size() < length_) field += match.Subject();
        field.resize(length_);
        return result;
    }
    std::u16string_view GroupName() const override { return u"LongField"; }
    EnumGroupType GroupType() const override { return EnumGroupType::Translation; }

private:
    size_t length_;
    bool group_;
};

}  // namespace

TEST(CustomPatternBound, AResultsTextsAreCappedAndTheirConversionCharged) {
    // A custom parser's result may hold texts of at most the group's cap, 65,536 units, each;
    // a longer one fails the parse before the title is converted. Converting the title to
    // simplified or traditional characters costs about 150 to 760 ns a unit, and a custom
    // parser's parse pays 384 a unit for it, ahead: a title of 16 × 4,096 units can be held but
    // not converted. A built-in parser's conversion is not charged.
    const std::u16string title = Repeat(u"\u904A\u6E38", Utilities::MaxTitleLength / 2);
    const auto tooLong = [](const char* field, size_t length) {
        return std::string("The text grew too long: the result's ") + field + " of " + std::to_string(length) +
               " code units is longer than 65536 code units.";
    };
    struct Case {
        size_t length;
        bool group;
        EnumChineseConvert convert;
        std::string answer;
        uint64_t more = 0;  // charged beyond the same parse without conversion
    };
    const Case cases[] = {
        {Utilities::MaxGroupLength, false, EnumChineseConvert::None, "result"},
        {Utilities::MaxGroupLength + 1, false, EnumChineseConvert::None, tooLong("Title", Utilities::MaxGroupLength + 1)},
        {Utilities::MaxGroupLength + 1, true, EnumChineseConvert::None, tooLong("Group", Utilities::MaxGroupLength + 1)},
        {64 * Utilities::MaxTitleLength, false, EnumChineseConvert::ToTraditional, tooLong("Title", 64 * Utilities::MaxTitleLength)},
        {1'000, false, EnumChineseConvert::ToSimplified, "result", 1'000 * Utilities::ConversionCharge},
        {Utilities::MaxTitleLength, false, EnumChineseConvert::ToTraditional, "result",
         Utilities::MaxTitleLength * Utilities::ConversionCharge},
        {Utilities::MaxGroupLength, false, EnumChineseConvert::ToSimplified, kLimitError},
    };
    auto parse = [&](const Case& c, EnumChineseConvert convert) {
        const Kestrin facade([&](ParserOptions& o) {
            o.UseDefaultParsers = false;
            o.ChineseConvert = convert;
            o.CustomParsers->push_back(std::make_shared<const LongFieldBuilder>(c.length, c.group));
        });
        try {
            return facade.Parse(title) ? std::string("result") : std::string("null");
        } catch (const std::exception& e) {
            return std::string(e.what());
        }
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse(c, c.convert), c.answer) << c.length;
        const uint64_t spent = Session::LastSpent();
        if (c.answer == "result" && c.convert != EnumChineseConvert::None) {
            ASSERT_EQ(parse(c, EnumChineseConvert::None), "result");
            EXPECT_EQ(spent, Session::LastSpent() + c.more) << c.length;
        }
    }
    // The built-in parsers' answers convert as before, charged nothing more.
    const std::u16string real = u"[LoliHouse] 葬送的芙莉莲 / Sousou no Frieren - 03 [WebRip 1080p HEVC-10bit AAC][简繁内封字幕]";
    const std::u16string padded = real.substr(0, 12) + Repeat(u"遊", 300) + real.substr(12);
    for (const auto& t : {real, padded}) {
        uint64_t spent[2] = {};
        for (const auto convert : {EnumChineseConvert::None, EnumChineseConvert::ToTraditional}) {
            const Kestrin facade([&](ParserOptions& o) { o.ChineseConvert = convert; });
            ASSERT_NE(facade.Parse(t), nullptr);
            spent[convert == EnumChineseConvert::None ? 0 : 1] = Session::LastSpent();
        }
        EXPECT_EQ(spent[0], spent[1]) << t.size();
    }
}

namespace {

// A custom parser that reads a title of `a` and whose builder makes `count` parses inside its own
// (`nested`, given the title), each through a facade or a parser.
class NestingBuilder final : public Orvane::Kestrin::Core::BaseParser {
public:
    NestingBuilder(std::function<void(std::u16string_view)> nested, size_t count)
        : nested_(std::move(nested)), count_(count) {
        SinglePatterns = {CompileOwned(u"^(?<title>a+)$")};
    }
    std::unique_ptr<Orvane::Kestrin::Models::ParseResult> CreateParsedResultSingle(
        const Orvane::Kestrin::Patterns::Match& match) const override {
        for (size_t k = 0; k < count_; ++k) nested_(match.Subject());
        return BaseParser::CreateParsedResultSingle(match);
    }
    std::u16string_view GroupName() const override { return u"Nesting"; }
    EnumGroupType GroupType() const override { return EnumGroupType::Translation; }

private:
    std::function<void(std::u16string_view)> nested_;
    size_t count_;
};

}  // namespace

TEST(CustomPatternBound, AParseInsideAnotherSpendsItsBudget) {
    // A builder that parses through a facade or a parser makes a parse inside its own: that parse
    // spends the outer one's budget, so what a builder's parses cost is charged to the parse that
    // runs it, each the same, and they end at its budget; where a custom parser runs them, the
    // library's own parsers pay as a custom parser's do, also on a short title, where they would
    // otherwise run unmetered and uncharged, any number of times.
    const Kestrin custom([](ParserOptions& o) {
        o.UseDefaultParsers = false;
        o.CustomParsers->push_back(std::make_shared<OnePatternParser>(u"\\w+!"));
    });
    const OnePatternParser parser(u"\\w+!");
    // The built-in parsers' answer converted: where a custom parser runs them, as many times as
    // its builder asks, the conversion is charged as a custom parser's is.
    const Kestrin converting([](ParserOptions& o) { o.ChineseConvert = EnumChineseConvert::ToTraditional; });
    const std::u16string real = u"[LoliHouse] 葬送的芙莉莲 / Sousou no Frieren - 03 [WebRip 1080p HEVC-10bit AAC][简繁内封字幕][MKV]";
    const std::u16string as = Repeat(u"a", 300);
    // A facade whose parser parses through the same facade inside its own parse, again and again:
    // each parse holds a few KiB of the stack and spends less of the budget, so the parses inside
    // one another are bounded, with an error, well within a small thread stack.
    const Kestrin* self = nullptr;
    const Kestrin recursive([&](ParserOptions& o) {
        o.UseDefaultParsers = false;
        o.CustomParsers->push_back(std::make_shared<NestingBuilder>([&](std::u16string_view t) { (void)self->Parse(t); }, 1));
    });
    self = &recursive;
    const std::string tooDeep = "The parses grew too deep: a parse would run inside 16 others, at most 15 may.";
    struct Case {
        const char* name;
        std::function<void(std::u16string_view)> nested;
        std::u16string title;
        size_t count;
        std::string answer;
    };
    const Case cases[] = {
        {"a facade's Parse", [&](std::u16string_view t) { (void)custom.Parse(t); }, as, 16, "result"},
        {"a facade's ParseExhaustive", [&](std::u16string_view t) { (void)custom.ParseExhaustive(t); }, as, 16, "result"},
        {"a parser's TryMatch", [&](std::u16string_view t) { (void)parser.TryMatch(t); }, as, 16, "result"},
        {"the built-in parsers on a short real title", [&](std::u16string_view) { ASSERT_NE(Facade().Parse(real), nullptr); },
         as, 16, "result"},
        {"a facade's Parse of a long title, until the budget", [&](std::u16string_view t) { (void)custom.Parse(t); },
         Repeat(u"a", Utilities::MaxTitleLength), 16, kLimitError},
        {"the built-in parsers on a short real title, until the budget",
         [&](std::u16string_view) { (void)Facade().Parse(real); }, as, 100'000, kLimitError},
        {"the built-in parsers converting their answer to a short real title",
         [&](std::u16string_view) { ASSERT_NE(converting.Parse(real), nullptr); }, as, 16, "result"},
        {"a facade's Parse through itself inside its own parse, without end",
         [&](std::u16string_view t) { (void)recursive.Parse(t); }, as, 1, tooDeep},
    };
    // What one parse inside the outer one charges, by row.
    std::map<std::string, uint64_t> each;
    for (const auto& c : cases) {
        // The charge of the outer parse with `count` parses inside it.
        auto parse = [&](size_t count, std::string* answer = nullptr) {
            const Kestrin outer([&](ParserOptions& o) {
                o.UseDefaultParsers = false;
                o.CustomParsers->push_back(std::make_shared<NestingBuilder>(c.nested, count));
            });
            std::string got;
            try {
                got = outer.Parse(c.title) ? "result" : "null";
            } catch (const std::exception& e) {
                got = e.what();
            }
            if (answer != nullptr) *answer = got;
            return Session::LastSpent();
        };
        std::string answer;
        const uint64_t charge = parse(c.count, &answer);
        EXPECT_EQ(answer, c.answer) << c.name;
        if (c.answer == kLimitError) {
            EXPECT_LE(charge, Utilities::WorkBudget + 2 * Utilities::MaxTitleLength) << c.name;  // a step past it
        }
        if (c.answer != "result") continue;
        const uint64_t none = parse(0), one = parse(1);
        EXPECT_GT(one, none + kSearchCharge) << c.name;
        EXPECT_EQ(charge, none + c.count * (one - none)) << c.name;
        each[c.name] = one - none;
    }
    // On a host's worker thread of a small stack too.
    std::string onSmallStack;
    OnSmallStack(kSmallStack, [&] {
        try {
            onSmallStack = recursive.Parse(as) ? "result" : "null";
        } catch (const std::exception& e) {
            onSmallStack = e.what();
        }
    });
    EXPECT_EQ(onSmallStack, tooDeep);
    const auto answer = Facade().Parse(real);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(each["the built-in parsers converting their answer to a short real title"],
              each["the built-in parsers on a short real title"] + Utilities::ConversionCharge * answer->Title.size());
}

TEST(CustomPatternBound, APatternMadeDuringACustomParseIsPaidFor) {
    // A builder may make patterns while its parse runs, any number of them: compiling one costs
    // about 20 us and more for each unit of its text, so the parse pays for each ahead, whatever
    // its origin (one of the library's compiles on its first search, in the parse too), and a
    // builder that makes them by the thousand ends at the budget. So does a builder that makes
    // facades, each of which builds the search for its parsers' patterns: it pays for each entry
    // of their lists and each unit of the texts they require. Outside a custom parser's parse
    // making a pattern or a facade costs no parse anything.
    const std::u16string text = u"a\\d";
    const auto listed = std::make_shared<const OnePatternParser>(u"(?<title>a)bc");
    // Its lists: its pattern and the group-name rules every parser shares.
    uint64_t entries = 0, required = 0;
    auto count = [&](const Regex& pattern) {
        ++entries;
        for (const auto& texts : pattern.RequiredTexts())
            for (const auto& t : texts) required += t.size();
    };
    count(*listed->Tables().SinglePatterns.front());
    for (const auto& rule : listed->Tables().GroupNameRules) count(*rule.Pattern);
    ASSERT_GT(required, 2u);
    struct Made {
        const char* name;
        std::function<void(std::u16string_view)> make;
        uint64_t each;
    };
    const Made made[] = {
        {"a custom pattern", [&](std::u16string_view title) { (void)Regex(text, Regex::Origin::Custom).IsMatch(title); },
         kCompileCharge + kCompileUnitCharge * text.size()},
        {"a library pattern", [&](std::u16string_view title) { (void)Regex(text, Regex::Origin::Library).IsMatch(title); },
         kCompileCharge + kCompileUnitCharge * text.size()},
        {"a facade of a custom parser",
         [&](std::u16string_view) {
             const Kestrin facade([&](ParserOptions& o) {
                 o.UseDefaultParsers = false;
                 o.CustomParsers->push_back(listed);
             });
         },
         kCompileCharge + kFacadeEntryCharge * entries + kFacadeUnitCharge * required},
    };
    for (const Made& m : made) {
        auto parse = [&](size_t count, std::string* answer = nullptr) {
            const Kestrin outer([&](ParserOptions& o) {
                o.UseDefaultParsers = false;
                o.CustomParsers->push_back(std::make_shared<NestingBuilder>(m.make, count));
            });
            std::string got;
            try {
                got = outer.Parse(u"aaaa") ? "result" : "null";
            } catch (const std::exception& e) {
                got = e.what();
            }
            if (answer != nullptr) *answer = got;
            return Session::LastSpent();
        };
        std::string answer;
        const uint64_t none = parse(0, &answer), one = parse(1);
        EXPECT_EQ(answer, "result") << m.name;
        EXPECT_GE(one, none + m.each) << m.name;
        EXPECT_LT(one, none + m.each + 1'000) << m.name;  // and the search
        (void)parse(Utilities::WorkBudget / m.each + 1, &answer);
        EXPECT_EQ(answer, kLimitError) << m.name;
    }
    Session builtin(std::u16string_view(u"aaaa"));
    const Regex pattern(text);
    const Kestrin facade([&](ParserOptions& o) { o.CustomParsers->push_back(listed); });
    EXPECT_EQ(builtin.Spent(), 0u);
}
