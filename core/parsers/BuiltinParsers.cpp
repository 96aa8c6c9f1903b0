/*
 * Builds a new instance of every built-in parser, each marked as built-in by its factory.
 */
#include "core/parsers/BuiltinParsers.h"

namespace Orvane::Kestrin::Core::Parsers {

std::vector<std::shared_ptr<const BaseParser>> CreateBuiltinParsers() {
    std::vector<std::shared_ptr<const BaseParser>> parsers;
// Each list entry calls its Make function, so the vector keeps the list's priority order.
#define KESTRIN_CREATE_PARSER(Name) parsers.push_back(Make##Name());
    KESTRIN_BUILTIN_PARSERS(KESTRIN_CREATE_PARSER)
#undef KESTRIN_CREATE_PARSER
    return parsers;
}

}  // namespace Orvane::Kestrin::Core::Parsers
