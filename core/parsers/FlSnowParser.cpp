// [雪飘工作室][汪分精彩光之美少女！/Wonderful_Precure！/わんだふるぷりきゅあ！][1080p][31][简繁外挂](检索:Q娃/プリキュア)
#include "core/parsers/BuiltinParsers.h"

namespace Orvane::Kestrin::Core::Parsers {

class FlSnowParser final : public BaseParser {
public:
    // Chinese tag: title, optional resolution, episode (with optional season and version),
    // languages.
    static const Regex& SinglePattern1() {
        static const Regex pattern(
            uR"re(\[雪飘工作室]\[(?<title>[^\[\]]+?)](?:\[(?<resolution>\d+p)])?\[(?:S(?<season>\d+))?(?:E)?(?<episode>\d+)(?:v(?<version>\d+))?]\[(?<lang>.+?)])re",
            Regex::Origin::Library);
        return pattern;
    }

    // Latin tag: title, episode, resolution, then an optional .chs/.cht file-name suffix.
    static const Regex& SinglePattern2() {
        static const Regex pattern(
            uR"re(\[FLsnow]\[(?<title>[^\[\]]+?)]\[(?<episode>\d+)(?:v(?<version>\d+))?]\[(?<resolution>\d+p)](?:\.(?<lang>chs|cht))?)re",
            Regex::Origin::Library);
        return pattern;
    }

    FlSnowParser() {
        // clang-format off
        SetKeywords({
            {u"繁", EnumLanguage::Tc, {}},
        });
        // clang-format on
        SinglePatterns = {&SinglePattern1(), &SinglePattern2()};
    }

    std::u16string_view GroupName() const override { return u"雪飘工作室"; }
    EnumGroupType GroupType() const override { return EnumGroupType::Translation; }
};

KESTRIN_PARSER_FACTORY(FlSnowParser)

}  // namespace Orvane::Kestrin::Core::Parsers
