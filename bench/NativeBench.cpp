// End-to-end cost of the C interface: UTF-8 in, JSON reply out, reply freed.
#ifdef KESTRIN_HAVE_NATIVE

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchReport.h"
#include "bench/BenchTitles.h"
#include "kestrin/kestrin.h"

using Orvane::Kestrin::Kestrin;
using Orvane::Kestrin::Bench::CorpusTitles;
using Orvane::Kestrin::Bench::ReportPerTitle;

namespace {

// The titles as the JSON array that Kes_ParseBatch reads.
std::string BatchJson(const std::vector<std::string>& titles) {
    std::string json = "[";
    for (const auto& title : titles) {
        // Once a title has been written, the text is longer than "[", so every title after the
        // first gets a comma in front.
        if (json.size() > 1) json += ',';
        json += '"';
        for (unsigned char c : title) {
            if (c == '"' || c == '\\') {
                json += '\\';
                json += static_cast<char>(c);
            } else if (c < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04X", c);
                json += escape;
            } else {
                json += static_cast<char>(c);
            }
        }
        json += '"';
    }
    return json + "]";
}

void BM_NativeParse(benchmark::State& state) {
    const auto& titles = CorpusTitles().utf8;
    if (titles.empty()) {
        state.SkipWithError("no titles");
        return;
    }
    // One handle serves the untimed counting pass and every timed iteration, and is destroyed at
    // the end.
    void* handle = Kes_Init(0);
    size_t recognised = 0;
    for (const auto& title : titles) {
        char* reply = Kes_Parse(handle, title.c_str());
        // An untimed pass counts a reply as recognised when it starts with {"M, the same start
        // that BM_NativeParseBatch counts as {"MediaType".
        recognised += reply[0] == '{' && reply[1] == '"' && reply[2] == 'M';
        Kes_Free(reply);
    }
    for (auto _ : state) {
        for (const auto& title : titles) {
            char* reply = Kes_Parse(handle, title.c_str());
            benchmark::DoNotOptimize(reply);
            // Freeing happens inside the timed loop, so the figure covers the whole round trip.
            Kes_Free(reply);
        }
    }
    ReportPerTitle(state, titles.size(), recognised);
    Kes_Destroy(handle);
}

void BM_NativeParseBatch(benchmark::State& state) {
    const auto& titles = CorpusTitles().utf8;
    if (titles.empty()) {
        state.SkipWithError("no titles");
        return;
    }
    const std::string json = BatchJson(titles);
    void* handle = Kes_Init(0);
    // One untimed batch call checks for an error reply and supplies the recognised count.
    char* first = Kes_ParseBatch(handle, json.c_str());
    const std::string firstReply(first);
    Kes_Free(first);
    // The handle is destroyed before returning, since the benchmark ends here.
    if (firstReply.rfind("{\"error\"", 0) == 0) {
        state.SkipWithError(firstReply.c_str());
        Kes_Destroy(handle);
        return;
    }
    size_t recognised = 0;
    // Each search starts one past the previous hit, so every occurrence is counted once.
    for (size_t at = firstReply.find("{\"MediaType\""); at != std::string::npos;
         at = firstReply.find("{\"MediaType\"", at + 1))
        ++recognised;
    for (auto _ : state) {
        char* reply = Kes_ParseBatch(handle, json.c_str());
        benchmark::DoNotOptimize(reply);
        Kes_Free(reply);
    }
    ReportPerTitle(state, titles.size(), recognised);
    Kes_Destroy(handle);
}

// What the C interface adds to a parse: Kestrin::Parse over the decoded titles and Kes_Parse
// over the same titles in UTF-8, pass by pass in turn within each iteration, so that both are
// timed on the same machine state (a VM's speed drifts between benchmarks run apart).
void BM_NativeOverKestrinParse(benchmark::State& state) {
    const auto& set = CorpusTitles();
    if (set.utf8.empty()) {
        state.SkipWithError("no titles");
        return;
    }
    const Kestrin facade;
    void* handle = Kes_Init(0);
    for (size_t k = 0; k < set.titles.size(); ++k) {  // every path once: patterns compiled, caches filled
        benchmark::DoNotOptimize(facade.Parse(set.titles[k]));
        Kes_Free(Kes_Parse(handle, set.utf8[k].c_str()));
    }
    using Clock = std::chrono::steady_clock;
    // The two durations add up across all iterations and are divided only at the end.
    Clock::duration parse{}, native{};
    for (auto _ : state) {
        const auto start = Clock::now();
        for (const auto& title : set.titles) {
            auto result = facade.Parse(title);
            benchmark::DoNotOptimize(result);
        }
        const auto middle = Clock::now();
        for (const auto& title : set.utf8) {
            char* reply = Kes_Parse(handle, title.c_str());
            benchmark::DoNotOptimize(reply);
            Kes_Free(reply);
        }
        const auto end = Clock::now();
        parse += middle - start;
        native += end - middle;
    }
    const double titles = static_cast<double>(state.iterations()) * static_cast<double>(set.titles.size());
    // For example, 100 iterations over 1000 titles, with 0.5 s in Kes_Parse and 0.3 s in
    // Kestrin::Parse, gives 0.2 / 100000 = 2e-6 s. The counter can be negative.
    state.counters["over_per_title"] = std::chrono::duration<double>(native - parse).count() / titles;
    Kes_Destroy(handle);
}

}  // namespace

BENCHMARK(BM_NativeParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NativeOverKestrinParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NativeParseBatch)->Unit(benchmark::kMillisecond);

#endif  // KESTRIN_HAVE_NATIVE
