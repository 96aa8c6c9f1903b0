// The work bound holds for any pattern a custom parser brings, not only for the library's own:
// every way the engine can come back to is charged, so a pattern that backtracks without end
// over alternatives, optional pieces or counted repetitions ends with the limit error on a long
// title; and a pattern whose metered form the engine cannot hold is refused where it is built.
// CTest stops each test of this program after a minute, so a regression fails rather than
// hangs.
#include <memory>
#include <string>
#include <vector>

#include "core/Errors.h"
#include "core/patterns/Dialect.h"
#include "core/patterns/Regex.h"
#include "core/patterns/Utilities.h"
#include "support/EngineCounts.h"
#include "support/TestSupport.h"

using namespace KestrinTest;
using Orvane::Kestrin::Patterns::Regex;
using Orvane::Kestrin::Patterns::Session;
using Orvane::Kestrin::Patterns::Translate;
using Orvane::Kestrin::Patterns::Utilities;

namespace {

const std::string kLimitError =
    "The title is too complex to match: the pattern engine hit its limit (match limit exceeded).";

std::u16string Repeat(std::u16string_view unit, size_t length) {
    std::u16string out;
    while (out.size() < length) out += unit;
    out.resize(length);
    return out;
}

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
    pcre2_match_context* context = pcre2_match_context_create(nullptr);
    ASSERT_NE(context, nullptr);
    uint64_t visits = 0;
    pcre2_set_callout(context, CountVisit, &visits);
    for (const auto& c : cases) {
        const Regex pattern(c.pattern);
        int error = 0;
        std::unique_ptr<pcre2_code, void (*)(pcre2_code*)> counted(
            Regex::CompileTranslated(Translate(c.pattern).Pcre, error, false, PCRE2_AUTO_CALLOUT), pcre2_code_free);
        ASSERT_NE(counted, nullptr) << S(c.pattern);
        uint64_t items = 0;
        pcre2_callout_enumerate(counted.get(), CountCallout, &items);
        std::unique_ptr<pcre2_match_data, void (*)(pcre2_match_data*)> data(
            pcre2_match_data_create_from_pattern(counted.get(), nullptr), pcre2_match_data_free);
        visits = 0;
        const int rc = pcre2_match(counted.get(), reinterpret_cast<PCRE2_SPTR>(c.subject.data()), c.subject.size(), 0, 0,
                                   data.get(), context);
        ASSERT_TRUE(rc == PCRE2_ERROR_NOMATCH || rc > 0) << S(c.pattern) << ": " << rc;
        Session metered(Session::Tier::Metered, UINT64_MAX);
        EXPECT_EQ(static_cast<bool>(pattern.Find(c.subject, metered)), rc > 0) << S(c.pattern);
        EXPECT_LE(visits, metered.Spent() / Utilities::CalloutCost * items)
            << S(c.pattern) << ": charge " << metered.Spent() << ", items " << items;
    }
    pcre2_match_context_free(context);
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
    // Counted repetitions copy the callouts of their body into every copy; where that passes the
    // engine's size limit, the pattern is refused when it is built, not on every long title.
    for (const char16_t* text : {u"\\[(?<title>(?:\\w+\\s*){1,1000})\\]", u"(?:\\[[^\\]]+\\]\\s*){1,1120}",
                                 u"(?:\\d+x){1,3500}"}) {
        try {
            const Regex refused(text);
            ADD_FAILURE() << S(text) << " was accepted";
        } catch (const KestrinError& e) {
            EXPECT_NE(std::string(e.what()).find("regular expression is too large in the form that bounds its work"),
                      std::string::npos)
                << e.what();
        }
    }
    // A smaller repetition of the same body serves titles on both sides of the tier boundary.
    const std::u16string pattern = u"\\[(?<title>(?:\\w+\\s*){1,20})\\]";
    EXPECT_EQ(ParseWith(pattern, Join({u"[", Repeat(u"ab ", 20), u"]"})), "result");
    EXPECT_EQ(ParseWith(pattern, Join({Repeat(u"x", 1000), u"[", Repeat(u"ab ", 20), u"]"})), "result");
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
            Regex::CompileTranslated(metered.Pcre, error, metered.AtomicGroup), pcre2_code_free);
        std::unique_ptr<pcre2_code, void (*)(pcre2_code*)> machine(
            Regex::CompileTranslated(metered.Pcre, error, metered.AtomicGroup), pcre2_code_free);
        ASSERT_TRUE(interpreted && machine) << S(text);
        ASSERT_EQ(pcre2_jit_compile(machine.get(), PCRE2_JIT_COMPLETE), 0);
        std::unique_ptr<pcre2_match_context, void (*)(pcre2_match_context*)> context(
            pcre2_match_context_create(nullptr), pcre2_match_context_free);
        std::unique_ptr<pcre2_match_data, void (*)(pcre2_match_data*)> data(
            pcre2_match_data_create_from_pattern(machine.get(), nullptr), pcre2_match_data_free);
        EngineMeter byInterpreter(metered.Charges), byMachine(metered.Charges);
        pcre2_set_callout(context.get(), ChargeCallout, &byInterpreter.meter);
        const PCRE2_SPTR subject = reinterpret_cast<PCRE2_SPTR>(bees.data());
        const int a = pcre2_match(interpreted.get(), subject, bees.size(), 0, 0, data.get(), context.get());
        pcre2_set_callout(context.get(), ChargeCallout, &byMachine.meter);
        const int b = pcre2_match(machine.get(), subject, bees.size(), 0, 0, data.get(), context.get());
        EXPECT_EQ(a, b) << S(text);
        EXPECT_EQ(byInterpreter.Spent(), byMachine.Spent()) << S(text);
        // The library charges what the metered form is charged.
        Session session(Session::Tier::Metered, UINT64_MAX);
        (void)Regex(text).Find(bees, session);
        EXPECT_EQ(session.Spent(), byMachine.Spent()) << S(text);
    }
}
