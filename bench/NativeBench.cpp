// End-to-end cost of the C interface: UTF-8 in, JSON reply out, reply freed.
#ifdef KESTRIN_HAVE_NATIVE

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchReport.h"
#include "bench/BenchTitles.h"
#include "kestrin/kestrin.h"

using Orvane::Kestrin::Bench::CorpusTitles;
using Orvane::Kestrin::Bench::ReportPerTitle;

namespace {

// The titles as the JSON array that Kes_ParseBatch reads.
std::string BatchJson(const std::vector<std::string>& titles) {
    std::string json = "[";
    for (const auto& title : titles) {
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
    void* handle = Kes_Init(0);
    size_t recognised = 0;
    for (const auto& title : titles) {
        char* reply = Kes_Parse(handle, title.c_str());
        recognised += reply[0] == '{' && reply[1] == '"' && reply[2] == 'M';
        Kes_Free(reply);
    }
    for (auto _ : state) {
        for (const auto& title : titles) {
            char* reply = Kes_Parse(handle, title.c_str());
            benchmark::DoNotOptimize(reply);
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
    char* first = Kes_ParseBatch(handle, json.c_str());
    const std::string firstReply(first);
    Kes_Free(first);
    if (firstReply.rfind("{\"error\"", 0) == 0) {
        state.SkipWithError(firstReply.c_str());
        Kes_Destroy(handle);
        return;
    }
    size_t recognised = 0;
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

}  // namespace

BENCHMARK(BM_NativeParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NativeParseBatch)->Unit(benchmark::kMillisecond);

#endif  // KESTRIN_HAVE_NATIVE
