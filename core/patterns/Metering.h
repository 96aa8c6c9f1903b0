#pragma once

// What the metered form of a pattern charges (Dialect.h, TranslationForm::Metered) and the
// callout that charges it. The translation gives each callout of the metered form a number,
// which indexes the form's charge rules (Translation::Charges); the callout adds the rule's
// charge to the budget of the parse's Session.
#include <cstddef>
#include <cstdint>
#include <string_view>

struct pcre2_callout_block_16;

namespace Orvane::Kestrin::Patterns {

struct Session;

// What a unit scanned by one item (a character, a class, a property, any character) costs, in
// units of charge: `ascii` for a unit below U+0080, `other` for any other unit. A class is
// tested against a unit outside ASCII by walking its list of members above U+00FF one by one,
// so its cost grows with that list; a class that mixes property tests with such members also
// walks them for ASCII units that its first tests miss.
struct ScanCost {
    uint32_t ascii = 1;
    uint32_t other = 1;
    // More for a unit on the other side of U+0100 than the unit before it, for a class with
    // members below U+0100 and members above U+00FF or property tests, negated or not (a letter
    // whose case equivalents lie on both sides, such as k and the Kelvin sign, among them): the
    // engine tests the two kinds apart, and on a run that mixes them at random the processor
    // cannot learn which way each unit goes.
    uint32_t switched = 0;
    bool operator==(const ScanCost&) const = default;
};

// The cost of one item of a translated text (as the translation writes it: a class, an escape
// such as \p{..}, a literal, any character).
ScanCost ItemCost(std::u16string_view translated);

// What testing one unit against one item of a translated text costs the engine, as a weight in
// a run of pieces that no callout splits (MeteredForm.cpp): its cost outside ASCII (ItemCost),
// a third of its members above U+00FF (\s has seven), which the engine walks for a unit that
// is none of them, and its property tests (a general category 1, a script or any other property 2), which the
// engine makes one by one for a unit its bitmap does not settle, however few: a scan charges a
// class of up to four tests as any other, but a run of dozens of them passed from every position
// a scan gives back costs several nanoseconds a piece.
uint32_t TestWeight(std::u16string_view translated);

// What passing one callout of a metered form with `captureGroups` capturing groups charges: the
// machine code copies every capture into the block it hands the callout, so beyond a few groups
// each one weighs too.
uint64_t CalloutCharge(size_t captureGroups);

// What a place the interpreter can come back to, met in a run of pieces between two callouts (a
// group's opening, an optional group, the look-arounds of an assertion), weighs more in a
// pattern with `captureGroups` capturing groups: the interpreter saves such a place in a frame
// that holds every capture, copied whole from the frame before (16 bytes a group), whereas a
// callout charges for copying the captures once (CalloutCharge) however many such places the
// run after it holds. Nothing for a pattern of up to 16 groups.
uint64_t FrameCharge(size_t captureGroups);

// What one callout of a metered form charges.
struct ChargeRule {
    // Charged as it stands: passing the callout (CalloutCharge of the pattern), and, for a
    // callout that splits a long run of pieces with no callout among them, which a pass can go
    // through before any callout sees it, what the next part of the run may cost.
    uint64_t fixed = 0;
    // Each unit the match moved forward since the previous callout weighs this much: the
    // callout follows the scan of the item whose repetition just ended.
    ScanCost moved{};
    // Charged ahead for the piece that follows the callout: a piece that must test `prepaid`
    // units (a counted repetition's minimum, or 1 for a costly item on its own) can fail part way,
    // before any callout sees how far it went, so the tests are paid for first: the units left
    // after the callout, at most `prepaid`, each at `prepaidCost` (the item's cost outside ASCII).
    uint32_t prepaid = 0;
    uint32_t prepaidCost = 0;
    // What each of those units weighs more where it lies on the other side of U+0100 than the
    // unit before it (the item's ScanCost::switched).
    uint32_t prepaidSwitched = 0;
    // The tests of the run of pieces after the callout whose cost depends on which side of U+0100
    // their unit lies (ScanCost::switched), on the run's way with the most of them, and the units
    // the run may test, at most `switchSpan`: each switch between the two sides among those
    // units, from the unit before the callout, is charged kSwitchCost, up to `switchTests` of
    // them. A run over units of one side pays nothing more.
    uint32_t switchTests = 0;
    uint32_t switchSpan = 0;
    bool operator==(const ChargeRule&) const = default;
};

// The most capturing groups a pattern may have. Every callout copies each capture, and every
// frame of the interpreter's backtracking holds them all: with more, a pass over the pattern's
// own groups could run out of the machine code's stack or the interpreter's heap.
inline constexpr size_t kMostCaptureGroups = 1024;

// What a test of an item whose cost depends on which side of U+0100 its unit lies weighs more
// where that unit lies on the other side than the unit before it (ScanCost::switched). The
// engine tests a unit below U+0100 in a table and any other against the item's members or
// properties: where the units mix the two kinds at random, the processor cannot learn which way
// each test goes, and a test costs up to about 5 to 7 ns, against about 1 ns where the units
// are of one kind.
inline constexpr uint32_t kSwitchCost = 4;

// What a custom pattern's search pays before the engine runs: the call into the engine, the
// setting up of its match and the copy of the captures cost about 60 to 180 ns whatever the
// pattern, against about 1 ns a unit of charge, and a custom parser may make any number of
// searches that end at once (every pattern of a long list, every match of a group-name rule in
// its group). The library's own patterns are not charged it: their lists are fixed.
inline constexpr uint64_t kSearchCharge = 64;

// What a custom pattern's search pays more where the pattern is none of the last patterns the
// parse searched (Session::SearchedLately): its machine code, its compiled data and its charge
// rules are then most likely out of the processor's caches, as they are for every entry of a list
// of thousands of distinct patterns, each searched once. Such a search reads them from memory:
// about 250 to 400 ns more for a pattern of a few units (a list entry that fails at once costs
// about 450 ns in all), and up to about 10 ns more for each unit of the pattern's text for one that
// runs through most of its code (a match of a pattern of a few hundred units: 1.4 to 3.7 us more),
// against about 1.1 ns a unit of charge. So it pays kColdSearchCharge, and kColdUnitCharge for each
// unit of the pattern's text. Which patterns were searched last depends only on the parse, so the
// charge is the same whatever ran before it.
inline constexpr uint64_t kColdSearchCharge = 160;
inline constexpr uint64_t kColdUnitCharge = 6;

// What a pattern made while a custom parser's parse runs (by its result builder, say) pays ahead,
// kCompileCharge and kCompileUnitCharge for each unit of its text: translating it, compiling both
// of its forms and making their machine code cost about 20 us for a pattern of a few units and
// about 0.6 to 1 us more for each unit of its text, against about 1.1 ns a unit of charge.
inline constexpr uint64_t kCompileCharge = 16'384;
inline constexpr uint64_t kCompileUnitCharge = 512;

// What a facade made while a custom parser's parse runs (by its result builder, say) pays ahead,
// where it builds a search of its own for its parsers' patterns (any list but the built-in
// parsers' alone, whose search is made once per process): kCompileCharge, kFacadeEntryCharge for
// each entry of its parsers' lists (exclusions, batch and episode patterns, group-name rules) and
// kFacadeUnitCharge for each unit of the texts those patterns require, counted up to
// Prefilter::MaxStates. Building that search costs about 0.25 to 1 us an entry and 10 to 130 ns a
// unit of the texts, which the search's tables bound (about 20 ms for 20,000 entries of 50
// ideographs), against about 1.1 ns a unit of charge: a builder that makes a facade of its own on
// every parse, or many, would otherwise build them uncharged.
inline constexpr uint64_t kFacadeEntryCharge = 256;
inline constexpr uint64_t kFacadeUnitCharge = 128;

// A piece whose tests may cost more than this before any callout sees them gets a callout
// before it that pays for them (ChargeRule::prepaid).
inline constexpr uint64_t kUnpaidTestsAllowed = 16;

// The most items of a pattern (its pieces as the engine compiles them: characters, classes,
// group brackets, look-arounds, each alternative) that the engine visits per unit that its
// metered form charges, whatever the pattern and the title: every place the engine can come back
// to passes a callout, and between two callouts a pass goes through pieces that weigh at most
// what the earlier callout charges, for being passed and ahead for the run after it.
inline constexpr uint64_t kItemsPerCharge = 4;

// The callout of the metered forms, for pcre2_set_callout with the Session of the match as its
// data, whose rules are those of the form that runs (Session::UseRules): charges the session
// the callout's rule (for the plain step, number 0, the callout cost and a move forward weighing
// 1): its fixed charge, plus the forward move since the previous callout weighed by the rule,
// plus its prepaid tests, plus the switches between the two sides of U+0100 that the tests of its
// run may meet; going back is free, as the engine restores a saved position at no cost per unit.
// Abandons the match with the match-limit error once the session's budget is spent.
int ChargeCallout(pcre2_callout_block_16* block, void* session);

}  // namespace Orvane::Kestrin::Patterns
