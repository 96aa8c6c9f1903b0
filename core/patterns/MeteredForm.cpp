#include "core/patterns/MeteredForm.h"

#include <algorithm>
#include <cstdint>

#include "core/Errors.h"
#include "core/Text.h"
#include "core/patterns/Utilities.h"

namespace Orvane::Kestrin::Patterns {
namespace {

constexpr std::u16string_view kCallout = u"(?C)";
// What a pass through the pieces written since the last callout may cost the engine, in units
// of charge: each piece 1, a look-around 8, as it saves and restores the state of the match (up
// to about 18 ns with machine code, in a pattern of thousands of them). A run that costs more
// than kUnpaidPiecesAllowed (the library's own patterns have runs of at most 37) is split by a
// callout that pays ahead for the next part, so that the engine's work per callout no longer
// grows with the length of the pattern.
constexpr uint32_t kPieceCost = 1;
constexpr uint32_t kLookAroundCost = 8;
constexpr uint32_t kUnpaidPiecesAllowed = 48;

}  // namespace

MeteredCallouts::MeteredCallouts(std::u16string& text, std::u16string_view pattern) : text_(text), pattern_(pattern) {
    charges_.push_back(ChargeRule{});
    // Every start position passes a callout first: the move between start positions is charged.
    text_ += kCallout;
}

void MeteredCallouts::BeforePiece(bool quantifier, bool mark) {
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
    // kUnpaidPiecesAllowed before its last piece.
    if (unpaid_ >= kUnpaidPiecesAllowed) {
        ChargeRule rule;
        rule.fixed = kUnpaidPiecesAllowed + kLookAroundCost;
        EmitCallout(rule);
    }
    unpaid_ += kPieceCost;
}

void MeteredCallouts::Alternative() {
    // The engine comes back here when the alternatives before fail.
    EmitCallout(ChargeRule{});
}

void MeteredCallouts::AtomicGroupOpening() {
    // An atomic group stands inside a group of its own: repeated directly, one that can match
    // nothing passes its callouts once more per position under the machine code than under the
    // interpreter, and so would be charged more.
    text_ += u"?:(";
}

void MeteredCallouts::GroupOpened(size_t start, bool lookAround) {
    if (lookAround) unpaid_ += kLookAroundCost - kPieceCost;
    open_.push_back({start, text_.size(), scans_, false});
}

void MeteredCallouts::GroupClosed(bool atomic, bool lookAround) {
    if (open_.empty()) return;
    if (atomic) text_.push_back(u')');
    closed_ = open_.back();
    closed_.lookAround = lookAround;
    open_.pop_back();
    if (lookAround && scans_ != closed_.scans) {
        // A look-behind steps back before its body scans forward again, and what a look-ahead
        // scanned is scanned again after it: where the body holds a repetition, callouts at its
        // start and after it make the charge count those scans from where they start. (Other
        // bodies test a bounded number of units.)
        text_.insert(closed_.body, kCallout);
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
    if (!group) return;
    if (closed_.lookAround) {
        // Repeated directly, a look-around passes the callout after it once more per start under
        // the interpreter than under the machine code; in a group of its own it does not.
        text_.insert(closed_.start, u"(?:");
        text_ += u")";
        closed_.body = closed_.start + 3;
        closed_.lookAround = false;
    }
    // Every pass of a repeated group passes a callout: the engine goes through the group's items
    // once per pass (and writes a counted group out once per copy).
    if (repeats) text_.insert(closed_.body, kCallout);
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
    BeforePiece(false, false);
    for (ChargeRule& rule : charges_) rule.fixed += calloutCost;
    return std::move(charges_);
}

void MeteredCallouts::PayAhead(size_t tests, const ScanCost& cost) {
    // Before the item that ends the text and must be tested against `tests` units: a callout
    // that pays for those tests, where they may cost more than kUnpaidTestsAllowed.
    const uint64_t worst = std::min<uint64_t>(tests, Utilities::MaxTitleLength) * cost.other;
    if (worst <= kUnpaidTestsAllowed) return;
    ChargeRule rule;
    rule.prepaid = static_cast<uint32_t>(std::min<size_t>(tests, UINT32_MAX));
    rule.prepaidCost = cost.other;
    const std::u16string callout = CalloutText(rule);
    text_.insert(item_, callout);
    item_ += callout.size();
}

void MeteredCallouts::EmitCallout(const ChargeRule& rule) {
    unpaid_ = 0;
    text_ += CalloutText(rule);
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
