// Placeholder until this group's conventions are written down: it recognises nothing.
#include "core/parsers/BuiltinParsers.h"

namespace Orvane::Kestrin::Core::Parsers {

class SakuraHanaParser final : public BaseParser {
public:
    SakuraHanaParser() { InitMap(); }

    std::u16string_view GroupName() const override { return u"樱桃花字幕组"; }
    EnumGroupType GroupType() const override { return EnumGroupType::Translation; }
};

KESTRIN_PARSER_FACTORY(SakuraHanaParser)

}  // namespace Orvane::Kestrin::Core::Parsers
