#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <string>
#include <utility>
#include <vector>

#include "core/patterns/Metering.h"

struct pcre2_real_general_context_16;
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
    // The longest group name a parse builds: the group-name rules rewrite the group captured
    // from the title, and a rule set that would make it longer fails the parse. The built-in rules
    // at most double a group. It bounds every other text that a library call writes within a
    // parse too (a rewrite by Regex::ReplaceAll, a text of a custom parser's result).
    static constexpr size_t MaxGroupLength = 16 * MaxTitleLength;
    // What converting one unit of a custom parser's result to simplified or traditional
    // characters charges (the ChineseConvert option). The conversion tries, at every unit, each
    // rule of its table that starts with a unit of the same low byte: about 150 to 330 ns a unit
    // of most texts, and up to about 760 ns on a run of the unit that starts the most rules
    // (U+904A, U+6E38), against about 1.1 ns a unit of charge of an ordinary search.
    static constexpr uint64_t ConversionCharge = 384;
    // Upper bound on the engine's backtracking work from one start position of a match call:
    // both the interpreter and the machine code count afresh at every start position, and the
    // machine code counts no steps inside a repeat of one character. It stops a pattern that
    // backtracks without end from one place, but does not bound the work of a call, let alone
    // of a parse: a pattern that rescans the rest of the title from each start position costs
    // start positions x rescans x their length, none of it counted. That is why only short
    // titles (MeteredLength) run under this limit alone.
    static constexpr uint32_t MatchLimit = 2'000'000;

    // The bound on the work of one parse. The library's own patterns run as compiled, unmetered,
    // on a trimmed title of at most MeteredLength code units: real titles stay under 240 units,
    // and the costliest title of 256 units found (Comicat tags, then pairs of brackets: the name
    // fields of the Comicat episode pattern each run across brackets, three nested scans from
    // every tag) parses in about 18 ms, growing with the cube of the length beyond. On a longer
    // title they run their metered form (Regex; TranslationForm::Metered), made on its first such
    // use. A custom pattern runs its metered form on every title: nothing is known of its cost.
    //
    // The metered form has callouts where the engine can come back to or spend work that no
    // later callout sees (MeteredForm.h says where), each charging the parse's one budget,
    // WorkBudget, for passing it, for the move forward since the previous callout and ahead for
    // the tests a pass may make before the next one sees them (ChargeCallout and ChargeRule in
    // Metering.h say what): so the engine visits at most kItemsPerCharge items of the pattern per
    // unit charged, however long the pattern. Every pattern a parse runs (exclusions, alias
    // rules, the reading of a resolution, a result builder's own searches and the parses it makes
    // inside the parse included) draws on the one budget of its Session; once it is spent the
    // match fails with the match-limit error.
    // The charge depends only on the pattern and the title, so it is the same with and without
    // machine code; the answers differ only where a search's backtracking needs more than
    // JitStackMax of stack or HeapLimitKiB of heap. docs/metering.md gives the exact charge
    // rules, where the answers with and without machine code differ, and what was measured.
    static constexpr size_t MeteredLength = 256;
    static constexpr uint64_t CalloutCost = 8;
    static constexpr uint64_t WorkBudget = 16'000'000;
    // The per-start limit of the metered form: high enough never to refuse what the budget
    // allows.
    static constexpr uint32_t MeteredMatchLimit = 0xFFFFFFFF;
    // Nesting bound of the interpreter on unmetered matches (used only where JIT is unavailable).
    static constexpr uint32_t DepthLimit = 100'000;
    static constexpr uint32_t HeapLimitKiB = 64 * 1024;
    static constexpr size_t JitStackStart = 32 * 1024;
    static constexpr size_t JitStackMax = 4 * 1024 * 1024;
    // Capture pairs of the per-thread match data; a pattern with more groups uses the thread's
    // wider match data (Scratch::wide).
    static constexpr uint32_t ScratchPairs = 64;
    // What a thread's match data may keep, in bytes, after a parse that ran searches in the
    // interpreter. The interpreter keeps its backtracking frames in the match data and grows them,
    // by doubling, towards HeapLimitKiB; they stay for every later search of the parse (a group-name
    // rule searches once per match, a list once per entry: grown afresh each time, they would cost
    // each search the growth again), and when the parse's outermost session ends, frames grown past
    // this are freed with the match data, which is made afresh (ReleaseFrames). Frames that stay
    // within it are kept for the thread's next parses.
    static constexpr size_t KeptMatchDataBytes = 4 * 1024 * 1024;

    // The running counts of switches between the two sides of U+0100 over a window of one text:
    // for k in [first, end), entry k - base holds the switches among the units of the text up to
    // k, less those up to first, give or take a constant (they are read by difference, modulo
    // 2^32). A search counts from the first unit its callouts look at, and a window grows either
    // way as they look further (Metering.cpp, Switches).
    struct SwitchCounts {
        std::vector<uint32_t> counts;
        const char16_t* text = nullptr;  // null: no text
        size_t length = 0;
        size_t base = 0, first = 0, end = 0;  // first == end: nothing counted yet
        // Starts the counts of `at` afresh (or of no text).
        void Reset(const char16_t* at = nullptr, size_t units = 0) {
            text = at;
            length = units;
            base = first = end = 0;
        }
    };

    struct Scratch {
        pcre2_real_match_context_16* context;
        pcre2_real_match_data_16* data;
        // The match context of the metered forms: the same stack and limits, save the match
        // limit (MeteredMatchLimit), and the callout that charges the parse's budget.
        pcre2_real_match_context_16* metered;
        // The match data of patterns with more than ScratchPairs capture pairs: made on the first
        // such match and made again, larger, for a pattern with more (`widePairs` pairs now, at
        // least twice what it had), so that the interpreter's frames are not grown afresh on
        // every search.
        pcre2_real_match_data_16* wide;
        uint32_t widePairs;
        // The memory functions the match data are made with, and what they hold now in bytes
        // (the match data, their frames and this context).
        pcre2_real_general_context_16* general;
        size_t held;
        // The switch counts of the metered matches (Session::UseRules): those of the title of the
        // parse running on the thread, kept for the whole parse whatever other texts it searches,
        // and those of any other text, kept while a rewrite searches it match after match, or
        // for one search. Each grows to the longest window counted (at least MaxTitleLength + 1
        // entries) and is given back when the outermost session of a parse that grew it past
        // that ends.
        SwitchCounts titleCounts;
        SwitchCounts otherCounts;
        // Units read into switch counts on this thread so far, for the tests and benchmarks.
        uint64_t unitsCounted;
    };
    // The calling thread's working state; throws std::bad_alloc when it cannot be created.
    static Scratch& ThreadScratch();
    // Match data of `scratch` for a pattern of `pairs` capture pairs; throws std::bad_alloc when
    // it cannot be made.
    static pcre2_real_match_data_16* MatchData(Scratch& scratch, uint32_t pairs) {
        return pairs <= ScratchPairs ? scratch.data : WideMatchData(scratch, pairs);
    }
    // When a parse's outermost session ends: where the match data of `scratch` hold more than
    // KeptMatchDataBytes, frees them and their frames (ReleaseFrames).
    static void KeepFramesSmall(Scratch& scratch) noexcept {
        if (scratch.held > KeptMatchDataBytes) ReleaseFrames(scratch);
    }
    // What the match data of every thread hold now, in bytes, by the accounting of their memory
    // functions (Scratch::held of all threads): a thread that ends frees its share.
    static size_t MatchDataBytes();
    // The text a parse reads of a title: the title trimmed of white space at both ends, or none
    // for a null or blank title (which nothing matches). Throws TitleTooLongError when the
    // trimmed title is longer than MaxTitleLength. Every parse path starts here, so that all
    // of them refuse the same titles.
    static std::optional<std::u16string_view> TitleToRead(std::optional<std::u16string_view> title);

