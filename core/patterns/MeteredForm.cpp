#include "core/patterns/MeteredForm.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "core/Errors.h"
#include "core/Text.h"
#include "core/patterns/Utilities.h"

namespace Orvane::Kestrin::Patterns {
namespace {

constexpr std::u16string_view kCallout = u"(?C)";
// What a pass through the pieces written since the last callout may cost the engine, in units
// of charge: each piece 1, a look-around 8, as it saves and restores the state of the match (up
// to about 18 ns with machine code, in a pattern of thousands of them), and an assertion that
// the translation writes as look-arounds as the look-arounds a pass tests (PieceWeight). A pass
// can go through a group by any of its alternatives, each but the first starting at a callout
// of its own, so the run after a group costs the most that one of its alternatives left. A piece
// that would bring a run to kUnpaidPiecesAllowed or more (the library's own patterns have runs
// of at most 53, the VCB-Studio pattern's after "movie", its \b included; the others at most
// 39) starts a new part of it after a callout that pays ahead for that part, so that the
// engine's work per callout does not grow with the length of the pattern (kItemsPerCharge), and
// a run after any other callout, which charges only for passing it, stays short.
constexpr uint32_t kPieceCost = 1;
constexpr uint32_t kLookAroundCost = 8;
constexpr uint32_t kUnpaidPiecesAllowed = 54;
// What a callout's own charge covers of the run after it: passing a callout costs the engine
// about as much as a run of this weight. Beyond it, a callout charges ahead what the run weighs,
// in steps of kRunChargeStep (so that runs of many weights share few charge rules): a pass that
// goes through a heavy run from every position a scan gives back, or through every alternative
// of a group, pays for what it goes through.
constexpr uint32_t kRunUncharged = 16;
constexpr uint32_t kRunChargeStep = 8;

// The places the interpreter saves in frames on a pass through a piece written as look-arounds
// (a look-around's own opening is a group's, GroupOpened): \Z one look-ahead, \b and \B a group
// of two alternatives and at most three look-arounds.
int64_t ExpandedFrames(MeteredCallouts::PieceKind kind) {
    switch (kind) {
        case MeteredCallouts::PieceKind::EndAssertion:
            return 1;
        case MeteredCallouts::PieceKind::WordBoundary:
            return 2 + 3;
        case MeteredCallouts::PieceKind::Plain:
        case MeteredCallouts::PieceKind::LookAround:
            break;
    }
    return 0;
}

uint32_t PieceWeight(MeteredCallouts::PieceKind kind) {
    switch (kind) {
        case MeteredCallouts::PieceKind::LookAround:
            return kLookAroundCost;
        case MeteredCallouts::PieceKind::EndAssertion:
            return kPieceCost + kLookAroundCost;
        case MeteredCallouts::PieceKind::WordBoundary:
            // Of its four look-arounds a pass tests at most three: the first alternative's two,
            // or the first that fails and the second alternative's two.
            return kPieceCost + 3 * kLookAroundCost;
        case MeteredCallouts::PieceKind::Plain:
            break;
    }
    return kPieceCost;
}

}  // namespace

MeteredCallouts::MeteredCallouts(std::u16string& text, Insertions& inserted, std::u16string_view pattern,
                                 const std::vector<RunCost>* runs, uint64_t frameCharge)
    : text_(text), inserted_(inserted), pattern_(pattern), runs_(runs), frameCharge_(frameCharge) {
    charges_.push_back(ChargeRule{});
    // Every start position passes a callout first: the move between start positions is charged.
    text_ += CalloutText(PayingRun(ChargeRule{}, NewPlace(0)));
}

void MeteredCallouts::BeforePiece(bool quantifier, bool mark, PieceKind kind) {
    // The callout after a repetition of variable length follows its lazy or possessive mark.
    if (dueRule_ && !mark) FlushDue();
    if (quantifier) return;
    // No quantifier follows: a costly item before it is tested once, a look-around before it is
    // followed by its callout.
    if (item_ != std::u16string::npos) {
        PayAhead(1, ItemCost(std::u16string_view(text_).substr(item_)));
        item_ = std::u16string::npos;
    }
    if (lookAroundDue_) EmitCallout(ChargeRule{});
    lookAroundDue_ = false;
    // A long run of pieces that no callout splits (look-arounds, empty groups, anchors, single
    // items) is split: a callout pays ahead for the next part of it, which costs less than
    // kUnpaidPiecesAllowed.
    const uint32_t weight = PieceWeight(kind);
    if (unpaid_ + weight >= kUnpaidPiecesAllowed) {
        ChargeRule rule;
        rule.fixed = kUnpaidPiecesAllowed;
        EmitCallout(rule, false);
    }
    unpaid_ += weight;
    Weigh(weight);
    SaveFrames(ExpandedFrames(kind));
    lastWeight_ = weight;
}

void MeteredCallouts::Piece(size_t item) {
    item_ = item;
    expanded_ = false;
    if (item == std::u16string::npos) return;
    // An item is tested at least once on a pass: a class of many members or property tests
    // weighs what a test costs it (TestWeight; one whose cost per unit is more than
    // kUnpaidTestsAllowed is paid for ahead). Where that brings the run to kUnpaidPiecesAllowed,
    // the item starts the next part of it, after a callout that pays ahead for that part.
    const std::u16string_view written = std::u16string_view(text_).substr(item);
    const ScanCost scan = ItemCost(written);
    // The item tests a unit, at a cost that may depend on which side of U+0100 it lies.
    const RunCost tested{0, scan.switched != 0 ? 1 : 0, 1};
    const uint32_t cost = scan.other > kUnpaidTestsAllowed ? kPieceCost : TestWeight(written);
    if (cost > kPieceCost && unpaid_ > kPieceCost && unpaid_ - kPieceCost + cost >= kUnpaidPiecesAllowed) {
        ChargeRule rule;
        rule.fixed = kUnpaidPiecesAllowed;
        EndRuns();
        weighed_ = weighed_ + tested;
        const PlaceKey key = NewPlace(RunCost{cost, 0, 0} + tested);
        inserted_.Insert({item}, CalloutText(PayingRun(rule, key, false)));
        unpaid_ = cost;
        return;
    }
    weighed_ = weighed_ + tested;
    unpaid_ += cost - kPieceCost;
    Weigh(cost - kPieceCost);
}

void MeteredCallouts::Expanded(size_t start, bool lookAround) {
    item_ = std::u16string::npos;
    expanded_ = true;
    // A callout put at its start or in its body later goes before the look-arounds it is
    // written as: the run after it holds them all.
    closed_ = Group{start, {start}, scans_, 0, NewPlace(lastWeight_), NewPlace(lastWeight_), {}};
    if (!lookAround) closed_.body = {start + 3};  // after "(?:"
}

void MeteredCallouts::Alternative() {
    // The engine comes back here when the alternatives before fail.
    if (!open_.empty()) {
        Group& group = open_.back();
        group.unpaidAfter = std::max(group.unpaidAfter, unpaid_);
        for (const OpenRun& run : openRuns_) group.runsAfter.push_back({run.key, weighed_ - run.from});
    }
    EmitCallout(ChargeRule{});
}

void MeteredCallouts::AtomicGroupOpening() {
    // An atomic group stands inside a group of its own: repeated directly, one that can match
    // nothing passes its callouts once more per position under the machine code than under the
    // interpreter, and so would be charged more.
    text_ += u"?:(";
}

void MeteredCallouts::GroupOpened(size_t start) {
    // Its text starts before its opening, which is weighed already.
    const PlaceKey startKey = NewPlace(lastWeight_);
    open_.push_back({start, {text_.size()}, scans_, 0, startKey, NewPlace(0), {}});
    // The interpreter saves the place where a group's alternative starts (every capturing group's,
    // and the first of a group of several; a group of one alternative that captures nothing is
    // counted as well, as is an atomic group or a look-around).
    SaveFrames(1);
}

void MeteredCallouts::GroupClosed(bool atomic, bool lookAround) {
    if (open_.empty()) return;
    if (atomic) text_.push_back(u')');
    closed_ = std::move(open_.back());
    open_.pop_back();
    // The pass goes on after the group from the end of any of its alternatives.
    unpaid_ = std::max(unpaid_, closed_.unpaidAfter);
    for (const Run& run : closed_.runsAfter) openRuns_.push_back({run.key, weighed_ - run.cost});
    closed_.runsAfter.clear();
    if (lookAround && scans_ != closed_.scans) {
        // A look-behind steps back before its body scans forward again, and what a look-ahead
        // scanned is scanned again after it: where the body holds a repetition, callouts at its
        // start and after it make the charge count those scans from where they start. (Other
        // bodies test a bounded number of units.)
        inserted_.Insert(closed_.body, CalloutText(PayingRun(ChargeRule{}, closed_.bodyKey)));
        lookAroundDue_ = true;
    }
}

void MeteredCallouts::BeforeQuantifier(size_t min, bool repeats, bool group) {
    lookAroundDue_ = false;  // the quantifier's own callout follows the look-around
    if (item_ != std::u16string::npos) {
        itemCost_ = ItemCost(std::u16string_view(text_).substr(item_));
        PayAhead(std::max<size_t>(min, 1), itemCost_);
        return;
    }
    if (!group && !expanded_) return;
    // The interpreter saves the place after a group that may match nothing, to come back to
    // where the group fails.
    if (min == 0) SaveFrames(1);
    // Every pass of a repeated group passes a callout: the engine goes through the group's items
    // once per pass (and writes a counted group out once per copy).
    if (repeats) inserted_.Insert(closed_.body, CalloutText(PayingRun(ChargeRule{}, closed_.bodyKey)));
}

void MeteredCallouts::LookAroundWrapped(Insertions::Place body) {
    // The pass callout goes at the start of the wrapper's body, before the look-around: the run
    // after it is the one after the look-around's start.
    closed_.body = body;
    closed_.bodyKey = closed_.startKey;
}

void MeteredCallouts::AfterQuantifier() {
    // The callout after the repetition weighs the move by what the repeated item costs per
    // unit; after a group, by 1.
    ++scans_;
    ChargeRule rule;
    if (item_ != std::u16string::npos) rule.moved = itemCost_;
    dueRule_ = rule;
    item_ = std::u16string::npos;
}

void MeteredCallouts::FlushDue() {
    if (!dueRule_) return;
    EmitCallout(*dueRule_);
    dueRule_.reset();
}

std::vector<ChargeRule> MeteredCallouts::Finish(uint64_t calloutCost) {
    FlushDue();
    BeforePiece(false, false, PieceKind::Plain);
    EndRuns();
    for (ChargeRule& rule : charges_) rule.fixed += calloutCost;
    return std::move(charges_);
}

void MeteredCallouts::PayAhead(size_t tests, const ScanCost& cost) {
    // Before the item that ends the text and must be tested against `tests` units: a callout
    // that pays for those tests, where they may cost more than kUnpaidTestsAllowed.
    // A test whose cost depends on which side of U+0100 its unit lies may cost that much more.
    const uint64_t worst = std::min<uint64_t>(tests, Utilities::MaxTitleLength) * (cost.other + cost.switched);
    if (worst <= kUnpaidTestsAllowed) return;
    ChargeRule rule;
    rule.prepaid = static_cast<uint32_t>(std::min<size_t>(tests, UINT32_MAX));
    rule.prepaidCost = cost.other;
    rule.prepaidSwitched = cost.switched;
    // Every pass to the item goes through the callout; the item's own tests are paid for by it.
    EndRuns();
    const PlaceKey key = NewPlace(0);
    // item_ goes on naming the item itself: the callout goes into the final text before it.
    inserted_.Insert({item_}, CalloutText(PayingRun(rule, key)));
}

void MeteredCallouts::EmitCallout(const ChargeRule& rule, bool paysRun) {
    unpaid_ = 0;
    EndRuns();
    const PlaceKey key = NewPlace(0);
    text_ += CalloutText(PayingRun(rule, key, paysRun));
}

MeteredCallouts::PlaceKey MeteredCallouts::NewPlace(RunCost start) {
    const auto key = static_cast<PlaceKey>(runWeights_.size());
    runWeights_.push_back(start);
    openRuns_.push_back({key, weighed_ - start});
    return key;
}

void MeteredCallouts::EndRuns() {
    for (const OpenRun& run : openRuns_) {
        RunCost& most = runWeights_[run.key];
        const RunCost now = weighed_ - run.from;
        most = {std::max(most.weight, now.weight), std::max(most.switchTests, now.switchTests),
                std::max(most.units, now.units), std::max(most.frames, now.frames)};
    }
    openRuns_.clear();
}

ChargeRule MeteredCallouts::PayingRun(ChargeRule rule, PlaceKey key, bool paysWeight) const {
    if (runs_ == nullptr || key >= runs_->size()) return rule;
    const RunCost& run = (*runs_)[key];
    if (paysWeight && run.weight > kRunUncharged)
        rule.fixed += static_cast<uint64_t>(run.weight - kRunUncharged + kRunChargeStep - 1) / kRunChargeStep *
                      kRunChargeStep;
    // The frames the run's places are saved in, whatever callout stands before it.
    if (run.frames > 0) rule.fixed += static_cast<uint64_t>(run.frames) * frameCharge_;
    if (run.switchTests > 0) {
        // The units the run may test, rounded up to a power of two (so that runs of many lengths
        // share few charge rules): a wider look only finds more switches, still charged for at
        // most its tests. (A pattern is far shorter than what these count to.)
        rule.switchTests = static_cast<uint32_t>(std::min<int64_t>(run.switchTests, UINT32_MAX));
        rule.switchSpan = std::bit_ceil(static_cast<uint32_t>(std::clamp<int64_t>(run.units, 1, 1 << 16)));
    }
    return rule;
}

std::u16string MeteredCallouts::CalloutText(const ChargeRule& rule) {
    // (?C) for the plain step, (?Cn) for the rule numbered n.
    const size_t n = std::find(charges_.begin(), charges_.end(), rule) - charges_.begin();
    if (n == charges_.size()) {
        if (n > 255)
            throw KestrinError("Invalid pattern '" + Text::ToUtf8(pattern_) +
                               "': it needs more than 255 different charges to bound its work");
        charges_.push_back(rule);
    }
    if (n == 0) return std::u16string(kCallout);
    return u"(?C" + Text::FromUtf8(std::to_string(n)) + u")";
}

}  // namespace Orvane::Kestrin::Patterns
