#include "core/ParserDispatch.h"

namespace Orvane::Kestrin::Core {

ParserDispatch::ParserDispatch(const ParserList& parsers) {
    gates_.reserve(parsers.size());
    for (const auto& parser : parsers) {
        ParserGates g;
        for (const Regex* p : parser->Tables().ExcludePatterns) g.Exclude.push_back(search_.Add(*p));
        for (const Regex* p : parser->Tables().MultiplePatterns) g.Multiple.push_back(search_.Add(*p));
        for (const Regex* p : parser->Tables().SinglePatterns) g.Single.push_back(search_.Add(*p));
        for (const auto& rule : parser->Tables().GroupNameRules) g.Aliases.push_back(search_.Add(*rule.Pattern));
        gates_.push_back(std::move(g));
    }
    search_.Build();
}

std::shared_ptr<const ParserDispatch> ParserDispatch::For(const ParserList& parsers, const ParserList& builtin) {
    if (parsers == builtin) {
        static const std::shared_ptr<const ParserDispatch> shared = std::make_shared<const ParserDispatch>(builtin);
        return shared;
    }
    return std::make_shared<const ParserDispatch>(parsers);
}

}  // namespace Orvane::Kestrin::Core
