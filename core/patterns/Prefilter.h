#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Orvane::Kestrin::Patterns {

class Regex;

// Skips patterns that cannot match a title. Every pattern knows texts that each of its
// matches contains (Regex::RequiredTexts); the prefilter finds, in one pass over the title,
// which of the texts of all its patterns occur, and a pattern one of whose required choices
// is absent is not run. It changes no result, only how many patterns run.
//
// Texts are compared as the dialect matches them: a title's code unit and a text's character
// are equal when their case keys are (CaseFolding.h), so a k spelled with the Kelvin sign is found
// like k. Every case key of the texts is given a class, shared by all of its case equivalents,
// and the search is an Aho-Corasick automaton over the classes, built once. The root and the
// states one unit deep, where a scan spends most of its steps, have a transition for every
// class; deeper states keep their trie edges and a failure link. The tables take a few pages.
class Prefilter {
public:
    // Which choices occur in a text. Choices beyond the capacity are never tested: the patterns
    // that need them are always run.
    static constexpr size_t Capacity = 512;
    struct Hits {
        std::array<uint64_t, Capacity / 64> bits{};
        bool Has(uint32_t choice) const { return (bits[choice >> 6] >> (choice & 63)) & 1; }
    };
    // A pattern's gate: the choices that must all occur for it to be able to match.
    using Gate = uint32_t;

    // The limits of the tables besides Capacity: classes of code units (the class of units in
    // no text included) and automaton states (the root included).
    static constexpr size_t MaxClasses = 256;
    static constexpr size_t MaxStates = 65535;
    // What the registered patterns take of the tables (known after Build).
    struct Usage {
        size_t Choices = 0;  // distinct choices registered
        size_t Classes = 0;
        size_t States = 0;
        // Choices not searched for, whose patterns always run: those beyond Capacity, those
        // that do not fit the class or state limits, and those with an empty text.
        size_t NotSearched = 0;
    };

    // Registers a pattern and returns its gate. Call before Build.
    Gate Add(const Regex& pattern);
    void Build();
    const Usage& Counts() const { return usage_; }

    // Marks the choices whose texts occur in `text`.
    void Scan(std::u16string_view text, Hits& hits) const { Marked<false>(text, hits); }
    // The same, returning the work done: the units read, the edges of the automaton read and the
    // choices marked (a unit may complete many texts).
    uint64_t ScanCounted(std::u16string_view text, Hits& hits) const { return Marked<true>(text, hits); }
    // The choices a gate needs.
    std::span<const uint32_t> Choices(Gate gate) const {
        return {gateChoices_.data() + gateStart_[gate], gateStart_[gate + 1] - gateStart_[gate]};
    }
    // Whether the pattern behind the gate can match a text with these hits.
    bool MayMatch(Gate gate, const Hits& hits) const {
        for (uint32_t k = gateStart_[gate]; k < gateStart_[gate + 1]; ++k)
            if (!hits.Has(gateChoices_[k])) return false;
        return true;
    }

private:
    template <bool kCounted>
    uint64_t Marked(std::u16string_view text, Hits& hits) const;
    uint32_t AddChoice(const std::vector<std::u16string>& texts);

    std::vector<std::vector<std::u16string>> choices_;
    std::map<std::vector<std::u16string>, uint32_t> choiceIds_;  // each choice once
    std::vector<uint32_t> gateStart_{0};  // gate g needs gateChoices_[gateStart_[g] .. gateStart_[g+1])
    std::vector<uint32_t> gateChoices_;

    // The class of a code unit: 0 for units in no text.
    uint8_t ClassOf(char16_t unit) const { return classOf_[unit]; }

    // The trie edge of a state on a class, or 0 when it has none.
    uint16_t Edge(uint32_t state, uint8_t cls) const {
        for (uint32_t k = edgeStart_[state]; k < edgeStart_[state + 1]; ++k)
            if (edgeClass_[k] == cls) return edgeTarget_[k];
        return 0;
    }
    // The automaton's step from a state on a class: a full row's entry, else the trie edge,
    // else the failure state's step (which ends at a full row: the root has one).
    uint16_t Step(uint32_t state, uint8_t cls) const {
        while (true) {
            if (uint32_t row = rowStart_[state]; row != kNoRow) return rows_[row + cls];
            if (uint16_t to = Edge(state, cls)) return to;
            state = fail_[state];
        }
    }
    // The same, adding to `read` the edges it reads and the failure links it follows: a state
    // deeper than one unit may have hundreds of edges, read one by one.
    uint16_t StepCounting(uint32_t state, uint8_t cls, uint64_t& read) const {
        while (true) {
            if (uint32_t row = rowStart_[state]; row != kNoRow) return rows_[row + cls];
            for (uint32_t k = edgeStart_[state]; k < edgeStart_[state + 1]; ++k) {
                ++read;
                if (edgeClass_[k] == cls) return edgeTarget_[k];
            }
            state = fail_[state];
            ++read;
        }
    }

    Usage usage_;
    std::vector<uint8_t> classOf_;  // the class of every code unit
    // The automaton: the full rows (rows_[rowStart_[s] + class] for state s, rowStart_[s] ==
    // kNoRow when it has none; the root's row comes first), each state's trie edges
    // edgeClass_/edgeTarget_[edgeStart_[s] .. edgeStart_[s+1]) and failure state, and the
    // choices each state completes.
    static constexpr uint32_t kNoRow = 0xFFFFFFFF;
    std::vector<uint16_t> rows_;
    std::vector<uint32_t> rowStart_;
    std::vector<uint32_t> edgeStart_;
    std::vector<uint8_t> edgeClass_;
    std::vector<uint16_t> edgeTarget_;
    std::vector<uint16_t> fail_;
    std::vector<uint32_t> outStart_;  // state s completes outChoices_[outStart_[s] .. outStart_[s+1])
    std::vector<uint16_t> outChoices_;
    Hits always_;  // choices counted as present in every text (see Build)
};

}  // namespace Orvane::Kestrin::Patterns
