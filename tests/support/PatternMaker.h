#pragma once

// The random pattern generator of the pattern engine's tests: patterns of every construct of the
// dialect, and texts made of their pieces. Shared by the engine's randomised tests and the
// hostile benchmark's sweep, which also draws patterns of the shapes that work the metered form
// hardest per unit of charge (PatternMaker::GivingBack, and MixedGivingBack for titles of units
// from both sides of U+0100).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Text.h"
#include "core/patterns/CaseFolding.h"
#include "core/patterns/Dialect.h"

namespace KestrinTest {

// A piece of a generated pattern: its text in the dialect and what it matches, to build
// subjects from.
struct Piece {
    enum class Kind { Unit, Sequence, Alternation, Repeat, Wrapper, ZeroWidth };
    Kind kind = Kind::Unit;
    std::u16string text;
    std::vector<std::u16string> examples;  // Unit: texts it matches, one taken per subject
    std::vector<Piece> parts;              // Sequence, Alternation; Repeat and Wrapper: one;
                                           // ZeroWidth: the body of a positive look-behind
    size_t min = 0, max = 0;               // Repeat
};

inline std::u16string Hex4(char16_t c) {
    std::u16string out = u"\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out.push_back(static_cast<char16_t>(Orvane::Kestrin::Text::kHexDigits[(c >> shift) & 0xF]));
    return out;
}

// Builds random patterns from every construct of the dialect, and subjects from their pieces.
class PatternMaker {
public:
    explicit PatternMaker(uint32_t seed) : rng_(seed) {}

    Piece Pattern() {
        groups_ = 0;
        largeCount_ = false;
        Piece top = Sequence(0);
        // Often a run of identical units or classes first, the shape the engine's start-of-match
        // search is most sensitive to.
        if (Chance(35)) top.parts.insert(top.parts.begin(), Run());
        // Now and then a long run of look-aheads, which the metered form splits by callouts that
        // pay ahead, or more capturing groups than a callout is charged nothing for.
        if (Chance(3)) top.parts.insert(top.parts.begin() + Below(top.parts.size() + 1), LookAheads());
        if (Chance(3)) top.parts.insert(top.parts.begin() + Below(top.parts.size() + 1), OptionalGroups());
        if (Chance(8)) top.parts.insert(top.parts.begin() + Below(top.parts.size() + 1), Repeated());
        if (Chance(15)) return Alternation({top, Sequence(1)});
        Join(top, u"");
        return top;
    }

    // Subjects for a pattern: the empty one, texts the pattern matches, the same cut right
    // after one of its pieces, with other text around them, and near misses. At most 80 units,
    // or 240 for a pattern with a large count, whose matches alone can be longer than 80.
    std::vector<std::u16string> Subjects(const Piece& pattern, size_t count) {
        std::vector<std::u16string> out{std::u16string()};
        while (out.size() < count) {
            std::u16string s;
            switch (Below(6)) {
                case 0:
                    Sample(pattern, s);
                    break;
                case 1:
                    s = Noise(1 + Below(3));
                    Sample(pattern, s);
                    break;
                case 2:
                    Sample(pattern, s);
                    s += Noise(1 + Below(3));
                    break;
                case 3:
                    Prefix(pattern, s);
                    break;
                case 4:
                    Sample(pattern, s);
                    s += Noise(Below(3));
                    Sample(pattern, s);
                    break;
                default:
                    Sample(pattern, s);
                    Mutate(s);
                    break;
            }
            if (Chance(25)) Mutate(s);
            const size_t longest = largeCount_ ? 240 : 80;
            if (s.size() > longest) s.resize(longest);
            out.push_back(std::move(s));
        }
        return out;
    }

    // The units of the long titles that GivingBack aims at: ASCII letters, a Han character, the
    // Kelvin sign (which k matches caselessly), the ideographic space and the space.
    static constexpr std::u16string_view kTitleUnits = u"ak\u212A\u4E2D\u3000 ";

    // A pattern of the shape whose work the metered form finds hardest to charge: a scan that
    // gives back from every position (`\S*`, `k*?`, `.+`, ...), then a run of weighted pieces
    // (items, classes with many members above U+00FF or many property tests, empty groups,
    // look-arounds, word boundaries) or a group of many alternatives of such runs, nested now and
    // then, the scan and the group sometimes repeated together, and a tail that fails (`!`,
    // `(?!)`, an item the title lacks). At every position the scan gives back, the engine goes
    // through the runs again. Its pieces mostly match a unit of `units` (the units of the title
    // the pattern is made for, among kTitleUnits), and a run often ends with one that matches
    // none, so that the engine passes the whole run before it fails. The text stays within the
    // longest pattern read.
    Piece GivingBack(std::u16string_view units) {
        return ScanThenRuns([&] { return Scan(units); }, [&] { return WeightedRun(units); },
                            [&](bool nested, size_t room) { return RunAlternatives(units, nested, room); },
                            [&] { return Missing(units); });
    }

    // The units of the titles that MixedGivingBack aims at, pairs from both sides of U+0100: a,
    // k, _ and the space; the Kelvin sign (which k matches), a Han character and the ideographic
    // space.
    static constexpr std::u16string_view kMixedUnits = u"ak_ \u212A\u4E2D\u3000";

    // A pattern of GivingBack's shape whose items test units on both sides of U+0100: classes
    // with members on both sides, negated or not, `\s`, `\S`, and letters whose case equivalents
    // lie on both sides (`k`). The engine tests a unit below U+0100 in a table and any other
    // against the class's members, so on a title whose units are drawn at random from both sides
    // (`units`, among kMixedUnits) the processor cannot foresee which way each test goes. The
    // scan that gives back from every position is followed by a run of 5 to 50 such tests or a
    // group of alternatives of such runs, each ended in turn by one of two items that fail, or by
    // the two repeated together; then a tail that fails, or none.
    Piece MixedGivingBack(std::u16string_view units) {
        return ScanThenRuns([&] { return ScanOf(MixedFitting(units)); },
                            [&] { return MixedRun(units, Chance(50) ? MixedMissing(units) : Piece{}); },
                            [&](bool, size_t room) { return MixedAlternatives(units, room); },
                            [&] { return MixedMissing(units); });
    }

    // A text of `length` units made of texts the pattern matches, one after another (for a pattern
    // of Pattern).
    std::u16string Filling(const Piece& pattern, size_t length) {
        std::u16string out;
        for (size_t empty = 0; out.size() < length;) {
            const size_t before = out.size();
            Sample(pattern, out);
            if (out.size() == before && ++empty >= 3) {
                out += Noise(1);
                empty = 0;
            }
        }
        out.resize(length);
        return out;
    }

private:
    bool Chance(int percent) { return static_cast<int>(rng_() % 100) < percent; }
    size_t Below(size_t n) { return rng_() % n; }
    template <typename T>
    const T& Pick(const std::vector<T>& from) {
        return from[Below(from.size())];
    }

