// Translation of the library's pattern dialect into PCRE2 syntax. The translator reads a
// pattern once: it writes the PCRE2 text, hands each piece to the required-text analysis
// (RequiredTexts.h), asks whether a run of white space or digits may be written possessive
// (PossessiveRuns.h), tells the metered form's callouts of each piece (MeteredForm.h) and
// records how the capturing groups nest.
//
// Patterns are compiled for PCRE2's 16-bit library in code-unit mode (no UTF), so a title is
// matched unit by unit exactly as it is stored, lone surrogates included. Case-insensitive
// matching is done here rather than by the engine: every cased letter becomes the set of its
// case equivalents (CaseFolding.h), which is precisely the dialect's rule and keeps PCRE2's own
// case folding rules out.
#include "core/patterns/Dialect.h"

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
#include "core/patterns/DialectReader.h"
#include "core/patterns/Insertions.h"
#include "core/patterns/MeteredForm.h"
#include "core/patterns/PossessiveRuns.h"
#include "core/patterns/RequiredTexts.h"
#include "core/patterns/Utilities.h"

namespace Orvane::Kestrin::Patterns {
namespace {

using namespace std::string_view_literals;

// The White_Space set, as class members (non-ASCII members stand for themselves; the pattern
// texts are compiled in code-unit mode). Kept short: \s is in most patterns, and compiling
// the translated text is a good part of start-up.
constexpr std::u16string_view kWhiteSpaceMembers =
    u"\\t-\\r\\ \u0085\u00A0\u1680\u2000-\u200A\u2028\u2029\u202F\u205F\u3000";
// Word characters: letters, non-spacing marks, decimal digits and connector punctuation.
constexpr std::u16string_view kWordMembers = u"\\p{L}\\p{Mn}\\p{Nd}\\p{Pc}";
// Word-boundary characters also count the zero-width joiner and non-joiner.
constexpr std::u16string_view kBoundaryWordClass = u"[\\p{L}\\p{Mn}\\p{Nd}\\p{Pc}\\x{200C}\\x{200D}]";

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

// The longest pattern text whose required texts are worked out. On a long run of optional
// letters (a?a?a?...) the texts the analysis keeps grow with every piece, and each piece costs it
// tens of thousands of steps, most of the time of building a long pattern; a longer text finds
// no required text, and is searched without the prefilter's help. The library's own patterns
// have at most a few hundred units.
constexpr size_t kLongestAnalysed = 8192;

class Translator : DialectReader {
public:
    // The metered form is a second translation of a pattern whose plain form was analysed, so
    // it leaves out the required-text analysis, a good part of the cost of translating; so does
    // a text longer than kLongestAnalysed.
    // `runs`: for the metered form, the run weights (MeteredCallouts::RunWeights) that an earlier
    // translation of the same text found, which its callouts charge ahead.
    // `frameCharge`: what a frame the interpreter saves in a run weighs more (FrameCharge of the
    // groups the earlier translation counted).
    Translator(std::u16string_view text, TranslationForm form, const std::vector<MeteredCallouts::RunCost>* runs = nullptr,
               uint64_t frameCharge = 0)
        : DialectReader(text), analysis_(form == TranslationForm::Plain && text.size() <= kLongestAnalysed) {
        CheckBounds();
        // A translated text is about twice as long as its pattern (letters become classes of
        // their case equivalents): room for that spares most of the growing.
        out_.reserve(2 * p_.size());
        if (form == TranslationForm::Metered) meter_.emplace(out_, inserted_, p_, runs, frameCharge);
    }

