// Placeholder until this group's conventions are written down: it recognises nothing.
#include "core/parsers/BuiltinParsers.h"

namespace Orvane::Kestrin::Core::Parsers {

class VcbStudioParser final : public BaseParser {
public:
    VcbStudioParser() { InitMap(); }

    std::u16string_view GroupName() const override { return u"Vcb-Studio"; }
    EnumGroupType GroupType() const override { return EnumGroupType::Compression; }
};

KESTRIN_PARSER_FACTORY(VcbStudioParser)

}  // namespace Orvane::Kestrin::Core::Parsers
