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

    // Whether a parser can match a title with these hits. False when a choice that every
    // pattern of its multiple and single lists needs is missing: then none of them can match
    // and the parser declines (BaseParser::TryMatchTrimmed), which this tells with a look at
    // a choice or two instead of at every pattern's gate.
    bool MayMatch(size_t parser, const Patterns::Prefilter::Hits& hits) const {
        for (uint32_t k = neededStart_[parser]; k < neededStart_[parser + 1]; ++k)
            if (!hits.Has(needed_[k])) return false;
        return true;
    }

private:
    Patterns::Prefilter search_;
    std::vector<ParserGates> gates_;
    // Parser p needs needed_[neededStart_[p] .. neededStart_[p + 1]): the choices common to
    // the gates of all its multiple and single patterns.
    std::vector<uint32_t> neededStart_{0};
    std::vector<uint32_t> needed_;
};

}  // namespace Orvane::Kestrin::Core
