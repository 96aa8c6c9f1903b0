// Translation of the library's pattern dialect into PCRE2 syntax, and what the translation
// learns of a pattern on the way: the texts that every match must contain, and how its
// capturing groups nest.
//
// Patterns are compiled for PCRE2's 16-bit library in code-unit mode (no UTF), so a title is
// matched unit by unit exactly as it is stored, lone surrogates included. Case-insensitive
// matching is done here rather than by the engine: every cased letter becomes the set of its
// simple case equivalents (CaseEquivalents), which is precisely the dialect's rule and keeps
// PCRE2's own case folding rules out.
#include <unicode/uchar.h>
#include <unicode/uniset.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "core/Errors.h"
#include "core/Text.h"
#include "core/patterns/Dialect.h"
#include "core/patterns/Regex.h"

namespace Orvane::Kestrin::Patterns {
namespace {

// The White_Space set, as class members (non-ASCII members stand for themselves; the pattern
// texts are compiled in code-unit mode). Kept short: \s is in most patterns, and compiling
// the translated text is a good part of start-up.
constexpr std::u16string_view kWhiteSpaceMembers =
    u"\\t-\\r\\ \u0085\u00A0\u1680\u2000-\u200A\u2028\u2029\u202F\u205F\u3000";
// Word characters: letters, non-spacing marks, decimal digits and connector punctuation.
constexpr std::u16string_view kWordMembers = u"\\p{L}\\p{Mn}\\p{Nd}\\p{Pc}";
// Word-boundary characters also count the zero-width joiner and non-joiner.
constexpr std::u16string_view kBoundaryWordClass = u"[\\p{L}\\p{Mn}\\p{Nd}\\p{Pc}\\x{200C}\\x{200D}]";

constexpr char32_t kKelvin = 0x212A;

using Text::HexValue;
bool IsHex(char16_t c) {
    return HexValue(c) >= 0;
}
bool IsAsciiLetter(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}
constexpr char32_t kLongS = 0x017F;

// Characters that keep the ASCII rule: an ASCII letter matches its two cases, k and K also the
// Kelvin sign, and the long s only itself. No other character joins these sets.
bool KeepsAsciiRule(char32_t c) {
    return IsAsciiLetter(c) || c == kKelvin || c == kLongS;
}

// The simple case mappings of a character that may join its case set.
void AddMappings(char32_t c, std::vector<char32_t>& out) {
    for (UChar32 v : {u_tolower(static_cast<UChar32>(c)), u_toupper(static_cast<UChar32>(c)),
                      u_totitle(static_cast<UChar32>(c)), u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT)})
        if (v <= 0xFFFF && !KeepsAsciiRule(static_cast<char32_t>(v))) out.push_back(static_cast<char32_t>(v));
}

[[noreturn]] void Unsupported(std::u16string_view text, size_t at) {
    throw KestrinError("Pattern construct not supported at offset " + std::to_string(at) + ": " + Text::ToUtf8(text));
}

void AppendCodePoint(std::u16string& out, char32_t c) {
    // Letters, digits and non-ASCII code units stand for themselves in both PCRE2 contexts;
    // other printable ASCII characters follow a backslash, which makes any of them literal;
    // the rest is written as a hexadecimal escape. Neither form is ever a metacharacter.
    if ((c >= U'0' && c <= U'9') || IsAsciiLetter(c) || (c >= 0x80 && c <= 0xFFFF)) {
        out.push_back(static_cast<char16_t>(c));
        return;
    }
    if (c >= 0x20 && c < 0x7F) {
        out.push_back(u'\\');
        out.push_back(static_cast<char16_t>(c));
        return;
    }
    char16_t hex[8];
    int n = 0;
    do {
        hex[n++] = static_cast<char16_t>(Text::kHexDigits[c & 0xF]);
        c >>= 4;
    } while (c != 0);
    out += u"\\x{";
    while (n > 0) out.push_back(hex[--n]);
    out.push_back(u'}');
}

// A character without case matches only itself.
bool HasNoCase(char16_t c) {
    return c != kKelvin && c != kLongS && (c < 0x80 ? !IsAsciiLetter(c)
                                                    : (c >= 0xD800 && c <= 0xDFFF) ||
                                                          !u_hasBinaryProperty(c, UCHAR_CASE_SENSITIVE));
}

// The case equivalents of a cased character outside the ASCII rule: its closure under the
// simple case mappings, in both directions. The candidates come from ICU's case closure, and one
// joins when it maps into the set or a member maps onto it.
std::vector<char16_t> CaseClosure(char16_t c) {
    std::vector<char32_t> set{c}, mapped;
    for (bool grown = true; grown;) {
        grown = false;
        icu::UnicodeSet candidates;
        for (char32_t m : set) candidates.add(static_cast<UChar32>(m));
        candidates.closeOver(USET_CASE_INSENSITIVE);
        for (int32_t r = 0; r < candidates.getRangeCount(); ++r) {
            for (UChar32 x = candidates.getRangeStart(r); x <= candidates.getRangeEnd(r) && x <= 0xFFFF; ++x) {
                char32_t cx = static_cast<char32_t>(x);
                if (KeepsAsciiRule(cx) || std::find(set.begin(), set.end(), cx) != set.end()) continue;
                mapped.clear();
                AddMappings(cx, mapped);
                bool joins = std::any_of(mapped.begin(), mapped.end(),
                                         [&](char32_t v) { return std::find(set.begin(), set.end(), v) != set.end(); });
                for (size_t k = 0; k < set.size() && !joins; ++k) {
                    mapped.clear();
                    AddMappings(set[k], mapped);
                    joins = std::find(mapped.begin(), mapped.end(), cx) != mapped.end();
                }
                if (joins) {
                    set.push_back(cx);
                    grown = true;
                }
            }
        }
    }
    std::vector<char16_t> out(set.begin(), set.end());
    std::sort(out.begin(), out.end());
    return out;
}

// The case equivalents of `c` in ascending order, handed to `f` one by one; returns how many.
// ASCII letters, the Kelvin sign and characters without case take a path that builds no list.
template <typename F>
size_t ForEachCaseEquivalent(char16_t c, F&& f) {
    if (IsAsciiLetter(c) || c == kKelvin) {
        char16_t upper = c == kKelvin ? u'K' : c >= u'a' ? static_cast<char16_t>(c - 32) : c;
        f(upper);
        f(static_cast<char16_t>(upper + 32));
        if (upper == u'K') f(static_cast<char16_t>(kKelvin));
        return upper == u'K' ? 3 : 2;
    }
    if (c == kLongS || HasNoCase(c)) {
        f(c);
        return 1;
    }
    std::vector<char16_t> members = CaseClosure(c);
    for (char16_t m : members) f(m);
    return members.size();
}

// Class members that accept `c` under case-insensitive matching.
void AppendCaseMembers(std::u16string& out, char32_t c) {
    ForEachCaseEquivalent(static_cast<char16_t>(c), [&](char16_t m) { AppendCodePoint(out, m); });
}

void AppendLiteral(std::u16string& out, char32_t c) {
    size_t at = out.size();
    out.push_back(u'[');
    if (ForEachCaseEquivalent(static_cast<char16_t>(c), [&](char16_t m) { AppendCodePoint(out, m); }) == 1) {
        out.erase(at, 1);
        return;
    }
    out.push_back(u']');
}

// The characters outside lo-hi that are case equivalents of one inside, as class members.
// Patterns repeat the same few ranges, so each is worked out once per process.
const std::u16string& RangeCaseExtras(char32_t lo, char32_t hi) {
    static std::mutex mutex;
    static std::map<std::pair<char32_t, char32_t>, std::u16string> known;
    std::lock_guard lock(mutex);
    auto [it, added] = known.try_emplace({lo, hi});
    if (!added) return it->second;
    std::u16string& out = it->second;
    // Only case-sensitive characters have case equivalents, so the closure starts from those of
    // the range (none in the CJK ranges the patterns use); the candidates are what it adds.
    static const icu::UnicodeSet caseSensitive = [] {
        icu::UnicodeSet set;
        UErrorCode status = U_ZERO_ERROR;
        set.applyIntPropertyValue(UCHAR_CASE_SENSITIVE, 1, status);
        if (U_FAILURE(status)) set.add(0, 0x10FFFF);  // without the data every character is a candidate
        set.freeze();
        return set;
    }();
    icu::UnicodeSet closure(static_cast<UChar32>(lo), static_cast<UChar32>(hi));
    closure.retainAll(caseSensitive);
    if (closure.isEmpty()) return out;
    closure.closeOver(USET_CASE_INSENSITIVE);
    if (lo <= U'z' && hi >= U'A') closure.add(kKelvin);
    closure.remove(static_cast<UChar32>(lo), static_cast<UChar32>(hi));
    for (int32_t r = 0; r < closure.getRangeCount(); ++r) {
        for (UChar32 x = closure.getRangeStart(r); x <= closure.getRangeEnd(r) && x <= 0xFFFF; ++x) {
            for (char16_t m : CaseEquivalents(static_cast<char16_t>(x))) {
                if (m >= lo && m <= hi) {
                    AppendCodePoint(out, static_cast<char32_t>(x));
                    break;
                }
            }
        }
    }
    return out;
}

// Range members lo-hi and the characters outside it that are case equivalents of one inside.
void AppendRangeMembers(std::u16string& out, char32_t lo, char32_t hi) {
    AppendCodePoint(out, lo);
    out += u"-";
    AppendCodePoint(out, hi);
    out += RangeCaseExtras(lo, hi);
}

// Memory for the analysis of one pattern. The analysis builds and drops a great many small
// lists while it reads a pattern; they are cut from blocks that are all released together when
// the translation ends, instead of being allocated and freed one by one (translating the
// built-in patterns is most of the library's start-up).
class ScratchArea {
public:
    // `first` is the area's first block (on the caller's stack, whose pages are already mapped
    // after the first translation); further blocks come from the heap.
    ScratchArea(char* first, size_t size) : at_(first), left_(size) {}
    ScratchArea(const ScratchArea&) = delete;
    ScratchArea& operator=(const ScratchArea&) = delete;
    ~ScratchArea() {
        for (void* block : blocks_) ::operator delete(block);
    }

