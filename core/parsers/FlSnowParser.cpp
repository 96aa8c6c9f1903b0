// Placeholder until this group's conventions are written down: it recognises nothing.
#include "core/parsers/BuiltinParsers.h"

namespace Orvane::Kestrin::Core::Parsers {

class FlSnowParser final : public BaseParser {
public:
    FlSnowParser() { InitMap(); }

    std::u16string_view GroupName() const override { return u"雪飘工作室"; }
    EnumGroupType GroupType() const override { return EnumGroupType::Translation; }
};

KESTRIN_PARSER_FACTORY(FlSnowParser)

}  // namespace Orvane::Kestrin::Core::Parsers
