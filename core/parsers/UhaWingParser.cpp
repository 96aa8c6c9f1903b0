// Placeholder until this group's conventions are written down: it recognises nothing.
#include "core/parsers/BuiltinParsers.h"

namespace Orvane::Kestrin::Core::Parsers {

class UhaWingParser final : public BaseParser {
public:
    UhaWingParser() { InitMap(); }

    std::u16string_view GroupName() const override { return u"悠哈璃羽字幕社"; }
    EnumGroupType GroupType() const override { return EnumGroupType::Translation; }
};

KESTRIN_PARSER_FACTORY(UhaWingParser)

}  // namespace Orvane::Kestrin::Core::Parsers
