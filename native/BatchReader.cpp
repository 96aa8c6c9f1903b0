/*
 * Reads a batch text byte by byte with one forward cursor. Read takes the top-level value,
 * ReadElements walks the array, and ReadValue hands each token to ReadString, ReadLiteral or
 * ReadNumber, which check its syntax and advance the cursor. Only strings and null are kept;
 * numbers and true or false are checked and then refused. Any problem calls Fail, which adds the
 * path, line and byte position kept in the reader's fields and throws BatchReadError, so reading
 * ends at the first problem.
 */
#include "native/BatchReader.h"

#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <cstdint>

#include "core/Text.h"

namespace Orvane::Kestrin::Native {
namespace {

// The type names that conversion messages quote: the batch as a whole and one title.
constexpr std::string_view kArrayTypeName = "string[]";
constexpr std::string_view kElementTypeName = "string";

// Messages that hold {0} go through Fill with the offending byte or text. Fail then appends the
// path and position to every message.
constexpr std::string_view kNoTokens =
    "The input does not contain any JSON tokens. Expected the input to start with a valid JSON token, when "
    "isFinalBlock is true.";
constexpr std::string_view kInvalidStart = "'{0}' is an invalid start of a value.";
constexpr std::string_view kInvalidAfterValue = "'{0}' is invalid after a value. Expected either ',', '}', or ']'.";
constexpr std::string_view kNoMatchingOpen = "'{0}' is invalid without a matching open.";
constexpr std::string_view kTrailingComma =
    "The JSON array contains a trailing comma at the end which is not supported in this mode. Change the reader "
    "options.";
constexpr std::string_view kEndAfterComma =
    "Expected start of a property name or value, but instead reached end of data.";
constexpr std::string_view kOpenAtEnd =
    "Expected depth to be zero at the end of the JSON payload. There is an open JSON object or array that should "
    "be closed.";
constexpr std::string_view kAfterSingleValue = "'{0}' is invalid after a single JSON value. Expected end of data.";
constexpr std::string_view kEndInString = "Expected end of string, but instead reached end of data.";
constexpr std::string_view kInvalidInString =
    "'{0}' is invalid within a JSON string. The string should be correctly escaped.";
constexpr std::string_view kInvalidEscape =
    "'{0}' is an invalid escapable character within a JSON string. The string should be correctly escaped.";
constexpr std::string_view kNotHexDigit =
    "'{0}' is not a hex digit following '\\u' within a JSON string. The string should be correctly escaped.";
constexpr std::string_view kExpectedTrue = "'{0}' is an invalid JSON literal. Expected the literal 'true'.";
constexpr std::string_view kExpectedFalse = "'{0}' is an invalid JSON literal. Expected the literal 'false'.";
constexpr std::string_view kExpectedNull = "'{0}' is an invalid JSON literal. Expected the literal 'null'.";
constexpr std::string_view kLeadingZero = "Invalid leading zero before '{0}'.";
constexpr std::string_view kDigitAfterSign =
    "'{0}' is invalid within a number, immediately after a sign character ('+' or '-'). Expected a digit ('0'-'9').";
constexpr std::string_view kDigitAfterPoint =
    "'{0}' is invalid within a number, immediately after a decimal point ('.'). Expected a digit ('0'-'9').";
constexpr std::string_view kDigitAtEnd = "Expected a digit ('0'-'9'), but instead reached end of data.";
constexpr std::string_view kNumberEndDelimiter = "'{0}' is an invalid end of a number. Expected a delimiter.";
constexpr std::string_view kNumberEndExponent = "'{0}' is an invalid end of a number. Expected 'E' or 'e'.";
constexpr std::string_view kConversion = "The JSON value could not be converted to {0}.";

// Only these four JSON white-space bytes are skipped; anything else, such as a form feed or a
// byte-order mark, reaches ReadValue and fails as an invalid start of a value.
bool IsWhiteSpace(uint8_t b) {
    return b == ' ' || b == '\t' || b == '\n' || b == '\r';
}
bool IsDigit(uint8_t b) {
    return b >= '0' && b <= '9';
}
// The solidus ends a number cleanly, so in "1/" the number is accepted and the caller then refuses
// the solidus as a misplaced token.
bool IsNumberDelimiter(uint8_t b) {
    return b == ',' || b == '}' || b == ']' || b == '/' || IsWhiteSpace(b);
}

using Text::HexValue;

// A byte as the messages quote it: itself when printable ASCII, else 0x and two hex digits.
std::string QuoteByte(uint8_t b) {
    // For example, the byte 0x19 is quoted as the text 0x19, and the letter x as x.
    if (b >= 0x20 && b <= 0x7E) return std::string(1, static_cast<char>(b));
    return std::string{'0', 'x', Text::kHexDigits[b >> 4], Text::kHexDigits[b & 0xF]};
}

// Replaces only the first {0}. The format must contain one, and every format passed here does.
std::string Fill(std::string_view format, std::string_view value) {
    std::string out;
    const size_t at = format.find("{0}");
    out.append(format.substr(0, at));
    out.append(value);
    out.append(format.substr(at + 3));
    return out;
}

// A lead unit followed by a trail unit is a pair, and both are skipped. Any other lead or trail
// unit, including a lead as the last unit, is lone.
bool HasLoneSurrogate(std::u16string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (U16_IS_LEAD(c)) {
            if (i + 1 < text.size() && U16_IS_TRAIL(text[i + 1])) {
                ++i;
                continue;
            }
            return true;
        }
        if (U16_IS_TRAIL(c)) return true;
    }
    return false;
}

// Reads one batch once. It points into the caller's bytes without owning them, so those bytes must
// outlive it.
class Reader {
public:
    explicit Reader(std::string_view json)
        : bytes_(reinterpret_cast<const uint8_t*>(json.data())), size_(json.size()) {}

