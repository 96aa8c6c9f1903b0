// Placeholder until this group's conventions are written down: it recognises nothing.
#include "core/parsers/BuiltinParsers.h"

namespace Orvane::Kestrin::Core::Parsers {

class LoliHouseParser final : public BaseParser {
public:
    LoliHouseParser() { InitMap(); }

    std::u16string_view GroupName() const override { return u"LoliHouse"; }
    EnumGroupType GroupType() const override { return EnumGroupType::Translation; }
};

KESTRIN_PARSER_FACTORY(LoliHouseParser)

}  // namespace Orvane::Kestrin::Core::Parsers
