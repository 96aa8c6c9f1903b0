#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Errors.h"

namespace Orvane::Kestrin::Native {

// A batch text that is not a JSON array of titles. The message names the problem and ends
// with where it was found: " Path: $[1] | LineNumber: 2 | BytePositionInLine: 2."
class BatchReadError : public KestrinError {
public:
    using KestrinError::KestrinError;
};

// Reads the titles of a batch: a JSON array whose elements are strings (titles) or null
// (absent titles); the top-level literal null is an empty batch. Reading is strict (no
// comments, no trailing commas, no byte-order mark, nothing but white space after the
// value) and stops at the first problem in text order, which it reports as BatchReadError.
// Nested arrays and objects are refused at their opening bracket, so their contents are
// never examined.
std::vector<std::optional<std::u16string>> ReadTitleArray(std::string_view json);

}  // namespace Orvane::Kestrin::Native
