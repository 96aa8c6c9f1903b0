// Placeholder until this group's conventions are written down: it recognises nothing.
#include "core/parsers/BuiltinParsers.h"

namespace Orvane::Kestrin::Core::Parsers {

class DmgParser final : public BaseParser {
public:
    DmgParser() { InitMap(); }

    std::u16string_view GroupName() const override { return u"动漫国字幕组"; }
    EnumGroupType GroupType() const override { return EnumGroupType::Translation; }
};

KESTRIN_PARSER_FACTORY(DmgParser)

}  // namespace Orvane::Kestrin::Core::Parsers
