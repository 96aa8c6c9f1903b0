// The time to build custom parsers with long lists and a facade around them, and their first parses.
//
//   kestrin_bench_build [--patterns=20000,100000] [--keywords=20000,100000] [--parses=3]
//
// For each count of --patterns, three custom parsers of that many distinct patterns, each alone in
// a facade without the built-in parsers: episode patterns that read a bracketed layout, exclusions,
// and the same exclusions compiled as the library compiles its own (CompileOwned with
// Regex::Origin::Library). None of them matches the title, and the search for the texts lets every
// one of them run, so a parse searches each once. Printed per parser: the time to build the parser
// (compiling its patterns), the time to build the facade around it, then each of --parses parses of
// the one title with what it was charged (or its error). The first parse pays for whatever the
// building left to do; the later ones show what a parse costs by itself.
//
// For each count of --keywords, a custom parser of that many distinct language keywords, set one
// by one (LanguageMap.Set, then InitMap once), and then set again with other values (an existing
// key keeps its place): the time to build it, the time to set them again, and a check that the
// keyword list holds them all, in order, with the new values.
//
// Every time is the CPU time of the calling thread. First comes the reference, `\w+!` on 4,096
// `a` through a custom parser (the fastest of five parses), measured in the same run: run it
// pinned to one core (taskset -c N), and read the figures against the reference's.
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/BaseParser.h"
#include "core/Errors.h"
#include "core/Kestrin.h"
#include "core/Text.h"
#include "core/patterns/Utilities.h"
#include "support/OnePatternParser.h"

