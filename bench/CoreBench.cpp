#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/Kestrin.h"
#include "core/Text.h"
#include "core/parsers/BuiltinParsers.h"

using Orvane::Kestrin::Kestrin;

namespace {

// Sample titles of the groups, one per line, from every file under the bench data folder.
const std::vector<std::u16string>& SampleTitles() {
    static const std::vector<std::u16string> titles = [] {
        std::vector<std::u16string> out;
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(KESTRIN_BENCH_DATA))
            if (entry.path().extension() == ".txt") files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            std::ifstream in(file);
            std::string line;
            while (std::getline(in, line))
                if (!line.empty() && line[0] != '#') out.push_back(Orvane::Kestrin::Text::FromUtf8(line));
        }
        return out;
    }();
    return titles;
}

// Later facades share the built-in parsers; building the parser objects again still compiles
// each parser's own alias rules.
void BM_BuildParserObjects(benchmark::State& state) {
    for (auto _ : state) {
        auto parsers = Orvane::Kestrin::Core::Parsers::CreateBuiltinParsers();
        benchmark::DoNotOptimize(parsers);
    }
}

void BM_KestrinParse(benchmark::State& state) {
    const Kestrin facade;
    const auto& titles = SampleTitles();
    if (titles.empty()) {
        state.SkipWithError("no sample titles");
        return;
    }
    size_t recognised = 0;
    for (auto _ : state) {
        for (const auto& title : titles) {
            auto r = facade.Parse(title);
            recognised += r != nullptr;
            benchmark::DoNotOptimize(r);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * titles.size()));
    state.counters["titles"] = static_cast<double>(titles.size());
    state.counters["recognised"] = static_cast<double>(recognised) / static_cast<double>(state.iterations());
}

}  // namespace

BENCHMARK(BM_BuildParserObjects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KestrinParse)->Unit(benchmark::kMillisecond);
int main(int argc, char** argv) {
    // The first facade of the process builds the built-in parsers and compiles and
    // JIT-compiles every pattern; it can only be timed once per process.
    auto start = std::chrono::steady_clock::now();
    { const Kestrin first; }
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("first facade construction (start-up): %.2f ms\n", ms);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