    // Characters written as literals: ASCII letters (k also matches the Kelvin sign, s not the
    // long s), digits, punctuation, and letters whose case equivalents lie above U+00FF.
    static const std::vector<char16_t>& Literals() {
        static const std::vector<char16_t> list = {
            u'a', u'k', u'K', u's', u'z', u'Q', u'0', u'7', u' ', u'-', u'~', u'&', u'#', u'=', u'.', u'[', u']',
            u'(', u')', u'{', u'}', u'*', u'+', u'?', u'|', u'^', u'$', u'\\', u'_', u'/', u'\u00E9', u'\u00B5',
            u'\u00FF', u'\u00E5', u'\u0100', u'\u03C3', u'\u03A3', u'\u03C2', u'\u017F', u'\u212A', u'\u01C5',
            u'\u00DF', u'\u4E2D', u'\u3010', u'\u3011', u'\u3000', u'\u2605', u'\u0130', u'\u0131'};
        return list;
    }
    // Units that subjects are padded and mutated with.
    static const std::vector<char16_t>& NoiseUnits() {
        static const std::vector<char16_t> list = {u'a', u'A', u'k', u'\u212A', u'z', u'1', u' ', u'\t', u'-', u'[',
                                                   u']', u'.', u'_', u'\u00A0', u'\u0100', u'\u0101', u'\u4E2D',
                                                   u'\u3000', u'\u3010', u'\uFF11', u'\u017F', u'\u03A3', u'\n'};
        return list;
    }

    // A literal character as the dialect writes it: plain, escaped when it is a metacharacter
    // there, or as \uXXXX.
    static std::u16string LiteralText(char16_t c, bool asEscape) {
        if (asEscape) return Hex4(c);
        if (std::u16string_view(u"\\[](){}*+?|^$.").find(c) != std::u16string_view::npos) return {u'\\', c};
        return {c};
    }
    static std::vector<std::u16string> EquivalentTexts(char16_t c) {
        std::vector<std::u16string> out;
        for (char16_t e : Orvane::Kestrin::Patterns::CaseEquivalents(c)) out.emplace_back(1, e);
        return out;
    }

    Piece Literal() {
        const char16_t c = Pick(Literals());
        Piece p;
        p.text = LiteralText(c, Chance(15));
        p.examples = EquivalentTexts(c);
        return p;
    }

    // Four to seven identical units: literals, a counted literal or identical classes.
    Piece Run() {
        static const std::vector<char16_t> units = {u'-', u'~', u'a', u'z', u'=', u'.', u'\u4E2D', u'k', u'0'};
        const char16_t c = Pick(units);
        const size_t n = 4 + Below(4);
        Piece unit;
        unit.examples = EquivalentTexts(c);
        switch (Below(3)) {
            case 0:
                unit.text = LiteralText(c, false);
                break;
            case 1:
                unit.text = u"[" + LiteralText(c, false) + u"]";
                break;
            default: {
                Piece r;
                r.kind = Piece::Kind::Repeat;
                unit.text = LiteralText(c, false);
                r.text = unit.text + u"{" + std::u16string(1, static_cast<char16_t>(u'0' + n)) + u"}";
                r.min = r.max = n;
                r.parts = {std::move(unit)};
                return r;
            }
        }
        Piece run;
        run.kind = Piece::Kind::Sequence;
        run.parts.assign(n, unit);
        Join(run, u"");
        return run;
    }

    // A class: members, ranges and class escapes, ASCII and beyond; sometimes negated.
    Piece Class() {
        struct Member {
            std::u16string text;
            std::vector<std::u16string> examples;
        };
        static const std::vector<Member> escapes = {
            {u"\\s", {u" ", u"\t", u"\u3000", u"\u00A0", u"\u2028"}},
            {u"\\d", {u"3", u"\uFF11", u"\u0663"}},
            {u"\\w", {u"a", u"\u4E2D", u"_", u"5", u"\u00E9"}},
            {u"\\p{P}", {u"!", u"\u3010", u"-", u"_", u"["}},
            {u"\\p{L}", {u"q", u"\u00E9", u"\u4E2D", u"\u212A"}},
            {u"\\P{L}", {u"1", u" ", u"-"}},
            {u"\\p{Lu}", {u"Q", u"\u0100", u"\u03A3"}},
            {u"\\p{Nd}", {u"0", u"\uFF19", u"\u0663"}},
        };
        static const std::vector<Member> ranges = {
            {u"a-z", {u"a", u"q", u"K", u"\u212A", u"z"}},
            {u"0-9", {u"0", u"9"}},
            {u"A-F", {u"b", u"E"}},
            {u"\\u4e00-\\u9fff", {u"\u4E00", u"\u4E2D", u"\u9FFF"}},
            {u"\\u0100-\\u017f", {u"\u0100", u"\u017F", u"\u0130"}},
            {u"\u00C0-\u00FF", {u"\u00E9", u"\u00C0", u"\u0178"}},
            {u"\\-\\]", {u"-", u"]", u"\\"}},
        };
        Piece p;
        const bool negated = Chance(25);
        p.text = negated ? u"[^" : u"[";
        // Sometimes a long list of members above U+00FF, before or after the others (or alone):
        // the engine walks such a list one by one for a unit outside ASCII, and the metered form
        // weighs the class by its length.
        const size_t wide = Chance(15) ? Below(3) : 3;  // before, after, alone, or none
        if (wide == 0 || wide == 2) WideMembers(p);
        const size_t members = wide == 2 ? 0 : 1 + Below(4);
        for (size_t k = 0; k < members; ++k) {
            const Member* m;
            Member single;
            switch (Below(4)) {
                case 0:
                    m = &Pick(escapes);
                    break;
                case 1:
                    m = &Pick(ranges);
                    break;
                default: {
                    const char16_t c = Pick(Literals());
                    single.text = c == u'-' ? u"\\-" : LiteralText(c, Chance(20));
                    if (c == u'^' && !single.text.empty() && single.text[0] == u'^') single.text = u"\\^";
                    single.examples = EquivalentTexts(c);
                    m = &single;
                    break;
                }
            }
            p.text += m->text;
            p.examples.insert(p.examples.end(), m->examples.begin(), m->examples.end());
        }
        if (wide == 1) WideMembers(p);
        // Sometimes many property tests, scripts among them: the metered form weighs a class by
        // the tests it makes.
        if (Chance(8)) PropertyMembers(p);
        p.text += u"]";
        // A negated class matches what its members do not: the examples are noise then.
        if (negated) p.examples = {u"x", u"\u4E2D", u" ", u"\u0100", u"9", u"-"};
        return p;
    }

