// Placeholder until this group's conventions are written down: it recognises nothing.
#include "core/parsers/BuiltinParsers.h"

namespace Orvane::Kestrin::Core::Parsers {

class Moozzi2Parser final : public BaseParser {
public:
    Moozzi2Parser() { InitMap(); }

    std::u16string_view GroupName() const override { return u"Moozzi2"; }
    EnumGroupType GroupType() const override { return EnumGroupType::Compression; }
};

KESTRIN_PARSER_FACTORY(Moozzi2Parser)

}  // namespace Orvane::Kestrin::Core::Parsers
