// Placeholder until this group's conventions are written down: it recognises nothing.
#include "core/parsers/BuiltinParsers.h"

namespace Orvane::Kestrin::Core::Parsers {

class StyhSubParser final : public BaseParser {
public:
    StyhSubParser() { InitMap(); }

    std::u16string_view GroupName() const override { return u"霜庭云花"; }
    EnumGroupType GroupType() const override { return EnumGroupType::Translation; }
};

KESTRIN_PARSER_FACTORY(StyhSubParser)

}  // namespace Orvane::Kestrin::Core::Parsers
