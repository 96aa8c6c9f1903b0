// Placeholder until this group's conventions are written down: it recognises nothing.
#include "core/parsers/BuiltinParsers.h"

namespace Orvane::Kestrin::Core::Parsers {

class S1YuriconParser final : public BaseParser {
public:
    S1YuriconParser() { InitMap(); }

    std::u16string_view GroupName() const override { return u"S1百综字幕组"; }
    EnumGroupType GroupType() const override { return EnumGroupType::Translation; }
};

KESTRIN_PARSER_FACTORY(S1YuriconParser)

}  // namespace Orvane::Kestrin::Core::Parsers
