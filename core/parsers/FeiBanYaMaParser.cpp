// [沸班亚马制作组] 关于我转生变成史莱姆这档事 第四季 - 01 [IQIYI WebRip 2160p HEVC AAC][简繁内封字幕][1.0GB]
#include "core/parsers/BuiltinParsers.h"

namespace Orvane::Kestrin::Core::Parsers {

class FeiBanYaMaParser final : public BaseTransferParser {
public:
    // Latin tag: the language closes the technical bracket.
    static const Regex& SinglePattern1() {
        static const Regex pattern(
            uR"re(\[Feibanyama](?<title>[^\[\]]+?)-\s?(?<episode>\d+)(?:v(?<version>\d+))?\s?\[(?<websource>CR|ABEMA|AMZN|IQIYI)\s(?<source>[a-z]+Rip)\s(?<resolution>\d+p)\s(?<vCodec>HEVC)(?:-?(?<rate>\d+)bit)?\s(?<aCodec>AAC|OPUS|E-AC-3)\s(?<lang>.+?)])re",
            Regex::Origin::Library);
        return pattern;
    }

    // Chinese tag: the language stands in a bracket of its own; the resolution may read AI2160p.
    static const Regex& SinglePattern2() {
        static const Regex pattern(
            uR"re(\[沸班亚马制作组](?<title>[^\[\]]+?)-\s?(?<episode>\d+)(?:v(?<version>\d+))?\s?\[(?<websource>CR|ABEMA|AMZN|IQIYI)\s(?<source>[a-z]+Rip)\s(?:AI)?(?<resolution>\d+p)\s(?<vCodec>HEVC)(?:-?(?<rate>\d+)bit)?\s(?<aCodec>AAC|OPUS|E-AC-3)]\[(?<lang>.+?)])re",
            Regex::Origin::Library);
        return pattern;
    }

    FeiBanYaMaParser() {
        // clang-format off
        SetKeywords({
            {u"Multi-Subs", EnumLanguage::JpScTc, EnumSubtitleType::Muxed},
        });
        // clang-format on
        SinglePatterns = {&SinglePattern1(), &SinglePattern2()};
    }

    std::u16string_view GroupName() const override { return u"沸班亚马制作组"; }
};

KESTRIN_PARSER_FACTORY(FeiBanYaMaParser)

}  // namespace Orvane::Kestrin::Core::Parsers
