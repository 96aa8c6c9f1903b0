#pragma once

// How the hostile bench times one call into the library: the outcome of a call, the fastest of a
// few runs in CPU time, the charge of a search or a whole parse, and a run in a forked child
// stopped after a timeout; and the names the bench's parts share.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Errors.h"
#include "core/Kestrin.h"
#include "core/Text.h"
#include "core/patterns/Regex.h"
#include "core/patterns/Utilities.h"
#include "support/HostileTitles.h"
#include "support/PatternMaker.h"

namespace Orvane::Kestrin::Bench::Hostile {

// The names the parts of the bench use.
using KestrinTest::PatternMaker;
using KestrinTest::Piece;
using Orvane::Kestrin::Kestrin;
using Orvane::Kestrin::KestrinError;
using Orvane::Kestrin::HostileTitles::AlternativeRuns;
using Orvane::Kestrin::HostileTitles::Alternatives;
using Orvane::Kestrin::HostileTitles::ComicatTags;
using Orvane::Kestrin::HostileTitles::kWideClassFirst;
using Orvane::Kestrin::HostileTitles::NestedGroups;
using Orvane::Kestrin::HostileTitles::PartnerRuns;
using Orvane::Kestrin::HostileTitles::RandomMix;
using Orvane::Kestrin::HostileTitles::Repeat;
using Orvane::Kestrin::HostileTitles::ScriptTests;
using Orvane::Kestrin::HostileTitles::Times;
using Orvane::Kestrin::HostileTitles::WideNegatedClass;
using Orvane::Kestrin::Patterns::Match;
using Orvane::Kestrin::Patterns::Regex;
using Orvane::Kestrin::Patterns::Session;
namespace Text = Orvane::Kestrin::Text;

enum class Outcome { Result, Null, Error, Failure, Timeout, Crash };

const char* OutcomeName(Outcome outcome);

struct Measurement {
    double ms = 0;    // CPU time of the parsing thread: what the parse itself costs
    double wall = 0;  // elapsed time of the same run
    Outcome outcome = Outcome::Null;
    char message[160] = {};
    uint64_t charge = 0;  // what a metered session or a whole parse was charged
};

// Runs `once` (which sets the outcome of a run in the measurement it is given), at least twice
// when a run takes less than a second, and again while the runs so far took less than 100 ms
// (five runs at most); the fastest run is kept, as the work itself is deterministic and
// whatever else happens (page faults of a fresh child process, a loaded machine) only adds to
// it. Times are CPU times of the running thread, so that other work on the machine inflates
// them as little as possible; the elapsed time of the kept run goes along.
Measurement Fastest(const std::function<void(Measurement&)>& once);

// The outcome of one call into the library: an error it raises is its reply.
void Reply(Measurement& m, const std::function<Outcome()>& call);

// Whether the reply is the error of a spent work budget.
bool SpentBudget(const Measurement& m);

// Parses the title (see Fastest), keeping what the parse was charged: what its outermost session
// spent (Session::LastSpent), or the whole budget where the parse ran out of it.
Measurement ParseTimed(const Kestrin& facade, const std::u16string& title);

// Searches the title with the pattern alone in a metered session of the usual budget (see
// Fastest), keeping the charge; spending the budget ends the search with the limit error.
Measurement ChargeTimed(const Regex& pattern, const std::u16string& title);

// `timed` in a forked child, stopped after `timeout` seconds (in this process when no child
// can be made).
Measurement InChild(const std::function<Measurement()>& timed, double timeout);

// ParseTimed in a forked child.
Measurement ParseInChild(const Kestrin& facade, const std::u16string& title, double timeout);

// Makes what a pattern compiles on its first metered match (its metered form's machine code),
// so that a child forked afterwards times only the matching. The text is longer than one that
// the pattern's hint alone may rule out, and matches no pattern of CustomShapes.
void WarmMetered(const Regex& pattern);

}  // namespace Orvane::Kestrin::Bench::Hostile