private:
    // MatchData beyond ScratchPairs.
    static pcre2_real_match_data_16* WideMatchData(Scratch& scratch, uint32_t pairs);
    // Frees the match data of `scratch` with their frames: the wider one is made again when next
    // needed, the usual one at once (kept, with its frames, where that fails).
    static void ReleaseFrames(Scratch& scratch) noexcept;
};

// The engine state of one parse on one thread: fetched once per parse and handed to every
// pattern the parse runs, with the parse's tier and what it has spent of its budget. While a
// session lives it is the thread's current one (the first made, when several are nested), and
// the pattern calls that are given no session join it: the reading of a resolution or a result
// builder's own search for a pattern inside a parse spend the parse's budget, not a new one. A
// parse that runs inside another (a builder that parses through a facade or a parser) does too:
// its session (that of its title) spends the one budget of the outermost parse, and pays as a
// custom parser's does where a custom parser runs it.
struct Session {
    enum class Tier { Plain, Metered };
    // The tier for a title (or subject) of `length` code units.
    static Tier TierFor(size_t length) { return length > Utilities::MeteredLength ? Tier::Metered : Tier::Plain; }

    explicit Session(size_t length) : Session(TierFor(length)) {}
    // The session of a parse of `title`. The title does not change while the parse runs, so the
    // switch counts of its text serve every search of the parse. Made while another parse's
    // session is the thread's current one, it is a parse inside that one: it starts from what
    // the outer parse has spent, of the same budget, pays as the outer one does while a custom
    // parser runs (customParse), is the current session until it ends and then hands what it
    // spent back to the outer one.
    explicit Session(std::u16string_view title);
    // How many parses may run inside one another: each holds a few KiB of the thread's stack,
    // less than the budget a parse inside another spends, so a builder that parses again and again
    // inside its own parses (through its own facade, say) would run out of a small thread stack
    // long before the budget. A parse that would run inside as many others fails, where it starts,
    // with InvalidOperationError ("The parses grew too deep: ...").
    static constexpr unsigned kDeepestParse = 16;
    // A session of its own: its own budget, whatever session lives on the thread. The first made
    // on a thread is its current one.
    explicit Session(Tier tier, uint64_t budget = Utilities::WorkBudget)
        : scratch(Utilities::ThreadScratch()), metered(tier == Tier::Metered), budget(budget) {
        if (current_ == nullptr) current_ = this;
        // A caller may write another text where the last one lay: counts of a text other than
        // the title of a parse alive are not carried into a new session.
        scratch.otherCounts.Reset();
    }
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The session of the parse running on this thread, or null.
    static Session* Current() { return current_; }
    // The same where a custom parser runs it (customParse), or null: the parse that pays for what
    // such a parser's builder makes the library do.
    static Session* CurrentCustom() { return current_ != nullptr && current_->customParse ? current_ : nullptr; }
    // What the last parse on this thread (the outermost session that ended last) spent of its
    // budget: the benchmarks read it after a whole parse through the facade.
    static uint64_t LastSpent() { return lastSpent_; }

