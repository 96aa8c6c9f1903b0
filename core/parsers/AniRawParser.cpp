// Placeholder until this group's conventions are written down: it recognises nothing.
#include "core/parsers/BuiltinParsers.h"

namespace Orvane::Kestrin::Core::Parsers {

class AniRawParser final : public BaseTransferParser {
public:
    AniRawParser() { InitMap(); }

    std::u16string_view GroupName() const override { return u"ANi"; }
};

KESTRIN_PARSER_FACTORY(AniRawParser)

}  // namespace Orvane::Kestrin::Core::Parsers