namespace {

using Orvane::Kestrin::Kestrin;
using Orvane::Kestrin::ParserOptions;
using Orvane::Kestrin::Core::BaseParser;
using Orvane::Kestrin::Core::EnumGroupType;
using Orvane::Kestrin::Core::EnumLanguage;
using Orvane::Kestrin::Core::Regex;
using Orvane::Kestrin::Patterns::Session;

// The CPU time of the calling thread, in milliseconds: what the work itself costs, which other
// work on a loaded machine inflates less than the elapsed time.
double ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The CPU time of `work`, in milliseconds.
double Timed(const std::function<void()>& work) {
    const double start = ThreadCpuMs();
    work();
    return ThreadCpuMs() - start;
}

std::u16string Ascii(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

// What a parse answered, and what it was charged.
std::string Parsed(const Kestrin& facade, std::u16string_view title, double& ms) {
    std::string reply;
    const double start = ThreadCpuMs();
    try {
        reply = facade.Parse(title) ? "result" : "null";
    } catch (const std::exception& error) {
        reply = error.what();
    }
    ms = ThreadCpuMs() - start;
    return reply + ", charged " + std::to_string(Session::LastSpent());
}

// The kinds of list a parser of many patterns fills.
enum class Kind { Episodes, Exclusions, LibraryExclusions };

const char* NameOf(Kind kind) {
    switch (kind) {
        case Kind::Episodes:
            return "episode patterns";
        case Kind::Exclusions:
            return "exclusions";
        case Kind::LibraryExclusions:
            return "exclusions compiled as the library's";
    }
    return "";
}

// A custom parser of `count` distinct patterns of one kind (each holds its number in an optional
// piece, so it needs no text the title lacks), and an episode pattern that reads `[group] title`.
class ManyPatterns final : public BaseParser {
public:
    ManyPatterns(Kind kind, size_t count) {
        for (size_t k = 0; k < count; ++k) {
            const std::u16string number = Ascii(std::to_string(k));
            if (kind == Kind::Episodes) {
                SinglePatterns.push_back(CompileOwned(u"^\\[(?<group>[^\\]]+)\\](?<title>[^\\[]+)\\[(?:k" + number +
                                                      u")?(?<episode>\\d+)\\]$"));
            } else {
                ExcludePatterns.push_back(CompileOwned(u"^(?:k" + number + u")?\\[\\d",
                                                       kind == Kind::LibraryExclusions ? Regex::Origin::Library
                                                                                       : Regex::Origin::Custom));
            }
        }
        if (kind != Kind::Episodes) SinglePatterns.push_back(CompileOwned(u"^\\[(?<group>[^\\]]+)\\](?<title>.+)$"));
    }
    std::u16string_view GroupName() const override { return u"Many"; }
    EnumGroupType GroupType() const override { return EnumGroupType::Translation; }
};

// A custom parser of `count` distinct language keywords.
class ManyKeywords final : public BaseParser {
public:
    explicit ManyKeywords(size_t count) {
        for (size_t k = 0; k < count; ++k) LanguageMap.Set(Ascii("kw" + std::to_string(k)), EnumLanguage::Sc);
        InitMap();
    }
    std::u16string_view GroupName() const override { return u"Keywords"; }
    EnumGroupType GroupType() const override { return EnumGroupType::Translation; }

    // Sets every keyword again, to another value.
    void SetAgain(size_t count) {
        for (size_t k = 0; k < count; ++k) LanguageMap.Set(Ascii("kw" + std::to_string(k)), EnumLanguage::Tc);
        InitMap();
    }
    // Whether the keyword list holds the `count` keywords (after the shared ones, which are longer
    // or shorter: the list is by length) in the order set, each with `value`.
    bool Holds(size_t count, EnumLanguage value) const {
        const auto& entries = LanguageMap.Entries();
        if (entries.size() < count) return false;
        const size_t shared = entries.size() - count;
        for (size_t k = 0; k < count; ++k)
            if (entries[shared + k].first != Ascii("kw" + std::to_string(k)) || entries[shared + k].second != value)
                return false;
        return true;
    }
};

std::vector<size_t> Counts(const char* text) {
    std::vector<size_t> counts;
    for (const char* p = text; *p != 0;) {
        char* end = nullptr;
        const size_t n = std::strtoul(p, &end, 10);
        if (end == p) break;
        if (n > 0) counts.push_back(n);
        p = *end == ',' ? end + 1 : end;
    }
    return counts;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<size_t> patterns{20'000, 100'000}, keywords{20'000, 100'000};
    int parses = 3;
    for (int k = 1; k < argc; ++k) {
        const std::string arg = argv[k];
        if (arg.rfind("--patterns=", 0) == 0) {
            patterns = Counts(arg.c_str() + 11);
        } else if (arg.rfind("--keywords=", 0) == 0) {
            keywords = Counts(arg.c_str() + 11);
        } else if (arg.rfind("--parses=", 0) == 0) {
            parses = std::max(1, std::atoi(arg.c_str() + 9));
        } else {
            std::fprintf(stderr, "usage: %s [--patterns=N,...] [--keywords=N,...] [--parses=N]\n", argv[0]);
            return 2;
        }
    }

    {
        const Kestrin reference([](ParserOptions& o) {
            o.UseDefaultParsers = false;
            o.CustomParsers->push_back(std::make_shared<KestrinTest::OnePatternParser>(u"\\w+!"));
        });
        const std::u16string title(Orvane::Kestrin::Patterns::Utilities::MaxTitleLength, u'a');
        double best = 0;
        std::string reply;
        for (int run = 0; run < 5; ++run) {
            double ms = 0;
            reply = Parsed(reference, title, ms);
            if (run == 0 || ms < best) best = ms;
        }
        std::printf("reference  \\w+! on 4,096 a: %.2f ms (%s)\n", best, reply.c_str());
    }

    const std::u16string title = u"[Group] A Title Of Some Words - 01 [1080p]";
    for (const size_t count : patterns) {
        for (const Kind kind : {Kind::Episodes, Kind::Exclusions, Kind::LibraryExclusions}) {
            std::shared_ptr<const ManyPatterns> parser;
            std::unique_ptr<Kestrin> facade;
            std::printf("%zu %s\n", count, NameOf(kind));
            try {
                const double built = Timed([&] { parser = std::make_shared<const ManyPatterns>(kind, count); });
                std::printf("  parser built   %9.1f ms\n", built);
                const double wrapped = Timed([&] {
                    facade = std::make_unique<Kestrin>([&](ParserOptions& o) {
                        o.UseDefaultParsers = false;
                        o.CustomParsers->push_back(parser);
                    });
                });
                std::printf("  facade built   %9.1f ms\n", wrapped);
            } catch (const std::exception& error) {
                std::printf("  refused: %.200s\n", error.what());
                continue;
            }
            for (int k = 0; k < parses; ++k) {
                double ms = 0;
                const std::string reply = Parsed(*facade, title, ms);
                std::printf("  parse %d        %9.1f ms  %s\n", k + 1, ms, reply.c_str());
            }
        }
    }

    for (const size_t count : keywords) {
        std::unique_ptr<ManyKeywords> parser;
        const double built = Timed([&] { parser = std::make_unique<ManyKeywords>(count); });
        const double again = Timed([&] { parser->SetAgain(count); });
        std::printf("%zu keywords\n  parser built   %9.1f ms\n  set again      %9.1f ms  %s\n", count, built, again,
                    parser->Holds(count, EnumLanguage::Tc) ? "in order, with the new values" : "WRONG");
    }
    return 0;
}
