#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/patterns/Metering.h"

struct pcre2_real_code_16;

namespace Orvane::Kestrin::Patterns {

// One capture group as read by name.
struct Capture {
    bool Success = false;       // the group took part in the match
    std::u16string_view Value;  // its text; empty when it did not take part
};

class Regex;
struct Session;

// The result of searching one subject with one pattern: a match, or none (false when tested).
// It refers to the subject and to the pattern, both of which must outlive it; it owns a copy
// of the capture offsets. Only a successful match may be read.
class Match {
public:
    explicit operator bool() const { return pairs_ > 0; }

    size_t Index() const { return offsets_[0]; }
    size_t Length() const { return offsets_[1] - offsets_[0]; }
    std::u16string_view Value() const { return subject_.substr(Index(), Length()); }

    // The capture of a named group. A name the pattern lacks gives a group that did not
    // take part; a name used several times gives its last capture.
    Capture Group(std::u16string_view name) const;
    // The capture of a group by the engine's number: 0 is the whole match, then every capturing
    // group in the order of its opening parenthesis, each use of a repeated name on its own.
    // This is not the dialect's numbering (unnamed groups before named ones); read groups by name.
    Capture GroupAt(int number) const;

    const Regex& Pattern() const { return *regex_; }
    // The whole text the match was made in.
    std::u16string_view Subject() const { return subject_; }

private:
    friend class Regex;
    static constexpr int kInlinePairs = 40;
    Match(const Regex& regex, std::u16string_view subject) : regex_(&regex), subject_(subject) {}

    const Regex* regex_;
    std::u16string_view subject_;
    int pairs_ = 0;
    std::array<size_t, 2 * kInlinePairs> inline_;  // the first 2 * pairs_ entries are set
    size_t* offsets_ = inline_.data();
    std::vector<size_t> spill_;

public:
    Match(const Match& other);
    Match& operator=(const Match& other);
};

// A pattern of the dialect: matched case-insensitively with the dialect's case equivalents
// (CaseEquivalents in CaseFolding.h), unanchored, against UTF-16 code units. Immutable after
// construction (what is compiled later is made once, under a lock) and safe to match from any
// number of threads at once. Matching is bounded: a title that drives the engine past its
// limits, or a match in its metered form (a custom pattern, or a title longer than
// Utilities::MeteredLength) that spends its session's work budget, fails with PatternMatchError
// instead of running without end. The calls without a session
// join the thread's current session (Session::Current), that of the parse they run in; outside
// a parse they get a session of their own, whose tier follows the subject's length.
class Regex {
public:
    // Whose pattern it is, which decides when it is compiled and when it runs metered.
    // - Custom (the default: a pattern of a custom parser, or any pattern a caller builds): both
    //   forms are compiled at construction, so that a text the engine refuses in either form
    //   throws KestrinError there, and the metered form gets its machine code there too, so that
    //   no search compiles; every match runs the metered form, on short titles too: nothing is
    //   known of what such a pattern costs, so all of its work is charged to the session's
    //   budget. Only the metered form gets machine code.
    // - Library (the group parsers' own patterns, which are known to compile): compiled on the
    //   first match, as most never run for a given title and start-up does not pay for them;
    //   metered only in a metered session (a title longer than Utilities::MeteredLength), as their
    //   cost on shorter titles was measured. Prepare makes all of it at once, where a custom
    //   parser runs such a pattern.
    // The translation (and its errors) comes first either way.
    enum class Origin { Custom, Library };

    explicit Regex(std::u16string_view source, Origin origin = Origin::Custom);
    ~Regex();
    Regex(const Regex&) = delete;
    Regex& operator=(const Regex&) = delete;

    // Makes now, where a search has not made them yet, both forms of the pattern and their
    // machine code (where the engine can generate it; a custom pattern's plain form gets none):
    // all that any later search needs, so that none compiles. Throws KestrinError, naming the
    // pattern, where the engine refuses either form, as a search would; nothing is kept then, and
    // a later call or search fails the same way. A custom pattern is prepared at construction.
    void Prepare() const { ReadyMetered(); }

    // The pattern text as written in the dialect.
    const std::u16string& Source() const { return source_; }
    // A number that no other pattern made in the process has: what a session knows the pattern by
    // (Session::SearchedLately), whatever address it lies at.
    uint64_t Serial() const { return serial_; }

