// The proof that a greedy run of white space or digits gives nothing back (PossessiveRuns.h):
// a walk over the pattern text after the run.
#include "core/patterns/PossessiveRuns.h"

#include <unicode/uchar.h>
#include <unicode/uniset.h>

#include <algorithm>
#include <optional>
#include <span>
#include <vector>

#include "core/Text.h"
#include "core/patterns/CaseFolding.h"
#include "core/patterns/Dialect.h"

namespace Orvane::Kestrin::Patterns {
namespace {

class RunProof : public DialectReader {
public:
    RunProof(std::u16string_view text, std::span<const OpenGroupState> groups, RunProofNotes& notes)
        : DialectReader(text), groups_(groups), notes_(notes) {}

    // See PossessiveRuns.h.
    bool GivesNothingBack(size_t at) const {
        if (at < 2 || p_[at - 2] != u'\\') return false;
        size_t backslashes = 0;
        for (size_t k = at - 1; k > 0 && p_[k - 1] == u'\\'; --k) ++backslashes;
        if (backslashes % 2 == 0) return false;  // a literal backslash, then the letter
        const char16_t item = p_[at - 1];
        if (item != u's' && item != u'd') return false;
        const size_t next = at + 1;
        if (next < p_.size() && (p_[next] == u'?' || p_[next] == u'+')) return false;  // lazy, possessive
        return FollowersExclude(next, item == u's' ? Repeated::Space : Repeated::Digit);
    }

    enum class Repeated { Space, Digit };
    // Whether a unit may be matched by the repeated item. White space is the White_Space
    // property, as \s is translated. Digits are judged by ICU's categories, with unassigned
    // units counted as digits, so that an engine built on a later Unicode version than ICU is
    // still judged safely.
    static bool MayRepeat(char16_t c, Repeated item) {
        if (item == Repeated::Space) return Text::IsWhiteSpace(c);
        const int8_t type = u_charType(c);
        return type == U_DECIMAL_DIGIT_NUMBER || type == U_UNASSIGNED;
    }
    // A literal character, with its case equivalents.
    static bool LiteralExcludes(char16_t c, Repeated item) {
        for (char16_t m : CaseEquivalents(c))
            if (MayRepeat(m, item)) return false;
        return true;
    }
    // A range of a class, with the case equivalents of its members outside it. Digits are looked
    // for unit by unit, so a wide range is taken to hold one (this is only a proof that may fail;
    // translation must stay cheap); white space is looked up in ICU's set at once.
    static bool RangeExcludes(char16_t lo, char16_t hi, Repeated item) {
        if (item == Repeated::Space) {
            UErrorCode status = U_ZERO_ERROR;
            const USet* spaces = u_getBinaryPropertySet(UCHAR_WHITE_SPACE, &status);
            if (U_FAILURE(status) || !icu::UnicodeSet::fromUSet(spaces)->containsNone(lo, hi)) return false;
        } else {
            if (hi - lo > 256) return false;
            for (char32_t c = lo; c <= hi; ++c)
                if (MayRepeat(static_cast<char16_t>(c), item)) return false;
        }
        for (char16_t m : CaseEquivalentsOutside(lo, hi))
            if (MayRepeat(m, item)) return false;
        return true;
    }

    // How a walk over a sequence of pieces ended: at a piece that every match must take (all
    // pieces up to it exclude the repeated item), at the end of the sequence with every piece
    // optional, or at a piece that may take the repeated item or that the walk does not judge.
    enum class Walk { Required, Open, Unknown };

