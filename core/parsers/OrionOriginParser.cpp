// Placeholder until this group's conventions are written down: it recognises nothing.
#include "core/parsers/BuiltinParsers.h"

namespace Orvane::Kestrin::Core::Parsers {

class OrionOriginParser final : public BaseTransferParser {
public:
    OrionOriginParser() { InitMap(); }

    std::u16string_view GroupName() const override { return u"猎户发布组"; }
};

KESTRIN_PARSER_FACTORY(OrionOriginParser)

}  // namespace Orvane::Kestrin::Core::Parsers