    // A top-level array yields its titles. Any other top-level value must be the literal null,
    // which yields no titles; a string or number there is checked for syntax first and then
    // refused as not convertible to an array.
    std::vector<std::optional<std::u16string>> Read() {
        std::vector<std::optional<std::u16string>> titles;
        SkipWhiteSpace();
        if (AtEnd()) Fail(kNoTokens, pos_);
        if (bytes_[pos_] == '[') {
            ++pos_;
            inArray_ = true;
            ReadElements(titles);
        } else if (ReadValue() != Token::Null) {
            Fail(Fill(kConversion, kArrayTypeName), pos_);
        }
        SkipWhiteSpace();
        // Anything other than white space after the value, such as a second array, fails here.
        if (!AtEnd()) Fail(Fill(kAfterSingleValue, QuoteByte(bytes_[pos_])), pos_);
        return titles;
    }

private:
    enum class Token { Null, String, Other };

    bool AtEnd() const { return pos_ >= size_; }

    void SkipWhiteSpace() {
        while (pos_ < size_ && IsWhiteSpace(bytes_[pos_])) {
            // Lines are counted only here. A raw line feed inside a string is refused as a control
            // byte, so none is missed.
            if (bytes_[pos_] == '\n') {
                ++line_;
                lineStart_ = pos_ + 1;
            }
            ++pos_;
        }
    }

    [[noreturn]] void Fail(std::string_view message, size_t at) const {
        std::string text(message);
        text.append(" Path: $");
        if (inArray_) {
            text.push_back('[');
            text.append(std::to_string(stored_));
            text.push_back(']');
        }
        text.append(" | LineNumber: ");
        text.append(std::to_string(line_));
        text.append(" | BytePositionInLine: ");
        // For end-of-data errors, at may equal size_; it is never before lineStart_.
        text.append(std::to_string(at - lineStart_));
        text.push_back('.');
        throw BatchReadError(text);
    }