    // Whether every match goes on at `at` as GivesNothingBack requires.
    bool FollowersExclude(size_t at, Repeated item) const {
        const bool space = item == Repeated::Space;
        // The places right after a group's ) that the walk went on from, once it has passed over
        // other alternatives of a group: what it finds holds for every run that goes on from
        // there, such as the runs that end the group's other alternatives.
        std::vector<size_t> passed;
        bool overAlternatives = false;
        const auto ended = [&](bool excludes) {
            for (const size_t k : passed) notes_.Learn(k, space, excludes);
            return excludes;
        };
        size_t j = at;
        for (size_t depth = groups_.size();;) {
            const Walk walk = Sequence(j, item);
            if (walk == Walk::Required) return ended(true);
            if (walk == Walk::Unknown || j >= p_.size() || depth == 0) return ended(false);
            // The alternative ends: the match goes on after the group that holds it, unless
            // that group is a look-around or repeated (a repetition could start it again). The
            // group's other alternatives are passed over at once: reading them for every run in
            // the group would take the square of the group's length.
            const OpenGroupState& group = groups_[--depth];
            if (p_[j] == u'|') {
                j = notes_.CloseOf(group.open);
                overAlternatives = true;
            }
            if (j >= p_.size()) return ended(false);
            if (IsLookAround(group.open)) return ended(false);
            ++j;  // the group's )
            if (Quantifier(j).present) return ended(false);
            if (!overAlternatives) continue;
            if (const std::optional<bool> known = notes_.After(j, space)) return ended(*known);
            passed.push_back(j);
        }
    }

    struct Quantified {
        bool present = false;
        bool optional = false;
        size_t end = 0;  // after the quantifier and its lazy or possessive mark
    };
    // The quantifier that stands at `at`, if any.
    Quantified Quantifier(size_t at) const {
        Quantified q{false, false, at};
        if (at >= p_.size()) return q;
        const char16_t c = p_[at];
        if (c == u'*' || c == u'?' || c == u'+') {
            q = {true, c != u'+', at + 1};
        } else if (const auto counted = CountedRepeatAt(at)) {
            q = {true, counted->min == 0, counted->end};
        } else {
            return q;
        }
        if (q.end < p_.size() && (p_[q.end] == u'?' || p_[q.end] == u'+')) ++q.end;
        return q;
    }

    // Walks the pieces of one alternative from `j` until it ends (| or ) or the end of the
    // text, where `j` is left) or a required piece excludes the item.
    // `nesting` counts the groups the walk has entered: the walk gives up past the nesting the
    // translation takes, which also bounds its recursion on a text that nests deeper.
    Walk Sequence(size_t& j, Repeated item, size_t nesting = 0) const {
        if (nesting > kDeepestNesting) return Walk::Unknown;
        while (j < p_.size() && p_[j] != u'|' && p_[j] != u')') {
            bool nullable = false;
            const char16_t c = p_[j];
            if (c == u'(') {
                const std::u16string_view head = p_.substr(j, 3);
                if (head == u"(?:" || head == u"(?>") {
                    j += 3;
                } else if (head.size() == 3 && head[1] == u'?' && head[2] == u'<' && j + 3 < p_.size() &&
                           p_[j + 3] != u'=' && p_[j + 3] != u'!') {
                    const size_t close = p_.find(u'>', j + 3);
                    if (close == std::u16string_view::npos) return Walk::Unknown;
                    j = close + 1;
                } else if (head.size() >= 2 && head[1] != u'?') {
                    j += 1;
                } else {
                    return Walk::Unknown;  // a look-around or a construct the translation refuses
                }
                // Every alternative must exclude the item up to its first required piece.
                for (;;) {
                    const Walk inner = Sequence(j, item, nesting + 1);
                    if (inner == Walk::Unknown) return Walk::Unknown;
                    if (inner == Walk::Required) {
                        j = AlternativeEnd(j);
                    } else {
                        nullable = true;
                    }
                    if (j >= p_.size()) return Walk::Unknown;
                    if (p_[j] == u')') break;
                    ++j;  // |
                }
                ++j;  // )
            } else if (c == u'[') {
                if (!ClassExcludes(j, item)) return Walk::Unknown;
                j = ClassEnd(j);
            } else if (c == u'\\') {
                if (j + 1 >= p_.size()) return Walk::Unknown;
                const char16_t e = p_[j + 1];
                char16_t value = 0;
                if (const size_t length = HexEscapeAt(j, value); length != 0) {
                    if (length == std::u16string_view::npos || !LiteralExcludes(value, item)) return Walk::Unknown;
                    j += length;
                } else if (e == u's' || e == u'd') {
                    if ((e == u's') == (item == Repeated::Space)) return Walk::Unknown;
                    j += 2;
                } else {
                    const int simple = SimpleEscape(e);
                    if (simple < 0 || !LiteralExcludes(static_cast<char16_t>(simple), item)) return Walk::Unknown;
                    j += 2;
                }
            } else if (c == u'.' || c == u'^' || c == u'$' || c == u'{' || c == u'*' || c == u'+' || c == u'?') {
                return Walk::Unknown;
            } else {
                if (!LiteralExcludes(c, item)) return Walk::Unknown;
                j += 1;
            }
            const Quantified q = Quantifier(j);
            if (q.present) j = q.end;
            if (!nullable && !(q.present && q.optional)) return Walk::Required;
        }
        return Walk::Open;
    }