    // Six to forty members above U+00FF, units (as themselves or \uXXXX) and short ranges, with
    // the units they match added to the class's examples.
    void WideMembers(Piece& p) {
        static const std::vector<char16_t> units = {
            u'\u0101', u'\u0107', u'\u011F', u'\u0142', u'\u0151', u'\u0161', u'\u017E', u'\u0259',
            u'\u03B1', u'\u03B2', u'\u03C3', u'\u03A9', u'\u0416', u'\u0436', u'\u044F', u'\u05D0',
            u'\u0627', u'\u0E01', u'\u1E9E', u'\u2013', u'\u2022', u'\u2160', u'\u2605', u'\u3001',
            u'\u3010', u'\u3011', u'\u3042', u'\u30A2', u'\u30FC', u'\u4E00', u'\u4E2D', u'\u5B57',
            u'\u65E5', u'\u672C', u'\u8A9E', u'\uAC00', u'\uFF01', u'\uFF21', u'\uFF5E', u'\u212A'};
        const size_t n = 6 + Below(35);
        for (size_t k = 0; k < n; ++k) {
            const char16_t c = Pick(units);
            p.text += Chance(30) ? Hex4(c) : std::u16string(1, c);
            if (Chance(20)) {  // a short range from c
                const char16_t hi = static_cast<char16_t>(c + 1 + Below(6));
                p.text += u"-" + Hex4(hi);
                p.examples.emplace_back(1, hi);
            }
            p.examples.emplace_back(1, c);
        }
    }

    // Five to twelve property tests: scripts and general categories, some negated.
    void PropertyMembers(Piece& p) {
        static const std::vector<std::pair<std::u16string, std::u16string>> properties = {
            {u"\\p{Latin}", u"q"},        {u"\\p{Greek}", u"\u03B1"},   {u"\\p{Cyrillic}", u"\u0436"},
            {u"\\p{Han}", u"\u4E2D"},     {u"\\p{Hiragana}", u"\u3042"}, {u"\\p{Katakana}", u"\u30A2"},
            {u"\\p{Arabic}", u"\u0627"},  {u"\\p{Hangul}", u"\uAC00"},   {u"\\P{Latin}", u"1"},
            {u"\\p{Lu}", u"Q"},            {u"\\p{Nd}", u"7"},            {u"\\p{Zs}", u"\u3000"},
            {u"\\p{So}", u"\u2605"},       {u"\\P{L}", u"-"},
        };
        for (size_t n = 5 + Below(8); n > 0; --n) {
            const auto& property = Pick(properties);
            p.text += property.first;
            p.examples.push_back(property.second);
        }
    }

    // An escape outside a class, or any character.
    Piece ClassEscape() {
        static const std::vector<std::pair<std::u16string, std::vector<std::u16string>>> escapes = {
            {u"\\d", {u"4", u"\uFF12"}},
            {u"\\s", {u" ", u"\u3000", u"\t"}},
            {u"\\S", {u"x", u"\u4E2D", u"-"}},
            {u"\\w", {u"w", u"_", u"\u00E9"}},
            {u"\\W", {u"-", u" ", u"\u3011"}},
            {u"\\p{P}", {u"[", u"\u3010", u"!"}},
            {u"\\p{L}", {u"b", u"\u4E2D"}},
            {u"\\P{Nd}", {u"b", u" "}},
            {u"\\p{Lu}", {u"Q", u"\u00C9", u"\u0100", u"\u03A3"}},
            {u"\\P{L}", {u"1", u" ", u"-", u"\u3010"}},
            {u"\\p{Nd}", {u"7", u"\uFF17", u"\u0663"}},
            {u"\\P{P}", {u"a", u" ", u"\u4E2D"}},
            {u"\\p{S}", {u"+", u"$", u"\u2605"}},
            {u".", {u"x", u"\u4E2D", u" ", u"\u0100"}},
        };
        const auto& e = Pick(escapes);
        Piece p;
        p.text = e.first;
        p.examples = e.second;
        return p;
    }

    Piece Atom(int depth) {
        const size_t kind = Below(depth < 2 ? 10 : 7);
        if (kind < 3) return Literal();
        if (kind < 5) return Class();
        if (kind < 6) return ClassEscape();
        if (kind < 7) return Chance(20) ? Run() : Literal();
        return Group(depth + 1);
    }

    // One item: a literal, a class or an escape.
    Piece Unit() {
        const size_t kind = Below(10);
        if (kind < 5) return Literal();
        if (kind < 8) return Class();
        return ClassEscape();
    }

    // A capturing, named, non-capturing or (now and then) atomic group around a piece.
    Piece Wrap(Piece inner) {
        if (inner.kind == Piece::Kind::Sequence) Join(inner, u"");
        Piece g;
        g.kind = Piece::Kind::Wrapper;
        if (Chance(10)) {
            g.text = u"(?>" + inner.text + u")";
            g.parts = {std::move(inner)};
            return g;
        }
        switch (Below(3)) {
            case 0:
                g.text = u"(" + inner.text + u")";
                break;
            case 1:
                g.text = u"(?<g" + std::u16string(1, static_cast<char16_t>(u'0' + groups_++ % 10)) + u">" +
                         inner.text + u")";
                break;
            default:
                g.text = u"(?:" + inner.text + u")";
                break;
        }
        g.parts = {std::move(inner)};
        return g;
    }

    // A group around a sequence or an alternation.
    Piece Group(int depth) {
        // Alternatives, one of them sometimes empty.
        Piece inner = Sequence(depth);
        if (Chance(35)) {
            Piece other;
            other.kind = Piece::Kind::Sequence;
            if (!Chance(30)) other = Sequence(depth);
            inner = Alternation({std::move(inner), std::move(other)});
        }
        return Wrap(std::move(inner));
    }

    // A quantifier on a piece: optional, starred, plus or counted, greedy, lazy or possessive.
    // Unbounded repeats only on single units and on groups repeated possessively (which give
    // nothing back once repeated), so that backtracking stays small. Groups repeated
    // possessively, which the translation writes as atomic groups (the engine's machine code
    // misreports their captures otherwise), come with every quantifier and in every kind of group.
    Piece Quantified(Piece p) {
        const bool unit = p.kind == Piece::Kind::Unit;
        const size_t mode = Below(6);  // 0: lazy, 1: possessive, else greedy
        const bool possessive = mode == 1 && (unit || p.kind == Piece::Kind::Wrapper);
        Piece r;
        r.kind = Piece::Kind::Repeat;
        std::u16string q;
        switch (Below(unit || possessive ? 7 : 4)) {
            case 0:
                q = u"?", r.min = 0, r.max = 1;
                break;
            case 1:
                q = u"{0,2}", r.min = 0, r.max = 2;
                break;
            case 2:
                q = u"{2}", r.min = r.max = 2;
                break;
            case 3:
                q = u"{1,3}", r.min = 1, r.max = 3;
                break;
            case 4:
                q = u"*", r.min = 0, r.max = SIZE_MAX;
                break;
            case 5:
                q = u"+", r.min = 1, r.max = SIZE_MAX;
                break;
            default:
                q = u"{2,}", r.min = 2, r.max = SIZE_MAX;
                break;
        }
        if (mode == 0) q += u"?";
        if (possessive) q += u"+";
        r.text = p.text + q;
        r.parts = {std::move(p)};
        return r;
    }

