// Placeholder until this group's conventions are written down: it recognises nothing.
#include "core/parsers/BuiltinParsers.h"

namespace Orvane::Kestrin::Core::Parsers {

class SweetSubParser final : public BaseParser {
public:
    SweetSubParser() { InitMap(); }

    std::u16string_view GroupName() const override { return u"SweetSub"; }
    EnumGroupType GroupType() const override { return EnumGroupType::Translation; }
};

KESTRIN_PARSER_FACTORY(SweetSubParser)

}  // namespace Orvane::Kestrin::Core::Parsers
