// Placeholder until this group's conventions are written down: it recognises nothing.
#include "core/parsers/BuiltinParsers.h"

namespace Orvane::Kestrin::Core::Parsers {

class ComicatParser final : public BaseParser {
public:
    ComicatParser() { InitMap(); }

    std::u16string_view GroupName() const override { return u"漫猫字幕组"; }
    EnumGroupType GroupType() const override { return EnumGroupType::Translation; }
};

KESTRIN_PARSER_FACTORY(ComicatParser)

}  // namespace Orvane::Kestrin::Core::Parsers
