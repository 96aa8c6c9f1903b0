// Placeholder until this group's conventions are written down: it recognises nothing.
#include "core/parsers/BuiltinParsers.h"

namespace Orvane::Kestrin::Core::Parsers {

class JsumParser final : public BaseParser {
public:
    JsumParser() { InitMap(); }

    std::u16string_view GroupName() const override { return u"jsum"; }
    EnumGroupType GroupType() const override { return EnumGroupType::Compression; }
};

KESTRIN_PARSER_FACTORY(JsumParser)

}  // namespace Orvane::Kestrin::Core::Parsers
