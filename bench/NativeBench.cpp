// End-to-end cost of the C interface: UTF-8 in, JSON reply out, reply freed.
#ifdef KESTRIN_HAVE_NATIVE

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kestrin/kestrin.h"

namespace {

// The sample titles of every .txt file under the bench data folder, as UTF-8 lines.
const std::vector<std::string>& NativeSampleTitles() {
    static const std::vector<std::string> titles = [] {
        std::vector<std::string> out;
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(KESTRIN_BENCH_DATA))
            if (entry.path().extension() == ".txt") files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            std::ifstream in(file);
            std::string line;
            while (std::getline(in, line)) {
                if (!line.empty() && line.back() == '\r') line.pop_back();
                if (!line.empty() && line[0] != '#') out.push_back(line);
            }
        }
        return out;
    }();
    return titles;
}

// The same titles as the JSON array that Kes_ParseBatch reads.
std::string SampleBatchJson() {
    std::string json = "[";
    for (const auto& title : NativeSampleTitles()) {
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

void ReportPerTitle(benchmark::State& state, size_t titles, size_t recognised) {
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * titles));
    state.counters["titles"] = static_cast<double>(titles);
    state.counters["recognised"] = static_cast<double>(recognised);
    // Seconds per title (shown with the time unit's scaling by the benchmark library).
    state.counters["per_title"] = benchmark::Counter(
        static_cast<double>(titles), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_NativeParse(benchmark::State& state) {
    const auto& titles = NativeSampleTitles();
    if (titles.empty()) {
        state.SkipWithError("no sample titles");
        return;
    }
    void* handle = Kes_Init(0);
    size_t recognised = 0;
    for (const auto& title : titles) {
        char* reply = Kes_Parse(handle, title.c_str());
        recognised += reply[0] == '{';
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
    const auto& titles = NativeSampleTitles();
    if (titles.empty()) {
        state.SkipWithError("no sample titles");
        return;
    }
    const std::string json = SampleBatchJson();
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

BENCHMARK(BM_NativeParse)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NativeParseBatch)->Unit(benchmark::kMicrosecond);

#endif  // KESTRIN_HAVE_NATIVE
