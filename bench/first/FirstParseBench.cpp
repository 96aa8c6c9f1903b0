// The time of the first parses of one title in a fresh process, and what the process did before.
//
//   kestrin_bench_first_parse TITLE-FILE [--warm=none|short|custom|FILE] [--pad=UNITS] [--parses=N] [--native]
//
// Reads one raw UTF-8 title from TITLE-FILE, builds the default facade (or, with --native, a
// handle of the C interface), then:
// - --pad=UNITS makes machine code for a pattern of that many literal units, which moves where
//   the engine puts the machine code of every pattern made after it, and changes nothing else;
// - --warm parses something first: `short`, the first title of bench/data/lolihouse.txt; `custom`,
//   `\w+!` on 4,096 `a` through a custom parser; or the title in FILE;
// then parses the title --parses times (4 by default) and prints each parse's wall time, the page
// faults it took and the start of its reply. Run it pinned to one core (taskset -c N).
//
// What it shows, on an AMD EPYC (Zen 5) with PCRE2 10.42: lolihouse-whitespace-mix-4096.title
// took about 20 ms to spend the whole budget in some processes and about 80 ms in others, through
// the same work (the same instructions, no page faults after the first parse). Its title field is a
// random mix of U+00A0 and U+3000, and the scans of `\s` that go over it again and again branch on
// each unit (a unit below U+0100 is looked up in a bitmap, one above it walks the class's members).
// Where the processor learns the title's sequence from one scan to the next, that branch costs
// nothing; whether it does depends on the address of the scan's machine code, and so on what the
// engine compiled before: any earlier pattern, or --pad, moves it. A mix that no scan repeats
// costs the slow time wherever the code lies. So that the budget bounds the time wherever the code
// lies, a scan of such a class is charged for every switch between the two kinds of unit: the
// title then spends the whole budget in about 25 to 30 ms where the processor does not learn the
// mix, and in about 8 to 10 ms where it does.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include "core/Errors.h"
#include "core/Kestrin.h"
#include "core/Text.h"
#include "support/OnePatternParser.h"
#include "support/TitleFiles.h"

#ifdef KESTRIN_HAVE_NATIVE
#include "kestrin/kestrin.h"
#endif

namespace {

using Orvane::Kestrin::Kestrin;
namespace Text = Orvane::Kestrin::Text;

std::string ReadAll(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path);
        std::exit(2);
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

long PageFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// Machine code for `units` literal units, kept for the life of the process.
void PadMachineCode(size_t units) {
    const std::u16string text(units, u'a');
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, &error, &offset, nullptr);
    if (code == nullptr || pcre2_jit_compile(code, PCRE2_JIT_COMPLETE) != 0) {
        std::fprintf(stderr, "the engine made no machine code for the pad\n");
        std::exit(2);
    }
}

// Parses UTF-8 titles with the facade or the C interface and answers with the reply's text.
class Parser {
public:
    explicit Parser(bool native) {
#ifdef KESTRIN_HAVE_NATIVE
        if (native) {
            handle_ = Kes_Init(KES_CONVERT_NONE);
            return;
        }
#else
        if (native) {
            std::fprintf(stderr, "built without the C interface\n");
            std::exit(2);
        }
#endif
        facade_ = std::make_unique<Kestrin>();
    }
    ~Parser() {
#ifdef KESTRIN_HAVE_NATIVE
        Kes_Destroy(handle_);
#endif
    }
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    std::string Parse(const std::string& title) const {
#ifdef KESTRIN_HAVE_NATIVE
        if (handle_ != nullptr) {
            char* reply = Kes_Parse(handle_, title.c_str());
            std::string text = reply != nullptr ? reply : "(no reply)";
            Kes_Free(reply);
            return text;
        }
#endif
        try {
            return facade_->Parse(Text::FromUtf8(title)) ? "a result" : "no result";
        } catch (const Orvane::Kestrin::KestrinError& error) {
            return error.what();
        }
    }

private:
    std::unique_ptr<Kestrin> facade_;
#ifdef KESTRIN_HAVE_NATIVE
    void* handle_ = nullptr;
#endif
};

void WarmWithCustomPattern() {
    const Kestrin custom([](Orvane::Kestrin::ParserOptions& o) {
        o.UseDefaultParsers = false;
        o.CustomParsers->push_back(std::make_shared<KestrinTest::OnePatternParser>(u"\\w+!"));
    });
    try {
        (void)custom.Parse(std::u16string(4096, u'a'));
    } catch (const Orvane::Kestrin::KestrinError&) {
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: %s TITLE-FILE [--warm=none|short|custom|FILE] [--pad=UNITS] [--parses=N] [--native]\n",
                     argv[0]);
        return 2;
    }
    const std::string title = ReadAll(argv[1]);
    std::string warm = "none";
    size_t pad = 0;
    int parses = 4;
    bool native = false;
    for (int k = 2; k < argc; ++k) {
        const std::string arg = argv[k];
        if (arg.rfind("--warm=", 0) == 0) {
            warm = arg.substr(7);
        } else if (arg.rfind("--pad=", 0) == 0) {
            pad = std::strtoul(arg.c_str() + 6, nullptr, 10);
        } else if (arg.rfind("--parses=", 0) == 0) {
            parses = std::atoi(arg.c_str() + 9);
        } else if (arg == "--native") {
            native = true;
        } else {
            std::fprintf(stderr, "unknown argument %s\n", arg.c_str());
            return 2;
        }
    }

    const Parser parser(native);
    if (pad > 0) PadMachineCode(pad);
    if (warm == "short") {
        std::string first;
        Orvane::Kestrin::TitleFiles::ForEachLine(KESTRIN_BENCH_DATA "/lolihouse.txt", [&](const std::string& line) {
            if (first.empty() && line[0] != '#') first = line;
        });
        (void)parser.Parse(first);
    } else if (warm == "custom") {
        WarmWithCustomPattern();
    } else if (warm != "none") {
        (void)parser.Parse(ReadAll(warm.c_str()));
    }

    for (int k = 0; k < parses; ++k) {
        const long faults = PageFaults();
        const auto start = std::chrono::steady_clock::now();
        const std::string reply = parser.Parse(title);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        std::printf("parse %d: %9.2f ms  %4ld page faults  %.90s\n", k + 1, ms, PageFaults() - faults, reply.c_str());
    }
    return 0;
}