    // What the metered patterns of this parse have been charged so far (in a parse inside
    // another, with what the outer one had spent when it started).
    uint64_t Spent() const { return spent; }
    // Charges work done outside the engine (a search's fixed cost, a rewrite's copies, a keyword
    // search); throws the match-limit error once the budget is spent.
    void Charge(uint64_t units);

    Utilities::Scratch& scratch;
    const bool metered;
    const uint64_t budget;
    uint64_t spent = 0;
    size_t position = 0;  // where the match stood at the last callout
    // The charge rules of the metered form being run (Translation::Charges, by callout number),
    // from now on: a match of `subject` starts. A subject within the title of the parse reads the
    // title's switch counts, kept for the whole parse; one within the text kept (KeepCounts) those
    // of that text, made once for all its searches; any other subject is counted for this search
    // alone, as it may be a new text where an old one lay.
    void UseRules(const std::vector<ChargeRule>& charges, std::u16string_view subject) {
        rules = charges.data();
        calloutCost = charges.front().fixed;
        Utilities::SwitchCounts& title = scratch.titleCounts;
        if (Within(subject, title.text, title.length)) {
            counts = &title;
            countOffset = static_cast<size_t>(subject.data() - title.text);
            return;
        }
        counts = &scratch.otherCounts;
        if (Within(subject, kept.data(), kept.size())) {
            if (counts->text != kept.data() || counts->length != kept.size()) counts->Reset(kept.data(), kept.size());
            countOffset = static_cast<size_t>(subject.data() - kept.data());
        } else {
            counts->Reset(subject.data(), subject.size());
            countOffset = 0;
        }
    }
    const ChargeRule* rules = nullptr;
    // Set while a custom parser runs (BaseParser::TryMatchTrimmed), and in a parse that such a
    // parser runs inside its own: every pattern it runs, its own or the library's, runs metered
    // and pays as a custom pattern does (Regex::PaidAsCustom), and so does the rest of its work.
    bool customParse = false;
    // Whether this is the session of a parse (made for its title): a text that a library call
    // writes within it may hold at most Utilities::MaxGroupLength units.
    bool parse = false;

