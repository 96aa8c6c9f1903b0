// [猎户压制部] 怪兽8号 / Kaijuu 8 Gou [01v2] [1080p] [简日内嵌] [2024年4月番]
#include "core/parsers/BuiltinParsers.h"

namespace Orvane::Kestrin::Core::Parsers {

// 猎户发布组 re-publishes under three tags: the Chinese 猎户手抄部 and 猎户压制部, whose titles
// may end in a [YYYY年M月番] season tag, and the Latin "Orion origin", whose titles carry a
// fixed [H265 AAC] codec field. Every result reports the group's canonical name.
class OrionOriginParser final : public BaseTransferParser {
public:
    static const Regex& SinglePattern1() {
        static const Regex pattern(
            uR"re(\[猎户(?:手抄|压制)部](?<title>.+?)\[(?<episode>\d+)(?:v(?<version>\d+))?]\s?\[(?<resolution>\d+p)]\s?\[(?<lang>.+?)](?:\s?\[\d{4}年\d{1,2}月番])?)re",
            Regex::Origin::Library);
        return pattern;
    }

    static const Regex& SinglePattern2() {
        static const Regex pattern(
            uR"re(\[orion\sorigin](?<title>.+?)\[(?<episode>\d+)(?:v(?<version>\d+))?]\s?\[(?<resolution>\d+p)]\s\[(?<vCodec>H265)\s(?<aCodec>AAC)]\s\[(?<lang>.+?)])re",
            Regex::Origin::Library);
        return pattern;
    }

    OrionOriginParser() {
        // The Latin tag writes the language as CHS_JPN / CHT_JPN; these longer keys are tried
        // before the bare Chs / Cht.
        // clang-format off
        SetKeywords({
            {u"CHS_JPN", EnumLanguage::JpSc, {}},
            {u"CHT_JPN", EnumLanguage::JpTc, {}},
        });
        // clang-format on
        SinglePatterns = {&SinglePattern1(), &SinglePattern2()};
    }

    std::u16string_view GroupName() const override { return u"猎户发布组"; }
};

KESTRIN_PARSER_FACTORY(OrionOriginParser)

}  // namespace Orvane::Kestrin::Core::Parsers
