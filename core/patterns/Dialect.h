#pragma once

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
    std::vector<std::u16string> Hint;
    // For each capturing group by the engine's number, the nearest capturing group that
    // encloses it (0 when none); entry 0 stands for the whole match.
    std::vector<int> EnclosingGroup;
    // Whether the text holds an atomic group: (?>...), or a group repeated possessively, which
    // the engine compiles as one. Such texts are compiled without the engine's
    // auto-possessification (see Regex.cpp, kCompileOptions).
    bool AtomicGroup = false;
    // The metered form's charge rules, by callout number (entry 0 the plain step); empty for
    // the plain form.
    std::vector<ChargeRule> Charges;
};

// The two forms of a translated text. The metered form is the plain one with callouts that
// charge the parse's budget (Metering.h) wherever the engine can come back to or spend work
// that no later callout sees:
// - at its start, after every quantified piece (after its lazy or possessive mark) and at the
//   start of every alternative but the first of each group: every place the engine can come
//   back to on backtracking (another start position, a repetition extended or given back, an
//   optional piece taken or skipped, the next alternative) is followed at once by a callout;
// - at the start of the body of every group that may repeat more than once (*, +, {n,m} with
//   m above 1): the engine goes through its items once per pass, and writes a counted one out
//   once per copy;
// - at the start of the body of a look-around that holds a repetition, and after it: a look-behind
//   steps back before it scans forward, and what a look-around scanned is scanned again after
//   it;
// - before a piece whose tests may cost more than kUnpaidTestsAllowed before any callout sees
//   them (a counted repetition of a costly minimum, a costly class on its own), which pays for
//   them ahead.
// So between two callouts the engine does no more than one pass over the pattern's items, each
// item tested against a bounded number of units. The callout after a repeated item weighs the
// move by what the item costs per unit (ScanCost). A look-around that is quantified, and an
// atomic group, stands inside a group of its own, so that the machine code and the interpreter
// pass the same callouts. The metered form matches exactly what the plain form matches.
enum class TranslationForm { Plain, Metered };

// Translates a pattern text of the library's dialect: every cased letter becomes the set of its
// case equivalents (CaseEquivalents), \s the White_Space set, \b a look-around on the dialect's
// word characters, \uXXXX the code unit, a group repeated possessively the atomic group of its
// greedy repetition (the machine code of the engine reports captures of such a group from start
// positions that failed). Throws KestrinError for constructs outside the dialect.
Translation Translate(std::u16string_view dialect, TranslationForm form = TranslationForm::Plain);

}  // namespace Orvane::Kestrin::Patterns
