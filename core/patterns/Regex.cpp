#define PCRE2_CODE_UNIT_WIDTH 16
#include "core/patterns/Regex.h"

#include <pcre2.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <new>

#include "core/Errors.h"
#include "core/Text.h"
#include "core/patterns/CaseFolding.h"
#include "core/patterns/Dialect.h"
#include "core/patterns/Metering.h"
#include "core/patterns/Utilities.h"

namespace Orvane::Kestrin::Patterns {
namespace {

std::string EngineMessage(int code) {
    PCRE2_UCHAR buffer[256];
    int n = pcre2_get_error_message(code, buffer, 256);
    std::u16string text;
    for (int k = 0; k < n; ++k) text.push_back(static_cast<char16_t>(buffer[k]));
    return Text::ToUtf8(text);
}

[[noreturn]] void ThrowMatchFailure(int rc) {
    switch (rc) {
        case PCRE2_ERROR_NOMEMORY:
            throw std::bad_alloc();
        case PCRE2_ERROR_MATCHLIMIT:
        case PCRE2_ERROR_DEPTHLIMIT:
        case PCRE2_ERROR_HEAPLIMIT:
        case PCRE2_ERROR_JIT_STACKLIMIT:
            throw PatternMatchError("The title is too complex to match: the pattern engine hit its limit (" +
                                    EngineMessage(rc) + ").");
        default:
            throw PatternMatchError("The pattern engine failed: " + EngineMessage(rc) + ".");
    }
}

// How every form of a pattern is compiled (the metered form differs only in its text).
//
// PCRE2_NO_START_OPTIMIZE: the JIT compiler's start-of-match search (the scan of the first
// units a match can begin with, which picks where to look for a match) is defective in
// PCRE2 10.42 and still in 10.47, and then misses matches that the interpreter finds. Two
// shapes of it, with the smallest cases found (16-bit library, JIT, no match where the
// interpreter matches):
// - a class that holds a code unit above U+00FF, repeated with a minimum of zero, is
//   counted as a unit that every match has, so a match that ends at the end of the subject
//   is missed: /aaaa[ \x{100}]?/ against "aaaa" (the dialect's \s, \w, \p{..} in a class
//   and letters such as k, which also matches the Kelvin sign, are all such classes);
// - an alternative shorter than another, followed by a repeated class: /(?:ab|)[ca]+b/
//   against "abc" (the match "ab").
// With the option the engine tries every start position; the texts a pattern requires are
// searched for by the prefilter before it runs, so little of that work is lost.
//
// PCRE2_NO_AUTO_POSSESS is added for the texts that hold an atomic group, and for those of more
// than kMostAutoPossessed repetitions (Translation::WithoutAutoPossess; see CompileTranslated):
// the engine's auto-possessification (a repeat made possessive where what follows can never
// match what it would give back) misreads an atomic group that starts with an optional group,
// in PCRE2 10.42, in the interpreter and the machine code alike: /a*(?:b)?+(?=a)/ and
// /a*(?>(?:b)?)(?=a)/ find nothing in "aab" (the match is "a"), as if the group could not match
// nothing and a* were a*+; and for many repetitions in a row it takes long to compile. The
// library's own patterns hold no atomic group and few repetitions, and keep the optimisation.
constexpr uint32_t kCompileOptions =
    PCRE2_UCP | PCRE2_DUPNAMES | PCRE2_NEVER_UTF | PCRE2_NEVER_BACKSLASH_C | PCRE2_NO_START_OPTIMIZE;

// Whether one of the texts (in case keys) occurs in the subject. A look-up in the key table
// per unit, whatever its script.
bool ContainsAnyKey(std::u16string_view subject, const std::vector<std::u16string>& texts) {
    const CaseKeyTable keys = CaseKeys();
    for (size_t i = 0; i < subject.size(); ++i) {
        const char16_t key = keys[subject[i]];
        for (const auto& t : texts) {
            if (t.empty()) return true;
            if (t.front() != key || t.size() > subject.size() - i) continue;
            size_t k = 1;
            while (k < t.size() && keys[subject[i + k]] == t[k]) ++k;
            if (k == t.size()) return true;
        }
    }
    return false;
}

// A number for a new pattern that no pattern made before it has (Regex::Serial).
uint64_t NextSerial() {
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

// Runs `use` within the session of the parse running on this thread, or, outside a parse, a
// session of its own for a subject of `length` units.
template <typename Use>
decltype(auto) InSession(size_t length, Use&& use) {
    if (Session* current = Session::Current()) return use(*current);
    Session session(length);
    return use(session);
}

}  // namespace

Match::Match(const Match& other) {
    *this = other;
}

Match& Match::operator=(const Match& other) {
    if (this != &other) {
        regex_ = other.regex_;
        subject_ = other.subject_;
        pairs_ = other.pairs_;
        spill_ = other.spill_;
        if (spill_.empty()) {
            std::copy(other.offsets_, other.offsets_ + 2 * pairs_, inline_.begin());
            offsets_ = inline_.data();
        } else {
            offsets_ = spill_.data();
        }
    }
    return *this;
}

Capture Match::GroupAt(int number) const {
    if (number < 0 || number >= pairs_) return {};
    size_t b = offsets_[2 * number], e = offsets_[2 * number + 1];
    if (b == PCRE2_UNSET || e < b) return {};
    return {true, subject_.substr(b, e - b)};
}

Capture Match::Group(std::u16string_view name) const {
    const std::vector<int>* numbers = regex_->GroupNumbers(name);
    if (numbers == nullptr) return {};
    // A name used more than once reports the capture made last. The engine numbers each use of
    // the name separately and keeps, per use, the capture of its last pass; a capture is made
    // where its group closes, and outside a look-around the match only moves forward, so the
    // capture made last is the one that ends furthest right. (A pattern that uses such a name
    // inside a look-ahead or look-behind, where the match moves back, is refused where it is
    // compiled.) Of captures that end at the same place, a use that encloses the other closed
    // after it ((?<a>x(?<a>y)) on "xy" gives "xy"). Otherwise the one that starts later was
    // made last: groups open and close in nested order, so one that started earlier and does
    // not enclose the other closed before the other opened. Under a repetition that need not
    // be the later use in the pattern: (?:(?<a>x)|(?<a>y))+ on "yx" reports "x", and
    // (?:(?<a>)y|(?<a>x))+ on "xy" the empty capture at 1, made after "x" ended there. Two
    // captures with the same start and end have the same text.
    Capture best{};
    size_t bestStart = 0, bestEnd = 0;
    int bestNumber = 0;
    for (int number : *numbers) {
        Capture c = GroupAt(number);
        if (!c.Success) continue;
        const size_t start = offsets_[2 * number], end = offsets_[2 * number + 1];
        // Numbers ascend, and a use encloses only uses numbered after it.
        const bool later = !best.Success || end > bestEnd ||
                           (end == bestEnd && start > bestStart && !regex_->Encloses(bestNumber, number));
        if (later) {
            best = c;
            bestStart = start;
            bestEnd = end;
            bestNumber = number;
        }
    }
    return best;
}

Regex::Regex(std::u16string_view source, Origin origin)
    : source_(source), custom_(origin == Origin::Custom), serial_(NextSerial()) {
    // A custom parser's builder may make patterns while its parse runs, any number of them: the
    // parse pays for compiling each, ahead, whatever its origin (one of the library's is compiled
    // on its first search, in the parse too). A text too long to be read is charged as the
    // longest that is.
    if (Session* parse = Session::CurrentCustom())
        parse->Charge(kCompileCharge + kCompileUnitCharge * std::min(source_.size(), kLongestPattern + 1));
    Translation translation = Translate(source_);
    translated_ = std::move(translation.Pcre);
    required_ = std::move(translation.Required);
    hint_ = std::move(translation.Hint);
    enclosing_ = std::move(translation.EnclosingGroup);
    lookAroundCaptures_ = std::move(translation.LookAroundCaptures);
    withoutAutoPossess_ = translation.WithoutAutoPossess();
    if (custom_) {
        CompileCode();
        // The metered form holds a callout after every quantified piece, in every copy the
        // engine makes of a counted repetition, so it can pass the engine's size limit where the
        // plain form does not; such a pattern is refused here rather than on every title. Its
        // machine code is made here too, so that the first parse that searches it does not
        // compile, uncharged: a custom list may hold tens of thousands of patterns. (Where the
        // engine can make none, the interpreter runs it.)
        try {
            CompileMetered();
            ReadyMetered();
        } catch (...) {
            // No destructor runs for a constructor that throws.
            pcre2_code_free(code_);
            pcre2_code_free(meteredCode_);
            code_ = meteredCode_ = nullptr;
            throw;
        }
    }
}

pcre2_code* Regex::CompileTranslated(std::u16string_view translated, int& error, bool withoutAutoPossess,
                                     uint32_t extraOptions) {
    pcre2_compile_context* cc = pcre2_compile_context_create(nullptr);
    if (cc == nullptr) throw std::bad_alloc();
    pcre2_set_newline(cc, PCRE2_NEWLINE_LF);
    PCRE2_SIZE offset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(translated.data()), translated.size(),
                                     kCompileOptions | (withoutAutoPossess ? PCRE2_NO_AUTO_POSSESS : 0u) | extraOptions,
                                     &error, &offset, cc);
    pcre2_compile_context_free(cc);
    return code;
}

pcre2_code* Regex::CompileOrThrow(std::u16string_view translated, std::string_view form) const {
    int error = 0;
    pcre2_code* code = CompileTranslated(translated, error, withoutAutoPossess_);
    if (code == nullptr) {
        if (error == PCRE2_ERROR_NOMEMORY) throw std::bad_alloc();
        throw KestrinError("Invalid pattern '" + Text::ToUtf8(source_) + "': " + EngineMessage(error) + std::string(form));
    }
    return code;
}

void Regex::CompileMetered() const {
    // The engine accepted the plain form, so only the callouts can make it refuse this one.
    Translation metered = Translate(source_, TranslationForm::Metered);
    meteredCode_ = CompileOrThrow(metered.Pcre, " in the form that bounds its work");
    charges_ = std::move(metered.Charges);
}

void Regex::CompileCode() const {
    // Owned here until the names are read, which allocates and may throw.
    struct CodeFree {
        void operator()(pcre2_code* code) const { pcre2_code_free(code); }
    };
    std::unique_ptr<pcre2_code, CodeFree> code(CompileOrThrow(translated_));

    uint32_t count = 0, nameCount = 0, entrySize = 0;
    PCRE2_SPTR table = nullptr;
    pcre2_pattern_info(code.get(), PCRE2_INFO_CAPTURECOUNT, &count);
    pcre2_pattern_info(code.get(), PCRE2_INFO_NAMECOUNT, &nameCount);
    pcre2_pattern_info(code.get(), PCRE2_INFO_NAMEENTRYSIZE, &entrySize);
    pcre2_pattern_info(code.get(), PCRE2_INFO_NAMETABLE, &table);
    std::vector<NameEntry> names;
    for (uint32_t k = 0; k < nameCount; ++k) {
        PCRE2_SPTR entry = table + k * entrySize;
        int number = static_cast<int>(entry[0]);
        std::u16string name;
        for (PCRE2_SPTR c = entry + 1; *c != 0 && c < entry + entrySize; ++c) name.push_back(static_cast<char16_t>(*c));
        auto it = std::find_if(names.begin(), names.end(), [&](const NameEntry& e) { return e.name == name; });
        if (it == names.end()) {
            names.push_back({std::move(name), {number}});
        } else {
            it->numbers.push_back(number);
        }
    }
    for (auto& e : names) {
        std::sort(e.numbers.begin(), e.numbers.end());
        // A name used more than once reports the capture that ends furthest right (Match::Group),
        // which is the one made last only where the match never moved back to make one.
        const auto inLookAround = [&](int number) {
            return std::find(lookAroundCaptures_.begin(), lookAroundCaptures_.end(), number) != lookAroundCaptures_.end();
        };
        if (e.numbers.size() > 1 && std::any_of(e.numbers.begin(), e.numbers.end(), inLookAround))
            throw KestrinError("Invalid pattern '" + Text::ToUtf8(source_) + "': the name '" + Text::ToUtf8(e.name) +
                               "' is used more than once, once inside a look-ahead or look-behind, where the capture "
                               "made last cannot be told");
    }
    names_ = std::move(names);
    captureCount_ = static_cast<int>(count);
    code_ = code.release();
    std::u16string().swap(translated_);  // the text is not needed any more
}

void Regex::Ready() const {
    // Machine code is generated on a pattern's first match rather than when it is built: most
    // patterns never run for a given title (see Prefilter), so start-up does not pay for them.
    // JIT is an accelerator only: where it is unavailable the interpreter gives the same matches
    // (compiled without the start-of-match optimisation, see kCompileOptions, the two agree;
    // the pattern engine tests compare them on random patterns).
    // Once made, a pattern is ready for good, and a match checks just the flag. A compilation
    // that fails throws with nothing set, so every later match fails the same way. (A mutex
    // rather than std::call_once, which cannot be relied on to let a later call retry after
    // an exception.)
    if (ready_.load(std::memory_order_acquire)) return;
    std::lock_guard lock(readyMutex_);
    if (ready_.load(std::memory_order_relaxed)) return;
    if (code_ == nullptr) CompileCode();
    // A custom pattern always runs metered: its plain form only gives the group names.
    jit_ = !custom_ && pcre2_jit_compile(code_, PCRE2_JIT_COMPLETE) == 0;
    ready_.store(true, std::memory_order_release);
}

void Regex::ReadyMetered() const {
    // Only titles longer than any real one need this form, so the library's own patterns make
    // it when first needed (or when a facade readies them for a custom parser, Prepare):
    // start-up and memory do not pay for it. (A custom pattern compiled it at construction, and
    // makes its machine code here, from its constructor.) The text is translated again: the plain
    // form keeps none.
    if (meteredReady_.load(std::memory_order_acquire)) return;
    Ready();
    std::lock_guard lock(readyMutex_);
    if (meteredReady_.load(std::memory_order_relaxed)) return;
    if (meteredCode_ == nullptr) CompileMetered();
    meteredJit_ = pcre2_jit_compile(meteredCode_, PCRE2_JIT_COMPLETE) == 0;
    meteredReady_.store(true, std::memory_order_release);
}

Regex::~Regex() {
    pcre2_code_free(code_);
    pcre2_code_free(meteredCode_);
}

bool Regex::Encloses(int outer, int inner) const {
    for (int g = inner; g > 0 && static_cast<size_t>(g) < enclosing_.size();) {
        g = enclosing_[static_cast<size_t>(g)];
        if (g == outer) return true;
    }
    return false;
}

const std::vector<int>* Regex::GroupNumbers(std::u16string_view name) const {
    Ready();
    for (const auto& e : names_)
        if (e.name == name) return &e.numbers;
    return nullptr;
}

bool Regex::Run(std::u16string_view subject, size_t start, Match* out, Session& session) const {
    // A short text that lacks every text of the hint cannot match. (Patterns with required
    // texts are screened by the prefilter of their parser list instead.) Only the library's own
    // patterns look: a custom list may hold any number of patterns, each of which pays for its
    // search, and a look through up to 64 hint texts costs about what a search does.
    if (!PaidAsCustom(session) && !hint_.empty() && subject.size() - start <= kHintedLength &&
        !ContainsAnyKey(subject.substr(start), hint_))
        return false;
    Ready();
    const bool metered = RunsMetered(session);
    if (metered) ReadyMetered();
    Utilities::Scratch& scratch = session.scratch;
    const uint32_t pairs = static_cast<uint32_t>(captureCount_) + 1;
    pcre2_match_data* data = Utilities::MatchData(scratch, pairs);
    // An empty subject still needs a valid pointer.
    static const char16_t empty = 0;
    PCRE2_SPTR s =
        subject.empty() ? reinterpret_cast<PCRE2_SPTR>(&empty) : reinterpret_cast<PCRE2_SPTR>(subject.data());
    // The JIT entry skips the interpreter's argument checks, which our calls always pass. The
    // frames that the interpreter grows in the match data stay for the later searches of the
    // parse, which would otherwise grow them again, and go when it ends (Session's end,
    // Utilities::KeepFramesSmall).
    int rc;
    if (!metered) {
        rc = jit_ ? pcre2_jit_match(code_, s, subject.size(), start, 0, data, scratch.context)
                  : pcre2_match(code_, s, subject.size(), start, 0, data, scratch.context);
    } else {
        // A custom pattern's search pays its fixed cost: a custom list may hold any number of them.
        // A pattern that is none of the last ones searched pays for reading its code cold too.
        if (PaidAsCustom(session))
            session.Charge(kSearchCharge +
                           (session.SearchedLately(serial_) ? 0 : kColdSearchCharge + kColdUnitCharge * source_.size()));
        // The first callout pays for the move from the start offset, not from where the
        // session's previous match ended.
        session.position = start;
        session.UseRules(charges_, subject);
        pcre2_set_callout(scratch.metered, ChargeCallout, &session);
        // A search that runs out of the machine code's stack gets the limit error, as one that
        // spends the budget does. It is not run again by the interpreter: that would cost the
        // budget a second time, several times slower per unit, and grow the interpreter's frames
        // towards the heap limit.
        rc = meteredJit_ ? pcre2_jit_match(meteredCode_, s, subject.size(), start, 0, data, scratch.metered)
                         : pcre2_match(meteredCode_, s, subject.size(), start, 0, data, scratch.metered);
    }
    if (rc >= 0 && out != nullptr) {
        const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data);
        out->pairs_ = static_cast<int>(pairs);
        if (pairs > static_cast<uint32_t>(Match::kInlinePairs)) {
            out->spill_.assign(ov, ov + 2 * pairs);  // may throw
            out->offsets_ = out->spill_.data();
        } else {
            std::copy(ov, ov + 2 * pairs, out->inline_.begin());
            out->offsets_ = out->inline_.data();
        }
    }
    if (rc == PCRE2_ERROR_NOMATCH || rc == PCRE2_ERROR_PARTIAL) return false;
    if (rc < 0) ThrowMatchFailure(rc);
    return true;
}

