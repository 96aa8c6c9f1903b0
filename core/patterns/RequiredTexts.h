#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Orvane::Kestrin::Patterns {

// Texts that every match of a pattern contains, written in case keys (CaseKey), so that they
// compare as the dialect matches.
struct RequiredTexts {
    // Each entry is a choice of texts, at least one of which occurs in every match. Only
    // choices selective enough to be worth a search are kept, the most selective first; empty
    // when there is none.
    std::vector<std::vector<std::u16string>> Required;
    // When Required is empty: the most selective choice of texts all the same (a single
    // letter, say), worth a direct look in a short text before the engine runs; else empty.
    std::vector<std::u16string> Hint;
};

// Works out a pattern's required texts from its pieces, handed over in pattern order by the
// reader of the pattern (the translator). For each piece it keeps the texts the piece can
// match while they are few (a literal, a small class, their concatenations, alternations and
// counted repeats), and otherwise choices of texts of which every match of the piece contains
// one; Finish ranks the choices of the whole pattern.
class RequiredTextAnalysis {
public:
    // An analysis that is not `wanted` reads nothing and finds no text (for a second
    // translation of a pattern whose first one was analysed).
    explicit RequiredTextAnalysis(bool wanted = true);
    ~RequiredTextAnalysis();
    RequiredTextAnalysis(const RequiredTextAnalysis&) = delete;
    RequiredTextAnalysis& operator=(const RequiredTextAnalysis&) = delete;

    // A literal character.
    void Literal(char16_t c);
    // A class that lists single characters only (not negated, no range, no class escape).
    void Class(std::u16string_view members);
    // A piece with too many texts to list: ., \d, a negated class, a range.
    void AnyText();
    // A piece that matches the empty text only: an anchor, a word boundary.
    void Empty();
    // A group; a zero-width one (a look-around) contributes no text.
    void OpenGroup(bool zeroWidth);
    // A | in the innermost open group (or the whole pattern).
    void Alternative();
    // Closes the innermost open group; a stray close is ignored (the engine refuses it).
    void CloseGroup();
    // A quantifier on the last piece: {min,max}, SIZE_MAX for no upper bound. Applies to the
    // last character of a run of literals only.
    void Repeat(size_t min, size_t max);
    // Closes the groups left open and ranks what every match of the pattern contains.
    RequiredTexts Finish();

private:
    struct State;
    std::unique_ptr<State> state_;  // null when the analysis is not wanted
};

}  // namespace Orvane::Kestrin::Patterns
