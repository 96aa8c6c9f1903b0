#pragma once

// The callouts of a pattern's metered form (TranslationForm::Metered in Dialect.h): where they
// stand and what each charges. The translator writes the text piece by piece and tells this
// class of each piece; this class adds the callouts to the text and keeps the charge rules
// they refer to (Metering.h). Every rule of the metered form is here:
// - a callout at the start of the pattern (Start), after every quantified piece (AfterQuantifier)
//   and at every alternative but the first (Alternative), weighing the move since the previous
//   callout by what the repeated item costs per unit (ItemCost);
// - a callout at the start of the body of every group that may repeat more than once, and of
//   the group of its own that a quantified look-around stands in (in both forms: the translator
//   writes it, as the engine's copies of a repeated assertion are places a search comes back to
//   for nothing; LookAroundWrapped, BeforeQuantifier);
// - a callout at the start of the body of a look-around that holds a repetition, and one after
//   it (GroupClosed, BeforePiece);
// - a callout that pays ahead for the tests of a costly item (PayAhead);
// - a callout that pays ahead for the next part of a long run of pieces that no other callout
//   splits (look-arounds, empty groups, anchors, items on their own), which a pass goes through
//   before any callout sees it (BeforePiece);
// - an atomic group inside a group of its own (AtomicGroupOpening, GroupClosed);
// - every callout but one that splits a run pays ahead for the run of pieces after it, what it
//   weighs beyond what passing a callout is charged (RunWeights; the form is written twice, the
//   first time to weigh the runs);
// - every callout charges for the switches between the two sides of U+0100 among the units that
//   the tests of the run after it whose cost depends on that side may meet (ChargeRule::
//   switchTests), and a callout that pays ahead for tests, for the switches among their units.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/patterns/Insertions.h"
#include "core/patterns/Metering.h"

namespace Orvane::Kestrin::Patterns {

class MeteredCallouts {
public:
    // `text` is the translated text being appended to and `inserted` what goes into it before
    // what is written (every position given to this class is one in `text`); `pattern` names
    // the pattern in errors. `runs`: what a pass can go through after each place where a run of
    // pieces starts, by place, as RunWeights of an earlier translation of the same pattern
    // found them; each callout charges ahead for its own (RunCharge). Without them, the
    // callouts charge nothing ahead: such a translation only finds the runs.
    // `frameCharge`: what each place the interpreter saves in a frame, met in the run after a
    // callout, weighs more (FrameCharge of the pattern's groups, as the earlier translation
    // counted them); every callout charges it ahead for the frames of its run.
    // What the pieces a pass can go through weigh, each on the costliest way through them: their
    // weight in a run of pieces, their tests whose cost depends on which side of U+0100 the unit
    // lies (ScanCost::switched), the units they test and the places the interpreter saves in a
    // frame (group openings, optional groups, look-arounds). Counted on from the start of the
    // text, it is also what every piece written so far weighs: a run weighs the difference of two.
    struct RunCost {
        int64_t weight = 0;
        int64_t switchTests = 0;
        int64_t units = 0;
        int64_t frames = 0;
        RunCost operator-(const RunCost& o) const {
            return {weight - o.weight, switchTests - o.switchTests, units - o.units, frames - o.frames};
        }
        RunCost operator+(const RunCost& o) const {
            return {weight + o.weight, switchTests + o.switchTests, units + o.units, frames + o.frames};
        }
    };

    MeteredCallouts(std::u16string& text, Insertions& inserted, std::u16string_view pattern,
                    const std::vector<RunCost>* runs = nullptr, uint64_t frameCharge = 0);

