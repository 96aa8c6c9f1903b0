#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace Orvane::Kestrin::Numbers {

// Reads a 32-bit integer in the culture-independent form: optional ASCII white space
// (tab to carriage return, space) around it, an optional leading '-' or '+', ASCII digits.
// Absent when the text is not in that form or the value is out of range.
std::optional<int32_t> TryParseInt32(std::u16string_view text);

// The same form, read strictly: a text that is not in it throws FormatError
// ("The input string '...' was not in a correct format."), a value outside the 32-bit
// range throws OverflowError.
int32_t ParseInt32(std::u16string_view text);

}  // namespace Orvane::Kestrin::Numbers
