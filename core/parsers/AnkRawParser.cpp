// Placeholder until this group's conventions are written down: it recognises nothing.
#include "core/parsers/BuiltinParsers.h"

namespace Orvane::Kestrin::Core::Parsers {

class AnkRawParser final : public BaseParser {
public:
    AnkRawParser() { InitMap(); }

    std::u16string_view GroupName() const override { return u"ANK-Raws"; }
    EnumGroupType GroupType() const override { return EnumGroupType::Compression; }
};

KESTRIN_PARSER_FACTORY(AnkRawParser)

}  // namespace Orvane::Kestrin::Core::Parsers
