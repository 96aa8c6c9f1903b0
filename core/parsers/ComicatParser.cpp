// [爱恋&漫猫字幕组][4月新番][杜鹃的婚约][Kakkou no Iinazuke][03][720p][MP4][简中]
#include <utility>
#include <vector>

#include "core/Text.h"
#include "core/parsers/BuiltinParsers.h"

namespace Orvane::Kestrin::Core::Parsers {

class ComicatParser final : public BaseParser {
public:
    // Batches under the Chinese tag: a free title and a parenthesised summary.
    static const Regex& MultiplePattern() {
        static const Regex pattern(
            uR"re(\[(?<group>(?:[^\[\]]+&)?漫猫字幕组(?:&[^\[\]]+)?)](?<title>.+?)\((?<start>\d+)-(?<end>\d+)(?:Fin)?\s(?<source>WebRip)\s(?<resolution>\d+p)\s(?<vCodec>AVC)\s(?<aCodec>AAC)\s(?<extension>mp4|mkv)\s?(?:\d+年\d+月)?\s(?<lang>[\u4e00-\u9fa5]+))re",
            Regex::Origin::Library);
        return pattern;
    }

    // Episodes under the Chinese tag: Chinese, Japanese and English names in their own fields.
    static const Regex& SinglePattern1() {
        static const Regex pattern(
            uR"re(\[(?<group>(?:[^\[\]]+&)?漫猫字幕组(?:&[^\[\]]+)?)](?:\[\d+月新番])?(?:\[(?<nameCn>[\u4e00-\u9fa5a-z0-9\s\p{P}]+)])?(?:\[(?<nameJp>[\u3040-\u309f\u30a0-\u30ff\u4e00-\u9fa5a-z0-9\s\p{P}]+)])?\[(?<nameEn>[a-z0-9\s\p{P}]+)]\[(?<episode>\d+(?:\.\d+)?)(?:v(?<version>\d+))?]\[(?<resolution>\d+p)]\[(?<extension>mp4|mkv)](?:\[(?<langEng>.+?)])?\[(?<lang>[\u4e00-\u9fa5]+)])re",
            Regex::Origin::Library);
        return pattern;
    }

    // Episodes under the Latin tag: the English name only.
    static const Regex& SinglePattern2() {
        static const Regex pattern(
            uR"re(\[(?<group>(?:[^\[\]]+&)?Comicat(?:&[^\[\]]+)?)]\[(?<nameEn>[a-z0-9\s\p{P}]+)]\[(?<episode>\d+(?:\.\d+)?)(?:v(?<version>\d+))?]\[(?<resolution>\d+p)]\[(?<lang>.+?)]\[(?<extension>mp4|mkv)])re",
            Regex::Origin::Library);
        return pattern;
    }

    ComicatParser() : BaseParser(kRecipe) {
        // clang-format off
        SetKeywords({
            {u"繁中",    EnumLanguage::Tc,   {}},
            {u"BIG5",    EnumLanguage::Tc,   {}},
            {u"BIG5&JP", EnumLanguage::JpTc, {}},
            {u"简中",    EnumLanguage::Sc,   {}},
            {u"GB",      EnumLanguage::Sc,   {}},
            {u"GB&JP",   EnumLanguage::JpSc, {}},
        });
        // clang-format on
        SinglePatterns = {&SinglePattern1(), &SinglePattern2()};
        MultiplePatterns = {&MultiplePattern()};
    }

    std::u16string_view GroupName() const override { return u"漫猫字幕组"; }
    EnumGroupType GroupType() const override { return EnumGroupType::Translation; }

    // The frame size is taken as captured; episodes report no colour depth.
    static constexpr ResultRecipe kRecipe{
        .Resolution = ResolutionReading::AsCaptured,
        .SingleEpisodeDepth = DepthReading::NotReported,
    };

    // The title joins every name field, each kept with its language tag. A field of white space
    // alone still counts (as an empty name).
    std::unique_ptr<ParseResult> CreateParsedResultSingle(const Match& match) const override {
        static constexpr std::pair<std::u16string_view, std::u16string_view> kNameFields[] = {
            {u"nameCn", u"zh-Hans"},
            {u"nameJp", u"ja"},
            {u"nameEn", u"en"},
        };

        auto r = BaseParser::CreateParsedResultSingle(match);
        std::vector<Models::LocalizedTitle> titles;
        std::u16string joined;
        for (const auto& [name, language] : kNameFields) {
            Patterns::Capture field = match.Group(name);
            if (!field.Success) continue;
            std::u16string_view value = Text::Trim(field.Value);
            if (!titles.empty()) joined += u" / ";
            joined += value;
            titles.push_back({std::u16string(value), std::u16string(language)});
        }
        r->Title = std::move(joined);
        r->Titles = std::move(titles);
        return r;
    }
};

KESTRIN_PARSER_FACTORY(ComicatParser)

}  // namespace Orvane::Kestrin::Core::Parsers
