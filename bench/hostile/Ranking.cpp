/*
 * Ranks benchmark cases by time per unit of charge against a reference. SweepRun holds that
 * reference: CustomShapes' first shape, re-timed now and then, keeping its lowest time. SweepRun
 * also decides whether a case is timed in a child process or in place. RankCases builds and times
 * each case through `prepare`, printing one row per case. It re-times the worst ones, keeping
 * their faster run, prints the summaries and returns the ranked case indices, worst first.
 */
#include "hostile/Ranking.h"

#include <algorithm>

#include "hostile/CustomShapes.h"

namespace Orvane::Kestrin::Bench::Hostile {

namespace {

// A case's search shorter than this is not ranked: the fixed cost of a search weighs on it.
constexpr double kShortestRankedMs = 1.0;

}  // namespace

// The reference passed in may be negative, meaning not yet known. TimeReference then takes the
// first positive measurement.
SweepRun::SweepRun(const SweepOptions& options, bool isolate, double reference, Notes& notes)
    : options(options),
      notes(notes),
      isolate_(isolate),
      reference_(reference),
      pattern_(CustomShapes().front().pattern),
      title_(CustomShapes().front().title()) {
    // The shape is warmed up here, before any reference run is timed.
    WarmMetered(pattern_);
}

Measurement SweepRun::Measure(const std::function<Measurement()>& timed) const {
    // A child is stopped after three times the case limit, 6 with the default 2.
    return isolate_ ? InChild(timed, options.limit * 3) : timed();
}

void SweepRun::TimeReference() {
    const double ns = NsPerCharge(Measure([&] { return ChargeTimed(pattern_, title_); }));
    // Only a positive time that beats the current one is kept, e.g. a reference of 0.8 ns stays
    // when a run gives 0.9 ns.
    if (ns > 0 && (reference_ < 0 || ns < reference_)) reference_ = ns;
}

std::vector<size_t> RankCases(SweepRun& run, const SweepKind& kind, const std::vector<SweepCase>& cases,
                              const PrepareCase& prepare) {
    const auto started = std::chrono::steady_clock::now();
    const SweepOptions& options = run.options;
    Notes& notes = run.notes;
    // A whole-parse case's `about` text is shown instead of its pattern.
    const auto shown = [&](size_t k, size_t most) {
        return cases[k].about.empty() ? Abbreviated(cases[k].pattern, most) : cases[k].about;
    };
    std::printf("%5s  %-11s %-17s %-14s %12s %10s %9s %7s  %s\n", "case", "source", "title", kind.reply, "charge", "ms",
                "ns/unit", "ratio", cases.empty() || cases.front().about.empty() ? "pattern" : "parser");

    struct SweepRow {
        size_t index;
        Measurement m;
        double ns = -1;     // per unit of charge; negative where it is not known
        bool slow = false;  // longer than the limit of a case
    };
    const auto replyOf = [&](const SweepRow& row) {
        const std::string reply = ShortReply(row.m, notes, kind.match, kind.none);
        return row.slow ? reply + " (slow)" : reply;
    };
    const auto ratio = [&](const SweepRow& row) {
        // The ratio is −1 when either the row's time per unit or the reference is unknown.
        return row.ns >= 0 && run.Reference() > 0 ? row.ns / run.Reference() : -1;
    };
    // Rows with an unknown ratio or under 1 ms stay out of the ranking but are still printed and
    // counted.
    const auto ranked = [&](const SweepRow& row) { return ratio(row) >= 0 && row.m.ms >= kShortestRankedMs; };
    std::vector<SweepRow> rows;
    size_t refused = 0;
    for (size_t k = 0; k < cases.size(); ++k) {
        const SweepCase& c = cases[k];
        // The reference is re-timed before cases 25, 50, 75 and so on, never before case 0.
        if (k > 0 && k % 25 == 0) run.TimeReference();
        std::function<Measurement()> timed;
        // A KestrinError from `prepare` marks a case refused when built: it is counted, printed
        // and gets no row.
        try {
            timed = prepare(k);
        } catch (const KestrinError& error) {
            ++refused;
            std::printf("%5zu  %-11s %-17s refused %s  %s\n", k, c.source.c_str(), c.titleKind.c_str(),
                        notes.Refer(error.what()).c_str(), shown(k, 60).c_str());
            std::fflush(stdout);
            continue;
        }
        SweepRow row{k, run.Measure(timed)};
        row.ns = NsPerCharge(row.m);
        // The limit is in seconds and the measurement in milliseconds, so the default 2 marks rows
        // over 2,000 ms as slow.
        row.slow = row.m.outcome == Outcome::Timeout || row.m.ms > options.limit * 1000;
        const auto [ns, ratioCell] = RatioCells(row.m, run.Reference());
        std::printf("%5zu  %-11s %-17s %-14s %12llu %10.3f %9s %7s  %s\n", k, c.source.c_str(), c.titleKind.c_str(),
                    replyOf(row).c_str(), static_cast<unsigned long long>(row.m.charge), row.m.ms, ns.c_str(),
                    ratioCell.c_str(), shown(k, 60).c_str());
        std::fflush(stdout);
        // Rows hold only the cases that were built; `index` keeps each row's position in `cases`.
        rows.push_back(std::move(row));
    }

    // The cases of the worst ratios, twice as many as are listed, are timed again, each right
    // after the reference.
    std::vector<SweepRow*> order;
    for (SweepRow& row : rows)
        if (ranked(row)) order.push_back(&row);
    // Every ratio is divided by the same reference when printed, so sorting by ns per unit,
    // largest first, sorts by ratio.
    const auto byRatio = [&](const SweepRow* a, const SweepRow* b) { return a->ns > b->ns; };
    std::sort(order.begin(), order.end(), byRatio);
    // At most 2 × worst rows, 30 by default, are timed again.
    const size_t again = std::min(order.size(), 2 * options.worst);
    for (size_t k = 0; k < again; ++k) {
        SweepRow& row = *order[k];
        run.TimeReference();
        const Measurement second = run.Measure(prepare(row.index));
        const double ns = NsPerCharge(second);
        // The second run replaces the first only when it is known and faster.
        if (ns >= 0 && ns < row.ns) {
            row.m = second;
            row.ns = ns;
        }
    }
    // Re-sorting is needed because the second runs can move rows down.
    std::sort(order.begin(), order.end(), byRatio);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    std::printf(
        "\n==== %s: the %zu worst ratios to the reference's time per unit of charge (%.3f ns, its fastest run; "
        "the %zu worst cases timed twice, the faster run kept) ====\n",
        kind.name, std::min(options.worst, order.size()), run.Reference(), again);
    std::printf("%5s  %-17s %-14s %10s %12s %9s %7s  %s\n", "case", "title", kind.reply, "ms", "charge", "ns/unit",
                "ratio", cases.empty() || cases.front().about.empty() ? "pattern" : "parser");
    for (size_t k = 0; k < order.size() && k < options.worst; ++k) {
        const SweepRow& row = *order[k];
        std::printf("%5zu  %-17s %-14s %10.3f %12llu %9.3f %7.2f  %s\n", row.index, cases[row.index].titleKind.c_str(),
                    replyOf(row).c_str(), row.m.ms, static_cast<unsigned long long>(row.m.charge), row.ns, ratio(row),
                    shown(row.index, 90).c_str());
    }
    if (!order.empty())
        std::printf("worst ratio: %.2f (case %zu, %s, on %s)\n", ratio(*order.front()), order.front()->index,
                    cases[order.front()->index].source.c_str(), cases[order.front()->index].titleKind.c_str());
    // `order` is sorted, so the first row of each source is that source's worst.
    for (const char* source : kind.sources) {
        const auto worst = std::find_if(order.begin(), order.end(),
                                        [&](const SweepRow* row) { return cases[row->index].source == source; });
        if (worst != order.end())
            std::printf("worst ratio of %-11s %.2f (case %zu, on %s): %s\n", source, ratio(**worst), (*worst)->index,
                        cases[(*worst)->index].titleKind.c_str(), shown((*worst)->index, 90).c_str());
    }
    // The longest time is sought among all rows, ranked or not.
    const auto longest = std::max_element(rows.begin(), rows.end(),
                                          [](const SweepRow& a, const SweepRow& b) { return a.m.ms < b.m.ms; });
    if (longest != rows.end())
        std::printf("worst time: %.3f ms (case %zu, %s, on %s, %s, charge %llu): %s\n", longest->m.ms, longest->index,
                    cases[longest->index].source.c_str(), cases[longest->index].titleKind.c_str(),
                    replyOf(*longest).c_str(), static_cast<unsigned long long>(longest->m.charge),
                    shown(longest->index, 90).c_str());
    size_t slow = 0;
    for (const SweepRow& row : rows) {
        if (!row.slow) continue;
        std::printf("over the limit: case %zu, %s, %.3f ms\n", row.index, replyOf(row).c_str(), row.m.ms);
        ++slow;
    }
    // The unranked count is the built rows minus the ranked ones; refused cases are counted apart.
    std::printf(
        "%zu cases: %zu refused where built, %zu over the limit of %.1f s, %zu not ranked (shorter than %.1f ms or "
        "not charged); the sweep took %.1f s\n",
        cases.size(), refused, slow, options.limit, rows.size() - order.size(), kShortestRankedMs, seconds);
    std::vector<size_t> worstFirst;
    for (const SweepRow* row : order) worstFirst.push_back(row->index);
    return worstFirst;
}

}  // namespace Orvane::Kestrin::Bench::Hostile
