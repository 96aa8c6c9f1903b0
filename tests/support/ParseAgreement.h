#pragma once

// When Kestrin::Parse and Kestrin::ParseExhaustive answer a title consistently. Shared by the
// tests and the fuzz targets, which must hold the same rule.
//
// Parse skips the patterns that the prefilter rules out; ParseExhaustive runs them all, on the
// same work budget per parse. The skipped patterns cannot match, so where both finish they must
// give the same answer (the same result, or the same error). ParseExhaustive does more work on
// the same budget, so when it stops at the engine's limit, whatever Parse gave is consistent
// with it: a result, null, another error, or the limit too. Parse stopping at the limit where
// ParseExhaustive finishes is always a fault: it never does more work than ParseExhaustive.
#include <exception>
#include <string>
#include <string_view>

#include "core/Errors.h"

namespace Orvane::Kestrin::ParseAgreement {

// What one parse gave.
struct Answer {
    enum class Kind { Result, Limit, Failure };
    Kind kind = Kind::Result;
    // The result (or null) as the caller writes it, or the failure's message.
    std::string text;
};

// How the engine's limit error begins, whichever limit was hit: the per-start match limit, the
// depth, heap or stack limit, or the parse's work budget. The engine's other failures
// (PatternMatchError too) are not limits.
inline constexpr std::string_view kLimitMessage = "The title is too complex to match";

// Runs `parse` and writes its result (which may be null) with `write(result, text)`; what it
// throws is caught and sorted.
template <typename Parse, typename Write>
Answer Take(Parse&& parse, Write&& write) {
    Answer a;
    try {
        write(parse(), a.text);
    } catch (const PatternMatchError& e) {
        const bool limit = std::string_view(e.what()).starts_with(kLimitMessage);
        a = {limit ? Answer::Kind::Limit : Answer::Kind::Failure, e.what()};
    } catch (const std::exception& e) {
        a = {Answer::Kind::Failure, e.what()};
    }
    return a;
}

// Whether Parse's answer is consistent with ParseExhaustive's for the same title (see above).
inline bool Consistent(const Answer& parse, const Answer& exhaustive) {
    if (exhaustive.kind == Answer::Kind::Limit) return true;
    return parse.kind == exhaustive.kind && parse.text == exhaustive.text;
}

// An answer as one line, for messages.
inline std::string Show(const Answer& a) {
    switch (a.kind) {
        case Answer::Kind::Result:
            return a.text;
        case Answer::Kind::Limit:
            return "limit error: " + a.text;
        case Answer::Kind::Failure:
            break;
    }
    return "error: " + a.text;
}

}  // namespace Orvane::Kestrin::ParseAgreement
