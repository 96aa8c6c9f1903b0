#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <string>

struct pcre2_real_match_context_16;
struct pcre2_real_match_data_16;

namespace Orvane::Kestrin::Patterns {

// What every compiled pattern shares: the engine's limits and the per-thread working state
// of a match (match context, JIT stack and match data). Each thread gets its own state on
// its first match and releases it when it ends; nothing of it is ever shared between threads.
struct Utilities {
    // The longest title, in UTF-16 code units after trimming, that a parse reads; a longer one
    // is refused before any pattern runs. The longest real titles have a few hundred code units.
    static constexpr size_t MaxTitleLength = 4096;
    // Upper bound on the engine's backtracking work from one start position of a match call:
    // both the interpreter and the machine code count afresh at every start position, and the
    // machine code counts no steps inside a repeat of one character. It stops a pattern that
    // backtracks without end from one place, but does not bound the work of a call, let alone
    // of a parse: a pattern that rescans the rest of the title from each start position costs
    // start positions x rescans x their length, none of it counted.
    static constexpr uint32_t MatchLimit = 2'000'000;

    // The bound on the work of one parse. A parse whose trimmed title has at most MeteredLength
    // code units runs every pattern as compiled, unmetered: that is far longer than any real
    // title, and the costliest titles of that length still parse in a few tens of milliseconds.
    // A longer title runs the metered form of each pattern (Regex), made on its first such use,
    // with a callout at its start and after every repetition of variable length. Each callout
    // charges the parse's budget CalloutCost plus the distance the match position moved since
    // the previous callout, which covers the scans inside repetitions of one character and the
    // moves between start positions that no callout sees. All patterns of a parse (exclusions
    // and alias rules included) draw on the one budget of its Session; once it is spent the
    // match fails with the match-limit error. The charge depends only on the title, so a title
    // gets the same answer on any machine and under any load. Measured, a unit of charge costs
    // 1.3 to 4 ns (a callout 14 to 40 ns, a move along the subject less), about 2.5 to 3.5 ns
    // in the titles that spend the whole budget: WorkBudget keeps the costliest parse at 45 to
    // 80 ms, whatever the phase of a shared machine, while real titles padded inside their
    // fields up to MaxTitleLength stay below it (a LoliHouse title padded with spaces before
    // its episode number to 4,096 units spends under 18 million), except a run of more than
    // about 1,550 digits that starts a LoliHouse title field, whose episode number backtracks
    // over the run for every length of the title field it tries.
    static constexpr size_t MeteredLength = 256;
    static constexpr uint64_t CalloutCost = 8;
    static constexpr uint64_t WorkBudget = 16'000'000;
    // The per-start limit of the metered form: high enough never to refuse what the budget
    // allows.
    static constexpr uint32_t MeteredMatchLimit = 0xFFFFFFFF;
    // Nesting bound of the interpreter (used only where JIT is unavailable).
    static constexpr uint32_t DepthLimit = 100'000;
    static constexpr uint32_t HeapLimitKiB = 64 * 1024;
    static constexpr size_t JitStackStart = 32 * 1024;
    static constexpr size_t JitStackMax = 4 * 1024 * 1024;
    // Capture pairs of the per-thread match data; a pattern with more groups gets its own.
    static constexpr uint32_t ScratchPairs = 64;

    struct Scratch {
        pcre2_real_match_context_16* context;
        pcre2_real_match_data_16* data;
        // The match context of the metered forms: the same stack and limits, save the match
        // limit (MeteredMatchLimit), and the callout that charges the parse's budget.
        pcre2_real_match_context_16* metered;
    };
    // The calling thread's working state; throws std::bad_alloc when it cannot be created.
    static Scratch& ThreadScratch();
    // The text a parse reads of a title: the title trimmed of white space at both ends, or none
    // for a null or blank title (which nothing matches). Throws TitleTooLongError when the
    // trimmed title is longer than MaxTitleLength. Every parse path starts here, so that all
    // of them refuse the same titles.
    static std::optional<std::u16string_view> TitleToRead(std::optional<std::u16string_view> title);
};

// The engine state of one parse on one thread: fetched once per parse and handed to every
// pattern the parse runs, with the parse's tier and what it has spent of its budget. While a
// session lives it is the thread's current one (the first made, when several are nested), and
// the pattern calls that are given no session join it: the reading of a resolution or a result
// builder's own search for a pattern inside a parse spend the parse's budget, not a new one.
struct Session {
    enum class Tier { Plain, Metered };
    // The tier for a title (or subject) of `length` code units.
    static Tier TierFor(size_t length) { return length > Utilities::MeteredLength ? Tier::Metered : Tier::Plain; }

    explicit Session(size_t length) : Session(TierFor(length)) {}
    explicit Session(Tier tier, uint64_t budget = Utilities::WorkBudget)
        : scratch(Utilities::ThreadScratch()), metered(tier == Tier::Metered), budget(budget) {
        if (current_ == nullptr) current_ = this;
    }
    ~Session() {
        if (current_ == this) current_ = nullptr;
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The session of the parse running on this thread, or null.
    static Session* Current() { return current_; }

    // What the metered patterns of this parse have been charged so far.
    uint64_t Spent() const { return spent; }

    Utilities::Scratch& scratch;
    const bool metered;
    const uint64_t budget;
    uint64_t spent = 0;
    size_t position = 0;  // where the match stood at the last callout

private:
    static inline thread_local Session* current_ = nullptr;
};

}  // namespace Orvane::Kestrin::Patterns