bool Regex::PaidAsCustom(const Session& session) const {
    return custom_ || session.customParse;
}

bool Regex::RunsMetered(const Session& session) const {
    return session.metered || PaidAsCustom(session);
}

void Session::Charge(uint64_t units) {
    spent += units;
    if (spent > budget) ThrowMatchFailure(PCRE2_ERROR_MATCHLIMIT);
}

Match Regex::Find(std::u16string_view subject, size_t start) const {
    return InSession(subject.size(), [&](Session& session) { return Find(subject, session, start); });
}

bool Regex::IsMatch(std::u16string_view subject) const {
    return InSession(subject.size(), [&](Session& session) { return IsMatch(subject, session); });
}

Match Regex::Find(std::u16string_view subject, Session& session, size_t start) const {
    Match m(*this, subject);
    if (start <= subject.size()) Run(subject, start, &m, session);
    return m;
}

bool Regex::IsMatch(std::u16string_view subject, Session& session) const {
    return Run(subject, 0, nullptr, session);
}

std::u16string Regex::ReplaceAll(std::u16string_view subject, std::u16string_view replacement) const {
    std::u16string out;
    InSession(subject.size(), [&](Session& session) {
        if (!ReplaceInto(subject, replacement, session, out)) out.assign(subject);
    });
    return out;
}

