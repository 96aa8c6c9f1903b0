#pragma once

#include <stdexcept>
#include <string>

namespace Orvane::Kestrin {

// Every failure the library raises carries a message that reaches the host unchanged
// (as the error reply of the C interface).
class KestrinError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A captured text that must be a 32-bit integer is not one.
class FormatError : public KestrinError {
public:
    using KestrinError::KestrinError;
};

// A captured integer lies outside the 32-bit range.
class OverflowError : public KestrinError {
public:
    using KestrinError::KestrinError;
};

// A required argument is missing or malformed.
class ArgumentError : public KestrinError {
public:
    using KestrinError::KestrinError;
};

// An argument lies outside its range of valid values.
class ArgumentOutOfRangeError : public ArgumentError {
public:
    using ArgumentError::ArgumentError;
};

// An operation was used against its contract (a builder without a record, a repeated alias).
class InvalidOperationError : public KestrinError {
public:
    using KestrinError::KestrinError;
};

// The pattern engine gave up on a title (a match limit hit or an engine error).
class PatternMatchError : public KestrinError {
public:
    using KestrinError::KestrinError;
};

// A title longer than the parser reads (MaxTitleLength), refused before any pattern runs.
class TitleTooLongError : public KestrinError {
public:
    using KestrinError::KestrinError;
};

}  // namespace Orvane::Kestrin