    void* Allocate(size_t bytes) {
        bytes = (bytes + kAlign - 1) & ~(kAlign - 1);
        if (bytes > left_) {
            const size_t size = std::max(bytes, kBlock);
            blocks_.reserve(blocks_.size() + 1);  // the block is recorded as soon as it exists
            blocks_.push_back(::operator new(size));
            at_ = static_cast<char*>(blocks_.back());
            left_ = size;
        }
        void* p = at_;
        at_ += bytes;
        left_ -= bytes;
        return p;
    }

private:
    static constexpr size_t kAlign = alignof(std::max_align_t);
    static constexpr size_t kBlock = 32 * 1024;
    std::vector<void*> blocks_;
    char* at_ = nullptr;
    size_t left_ = 0;
};

// The analysis of a typical pattern needs 1-30 KB.
constexpr size_t kScratchOnStack = 32 * 1024;

// The area of the translation running on this thread, if any.
thread_local ScratchArea* tScratch = nullptr;

// Allocates from the area of the translation under way when the list is made (from the heap
// outside one); giving memory back is left to the area.
template <typename T>
struct ScratchAllocator {
    using value_type = T;
    ScratchArea* area = tScratch;

    ScratchAllocator() = default;
    template <typename U>
    ScratchAllocator(const ScratchAllocator<U>& other) noexcept : area(other.area) {}

