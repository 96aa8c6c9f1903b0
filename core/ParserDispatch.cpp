/*
 * Builds, for one parser list, a shared prefilter and a compact screen per parser that MayMatch
 * reads. The constructor first adds every pattern of every parser to the prefilter in list order
 * and builds it. Then, for each parser, it reduces the gates of its multiple and single patterns
 * to distinct minimal ones and takes out the choices they all share. It writes the result into one
 * flat choices_ array and totals what MayMatch may read, counting custom parsers apart.
 */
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
    // Every pattern must be added before Build, and Choices below is read only after it.
    search_.Build();

    screens_.reserve(gates_.size());
    for (const ParserGates& g : gates_) {
        // The parser's gates as sorted choice lists, each once.
        std::vector<std::vector<uint32_t>> gates;
        for (const auto* list : {&g.Multiple, &g.Single})
            for (Patterns::Prefilter::Gate gate : *list) {
                const auto choices = search_.Choices(gate);
                std::vector<uint32_t> sorted(choices.begin(), choices.end());
                std::sort(sorted.begin(), sorted.end());
                // A choice repeated within one gate counts once.
                sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
                gates.push_back(std::move(sorted));
            }
        std::sort(gates.begin(), gates.end());
        gates.erase(std::unique(gates.begin(), gates.end()), gates.end());
        // Those that hold no other gate.
        std::vector<std::vector<uint32_t>> minimal;
        for (const auto& a : gates) {
            const bool holdsAnother = std::any_of(gates.begin(), gates.end(), [&](const std::vector<uint32_t>& b) {
                // For example, {1,2,3} holds {1,2} and is dropped. An empty gate is held by every
                // other gate, so it alone remains and the parser's screen is always open.
                return &a != &b && b.size() < a.size() && std::includes(a.begin(), a.end(), b.begin(), b.end());
            });
            if (!holdsAnother) minimal.push_back(a);
        }
        // The choices they all need.
        std::vector<uint32_t> common = minimal.empty() ? std::vector<uint32_t>() : minimal.front();
        for (const auto& gate : minimal) {
            std::vector<uint32_t> both;
            // For example, the minimal gates {1,2} and {1,3} give common {1}. choices_ then gets 1
            // as needed, then size 1 with 2, then size 1 with 3.
            std::set_intersection(common.begin(), common.end(), gate.begin(), gate.end(), std::back_inserter(both));
            common.swap(both);
        }
        Screen screen;
        screen.neededStart = static_cast<uint32_t>(choices_.size());
        choices_.insert(choices_.end(), common.begin(), common.end());
        screen.gatesStart = static_cast<uint32_t>(choices_.size());
        // A parser without patterns in these lists gets one gate of no choice, always open: it
        // declines by itself.
        if (minimal.empty()) choices_.push_back(0);
        for (const auto& gate : minimal) {
            std::vector<uint32_t> rest;
            std::set_difference(gate.begin(), gate.end(), common.begin(), common.end(), std::back_inserter(rest));
            choices_.push_back(static_cast<uint32_t>(rest.size()));
            choices_.insert(choices_.end(), rest.begin(), rest.end());
        }
        screen.end = static_cast<uint32_t>(choices_.size());
        screens_.push_back(screen);
        // Each screen counts its entries from neededStart to end, plus one. In the example above
        // that is 5 + 1 = 6.
        allScreens_ += screen.end - screen.neededStart + 1;
        // screens_.size() - 1 is the index of the parser just screened.
        if (!parsers[screens_.size() - 1]->IsBuiltin()) customScreens_ += screen.end - screen.neededStart + 1;
    }
}

std::shared_ptr<const ParserDispatch> ParserDispatch::For(const ParserList& parsers, const ParserList& builtin) {
    // Equal lists hold the same parser objects in the same order. The shared dispatch is built on
    // the first such call and reused afterwards.
    if (parsers == builtin) {
        static const std::shared_ptr<const ParserDispatch> shared = std::make_shared<const ParserDispatch>(builtin);
        return shared;
    }
    return std::make_shared<const ParserDispatch>(parsers);
}

}  // namespace Orvane::Kestrin::Core
