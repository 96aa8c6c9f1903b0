// Placeholder until this group's conventions are written down: it recognises nothing.
#include "core/parsers/BuiltinParsers.h"

namespace Orvane::Kestrin::Core::Parsers {

class KitaujiSubParser final : public BaseParser {
public:
    KitaujiSubParser() { InitMap(); }

    std::u16string_view GroupName() const override { return u"北宇治字幕组"; }
    EnumGroupType GroupType() const override { return EnumGroupType::Translation; }
};

KESTRIN_PARSER_FACTORY(KitaujiSubParser)

}  // namespace Orvane::Kestrin::Core::Parsers