    // A unit, or a group of one to three units, repeated by a large count, greedy, lazy or
    // possessive: the engine writes a counted group out once per copy, and the metered form
    // passes a callout in each. The group's units come without alternatives or optional parts,
    // so that a subject that fails does not backtrack through every way of taking the copies.
    Piece LargeCount() {
        struct Count {
            const char16_t* text;
            size_t min, max;
        };
        static const std::vector<Count> counts = {{u"{20}", 20, 20},     {u"{17,40}", 17, 40}, {u"{30,}", 30, SIZE_MAX},
                                                  {u"{12,24}", 12, 24}, {u"{0,25}", 0, 25},    {u"{40}", 40, 40},
                                                  {u"{16,}", 16, SIZE_MAX}};
        largeCount_ = true;
        Piece body;
        if (Chance(55)) {
            body = Unit();
        } else {
            Piece inner;
            inner.kind = Piece::Kind::Sequence;
            for (size_t k = 1 + Below(3); k > 0; --k) inner.parts.push_back(Unit());
            body = Wrap(std::move(inner));
        }
        const Count& count = Pick(counts);
        Piece r;
        r.kind = Piece::Kind::Repeat;
        r.min = count.min;
        r.max = count.max;
        r.text = body.text + count.text;
        const size_t mode = Below(6);
        if (mode == 0) r.text += u"?";
        if (mode == 1) r.text += u"+";
        r.parts = {std::move(body)};
        return r;
    }

    // A piece that matches `length` units, which a look-behind may hold: units, a unit counted
    // {n}, groups whose alternatives all have one length, and now and then a look-ahead or a
    // word boundary, which match nothing.
    Piece Fixed(size_t length, int depth) {
        Piece s;
        s.kind = Piece::Kind::Sequence;
        for (size_t left = length; left > 0;) {
            const size_t kind = Below(depth < 2 ? 10 : 7);
            if (kind == 0 && Chance(40)) {
                Piece z;
                z.kind = Piece::Kind::ZeroWidth;
                z.text = Chance(30) ? std::u16string(u"\\b") : (Chance(50) ? u"(?=" : u"(?!") + Unit().text + u")";
                s.parts.push_back(std::move(z));
            } else if (kind == 6 && left >= 2) {
                const size_t n = 2 + Below(std::min<size_t>(left, 4) - 1);
                Piece r;
                r.kind = Piece::Kind::Repeat;
                r.min = r.max = n;
                r.parts = {Unit()};
                r.text = r.parts.front().text + u"{" + std::u16string(1, static_cast<char16_t>(u'0' + n)) + u"}";
                s.parts.push_back(std::move(r));
                left -= n;
            } else if (kind >= 7) {
                const size_t n = 1 + Below(std::min<size_t>(left, 3));
                Piece inner = Fixed(n, depth + 1);
                if (Chance(60)) {
                    std::vector<Piece> branches{std::move(inner)};
                    for (size_t k = 1 + Below(2); k > 0; --k) branches.push_back(Fixed(n, depth + 1));
                    inner = Alternation(std::move(branches));
                }
                s.parts.push_back(Wrap(std::move(inner)));
                left -= n;
            } else {
                s.parts.push_back(Unit());
                --left;
            }
        }
        Join(s, u"");
        return s;
    }

    // A look-behind: of one literal or class, or of a fixed length above one (its alternatives
    // may differ in length at the top of the look-behind, as the engine allows there).
    Piece LookBehind(int depth) {
        const bool positive = Chance(50);
        Piece body;
        switch (Below(4)) {
            case 0:
                body = Chance(50) ? Literal() : Class();
                break;
            case 1:
                body = Alternation({Fixed(1 + Below(3), depth + 1), Fixed(1 + Below(3), depth + 1)});
                break;
            default:
                body = Fixed(2 + Below(4), depth + 1);
                break;
        }
        Piece z;
        z.kind = Piece::Kind::ZeroWidth;
        z.text = (positive ? u"(?<=" : u"(?<!") + body.text + u")";
        if (positive) z.parts = {std::move(body)};
        return z;
    }

    // A look-ahead whose body repeats something: a unit quantified or counted, with a unit
    // before or after it.
    Piece RepeatingLookAhead() {
        Piece body;
        body.kind = Piece::Kind::Sequence;
        body.parts.push_back(Chance(20) ? LargeCount() : Quantified(Unit()));
        if (Chance(50)) body.parts.insert(body.parts.begin(), Unit());
        if (Chance(50)) body.parts.push_back(Unit());
        Join(body, u"");
        Piece z;
        z.kind = Piece::Kind::ZeroWidth;
        z.text = (Chance(60) ? u"(?=" : u"(?!") + body.text + u")";
        return z;
    }

    // A sequence of `count` pieces, each made by `make`.
    template <typename Make>
    Piece SequenceOf(size_t count, Make&& make) {
        Piece run;
        run.kind = Piece::Kind::Sequence;
        for (size_t n = 0; n < count; ++n) run.parts.push_back(make());
        Join(run, u"");
        return run;
    }

    // Six to fourteen look-aheads of one item each.
    Piece LookAheads() {
        return SequenceOf(6 + Below(9), [&] {
            Piece z;
            z.kind = Piece::Kind::ZeroWidth;
            z.text = (Chance(50) ? u"(?=" : u"(?!") + Unit().text + u")";
            return z;
        });
    }

    // Seventeen to forty optional capturing groups of one item each.
    Piece OptionalGroups() {
        return SequenceOf(17 + Below(24), [&] {
            Piece group;
            group.kind = Piece::Kind::Wrapper;
            group.parts = {Unit()};
            group.text = u"(" + group.parts.front().text + u")";
            Piece optional;
            optional.kind = Piece::Kind::Repeat;
            optional.max = 1;
            optional.text = group.text + u"?";
            optional.parts = {std::move(group)};
            return optional;
        });
    }

    // Any one piece of the dialect on its own: an item, an assertion (the word boundaries, which
    // the translation writes as groups of look-arounds, anchors, look-arounds) or an empty group.
    Piece Single() {
        static const std::vector<std::u16string> assertions = {u"\\b", u"\\B", u"^", u"$", u"\\A", u"\\z",
                                                               u"\\Z", u"\\G", u"(?:)", u"()"};
        switch (Below(4)) {
            case 0:
                return Unit();
            case 1: {
                Piece z;
                z.kind = Piece::Kind::ZeroWidth;
                static const std::vector<std::u16string> heads = {u"(?=", u"(?!", u"(?<=", u"(?<!"};
                z.text = Pick(heads) + Unit().text + u")";
                return z;
            }
            default: {
                Piece z;
                z.kind = Piece::Kind::ZeroWidth;
                z.text = Pick(assertions);
                return z;
            }
        }
    }