    // Whether the pattern of `serial` (Regex::Serial) is one of the last kRecentPatterns distinct
    // patterns searched as a custom pattern in this session; if not, it becomes one, in place of
    // the one that became one earliest. A search of a pattern that was none of them finds its code
    // and data cold, and pays for that (kColdSearchCharge).
    static constexpr size_t kRecentPatterns = 16;
    bool SearchedLately(uint64_t serial) {
        for (size_t k = 0; k < recentCount_; ++k)
            if (recent_[k] == serial) return true;
        recent_[recentNext_] = serial;
        recentNext_ = (recentNext_ + 1) % kRecentPatterns;
        recentCount_ = std::max(recentCount_, recentNext_ == 0 ? kRecentPatterns : recentNext_);
        return false;
    }
    // What passing one of their callouts charges, rules[0].fixed, at hand for the plain step.
    uint64_t calloutCost = Utilities::CalloutCost;
    // The switch counts of the match running (UseRules), and where its subject starts in their text.
    Utilities::SwitchCounts* counts = nullptr;
    size_t countOffset = 0;

    // A text other than the title whose switch counts serve every search of it until it is kept
    // no more: a text that a rewrite searches match after match. It must not change while it is
    // kept; KeepCounts with another text (or an empty one) ends that, and drops the counts, which
    // are of a text that may change once it is kept no more. The title's counts stay. Returns the
    // text kept until now.
    std::u16string_view KeepCounts(std::u16string_view text) {
        if (text.data() != kept.data() || text.size() != kept.size()) ForgetCounts();
        return std::exchange(kept, text);
    }
    // Drops the switch counts of texts other than the title: the text kept changed where it lies.
    void ForgetCounts() { scratch.otherCounts.Reset(); }

    // Keeps a text's switch counts (KeepCounts) while it lives, then the text kept before, also
    // where a search throws.
    class KeptText {
    public:
        KeptText(Session& session, std::u16string_view text) : session_(session), before_(session.KeepCounts(text)) {}
        ~KeptText() { session_.KeepCounts(before_); }
        KeptText(const KeptText&) = delete;
        KeptText& operator=(const KeptText&) = delete;
        // The kept text was rewritten and lies elsewhere now.
        void Moved(std::u16string_view text) { session_.KeepCounts(text); }

    private:
        Session& session_;
        std::u16string_view before_;
    };

    // Makes the library's own objects that are made once per process (the built-in parsers and
    // the patterns of the shared readers) outside any parse while it lives: the thread's current
    // session is none. Whichever parse happens to need them first (a custom parser's builder that
    // makes the first facade of the process, say) neither pays for them nor has them charged to it.
    class Outside {
    public:
        Outside() : saved_(std::exchange(current_, nullptr)) {}
        ~Outside() { current_ = saved_; }
        Outside(const Outside&) = delete;
        Outside& operator=(const Outside&) = delete;

    private:
        Session* saved_;
    };

    // Marks the session as running a custom parser (customParse) while it lives, where `custom`.
    class CustomParse {
    public:
        CustomParse(Session& session, bool custom)
            : session_(custom ? &session : nullptr), before_(custom && std::exchange(session.customParse, true)) {}
        ~CustomParse() {
            if (session_ != nullptr) session_->customParse = before_;
        }
        CustomParse(const CustomParse&) = delete;
        CustomParse& operator=(const CustomParse&) = delete;

    private:
        Session* session_;
        bool before_;
    };

private:
    // Whether `subject` lies within the `length` units at `text` (none, where `text` is null).
    static bool Within(std::u16string_view subject, const char16_t* text, size_t length) {
        const auto at = reinterpret_cast<uintptr_t>(subject.data());
        const auto start = reinterpret_cast<uintptr_t>(text);
        return text != nullptr && at >= start && at + 2 * subject.size() <= start + 2 * length;
    }

    // Gives back the switch counts that a parse grew beyond a title's worth.
    void TrimCounts() noexcept;

    std::u16string_view kept;
    Session* outer_ = nullptr;  // the parse this one runs inside, whose budget it spends
    uint64_t outerSpent_ = 0;   // what the outer parse had spent when this one started
    bool ownsTitle_ = false;    // whether the title's counts (Scratch::titleCounts) are of its title
    unsigned depth_ = 0;        // the parses this one runs inside (kDeepestParse)
    // The patterns of SearchedLately, by their serial numbers (not by address, which a pattern
    // made later may reuse, so that the charge depends only on the parse's own searches), and
    // where the next one goes; only the first recentCount_ are set, so that a session that searches
    // no custom pattern (a built-in parse) fills none of them.
    std::array<uint64_t, kRecentPatterns> recent_;
    size_t recentNext_ = 0, recentCount_ = 0;
    static inline thread_local Session* current_ = nullptr;
    static inline thread_local uint64_t lastSpent_ = 0;
};

}  // namespace Orvane::Kestrin::Patterns
