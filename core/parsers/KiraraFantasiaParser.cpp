// Placeholder until this group's conventions are written down: it recognises nothing.
#include "core/parsers/BuiltinParsers.h"

namespace Orvane::Kestrin::Core::Parsers {

class KiraraFantasiaParser final : public BaseTransferParser {
public:
    KiraraFantasiaParser() { InitMap(); }

    std::u16string_view GroupName() const override { return u"Kirara Fantasia"; }
};

KESTRIN_PARSER_FACTORY(KiraraFantasiaParser)

}  // namespace Orvane::Kestrin::Core::Parsers
