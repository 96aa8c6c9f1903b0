#include "core/ParserDispatch.h"

#include <algorithm>
#include <iterator>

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

    neededStart_.reserve(gates_.size() + 1);
    for (const ParserGates& g : gates_) {
        std::vector<uint32_t> common;
        bool first = true;
        for (const auto* list : {&g.Multiple, &g.Single}) {
            for (Patterns::Prefilter::Gate gate : *list) {
                const auto choices = search_.Choices(gate);
                std::vector<uint32_t> mine(choices.begin(), choices.end());
                std::sort(mine.begin(), mine.end());
                if (first) {
                    common = std::move(mine);
                    first = false;
                    continue;
                }
                std::vector<uint32_t> both;
                std::set_intersection(common.begin(), common.end(), mine.begin(), mine.end(), std::back_inserter(both));
                common.swap(both);
            }
        }
        // A parser without patterns in these lists always declines; it is left to do so itself.
        needed_.insert(needed_.end(), common.begin(), common.end());
        neededStart_.push_back(static_cast<uint32_t>(needed_.size()));
    }
}

std::shared_ptr<const ParserDispatch> ParserDispatch::For(const ParserList& parsers, const ParserList& builtin) {
    if (parsers == builtin) {
        static const std::shared_ptr<const ParserDispatch> shared = std::make_shared<const ParserDispatch>(builtin);
        return shared;
    }
    return std::make_shared<const ParserDispatch>(parsers);
}

}  // namespace Orvane::Kestrin::Core
