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

private:
    Patterns::Prefilter search_;
    std::vector<ParserGates> gates_;
};

}  // namespace Orvane::Kestrin::Core
