#include "core/patterns/Prefilter.h"

#include <algorithm>

#include "core/patterns/CaseFolding.h"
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
    // A key is a member of its own equivalents, so ClassOf(key) tells whether it has a class.
    // A choice that does not fit the tables' limits (255 classes, 65535 states), and one with
    // an empty text, is not searched for but counted as present in every text, which only
    // means its patterns always run.
    classOf_.assign(0x10000, 0);
    uint32_t classes = 1;
    always_ = {};
    std::vector<bool> searched(used, false);
    size_t units = 0;  // a bound on the trie's states beyond the root
    for (size_t c = 0; c < used; ++c) {
        std::vector<char16_t> fresh;
        bool hasEmpty = false;
        size_t length = 0;
        for (const auto& text : choices_[c]) {
            hasEmpty = hasEmpty || text.empty();
            length += text.size();
            for (char16_t key : text)
                if (ClassOf(key) == 0 && std::find(fresh.begin(), fresh.end(), key) == fresh.end())
                    fresh.push_back(key);
        }
        if (hasEmpty || classes + fresh.size() > MaxClasses || units + length + 1 > MaxStates) {
            always_.bits[c >> 6] |= uint64_t{1} << (c & 63);
            continue;
        }
        for (char16_t key : fresh) {
            const auto cls = static_cast<uint8_t>(classes++);
            for (char16_t unit : CaseEquivalents(key)) classOf_[unit] = cls;
        }
        units += length;
        searched[c] = true;
    }

    // The trie of all texts (state 0 is the root), kept in flat lists while it grows: each
    // state's first child, each state's next sibling and the class of the edge into it.
    std::vector<uint16_t> firstChild(1, 0), nextSibling(1, 0);
    std::vector<uint8_t> viaClass(1, 0);
    std::vector<std::pair<uint16_t, uint16_t>> completes;  // (state, choice) for each text's end
    for (size_t c = 0; c < used; ++c) {
        if (!searched[c]) continue;
        for (const auto& text : choices_[c]) {
            uint16_t state = 0;
            for (char16_t key : text) {
                const uint8_t cls = ClassOf(key);
                uint16_t child = firstChild[state];
                while (child != 0 && viaClass[child] != cls) child = nextSibling[child];
                if (child == 0) {
                    child = static_cast<uint16_t>(firstChild.size());
                    firstChild.push_back(0);
                    nextSibling.push_back(firstChild[state]);
                    viaClass.push_back(cls);
                    firstChild[state] = child;
                }
                state = child;
            }
            completes.emplace_back(state, static_cast<uint16_t>(c));
        }
    }
    const size_t states = firstChild.size();
    usage_.Choices = choices_.size();
    usage_.Classes = classes;
    usage_.States = states;
    usage_.NotSearched = choices_.size() - static_cast<size_t>(std::count(searched.begin(), searched.end(), true));
    edgeStart_.assign(states + 1, 0);
    edgeClass_.clear();
    edgeTarget_.clear();
    for (size_t s = 0; s < states; ++s) {
        edgeStart_[s] = static_cast<uint32_t>(edgeClass_.size());
        for (uint16_t child = firstChild[s]; child != 0; child = nextSibling[child]) {
            edgeClass_.push_back(viaClass[child]);
            edgeTarget_.push_back(child);
        }
    }
    edgeStart_[states] = static_cast<uint32_t>(edgeClass_.size());

    // The failure links breadth first: a state's failure state is the longest proper suffix of
    // its text that is in the trie, shallower than the state and so complete before it. The
    // root and the states one unit deep get full rows: a row takes the state's trie edges and,
    // for every other class, the entry of its failure state's row.
    fail_.assign(states, 0);
    rowStart_.assign(states, kNoRow);
    rows_.assign(classes, 0);
    rowStart_[0] = 0;
    std::vector<uint16_t> queue;
    queue.reserve(states);
    for (uint16_t child = firstChild[0]; child != 0; child = nextSibling[child]) {
        rows_[viaClass[child]] = child;
        queue.push_back(child);
    }
    const size_t shallow = queue.size();
    rows_.reserve((shallow + 1) * classes);  // the full rows are allocated once
    for (size_t head = 0; head < queue.size(); ++head) {
        const uint16_t s = queue[head];
        for (uint16_t child = firstChild[s]; child != 0; child = nextSibling[child]) {
            fail_[child] = Step(fail_[s], viaClass[child]);
            queue.push_back(child);
        }
        if (head < shallow) {
            const size_t row = rows_.size();
            const size_t failRow = rowStart_[fail_[s]];
            rows_.resize(row + classes);
            for (size_t cls = 0; cls < classes; ++cls) rows_[row + cls] = rows_[failRow + cls];
            for (uint16_t child = firstChild[s]; child != 0; child = nextSibling[child])
                rows_[row + viaClass[child]] = child;
            rowStart_[s] = static_cast<uint32_t>(row);
        }
    }

    // The choices each state completes: those of the texts ending there and, in breadth-first
    // order, those its failure state completes.
    std::sort(completes.begin(), completes.end());
    std::vector<uint32_t> ownStart(states + 1, 0);
    for (const auto& entry : completes) ++ownStart[entry.first + 1];
    for (size_t s = 0; s < states; ++s) ownStart[s + 1] += ownStart[s];
    std::vector<uint16_t> merged;
    std::vector<uint32_t> mergedStart(states, 0), mergedEnd(states, 0);
    for (size_t head = 0; head < queue.size(); ++head) {
        const uint16_t s = queue[head];
        mergedStart[s] = static_cast<uint32_t>(merged.size());
        for (uint32_t k = ownStart[s]; k < ownStart[s + 1]; ++k) merged.push_back(completes[k].second);
        for (uint32_t k = mergedStart[fail_[s]]; k < mergedEnd[fail_[s]]; ++k) merged.push_back(merged[k]);
        std::sort(merged.begin() + mergedStart[s], merged.end());
        merged.erase(std::unique(merged.begin() + mergedStart[s], merged.end()), merged.end());
        mergedEnd[s] = static_cast<uint32_t>(merged.size());
    }
    outStart_.assign(states + 1, 0);
    outChoices_.clear();
    for (size_t s = 0; s < states; ++s) {
        outChoices_.insert(outChoices_.end(), merged.begin() + mergedStart[s], merged.begin() + mergedEnd[s]);
        outStart_[s + 1] = static_cast<uint32_t>(outChoices_.size());
    }
}

