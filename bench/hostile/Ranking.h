#pragma once

// What the sweeps share: their options and cases, the reference they are compared with, and the
// ranking and summary of their cases by time per unit of charge.
#include "hostile/Measure.h"
#include "hostile/Report.h"

namespace Orvane::Kestrin::Bench::Hostile {

// The length of the sweep's titles.
constexpr size_t kSweepLength = 4096;

// One case of the sweep: a pattern and the title it runs on.
struct SweepCase {
    std::string
        source;  // "fixed", "engine" (the engine tests' generator), "giving-back", "mixed", "parse" or "builder"
    std::string titleKind;  // a SweepTitles or MixedTitles name, "own" (texts the pattern matches) or a run
    std::u16string pattern;
    std::u16string title;
    std::string about{};  // a whole-parse case: its parser (ParserSummary, and a builder's PlanSummary), shown instead
                          // of the pattern
};

struct SweepOptions {
    size_t count = 300;     // random cases besides the fixed ones
    size_t mixed = 100;     // mixed cases after those
    size_t parses = 100;    // whole-parse cases, a sweep of their own after those
    size_t builders = 100;  // whole-parse cases with builder steps, after those of the whole-parse sweep
    uint32_t seed = 20240611;
    double limit = 2;   // seconds: a longer case is reported as over the limit
    size_t worst = 15;  // cases listed at the end
};

// The reference of the sweeps' ratios: the time per unit of charge of CustomShapes' first shape
// (`\w+!` on 4,096 a), the fastest of its runs so far, as other work on the machine only ever adds
// to a time; and how the sweeps time a case (in a child stopped after three times the limit of a
// case).
class SweepRun {
public:
    SweepRun(const SweepOptions& options, bool isolate, double reference, Notes& notes);
    Measurement Measure(const std::function<Measurement()>& timed) const;
    // Times the reference once more.
    void TimeReference();
    double Reference() const { return reference_; }

    const SweepOptions& options;
    Notes& notes;

private:
    const bool isolate_;
    double reference_;
    const Regex pattern_;
    const std::u16string title_;
};

// Builds case k of a sweep outside the timing and gives what times it; throws KestrinError where
// what it builds is refused.
using PrepareCase = std::function<std::function<Measurement()>(size_t)>;

// How a sweep names itself and its cases' replies, and the sources it gives the worst of.
struct SweepKind {
    const char* name;   // "Sweep"
    const char* reply;  // the heading of the reply's column
    const char* match;  // the replies of an answer and of none
    const char* none;
    std::vector<const char*> sources;
};

// Runs the cases one by one, each built (`prepare`) and timed (in a child), reported as it
// completes (a case refused where built is counted and skipped); then the cases of the worst
// ratios to the reference are timed once more, each right after the reference, keeping the
// faster of their two runs; then come the --worst worst cases, the worst ratio, the worst of each
// source and the worst time. The reference is timed again every 25 cases. Gives the ranked cases,
// worst first.
std::vector<size_t> RankCases(SweepRun& run, const SweepKind& kind, const std::vector<SweepCase>& cases,
                              const PrepareCase& prepare);

}  // namespace Orvane::Kestrin::Bench::Hostile
