/*
 * Reads a signed decimal 32-bit integer from UTF-16 text with one scanner, Read, which reports
 * success, a bad form or overflow. TryParseInt32 turns any failure into an absent value, while
 * ParseInt32 turns a bad form into FormatError and overflow into OverflowError.
 */
#include "core/Numbers.h"

#include "core/Errors.h"
#include "core/Text.h"

namespace Orvane::Kestrin::Numbers {
namespace {

enum class IntStatus { Ok, Format, Overflow };

using Text::IsAsciiSpace;

IntStatus Read(std::u16string_view text, int32_t& value) {
    size_t i = 0, n = text.size();
    while (i < n && IsAsciiSpace(text[i])) ++i;
    while (n > i && IsAsciiSpace(text[n - 1])) --n;
    bool negative = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    // An empty text, one that is all white space, or a lone sign is a bad form.
    if (i == n) return IntStatus::Format;
    int64_t magnitude = 0;
    bool overflow = false;
    for (; i < n; ++i) {
        char16_t c = text[i];
        if (c < u'0' || c > u'9') return IntStatus::Format;
        if (!overflow) {
            magnitude = magnitude * 10 + (c - u'0');
            // The total stops growing once it passes 2147483648, the magnitude of the lowest
            // value, so a long run of digits cannot overflow the 64-bit total. Later characters
            // are still checked, so "99999999999x" is a bad form, not overflow.
            if (magnitude > 2147483648LL) overflow = true;
        }
    }
    // For example, "-2147483648" is read, but "2147483648" overflows.
    if (overflow || (!negative && magnitude > 2147483647LL)) return IntStatus::Overflow;
    value = static_cast<int32_t>(negative ? -magnitude : magnitude);
    return IntStatus::Ok;
}

}  // namespace

std::optional<int32_t> TryParseInt32(std::u16string_view text) {
    int32_t v = 0;
    if (Read(text, v) != IntStatus::Ok) return std::nullopt;
    return v;
}

int32_t ParseInt32(std::u16string_view text) {
    int32_t v = 0;
    switch (Read(text, v)) {
        case IntStatus::Ok:
            return v;
        case IntStatus::Format:
            throw FormatError("The input string '" + Text::ToUtf8(text) + "' was not in a correct format.");
        case IntStatus::Overflow:
            throw OverflowError("Value was either too large or too small for an Int32.");
    }
    return v;
}

}  // namespace Orvane::Kestrin::Numbers
