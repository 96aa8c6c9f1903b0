#pragma once

#include "core/BaseParser.h"

namespace Orvane::Kestrin::Core {

// Base of the parsers of re-publishing groups. Their titles name only the group's own tag
// and usually the streaming service, so the builders always report the parser's own name and
// the transfer kind, read the episode as a whole number, take no resolution default, record
// the service and read the colour depth as written, batches too.
class BaseTransferParser : public BaseParser {
public:
    static constexpr ResultRecipe kTransferRecipe{
        .Episode = EpisodeReading::WholeNumber,
        .GroupFromCapture = false,
        .GroupType = EnumGroupType::Transfer,
        .Resolution = ResolutionReading::AsCaptured,
        .WebSource = true,
        .BatchDepth = DepthReading::Written,
    };

    EnumGroupType GroupType() const override { return EnumGroupType::Transfer; }

protected:
    explicit BaseTransferParser(const ResultRecipe& recipe = kTransferRecipe) : BaseParser(recipe) {}
};

}  // namespace Orvane::Kestrin::Core
