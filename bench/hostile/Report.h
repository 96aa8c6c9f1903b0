#pragma once

// How the hostile bench reports: lists and filters of the command line, error messages numbered
// once, the cells of replies, charges and ratios, and patterns abbreviated for a table.
#include "hostile/Measure.h"

namespace Orvane::Kestrin::Bench::Hostile {

std::vector<std::string> SplitList(const std::string& text);

bool Selected(const std::vector<std::string>& filter, const std::string& name);

// The text's first `most` code units (a surrogate pair kept whole) in UTF-8, with its length
// when it is cut.
std::string Shortened(std::u16string_view text, size_t most);

// Nanoseconds per unit of charge, or a negative number when the search was not charged or did
// not finish.
double NsPerCharge(const Measurement& m);

// The bytes of a UTF-8 text from `at`, `count` of them, both ends moved to whole characters.
std::string Utf8Cut(const std::string& text, size_t at, size_t count);

// Error messages, each numbered once, so that the table can refer to them.
class Notes {
public:
    // The message's number, in brackets.
    std::string Refer(const std::string& message);
    // Each message, its first 200 and last 100 bytes where it is longer (a refused pattern's
    // message quotes the whole pattern before the reason).
    void Print() const;

private:
    std::vector<std::string> messages_;
};

// A measurement's reply for the table: `match` and `none` name the two answers.
std::string ReplyCell(const Measurement& m, Notes& notes, const char* match, const char* none);

// The cells of a measurement's time per unit of charge and its ratio to the reference's.
std::pair<std::string, std::string> RatioCells(const Measurement& m, double reference);

// A whole parse's reply for a table: the budget spent is "limit", the interpreter's memory limit
// (where the machine code ran out of stack) "heap limit".
std::string ShortReply(const Measurement& m, Notes& notes, const char* match, const char* none);

// The pattern for a table: compressed, cut after `most` code units, with its length when either
// changed it.
std::string Abbreviated(std::u16string_view pattern, size_t most);

}  // namespace Orvane::Kestrin::Bench::Hostile
