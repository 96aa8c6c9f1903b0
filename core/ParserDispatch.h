#pragma once

#include <memory>
#include <vector>

#include "core/BaseParser.h"
#include "core/patterns/Prefilter.h"

namespace Orvane::Kestrin::Core {

// The gates of one parser's patterns, list by list in list order.
struct ParserGates {
    std::vector<Patterns::Prefilter::Gate> Exclude, Multiple, Single, Aliases;
};

// What one title's search found, as one parser sees it.
struct PatternFilter {
    const Patterns::Prefilter& Search;
    const Patterns::Prefilter::Hits& TitleHits;
    const ParserGates& Gates;
};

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