template <bool kCounted>
uint64_t Prefilter::Marked(std::u16string_view text, Hits& hits) const {
    for (size_t w = 0; w < hits.bits.size(); ++w) hits.bits[w] |= always_.bits[w];
    if (rows_.empty()) return 0;
    uint64_t work = 0;  // beyond the units read: edges read and choices marked
    const uint8_t* classOf = classOf_.data();
    const uint16_t* rows = rows_.data();
    const uint32_t* rowStart = rowStart_.data();
    const uint32_t* outStart = outStart_.data();
    uint32_t state = 0;
    for (char16_t unit : text) {
        const uint8_t cls = classOf[unit];
        // A unit of no text sends every state back to the root, which completes nothing.
        if (cls == 0) {
            state = 0;
            continue;
        }
        const uint32_t row = rowStart[state];
        if constexpr (kCounted)
            state = row != kNoRow ? rows[row + cls] : StepCounting(state, cls, work);
        else
            state = row != kNoRow ? rows[row + cls] : Step(state, cls);
        if constexpr (kCounted) work += outStart[state + 1] - outStart[state];
        for (uint32_t k = outStart[state]; k < outStart[state + 1]; ++k) {
            const uint16_t choice = outChoices_[k];
            hits.bits[choice >> 6] |= uint64_t{1} << (choice & 63);
        }
    }
    return text.size() + work;
}

template uint64_t Prefilter::Marked<false>(std::u16string_view, Hits&) const;
template uint64_t Prefilter::Marked<true>(std::u16string_view, Hits&) const;

}  // namespace Orvane::Kestrin::Patterns