    // Whether no member of the class that opens at `at` may match the repeated item: a class
    // of characters, ranges and \s or \d, not negated.
    bool ClassExcludes(size_t at, Repeated item) const {
        const size_t end = ClassEnd(at);
        if (end > p_.size() || p_[end - 1] != u']') return false;
        size_t k = at + 1;
        if (k < end && p_[k] == u'^') return false;
        // One member: a code unit (true), or \s or \d (false, with `kind` set); null when the
        // member is anything else.
        auto member = [&](char16_t& value, char16_t& kind) -> std::optional<bool> {
            if (p_[k] != u'\\') {
                value = p_[k++];
                return true;
            }
            if (k + 1 >= end) return std::nullopt;
            const char16_t e = p_[k + 1];
            if (const size_t length = HexEscapeAt(k, value); length != 0) {
                if (length == std::u16string_view::npos || k + length >= end) return std::nullopt;
                k += length;
                return true;
            }
            if (e == u's' || e == u'd') {
                kind = e;
                k += 2;
                return false;
            }
            const int simple = e == u'b' ? 0x08 : SimpleEscape(e);
            if (simple < 0) return std::nullopt;
            value = static_cast<char16_t>(simple);
            k += 2;
            return true;
        };
        // The members are read first, so that a member the proof does not judge ends it before
        // any range is looked through.
        struct Member {
            char16_t lo, hi, kind;  // a range of units, or \s or \d (kind set)
        };
        std::vector<Member> members;
        for (bool first = true; k < end - 1; first = false) {
            if (!first && p_[k] == u'[') return false;
            char16_t lo = 0, kind = 0;
            const auto unit = member(lo, kind);
            if (!unit) return false;
            if (!*unit) {
                members.push_back({0, 0, kind});
                continue;
            }
            char16_t hi = lo;
            if (k + 1 < end - 1 && p_[k] == u'-') {
                ++k;
                const auto upper = member(hi, kind);
                if (!upper || !*upper || hi < lo) return false;
            }
            members.push_back({lo, hi, 0});
        }
        for (const Member& m : members) {
            if (m.kind != 0    ? (m.kind == u's') == (item == Repeated::Space)
                : m.lo == m.hi ? !LiteralExcludes(m.lo, item)
                               : !RangeExcludes(m.lo, m.hi, item))
                return false;
        }
        return true;
    }

private:
    std::span<const OpenGroupState> groups_;  // the groups open at the run, innermost last
    RunProofNotes& notes_;
};

}  // namespace

size_t RunProofNotes::CloseOf(size_t open) {
    if (!read_) {
        spans_ = ReadGroups();
        read_ = true;
    }
    const auto span = std::lower_bound(spans_.begin(), spans_.end(), open,
                                       [](const GroupSpan& g, size_t at) { return g.open < at; });
    return span != spans_.end() && span->open == open ? span->close : std::u16string_view::npos;
}

std::optional<bool> RunProofNotes::After(size_t at, bool space) const {
    const size_t k = 2 * at + space;
    if (k >= after_.size() || after_[k] == 0) return std::nullopt;
    return after_[k] == 1;
}

void RunProofNotes::Learn(size_t at, bool space, bool excludes) {
    if (after_.empty()) after_.resize(2 * (p_.size() + 1));
    after_[2 * at + space] = excludes ? 1 : 2;
}

bool GivesNothingBack(std::u16string_view pattern, size_t at, std::span<const OpenGroupState> openGroups,
                      RunProofNotes& notes) {
    return RunProof(pattern, openGroups, notes).GivesNothingBack(at);
}

}  // namespace Orvane::Kestrin::Patterns