    // One piece chained many times, counted, or inside a counted or repeated group with an item
    // or two: a pass through them can do work that grows with the count or the chain, which the
    // metered form must charge as it goes.
    Piece Repeated() {
        Piece one = Single();
        // Anchors cannot be quantified on their own; the engine refuses them so.
        const bool anchor = one.text == u"^" || one.text == u"$" || one.text == u"\\A" || one.text == u"\\z" ||
                            one.text == u"\\G";
        const size_t n = 2 + Below(Chance(50) ? 8 : 40);
        const std::u16string count = u"{" + Orvane::Kestrin::Text::FromUtf8(std::to_string(n)) + u"}";
        switch (Below(4)) {
            case 0:
                return SequenceOf(8 + Below(60), [&] { return one; });
            case 1: {
                if (anchor) return SequenceOf(n, [&] { return one; });
                Piece r;
                r.kind = Piece::Kind::Repeat;
                r.min = r.max = one.kind == Piece::Kind::ZeroWidth ? 0 : n;
                r.text = one.text + count;
                r.parts = {std::move(one)};
                return r;
            }
            default: {
                // (?:PP.){n}, (?:P\w)+ and the like
                Piece inner;
                inner.kind = Piece::Kind::Sequence;
                for (size_t k = 1 + Below(3); k > 0; --k) inner.parts.push_back(one);
                if (Chance(70)) inner.parts.push_back(Chance(50) ? Unit() : Single());
                Piece group = Wrap(std::move(inner));
                static const std::vector<std::u16string> loops = {u"*", u"+", u"{0,}", u"*?", u"+?"};
                const bool counted = Chance(60);
                Piece r;
                r.kind = Piece::Kind::Repeat;
                r.min = counted ? n : 0;
                r.max = counted ? n : 3;
                r.text = group.text + (counted ? count : Pick(loops));
                r.parts = {std::move(group)};
                largeCount_ = largeCount_ || counted;
                return r;
            }
        }
    }

    // A look-around, a word boundary or an anchor; look-arounds are sometimes quantified (the
    // engine takes a look-around repeated with a minimum of zero as optional, and any other
    // as one pass).
    Piece ZeroWidth(int depth) {
        Piece z;
        z.kind = Piece::Kind::ZeroWidth;
        bool lookAround = true;
        switch (Below(8)) {
            case 0:
                z.text = u"(?!" + Sequence(depth + 1).text + u")";
                break;
            case 1:
                z.text = u"(?=" + Atom(depth + 1).text + u")";
                break;
            case 2:
            case 3:
                z = LookBehind(depth);
                break;
            case 4:
                z = RepeatingLookAhead();
                break;
            case 5:
                z.text = u"\\b";
                lookAround = false;
                break;
            case 6:
                z.text = u"\\B";
                lookAround = false;
                break;
            default:
                z.text = Chance(50) ? u"^" : u"$";
                lookAround = false;
                break;
        }
        if (lookAround && Chance(30)) {
            static const std::vector<std::u16string> quantifiers = {u"?",     u"*",     u"+",    u"{2}",
                                                                    u"{0,2}", u"{1,3}", u"{3,}", u"{0,}"};
            z.text += Pick(quantifiers);
            const size_t mode = Below(6);
            if (mode < 2) z.text += u"?";
            if (mode == 2) z.text += u"+";
        }
        return z;
    }

    Piece Sequence(int depth) {
        Piece s;
        s.kind = Piece::Kind::Sequence;
        const size_t n = 1 + Below(depth == 0 ? 5 : 3);
        for (size_t k = 0; k < n; ++k) {
            if (Chance(12)) {
                s.parts.push_back(ZeroWidth(depth));
                continue;
            }
            if (Chance(4)) {
                s.parts.push_back(LargeCount());
                continue;
            }
            Piece a = Atom(depth);
            if (a.kind != Piece::Kind::Repeat && Chance(45)) a = Quantified(std::move(a));
            s.parts.push_back(std::move(a));
        }
        Join(s, u"");
        return s;
    }

    Piece Alternation(std::vector<Piece> branches) {
        Piece a;
        a.kind = Piece::Kind::Alternation;
        a.parts = std::move(branches);
        Join(a, u"|");
        return a;
    }

    static void Join(Piece& p, std::u16string_view separator) {
        p.text.clear();
        for (size_t k = 0; k < p.parts.size(); ++k) {
            if (k > 0) p.text += separator;
            p.text += p.parts[k].text;
        }
    }

    // Appends a text that the piece matches (mostly: look-arounds and anchors are ignored, but
    // what a positive look-behind looks for is sometimes written where it stands, so that one
    // at the start of the pattern is met).
    void Sample(const Piece& p, std::u16string& out) {
        switch (p.kind) {
            case Piece::Kind::Unit:
                out += Pick(p.examples);
                break;
            case Piece::Kind::Sequence:
                for (const auto& part : p.parts) Sample(part, out);
                break;
            case Piece::Kind::Alternation:
                Sample(Pick(p.parts), out);
                break;
            case Piece::Kind::Repeat: {
                const size_t n = p.min + Below(std::min<size_t>(p.max - p.min, 3) + 1);
                for (size_t k = 0; k < n; ++k) Sample(p.parts.front(), out);
                break;
            }
            case Piece::Kind::Wrapper:
                Sample(p.parts.front(), out);
                break;
            case Piece::Kind::ZeroWidth:
                if (!p.parts.empty() && Chance(50)) Sample(p.parts.front(), out);
                break;
        }
    }

    // A text the pattern matches cut right after one of its top-level pieces.
    void Prefix(const Piece& p, std::u16string& out) {
        if (p.kind != Piece::Kind::Sequence) {
            Sample(p, out);
            return;
        }
        const size_t pieces = 1 + Below(p.parts.size());
        for (size_t k = 0; k < pieces; ++k) Sample(p.parts[k], out);
    }

    std::u16string Noise(size_t n) {
        std::u16string s;
        for (size_t k = 0; k < n; ++k) s.push_back(Pick(NoiseUnits()));
        return s;
    }

    // A near miss: one unit replaced by a neighbour, a case equivalent or noise, dropped or
    // doubled, or the text cut short.
    void Mutate(std::u16string& s) {
        if (s.empty()) {
            s = Noise(1);
            return;
        }
        const size_t at = Below(s.size());
        switch (Below(6)) {
            case 0:
                s[at] = static_cast<char16_t>(s[at] + (Chance(50) ? 1 : -1));
                break;
            case 1: {
                const auto equivalents = Orvane::Kestrin::Patterns::CaseEquivalents(s[at]);
                s[at] = Pick(std::vector<char16_t>(equivalents.begin(), equivalents.end()));
                break;
            }
            case 2:
                s[at] = Pick(NoiseUnits());
                break;
            case 3:
                s.erase(at, 1);
                break;
            case 4:
                s.insert(at, 1, s[at]);
                break;
            default:
                s.resize(at);
                break;
        }
    }