    T* allocate(size_t n) {
        if (n > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(area ? area->Allocate(n * sizeof(T)) : ::operator new(n * sizeof(T)));
    }
    void deallocate(T* p, size_t) noexcept {
        if (!area) ::operator delete(p);
    }
    template <typename U>
    bool operator==(const ScratchAllocator<U>& other) const noexcept {
        return area == other.area;
    }
};

template <typename T>
using ScratchVector = std::vector<T, ScratchAllocator<T>>;

// What the analysis knows of a piece of pattern: the texts it can match, when they are few
// (`exact`), and choices of texts of which every match contains at least one (`factors`).
// Texts are written in case keys (CaseKey), so that they compare as the dialect matches.
using Texts = ScratchVector<std::u16string>;
using Factor = Texts;
struct Info {
    bool exact = true;
    Texts set{std::u16string()};
    ScratchVector<Factor> factors;
    // A run of literal characters outside any group, which the next literal may extend.
    bool literal = false;
};

constexpr size_t kMaxSet = 64;
constexpr size_t kMaxText = 64;
constexpr size_t kKeptFactors = 3;

Info AnyInfo() {
    Info i;
    i.exact = false;
    i.set.clear();
    return i;
}

bool HasEmpty(const Texts& set) {
    return std::find(set.begin(), set.end(), std::u16string()) != set.end();
}

void Dedupe(Texts& set) {
    std::sort(set.begin(), set.end());
    set.erase(std::unique(set.begin(), set.end()), set.end());
}

// Drops the texts of a choice that contain another of its texts: finding the shorter one is
// the same test.
void Minimise(Factor& f) {
    Dedupe(f);
    Factor kept;
    for (const auto& t : f) {
        bool redundant = std::any_of(f.begin(), f.end(), [&](const std::u16string& other) {
            return other.size() < t.size() && t.find(other) != std::u16string::npos;
        });
        if (!redundant) kept.push_back(t);
    }
    f.swap(kept);
}

bool Product(const Texts& a, const Texts& b, Texts& out) {
    if (a.size() * b.size() > kMaxSet) return false;
    out.clear();
    for (const auto& x : a)
        for (const auto& y : b) {
            if (x.size() + y.size() > kMaxText) return false;
            out.push_back(x + y);
        }
    Dedupe(out);
    return true;
}

// How selective a text is when searched for: a CJK character is rarer than a Latin letter or
// digit, which is rarer than punctuation such as brackets, found in nearly every title.
double Weight(const std::u16string& text) {
    double w = 0;
    for (char16_t c : text) {
        if (c >= 0x80)
            w += 2;
        else if ((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))
            w += 1;
        else
            w += 0.5;
    }
    return w;
}
double Score(const Factor& f) {
    double s = 1e9;
    for (const auto& t : f) s = std::min(s, Weight(t));
    return f.empty() ? 0 : s;
}

// The factors of a piece, with its exact texts as one more factor when no text is empty.
ScratchVector<Factor> AllFactors(const Info& i) {
    ScratchVector<Factor> out = i.factors;
    if (i.exact && !HasEmpty(i.set)) out.push_back(i.set);
    return out;
}

const Factor* BestFactor(const ScratchVector<Factor>& factors) {
    const Factor* best = nullptr;
    for (const auto& f : factors)
        if (best == nullptr || Score(f) > Score(*best)) best = &f;
    return best;
}

Info Concat(ScratchVector<Info>& items) {
    Info r;
    Texts run{std::u16string()}, next;
    auto flush = [&] {
        if (!HasEmpty(run)) r.factors.push_back(run);
    };
    for (auto& it : items) {
        if (it.exact && it.set.size() == 1) {
            // One text (a literal character, mostly): extend the run in place.
            const std::u16string& tail = it.set.front();
            bool fits = std::all_of(run.begin(), run.end(),
                                    [&](const std::u16string& t) { return t.size() + tail.size() <= kMaxText; });
            if (fits) {
                for (auto& t : run) t += tail;
                continue;
            }
        }
        if (it.exact) {
            if (Product(run, it.set, next)) {
                run.swap(next);
                continue;
            }
            flush();
            r.exact = false;
            run = it.set;
            continue;
        }
        flush();
        run = {std::u16string()};
        r.exact = false;
        r.factors.insert(r.factors.end(), std::make_move_iterator(it.factors.begin()),
                         std::make_move_iterator(it.factors.end()));
    }
    flush();
    if (r.exact)
        r.set = run;
    else
        r.set.clear();
    return r;
}

Info Alternation(ScratchVector<Info>& alts) {
    if (alts.size() == 1) return std::move(alts.front());
    bool allExact = std::all_of(alts.begin(), alts.end(), [](const Info& i) { return i.exact; });
    if (allExact) {
        Info r;
        r.set.clear();
        for (const auto& a : alts) r.set.insert(r.set.end(), a.set.begin(), a.set.end());
        Dedupe(r.set);
        if (r.set.size() <= kMaxSet) {
            if (!HasEmpty(r.set)) r.factors.push_back(r.set);
            return r;
        }
    }
    Info r = AnyInfo();
    Factor joined;
    for (const auto& a : alts) {
        ScratchVector<Factor> candidates = AllFactors(a);
        const Factor* best = BestFactor(candidates);
        if (best == nullptr) return r;
        joined.insert(joined.end(), best->begin(), best->end());
    }
    Dedupe(joined);
    r.factors.push_back(std::move(joined));
    return r;
}

Info Repeat(const Info& item, size_t min, size_t max) {
    if (min == 0) {
        if (item.exact && max == 1) {
            Info r = item;
            r.literal = false;
            r.set.emplace_back();
            Dedupe(r.set);
            r.factors.clear();
            return r;
        }
        return AnyInfo();
    }
    Info r = AnyInfo();
    r.factors = AllFactors(item);
    if (item.exact && min == max && min <= 4) {
        Texts set{std::u16string()}, next;
        bool ok = true;
        for (size_t k = 0; k < min && ok; ++k) {
            ok = Product(set, item.set, next);
            set.swap(next);
        }
        if (ok) {
            r.exact = true;
            r.set = set;
        }
    }
    return r;
}

class Translator {
public:
    explicit Translator(std::u16string_view text) : p_(text) { frames_.emplace_back(); }