    Translation Run() {
        while (i_ < p_.size()) {
            char16_t c = p_[i_];
            using Kind = MeteredCallouts::PieceKind;
            const Kind kind = meter_ ? KindAt(i_) : Kind::Plain;
            if (meter_) meter_->BeforePiece(QuantifierAt(i_), afterQuantifier_ && (c == u'?' || c == u'+'), kind);
            const size_t pieceStart = out_.size();
            bool quantifier = false;
            bool item = false;  // the piece is one item (a character, class or property)
            // Where the piece starts when it is a look-around (\Z, written as one, too).
            size_t lookAround = std::u16string::npos;
            switch (c) {
                case u'\\':
                    if (i_ + 1 < p_.size() && p_[i_ + 1] == u'Z') lookAround = pieceStart;
                    item = Escape();
                    break;
                case u'[':
                    Class();
                    item = true;
                    break;
                case u']':
                    out_ += u"\\]"sv;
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
                    if (meter_) meter_->Alternative();
                    break;
                case u')':
                    out_.push_back(c);
                    ++i_;
                    if (CloseGroup()) lookAround = closedStart_;
                    break;
                case u'*':
                case u'+':
                case u'?':
                    if (!afterQuantifier_) {
                        quantifiedGroup_ = pieceIsGroup_;
                        WrapLookAround();
                        if (meter_) meter_->BeforeQuantifier(c == u'+' ? 1 : 0, c != u'?', pieceIsGroup_);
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
                        ++repetitions_;
                        if (meter_) meter_->AfterQuantifier();
                        if (c != u'?' && GivesNothingBack(p_, i_ - 1, groups_, notes_)) out_.push_back(u'+');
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
            if (meter_ && !quantifier) {
                meter_->Piece(item ? pieceStart : std::u16string::npos);
                if (kind == Kind::WordBoundary || kind == Kind::EndAssertion)
                    meter_->Expanded(pieceStart, kind == Kind::EndAssertion);
            }
            if (!quantifier) lookAroundStart_ = lookAround;
            // Whether the piece that a quantifier after it would repeat is a group.
            if (c == u')' || c == u'|') {
                pieceIsGroup_ = c == u')';
            } else if (!quantifier && !(c == u'?' || c == u'+' || c == u'*')) {
                pieceIsGroup_ = false;
            }
        }
        if (enclosing_.size() - 1 > kMostCaptureGroups)  // entry 0 is the whole match
            throw KestrinError("Invalid pattern '" + Text::ToUtf8(p_) + "': it has more than " +
                               std::to_string(kMostCaptureGroups) + " capturing groups to bound its work");
        std::vector<ChargeRule> charges;
        if (meter_) charges = meter_->Finish(CalloutCharge(enclosing_.size() - 1));  // entry 0 is the whole match
        // Groups left open are closed by the analysis; the engine refuses the pattern.
        RequiredTexts texts = analysis_.Finish();
        Translation t;
        t.Pcre = inserted_.Apply(std::move(out_));
        t.Required = std::move(texts.Required);
        t.Hint = std::move(texts.Hint);
        t.EnclosingGroup = std::move(enclosing_);
        t.AtomicGroup = atomicGroup_;
        t.Repetitions = repetitions_;
        t.Charges = std::move(charges);
        t.LookAroundCaptures = std::move(lookAroundCaptures_);
        return t;
    }

    // After Run, in the metered form: the weights of the runs after every place a callout may
    // stand (MeteredCallouts::RunWeights).
    std::vector<MeteredCallouts::RunCost> RunWeights() const {
        return meter_ ? meter_->RunWeights() : std::vector<MeteredCallouts::RunCost>{};
    }

private:
    // Refuses a text longer than kLongestPattern before any pass reads it: the engine would
    // refuse it too, after a long time.
    void CheckBounds() {
        if (p_.size() > kLongestPattern)
            throw KestrinError("Invalid pattern '" + Text::ToUtf8(p_) + "': it is " + std::to_string(p_.size()) +
                               " characters long, at most " + std::to_string(kLongestPattern) + " are read");
    }

    void OpenGroup(size_t open, bool zeroWidth, bool capture) {
        // Refused as the engine refuses it, before the engine's own compilation recurses once per
        // group and could exhaust a small thread's stack.
        if (groups_.size() >= kDeepestNesting)
            throw KestrinError("Invalid pattern '" + Text::ToUtf8(p_) + "': parentheses are too deeply nested");
        if (capture && openLookArounds_ > 0 && CapturesInLookAround())
            lookAroundCaptures_.push_back(static_cast<int>(enclosing_.size()));
        groups_.push_back({open, groupStart_, capture, zeroWidth});
        openLookArounds_ += zeroWidth;
        if (meter_) meter_->GroupOpened(groupStart_);
        if (capture) {
            enclosing_.push_back(openCaptures_.empty() ? 0 : openCaptures_.back());
            openCaptures_.push_back(static_cast<int>(enclosing_.size()) - 1);
        }
        analysis_.OpenGroup(zeroWidth);
    }
    // Whether a capture made by a group opened here can outlive a look-around: the group stands
    // inside a look-ahead or look-behind, none of them negative (a negative one keeps nothing).
    bool CapturesInLookAround() const {
        bool inside = false;
        for (const OpenGroupState& group : groups_) {
            if (!group.lookAround) continue;
            const char16_t kind = p_[group.open + 2] == u'<' ? p_[group.open + 3] : p_[group.open + 2];
            if (kind == u'!') return false;
            inside = true;
        }
        return inside;
    }
    // Returns whether the group closed is a look-around.
    bool CloseGroup() {
        if (groups_.empty()) return false;  // a stray ')': the engine refuses the pattern
        const OpenGroupState group = groups_.back();
        groups_.pop_back();
        closedStart_ = group.start;
        openLookArounds_ -= group.lookAround;
        if (meter_) meter_->GroupClosed(p_.substr(group.open, 3) == u"(?>", group.lookAround);
        if (group.captures && !openCaptures_.empty()) openCaptures_.pop_back();
        analysis_.CloseGroup();
        return group.lookAround;
    }

    // A quantifier follows: a look-around that it repeats goes inside a group of its own, which
    // the quantifier repeats instead, in both forms. The engine writes an assertion repeated
    // without an upper bound as one copy more than its minimum, the last one optional ((?=a)+ as
    // (?=a)(?=a)?): the copy tests again what the one before it tested, and is a place that a
    // failing search comes back to, for nothing, once per way through the repetitions around it,
    // so that a few nested counts around (?!\d{17})+ double the search's work several times. A
    // group whose pass matched nothing is not repeated and leaves no such place. Repeated
    // directly, a look-around also passes the callout after it once more per start under the
    // interpreter than under the machine code. Both forms backtrack alike, so that the metered
    // form's charge bounds the work of the plain one.
    void WrapLookAround() {
        if (lookAroundStart_ == std::u16string::npos) return;
        const Insertions::Place body = inserted_.Insert({lookAroundStart_}, u"(?:");
        out_.push_back(u')');
        lookAroundStart_ = std::u16string::npos;
        if (meter_) meter_->LookAroundWrapped(body);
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

    // \p{Name} or \P{Name}. A negated property stands in a class of its own: the engine's
    // auto-possessification takes a repeated negated property followed by another for two
    // that share no character, and makes the repeat possessive (\P{L}*\P{P} then misses " ",
    // \D*\P{Lu} misses " a"); in a class it compares them rightly.
    void CopyProperty() {
        size_t close = p_.find(u'}', i_);
        if (i_ + 2 >= p_.size() || p_[i_ + 2] != u'{' || close == std::u16string_view::npos) Unsupported(p_, i_);
        const bool negated = p_[i_ + 1] == u'P';
        if (negated) out_ += u"["sv;
        out_.append(p_.substr(i_, close + 1 - i_));
        if (negated) out_ += u"]"sv;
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
                out_ += u"["sv;
                out_ += kWhiteSpaceMembers;
                out_ += u"]"sv;
                break;
            case u'S':
                out_ += u"[^"sv;
                out_ += kWhiteSpaceMembers;
                out_ += u"]"sv;
                break;
            case u'd':
                out_ += u"\\p{Nd}"sv;
                break;
            case u'D':
                out_ += u"[\\P{Nd}]"sv;  // in a class: see CopyProperty
                break;
            case u'w':
                out_ += u"["sv;
                out_ += kWordMembers;
                out_ += u"]"sv;
                break;
            case u'W':
                out_ += u"[^"sv;
                out_ += kWordMembers;
                out_ += u"]"sv;
                break;
            case u'b':
                out_ += u"(?:(?<="sv;
                out_ += kBoundaryWordClass;
                out_ += u")(?!"sv;
                out_ += kBoundaryWordClass;
                out_ += u")|(?<!"sv;
                out_ += kBoundaryWordClass;
                out_ += u")(?="sv;
                out_ += kBoundaryWordClass;
                out_ += u"))"sv;
                piece = Piece::Empty;
                break;
            case u'B':
                out_ += u"(?:(?<="sv;
                out_ += kBoundaryWordClass;
                out_ += u")(?="sv;
                out_ += kBoundaryWordClass;
                out_ += u")|(?<!"sv;
                out_ += kBoundaryWordClass;
                out_ += u")(?!"sv;
                out_ += kBoundaryWordClass;
                out_ += u"))"sv;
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
                out_ += u"(?=\\n?\\z)"sv;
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
        out_ += u"["sv;
        bool negated = false;
        if (i_ < p_.size() && p_[i_] == u'^') {
            out_ += u"^"sv;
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
        out_ += u"]"sv;
        if (listed)
            analysis_.Class(members);
        else
            analysis_.AnyText();
    }

    void Group() {
        const size_t open = i_;
        groupStart_ = out_.size();
        out_ += u"("sv;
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
            if (meter_ && k == u'>') meter_->AtomicGroupOpening();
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
            out_ += u"?<"sv;
            out_ += name;
            out_ += u">"sv;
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
            WrapLookAround();
            if (meter_) meter_->BeforeQuantifier(counted->min, counted->max > 1, pieceIsGroup_);
            // A group repeated at most zero times stands inside a group of its own: the engine
            // passes over it by the length of its first alternative only and so reads its second
            // alternative as what follows it. Where that alternative starts with ^, \A or \G, the
            // last one or not, a pattern that starts with the group is taken for anchored:
            // (?:a|^){0}b and (?:a|^|c){0}b find no "b" in "xxb". (An anchor that starts a third
            // or later alternative is read rightly: (?:a|c|^){0}b finds it.)
            // A count right after a quantifier, or after its lazy or possessive mark, repeats the
            // repetition, which the engine refuses ((x)*{0}, (?:a|^)?{0}, (x){2}?{0}): such a
            // count gets no group, so that the engine sees the text as written and refuses it.
            if (counted->max == 0 && pieceIsGroup_ && i_ > 0 && p_[i_ - 1] == u')') {
                inserted_.Insert({closedStart_}, u"(?:");
                out_.push_back(u')');
            }
            out_.append(p_.substr(i_, counted->end - i_));
            i_ = counted->end;
            analysis_.Repeat(counted->min, counted->max);
            ++repetitions_;
            if (meter_) meter_->AfterQuantifier();
            return true;
        }
        AppendLiteral(out_, u'{');
        ++i_;
        analysis_.Literal(u'{');
        return false;
    }

    size_t i_ = 0;
    // The translated text as appended, and what goes into it before earlier pieces (wrappers,
    // and in the metered form callouts): positions kept here (closedStart_, groupStart_, the
    // group starts, the metered form's) are positions in out_.
    std::u16string out_;
    Insertions inserted_;
    RequiredTextAnalysis analysis_;
    bool afterQuantifier_ = false;
    std::optional<MeteredCallouts> meter_;  // for the metered form
    bool pieceIsGroup_ = false;     // the last piece is a group
    bool quantifiedGroup_ = false;  // the piece the last quantifier repeats is a group
    bool atomicGroup_ = false;      // Translation::AtomicGroup
    size_t repetitions_ = 0;        // Translation::Repetitions
    size_t closedStart_ = 0;        // where the text of the group closed last starts in out_
    // Where the text of the last piece starts when it is a look-around (WrapLookAround), or npos.
    size_t lookAroundStart_ = std::u16string::npos;

    // What the piece at `at` makes the engine do, for the metered form's weight of it; \b, \B
    // and \Z are written as groups of look-arounds (MeteredCallouts::Expanded).
    MeteredCallouts::PieceKind KindAt(size_t at) const {
        using Kind = MeteredCallouts::PieceKind;
        if (p_[at] == u'(') return IsLookAround(at) ? Kind::LookAround : Kind::Plain;
        if (p_[at] != u'\\' || at + 1 >= p_.size()) return Kind::Plain;
        if (p_[at + 1] == u'b' || p_[at + 1] == u'B') return Kind::WordBoundary;
        return p_[at + 1] == u'Z' ? Kind::EndAssertion : Kind::Plain;
    }

    // Whether a quantifier starts at `at`.
    bool QuantifierAt(size_t at) const {
        if (at >= p_.size()) return false;
        const char16_t c = p_[at];
        return c == u'*' || c == u'+' || c == u'?' || (c == u'{' && CountedRepeatAt(at));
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
        // In the metered form, inside a group of its own as every atomic group.
        inserted_.Insert({closedStart_}, meter_ ? u"(?:(?>" : u"(?>");
        if (meter_) meter_->FlushDue();
        out_ += meter_ ? u"))" : u")";
    }

    std::vector<int> enclosing_{0};    // group 0, the whole match, has no enclosing group
    std::vector<int> lookAroundCaptures_;  // Translation::LookAroundCaptures
    size_t openLookArounds_ = 0;           // the look-arounds among groups_
    std::vector<int> openCaptures_;    // the capturing groups open, innermost last
    std::vector<OpenGroupState> groups_;  // innermost last
    RunProofNotes notes_{p_};             // for the proofs of PossessiveRuns.h
    size_t groupStart_ = 0;               // where the text of the group being opened starts
};

}  // namespace

bool Translation::WithoutAutoPossess() const {
    return AtomicGroup || Repetitions > kMostAutoPossessed;
}

Translation Translate(std::u16string_view dialect, TranslationForm form) {
    if (form == TranslationForm::Plain) return Translator(dialect, form).Run();
    // A callout charges ahead for the run of pieces after it, which is known only once the text
    // after it is read: the metered form is written twice, the first time to weigh the runs.
    // The first time also counts the groups, whose captures every frame of the interpreter holds.
    Translator weighing(dialect, form);
    const size_t groups = weighing.Run().EnclosingGroup.size() - 1;  // entry 0 is the whole match
    const std::vector<MeteredCallouts::RunCost> runs = weighing.RunWeights();
    return Translator(dialect, form, &runs, FrameCharge(groups)).Run();
}

}  // namespace Orvane::Kestrin::Patterns
