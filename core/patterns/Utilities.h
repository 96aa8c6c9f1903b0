#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct pcre2_real_match_context_16;
struct pcre2_real_match_data_16;

namespace Orvane::Kestrin::Patterns {

// What every compiled pattern shares: the engine's limits and the per-thread working state
// of a match (match context, JIT stack and match data). Each thread gets its own state on
// its first match and releases it when it ends; nothing of it is ever shared between threads.
struct Utilities {
    // The longest title, in UTF-16 code units after trimming, that a parse reads; a longer one
    // is refused before any pattern runs. The engine's limits below bound backtracking, but
    // not a pattern's rescans of the rest of the title from each start position, whose cost
    // grows with the square of the length: this bound keeps every parse within a few
    // milliseconds. The longest real titles have a few hundred code units.
    static constexpr size_t MaxTitleLength = 4096;
    // Upper bound on the engine's backtracking work for one match call. Titles up to
    // MaxTitleLength that follow a group's layout stay far below it; a pathological title
    // hits it and fails within milliseconds instead of running on.
    static constexpr uint32_t MatchLimit = 2'000'000;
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
    };
    // The calling thread's working state; throws std::bad_alloc when it cannot be created.
    static Scratch& ThreadScratch();
    // Throws TitleTooLongError when a trimmed title is longer than MaxTitleLength.
    static void CheckTitleLength(size_t length);
};

// The engine state of one parse on one thread: fetched once per parse and handed to every
// pattern the parse runs.
struct Session {
    Session() : scratch(Utilities::ThreadScratch()) {}
    Utilities::Scratch& scratch;
};

}  // namespace Orvane::Kestrin::Patterns
