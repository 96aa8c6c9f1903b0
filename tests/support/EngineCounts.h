// Callouts that count what the pattern engine does, for the tests of the work bound.
#pragma once

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <cstddef>
#include <cstdint>

#include "core/patterns/Dialect.h"
#include "core/patterns/Utilities.h"

namespace KestrinTest {

// Counts the items the interpreter visits, given a pattern compiled with automatic callouts
// (one runs before each item).
inline int CountVisit(pcre2_callout_block*, void* data) {
    ++*static_cast<uint64_t*>(data);
    return 0;
}

// Counts the callouts of a compiled pattern (with automatic callouts, its items).
inline int CountCallout(pcre2_callout_enumerate_block*, void* data) {
    ++*static_cast<uint64_t*>(data);
    return 0;
}

// The charge of a metered form, reckoned as the library reckons it, for a search run directly
// on the engine (with machine code or in the interpreter).
struct Meter {
    uint64_t spent = 0;
    size_t position = 0;
};
inline int ChargeAsTheLibrary(pcre2_callout_block* block, void* data) {
    Meter& meter = *static_cast<Meter*>(data);
    const size_t at = block->current_position;
    using Orvane::Kestrin::Patterns::Utilities;
    const uint64_t weight =
        block->callout_number == Orvane::Kestrin::Patterns::kCostlyScanCallout ? Utilities::CostlyScanWeight : 1;
    meter.spent += Utilities::CalloutCost + (at > meter.position ? at - meter.position : 0) * weight;
    meter.position = at;
    return 0;
}

}  // namespace KestrinTest
