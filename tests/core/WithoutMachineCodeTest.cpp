// The engine without machine code, as where PCRE2 was built without it or the system forbids
// executable memory: every search runs in the interpreter, which keeps its backtracking frames in
// the thread's match data. Each test runs again in a child process that forbids executable
// memory (support/WithoutMachineCode.h).
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/Errors.h"
#include "core/patterns/Regex.h"
#include "core/patterns/Utilities.h"
#include "support/HostileTitles.h"
#include "support/TestSupport.h"
#include "support/TitleFiles.h"
#include "support/WithoutMachineCode.h"

using namespace KestrinTest;
using Orvane::Kestrin::HostileTitles::PartnerRuns;
using Orvane::Kestrin::HostileTitles::Repeat;
using Orvane::Kestrin::Patterns::Regex;
using Orvane::Kestrin::Patterns::Session;
using Orvane::Kestrin::Patterns::Utilities;

namespace {

std::u16string Times(std::u16string_view piece, size_t count) {
    std::u16string out;
    for (size_t k = 0; k < count; ++k) out += piece;
    return out;
}

// What a search ends in: a match, none, or the error's text.
std::string Outcome(const Regex& pattern, std::u16string_view title) {
    try {
        return pattern.Find(title) ? "match" : "no match";
    } catch (const Orvane::Kestrin::PatternMatchError& e) {
        return e.what();
    }
}

std::string ParseAnswer(std::u16string_view title) {
    try {
        auto r = Facade().Parse(title);
        return r ? Describe(*r) : "null";
    } catch (const std::exception& e) {
        return std::string("error: ") + e.what();
    }
}

// The hostile titles kept with the tests and beside the project, and runs of partner tags.
std::vector<std::pair<std::string, std::u16string>> KeptHostileTitles() {
    std::vector<std::pair<std::string, std::u16string>> titles;
    for (const char* folder : {KESTRIN_TEST_DATA "/hostile", KESTRIN_SHARED_HOSTILE})
        for (auto& [file, title] : Orvane::Kestrin::TitleFiles::ReadTitleFiles(folder))
            titles.emplace_back(file.filename().string(), std::move(title));
    for (const size_t length : {1024u, 4096u})
        titles.emplace_back("partner runs " + std::to_string(length), PartnerRuns(length));
    return titles;
}

}  // namespace

TEST(WithoutMachineCode, AThreadKeepsLittleOfTheFramesADeepSearchGrewAndNothingOnceItEnds) {
    if (WithoutMachineCode::InChild()) {
        if (!WithoutMachineCode::Forbid()) return WithoutMachineCode::Report(WithoutMachineCode::kUnavailable);
        const std::u16string as = Repeat(u"a", 4096);
        // Searches whose backtracking grows the frames towards the heap limit: the first reaches
        // it; the others spend the budget with frames of tens of MiB.
        struct Case {
            std::u16string pattern, title;
            const char* outcome;
        };
        const Case cases[] = {
            {u"(?:" + Times(u"()", 65) + u"a)+!", as, "heap limit exceeded"},
            {u"(?:" + Times(u"(?:|)", 100) + u"a)+!", as, "match limit exceeded"},
            {u"(?:\\b{300}.)+!", Repeat(u"a ", 1000), "match limit exceeded"},
        };
        const size_t before = Utilities::MatchDataBytes();
        std::thread([&] {
            Utilities::Scratch& scratch = Utilities::ThreadScratch();
            for (const Case& c : cases) {
                EXPECT_NE(Outcome(Regex(c.pattern), c.title).find(c.outcome), std::string::npos) << S(c.pattern);
                EXPECT_LE(scratch.held, Utilities::KeptMatchDataBytes) << S(c.pattern);
            }
            // Frames that stay within the bound are kept: the same search does not grow them again.
            const Regex shallow(u"^(?:(a)|b)+!");
            const std::u16string title = Repeat(u"a", 2000);
            const size_t fresh = scratch.held;
            EXPECT_EQ(Outcome(shallow, title), "no match");
            const size_t grown = scratch.held;
            EXPECT_GT(grown, fresh + 64 * 1024);
            EXPECT_LE(grown, Utilities::KeptMatchDataBytes);
            EXPECT_EQ(Outcome(shallow, title), "no match");
            EXPECT_EQ(scratch.held, grown);
            // Within a parse, frames grown past the bound stay for its later searches, also across
            // a parse inside it (a group-name rule searches once per match, a list once per
            // entry), and go when it ends.
            const Regex deep(Times(u"()", 399) + u"(a)");
            const std::u16string group = Repeat(u"a", 100);
            {
                Session parse(group);
                EXPECT_TRUE(deep.Find(group, parse));
                const size_t kept = scratch.held;
                EXPECT_GT(kept, Utilities::KeptMatchDataBytes);
                {
                    Session inner(std::u16string_view(group).substr(50));
                    EXPECT_TRUE(deep.Find(group, inner, 50));
                }
                EXPECT_TRUE(deep.Find(group, parse, 99));
                EXPECT_EQ(scratch.held, kept);
                // Patterns with more and more groups, one after the other: the match data that
                // holds their captures is made larger a few times, not for each of them.
                const Regex deeper(Times(u"()", 400) + u"(a)");
                EXPECT_TRUE(deeper.Find(group, parse));
                const size_t larger = scratch.held;
                for (size_t more = 401; more < 420; ++more) {
                    EXPECT_TRUE(Regex(Times(u"()", more) + u"(a)").Find(group, parse)) << more;
                    EXPECT_EQ(scratch.held, larger) << more;
                }
            }
            EXPECT_LE(scratch.held, Utilities::KeptMatchDataBytes);
        }).join();
        // The thread's end freed what its match data held.
        EXPECT_EQ(Utilities::MatchDataBytes(), before);
        return;
    }
    const WithoutMachineCode::Child child = WithoutMachineCode::Run();
    if (child.report == WithoutMachineCode::kUnavailable) GTEST_SKIP() << child.report;
    EXPECT_TRUE(child.passed) << child.output;
}

