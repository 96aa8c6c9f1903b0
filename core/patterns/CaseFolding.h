#pragma once

#include <cstddef>
#include <vector>

namespace Orvane::Kestrin::Patterns {

// The dialect's case-insensitive matching, code unit by code unit. A cased letter matches its
// simple case equivalents (é and É; σ, Σ and ς); an ASCII letter matches only its two cases,
// k and K also the Kelvin sign U+212A, and the long s U+017F matches only itself. The relation
// is symmetric and transitive, so it splits the code units into sets of equivalents.
//
// It is read from tables built once per process, when first needed: the case key of every one
// of the 65,536 code units, and the sets with more than one member. The sets of the ASCII
// letters and of the units without case are known without them.

// A set of equivalents, in ascending order: a view of the tables, or the unit itself when it
// is alone in its set. That unit is held in the object, so begin() and end() are to be taken
// from one object (keep the set in a variable rather than calling CaseEquivalents twice).
class CaseSet {
public:
    const char16_t* begin() const { return members_ != nullptr ? members_ : &alone_; }
    const char16_t* end() const { return begin() + size_; }
    size_t size() const { return size_; }
    char16_t front() const { return *begin(); }

private:
    friend CaseSet CaseEquivalents(char16_t c);
    CaseSet(const char16_t* members, size_t size, char16_t alone) : members_(members), size_(size), alone_(alone) {}
    const char16_t* members_;  // in the tables, or null for a unit alone
    size_t size_;
    char16_t alone_;
};

// Every code unit that `c` matches, `c` included.
CaseSet CaseEquivalents(char16_t c);

// The case keys of all code units, for loops that look up many (CaseKey looks up one). The
// key of a unit is the smallest of its equivalents: two code units match each other caselessly
// exactly when their keys are equal.
class CaseKeyTable {
public:
    char16_t operator[](char16_t c) const { return static_cast<char16_t>(c - offsets_[c]); }

private:
    friend CaseKeyTable CaseKeys();
    explicit CaseKeyTable(const char16_t* offsets) : offsets_(offsets) {}
    const char16_t* offsets_;  // each unit's distance above its key
};
CaseKeyTable CaseKeys();
// The key of one unit; ASCII and units without case need no tables.
char16_t CaseKey(char16_t c);

// The code units outside lo-hi that are case equivalents of one inside, in ascending order
// (the Kelvin sign and K for a range that holds k, say).
std::vector<char16_t> CaseEquivalentsOutside(char16_t lo, char16_t hi);

}  // namespace Orvane::Kestrin::Patterns
