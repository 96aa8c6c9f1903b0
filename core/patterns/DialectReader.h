#pragma once

// Readers of a pattern text of the library's dialect, shared by the translation (Dialect.cpp)
// and the proof that a run gives nothing back (PossessiveRuns.cpp), so that both read counted
// repetitions, escapes, classes and alternatives alike.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/Text.h"

namespace Orvane::Kestrin::Patterns {

// A group open at the place a reader has come to.
struct OpenGroupState {
    size_t open;              // where its ( stands in the pattern
    size_t start;             // where its text starts in the translated text
    bool captures;            // it is a capturing group
    bool lookAround = false;  // it is a look-ahead or look-behind
};

class DialectReader {
public:
    explicit DialectReader(std::u16string_view text) : p_(text) {}

    struct Counted {
        size_t min = 0, max = 0;
        size_t end = 0;  // after the closing brace
    };
    // The counted repetition {n}, {n,} or {n,m} whose brace opens at `at`; none where the brace
    // is a literal.
    std::optional<Counted> CountedRepeatAt(size_t at) const {
        size_t j = at + 1;
        auto number = [&](size_t& value) {
            const size_t s = j;
            value = 0;
            while (j < p_.size() && p_[j] >= u'0' && p_[j] <= u'9') {
                value = std::min<size_t>(value * 10 + (p_[j] - u'0'), 1'000'000);
                ++j;
            }
            return j > s;
        };
        Counted counted;
        if (!number(counted.min)) return std::nullopt;
        counted.max = counted.min;
        if (j < p_.size() && p_[j] == u',') {
            ++j;
            if (!number(counted.max)) counted.max = SIZE_MAX;
        }
        if (j >= p_.size() || p_[j] != u'}') return std::nullopt;
        counted.end = j + 1;
        return counted;
    }

    // The code unit of the escape \uXXXX or \xHH that stands at `at`: the length of the escape,
    // 0 when the escape there is another one, npos when its hexadecimal digits are missing.
    size_t HexEscapeAt(size_t at, char16_t& value) const {
        const char16_t kind = at + 1 < p_.size() ? p_[at + 1] : 0;
        const size_t digits = kind == u'u' ? 4 : kind == u'x' ? 2 : 0;
        if (digits == 0) return 0;
        if (at + 2 + digits > p_.size()) return std::u16string_view::npos;
        value = 0;
        for (size_t k = 0; k < digits; ++k) {
            const int h = Text::HexValue(p_[at + 2 + k]);
            if (h < 0) return std::u16string_view::npos;
            value = static_cast<char16_t>(value * 16 + h);
        }
        return 2 + digits;
    }

    // Where the alternative that goes on at `at` ends: the position of the | or ) after it
    // (outside nested groups and classes), or the end of the text.
    size_t AlternativeEnd(size_t at) const {
        for (size_t j = at, depth = 0; j < p_.size();) {
            const char16_t c = p_[j];
            if (c == u'\\') {
                j += 2;
            } else if (c == u'[') {
                j = ClassEnd(j);
            } else if (c == u'(') {
                ++depth;
                ++j;
            } else if ((c == u')' || c == u'|') && depth == 0) {
                return j;
            } else {
                if (c == u')') --depth;
                ++j;
            }
        }
        return p_.size();
    }

    // Where the class that opens at `at` ends (as Class reads it: a ] first in the class is a member).
    size_t ClassEnd(size_t at) const {
        size_t k = at + 1;
        if (k < p_.size() && p_[k] == u'^') ++k;
        for (bool first = true; k < p_.size(); first = false) {
            if (p_[k] == u'\\') {
                k += 2;
                continue;
            }
            if (p_[k] == u']' && !first) return k + 1;
            ++k;
        }
        return p_.size();
    }

    // The groups of the text, by where their ( stands, as the other readers read it: an escape
    // is two units, a class ends where ClassEnd says, and a ) closes the innermost group open
    // (one with none open is skipped). One pass, without recursion, however deep the nesting.
    struct GroupSpan {
        size_t open = 0;
        size_t close = std::u16string_view::npos;  // none: the group is left open
    };
    std::vector<GroupSpan> ReadGroups() const {
        std::vector<GroupSpan> groups;  // in the order of their (
        std::vector<size_t> open;       // indices into groups, innermost last
        for (size_t j = 0; j < p_.size();) {
            const char16_t c = p_[j];
            if (c == u'\\') {
                j += 2;
            } else if (c == u'[') {
                j = ClassEnd(j);
            } else {
                if (c == u'(') {
                    open.push_back(groups.size());
                    groups.push_back({j});
                } else if (c == u')' && !open.empty()) {
                    groups[open.back()].close = j;
                    open.pop_back();
                }
                ++j;
            }
        }
        return groups;
    }

    // Whether the group that opens at `at` is a look-around.
    bool IsLookAround(size_t at) const {
        const std::u16string_view head = p_.substr(at, 4);
        return head.substr(0, 3) == u"(?=" || head.substr(0, 3) == u"(?!" || head == u"(?<=" || head == u"(?<!";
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

protected:
    static bool IsAsciiLetter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }

    std::u16string_view p_;
};

}  // namespace Orvane::Kestrin::Patterns