    // ---- GivingBack's pieces ----

    // An item whose examples are the units of kTitleUnits it matches (`matches`): an item that
    // matches none has none, as GivingBack's patterns are made for titles, not sampled.
    static Piece ItemOf(std::u16string_view text, std::u16string_view matches) {
        Piece p;
        p.text = text;
        for (char16_t c : matches) p.examples.emplace_back(1, c);
        return p;
    }
    static Piece ZeroWidthOf(std::u16string_view text) {
        Piece z;
        z.kind = Piece::Kind::ZeroWidth;
        z.text = text;
        return z;
    }
    // Whether the piece may match a unit of `units`: a zero-width one always may.
    static bool Fits(const Piece& p, std::u16string_view units) {
        if (p.kind == Piece::Kind::ZeroWidth) return true;
        for (const auto& e : p.examples)
            if (e.size() == 1 && units.find(e[0]) != std::u16string_view::npos) return true;
        return false;
    }
    // The units of kTitleUnits that `matches` leaves out: what a negated class of them matches.
    static std::u16string Others(std::u16string_view matches) {
        std::u16string out;
        for (char16_t c : kTitleUnits)
            if (matches.find(c) == std::u16string_view::npos) out.push_back(c);
        return out;
    }

    // One item of a scan or a run: an escape, a property, a class, a letter; now and then a class
    // of many members above U+00FF or of many property tests.
    Piece WeightedItem() {
        static const std::vector<std::pair<std::u16string_view, std::u16string_view>> items = {
            {u"\\S", u"ak\u212A\u4E2D"},
            {u"\\w", u"ak\u212A\u4E2D"},
            {u"\\W", u"\u3000 "},
            {u"\\s", u"\u3000 "},
            {u"k", u"k\u212A"},
            {u"a", u"a"},
            {u".", kTitleUnits},
            {u"[a-z]", u"ak\u212A"},
            {u"\\p{L}", u"ak\u212A\u4E2D"},
            {u"\\P{L}", u"\u3000 "},
            {u"\\p{Han}", u"\u4E2D"},
            {u"\\p{Latin}", u"ak\u212A"},
            {u"[\\u4e00-\\u9fff]", u"\u4E2D"},
            {u"\\p{Zs}", u"\u3000 "},
            {u"[\\p{L}\\p{N}]", u"ak\u212A\u4E2D"},
            {u"[^\\p{Greek}\\p{Cyrillic}]", kTitleUnits},
            {u"\\d", u""},
            {u"[\\s\\u3010\\u3011]", u"\u3000 "},
            {u"[\\w\\u3000]", u"ak\u212A\u4E2D\u3000"}};
        switch (Below(8)) {
            case 0:
                return WideClass();
            case 1:
                return PropertyClass();
            default: {
                const auto& item = Pick(items);
                return ItemOf(item.first, item.second);
            }
        }
    }

    // A class of 6 to 60 members above U+00FF (Greek, Cyrillic, kana and Hangul letters, none of
    // kTitleUnits): plain, with one or two members or escapes that match title units, or negated,
    // sometimes after a script test (`[^\p{Greek}...]`). The engine tests a unit outside ASCII
    // against the members one by one.
    Piece WideClass() {
        static const std::vector<std::pair<char16_t, char16_t>> blocks = {
            {u'\u0391', u'\u03C9'}, {u'\u0410', u'\u044F'}, {u'\u3041', u'\u3096'}, {u'\uAC00', u'\uAC7F'}};
        static const std::vector<std::pair<std::u16string_view, std::u16string_view>> matching = {
            {u"\u4E2D", u"\u4E2D"}, {u"\\u212a", u"k\u212A"}, {u"\u3000", u"\u3000"},
            {u"\\s", u"\u3000 "},   {u"a-z", u"ak\u212A"},    {u"\\w", u"ak\u212A\u4E2D"}};
        const bool negated = Chance(50);
        std::u16string text = negated ? u"[^" : u"[", matches;
        if (negated && Chance(50)) text += u"\\p{Greek}";
        for (size_t n = 6 + Below(55); n > 0; --n) {
            const auto& [lo, hi] = Pick(blocks);
            const char16_t c = static_cast<char16_t>(lo + Below(static_cast<size_t>(hi - lo) + 1));
            text += Chance(30) ? Hex4(c) : std::u16string(1, c);
        }
        if (!negated)
            for (size_t n = 1 + Below(2); n > 0; --n) {
                const auto& m = Pick(matching);
                text.insert(Chance(50) ? 1 : text.size(), m.first);
                matches += m.second;
            }
        return ItemOf(text + u"]", negated ? std::u16string_view(kTitleUnits) : std::u16string_view(matches));
    }

    // A class of 2 to 15 property tests, scripts and general categories, sometimes negated.
    Piece PropertyClass() {
        static const std::vector<std::pair<std::u16string_view, std::u16string_view>> properties = {
            {u"\\p{Latin}", u"ak\u212A"},   {u"\\p{Han}", u"\u4E2D"}, {u"\\p{Zs}", u"\u3000 "},
            {u"\\p{L}", u"ak\u212A\u4E2D"}, {u"\\p{Lu}", u"\u212A"},  {u"\\P{Latin}", u"\u4E2D\u3000 "},
            {u"\\P{L}", u"\u3000 "},        {u"\\p{Greek}", u""},     {u"\\p{Cyrillic}", u""},
            {u"\\p{Arabic}", u""},          {u"\\p{Hangul}", u""},    {u"\\p{Hiragana}", u""},
            {u"\\p{Katakana}", u""},        {u"\\p{Hebrew}", u""},    {u"\\p{Armenian}", u""},
            {u"\\p{Georgian}", u""},        {u"\\p{Nd}", u""},        {u"\\p{So}", u""}};
        const bool negated = Chance(40);
        std::u16string text = negated ? u"[^" : u"[", matches;
        for (size_t n = 2 + Below(14); n > 0; --n) {
            const auto& property = Pick(properties);
            text += property.first;
            matches += property.second;
        }
        if (negated) matches = Others(matches);
        return ItemOf(text + u"]", matches);
    }

    // A piece that takes no unit: an empty group, a look-ahead of an item or two, a word boundary.
    Piece WeightedZeroWidth() {
        switch (Below(6)) {
            case 0:
                return ZeroWidthOf(Chance(50) ? u"(?:)" : u"()");
            case 1:
                return ZeroWidthOf(u"(?=" + WeightedItem().text + u")");
            case 2:
                return ZeroWidthOf(u"(?!" + WeightedItem().text + u")");
            case 3:
                return ZeroWidthOf(u"\\b");
            case 4:
                return ZeroWidthOf(u"\\B");
            default:
                return ZeroWidthOf((Chance(50) ? u"(?=" : u"(?!") + WeightedItem().text + WeightedItem().text + u")");
        }
    }

