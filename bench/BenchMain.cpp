// The speed benchmarks, then the figures that need processes or long loops of their own
// (start-up time, memory over many parses), then a summary of all of them.
//
//   kestrin_bench [--startup-runs=N] [--memory-calls=N] [benchmark flags]
//
// --startup-runs: how many fresh processes time their first Kes_Init (default 15, 0 skips);
// --memory-calls: how many Kes_Parse calls the resident-memory check makes (default a
// million, 0 skips).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/BenchReport.h"
#include "bench/BenchTitles.h"
#include "core/Kestrin.h"
#include "core/Simd.h"
#ifdef KESTRIN_HAVE_NATIVE
#include "kestrin/kestrin.h"
#endif

// Declared here so that posix_spawn can hand this process's own environment to the child.
extern char** environ;

namespace {

using Orvane::Kestrin::Kestrin;
using namespace Orvane::Kestrin::Bench;

// Run by a child process: the time of the process's first Kes_Init (the library's start-up,
// the built-in parsers and their patterns), in milliseconds on standard output.
int TimeFirstInit() {
    // The clock starts before the first call into the library, so the figure covers all of its
    // start-up work.
    const auto start = std::chrono::steady_clock::now();
#ifdef KESTRIN_HAVE_NATIVE
    void* handle = Kes_Init(0);
#else
    // Without the C interface, constructing a Kestrin facade is what gets timed.
    const Kestrin facade;
#endif
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
#ifdef KESTRIN_HAVE_NATIVE
    Kes_Destroy(handle);
#endif
    // Six decimals on a line of its own; the parent reads this with strtod.
    std::printf("%.6f\n", ms);
    return 0;
}

// main checks for this flag before anything else and, when it is the only argument, runs
// TimeFirstInit instead of the benchmarks.
constexpr const char* kStartupChildFlag = "--kestrin-startup-child";

// Starts this program again as a child that times its first Kes_Init; absent on failure.
std::optional<double> StartupChild() {
    // The child's standard output goes to the write end of this pipe. Both original ends are
    // closed in the child, so the only writer left is its standard output, and the parent's read
    // loop ends once the child exits.
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    // On Linux, /proc/self/exe runs this same program again. It is a writable array because argv
    // needs char*.
    char program[] = "/proc/self/exe";
    std::string flag = kStartupChildFlag;
    char* argv[] = {program, flag.data(), nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write end before reading; otherwise read would never return 0, since a
    // writer would still be open.
    close(pipeEnds[1]);
    std::string output;
    if (spawned == 0) {
        char buffer[128];
        ssize_t n;
        while ((n = read(pipeEnds[0], buffer, sizeof buffer)) > 0) output.append(buffer, static_cast<size_t>(n));
    }
    close(pipeEnds[0]);
    // The read end is already closed, so a failed spawn leaves no descriptor behind.
    if (spawned != 0) return std::nullopt;
    int status = 0;
    waitpid(child, &status, 0);
    // A signal, a non-zero exit or empty output gives no figure. Otherwise output such as
    // "12.345678\n" gives 12.345678.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || output.empty()) return std::nullopt;
    return std::strtod(output.c_str(), nullptr);
}

// A value of -1 marks a figure that was not taken. calls stays 0 when no measurement ran, and
// PrintSummary prints the memory line only when it is above 0.
struct MemoryFigures {
    long calls = 0;
    long rssBeforeKb = -1;
    long rssAfterKb = -1;
    long peakKb = -1;
};

#ifdef KESTRIN_HAVE_NATIVE
// A resident-memory figure of this process from /proc/self/status (VmRSS, VmHWM), in kB.
long StatusKb(std::string_view key) {
    // A matching line reads like "VmRSS:   123456 kB". strtol skips the spaces after the colon and
    // stops at " kB", giving 123456. A key with no such line gives -1.
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, key.size(), key) == 0 && line.size() > key.size() && line[key.size()] == ':')
            return std::strtol(line.c_str() + key.size() + 1, nullptr, 10);
    return -1;
}

