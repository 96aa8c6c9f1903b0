// Callouts that count what the pattern engine does, for the tests of the work bound.
#pragma once

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

#include "core/patterns/Dialect.h"
#include "core/patterns/Metering.h"
#include "core/patterns/Regex.h"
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

// The items of a pattern (each counted by an automatic callout) and those the interpreter visits
// in a search of `subject`, with the search's return code (PCRE2_ERROR_INTERNAL where the
// translated text does not compile). The work bound holds when the visits stay within the
// callouts a metered search charges times the items.
struct StepCount {
    uint64_t items = 0, visits = 0;
    int rc = 0;
};
inline StepCount CountSteps(std::u16string_view pattern, std::u16string_view subject) {
    using Orvane::Kestrin::Patterns::Regex;
    const auto translation = Orvane::Kestrin::Patterns::Translate(pattern);
    int error = 0;
    std::unique_ptr<pcre2_code, void (*)(pcre2_code*)> counted(
        Regex::CompileTranslated(translation.Pcre, error, translation.WithoutAutoPossess(), PCRE2_AUTO_CALLOUT),
        pcre2_code_free);
    StepCount count;
    if (counted == nullptr) {
        count.rc = PCRE2_ERROR_INTERNAL;
        return count;
    }
    pcre2_callout_enumerate(counted.get(), CountCallout, &count.items);
    std::unique_ptr<pcre2_match_data, void (*)(pcre2_match_data*)> data(
        pcre2_match_data_create_from_pattern(counted.get(), nullptr), pcre2_match_data_free);
    std::unique_ptr<pcre2_match_context, void (*)(pcre2_match_context*)> context(pcre2_match_context_create(nullptr),
                                                                                 pcre2_match_context_free);
    if (data == nullptr || context == nullptr) throw std::bad_alloc();
    pcre2_set_callout(context.get(), CountVisit, &count.visits);
    count.rc = pcre2_match(counted.get(), reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0, 0,
                           data.get(), context.get());
    return count;
}

// The charge of a metered form, reckoned by the library's own callout, for a search of `subject`
// run directly on the engine (with machine code or in the interpreter): pcre2_set_callout(context,
// ChargeCallout, &meter.session), given the form's charge rules (Translation::Charges). As the
// library does for the first search of a pattern in a session, it charges the search's fixed cost
// first, and what finding the code of the pattern, of `patternUnits` units, cold adds.
struct EngineMeter {
    EngineMeter(const std::vector<Orvane::Kestrin::Patterns::ChargeRule>& rules, std::u16string_view subject,
                size_t patternUnits, uint64_t budget = UINT64_MAX)
        : session(Orvane::Kestrin::Patterns::Session::Tier::Metered, budget) {
        session.Charge(Orvane::Kestrin::Patterns::kSearchCharge + Orvane::Kestrin::Patterns::kColdSearchCharge +
                       Orvane::Kestrin::Patterns::kColdUnitCharge * patternUnits);
        session.UseRules(rules, subject);
    }
    uint64_t Spent() const { return session.Spent(); }

    Orvane::Kestrin::Patterns::Session session;
};
using Orvane::Kestrin::Patterns::ChargeCallout;

}  // namespace KestrinTest
