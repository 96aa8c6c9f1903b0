// The dialect's case-insensitive matching: which code units match each other, and the keys
// the prefilter and the hint compare by.
#include <unicode/uchar.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "core/patterns/CaseFolding.h"
#include "support/TestSupport.h"

using namespace KestrinTest;
using Orvane::Kestrin::Patterns::CaseEquivalents;
using Orvane::Kestrin::Patterns::CaseEquivalentsOutside;
using Orvane::Kestrin::Patterns::CaseKey;
using Orvane::Kestrin::Patterns::CaseKeys;

namespace {

std::vector<char16_t> Equivalents(char16_t c) {
    const auto set = CaseEquivalents(c);
    return {set.begin(), set.end()};
}

bool IsAsciiLetter(UChar32 c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// The units under the ASCII rule: the ASCII letters, the Kelvin sign and the long s.
bool KeepsAsciiRule(UChar32 c) {
    return IsAsciiLetter(c) || c == 0x212A || c == 0x017F;
}

// The simple case mappings of a unit that may join its set: code units outside the ASCII rule.
std::vector<char16_t> Mappings(char16_t c) {
    std::vector<char16_t> out;
    for (UChar32 v : {u_tolower(c), u_toupper(c), u_totitle(c), u_foldCase(c, U_FOLD_CASE_DEFAULT)})
        if (v != c && v <= 0xFFFF && !KeepsAsciiRule(v)) out.push_back(static_cast<char16_t>(v));
    return out;
}

}  // namespace

TEST(CaseFolding, SetsOfEquivalents) {
    const std::vector<std::pair<char16_t, std::vector<char16_t>>> cases = {
        {u'a', {u'A', u'a'}},
        {u'k', {u'K', u'k', 0x212A}},  // the Kelvin sign is a k
        {0x212A, {u'K', u'k', 0x212A}},
        {u's', {u'S', u's'}},                        // the long s is no s ...
        {0x017F, {0x017F}},                          // ... and matches only itself
        {0x0130, {0x0130}},                          // İ: its lower case i keeps the ASCII rule
        {0x0131, {0x0131}},                          // ı: likewise its upper case I
        {0x00E9, {0x00C9, 0x00E9}},                  // é
        {0x03C2, {0x03A3, 0x03C2, 0x03C3}},          // final sigma
        {0x03D1, {0x0398, 0x03B8, 0x03D1, 0x03F4}},  // theta: symbol and capital symbol too
        {0x01C5, {0x01C4, 0x01C5, 0x01C6}},          // the title-case digraph Dž
        {0x1C80, {0x0412, 0x0432, 0x1C80}},          // the rounded Cyrillic ve
        {0x00DF, {0x00DF, 0x1E9E}},                  // ß and capital sharp s
        {0x00B5, {0x00B5, 0x039C, 0x03BC}},          // the micro sign is a mu
        {0x2126, {0x03A9, 0x03C9, 0x2126}},          // the ohm sign is an omega
        {0xAB70, {0x13A0, 0xAB70}},                  // Cherokee
        {0xFF41, {0xFF21, 0xFF41}},                  // full-width letters
        {u'5', {u'5'}},
        {u'[', {u'['}},
        {0x4E2D, {0x4E2D}},  // 中
        {0xD800, {0xD800}},  // a lone surrogate
    };
    for (const auto& [unit, expected] : cases) {
        EXPECT_EQ(Equivalents(unit), expected) << std::hex << static_cast<int>(unit);
        EXPECT_EQ(CaseKey(unit), expected.front()) << std::hex << static_cast<int>(unit);
    }
}

TEST(CaseFolding, EveryUnitIsInExactlyOneSetClosedUnderTheSimpleMappings) {
    const auto keys = CaseKeys();
    for (uint32_t c = 0; c <= 0xFFFF; ++c) {
        const auto unit = static_cast<char16_t>(c);
        const std::vector<char16_t> set = Equivalents(unit);
        ASSERT_TRUE(std::is_sorted(set.begin(), set.end()) && std::adjacent_find(set.begin(), set.end()) == set.end())
            << std::hex << c;
        ASSERT_TRUE(std::binary_search(set.begin(), set.end(), unit)) << std::hex << c;
        ASSERT_EQ(keys[unit], set.front()) << std::hex << c;
        ASSERT_EQ(CaseKey(unit), set.front()) << std::hex << c;
        // Symmetric and transitive: every member has the same set.
        for (char16_t m : set) ASSERT_EQ(Equivalents(m), set) << std::hex << c << " / " << static_cast<int>(m);
        if (KeepsAsciiRule(c)) {
            // The two cases of the letter, k and K with the Kelvin sign; the long s alone.
            std::vector<char16_t> expected{0x017F};
            if (c != 0x017F) {
                const auto upper = static_cast<char16_t>(c == 0x212A ? u'K' : c & ~0x20);
                expected = {upper, static_cast<char16_t>(upper | 0x20)};
                if (upper == u'K') expected.push_back(0x212A);
            }
            ASSERT_EQ(set, expected) << std::hex << c;
            continue;
        }
        // Closed under the simple mappings ...
        for (char16_t v : Mappings(unit))
            ASSERT_TRUE(std::binary_search(set.begin(), set.end(), v)) << std::hex << c << " / " << static_cast<int>(v);
        // ... and nothing more: every member is reached from `c` through mappings, either way.
        std::vector<char16_t> reached{unit};
        for (size_t next = 0; next < reached.size(); ++next)
            for (char16_t m : set) {
                const auto from = Mappings(m), to = Mappings(reached[next]);
                const bool linked = std::find(from.begin(), from.end(), reached[next]) != from.end() ||
                                    std::find(to.begin(), to.end(), m) != to.end();
                if (linked && std::find(reached.begin(), reached.end(), m) == reached.end()) reached.push_back(m);
            }
        ASSERT_EQ(reached.size(), set.size()) << std::hex << c;
    }
}

TEST(CaseFolding, EquivalentsOutsideARange) {
    const std::vector<std::pair<std::pair<char16_t, char16_t>, std::vector<char16_t>>> cases = {
        {{u'a', u'z'}, {u'A', u'B', u'C', u'D', u'E', u'F', u'G', u'H', u'I', u'J', u'K', u'L', u'M',  u'N',
                        u'O', u'P', u'Q', u'R', u'S', u'T', u'U', u'V', u'W', u'X', u'Y', u'Z', 0x212A}},
        {{u'j', u'l'}, {u'J', u'K', u'L', 0x212A}},
        {{0x2120, 0x212F}, {u'K', u'k', 0x00C5, 0x00E5, 0x03A9, 0x03C9}},  // Ohm, Kelvin and angstrom signs
        {{0x4E00, 0x9FA5}, {}},                                            // no CJK character has case
        {{u'0', u'9'}, {}},
        {{u'A', u'Z'}, {u'a', u'b', u'c', u'd', u'e', u'f', u'g', u'h', u'i', u'j', u'k', u'l', u'm',  u'n',
                        u'o', u'p', u'q', u'r', u's', u't', u'u', u'v', u'w', u'x', u'y', u'z', 0x212A}},
        {{u'K', u'k'}, {u'A', u'B', u'C', u'D', u'E', u'F', u'G', u'H', u'I', u'J', u'l', u'm', u'n',
                        u'o', u'p', u'q', u'r', u's', u't', u'u', u'v', u'w', u'x', u'y', u'z', 0x212A}},
        {{u' ', u'~'}, {0x212A}},                       // both cases of every letter, and the Kelvin sign
        {{u'k', u'k'}, {u'K', 0x212A}},
        {{u's', u's'}, {u'S'}},                         // not the long s
        {{u'x', 0x00BF}, {u'X', u'Y', u'Z', 0x039C, 0x03BC}},  // from ASCII into Latin-1: the micro sign
        {{0x00E0, 0x00E0}, {0x00C0}},
        {{0x3040, 0x30FF}, {}},  // kana
    };
    for (const auto& [range, expected] : cases)
        EXPECT_EQ(CaseEquivalentsOutside(range.first, range.second), expected)
            << std::hex << static_cast<int>(range.first) << "-" << static_cast<int>(range.second);

    // Against the definition, over ranges of every size.
    std::mt19937 rng(7);
    for (int n = 0; n < 24; ++n) {
        const auto lo = static_cast<char16_t>(n % 2 ? rng() % 0x2200 : rng() % 0x10000);
        const auto hi = static_cast<char16_t>(std::min<uint32_t>(0xFFFF, lo + rng() % (n % 3 ? 300 : 0x4000)));
        std::vector<char16_t> expected;
        for (uint32_t x = 0; x <= 0xFFFF; ++x) {
            if (x >= lo && x <= hi) continue;
            const auto set = CaseEquivalents(static_cast<char16_t>(x));
            if (std::any_of(set.begin(), set.end(), [&](char16_t m) { return m >= lo && m <= hi; }))
                expected.push_back(static_cast<char16_t>(x));
        }
        EXPECT_EQ(CaseEquivalentsOutside(lo, hi), expected)
            << std::hex << static_cast<int>(lo) << "-" << static_cast<int>(hi);
    }
}