// Resident memory before and after `calls` Kes_Parse calls that cycle through the corpus.
MemoryFigures MeasureMemory(long calls) {
    MemoryFigures figures;
    const auto& titles = CorpusTitles().utf8;
    // An empty corpus or a count of 0 or less returns figures with calls 0, so the summary leaves
    // the memory line out.
    if (titles.empty() || calls <= 0) return figures;
    void* handle = Kes_Init(0);
    for (const auto& title : titles) Kes_Free(Kes_Parse(handle, title.c_str()));  // warm every path once
    figures.calls = calls;
    // Read after the warm-up pass, so the growth printed leaves out one-time allocations made on
    // each path's first use.
    figures.rssBeforeKb = StatusKb("VmRSS");
    size_t next = 0;
    for (long i = 0; i < calls; ++i) {
        Kes_Free(Kes_Parse(handle, titles[next].c_str()));
        // With 3 titles and 7 calls, the titles used are 0, 1, 2, 0, 1, 2, 0.
        if (++next == titles.size()) next = 0;
    }
    figures.rssAfterKb = StatusKb("VmRSS");
    // VmHWM is the highest resident size of the whole process, so it includes the benchmarks and
    // everything else run before this point.
    figures.peakKb = StatusKb("VmHWM");
    Kes_Destroy(handle);
    return figures;
}
#endif

// A time given in seconds, printed in microseconds; "n/a" when the figure is missing.
std::string Micro(double seconds) {
    // Negative values come from PerTitle's -1 for a benchmark that did not run.
    if (seconds < 0) return "n/a";
    char text[32];
    std::snprintf(text, sizeof text, "%.3f us", seconds * 1e6);
    return text;
}

std::string Ratio(double a, double b) {
    // For example, 3.0e-6 over 1.5e-6 gives "2.00x". A missing first figure, or a second figure of
    // 0 or below, gives "n/a", which also keeps the division away from 0.
    if (a < 0 || b <= 0) return "n/a";
    char text[32];
    std::snprintf(text, sizeof text, "%.2fx", a / b);
    return text;
}

void Line(const std::string& label, const std::string& value) {
    std::printf("%-44s %s\n", label.c_str(), value.c_str());
}

// All four numbers are always passed and the format uses as many as it names. The result is cut at
// 95 characters.
std::string Format(const char* format, double a, double b = 0, double c = 0, double d = 0) {
    char text[96];
    std::snprintf(text, sizeof text, format, a, b, c, d);
    return text;
}

