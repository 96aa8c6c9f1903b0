// What one parse's session keeps for all the work of the parse, timed through the facade: the
// switch counts of the texts that custom parsers' builders search (find-all loops over their own
// texts and over the title, with other texts searched in between), the budget of parses that a
// builder runs inside the parse, and, without machine code, the interpreter's frames, which
// group-name rules and lists grow search after search.
//
//   kestrin_bench_session [--rows=NAME,...] [--no-machine-code] [--list] [--builtin-charges]
//
// Each row is one custom parser in a facade without the built-in parsers, and one title; the
// parse is timed with Kestrin::Parse (CPU time of the thread, the fastest of up to three runs,
// fewer where the runs take longer than ten seconds in all) and reported with its reply, its
// charge (what the parse's session spent, Session::LastSpent, or the budget where it ran out),
// its time per unit of charge and the ratio of that to the reference's (`\w+!` on 4,096 `a`,
// timed in the same run, first). With --no-machine-code the process forbids itself
// executable memory before any pattern runs (Linux), so that every search runs in the
// interpreter; the reference is then the interpreter's.
//
// --builtin-charges prints, instead, the reply and the charge of the library's own parsers for
// every hostile title kept beside the project and with the tests, and for the titles of the
// corpus padded past the length where metering starts (with spaces, with units on both sides of
// U+0100 at random and with wide white space): one line per title, to compare two builds.
#include <time.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "BenchTitles.h"
#include "core/BaseParser.h"
#include "core/Errors.h"
#include "core/Kestrin.h"
#include "core/Text.h"
#include "core/patterns/Regex.h"
#include "core/patterns/Utilities.h"
#include "support/ForbidMachineCode.h"
#include "support/HostileTitles.h"
#include "support/OnePatternParser.h"
#include "support/TitleFiles.h"

