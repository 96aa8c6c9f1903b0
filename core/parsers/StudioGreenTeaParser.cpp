// Placeholder until this group's conventions are written down: it recognises nothing.
#include "core/parsers/BuiltinParsers.h"

namespace Orvane::Kestrin::Core::Parsers {

class StudioGreenTeaParser final : public BaseParser {
public:
    StudioGreenTeaParser() { InitMap(); }

    std::u16string_view GroupName() const override { return u"绿茶字幕组"; }
    EnumGroupType GroupType() const override { return EnumGroupType::Translation; }
};

KESTRIN_PARSER_FACTORY(StudioGreenTeaParser)

}  // namespace Orvane::Kestrin::Core::Parsers