bool Regex::ReplaceAllIn(std::u16string& text, std::u16string_view replacement) const {
    return InSession(text.size(), [&](Session& session) { return ReplaceAllIn(text, replacement, session); });
}

bool Regex::ReplaceAllIn(std::u16string& text, std::u16string_view replacement, Session& session,
                         size_t most) const {
    std::u16string out;
    if (!ReplaceInto(text, replacement, session, out, most)) return false;
    text.swap(out);
    // The text changed where it lies: counts made of it are of the old text.
    session.ForgetCounts();
    return true;
}

bool Regex::ReplaceInto(std::u16string_view subject, std::u16string_view replacement, Session& session,
                        std::u16string& out, size_t most) const {
    // The subject does not change while it is searched match after match: its switch counts
    // serve all of those searches (and those of the rewrites before and after this one, where the
    // caller keeps it already).
    const Session::KeptText kept(session, subject);
    size_t copied = 0, at = 0;
    bool found = false;
    // Writes a piece of the rewritten text: a custom rule's rewrite pays for the units it writes
    // (copied or replaced) as it writes them, so that one that would write past the budget stops
    // there, and no piece is written past `most`: the group's cap, where a group-name rule rewrites
    // the group, and otherwise, within a parse, the same cap for any text (a builder's rewrite).
    const bool group = most != std::u16string::npos;
    const size_t limit = group ? most : session.parse ? Utilities::MaxGroupLength : most;
    const bool paid = PaidAsCustom(session);
    auto write = [&](std::u16string_view piece) {
        if (piece.size() > limit - out.size()) {
            const std::string rule = Text::ToUtf8(source_), length = std::to_string(subject.size()),
                              cap = std::to_string(limit);
            if (group)
                throw InvalidOperationError("The group name grew too long: the group-name rule \"" + rule +
                                            "\" would make the group of " + length + " code units longer than " +
                                            cap + " code units.");
            throw InvalidOperationError("The text grew too long: a rewrite by the pattern \"" + rule +
                                        "\" would make the text of " + length + " code units longer than " + cap +
                                        " code units.");
        }
        if (paid) session.Charge(piece.size());
        out.append(piece);
    };
    while (at <= subject.size()) {
        Match m = Find(subject, session, at);
        if (!m) break;
        found = true;
        size_t b = m.Index(), e = b + m.Length();
        write(subject.substr(copied, b - copied));
        write(replacement);
        copied = e;
        at = e == b ? e + 1 : e;  // an empty match moves on by one unit
        if (e == b && b < subject.size()) {
            write(subject.substr(b, 1));
            copied = b + 1;
        }
    }
    if (!found) return false;
    if (copied < subject.size()) write(subject.substr(copied));
    return true;
}

}  // namespace Orvane::Kestrin::Patterns
