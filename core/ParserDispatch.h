#pragma once

#include <memory>
#include <vector>

#include "core/BaseParser.h"
#include "core/PatternFilter.h"
#include "core/patterns/Prefilter.h"

namespace Orvane::Kestrin::Core {

// The dispatch of a facade's parser list: one prefilter over the required texts of every
// pattern of every parser (exclusions and alias rules included) and each parser's gates.
// Immutable once built; the one for the built-in list is built once per process and shared.
class ParserDispatch {
public:
    using ParserList = std::vector<std::shared_ptr<const BaseParser>>;

    explicit ParserDispatch(const ParserList& parsers);
    // The dispatch for a list: the shared one when the list is the built-in list.
    static std::shared_ptr<const ParserDispatch> For(const ParserList& parsers, const ParserList& builtin);

    const Patterns::Prefilter& Search() const { return search_; }
    const ParserGates& Gates(size_t parser) const { return gates_[parser]; }

    // Whether a parser can match a title with these hits: whether the gate of one of its
    // multiple and single patterns is open. A parser that cannot is not asked at all (its
    // exclusions and builders act only on a match). The test is made on the parser's distinct
    // gates only, after a look at the choices they all need.
    bool MayMatch(size_t parser, const Patterns::Prefilter::Hits& hits) const {
        const Screen& s = screens_[parser];
        for (uint32_t k = s.neededStart; k < s.gatesStart; ++k)
            if (!hits.Has(choices_[k])) return false;
        for (uint32_t g = s.gatesStart; g < s.end;) {
            const uint32_t size = choices_[g++];
            uint32_t k = 0;
            while (k < size && hits.Has(choices_[g + k])) ++k;
            if (k == size) return true;
            g += size;
        }
        return false;
    }

    // What MayMatch reads of the custom parsers of the list at most, which a parse pays for ahead:
    // a custom parser's gates are as many as its patterns. The built-in parsers' are fixed. Zero
    // for a list of built-in parsers alone.
    uint64_t CustomScreens() const { return customScreens_; }
    // What MayMatch reads of every parser of the list at most: a parse that a custom parser runs
    // inside its own pays ahead for the built-in parsers' gates too, as it may run any number of
    // such parses.
    uint64_t AllScreens() const { return allScreens_; }

private:
    Patterns::Prefilter search_;
    std::vector<ParserGates> gates_;
    // What MayMatch reads of a parser, in choices_: the choices common to the gates of all its
    // multiple and single patterns (from neededStart), then its distinct gates less those
    // choices, each as its size and its choices (from gatesStart to end). A gate that holds
    // another is left out: it is open only when that one is.
    struct Screen {
        uint32_t neededStart = 0;
        uint32_t gatesStart = 0;
        uint32_t end = 0;
    };
    std::vector<Screen> screens_;
    std::vector<uint32_t> choices_;
    uint64_t customScreens_ = 0;
    uint64_t allScreens_ = 0;
};

}  // namespace Orvane::Kestrin::Core
