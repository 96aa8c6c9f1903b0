#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Orvane::Kestrin::Models {

// An exact decimal number that keeps the digits after the point it was written with:
// 12, 12.5 and 12.50 are three different values as written. The magnitude is an unsigned
// 96-bit integer and the scale (digits after the point) is at most 28.
class Decimal {
public:
    static constexpr int kMaxScale = 28;

    constexpr Decimal() = default;
    static Decimal FromInt32(int32_t value);

    // Reads a number with culture-independent rules: optional ASCII white space around it,
    // an optional sign before or after it, ASCII digits with optional ',' group separators
    // in the integer part and an optional '.' with digits. Absent when the text is not such
    // a number or lies outside the range of the type.
    static std::optional<Decimal> Parse(std::u16string_view text);

    bool Negative() const { return negative_; }
    int Scale() const { return scale_; }
    unsigned __int128 Mantissa() const { return mantissa_; }

    // Plain notation with exactly the digits after the point that the value holds.
    std::string ToString() const;
    void AppendTo(std::string& out) const;

    friend bool operator==(const Decimal&, const Decimal&) = default;

private:
    unsigned __int128 mantissa_ = 0;
    uint8_t scale_ = 0;
    bool negative_ = false;
};

}  // namespace Orvane::Kestrin::Models
