// Placeholder until this group's conventions are written down: it recognises nothing.
#include "core/parsers/BuiltinParsers.h"

namespace Orvane::Kestrin::Core::Parsers {

class HaruhanaParser final : public BaseParser {
public:
    HaruhanaParser() { InitMap(); }

    std::u16string_view GroupName() const override { return u"拨雪寻春"; }
    EnumGroupType GroupType() const override { return EnumGroupType::Translation; }
};

KESTRIN_PARSER_FACTORY(HaruhanaParser)

}  // namespace Orvane::Kestrin::Core::Parsers
