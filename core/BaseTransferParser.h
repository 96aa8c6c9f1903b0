#pragma once

#include "core/BaseParser.h"

namespace Orvane::Kestrin::Core {

// Base of the parsers of re-publishing groups. Their titles name only the group's own tag
// and usually the streaming service, so the builders always report the parser's own name,
// read the episode as a whole number, take no resolution default and record the service.
class BaseTransferParser : public BaseParser {
public:
    EnumGroupType GroupType() const override { return EnumGroupType::Transfer; }
    std::unique_ptr<ParseResult> CreateParsedResultSingle(const Match& match) const override;
    std::unique_ptr<ParseResult> CreateParsedResultMultiple(const Match& match) const override;

protected:
    BaseTransferParser() = default;
};

}  // namespace Orvane::Kestrin::Core