    Translation Run() {
        while (i_ < p_.size()) {
            char16_t c = p_[i_];
            bool quantifier = false;
            switch (c) {
                case u'\\':
                    Escape();
                    break;
                case u'[':
                    Class();
                    break;
                case u']':
                    out_ += u"\\]";
                    ++i_;
                    Atom(CharInfo(u']'));
                    break;
                case u'(':
                    Group();
                    break;
                case u'{':
                    quantifier = Braces();
                    break;
                case u'|':
                    out_.push_back(c);
                    ++i_;
                    frames_.back().alts.push_back(std::move(frames_.back().cur));
                    frames_.back().cur.clear();
                    break;
                case u')':
                    out_.push_back(c);
                    ++i_;
                    CloseGroup();
                    break;
                case u'*':
                case u'+':
                case u'?':
                    out_.push_back(c);
                    ++i_;
                    // After a quantifier, ? makes it lazy and + possessive; neither changes
                    // what the repeated piece must contain.
                    if (!afterQuantifier_) Quantify(c == u'+' ? 1 : 0, c == u'?' ? 1 : SIZE_MAX);
                    quantifier = !afterQuantifier_;
                    break;
                case u'.':
                    out_.push_back(c);
                    ++i_;
                    Atom(AnyInfo());
                    break;
                case u'^':
                case u'$':
                    out_.push_back(c);
                    ++i_;
                    Atom(Info{});
                    break;
                default:
                    AppendLiteral(out_, c);
                    ++i_;
                    Atom(CharInfo(c));
                    break;
            }
            afterQuantifier_ = quantifier;
        }
        while (frames_.size() > 1) CloseGroup();  // unbalanced: the engine refuses the pattern
        Frame& top = frames_.back();
        top.alts.push_back(std::move(top.cur));
        ScratchVector<Info> alts;
        for (auto& seq : top.alts) alts.push_back(Concat(seq));
        Info whole = Alternation(alts);

        Translation t;
        t.Pcre = std::move(out_);
        ScratchVector<Factor> factors = AllFactors(whole);
        for (auto& f : factors) Minimise(f);
        std::vector<std::pair<double, size_t>> ranked;
        for (size_t k = 0; k < factors.size(); ++k) ranked.emplace_back(Score(factors[k]), k);
        std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        for (const auto& [score, k] : ranked) {
            if (t.Required.size() == kKeptFactors || score < 3) break;
            std::vector<std::u16string> choice(factors[k].begin(), factors[k].end());
            if (std::find(t.Required.begin(), t.Required.end(), choice) == t.Required.end())
                t.Required.push_back(std::move(choice));
        }
        if (t.Required.empty() && !ranked.empty() && ranked.front().first > 0)
            t.Hint.assign(factors[ranked.front().second].begin(), factors[ranked.front().second].end());
        t.EnclosingGroup = std::move(enclosing_);
        return t;
    }

private:
    struct Frame {
        ScratchVector<ScratchVector<Info>> alts;
        ScratchVector<Info> cur;
        bool zeroWidth = false;
        bool capture = false;
    };

