// Translation of the library's pattern dialect into PCRE2 syntax.
//
// Patterns are compiled for PCRE2's 16-bit library in code-unit mode (no UTF), so a title is
// matched unit by unit exactly as it is stored, lone surrogates included. Case-insensitive
// matching is done here rather than by the engine: every ASCII letter becomes the set of its
// two cases (k and K also take U+212A KELVIN SIGN), which is precisely the dialect's rule and
// keeps PCRE2's wider case folding (U+017F for s, for instance) out.
#include <string>

#include "core/Errors.h"
#include "core/Text.h"
#include "core/patterns/Regex.h"

namespace Orvane::Kestrin::Patterns {
namespace {

// The White_Space set, as class members.
constexpr std::u16string_view kWhiteSpaceMembers =
    u"\\x{09}-\\x{0D}\\x{20}\\x{85}\\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}"
    u"\\x{202F}\\x{205F}\\x{3000}";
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
char32_t OtherCase(char32_t c) {
    return (c >= U'a' && c <= U'z') ? c - 32 : c + 32;
}

[[noreturn]] void Unsupported(std::u16string_view text, size_t at) {
    throw KestrinError("Pattern construct not supported at offset " + std::to_string(at) + ": " + Text::ToUtf8(text));
}

void AppendCodePoint(std::u16string& out, char32_t c) {
    std::string hex;
    static const char* digits = "0123456789ABCDEF";
    do {
        hex.insert(hex.begin(), digits[c & 0xF]);
        c >>= 4;
    } while (c != 0);
    out += u"\\x{";
    for (char h : hex) out.push_back(static_cast<char16_t>(h));
    out += u"}";
}

// Class members that accept `c` under case-insensitive matching.
void AppendCaseMembers(std::u16string& out, char32_t c) {
    AppendCodePoint(out, c);
    if (IsAsciiLetter(c)) {
        AppendCodePoint(out, OtherCase(c));
        if (c == U'k' || c == U'K') AppendCodePoint(out, kKelvin);
    } else if (c == kKelvin) {
        AppendCodePoint(out, U'k');
        AppendCodePoint(out, U'K');
    }
}

void AppendLiteral(std::u16string& out, char32_t c) {
    if (IsAsciiLetter(c) || c == kKelvin) {
        out += u"[";
        AppendCaseMembers(out, c);
        out += u"]";
    } else {
        AppendCodePoint(out, c);
    }
}

// Range members lo-hi and the other cases of the ASCII letters inside it.
void AppendRangeMembers(std::u16string& out, char32_t lo, char32_t hi) {
    AppendCodePoint(out, lo);
    out += u"-";
    AppendCodePoint(out, hi);
    auto addOverlap = [&](char32_t a, char32_t z) {
        char32_t from = std::max(lo, a), to = std::min(hi, z);
        if (from > to) return;
        AppendCodePoint(out, OtherCase(from));
        out += u"-";
        AppendCodePoint(out, OtherCase(to));
    };
    addOverlap(U'a', U'z');
    addOverlap(U'A', U'Z');
    if ((lo <= U'k' && U'k' <= hi) || (lo <= U'K' && U'K' <= hi)) AppendCodePoint(out, kKelvin);
    if (lo <= kKelvin && kKelvin <= hi) {
        AppendCodePoint(out, U'k');
        AppendCodePoint(out, U'K');
    }
}

class Translator {
public:
    explicit Translator(std::u16string_view text) : p_(text) {}

    std::u16string Run() {
        while (i_ < p_.size()) {
            char16_t c = p_[i_];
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
                    break;
                case u'(':
                    Group();
                    break;
                case u'{':
                    Braces();
                    break;
                case u'.':
                case u'|':
                case u')':
                case u'*':
                case u'+':
                case u'?':
                case u'^':
                case u'$':
                    out_.push_back(c);
                    ++i_;
                    break;
                default:
                    AppendLiteral(out_, c);
                    ++i_;
                    break;
            }
        }
        return std::move(out_);
    }

private:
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
            return;
        }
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
                break;
            case u'p':
            case u'P':
                CopyProperty();
                return;
            case u'A':
            case u'z':
            case u'G':
                out_.append(p_.substr(i_, 2));
                break;
            case u'Z':
                out_ += u"(?=\\n?\\z)";
                break;
            default: {
                // Back-references are outside the dialect: the two engines number groups
                // differently (named groups come after the unnamed ones in the dialect) and a
                // back-reference would compare case-sensitively here, so \1 is refused rather
                // than translated into something that matches other titles.
                int simple = SimpleEscape(e);
                if (simple < 0) Unsupported(p_, i_);
                AppendLiteral(out_, static_cast<char32_t>(simple));
                break;
            }
        }
        i_ += 2;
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
        if (i_ < p_.size() && p_[i_] == u'^') {
            out_ += u"^";
            ++i_;
        }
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
                continue;
            }
            // A range lo-hi, unless the hyphen ends the class.
            if (i_ + 1 < p_.size() && p_[i_] == u'-' && p_[i_ + 1] != u']') {
                if (p_[i_ + 1] == u'[') Unsupported(p_, i_);  // class subtraction
                ++i_;
                char32_t hi;
                if (!ClassAtom(hi, escapeText) || hi < lo) Unsupported(p_, i_);
                AppendRangeMembers(out_, lo, hi);
            } else {
                AppendCaseMembers(out_, lo);
            }
        }
        out_ += u"]";
    }

    void Group() {
        out_ += u"(";
        ++i_;
        if (i_ >= p_.size() || p_[i_] != u'?') return;
        // Group headers are copied verbatim so that group names keep their letters.
        char16_t k = i_ + 1 < p_.size() ? p_[i_ + 1] : 0;
        if (k == u':' || k == u'=' || k == u'!' || k == u'>') {
            out_.append(p_.substr(i_, 2));
            i_ += 2;
            return;
        }
        if (k == u'<' || k == u'\'') {
            char16_t n = i_ + 2 < p_.size() ? p_[i_ + 2] : 0;
            if (k == u'<' && (n == u'=' || n == u'!')) {
                out_.append(p_.substr(i_, 3));
                i_ += 3;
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
            return;
        }
        Unsupported(p_, i_);  // inline options, conditionals and the like
    }

    void Braces() {
        // A counted repetition {n}, {n,} or {n,m}; any other brace is a literal.
        size_t j = i_ + 1;
        auto digits = [&] {
            size_t s = j;
            while (j < p_.size() && p_[j] >= u'0' && p_[j] <= u'9') ++j;
            return j > s;
        };
        bool ok = digits();
        if (ok && j < p_.size() && p_[j] == u',') {
            ++j;
            digits();
        }
        if (ok && j < p_.size() && p_[j] == u'}') {
            out_.append(p_.substr(i_, j + 1 - i_));
            i_ = j + 1;
            return;
        }
        AppendLiteral(out_, u'{');
        ++i_;
    }

    std::u16string_view p_;
    size_t i_ = 0;
    std::u16string out_;
};

}  // namespace

std::u16string TranslatePattern(std::u16string_view dialect) {
    return Translator(dialect).Run();
}

}  // namespace Orvane::Kestrin::Patterns