    // A piece of a run: mostly an item that matches a unit of `units`, or a zero-width piece.
    Piece RunPiece(std::u16string_view units) {
        const bool zeroWidth = Chance(20);
        for (int tries = 0; tries < 30; ++tries) {
            Piece p = zeroWidth ? WeightedZeroWidth() : WeightedItem();
            if (Fits(p, units) || Chance(5)) return p;
        }
        return ZeroWidthOf(u"(?:)");
    }

    // An item that matches no unit of `units`.
    Piece Missing(std::u16string_view units) {
        for (int tries = 0; tries < 30; ++tries) {
            Piece p = WeightedItem();
            if (!Fits(p, units)) return p;
        }
        return ItemOf(u"!", u"!");
    }

    // A scan that gives back from every position: an item that mostly matches a unit of `units`,
    // repeated greedily or lazily.
    Piece Scan(std::u16string_view units) {
        static const std::vector<std::pair<std::u16string_view, std::u16string_view>> items = {
            {u"\\S", u"ak\u212A\u4E2D"},    {u"k", u"k\u212A"},     {u"[a-z]", u"ak\u212A"},
            {u"\\w", u"ak\u212A\u4E2D"},    {u".", kTitleUnits},    {u"\\s", u"\u3000 "},
            {u"\\p{L}", u"ak\u212A\u4E2D"}, {u"[^!]", kTitleUnits}, {u"\\W", u"\u3000 "},
            {u"[^\\]]", kTitleUnits}};
        Piece item;
        for (int tries = 0; tries < 30; ++tries) {
            if (Chance(15)) {
                item = Chance(50) ? WideClass() : PropertyClass();
            } else {
                const auto& i = Pick(items);
                item = ItemOf(i.first, i.second);
            }
            if (Fits(item, units) || Chance(5)) break;
        }
        return ScanOf(std::move(item));
    }

    // The item repeated greedily or lazily, from none or one.
    Piece ScanOf(Piece item) {
        static const std::vector<std::u16string_view> quantifiers = {u"*", u"*", u"*", u"*?", u"*?", u"+", u"+?"};
        const std::u16string_view q = Pick(quantifiers);
        Piece r;
        r.kind = Piece::Kind::Repeat;
        r.min = q[0] == u'+' ? 1 : 0;
        r.max = SIZE_MAX;
        r.text = item.text + std::u16string(q);
        r.parts = {std::move(item)};
        return r;
    }

    // A run of 1 to 60 pieces: one piece repeated, or a few mixed, now and then ended by an item
    // that matches no unit of `units`.
    Piece WeightedRun(std::u16string_view units) {
        std::vector<Piece> kinds;
        for (size_t k = Chance(50) ? 1 : 2 + Below(2); k > 0; --k) kinds.push_back(RunPiece(units));
        Piece run;
        run.kind = Piece::Kind::Sequence;
        for (size_t n = 1 + Below(60); n > 0; --n) run.parts.push_back(Pick(kinds));
        if (Chance(50)) run.parts.push_back(Missing(units));
        Join(run, u"");
        return run;
    }

    // `(?:run|run|...)`: 2 to 60 alternatives, all one run or each its own, within `room` units of
    // text; with `nested`, an alternative is now and then a run followed by a group of
    // alternatives of its own.
    Piece RunAlternatives(std::u16string_view units, bool nested, size_t room) {
        const size_t count = 2 + Below(59);
        const bool copies = Chance(50);
        const Piece one = WeightedRun(units);
        Piece alternation;
        alternation.kind = Piece::Kind::Alternation;
        size_t length = 4;
        for (size_t k = 0; k < count; ++k) {
            Piece run = copies ? one : WeightedRun(units);
            if (nested && Chance(30)) {
                Piece both;
                both.kind = Piece::Kind::Sequence;
                both.parts = {run, RunAlternatives(units, false, room / 4)};
                Join(both, u"");
                if (length + both.text.size() + 1 <= room) run = std::move(both);
            }
            if (!alternation.parts.empty() && length + run.text.size() + 1 > room) break;
            length += run.text.size() + 1;
            alternation.parts.push_back(std::move(run));
        }
        return GroupOf(std::move(alternation), u"|");
    }

    // `(?:...)` around the parts of `inner` joined by `separator` (`|` for an alternation).
    static Piece GroupOf(Piece inner, std::u16string_view separator) {
        Join(inner, separator);
        Piece group;
        group.kind = Piece::Kind::Wrapper;
        group.text = u"(?:" + inner.text + u")";
        group.parts = {std::move(inner)};
        return group;
    }

    // The shape of GivingBack's patterns: a scan (`scan`), then a run (`run`), a group of
    // alternatives of runs (`alternatives`, nested or not, within a room of text) or the scan and
    // such a group repeated together; then a tail that fails (`missing`: an item the title lacks).
    template <typename MakeScan, typename MakeRun, typename MakeGroup, typename MakeMissing>
    Piece ScanThenRuns(MakeScan&& scan, MakeRun&& run, MakeGroup&& alternatives, MakeMissing&& missing) {
        groups_ = 0;
        Piece top;
        top.kind = Piece::Kind::Sequence;
        // Half the longest pattern read: most texts much longer make patterns too large for the
        // engine.
        const size_t room = Orvane::Kestrin::Patterns::kLongestPattern / 2;
        const size_t shape = Below(20);
        if (shape < 6) {
            top.parts = {scan(), run()};
        } else if (shape < 16) {
            top.parts = {scan(), alternatives(shape >= 13, room)};
        } else {
            Piece scanned = scan();
            Piece group = alternatives(Chance(30), room);
            top.parts = {RepeatedTogether(std::move(scanned), std::move(group))};
        }
        FailingTail(top, missing);
        return top;
    }

    // (?:k*(?:run|run|...))+: a scan and a group of alternatives repeated together, greedily or
    // lazily.
    Piece RepeatedTogether(Piece scan, Piece alternatives) {
        Piece inner;
        inner.kind = Piece::Kind::Sequence;
        inner.parts = {std::move(scan), std::move(alternatives)};
        Piece group = GroupOf(std::move(inner), u"");
        Piece r;
        r.kind = Piece::Kind::Repeat;
        r.min = 1;
        r.max = SIZE_MAX;
        r.text = group.text + (Chance(75) ? u"+" : u"+?");
        r.parts = {std::move(group)};
        return r;
    }