namespace {

using Orvane::Kestrin::Kestrin;
using Orvane::Kestrin::KestrinError;
using Orvane::Kestrin::ParserOptions;
using Orvane::Kestrin::Core::BaseParser;
using Orvane::Kestrin::Core::EnumGroupType;
using Orvane::Kestrin::HostileTitles::Repeat;
using Orvane::Kestrin::Models::ParseResult;
using Orvane::Kestrin::Patterns::Match;
using Orvane::Kestrin::Patterns::Regex;
using Orvane::Kestrin::Patterns::Session;
using Orvane::Kestrin::Patterns::Utilities;
namespace Text = Orvane::Kestrin::Text;

// The title of the builders' rows: 4,096 units drawn at random from `a` and U+4E2D, half and half.
std::u16string MixedTitle() {
    std::mt19937 draw(4096);
    std::u16string out(Utilities::MaxTitleLength, u'a');
    for (char16_t& c : out)
        if (draw() % 2 == 1) c = u'\u4E2D';
    return out;
}

// A custom parser whose one pattern matches the first unit of the title, and whose builder, for
// each of `passes`, finds every match of `[^k]` (a class that tests units on both sides of U+0100
// apart) in a text: its own copy of `copies` times the title, or the title itself where `copies`
// is 0, searching `x` in "y" after each search where `between`.
class FindAllParser final : public BaseParser {
public:
    FindAllParser(size_t copies, size_t passes, bool between) : copies_(copies), passes_(passes), between_(between) {
        SinglePatterns = {CompileOwned(u"^(?<title>[a\\u4E2D])")};
    }
    std::unique_ptr<ParseResult> CreateParsedResultSingle(const Match& match) const override {
        auto result = BaseParser::CreateParsedResultSingle(match);
        std::u16string own;
        for (size_t k = 0; k < copies_; ++k) own += match.Subject();
        const std::u16string_view text = copies_ == 0 ? match.Subject() : std::u16string_view(own);
        size_t found = 0;
        for (size_t pass = 0; pass < passes_; ++pass) {
            for (Match m = each_.Find(text, 0); m; m = each_.Find(text, m.Index() + 1)) {
                ++found;
                if (between_) (void)x_.Find(u"y");
            }
        }
        result->Title = Text::FromUtf8(std::to_string(found));
        return result;
    }
    std::u16string_view GroupName() const override { return u"FindAll"; }
    EnumGroupType GroupType() const override { return EnumGroupType::Translation; }

private:
    Regex each_{u"[^k]"};
    Regex x_{u"x"};
    size_t copies_, passes_;
    bool between_;
};

// A custom parser whose one pattern reads the whole title, and whose builder parses the title
// `count` times through a facade of its own, whose one parser is the reference's pattern.
class NestingParser final : public BaseParser {
public:
    explicit NestingParser(size_t count) : count_(count) {
        SinglePatterns = {CompileOwned(u"^(?<title>a+)$")};
        inner_ = std::make_unique<Kestrin>([](ParserOptions& o) {
            o.UseDefaultParsers = false;
            o.CustomParsers->push_back(std::make_shared<KestrinTest::OnePatternParser>(u"\\w+!"));
        });
    }
    std::unique_ptr<ParseResult> CreateParsedResultSingle(const Match& match) const override {
        auto result = BaseParser::CreateParsedResultSingle(match);
        size_t answered = 0;
        for (size_t k = 0; k < count_; ++k) answered += inner_->Parse(match.Subject()) != nullptr;
        result->Title = Text::FromUtf8(std::to_string(answered));
        return result;
    }
    std::u16string_view GroupName() const override { return u"Nesting"; }
    EnumGroupType GroupType() const override { return EnumGroupType::Translation; }

private:
    size_t count_;
    std::unique_ptr<Kestrin> inner_;
};

// A custom parser that reads the group of `[group]` and rewrites it by its group-name rules
// (`count` distinct rules of one pattern and name).
class RulesParser final : public BaseParser {
public:
    RulesParser(std::u16string_view pattern, std::u16string_view name, size_t count) {
        for (size_t k = 0; k < count; ++k) AddGroupName(std::make_shared<const Regex>(pattern), name);
        SinglePatterns = {CompileOwned(u"^\\[(?<group>[^\\]]+)\\]$")};
    }
    std::u16string_view GroupName() const override { return u"Rules"; }
    EnumGroupType GroupType() const override { return EnumGroupType::Translation; }
};

// A custom parser whose exclusion list holds one pattern `count` times, and whose one pattern
// reads any title.
class ExclusionsParser final : public BaseParser {
public:
    ExclusionsParser(std::u16string_view exclusion, size_t count) {
        ExcludePatterns.assign(count, CompileOwned(exclusion));
        SinglePatterns = {CompileOwned(u"^(?<title>.)")};
    }
    std::u16string_view GroupName() const override { return u"Exclusions"; }
    EnumGroupType GroupType() const override { return EnumGroupType::Translation; }
};

// The pieces one after the other.
std::u16string Join(std::initializer_list<std::u16string_view> pieces) {
    std::u16string out;
    for (const auto piece : pieces) out.append(piece);
    return out;
}

std::u16string Times(std::u16string_view piece, size_t count) {
    std::u16string out;
    for (size_t k = 0; k < count; ++k) out += piece;
    return out;
}

struct BenchRow {
    const char* name;
    const char* what;
    std::function<std::shared_ptr<const BaseParser>()> parser;
    std::function<std::u16string()> title;
};

const std::vector<BenchRow>& Rows() {
    static const std::vector<BenchRow> rows = {
        {"reference", "\\w+! on 4,096 a",
         [] { return std::make_shared<KestrinTest::OnePatternParser>(u"\\w+!"); }, [] { return Repeat(u"a", 4096); }},
        {"find-all-4x", "find-all [^k] over its copy of 4 x the title",
         [] { return std::make_shared<FindAllParser>(4, 1, false); }, MixedTitle},
        {"find-all-16x", "find-all [^k] over its copy of 16 x the title",
         [] { return std::make_shared<FindAllParser>(16, 1, false); }, MixedTitle},
        {"find-all-between", "find-all [^k] over the title, x in \"y\" after each search, 24 passes",
         [] { return std::make_shared<FindAllParser>(0, 24, true); }, MixedTitle},
        {"find-all-title", "find-all [^k] over the title (control)",
         [] { return std::make_shared<FindAllParser>(0, 1, false); }, MixedTitle},
        {"nested-16", "16 nested parses of \\w+! on the title (4,096 a)",
         [] { return std::make_shared<NestingParser>(16); }, [] { return Repeat(u"a", 4096); }},
        {"frames-rule-100", "rule ()x399(a) -> a, group of 100 a",
         [] { return std::make_shared<RulesParser>(Join({Times(u"()", 399), u"(a)"}), u"a", 1); },
         [] { return Join({u"[", Repeat(u"a", 100), u"]"}); }},
        {"frames-rule-1000", "rule ()x399(a) -> a, group of 1,000 a",
         [] { return std::make_shared<RulesParser>(Join({Times(u"()", 399), u"(a)"}), u"a", 1); },
         [] { return Join({u"[", Repeat(u"a", 1000), u"]"}); }},
        {"frames-list-200", "^()x399(a)b listed 200 times, 4,096 a",
         [] { return std::make_shared<ExclusionsParser>(Join({u"^", Times(u"()", 399), u"(a)b"}), 200); },
         [] { return Repeat(u"a", 4096); }},
        {"frames-rules-16", "(a)?x100(?:b|c)*! as 16 rules rewriting the 4,001-unit group to itself",
         [] {
             return std::make_shared<RulesParser>(Join({Times(u"(a)?", 100), u"(?:b|c)*!"}),
                                                 Join({Repeat(u"b", 4000), u"!"}), 16);
         },
         [] { return Join({u"[", Repeat(u"b", 4000), u"!]"}); }},
    };
    return rows;
}

double ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

struct Timed {
    std::string reply;
    uint64_t charge = 0;
    double ms = -1;
    int runs = 0;
};

std::string Reply(const Kestrin& facade, const std::u16string& title) {
    try {
        auto result = facade.Parse(title);
        return result ? "result (" + Text::ToUtf8(result->Title.substr(0, 12)) + ")" : "null";
    } catch (const KestrinError& error) {
        return std::string("error: ") + error.what();
    }
}

// The fastest of up to three parses, fewer where they took more than ten seconds in all.
Timed Time(const Kestrin& facade, const std::u16string& title) {
    Timed t;
    double total = 0;
    for (int run = 0; run < 3 && total < 10'000; ++run) {
        const double start = ThreadCpuMs();
        t.reply = Reply(facade, title);
        const double ms = ThreadCpuMs() - start;
        total += ms;
        ++t.runs;
        if (t.ms < 0 || ms < t.ms) t.ms = ms;
        t.charge = t.reply.find("match limit") != std::string::npos ? Utilities::WorkBudget : Session::LastSpent();
    }
    return t;
}

// Real titles padded to `length` with `padding` after their first closing bracket.
std::u16string Padded(std::u16string_view title, std::u16string_view padding, size_t length) {
    const size_t close = title.find_first_of(u"]】");
    const size_t at = close == std::u16string_view::npos ? title.size() / 2 : close + 1;
    std::u16string fill;
    while (fill.size() + title.size() < length) fill += padding;
    fill.resize(length > title.size() ? length - title.size() : 0);
    return std::u16string(title.substr(0, at)) + fill + std::u16string(title.substr(at));
}

int BuiltinCharges() {
    const Kestrin& facade = [] () -> const Kestrin& {
        static const Kestrin f;
        return f;
    }();
    auto print = [&](const std::string& name, const std::u16string& title) {
        std::string reply;
        uint64_t charge = 0;
        try {
            auto result = facade.Parse(title);
            reply = result ? Text::ToUtf8(result->Title) + "|" + Text::ToUtf8(result->Group) : "null";
            charge = Session::LastSpent();
        } catch (const KestrinError& error) {
            reply = std::string("error: ") + error.what();
            charge = Session::LastSpent();
        }
        std::printf("%s\t%llu\t%s\n", name.c_str(), static_cast<unsigned long long>(charge), reply.c_str());
    };
    for (const char* folder : {KESTRIN_BENCH_DATA "/../../tests/data/hostile", KESTRIN_BENCH_DATA "/../../../shared/hostile"})
        for (auto& [file, title] : Orvane::Kestrin::TitleFiles::ReadTitleFiles(folder)) print(file.filename().string(), title);
    const auto& titles = Orvane::Kestrin::Bench::CorpusTitles().titles;
    const std::u16string paddings[] = {u" lorem ipsum", u"a\u4E2D\u4E2Da\u4E2Daa", u"\u3000 \u00A0", u"\u4E2D"};
    for (size_t k = 0; k < titles.size(); ++k) {
        const std::u16string trimmed(Text::Trim(titles[k]));
        if (trimmed.empty()) continue;
        for (size_t p = 0; p < std::size(paddings); ++p)
            for (const size_t length : {size_t{257}, size_t{600}, size_t{4096}})
                if (length > trimmed.size() && (length == 257 || k % 8 == p))
                    print(std::to_string(k) + "/" + std::to_string(p) + "/" + std::to_string(length),
                          Padded(trimmed, paddings[p], length));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> selected;
    bool interpreter = false, list = false;
    for (int k = 1; k < argc; ++k) {
        const std::string arg = argv[k];
        if (arg.rfind("--rows=", 0) == 0) {
            std::string names = arg.substr(7);
            for (size_t start = 0, end; start <= names.size(); start = end + 1) {
                end = std::min(names.find(',', start), names.size());
                if (end > start) selected.push_back(names.substr(start, end - start));
            }
        } else if (arg == "--no-machine-code") {
            interpreter = true;
        } else if (arg == "--list") {
            list = true;
        } else if (arg == "--builtin-charges") {
            return BuiltinCharges();
        } else {
            std::fprintf(stderr, "unknown option %s\n", arg.c_str());
            return 2;
        }
    }
    if (list) {
        for (const auto& row : Rows()) std::printf("%-18s %s\n", row.name, row.what);
        return 0;
    }
    if (interpreter && !KestrinTest::WithoutMachineCode::Forbid()) {
        std::fprintf(stderr, "executable memory cannot be forbidden here\n");
        return 1;
    }
    std::printf("%s\n%-18s %-44s %10s %12s %9s %7s  %s\n", interpreter ? "without machine code" : "with machine code",
                "row", "reply", "charge", "ms", "ns/unit", "ratio", "runs");
    double reference = -1;
    for (const auto& row : Rows()) {
        const bool isReference = std::strcmp(row.name, "reference") == 0;
        if (!isReference && !selected.empty() && std::find(selected.begin(), selected.end(), row.name) == selected.end())
            continue;
        const auto parser = row.parser();
        const Kestrin facade([&](ParserOptions& o) {
            o.UseDefaultParsers = false;
            o.CustomParsers->push_back(parser);
        });
        const std::u16string title = row.title();
        const Timed t = Time(facade, title);
        const double ns = t.charge > 0 ? t.ms * 1e6 / static_cast<double>(t.charge) : -1;
        if (isReference) reference = ns;
        std::string reply = t.reply.substr(0, 44);
        std::printf("%-18s %-44s %10llu %12.1f %9.3f %7.2f  %d\n", row.name, reply.c_str(),
                    static_cast<unsigned long long>(t.charge), t.ms, ns, reference > 0 ? ns / reference : -1.0, t.runs);
        std::fflush(stdout);
    }
    return 0;
}
