// Placeholder until this group's conventions are written down: it recognises nothing.
#include "core/parsers/BuiltinParsers.h"

namespace Orvane::Kestrin::Core::Parsers {

class BillionMetaLabParser final : public BaseParser {
public:
    BillionMetaLabParser() { InitMap(); }

    std::u16string_view GroupName() const override { return u"亿次研同好会"; }
    EnumGroupType GroupType() const override { return EnumGroupType::Translation; }
};

KESTRIN_PARSER_FACTORY(BillionMetaLabParser)

}  // namespace Orvane::Kestrin::Core::Parsers
