// Placeholder until this group's conventions are written down: it recognises nothing.
#include "core/parsers/BuiltinParsers.h"

namespace Orvane::Kestrin::Core::Parsers {

class NekoMoeParser final : public BaseParser {
public:
    NekoMoeParser() { InitMap(); }

    std::u16string_view GroupName() const override { return u"喵萌奶茶屋"; }
    EnumGroupType GroupType() const override { return EnumGroupType::Translation; }
};

KESTRIN_PARSER_FACTORY(NekoMoeParser)

}  // namespace Orvane::Kestrin::Core::Parsers
