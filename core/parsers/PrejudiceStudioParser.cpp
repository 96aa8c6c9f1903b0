// Placeholder until this group's conventions are written down: it recognises nothing.
#include "core/parsers/BuiltinParsers.h"

namespace Orvane::Kestrin::Core::Parsers {

class PrejudiceStudioParser final : public BaseTransferParser {
public:
    PrejudiceStudioParser() { InitMap(); }

    std::u16string_view GroupName() const override { return u"Prejudice-Studio"; }
};

KESTRIN_PARSER_FACTORY(PrejudiceStudioParser)

}  // namespace Orvane::Kestrin::Core::Parsers
