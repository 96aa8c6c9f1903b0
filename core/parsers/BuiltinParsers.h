#pragma once

#include <memory>
#include <vector>

#include "core/BaseParser.h"
#include "core/BaseTransferParser.h"

namespace Orvane::Kestrin::Core::Parsers {

// The built-in group parsers in priority order: a title goes to the first that recognises it.
#define KESTRIN_BUILTIN_PARSERS(X) \
    X(AnkRawParser)                \
    X(AniRawParser)                \
    X(BeanSubParser)               \
    X(BillionMetaLabParser)        \
    X(ComicatParser)               \
    X(DmgParser)                   \
    X(FeiBanYaMaParser)            \
    X(FlSnowParser)                \
    X(HaruhanaParser)              \
    X(JsumParser)                  \
    X(KiraraFantasiaParser)        \
    X(KitaujiSubParser)            \
    X(LoliHouseParser)             \
    X(MingYSubParser)              \
    X(Moozzi2Parser)               \
    X(NekoMoeParser)               \
    X(OrionOriginParser)           \
    X(PrejudiceStudioParser)       \
    X(S1YuriconParser)             \
    X(SakuraHanaParser)            \
    X(SakuratoParser)              \
    X(StudioGreenTeaParser)        \
    X(StyhSubParser)               \
    X(SweetSubParser)              \
    X(UhaWingParser)               \
    X(VcbStudioParser)

#define KESTRIN_DECLARE_PARSER_FACTORY(Name) std::shared_ptr<const BaseParser> Make##Name();
KESTRIN_BUILTIN_PARSERS(KESTRIN_DECLARE_PARSER_FACTORY)
#undef KESTRIN_DECLARE_PARSER_FACTORY

// Makes a parser of the built-in list, marked as such (BaseParser::IsBuiltin).
struct BuiltinMark {
    template <typename Parser>
    static std::shared_ptr<const BaseParser> Made() {
        auto parser = std::make_shared<Parser>();
        static_cast<BaseParser&>(*parser).builtin_ = true;
        return parser;
    }
};

// Defines the factory through which the built-in list creates a parser class.
#define KESTRIN_PARSER_FACTORY(Name)                 \
    std::shared_ptr<const BaseParser> Make##Name() { \
        return BuiltinMark::Made<Name>();            \
    }

std::vector<std::shared_ptr<const BaseParser>> CreateBuiltinParsers();

}  // namespace Orvane::Kestrin::Core::Parsers
