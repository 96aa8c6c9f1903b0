#pragma once

// Per-title figures of the speed benchmarks, and the reporter that keeps them for the
// summary printed at the end of the run.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Orvane::Kestrin::Bench {

// Counters of a benchmark that handles `titles` titles per iteration, `recognised` of which
// give a result. per_title is the CPU time per title, in seconds.
inline void ReportPerTitle(benchmark::State& state, size_t titles, size_t recognised) {
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(titles));
    state.counters["titles"] = static_cast<double>(titles);
    state.counters["recognised"] = static_cast<double>(recognised);
    state.counters["per_title"] = benchmark::Counter(
        static_cast<double>(titles), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Console output as usual; in addition the per-title time of every benchmark that reports
// one is kept under the benchmark's function name. With --benchmark_repetitions the fastest
// repetition is kept (on a loaded machine other work only ever adds to a run's time), or the
// median when only aggregates are reported.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type != Run::RT_Iteration && !median) continue;
            if (const auto over = run.counters.find("over_per_title");
                run.run_type == Run::RT_Iteration && over != run.counters.end())
                differences_[run.run_name.function_name].push_back(over->second.value);
            const auto counter = run.counters.find("per_title");
            if (counter == run.counters.end()) continue;
            auto& kept = (median ? medians_ : fastest_)[run.run_name.function_name];
            const double value = counter->second.value;
            if (median || kept <= 0 || value < kept) kept = value;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Seconds per title of a benchmark, or a negative value when it did not run.
    double PerTitle(const std::string& name) const {
        for (const auto* kept : {&fastest_, &medians_}) {
            const auto found = kept->find(name);
            if (found != kept->end()) return found->second;
        }
        return -1.0;
    }

    // The median of a benchmark's over_per_title counter (seconds per title, either sign) over
    // its runs; absent when it did not run.
    std::optional<double> MedianDifference(const std::string& name) const {
        const auto found = differences_.find(name);
        if (found == differences_.end() || found->second.empty()) return std::nullopt;
        std::vector<double> sorted = found->second;
        std::sort(sorted.begin(), sorted.end());
        const size_t n = sorted.size();
        return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    }

private:
    std::map<std::string, std::vector<double>> differences_;
    std::map<std::string, double> fastest_;
    std::map<std::string, double> medians_;
};

}  // namespace Orvane::Kestrin::Bench