    static Info CharInfo(char32_t c) {
        Info i;
        i.set.front().assign(1, CaseKey(static_cast<char16_t>(c)));
        i.literal = true;
        return i;
    }
    // Consecutive literal characters are kept as one text, which spares the analysis a piece
    // per character.
    void Atom(Info info) {
        auto& cur = frames_.back().cur;
        if (info.literal && !cur.empty() && cur.back().literal) {
            cur.back().set.front() += info.set.front();
            return;
        }
        cur.push_back(std::move(info));
    }
    // A quantifier applies to the last character of a literal run only.
    void Quantify(size_t min, size_t max) {
        auto& cur = frames_.back().cur;
        if (cur.empty()) return;
        if (cur.back().literal && cur.back().set.front().size() > 1) {
            std::u16string& run = cur.back().set.front();
            Info last;
            last.set = {std::u16string(1, run.back())};
            run.pop_back();
            cur.push_back(std::move(last));
        }
        cur.back() = Repeat(cur.back(), min, max);
        cur.back().literal = false;
    }
    void OpenGroup(bool zeroWidth, bool capture) {
        Frame f;
        f.zeroWidth = zeroWidth;
        f.capture = capture;
        if (capture) {
            enclosing_.push_back(openCaptures_.empty() ? 0 : openCaptures_.back());
            openCaptures_.push_back(static_cast<int>(enclosing_.size()) - 1);
        }
        frames_.push_back(std::move(f));
    }
    void CloseGroup() {
        if (frames_.size() < 2) return;  // a stray ')': the engine refuses the pattern
        Frame f = std::move(frames_.back());
        frames_.pop_back();
        if (f.capture && !openCaptures_.empty()) openCaptures_.pop_back();
        f.alts.push_back(std::move(f.cur));
        ScratchVector<Info> alts;
        for (auto& seq : f.alts) alts.push_back(Concat(seq));
        Info group = f.zeroWidth ? Info{} : Alternation(alts);
        group.literal = false;
        Atom(std::move(group));
    }

