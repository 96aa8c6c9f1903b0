#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/patterns/Metering.h"

namespace Orvane::Kestrin::Patterns {

// A pattern text of the library's dialect, translated for PCRE2, with what the translation
// learns of it.
struct Translation {
    // The PCRE2 text that matches the same titles.
    std::u16string Pcre;
    // Texts that every match contains: each entry is a choice of texts, at least one of which
    // occurs in every match. Texts are written in case keys (CaseKey). Only choices selective
    // enough to be worth a search are kept, the most selective first; empty when there is none.
    // (The analysis behind this and Hint is RequiredTextAnalysis.)
    std::vector<std::vector<std::u16string>> Required;
    // When Required is empty: the most selective choice of texts all the same (a single
    // letter, say), worth a direct look in a short text before the engine runs; else empty.
    // (Both are left empty in the metered form: the plain form's serve both.)
    std::vector<std::u16string> Hint;
    // For each capturing group by the engine's number, the nearest capturing group that
    // encloses it (0 when none); entry 0 stands for the whole match.
    std::vector<int> EnclosingGroup;
    // Whether the text holds an atomic group: (?>...), or a group repeated possessively, which
    // the engine compiles as one.
    bool AtomicGroup = false;
    // The quantifiers of the pattern (*, +, ?, counts).
    size_t Repetitions = 0;
    // Whether the text is compiled without the engine's auto-possessification (see Regex.cpp,
    // kCompileOptions): where it holds an atomic group, or more than kMostAutoPossessed
    // repetitions.
    bool WithoutAutoPossess() const;
    // The engine numbers of the capturing groups whose capture can outlive a look-around they
    // stand in (a look-ahead or look-behind, none of them negative): the match moved back to
    // make it, so the capture that ends furthest right need not be the one made last.
    std::vector<int> LookAroundCaptures;
    // The metered form's charge rules, by callout number (entry 0 the plain step); empty for
    // the plain form.
    std::vector<ChargeRule> Charges;
};

// The two forms of a translated text. The metered form is the plain one with callouts that
// charge the parse's budget (Metering.h) wherever the engine can come back to or spend work that
// no later callout sees: at its start, after every quantified piece, at every alternative but
// the first, in every pass of a repeated group, around a look-around that scans and before a
// costly item (MeteredForm.h lists the rules). So between two callouts the engine does no more
// than one pass over the pattern's items, each tested against a bounded number of units. It
// matches exactly what the plain form matches, and the machine code and the interpreter pass
// the same callouts.
enum class TranslationForm { Plain, Metered };

// The longest pattern text translated, in UTF-16 code units. Every pass of the translation is
// linear in the text or bounded by its nesting, and the engine compiles both forms of a text of
// this length, or refuses them, in a few tens of milliseconds; a longer text is refused before
// any of it is read.
inline constexpr size_t kLongestPattern = 40'960;
// The most quantifiers of a pattern whose repetitions the engine makes possessive where it can
// (auto-possessification). For each repetition the engine looks at what may follow it, through
// up to a thousand of the optional pieces after it: a pattern of many optional pieces in a row
// (a*b*c*... of ten thousand letters) takes it a tenth of a second to compile. A pattern of more
// repetitions matches the same titles without it (its metered form charges what that costs).
inline constexpr size_t kMostAutoPossessed = 1000;
// The deepest nesting of groups translated: the engine's own limit (PCRE2's parens_nest_limit
// as it is by default), checked as each group opens. The proof of PossessiveRuns.h, which reads
// ahead of the translation, gives up on a run followed by deeper nesting than this rather than
// follow it.
inline constexpr size_t kDeepestNesting = 250;

// Translates a pattern text of the library's dialect: every cased letter becomes the set of its
// case equivalents (CaseEquivalents), \s the White_Space set, \b a look-around on the dialect's
// word characters, \uXXXX the code unit, a group repeated possessively the atomic group of its
// greedy repetition (the machine code of the engine reports captures of such a group from start
// positions that failed), and a group repeated {0} is put inside a group of its own (the engine
// passes over such a group by the length of its first alternative only, and takes a pattern that
// starts with one whose second alternative starts with ^, \A or \G for anchored, whether that
// alternative is the last or not), as is a quantified look-around or \Z (the engine copies a
// look-around repeated without an upper bound once more than its minimum, the last copy
// optional, a place that a failing search comes back to for nothing). Throws KestrinError for
// constructs outside the dialect, for a text longer than kLongestPattern (before reading any of
// it) and for groups nested deeper than kDeepestNesting.
Translation Translate(std::u16string_view dialect, TranslationForm form = TranslationForm::Plain);

}  // namespace Orvane::Kestrin::Patterns