    // Called just past the opening bracket. Each element is stored before the delimiter after it
    // is checked.
    void ReadElements(std::vector<std::optional<std::u16string>>& titles) {
        SkipWhiteSpace();
        if (AtEnd()) Fail(kOpenAtEnd, pos_);
        if (bytes_[pos_] == ']') {
            ++pos_;
            return;
        }
        // Where a comment could start, a solidus is taken as a misplaced token.
        if (bytes_[pos_] == '/') Fail(Fill(kInvalidAfterValue, "/"), pos_);
        for (;;) {
            std::u16string text;
            const Token token = ReadValue(&text);
            if (token == Token::String) {
                titles.emplace_back(std::move(text));
            } else if (token == Token::Null) {
                titles.emplace_back(std::nullopt);
            } else {
                Fail(Fill(kConversion, kElementTypeName), pos_);
            }
            // Counted before the delimiter check, so a bad delimiter after element 0 is reported
            // at $[1].
            ++stored_;

            SkipWhiteSpace();
            if (AtEnd()) Fail(kOpenAtEnd, pos_);
            const uint8_t b = bytes_[pos_];
            if (b == ']') {
                ++pos_;
                return;
            }
            if (b == '}') Fail(Fill(kNoMatchingOpen, "}"), pos_);
            if (b != ',') Fail(Fill(kInvalidAfterValue, QuoteByte(b)), pos_);
            // The end of data right after the comma is reported at the comma itself; after white
            // space, it is reported at the end. A closing bracket after the comma is a trailing
            // comma.
            const size_t comma = pos_++;
            if (AtEnd()) Fail(kEndAfterComma, comma);
            SkipWhiteSpace();
            if (AtEnd()) Fail(kEndAfterComma, pos_);
            if (bytes_[pos_] == ']') Fail(kTrailingComma, pos_);
        }
    }

    // Reads one complete value token at a position that holds a byte other than white space.
    // A string's text goes to `text` when it is wanted; a string that cannot become a text
    // (ill-formed UTF-8, a lone surrogate escape) fails the conversion to a title.
    Token ReadValue(std::u16string* text = nullptr) {
        // Callers have already checked that pos_ is inside the text, so reading this byte stays in
        // bounds.
        const uint8_t b = bytes_[pos_];
        switch (b) {
            case '[':
            case '{':
                // Only the bracket is consumed, and nothing inside it is read. The caller's
                // conversion message then points just past the bracket.
                ++pos_;
                return Token::Other;
            case '"': {
                const bool convertible = ReadString(text);
                // Fails only where a title is wanted, at the position just past the closing quote.
                // A top-level string is refused by Read instead.
                if (text && !convertible) Fail(Fill(kConversion, kElementTypeName), pos_);
                return Token::String;
            }
            case 't':
                ReadLiteral("true", kExpectedTrue);
                return Token::Other;
            case 'f':
                ReadLiteral("false", kExpectedFalse);
                return Token::Other;
            case 'n':
                ReadLiteral("null", kExpectedNull);
                return Token::Null;
            default:
                if (b == '-' || IsDigit(b)) {
                    ReadNumber();
                    return Token::Other;
                }
                Fail(Fill(kInvalidStart, QuoteByte(b)), pos_);
        }
    }

    // ReadValue has already matched the first letter, so checking starts at the second. The
    // reported position is the first byte that differs, or the end of data.
    void ReadLiteral(std::string_view literal, std::string_view message) {
        for (size_t k = 1; k < literal.size(); ++k) {
            const size_t at = pos_ + k;
            if (at >= size_ || bytes_[at] != static_cast<uint8_t>(literal[k])) {
                // The message quotes the rest of the text from the literal's first letter on.
                std::string_view rest(reinterpret_cast<const char*>(bytes_) + pos_, size_ - pos_);
                Fail(Fill(message, Text::ToUtf8(Text::FromUtf8(rest))), at);
            }
        }
        // The byte after the literal is not checked here. In "nullx" the x is refused afterwards
        // by ReadElements or Read.
        pos_ += literal.size();
    }

