#pragma once

// The sweep of searches: fixed, random and mixed patterns, each run alone with Regex::Find in a
// metered session on a title of its kind.
#include "hostile/Measure.h"
#include "hostile/Ranking.h"
#include "hostile/Report.h"

namespace Orvane::Kestrin::Bench::Hostile {

// A kind of title of the sweep: `unit` repeated to kSweepLength units. Their units are those the
// pieces of PatternMaker::GivingBack match or almost match.
struct SweepTitle {
    const char* name;
    std::u16string_view unit;
};

const std::vector<SweepTitle>& SweepTitles();

// A kind of title of the mixed cases: kSweepLength units drawn at random from the two of `units`,
// one below U+0100 and one above, the second taking `eighths` of eight places on average
// ("a|han" half and half, "a|han:1/8" one unit in eight a Han character). Their units are those
// of PatternMaker::kMixedUnits.
struct MixedTitle {
    const char* name;
    std::u16string_view units;
    size_t eighths;
};

const std::vector<MixedTitle>& MixedTitles();

// Shapes found to spend far more than the reference per unit of charge, where the charge leaves
// out much of the runs passed after a callout at the start of an alternative or after a
// quantifier.
std::vector<SweepCase> FixedSweepCases();

// The sweep: the fixed cases, then `count` random ones and `mixed` mixed ones from the seed, each
// run alone with Regex::Find in a metered session of the usual budget on its title (ChargeTimed),
// ranked by RankCases; the ratios are taken to the reference's fastest run, that of the custom
// section (`reference`, where it is not negative) or one more run before the sweep. Then the
// whole-parse sweep (RunParseSweep), where `parses` or `builders` is not 0.
void RunSweep(const SweepOptions& options, bool isolate, double reference, Notes& notes);

}  // namespace Orvane::Kestrin::Bench::Hostile