void PrintSummary(const SummaryReporter& report, const std::vector<double>& startup, long startupRuns,
                  const MemoryFigures& memory) {
    const Classified& split = CorpusByWinner();
    // Each PerTitle is negative when that benchmark was filtered out or skipped with an error, and
    // Micro then prints "n/a".
    const double native = report.PerTitle("BM_NativeParse");
    const double parse = report.PerTitle("BM_KestrinParse");
    const double recognised = report.PerTitle("BM_KestrinParseRecognised");
    const double unrecognised = report.PerTitle("BM_KestrinParseUnrecognised");
    const double winner = report.PerTitle("BM_WinnerTryMatch");
    const double batch = report.PerTitle("BM_NativeParseBatch");

    std::printf("\n==== Kestrin benchmark summary ====\n");
    std::printf("titles: %s\n", CorpusTitles().source.c_str());
    std::printf("  %zu titles: %zu recognised, %zu unrecognised, %zu failing\n", CorpusTitles().titles.size(),
                split.recognised.size(), split.unrecognised.size(), split.failing);
    std::printf("text kernels (UTF-8 decoding, reply escaping): %s\n",
                Orvane::Kestrin::Simd::HasAvx512Kernels() ? "AVX-512" : "portable");
    Line("Kes_Parse per title", Micro(native));
    Line("Kestrin::Parse per title", Micro(parse));
    Line("Kes_Parse over Kestrin::Parse, apart",
         native >= 0 && parse >= 0 ? Format("%+.3f us", (native - parse) * 1e6) : "n/a");
    const std::optional<double> over = report.MedianDifference("BM_NativeOverKestrinParse");
    // Taken from the benchmark that times both passes in each iteration: the median of its
    // over_per_title counter over its runs.
    Line("Kes_Parse over Kestrin::Parse, in turn", over ? Format("%+.3f us", *over * 1e6) : "n/a");
    Line("Kes_ParseBatch per title", Micro(batch));
    Line("Kestrin::Parse, recognised titles", Micro(recognised));
    Line("winning parser's TryMatch only", Micro(winner));
    Line("full / winner (recognised titles)", Ratio(recognised, winner));
    Line("Kestrin::Parse, unrecognised titles",
         Micro(unrecognised) + " (" + Ratio(unrecognised, recognised) + " a recognised one)");
    const double hintAscii = report.PerTitle("BM_HintPreCheck/ascii");
    // Prints a script's look time together with how many times the ASCII look it costs.
    const auto overAscii = [&](const char* name) {
        const double other = report.PerTitle(name);
        return Micro(other) + " (" + Ratio(other, hintAscii) + ")";
    };
    // The 58 matches kUnits, the length BM_HintPreCheck cuts every text to.
    Line("hint look in 58 units: ASCII", Micro(hintAscii));
    Line("  Cyrillic, Greek (over ASCII)",
         overAscii("BM_HintPreCheck/cyrillic") + ", " + overAscii("BM_HintPreCheck/greek"));
    const auto& builtin = Kestrin::DefaultParsers();
    const auto& usage = Orvane::Kestrin::Core::ParserDispatch::For(builtin, builtin)->Search().Counts();
    using Orvane::Kestrin::Patterns::Prefilter;
    char tables[160];
    // Each figure of the built-in list is printed against the matching Prefilter limit. Text
    // beyond 159 characters is cut.
    std::snprintf(tables, sizeof tables, "%zu/%zu choices, %zu/%zu classes, %zu/%zu states, %zu not searched",
                  usage.Choices, Prefilter::Capacity, usage.Classes, Prefilter::MaxClasses, usage.States,
                  Prefilter::MaxStates, usage.NotSearched);
    Line("prefilter of the built-in list (used/limit)", tables);
    if (!startup.empty()) {
        std::vector<double> sorted = startup;
        std::sort(sorted.begin(), sorted.end());
        const size_t n = sorted.size();
        // With an even count the two middle values are averaged: 10, 11, 13, 20 gives 12.
        const double median = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
        Line("first Kes_Init, median of " + std::to_string(n) + " starts",
             Format("%.2f ms (min %.2f, max %.2f)", median, sorted.front(), sorted.back()));
    } else if (startupRuns > 0) {
        Line("first Kes_Init", "n/a (the child processes failed)");
    }
    if (memory.calls > 0) {
        // Converts kB to MB: 51200 kB is 50.0 MB. The change between the two readings is printed
        // with its sign.
        const auto mb = [](long kb) { return static_cast<double>(kb) / 1024; };
        Line("RSS before / after " + std::to_string(memory.calls) + " Kes_Parse",
             Format("%.1f MB / %.1f MB (%+.1f MB), peak %.1f MB", mb(memory.rssBeforeKb), mb(memory.rssAfterKb),
                    mb(memory.rssAfterKb - memory.rssBeforeKb), mb(memory.peakKb)));
    }
}

// Reads and removes this program's own flags; the rest goes to the benchmark library.
bool TakeFlag(int& argc, char** argv, std::string_view name, long& value) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // The name must be followed directly by '='. Only the first match is taken, and a
        // non-numeric value parses as 0, which skips that measurement.
        if (arg.size() > name.size() && arg.substr(0, name.size()) == name && arg[name.size()] == '=') {
            value = std::strtol(argv[i] + name.size() + 1, nullptr, 10);
            // Shifts the later arguments down so that benchmark::Initialize never sees this flag
            // and ReportUnrecognizedArguments does not reject it.
            for (int j = i; j < argc - 1; ++j) argv[j] = argv[j + 1];
            --argc;
            return true;
        }
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // The child mode comes first, so a child never runs the benchmarks or spawns children of its
    // own.
    if (argc == 2 && std::strcmp(argv[1], kStartupChildFlag) == 0) return TimeFirstInit();

    long startupRuns = 15;
    long memoryCalls = 1000000;
    // When a flag is absent, the default above is kept.
    TakeFlag(argc, argv, "--startup-runs", startupRuns);
    TakeFlag(argc, argv, "--memory-calls", memoryCalls);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    SummaryReporter reporter;
    // The reporter prints the usual console output and keeps the per-title figures that
    // PrintSummary reads.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::vector<double> startup;
    // Start-up runs come after the benchmarks, and failed runs are dropped. A count of 0 or less
    // runs none.
    for (long i = 0; i < startupRuns; ++i)
        if (const auto ms = StartupChild()) startup.push_back(*ms);

    MemoryFigures memory;
#ifdef KESTRIN_HAVE_NATIVE
    // Runs last, after the benchmarks and the children.
    memory = MeasureMemory(memoryCalls);
#endif
    PrintSummary(reporter, startup, startupRuns, memory);
    return 0;
}