    // Checks one number's syntax and moves pos_ past it without keeping its value, because a
    // number is always refused afterwards. Reaching the end of data after the last digit is
    // accepted.
    void ReadNumber() {
        size_t i = pos_;
        if (bytes_[i] == '-') {
            ++i;
            if (i >= size_) Fail(kDigitAtEnd, i);
            if (!IsDigit(bytes_[i])) Fail(Fill(kDigitAfterSign, QuoteByte(bytes_[i])), i);
        }
        // A leading 0 must stand alone: "01" fails at the 1, and "0x" fails as an invalid end of a
        // number.
        if (bytes_[i] == '0') {
            ++i;
            if (i < size_) {
                const uint8_t b = bytes_[i];
                if (IsDigit(b)) Fail(Fill(kLeadingZero, QuoteByte(b)), i);
                if (!IsNumberDelimiter(b) && b != '.' && b != 'e' && b != 'E')
                    Fail(Fill(kNumberEndDelimiter, QuoteByte(b)), i);
            }
        } else {
            while (i < size_ && IsDigit(bytes_[i])) ++i;
            if (i < size_) {
                const uint8_t b = bytes_[i];
                if (!IsNumberDelimiter(b) && b != '.' && b != 'e' && b != 'E')
                    Fail(Fill(kNumberEndDelimiter, QuoteByte(b)), i);
            }
        }
        // A point needs a digit right after it: "1." fails at the end of data, and "1.e5" fails at
        // the e.
        if (i < size_ && bytes_[i] == '.') {
            ++i;
            if (i >= size_) Fail(kDigitAtEnd, i);
            if (!IsDigit(bytes_[i])) Fail(Fill(kDigitAfterPoint, QuoteByte(bytes_[i])), i);
            while (i < size_ && IsDigit(bytes_[i])) ++i;
            if (i < size_) {
                const uint8_t b = bytes_[i];
                if (!IsNumberDelimiter(b) && b != 'e' && b != 'E') Fail(Fill(kNumberEndExponent, QuoteByte(b)), i);
            }
        }
        // An exponent takes an optional sign and needs at least one digit, as in "1e+5". The last
        // check requires a delimiter or the end of data.
        if (i < size_ && (bytes_[i] == 'e' || bytes_[i] == 'E')) {
            ++i;
            if (i >= size_) Fail(kDigitAtEnd, i);
            if (bytes_[i] == '+' || bytes_[i] == '-') {
                ++i;
                if (i >= size_) Fail(kDigitAtEnd, i);
            }
            if (!IsDigit(bytes_[i])) Fail(Fill(kDigitAfterSign, QuoteByte(bytes_[i])), i);
            while (i < size_ && IsDigit(bytes_[i])) ++i;
            if (i < size_ && !IsNumberDelimiter(bytes_[i])) Fail(Fill(kNumberEndDelimiter, QuoteByte(bytes_[i])), i);
        }
        pos_ = i;
    }