TEST(WithoutMachineCode, HostileTitlesGetTheAnswersTheyGetWithMachineCode) {
    // The library's own patterns, unmetered on short titles and metered on long ones, need far
    // less room than either engine has on these titles, so the budget alone decides.
    const auto titles = KeptHostileTitles();
    if (WithoutMachineCode::InChild()) {
        if (!WithoutMachineCode::Forbid()) return WithoutMachineCode::Report(WithoutMachineCode::kUnavailable);
        std::string answers;
        for (const auto& [name, title] : titles) answers += ParseAnswer(title) + "\n";
        return WithoutMachineCode::Report(answers);
    }
    const WithoutMachineCode::Child child = WithoutMachineCode::Run();
    if (child.report == WithoutMachineCode::kUnavailable) GTEST_SKIP() << child.report;
    ASSERT_TRUE(child.passed) << child.output;
    std::vector<std::string> answers;
    for (size_t start = 0, end; (end = child.report.find('\n', start)) != std::string::npos; start = end + 1)
        answers.push_back(child.report.substr(start, end - start));
    ASSERT_EQ(answers.size(), titles.size());
    for (size_t k = 0; k < titles.size(); ++k) EXPECT_EQ(answers[k], ParseAnswer(titles[k].second)) << titles[k].first;
}

namespace {

// How a custom parser got its one episode pattern: compiled by CompileOwned as a custom pattern
// or as the library compiles its own, or built by the subclass as the library builds its own and
// listed as it is.
enum class Made { Custom, OwnedAsLibrary, ListedAsLibrary };

class MadeParser final : public Orvane::Kestrin::Core::BaseParser {
public:
    MadeParser(std::u16string_view pattern, Made made) {
        if (made == Made::ListedAsLibrary) {
            own_ = std::make_unique<Regex>(pattern, Regex::Origin::Library);
            SinglePatterns = {own_.get()};
        } else {
            SinglePatterns = {
                CompileOwned(pattern, made == Made::Custom ? Regex::Origin::Custom : Regex::Origin::Library)};
        }
    }
    std::u16string_view GroupName() const override { return u"Made"; }
    EnumGroupType GroupType() const override { return EnumGroupType::Translation; }

private:
    std::unique_ptr<Regex> own_;
};

}  // namespace

TEST(WithoutMachineCode, ACustomParsersPatternsHaveTheirMachineCodeBeforeAnyParse) {
    // Every pattern a custom parser runs gets its machine code where the parser or its facade is
    // built, not in the first parse that searches it, uncharged. Built first, then searched where
    // executable memory is forbidden, each of these still runs as machine code: its search runs
    // out of the machine code's stack, where the interpreter's frames would reach the heap's limit.
    if (WithoutMachineCode::InChild()) {
        uint32_t jit = 0;
        pcre2_config(PCRE2_CONFIG_JIT, &jit);
        const std::u16string pattern = u"(?<title>(?:" + Times(u"()", 65) + u"a)+!)";
        std::vector<std::unique_ptr<Kestrin>> facades;
        for (const Made made : {Made::Custom, Made::OwnedAsLibrary, Made::ListedAsLibrary})
            facades.push_back(std::make_unique<Kestrin>([&](ParserOptions& o) {
                o.UseDefaultParsers = false;
                o.CustomParsers->push_back(std::make_shared<const MadeParser>(pattern, made));
            }));
        if (jit == 0 || !WithoutMachineCode::Forbid()) return WithoutMachineCode::Report(WithoutMachineCode::kUnavailable);
        std::string replies;
        for (const auto& facade : facades) {
            try {
                replies += facade->Parse(Repeat(u"a", Utilities::MaxTitleLength)) ? "result\n" : "null\n";
            } catch (const std::exception& e) {
                replies += std::string(e.what()) + "\n";
            }
        }
        return WithoutMachineCode::Report(replies);
    }
    const WithoutMachineCode::Child child = WithoutMachineCode::Run();
    if (child.report == WithoutMachineCode::kUnavailable) GTEST_SKIP() << child.report;
    ASSERT_TRUE(child.passed) << child.output;
    const std::string stackError =
        "The title is too complex to match: the pattern engine hit its limit (JIT stack limit reached).\n";
    EXPECT_EQ(child.report, stackError + stackError + stackError);
}