    // \uXXXX and \xHH give a code unit; returns false when the escape is not one of them.
    bool NumericEscape(char32_t& value) {
        char16_t kind = p_[i_ + 1];
        size_t digits = kind == u'u' ? 4 : kind == u'x' ? 2 : 0;
        if (digits == 0) return false;
        if (i_ + 2 + digits > p_.size()) Unsupported(p_, i_);
        value = 0;
        for (size_t k = 0; k < digits; ++k) {
            char16_t h = p_[i_ + 2 + k];
            if (!IsHex(h)) Unsupported(p_, i_);
            value = value * 16 + static_cast<char32_t>(HexValue(h));
        }
        i_ += 2 + digits;
        return true;
    }

    // A character that a simple escape stands for (\t, \n, \., \[ ...), or -1.
    static int SimpleEscape(char16_t e) {
        switch (e) {
            case u't':
                return 0x09;
            case u'n':
                return 0x0A;
            case u'v':
                return 0x0B;
            case u'f':
                return 0x0C;
            case u'r':
                return 0x0D;
            case u'a':
                return 0x07;
            case u'e':
                return 0x1B;
            default:
                break;
        }
        if (e < 0x80 && !IsAsciiLetter(e) && !(e >= u'0' && e <= u'9')) return e;
        if (e >= 0x80) return e;
        return -1;
    }

    void CopyProperty() {  // \p{Name} or \P{Name}
        size_t close = p_.find(u'}', i_);
        if (i_ + 2 >= p_.size() || p_[i_ + 2] != u'{' || close == std::u16string_view::npos) Unsupported(p_, i_);
        out_.append(p_.substr(i_, close + 1 - i_));
        i_ = close + 1;
    }

