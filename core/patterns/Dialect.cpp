// Translation of the library's pattern dialect into PCRE2 syntax. The translator reads a
// pattern once: it writes the PCRE2 text, hands each piece to the required-text analysis
// (RequiredTexts.h) and records how the capturing groups nest.
//
// Patterns are compiled for PCRE2's 16-bit library in code-unit mode (no UTF), so a title is
// matched unit by unit exactly as it is stored, lone surrogates included. Case-insensitive
// matching is done here rather than by the engine: every cased letter becomes the set of its
// case equivalents (CaseFolding.h), which is precisely the dialect's rule and keeps PCRE2's own
// case folding rules out.
#include "core/patterns/Dialect.h"

#include <unicode/uchar.h>
#include <unicode/uniset.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/Errors.h"
#include "core/Text.h"
#include "core/patterns/CaseFolding.h"
#include "core/patterns/RequiredTexts.h"
#include "core/patterns/Utilities.h"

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

using Text::HexValue;
bool IsAsciiLetter(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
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

// Class members that accept `c` under case-insensitive matching.
void AppendCaseMembers(std::u16string& out, char32_t c) {
    for (char16_t m : CaseEquivalents(static_cast<char16_t>(c))) AppendCodePoint(out, m);
}

// A literal character: itself, or the class of its case equivalents.
void AppendLiteral(std::u16string& out, char32_t c) {
    const auto equivalents = CaseEquivalents(static_cast<char16_t>(c));
    if (equivalents.size() == 1) {
        AppendCodePoint(out, equivalents.front());
        return;
    }
    out.push_back(u'[');
    for (char16_t m : equivalents) AppendCodePoint(out, m);
    out.push_back(u']');
}

// Range members lo-hi and the characters outside it that are case equivalents of one inside.
void AppendRangeMembers(std::u16string& out, char32_t lo, char32_t hi) {
    AppendCodePoint(out, lo);
    out += u"-";
    AppendCodePoint(out, hi);
    for (char16_t m : CaseEquivalentsOutside(static_cast<char16_t>(lo), static_cast<char16_t>(hi)))
        AppendCodePoint(out, m);
}

class Translator {
public:
    Translator(std::u16string_view text, TranslationForm form) : p_(text), metered_(form == TranslationForm::Metered) {
        if (metered_) {
            charges_.push_back(ChargeRule{});  // the plain step, number 0
            out_ += kCallout;
        }
    }

    Translation Run() {
        while (i_ < p_.size()) {
            char16_t c = p_[i_];
            // The callout after a repetition of variable length follows its lazy or possessive mark.
            if (dueRule_ && !(afterQuantifier_ && (c == u'?' || c == u'+'))) EmitDueCallout();
            if (metered_ && !QuantifierAt(i_)) EndOfUnquantifiedPiece();
            const size_t pieceStart = out_.size();
            bool quantifier = false;
            bool item = false;  // the piece is one item (a character, class or property)
            switch (c) {
                case u'\\':
                    item = Escape();
                    break;
                case u'[':
                    Class();
                    item = true;
                    break;
                case u']':
                    out_ += u"\\]";
                    ++i_;
                    analysis_.Literal(u']');
                    item = true;
                    break;
                case u'(':
                    Group();
                    break;
                case u'{':
                    quantifier = Braces();
                    item = !quantifier;
                    break;
                case u'|':
                    out_.push_back(c);
                    ++i_;
                    analysis_.Alternative();
                    // The engine comes back here when the alternatives before fail.
                    if (metered_) EmitCallout(ChargeRule{});
                    break;
                case u')':
                    out_.push_back(c);
                    ++i_;
                    CloseGroup();
                    break;
                case u'*':
                case u'+':
                case u'?':
                    if (!afterQuantifier_) {
                        quantifiedGroup_ = pieceIsGroup_;
                        BeforeQuantifier(c == u'+' ? 1 : 0, c != u'?');
                    } else if (c == u'+' && quantifiedGroup_) {
                        PossessiveGroup();  // a group repeated possessively
                        ++i_;
                        break;
                    }
                    out_.push_back(c);
                    ++i_;
                    // After a quantifier, ? makes it lazy and + possessive; neither changes
                    // what the repeated piece must contain.
                    if (!afterQuantifier_) {
                        analysis_.Repeat(c == u'+' ? 1 : 0, c == u'?' ? 1 : SIZE_MAX);
                        CalloutAfterPiece();
                        if (c != u'?' && GivesNothingBack(i_ - 1)) out_.push_back(u'+');
                    }
                    quantifier = !afterQuantifier_;
                    break;
                case u'.':
                    out_.push_back(c);
                    ++i_;
                    analysis_.AnyText();
                    item = true;
                    break;
                case u'^':
                case u'$':
                    out_.push_back(c);
                    ++i_;
                    analysis_.Empty();
                    break;
                default:
                    AppendLiteral(out_, c);
                    ++i_;
                    analysis_.Literal(c);
                    item = true;
                    break;
            }
            afterQuantifier_ = quantifier;
            itemStart_ = item ? pieceStart : std::u16string::npos;
            // The piece that a quantifier after it repeats: where its text starts, or none after
            // a group (whose repetitions pass the callouts inside it) or an alternative.
            if (c == u')' || c == u'|') {
                pieceStart_ = std::u16string::npos;
                pieceIsGroup_ = c == u')';
            } else if (!quantifier && !(c == u'?' || c == u'+' || c == u'*')) {
                pieceStart_ = pieceStart;
                pieceIsGroup_ = false;
            }
        }
        if (dueRule_) EmitDueCallout();
        if (metered_) EndOfUnquantifiedPiece();
        // Groups left open are closed by the analysis; the engine refuses the pattern.
        RequiredTexts texts = analysis_.Finish();
        Translation t;
        t.Pcre = std::move(out_);
        t.Required = std::move(texts.Required);
        t.Hint = std::move(texts.Hint);
        t.EnclosingGroup = std::move(enclosing_);
        t.AtomicGroup = atomicGroup_;
        t.Charges = std::move(charges_);
        return t;
    }

private:
    // Whether the greedy repetition (* or +) whose quantifier stands at `at` can be written
    // possessive: it repeats \s or \d, and every match goes on after it with a character that
    // the repeated item does not match, having passed only optional pieces that cannot start
    // with such a character either. Then giving back any of the run leaves a character there
    // that nothing after it can take, so no match is lost, and the matches, and the order in
    // which they are tried, stay the same. The engine makes such repetitions possessive itself
    // only where it can compare the two classes, which it cannot for our white-space class
    // (it holds units above U+00FF) or the digit property against an optional group. Without
    // it, a lazy field before \s*\d (a title before its episode number) backtracks through a
    // whole run of white space, and a title field that ends in digits before its episode
    // number backtracks through the digits, for every length of the field: matching grows with
    // the square of the run.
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
        size_t j = at;
        for (size_t depth = groups_.size();;) {
            const Walk walk = Sequence(j, item);
            if (walk == Walk::Required) return true;
            if (walk == Walk::Unknown || j >= p_.size() || depth == 0) return false;
            // The alternative ends: the match goes on after the group that holds it, unless
            // that group is a look-around or repeated (a repetition could start it again).
            while (j < p_.size() && p_[j] == u'|') j = AlternativeEnd(j + 1);
            if (j >= p_.size()) return false;
            const std::u16string_view open = p_.substr(groups_[--depth].open, 4);
            if (open.substr(0, 3) == u"(?=" || open.substr(0, 3) == u"(?!" || open == u"(?<=" || open == u"(?<!")
                return false;
            ++j;  // the group's )
            if (Quantifier(j).present) return false;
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
            const int h = HexValue(p_[at + 2 + k]);
            if (h < 0) return std::u16string_view::npos;
            value = static_cast<char16_t>(value * 16 + h);
        }
        return 2 + digits;
    }

    // Walks the pieces of one alternative from `j` until it ends (| or ) or the end of the
    // text, where `j` is left) or a required piece excludes the item.
    Walk Sequence(size_t& j, Repeated item) const {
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
                    const Walk inner = Sequence(j, item);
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
                    if (simple < 0 || !LiteralExcludes(static_cast<char16_t>(simple), item))
                        return Walk::Unknown;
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
            if (m.kind != 0 ? (m.kind == u's') == (item == Repeated::Space)
                            : m.lo == m.hi ? !LiteralExcludes(m.lo, item) : !RangeExcludes(m.lo, m.hi, item))
                return false;
        }
        return true;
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

    void OpenGroup(size_t open, bool zeroWidth, bool capture) {
        groups_.push_back({open, groupStart_, out_.size(), scans_, capture});
        if (capture) {
            enclosing_.push_back(openCaptures_.empty() ? 0 : openCaptures_.back());
            openCaptures_.push_back(static_cast<int>(enclosing_.size()) - 1);
        }
        analysis_.OpenGroup(zeroWidth);
    }
    void CloseGroup() {
        if (groups_.empty()) return;  // a stray ')': the engine refuses the pattern
        const OpenGroupState group = groups_.back();
        groups_.pop_back();
        if (metered_ && p_.substr(group.open, 3) == u"(?>") out_.push_back(u')');
        closed_ = {group.start, group.body, metered_ && IsLookAround(group.open)};
        if (metered_ && closed_.lookAround && scans_ != group.scans) {
            // A look-behind steps back before its body scans forward again, and what a
            // look-ahead scanned is scanned again after it: where the body holds a repetition,
            // callouts at its start and after it make the charge count those scans from where
            // they start. (Other bodies test a bounded number of units.)
            out_.insert(closed_.body, kCallout);
            lookAroundDue_ = true;
        }
        if (group.captures && !openCaptures_.empty()) openCaptures_.pop_back();
        analysis_.CloseGroup();
    }

    // \uXXXX and \xHH give a code unit; returns false when the escape is not one of them.
    bool NumericEscape(char32_t& value) {
        char16_t unit = 0;
        const size_t length = HexEscapeAt(i_, unit);
        if (length == 0) return false;
        if (length == std::u16string_view::npos) Unsupported(p_, i_);
        value = unit;
        i_ += length;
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

    // \p{Name} or \P{Name}. A negated property stands in a class of its own: the engine's
    // auto-possessification takes a repeated negated property followed by another for two
    // that share no character, and makes the repeat possessive (\P{L}*\P{P} then misses " ",
    // \D*\P{Lu} misses " a"); in a class it compares them rightly.
    void CopyProperty() {
        size_t close = p_.find(u'}', i_);
        if (i_ + 2 >= p_.size() || p_[i_ + 2] != u'{' || close == std::u16string_view::npos) Unsupported(p_, i_);
        const bool negated = p_[i_ + 1] == u'P';
        if (negated) out_ += u"[";
        out_.append(p_.substr(i_, close + 1 - i_));
        if (negated) out_ += u"]";
        i_ = close + 1;
    }

    // Writes an escape; true when it is one item (a character, class or property), false for
    // an assertion.
    bool Escape() {
        if (i_ + 1 >= p_.size()) Unsupported(p_, i_);
        char16_t e = p_[i_ + 1];
        char32_t value;
        if (NumericEscape(value)) {
            AppendLiteral(out_, value);
            analysis_.Literal(static_cast<char16_t>(value));
            return true;
        }
        // What the escape stands for in the analysis: a piece of many texts unless said below.
        enum class Piece { Any, Empty, Literal } piece = Piece::Any;
        char16_t literal = 0;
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
                out_ += u"[\\P{Nd}]";  // in a class: see CopyProperty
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
                piece = Piece::Empty;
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
                piece = Piece::Empty;
                break;
            case u'p':
            case u'P':
                CopyProperty();
                analysis_.AnyText();
                return true;
            case u'A':
            case u'z':
            case u'G':
                out_.append(p_.substr(i_, 2));
                piece = Piece::Empty;
                break;
            case u'Z':
                out_ += u"(?=\\n?\\z)";
                piece = Piece::Empty;
                break;
            default: {
                // Back-references are outside the dialect: the two engines number groups
                // differently (named groups come after the unnamed ones in the dialect) and a
                // back-reference would compare case-sensitively here, so \1 is refused rather
                // than translated into something that matches other titles.
                int simple = SimpleEscape(e);
                if (simple < 0) Unsupported(p_, i_);
                AppendLiteral(out_, static_cast<char32_t>(simple));
                piece = Piece::Literal;
                literal = static_cast<char16_t>(simple);
                break;
            }
        }
        i_ += 2;
        if (piece == Piece::Literal)
            analysis_.Literal(literal);
        else if (piece == Piece::Empty)
            analysis_.Empty();
        else
            analysis_.AnyText();
        return piece != Piece::Empty;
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
        // A class of single characters only is, for the analysis, a choice of texts.
        bool listed = !negated;
        std::u16string members;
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
                listed = false;
                continue;
            }
            // A range lo-hi, unless the hyphen ends the class.
            if (i_ + 1 < p_.size() && p_[i_] == u'-' && p_[i_ + 1] != u']') {
                if (p_[i_ + 1] == u'[') Unsupported(p_, i_);  // class subtraction
                ++i_;
                char32_t hi;
                if (!ClassAtom(hi, escapeText) || hi < lo) Unsupported(p_, i_);
                AppendRangeMembers(out_, lo, hi);
                listed = false;
            } else {
                AppendCaseMembers(out_, lo);
                members.push_back(static_cast<char16_t>(lo));
            }
        }
        out_ += u"]";
        if (listed)
            analysis_.Class(members);
        else
            analysis_.AnyText();
    }

    void Group() {
        const size_t open = i_;
        groupStart_ = out_.size();
        out_ += u"(";
        ++i_;
        if (i_ >= p_.size() || p_[i_] != u'?') {
            OpenGroup(open, false, true);
            return;
        }
        // Group headers are copied verbatim so that group names keep their letters.
        char16_t k = i_ + 1 < p_.size() ? p_[i_ + 1] : 0;
        if (k == u':' || k == u'=' || k == u'!' || k == u'>') {
            // In the metered form an atomic group stands inside a group of its own: repeated
            // directly, one that can match nothing passes its callouts once more per position
            // under the machine code than under the interpreter, and so would be charged more.
            if (k == u'>') atomicGroup_ = true;
            if (metered_ && k == u'>') out_ += u"?:(";
            out_.append(p_.substr(i_, 2));
            i_ += 2;
            OpenGroup(open, k == u'=' || k == u'!', false);
            return;
        }
        if (k == u'<' || k == u'\'') {
            char16_t n = i_ + 2 < p_.size() ? p_[i_ + 2] : 0;
            if (k == u'<' && (n == u'=' || n == u'!')) {
                out_.append(p_.substr(i_, 3));
                i_ += 3;
                OpenGroup(open, true, false);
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
            OpenGroup(open, false, true);
            return;
        }
        Unsupported(p_, i_);  // inline options, conditionals and the like
    }

    // A counted repetition {n}, {n,} or {n,m} (true); any other brace is a literal.
    bool Braces() {
        if (const auto counted = CountedRepeatAt(i_)) {
            quantifiedGroup_ = pieceIsGroup_;
            BeforeQuantifier(counted->min, counted->max > 1);
            out_.append(p_.substr(i_, counted->end - i_));
            i_ = counted->end;
            analysis_.Repeat(counted->min, counted->max);
            CalloutAfterPiece();
            return true;
        }
        AppendLiteral(out_, u'{');
        ++i_;
        analysis_.Literal(u'{');
        return false;
    }

    std::u16string_view p_;
    size_t i_ = 0;
    std::u16string out_;
    RequiredTextAnalysis analysis_;
    bool afterQuantifier_ = false;
    static constexpr std::u16string_view kCallout = u"(?C)";
    const bool metered_;
    // The callout due after a quantified piece (metered form), written once its lazy or
    // possessive mark, if any, is copied.
    std::optional<ChargeRule> dueRule_;
    // The callout due after a look-around whose body holds callouts (metered form), unless a
    // quantifier follows, whose own callout stands there.
    bool lookAroundDue_ = false;
    std::vector<ChargeRule> charges_;  // Translation::Charges: the metered form's
    size_t scans_ = 0;  // the quantified pieces read so far: each may scan the title
    size_t pieceStart_ = std::u16string::npos;  // where the text of the last piece starts in out_
    size_t itemStart_ = std::u16string::npos;   // the same when that piece is one item
    bool pieceIsGroup_ = false;     // the last piece is a group
    bool quantifiedGroup_ = false;  // the piece the last quantifier repeats is a group
    bool atomicGroup_ = false;      // Translation::AtomicGroup
    // The group closed last: where its text and its body start in out_, and whether it is a
    // look-around.
    struct ClosedGroup {
        size_t start = 0, body = 0;
        bool lookAround = false;
    } closed_;

    bool IsLookAround(size_t open) const {
        const std::u16string_view head = p_.substr(open, 4);
        return head.substr(0, 3) == u"(?=" || head.substr(0, 3) == u"(?!" || head == u"(?<=" || head == u"(?<!";
    }

    // Whether a quantifier starts at `at`.
    bool QuantifierAt(size_t at) const {
        if (at >= p_.size()) return false;
        const char16_t c = p_[at];
        return c == u'*' || c == u'+' || c == u'?' || (c == u'{' && CountedRepeatAt(at));
    }

    // The metered form's callouts around the piece that a quantifier with minimum `min` is about
    // to repeat; `repeats` when it may repeat the piece more than once.
    void BeforeQuantifier(size_t min, bool repeats) {
        if (!metered_) return;
        lookAroundDue_ = false;  // the quantifier's own callout follows the look-around
        if (itemStart_ != std::u16string::npos) {
            PayAhead(std::max<size_t>(min, 1));
            return;
        }
        if (!pieceIsGroup_) return;
        if (closed_.lookAround) {
            // Repeated directly, a look-around passes the callout after it once more per start
            // under the interpreter than under the machine code; in a group of its own it does not.
            out_.insert(closed_.start, u"(?:");
            out_ += u")";
            closed_.body = closed_.start + 3;
            closed_.lookAround = false;
        }
        // Every pass of a repeated group passes a callout: the engine goes through the group's
        // items once per pass (and writes a counted group out once per copy).
        if (repeats) out_.insert(closed_.body, kCallout);
    }

    // Before the item that ends out_ and must be tested against `tests` units: a callout that
    // pays for those tests, where they may cost more than kUnpaidTestsAllowed.
    void PayAhead(size_t tests) {
        const ScanCost cost = ItemCost(std::u16string_view(out_).substr(itemStart_));
        const uint64_t worst = std::min<uint64_t>(tests, Utilities::MaxTitleLength) * cost.other;
        if (worst <= kUnpaidTestsAllowed) return;
        ChargeRule rule;
        rule.prepaid = static_cast<uint32_t>(std::min<size_t>(tests, UINT32_MAX));
        rule.prepaidCost = cost.other;
        const std::u16string callout = CalloutText(rule);
        out_.insert(itemStart_, callout);
        itemStart_ += callout.size();
        pieceStart_ = itemStart_;
    }

    // The next piece is no quantifier: a costly item before it is tested once, a look-around
    // before it is followed by its callout.
    void EndOfUnquantifiedPiece() {
        if (itemStart_ != std::u16string::npos) {
            PayAhead(1);
            itemStart_ = std::u16string::npos;
        }
        if (lookAroundDue_) EmitCallout(ChargeRule{});
        lookAroundDue_ = false;
    }

    // A group repeated possessively, (...)*+, is written as the atomic group of its greedy
    // repetition, (?>(...)*): the same matches, but the engine's machine code reports a capture
    // of the possessive form made at a start position that failed ((?<t>b)*+\d+ on "b 00"
    // matches "00" and reports t = "b"), and of the atomic form only captures of the match.
    void PossessiveGroup() {
        // A quantifier after the possessive mark repeats nothing, which the engine refuses; the
        // atomic group could be repeated, so it is refused here.
        if (QuantifierAt(i_ + 1)) Unsupported(p_, i_ + 1);
        atomicGroup_ = true;
        out_.insert(closed_.start, metered_ ? u"(?:(?>" : u"(?>");
        if (dueRule_) EmitDueCallout();
        out_ += metered_ ? u"))" : u")";
    }

    // Sets the callout due after the quantifier just read: it weighs the move by what the
    // repeated item costs per unit; after a group, by 1.
    void CalloutAfterPiece() {
        if (!metered_) return;
        ++scans_;
        ChargeRule rule;
        if (itemStart_ != std::u16string::npos) rule.moved = ItemCost(std::u16string_view(out_).substr(itemStart_));
        dueRule_ = rule;
        itemStart_ = std::u16string::npos;
    }
    void EmitDueCallout() {
        EmitCallout(*dueRule_);
        dueRule_.reset();
    }
    void EmitCallout(const ChargeRule& rule) { out_ += CalloutText(rule); }
    // The callout of a rule: (?C) for the plain step, (?Cn) for the rule numbered n.
    std::u16string CalloutText(const ChargeRule& rule) {
        size_t n = std::find(charges_.begin(), charges_.end(), rule) - charges_.begin();
        if (n == charges_.size()) {
            if (n > 255)
                throw KestrinError("Invalid pattern '" + Text::ToUtf8(p_) +
                                   "': it needs more than 255 different charges to bound its work");
            charges_.push_back(rule);
        }
        if (n == 0) return std::u16string(kCallout);
        return u"(?C" + Text::FromUtf8(std::to_string(n)) + u")";
    }
    std::vector<int> enclosing_{0};    // group 0, the whole match, has no enclosing group
    std::vector<int> openCaptures_;    // the capturing groups open, innermost last
    // A group open at the place read.
    struct OpenGroupState {
        size_t open;    // where its ( stands in the pattern
        size_t start;   // where its text starts in out_
        size_t body;    // where its body starts in out_
        size_t scans;   // scans_ where it opened
        bool captures;  // it is a capturing group
    };
    std::vector<OpenGroupState> groups_;  // innermost last
    size_t groupStart_ = 0;               // where the text of the group being opened starts
};

}  // namespace

Translation Translate(std::u16string_view dialect, TranslationForm form) {
    return Translator(dialect, form).Run();
}

}  // namespace Orvane::Kestrin::Patterns
