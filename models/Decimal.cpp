/*
 * Holds an exact decimal as a 96-bit magnitude, a scale and a sign. Parse trims the text and reads
 * it into these three fields, checking the magnitude after every digit. AppendTo writes them back
 * in plain notation with the same number of digits after the point.
 */
#include "models/Decimal.h"

#include "core/Text.h"

namespace Orvane::Kestrin::Models {
namespace {

constexpr unsigned __int128 kMaxMantissa = (static_cast<unsigned __int128>(1) << 96) - 1;

using Text::IsAsciiSpace;

bool IsAsciiDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

}  // namespace

Decimal Decimal::FromInt32(int32_t value) {
    Decimal d;
    // Widened to 64 bits first so that negating -2147483648 does not overflow.
    int64_t v = value;
    d.negative_ = v < 0;
    d.mantissa_ = static_cast<unsigned __int128>(v < 0 ? -v : v);
    return d;
}

std::optional<Decimal> Decimal::Parse(std::u16string_view text) {
    size_t i = 0, n = text.size();
    while (i < n && IsAsciiSpace(text[i])) ++i;
    while (n > i && IsAsciiSpace(text[n - 1])) --n;
    bool negative = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    } else if (n > i && (text[n - 1] == u'-' || text[n - 1] == u'+')) {
        negative = text[n - 1] == u'-';
        --n;
        while (n > i && IsAsciiSpace(text[n - 1])) --n;
    }
    Decimal d;
    bool anyDigit = false;
    // Integer part: digits; once a digit has been read, group separators may stand anywhere
    // in it (the culture-independent form reads "1,000", "1,,000" and "1," alike).
    for (; i < n; ++i) {
        char16_t c = text[i];
        if (IsAsciiDigit(c)) {
            // The magnitude is at most 2^96-1 before this multiplication, so the 128-bit product
            // cannot overflow; a result above the limit refuses the text.
            d.mantissa_ = d.mantissa_ * 10 + static_cast<unsigned>(c - u'0');
            if (d.mantissa_ > kMaxMantissa) return std::nullopt;
            anyDigit = true;
        } else if (c == u',' && anyDigit) {
            continue;
        } else {
            break;
        }
    }
    if (i < n && text[i] == u'.') {
        ++i;
        for (; i < n && IsAsciiDigit(text[i]); ++i) {
            // A 29th digit after the point refuses the text even when that digit is zero.
            if (d.scale_ >= kMaxScale) return std::nullopt;
            d.mantissa_ = d.mantissa_ * 10 + static_cast<unsigned>(text[i] - u'0');
            if (d.mantissa_ > kMaxMantissa) return std::nullopt;
            ++d.scale_;
            anyDigit = true;
        }
    }
    if (i != n || !anyDigit) return std::nullopt;
    // Negative zero is not kept: "-0.00" becomes 0.00, still with scale 2.
    d.negative_ = negative && d.mantissa_ != 0;
    return d;
}

void Decimal::AppendTo(std::string& out) const {
    char digits[48];
    int len = 0;
    unsigned __int128 m = mantissa_;
    do {
        digits[len++] = static_cast<char>('0' + static_cast<int>(m % 10));
        m /= 10;
    } while (m != 0);
    while (len <= scale_) digits[len++] = '0';  // at least one digit before the point
    if (negative_) out.push_back('-');
    // Digits are stored lowest first. For mantissa 5 and scale 2 the padding makes them 5,0,0, and
    // writing from the top gives 0.05.
    for (int k = len - 1; k >= 0; --k) {
        out.push_back(digits[k]);
        if (k == scale_ && scale_ > 0) out.push_back('.');
    }
}

std::string Decimal::ToString() const {
    std::string s;
    AppendTo(s);
    return s;
}

}  // namespace Orvane::Kestrin::Models