    void Escape() {
        if (i_ + 1 >= p_.size()) Unsupported(p_, i_);
        char16_t e = p_[i_ + 1];
        char32_t value;
        if (NumericEscape(value)) {
            AppendLiteral(out_, value);
            Atom(CharInfo(value));
            return;
        }
        Info info = AnyInfo();
        switch (e) {
            case u's':
                out_ += u"[";
                out_ += kWhiteSpaceMembers;
                out_ += u"]";
                break;
            case u'S':
                out_ += u"[^";
                out_ += kWhiteSpaceMembers;
                out_ += u"]";
                break;
            case u'd':
                out_ += u"\\p{Nd}";
                break;
            case u'D':
                out_ += u"\\P{Nd}";
                break;
            case u'w':
                out_ += u"[";
                out_ += kWordMembers;
                out_ += u"]";
                break;
            case u'W':
                out_ += u"[^";
                out_ += kWordMembers;
                out_ += u"]";
                break;
            case u'b':
                out_ += u"(?:(?<=";
                out_ += kBoundaryWordClass;
                out_ += u")(?!";
                out_ += kBoundaryWordClass;
                out_ += u")|(?<!";
                out_ += kBoundaryWordClass;
                out_ += u")(?=";
                out_ += kBoundaryWordClass;
                out_ += u"))";
                info = Info{};
                break;
            case u'B':
                out_ += u"(?:(?<=";
                out_ += kBoundaryWordClass;
                out_ += u")(?=";
                out_ += kBoundaryWordClass;
                out_ += u")|(?<!";
                out_ += kBoundaryWordClass;
                out_ += u")(?!";
                out_ += kBoundaryWordClass;
                out_ += u"))";
                info = Info{};
                break;
            case u'p':
            case u'P':
                CopyProperty();
                Atom(AnyInfo());
                return;
            case u'A':
            case u'z':
            case u'G':
                out_.append(p_.substr(i_, 2));
                info = Info{};
                break;
            case u'Z':
                out_ += u"(?=\\n?\\z)";
                info = Info{};
                break;
            default: {
                // Back-references are outside the dialect: the two engines number groups
                // differently (named groups come after the unnamed ones in the dialect) and a
                // back-reference would compare case-sensitively here, so \1 is refused rather
                // than translated into something that matches other titles.
                int simple = SimpleEscape(e);
                if (simple < 0) Unsupported(p_, i_);
                AppendLiteral(out_, static_cast<char32_t>(simple));
                info = CharInfo(static_cast<char32_t>(simple));
                break;
            }
        }
        i_ += 2;
        Atom(std::move(info));
    }

    // One class member: a code point, or (when `escapeText` is set) a class escape.
    bool ClassAtom(char32_t& value, std::u16string& escapeText) {
        escapeText.clear();
        char16_t c = p_[i_];
        if (c != u'\\') {
            value = c;
            ++i_;
            return true;
        }
        if (i_ + 1 >= p_.size()) Unsupported(p_, i_);
        if (NumericEscape(value)) return true;
        char16_t e = p_[i_ + 1];
        switch (e) {
            case u's':
                escapeText = kWhiteSpaceMembers;
                break;
            case u'd':
                escapeText = u"\\p{Nd}";
                break;
            case u'D':
                escapeText = u"\\P{Nd}";
                break;
            case u'w':
                escapeText = kWordMembers;
                break;
            case u'b':
                value = 0x08;
                i_ += 2;
                return true;
            case u'p':
            case u'P': {
                size_t close = p_.find(u'}', i_);
                if (i_ + 2 >= p_.size() || p_[i_ + 2] != u'{' || close == std::u16string_view::npos)
                    Unsupported(p_, i_);
                escapeText = p_.substr(i_, close + 1 - i_);
                i_ = close + 1;
                return false;
            }
            default: {
                int simple = SimpleEscape(e);
                if (simple < 0) Unsupported(p_, i_);
                value = static_cast<char32_t>(simple);
                i_ += 2;
                return true;
            }
        }
        i_ += 2;
        return false;
    }

    void Class() {
        ++i_;  // [
        out_ += u"[";
        bool negated = false;
        if (i_ < p_.size() && p_[i_] == u'^') {
            out_ += u"^";
            ++i_;
            negated = true;
        }
        // A class of a few single characters is, for the analysis, a choice of texts.
        bool few = !negated;
        Texts members;
        bool first = true;
        std::u16string escapeText;
        while (true) {
            if (i_ >= p_.size()) Unsupported(p_, i_);
            if (p_[i_] == u']' && !first) {
                ++i_;
                break;
            }
            // "-[" after the first member starts a class subtraction ([a-z-[aeiou]], [\s-[a]]),
            // and "[:" a POSIX-like name; neither belongs to the dialect.
            if (!first && p_[i_] == u'-' && i_ + 1 < p_.size() && p_[i_ + 1] == u'[') Unsupported(p_, i_);
            if (p_[i_] == u'[' && i_ + 1 < p_.size() && p_[i_ + 1] == u':') Unsupported(p_, i_);
            first = false;
            char32_t lo;
            if (!ClassAtom(lo, escapeText)) {
                out_ += escapeText;
                few = false;
                continue;
            }
            // A range lo-hi, unless the hyphen ends the class.
            if (i_ + 1 < p_.size() && p_[i_] == u'-' && p_[i_ + 1] != u']') {
                if (p_[i_ + 1] == u'[') Unsupported(p_, i_);  // class subtraction
                ++i_;
                char32_t hi;
                if (!ClassAtom(hi, escapeText) || hi < lo) Unsupported(p_, i_);
                AppendRangeMembers(out_, lo, hi);
                few = false;
            } else {
                AppendCaseMembers(out_, lo);
                members.push_back(std::u16string(1, CaseKey(static_cast<char16_t>(lo))));
            }
        }
        out_ += u"]";
        Dedupe(members);
        if (few && !members.empty() && members.size() <= 8) {
            Info i;
            i.set = std::move(members);
            Atom(std::move(i));
        } else {
            Atom(AnyInfo());
        }
    }

