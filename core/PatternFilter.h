#pragma once

#include <vector>

#include "core/patterns/Prefilter.h"

namespace Orvane::Kestrin::Core {

// The gates of one parser's patterns, list by list in list order.
struct ParserGates {
    std::vector<Patterns::Prefilter::Gate> Exclude, Multiple, Single, Aliases;
};

// What one title's search found, as one parser sees it: a parser runs only the patterns whose
// gates the hits open (BaseParser::TryMatchTrimmed). Made by the facade from its dispatch
// (ParserDispatch).
struct PatternFilter {
    const Patterns::Prefilter& Search;
    const Patterns::Prefilter::Hits& TitleHits;
    const ParserGates& Gates;
};

}  // namespace Orvane::Kestrin::Core
