// Callouts that count what the pattern engine does, for the tests of the work bound.
#pragma once

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/patterns/Dialect.h"
#include "core/patterns/Metering.h"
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

// The charge of a metered form, reckoned by the library's own callout, for a search run directly
// on the engine (with machine code or in the interpreter): pcre2_set_callout(context,
// ChargeCallout, &meter.session), given the form's charge rules (Translation::Charges).
struct EngineMeter {
    explicit EngineMeter(const std::vector<Orvane::Kestrin::Patterns::ChargeRule>& rules, uint64_t budget = UINT64_MAX)
        : session(Orvane::Kestrin::Patterns::Session::Tier::Metered, budget) {
        session.rules = rules.data();
    }
    uint64_t Spent() const { return session.Spent(); }

    Orvane::Kestrin::Patterns::Session session;
};
using Orvane::Kestrin::Patterns::ChargeCallout;

}  // namespace KestrinTest
