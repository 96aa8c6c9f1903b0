// Placeholder until this group's conventions are written down: it recognises nothing.
#include "core/parsers/BuiltinParsers.h"

namespace Orvane::Kestrin::Core::Parsers {

class FeiBanYaMaParser final : public BaseTransferParser {
public:
    FeiBanYaMaParser() { InitMap(); }

    std::u16string_view GroupName() const override { return u"沸班亚马制作组"; }
};

KESTRIN_PARSER_FACTORY(FeiBanYaMaParser)

}  // namespace Orvane::Kestrin::Core::Parsers