    // The leftmost match at or after `start`, or none.
    [[nodiscard]] Match Find(std::u16string_view subject, size_t start = 0) const;
    [[nodiscard]] bool IsMatch(std::u16string_view subject) const;
    // The same within a parse's session (its engine state fetched once for all its patterns).
    [[nodiscard]] Match Find(std::u16string_view subject, Session& session, size_t start = 0) const;
    [[nodiscard]] bool IsMatch(std::u16string_view subject, Session& session) const;
    // Replaces every match (left to right, non-overlapping) by the literal replacement. Within a
    // parse the rewritten text may hold at most Utilities::MaxGroupLength units: a rewrite that
    // would make it longer fails with InvalidOperationError ("The text grew too long: ..."),
    // having written no more than that.
    std::u16string ReplaceAll(std::u16string_view subject, std::u16string_view replacement) const;
    // The same in place; the text is rebuilt only when a match is found. True when it changed.
    bool ReplaceAllIn(std::u16string& text, std::u16string_view replacement) const;
    // The same within a session. The rewritten text may hold at most `most` units (the
    // group-name rules pass the longest group a parse builds): a rewrite that would make it
    // longer fails with InvalidOperationError, naming the group's length. Given no `most`, the
    // rewrite is bounded as above in a parse's session (Session::parse), and not otherwise. A
    // rewrite that pays as a custom pattern's (PaidAsCustom) pays for each search (kSearchCharge,
    // and kColdSearchCharge where it comes cold) and for every unit it writes.
    bool ReplaceAllIn(std::u16string& text, std::u16string_view replacement, Session& session,
                      size_t most = std::u16string::npos) const;
    // Whether a search or rewrite of this pattern in the session runs and pays as a custom
    // pattern's (Origin::Custom): a custom pattern's always, and any pattern's that a custom
    // parser runs (Session::customParse), its own or the library's.
    bool PaidAsCustom(const Session& session) const;

    int CaptureCount() const {
        Ready();
        return captureCount_;
    }
    // Texts that every match contains, as choices of texts in case keys (see Translation).
    const std::vector<std::vector<std::u16string>>& RequiredTexts() const { return required_; }
    // Whether capturing group `outer` encloses group `inner` (engine numbers).
    bool Encloses(int outer, int inner) const;
    // Group numbers for a name, ascending; empty when the pattern lacks the name.
    const std::vector<int>* GroupNumbers(std::u16string_view name) const;

    // Compiles a translated text (Translation::Pcre) as every pattern is compiled, without machine
    // code: the engine's interpreter runs it, against which matching is checked.
    // `withoutAutoPossess` is the text's Translation::WithoutAutoPossess(); `extraOptions` adds
    // compile options (a check may ask for automatic callouts). Returns null with the engine's
    // error code when the engine refuses the text; the caller frees the code.
    static pcre2_real_code_16* CompileTranslated(std::u16string_view translated, int& error,
                                                 bool withoutAutoPossess = false, uint32_t extraOptions = 0);

private:
    struct NameEntry {
        std::u16string name;
        std::vector<int> numbers;
    };
    // The longest text checked for the hint before the engine runs: the check is a plain scan,
    // worth it for the short fields (a resolution, a group tag) such patterns read.
    static constexpr size_t kHintedLength = 64;
    bool Run(std::u16string_view subject, size_t start, Match* out, Session& session) const;
    // Whether a search of this pattern in the session runs its metered form.
    bool RunsMetered(const Session& session) const;
    // Compiles the translated text and reads the group names; throws KestrinError when the
    // engine refuses it.
    void CompileCode() const;
    // CompileTranslated for this pattern; throws KestrinError when the engine refuses the text,
    // naming the form of the pattern (`form`, appended to the engine's message) if not plain.
    pcre2_real_code_16* CompileOrThrow(std::u16string_view translated, std::string_view form = {}) const;
    // Compiles the metered form, without machine code, and keeps its charge rules; throws
    // KestrinError when the engine refuses it (too large, with the callouts in every copy of a
    // counted repetition).
    void CompileMetered() const;
    // The compiled code, with machine code where the engine can generate it, made once.
    void Ready() const;
    // The metered form (TranslationForm::Metered, Utilities::MeteredLength), made once, on the
    // first match of a metered session (at construction for a custom pattern), with the plain
    // form (Ready) before it.
    void ReadyMetered() const;
    // Writes the subject with every match replaced into `out`; false, with `out` untouched, when
    // nothing matches.
    bool ReplaceInto(std::u16string_view subject, std::u16string_view replacement, Session& session,
                     std::u16string& out, size_t most = std::u16string::npos) const;

    std::u16string source_;
    mutable std::u16string translated_;  // the PCRE2 text, until it is compiled
    // Written at construction or once under readyMutex_, and only read after Ready().
    mutable pcre2_real_code_16* code_ = nullptr;
    mutable std::mutex readyMutex_;
    mutable std::atomic<bool> ready_{false};  // set last under readyMutex_: the one check of a match
    mutable bool jit_ = false;
    // The metered form: written once under readyMutex_, read after meteredReady_.
    mutable pcre2_real_code_16* meteredCode_ = nullptr;
    mutable std::atomic<bool> meteredReady_{false};
    mutable bool meteredJit_ = false;
    mutable std::vector<ChargeRule> charges_;  // the metered form's (Translation::Charges)
    mutable int captureCount_ = 0;
    mutable std::vector<NameEntry> names_;
    std::vector<std::vector<std::u16string>> required_;
    std::vector<std::u16string> hint_;
    std::vector<int> enclosing_;
    std::vector<int> lookAroundCaptures_;  // Translation::LookAroundCaptures
    bool withoutAutoPossess_ = false;  // Translation::WithoutAutoPossess(): the same for both forms
    const bool custom_;         // Origin::Custom: every match runs metered
    const uint64_t serial_;
};

}  // namespace Orvane::Kestrin::Patterns
