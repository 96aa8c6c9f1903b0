#pragma once

// Greedy runs of white space or digits that the translation writes possessive.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/patterns/DialectReader.h"

namespace Orvane::Kestrin::Patterns {

// What the proofs of the runs of one pattern text share, learnt as they need it: where the
// groups close (read once, on the first run whose proof passes over a group's other
// alternatives), and how a walk that went on after a group's ) ended. Runs at the ends of the
// alternatives of one group all go on after it: without these, a group of many runs followed
// by a long text would have that text read again for each run.
class RunProofNotes : DialectReader {
public:
    explicit RunProofNotes(std::u16string_view text) : DialectReader(text) {}
    // Where the group whose ( stands at `open` closes; npos when it does not.
    size_t CloseOf(size_t open);
    // How the walk for a run of white space (`space`) or of digits that goes on at `at`, right
    // after a group's ), ended: whether what follows excludes the run; none when not learnt yet.
    std::optional<bool> After(size_t at, bool space) const;
    void Learn(size_t at, bool space, bool excludes);

private:
    std::vector<GroupSpan> spans_;
    bool read_ = false;
    std::vector<uint8_t> after_;  // by 2 * at + space: 0 not learnt, 1 excludes, 2 does not
};

// Whether the greedy repetition (* or +) whose quantifier stands at `at` in the dialect text
// `pattern` can be written possessive: it repeats \s or \d, and every match goes on after it
// with a character that the repeated item does not match, having passed only optional pieces
// that cannot start with such a character either. Then giving back any of the run leaves a
// character there that nothing after it can take, so no match is lost, and the matches, and the
// order in which they are tried, stay the same. `openGroups` are the groups open at the run,
// innermost last. The engine makes such repetitions possessive itself only where it can compare
// the two classes, which it cannot for the dialect's white-space class (it holds units above
// U+00FF) or the digit property against an optional group. Without it, a lazy field before
// \s*\d (a title before its episode number) backtracks through a whole run of white space, and
// a title field that ends in digits before its episode number backtracks through the digits,
// for every length of the field: matching grows with the square of the run.
bool GivesNothingBack(std::u16string_view pattern, size_t at, std::span<const OpenGroupState> openGroups,
                      RunProofNotes& notes);

}  // namespace Orvane::Kestrin::Patterns
