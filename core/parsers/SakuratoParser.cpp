// Placeholder until this group's conventions are written down: it recognises nothing.
#include "core/parsers/BuiltinParsers.h"

namespace Orvane::Kestrin::Core::Parsers {

class SakuratoParser final : public BaseParser {
public:
    SakuratoParser() { InitMap(); }

    std::u16string_view GroupName() const override { return u"桜都字幕组"; }
    EnumGroupType GroupType() const override { return EnumGroupType::Translation; }
};

KESTRIN_PARSER_FACTORY(SakuratoParser)

}  // namespace Orvane::Kestrin::Core::Parsers