    void Group() {
        out_ += u"(";
        ++i_;
        if (i_ >= p_.size() || p_[i_] != u'?') {
            OpenGroup(false, true);
            return;
        }
        // Group headers are copied verbatim so that group names keep their letters.
        char16_t k = i_ + 1 < p_.size() ? p_[i_ + 1] : 0;
        if (k == u':' || k == u'=' || k == u'!' || k == u'>') {
            out_.append(p_.substr(i_, 2));
            i_ += 2;
            OpenGroup(k == u'=' || k == u'!', false);
            return;
        }
        if (k == u'<' || k == u'\'') {
            char16_t n = i_ + 2 < p_.size() ? p_[i_ + 2] : 0;
            if (k == u'<' && (n == u'=' || n == u'!')) {
                out_.append(p_.substr(i_, 3));
                i_ += 3;
                OpenGroup(true, false);
                return;
            }
            char16_t close = k == u'<' ? u'>' : u'\'';
            size_t end = p_.find(close, i_ + 2);
            if (end == std::u16string_view::npos) Unsupported(p_, i_);
            std::u16string_view name = p_.substr(i_ + 2, end - i_ - 2);
            if (name.empty() || name.find(u'-') != std::u16string_view::npos) Unsupported(p_, i_);
            out_ += u"?<";
            out_ += name;
            out_ += u">";
            i_ = end + 1;
            OpenGroup(false, true);
            return;
        }
        Unsupported(p_, i_);  // inline options, conditionals and the like
    }

    // A counted repetition {n}, {n,} or {n,m} (true); any other brace is a literal.
    bool Braces() {
        size_t j = i_ + 1;
        auto number = [&](size_t& value) {
            size_t s = j;
            value = 0;
            while (j < p_.size() && p_[j] >= u'0' && p_[j] <= u'9') {
                value = std::min<size_t>(value * 10 + (p_[j] - u'0'), 1'000'000);
                ++j;
            }
            return j > s;
        };
        size_t min = 0, max = 0;
        bool ok = number(min);
        max = min;
        if (ok && j < p_.size() && p_[j] == u',') {
            ++j;
            if (!number(max)) max = SIZE_MAX;
        }
        if (ok && j < p_.size() && p_[j] == u'}') {
            out_.append(p_.substr(i_, j + 1 - i_));
            i_ = j + 1;
            Quantify(min, max);
            return true;
        }
        AppendLiteral(out_, u'{');
        ++i_;
        Atom(CharInfo(u'{'));
        return false;
    }

    std::u16string_view p_;
    size_t i_ = 0;
    std::u16string out_;
    ScratchVector<Frame> frames_;
    bool afterQuantifier_ = false;
    std::vector<int> enclosing_{0};  // group 0, the whole match, has no enclosing group
    std::vector<int> openCaptures_;
};

}  // namespace

std::vector<char16_t> CaseEquivalents(char16_t c) {
    std::vector<char16_t> out;
    ForEachCaseEquivalent(c, [&](char16_t m) { out.push_back(m); });
    return out;
}

char16_t CaseKey(char16_t c) {
    if (c < 0x80) return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
    if (HasNoCase(c)) return c;
    return CaseEquivalents(c).front();
}

Translation Translate(std::u16string_view dialect) {
    alignas(std::max_align_t) char first[kScratchOnStack];
    ScratchArea area(first, sizeof first);
    ScratchArea* outer = std::exchange(tScratch, &area);
    try {
        Translation t = Translator(dialect).Run();
        tScratch = outer;
        return t;
    } catch (...) {
        tScratch = outer;
        throw;
    }
}

}  // namespace Orvane::Kestrin::Patterns