    // What a piece makes the engine do, which its weight in a run of pieces follows.
    enum class PieceKind {
        Plain,         // an item, an anchor, a group's bracket, a |
        LookAround,    // the opening of a look-ahead or look-behind (its body's pieces follow)
        EndAssertion,  // \Z, which the translation writes as a look-ahead
        WordBoundary,  // \b or \B, which the translation writes as a group of four look-arounds
    };
    // Before the translator writes the next piece, of `kind`: `quantifier` when it is a
    // quantifier, or the lazy or possessive mark of the one before (`mark`).
    void BeforePiece(bool quantifier, bool mark, PieceKind kind);
    // The piece just written: one item (a character, class or property) that starts at `item`,
    // or npos for anything else.
    void Piece(size_t item);
    // The piece just written is an assertion that the translation writes as a group, starting
    // at `start`: \b and \B as a group of two alternatives of two look-arounds each, \Z as a
    // look-ahead (`lookAround`). A quantifier after it repeats that group (after \Z, the group of
    // its own that \Z is then put in).
    void Expanded(size_t start, bool lookAround);
    void Alternative();
    // An atomic group is being opened: the text so far ends with its "(".
    void AtomicGroupOpening();
    // A group's header was written: its text starts at `start`, its body at the end of the text.
    void GroupOpened(size_t start);
    // A group's ")" was written.
    void GroupClosed(bool atomic, bool lookAround);
    // A quantifier is about to be written after the look-around just written (or \Z, written as
    // one), which the translator put inside a group of its own whose body starts at `body`: the
    // quantifier repeats that group.
    void LookAroundWrapped(Insertions::Place body);
    // A quantifier with minimum `min`, which may repeat its piece more than once when `repeats`,
    // is about to be written after an item, or after a group when `group`.
    void BeforeQuantifier(size_t min, bool repeats, bool group);
    // The quantifier itself (not its mark) was written.
    void AfterQuantifier();
    // Writes the callout due after a quantifier now (a group repeated possessively closes the
    // atomic group it is written as after it).
    void FlushDue();
    // The text is written: the last callouts, and the charge rules by callout number, each
    // charging `calloutCost` for passing its callout.
    std::vector<ChargeRule> Finish(uint64_t calloutCost);
    // After Finish: for each place where a run of pieces starts (a callout, or the start of a
    // group's text or body, or of an item, where one may be put later), in the order the places
    // were met, the most that the pieces a pass can go through from there before it passes
    // another callout weigh.
    const std::vector<RunCost>& RunWeights() const { return runWeights_; }

private:
    using PlaceKey = uint32_t;
    // A run of pieces that started at the place `key` and weighs `cost` on the costliest way.
    struct Run {
        PlaceKey key;
        RunCost cost;
    };
    // A run that a pass may still be going through: it weighs weighed_ - `from` now.
    struct OpenRun {
        PlaceKey key;
        RunCost from;
    };
    // `cost`: what the item costs per unit (ItemCost).
    void PayAhead(size_t tests, const ScanCost& cost);
    // Appends a callout of `rule`; `paysRun` when it also pays ahead for the run after it.
    void EmitCallout(const ChargeRule& rule, bool paysRun = true);
    std::u16string CalloutText(const ChargeRule& rule);
    // A place where a run starts: from now on the pieces written weigh on it too, from `start`
    // (what the piece just written weighs, where the run holds it).
    PlaceKey NewPlace(uint32_t weight) { return NewPlace(RunCost{weight, 0, 0}); }
    PlaceKey NewPlace(RunCost start);
    // The piece just written weighs `weight` on every run a pass may be going through.
    void Weigh(uint32_t weight) { weighed_.weight += weight; }
    // The interpreter saves `frames` places to come back to in frames here, on every run a pass
    // may be going through.
    void SaveFrames(int64_t frames) { weighed_.frames += frames; }
    // `rule` with what the run after the place `key` weighs beyond what a callout's own charge
    // covers (RunCharge), where `paysWeight`, and with its tests whose cost depends on the side
    // of U+0100 of their unit, as the earlier translation found them.
    ChargeRule PayingRun(ChargeRule rule, PlaceKey key, bool paysWeight = true) const;
    // Every pass goes through a callout here: the runs open end.
    void EndRuns();

    std::u16string& text_;
    Insertions& inserted_;
    std::u16string_view pattern_;
    std::vector<ChargeRule> charges_;  // by callout number; number 0 is the plain step
    // The callout due after a quantified piece, written once its lazy or possessive mark, if
    // any, is copied.
    std::optional<ChargeRule> dueRule_;
    // The callout due after a look-around whose body holds a repetition, unless a quantifier
    // follows, whose own callout stands there.
    bool lookAroundDue_ = false;
    // What the pieces written since the last callout cost, on the costliest way a pass can go
    // through them (through any alternative of the groups among them).
    uint32_t unpaid_ = 0;
    size_t scans_ = 0;                    // the quantified pieces so far: each may scan
    size_t item_ = std::u16string::npos;  // where the last piece starts, when it is one item
    ScanCost itemCost_;                   // its cost per unit, once a quantifier follows it
    struct Group {
        size_t start = 0;  // where its text starts
        // Where its body starts: once a look-around is put inside a wrapper, right after the
        // wrapper's "(?:".
        Insertions::Place body;
        size_t scans = 0;            // scans_ where it opened
        // The most that a pass through one of its alternatives before the current one left
        // unpaid when it ended: a pass through the first alternative goes on after the group
        // without passing the callout at the start of the others.
        uint32_t unpaidAfter = 0;
        // The places where its text and its body start, where a wrapper's or a pass's callout
        // may be put once the group is written.
        PlaceKey startKey = 0, bodyKey = 0;
        // The runs that a pass through one of its alternatives before the current one may still
        // be going through when it leaves the group.
        std::vector<Run> runsAfter;
    };
    std::vector<Group> open_;  // innermost last
    const std::vector<RunCost>* runs_;   // from the earlier translation, or null
    std::vector<RunCost> runWeights_;    // by place, in the order met
    std::vector<OpenRun> openRuns_;      // the runs a pass may be going through here
    uint64_t frameCharge_;               // what a frame saved in a run weighs more
    uint32_t lastWeight_ = 0;            // the weight of the last piece (PieceWeight)
    RunCost weighed_;                    // what every piece written so far weighs
    Group closed_;             // the group closed last
    // The last piece is an assertion written as a group (Expanded), which closed_ describes.
    bool expanded_ = false;
};

}  // namespace Orvane::Kestrin::Patterns
