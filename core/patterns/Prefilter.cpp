#include "core/patterns/Prefilter.h"

#include <algorithm>

#include "core/patterns/Dialect.h"
#include "core/patterns/Regex.h"

namespace Orvane::Kestrin::Patterns {

uint32_t Prefilter::AddChoice(const std::vector<std::u16string>& texts) {
    auto [it, added] = choiceIds_.try_emplace(texts, static_cast<uint32_t>(choices_.size()));
    if (added) choices_.push_back(texts);
    return it->second;
}

Prefilter::Gate Prefilter::Add(const Regex& pattern) {
    for (const auto& texts : pattern.RequiredTexts()) {
        uint32_t choice = AddChoice(texts);
        if (choice < Capacity) gateChoices_.push_back(choice);
    }
    gateStart_.push_back(static_cast<uint32_t>(gateChoices_.size()));
    return static_cast<Gate>(gateStart_.size() - 2);
}

void Prefilter::Build() {
    const size_t used = std::min(choices_.size(), Capacity);
    // Classes: one per case key that occurs in a text; every code unit with that key joins it.
    // A key is a member of its own equivalents, so classOf_[key] tells whether it has a class.
    // A choice that does not fit the tables' limits (255 classes, 65535 states) is not searched
    // for but counted as present in every text, which only means its patterns always run.
    classOf_.assign(0x10000, 0);
    classes_ = 1;
    always_ = {};
    std::vector<bool> searched(used, false);
    size_t units = 0;
    for (size_t c = 0; c < used; ++c) {
        std::vector<char16_t> fresh;
        size_t length = 0;
        for (const auto& text : choices_[c]) {
            length += text.size();
            for (char16_t key : text)
                if (classOf_[key] == 0 && std::find(fresh.begin(), fresh.end(), key) == fresh.end())
                    fresh.push_back(key);
        }
        if (classes_ + fresh.size() > kMaxClasses || units + length + 1 > kMaxStates) {
            always_.bits[c >> 6] |= uint64_t{1} << (c & 63);
            continue;
        }
        for (char16_t key : fresh) {
            uint8_t cls = static_cast<uint8_t>(classes_++);
            for (char16_t unit : CaseEquivalents(key)) classOf_[unit] = cls;
        }
        units += length;
        searched[c] = true;
    }

    // The trie of all texts in a dense table (0: no edge; no edge leads back to the root),
    // then the failure links breadth first, completing each state's transitions so that a
    // scan takes one step per code unit.
    next_.reserve((units + 1) * classes_);
    next_.assign(classes_, 0);  // the root's row; each new state appends its own
    std::vector<std::vector<uint16_t>> outputs(1);
    uint32_t states = 1;
    for (size_t c = 0; c < used; ++c) {
        if (!searched[c]) continue;
        for (const auto& text : choices_[c]) {
            uint32_t state = 0;
            for (char16_t key : text) {
                size_t at = static_cast<size_t>(state) * classes_ + classOf_[key];
                if (next_[at] == 0) {
                    next_[at] = static_cast<uint16_t>(states++);
                    next_.resize(static_cast<size_t>(states) * classes_, 0);
                    outputs.emplace_back();
                }
                state = next_[at];
            }
            outputs[state].push_back(static_cast<uint16_t>(c));
        }
    }
    std::vector<uint16_t> fail(states, 0);
    std::vector<uint32_t> queue;
    queue.reserve(states);
    for (uint32_t cls = 0; cls < classes_; ++cls)
        if (next_[cls] != 0) queue.push_back(next_[cls]);
    for (size_t head = 0; head < queue.size(); ++head) {
        uint32_t s = queue[head];
        const auto& inherited = outputs[fail[s]];
        outputs[s].insert(outputs[s].end(), inherited.begin(), inherited.end());
        uint16_t* row = &next_[static_cast<size_t>(s) * classes_];
        const uint16_t* failRow = &next_[static_cast<size_t>(fail[s]) * classes_];
        for (uint32_t cls = 0; cls < classes_; ++cls) {
            if (row[cls] != 0) {
                fail[row[cls]] = failRow[cls];
                queue.push_back(row[cls]);
            }
        }
        // Missing edges take the failure state's transitions (a loop the compiler vectorises).
        for (uint32_t cls = 0; cls < classes_; ++cls) row[cls] = row[cls] != 0 ? row[cls] : failRow[cls];
    }
    outStart_.assign(states + 1, 0);
    outChoices_.clear();
    for (uint32_t s = 0; s < states; ++s) {
        auto& out = outputs[s];
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        outChoices_.insert(outChoices_.end(), out.begin(), out.end());
        outStart_[s + 1] = static_cast<uint32_t>(outChoices_.size());
    }
}

void Prefilter::Scan(std::u16string_view text, Hits& hits) const {
    for (size_t w = 0; w < hits.bits.size(); ++w) hits.bits[w] |= always_.bits[w];
    if (next_.empty()) return;
    const uint16_t* next = next_.data();
    const uint8_t* classOf = classOf_.data();
    const uint32_t classes = classes_;
    uint32_t state = 0;
    for (char16_t unit : text) {
        state = next[state * classes + classOf[unit]];
        for (uint32_t k = outStart_[state]; k < outStart_[state + 1]; ++k) {
            uint16_t choice = outChoices_[k];
            hits.bits[choice >> 6] |= uint64_t{1} << (choice & 63);
        }
    }
}

}  // namespace Orvane::Kestrin::Patterns
