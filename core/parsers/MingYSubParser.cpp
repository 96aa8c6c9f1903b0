// Placeholder until this group's conventions are written down: it recognises nothing.
#include "core/parsers/BuiltinParsers.h"

namespace Orvane::Kestrin::Core::Parsers {

class MingYSubParser final : public BaseParser {
public:
    MingYSubParser() { InitMap(); }

    std::u16string_view GroupName() const override { return u"MingYSub"; }
    EnumGroupType GroupType() const override { return EnumGroupType::Translation; }
};

KESTRIN_PARSER_FACTORY(MingYSubParser)

}  // namespace Orvane::Kestrin::Core::Parsers
