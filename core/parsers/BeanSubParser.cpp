// Placeholder until this group's conventions are written down: it recognises nothing.
#include "core/parsers/BuiltinParsers.h"

namespace Orvane::Kestrin::Core::Parsers {

class BeanSubParser final : public BaseParser {
public:
    BeanSubParser() { InitMap(); }

    std::u16string_view GroupName() const override { return u"豌豆字幕组"; }
    EnumGroupType GroupType() const override { return EnumGroupType::Translation; }
};

KESTRIN_PARSER_FACTORY(BeanSubParser)

}  // namespace Orvane::Kestrin::Core::Parsers