    // Reads a string token, checking its syntax to the closing quotation mark. Returns whether
    // its content denotes a well-formed text (only known, and only decoded, when `text` is set).
    bool ReadString(std::u16string* text) {
        // Scans from just past the opening quotation mark to the closing one and leaves pos_ after
        // it. The UTF-8 check runs even when no text is wanted, but the surrogate check needs the
        // decoded text and so runs only when text is set.
        size_t i = pos_ + 1;
        bool wellFormed = true;
        for (;;) {
            if (i >= size_) Fail(kEndInString, size_);
            const uint8_t b = bytes_[i];
            if (b == '"') {
                ++i;
                break;
            }
            if (b == '\\') {
                if (++i >= size_) Fail(kEndInString, size_);
                const uint8_t e = bytes_[i];
                char16_t unit;
                switch (e) {
                    case '"':
                        unit = u'"';
                        break;
                    case '\\':
                        unit = u'\\';
                        break;
                    case '/':
                        unit = u'/';
                        break;
                    case 'b':
                        unit = u'\b';
                        break;
                    case 'f':
                        unit = u'\f';
                        break;
                    case 'n':
                        unit = u'\n';
                        break;
                    case 'r':
                        unit = u'\r';
                        break;
                    case 't':
                        unit = u'\t';
                        break;
                    // The four hex digits give one UTF-16 unit, which may be half of a pair. A
                    // lead escape followed by a trail escape forms a pair in the text; a half left
                    // alone is caught after the scan.
                    case 'u': {
                        unsigned value = 0;
                        for (size_t k = 1; k <= 4; ++k) {
                            if (i + k >= size_) Fail(kEndInString, size_);
                            const int digit = HexValue(bytes_[i + k]);
                            if (digit < 0) Fail(Fill(kNotHexDigit, QuoteByte(bytes_[i + k])), i + k);
                            value = value * 16 + static_cast<unsigned>(digit);
                        }
                        // The cursor is now on the last hex digit; the shared increment after the
                        // switch moves past it.
                        i += 4;
                        unit = static_cast<char16_t>(value);
                        break;
                    }
                    default:
                        Fail(Fill(kInvalidEscape, QuoteByte(e)), i);
                }
                if (text) text->push_back(unit);
                ++i;
                continue;
            }
            if (b < 0x20) Fail(Fill(kInvalidInString, QuoteByte(b)), i);
            if (b < 0x80) {
                // A run of ASCII characters that stand for themselves.
                size_t end = i + 1;
                while (end < size_ && bytes_[end] >= 0x20 && bytes_[end] < 0x80 && bytes_[end] != '"' &&
                       bytes_[end] != '\\')
                    ++end;
                // Each byte becomes one unit, which is correct because every byte in the run is
                // below 0x80.
                if (text) text->append(bytes_ + i, bytes_ + end);
                i = end;
                continue;
            }
            // A multi-byte character; an ill-formed sequence is skipped (its bytes are never a
            // quotation mark, a backslash or a control byte) and makes the string unconvertible.
            int64_t next = static_cast<int64_t>(i);
            UChar32 cp;
            // U8_NEXT moves next past the sequence, or past its ill-formed part, and sets cp
            // negative when the sequence is ill-formed.
            U8_NEXT(bytes_, next, static_cast<int64_t>(size_), cp);
            i = static_cast<size_t>(next);
            if (cp < 0) {
                wellFormed = false;
                continue;
            }
            if (text) {
                if (U_IS_BMP(cp)) {
                    text->push_back(static_cast<char16_t>(cp));
                } else {
                    // A code point above the BMP is stored as a lead and trail pair.
                    text->push_back(U16_LEAD(cp));
                    text->push_back(U16_TRAIL(cp));
                }
            }
        }
        pos_ = i;
        // Only escapes can introduce a lone surrogate, because decoded UTF-8 never yields one.
        if (text && wellFormed && HasLoneSurrogate(*text)) wellFormed = false;
        return wellFormed;
    }

    const uint8_t* bytes_;
    size_t size_;
    size_t pos_ = 0;
    size_t line_ = 0;       // line feeds passed in white space
    size_t lineStart_ = 0;  // first byte of the current line
    bool inArray_ = false;  // the opening bracket has been read: the path names an element
    size_t stored_ = 0;     // elements stored so far
};

}  // namespace

// Each call reads with a new Reader, so no state is shared between calls; the first problem is
// thrown as BatchReadError.
std::vector<std::optional<std::u16string>> ReadTitleArray(std::string_view json) {
    return Reader(json).Read();
}

}  // namespace Orvane::Kestrin::Native
