#include "core/patterns/CaseFolding.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <span>

namespace Orvane::Kestrin::Patterns {

namespace {

constexpr char16_t kKelvin = 0x212A;
constexpr char16_t kLongS = 0x017F;

bool IsAsciiLetter(UChar32 c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Characters that keep the ASCII rule: an ASCII letter matches its two cases, k and K also the
// Kelvin sign, and the long s only itself. No other character joins these sets.
bool KeepsAsciiRule(UChar32 c) {
    return IsAsciiLetter(c) || c == kKelvin || c == kLongS;
}

// The code units that may have case equivalents: those ICU calls case-sensitive (a case
// mapping changes them, or one gives them) and the units of the ASCII rule's sets. Every other
// unit is alone in its set. Generated from ICU at build time (generate/CasedRanges.cpp): a
// few hundred ranges, where reading the set from ICU would walk all of its case data.
#include "CasedRanges.inc"

// Whether a unit of lo-hi may have case equivalents.
bool AnyCased(char16_t lo, char16_t hi) {
    // The first range that ends at lo or later.
    const auto* r = std::lower_bound(std::begin(kCasedRanges), std::end(kCasedRanges), lo,
                                     [](const char16_t (&range)[2], char16_t unit) { return range[1] < unit; });
    return r != std::end(kCasedRanges) && (*r)[0] <= hi;
}

// Whether `c` is alone in its set, without the tables: true for every unit outside the cased
// ranges (the ASCII letters, whose sets need no tables either, are answered before). Patterns
// of CJK, kana and punctuation, as the built-in ones are, are translated without the tables.
bool AloneWithoutTables(char16_t c) {
    return !AnyCased(c, c);
}

// The sets of the ASCII rule, by upper-case letter: the letter and its lower case, K also the
// Kelvin sign.
const char16_t* AsciiSet(char16_t upper) {
    static constexpr auto kSets = [] {
        std::array<std::array<char16_t, 3>, 26> sets{};
        for (int k = 0; k < 26; ++k) sets[k] = {static_cast<char16_t>(u'A' + k), static_cast<char16_t>(u'a' + k), 0};
        sets[u'K' - u'A'][2] = kKelvin;
        return sets;
    }();
    return kSets[upper - u'A'].data();
}

// The case key of every code unit and the sets of equivalents with more than one member.
//
// A cased letter outside the ASCII rule is equivalent to its simple case mappings (lower,
// upper, title and folded case, where they are code units outside the ASCII rule), and so on
// from those in both directions: the sets are the connected parts of that graph. Only the
// code units ICU calls case-sensitive (a case mapping changes them, or one gives them) have an
// edge, so only those two or three thousand units are looked at.
//
// The tables live in static storage, which starts zeroed, and zero stands for a unit alone in
// its set: only the entries of case-sensitive units are ever written (and their pages made
// resident). While the sets are joined, the key offsets serve as a union-find forest:
// each unit points to a smaller unit of its set, and a set's root is its smallest member,
// which becomes every member's key.
class Tables {
public:
    static const Tables& Get() {
        static const Tables tables;
        return tables;
    }

    const char16_t* KeyOffsets() const { return keyOffsets_; }

    // The members of the set of `c` when it has more than one, else none.
    std::span<const char16_t> Members(char16_t c) const {
        if (const uint16_t n = setNumbers_[c]; n != 0) return {members_.data() + sets_[n - 1].start, sets_[n - 1].size};
        return {};
    }

    std::vector<char16_t> EquivalentsOutside(char16_t lo, char16_t hi) const {
        std::vector<char16_t> out;
        for (auto m = std::lower_bound(cased_.begin(), cased_.end(), lo); m != cased_.end() && *m <= hi; ++m)
            for (char16_t e : Members(*m))
                if (e < lo || e > hi) out.push_back(e);
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    }

private:
    static constexpr uint32_t kUnits = 0x10000;

    Tables() {
        for (char16_t c = u'a'; c <= u'z'; ++c) Join(c, static_cast<char16_t>(c - 32));
        Join(kKelvin, u'K');

        for (const auto& range : kCasedRanges) {
            for (UChar32 x = range[0]; x <= range[1]; ++x) {
                if (KeepsAsciiRule(x)) continue;
                for (UChar32 v : {u_tolower(x), u_toupper(x), u_totitle(x), u_foldCase(x, U_FOLD_CASE_DEFAULT)})
                    if (v != x && v <= 0xFFFF && !KeepsAsciiRule(v))
                        Join(static_cast<char16_t>(x), static_cast<char16_t>(v));
            }
        }

        // Each unit's key, in ascending order, where a unit's parent already points to its
        // root; each set is numbered when its first unit other than its key is met, and
        // counted.
        for (const auto& range : kCasedRanges) {
            for (UChar32 x = range[0]; x <= range[1]; ++x) {
                const auto unit = static_cast<char16_t>(x);
                const char16_t key = Parent(Parent(unit));
                setNumbers_[unit] = 0;  // left by an earlier attempt that ran out of memory, if any
                if (key == unit) continue;
                keyOffsets_[unit] = static_cast<char16_t>(unit - key);
                if (setNumbers_[key] == 0) {
                    sets_.push_back({0, 1});
                    setNumbers_[key] = static_cast<uint16_t>(sets_.size());
                }
                setNumbers_[unit] = setNumbers_[key];
                ++sets_[setNumbers_[key] - 1].size;
            }
        }
        // The members of each set, in ascending order: the key first, then the others.
        uint32_t start = 0;
        for (Set& set : sets_) {
            set.start = start;
            start += set.size;
        }
        members_.resize(start);
        std::vector<uint32_t> filled(sets_.size(), 0);
        for (const auto& range : kCasedRanges) {
            for (UChar32 x = range[0]; x <= range[1]; ++x) {
                const auto unit = static_cast<char16_t>(x);
                if (const uint16_t n = setNumbers_[unit]; n != 0) {
                    members_[sets_[n - 1].start + filled[n - 1]++] = unit;
                    cased_.push_back(unit);
                }
            }
        }
    }

    char16_t Parent(char16_t c) const { return static_cast<char16_t>(c - keyOffsets_[c]); }
    char16_t Root(char16_t c) const {
        while (keyOffsets_[c] != 0) c = Parent(c);
        return c;
    }
    void Join(char16_t a, char16_t b) {
        a = Root(a);
        b = Root(b);
        if (a > b) std::swap(a, b);
        if (a != b) keyOffsets_[b] = static_cast<char16_t>(b - a);
    }

    struct Set {
        uint32_t start;  // its members are members_[start .. start + size)
        uint32_t size;
    };
    char16_t keyOffsets_[kUnits];  // each unit's distance above its key
    uint16_t setNumbers_[kUnits];  // for a unit in a larger set, 1 + the set's index in sets_
    std::vector<Set> sets_;
    std::vector<char16_t> members_;
    std::vector<char16_t> cased_;  // every unit in a larger set, in ascending order
};

}  // namespace

// The ASCII letters, the Kelvin sign and the units alone in their sets are answered without the
// tables, which are built on the first look-up of another unit (or of the whole key table).

CaseSet CaseEquivalents(char16_t c) {
    if (IsAsciiLetter(c) || c == kKelvin) {
        const char16_t upper = c == kKelvin ? u'K' : static_cast<char16_t>(c & ~0x20);
        return CaseSet(AsciiSet(upper), upper == u'K' ? 3 : 2, c);
    }
    if (AloneWithoutTables(c)) return CaseSet(nullptr, 1, c);
    const std::span<const char16_t> members = Tables::Get().Members(c);
    return members.empty() ? CaseSet(nullptr, 1, c) : CaseSet(members.data(), members.size(), c);
}

char16_t CaseKey(char16_t c) {
    if (IsAsciiLetter(c)) return static_cast<char16_t>(c & ~0x20);
    if (c == kKelvin) return u'K';
    if (AloneWithoutTables(c)) return c;
    return CaseKeys()[c];
}

CaseKeyTable CaseKeys() {
    return CaseKeyTable(Tables::Get().KeyOffsets());
}

std::vector<char16_t> CaseEquivalentsOutside(char16_t lo, char16_t hi) {
    std::vector<char16_t> out;
    if (hi < 0x80) {
        // Within ASCII: the other case of each letter of the range, and the Kelvin sign for a k.
        for (char16_t c = lo; c <= hi; ++c) {
            if (!IsAsciiLetter(c)) continue;
            const auto other = static_cast<char16_t>(c ^ 0x20);
            if (other < lo || other > hi) out.push_back(other);
            if ((c | 0x20) == u'k') out.push_back(kKelvin);
        }
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    }
    // A range without a unit that may have equivalents (a CJK or kana block) has none outside.
    if (!AnyCased(lo, hi)) return out;
    return Tables::Get().EquivalentsOutside(lo, hi);
}

}  // namespace Orvane::Kestrin::Patterns