    // Ends the pattern with `!`, `(?!)`, an item the title lacks (`missing`) or nothing (the runs
    // alone fail, or the pattern matches), and joins it.
    template <typename Make>
    void FailingTail(Piece& top, Make&& missing) {
        const size_t tail = Below(20);
        if (tail < 7) {
            top.parts.push_back(ItemOf(u"!", u"!"));
        } else if (tail < 13) {
            top.parts.push_back(ZeroWidthOf(u"(?!)"));
        } else if (tail < 17) {
            top.parts.push_back(missing());
        }
        Join(top, u"");
    }

    // ---- MixedGivingBack's pieces ----

    // Whether the item matches every unit of `units`.
    static bool FitsAll(const Piece& p, std::u16string_view units) {
        for (char16_t c : units)
            if (!Fits(p, std::u16string_view(&c, 1))) return false;
        return true;
    }

    // An item that tests units on both sides of U+0100: mostly a class of one to three members
    // below U+0100 and one to three above (units, ranges, `\s`, `\w`, `\D`, written as
    // themselves or as \uXXXX), negated half the time; else `\s`, `\S` or a letter whose case
    // equivalents lie on both sides. Its examples are the units of kMixedUnits it matches.
    Piece MixedItem() {
        struct Member {
            std::u16string_view text;
            std::u16string_view matches;  // among kMixedUnits
        };
        // The long s U+017F matches only itself, s not it.
        static const std::vector<Member> low = {{u"a", u"a"}, {u"k", u"k\u212A"}, {u"_", u"_"},
                                                {u" ", u" "}, {u"s", u""},        {u"x", u""},
                                                {u"!", u""},  {u"0-9", u""},      {u"a-z", u"ak\u212A"}};
        static const std::vector<Member> high = {
            {u"\u4E2D", u"\u4E2D"}, {u"\u3000", u"\u3000"}, {u"\u212A", u"k\u212A"},      {u"\u017F", u""},
            {u"\u30A2", u""},       {u"\u0416", u""},       {u"\u4E00-\u9FFF", u"\u4E2D"}};
        static const std::vector<Member> both = {
            {u"\\s", u" \u3000"}, {u"\\w", u"ak_\u212A\u4E2D"}, {u"\\D", u"ak_ \u212A\u4E2D\u3000"}};
        static const std::vector<Member> alone = {{u"\\s", u" \u3000"},
                                                  {u"\\S", u"ak_\u212A\u4E2D"},
                                                  {u"k", u"k\u212A"},
                                                  {u"K", u"k\u212A"},
                                                  {u"\\u212a", u"k\u212A"}};
        if (Chance(20)) {
            const Member& m = Pick(alone);
            return ItemOf(m.text, m.matches);
        }
        // A member above U+00FF as itself or as \uXXXX (both ends of a range).
        const auto wide = [&](std::u16string_view text) {
            if (Chance(50)) return std::u16string(text);
            std::u16string out;
            for (char16_t c : text) out += c > 0xFF ? Hex4(c) : std::u16string(1, c);
            return out;
        };
        // Members drawn from `from` `count` times, each once at most.
        std::vector<std::pair<std::u16string, std::u16string_view>> members;
        const auto draw = [&](const std::vector<Member>& from, size_t count) {
            std::vector<const Member*> drawn;
            for (; count > 0; --count) {
                const Member& m = Pick(from);
                if (std::find(drawn.begin(), drawn.end(), &m) != drawn.end()) continue;
                drawn.push_back(&m);
                members.emplace_back(wide(m.text), m.matches);
            }
        };
        if (Chance(15)) draw(both, 1);
        draw(low, 1 + Below(3));
        draw(high, 1 + Below(3));
        for (size_t k = members.size(); k > 1; --k) std::swap(members[k - 1], members[Below(k)]);
        const bool negated = Chance(50);
        std::u16string text = negated ? u"[^" : u"[", matches;
        for (const auto& [member, matched] : members) {
            text += member;
            matches += matched;
        }
        if (negated) {
            std::u16string others;
            for (char16_t c : kMixedUnits)
                if (matches.find(c) == std::u16string::npos) others.push_back(c);
            matches = std::move(others);
        }
        return ItemOf(text + u"]", matches);
    }

    // A mixed item that matches every unit of `units`, now and then one that matches only some.
    Piece MixedFitting(std::u16string_view units) {
        Piece p;
        for (int tries = 0; tries < 60; ++tries) {
            p = MixedItem();
            if (FitsAll(p, units) || (Fits(p, units) && Chance(5))) return p;
        }
        return ItemOf(u"\\S", u"ak_\u212A\u4E2D");
    }

    // An item that matches no unit of `units`: `!`, `x`, `s` or a mixed item.
    Piece MixedMissing(std::u16string_view units) {
        static const std::vector<std::u16string_view> letters = {u"!", u"x", u"s"};
        if (Chance(40)) {
            const std::u16string_view letter = Pick(letters);
            return ItemOf(letter, letter);
        }
        for (int tries = 0; tries < 60; ++tries) {
            Piece p = MixedItem();
            if (!Fits(p, units)) return p;
        }
        return ItemOf(u"!", u"!");
    }

    // A run of 5 to 50 mixed items that match the units (mostly one item repeated, else two or
    // three mixed), then `end` where it is not empty.
    Piece MixedRun(std::u16string_view units, Piece end) {
        std::vector<Piece> kinds;
        for (size_t k = Chance(70) ? 1 : 2 + Below(2); k > 0; --k) kinds.push_back(MixedFitting(units));
        Piece run;
        run.kind = Piece::Kind::Sequence;
        for (size_t n = 5 + Below(46); n > 0; --n) run.parts.push_back(Pick(kinds));
        if (!end.text.empty()) run.parts.push_back(std::move(end));
        Join(run, u"");
        return run;
    }

    // `(?:run|run|...)`: 2 to 60 alternatives within `room` units of text, all one run or each its
    // own, each ended by one of two items that fail in turn (`!` and `x`, say).
    Piece MixedAlternatives(std::u16string_view units, size_t room) {
        const size_t count = 2 + Below(59);
        const bool copies = Chance(50);
        const Piece ends[2] = {MixedMissing(units), MixedMissing(units)};
        const Piece one = MixedRun(units, Piece{});
        Piece alternation;
        alternation.kind = Piece::Kind::Alternation;
        size_t length = 4;
        for (size_t k = 0; k < count; ++k) {
            Piece run;
            run.kind = Piece::Kind::Sequence;
            run.parts = {copies ? one : MixedRun(units, Piece{}), ends[k % 2]};
            Join(run, u"");
            if (!alternation.parts.empty() && length + run.text.size() + 1 > room) break;
            length += run.text.size() + 1;
            alternation.parts.push_back(std::move(run));
        }
        return GroupOf(std::move(alternation), u"|");
    }

    std::mt19937 rng_;
    int groups_ = 0;
    bool largeCount_ = false;  // the pattern holds a large count (LargeCount)
};

}  // namespace KestrinTest
