#include "core/patterns/Prefilter.h"

#include <algorithm>
#include <deque>
#include <map>

#include "core/patterns/Dialect.h"
#include "core/patterns/Regex.h"

namespace Orvane::Kestrin::Patterns {

uint32_t Prefilter::AddChoice(const std::vector<std::u16string>& texts) {
    auto it = std::find(choices_.begin(), choices_.end(), texts);
    if (it != choices_.end()) return static_cast<uint32_t>(it - choices_.begin());
    choices_.push_back(texts);
    return static_cast<uint32_t>(choices_.size() - 1);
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
    // Classes: one per case key that occurs in a text; every code unit with that key joins it.
    classOf_.assign(0x10000, 0);
    std::map<char16_t, uint16_t> keyClass;
    for (size_t c = 0; c < choices_.size() && c < Capacity; ++c) {
        for (const auto& text : choices_[c]) {
            for (char16_t key : text) {
                if (keyClass.count(key)) continue;
                uint16_t cls = static_cast<uint16_t>(classes_++);
                keyClass[key] = cls;
                for (char16_t unit : CaseEquivalents(key)) classOf_[unit] = cls;
            }
        }
    }

    // The trie of all texts, then the failure links breadth first, completing each state's
    // transitions so that a scan takes one step per code unit.
    std::vector<std::map<uint16_t, uint32_t>> children(1);
    std::vector<std::vector<uint16_t>> outputs(1);
    for (size_t c = 0; c < choices_.size() && c < Capacity; ++c) {
        for (const auto& text : choices_[c]) {
            uint32_t state = 0;
            for (char16_t key : text) {
                uint16_t cls = keyClass[key];
                auto found = children[state].find(cls);
                if (found == children[state].end()) {
                    children[state][cls] = static_cast<uint32_t>(children.size());
                    state = static_cast<uint32_t>(children.size());
                    children.emplace_back();
                    outputs.emplace_back();
                } else {
                    state = found->second;
                }
            }
            outputs[state].push_back(static_cast<uint16_t>(c));
        }
    }
    const size_t states = children.size();
    next_.assign(states * classes_, 0);
    std::vector<uint32_t> fail(states, 0);
    std::deque<uint32_t> queue;
    for (const auto& [cls, child] : children[0]) {
        next_[cls] = child;
        queue.push_back(child);
    }
    while (!queue.empty()) {
        uint32_t s = queue.front();
        queue.pop_front();
        const auto& own = outputs[fail[s]];
        outputs[s].insert(outputs[s].end(), own.begin(), own.end());
        for (uint32_t cls = 0; cls < classes_; ++cls) {
            auto found = children[s].find(static_cast<uint16_t>(cls));
            if (found == children[s].end()) {
                next_[s * classes_ + cls] = next_[fail[s] * classes_ + cls];
            } else {
                fail[found->second] = next_[fail[s] * classes_ + cls];
                next_[s * classes_ + cls] = found->second;
                queue.push_back(found->second);
            }
        }
    }
    outStart_.assign(states + 1, 0);
    outChoices_.clear();
    for (size_t s = 0; s < states; ++s) {
        auto& out = outputs[s];
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        outChoices_.insert(outChoices_.end(), out.begin(), out.end());
        outStart_[s + 1] = static_cast<uint32_t>(outChoices_.size());
    }
}

void Prefilter::Scan(std::u16string_view text, Hits& hits) const {
    if (next_.empty()) return;
    const uint32_t* next = next_.data();
    const uint16_t* classOf = classOf_.data();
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
