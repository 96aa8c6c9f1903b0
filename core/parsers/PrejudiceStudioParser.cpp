// [Prejudice-Studio] 小城日常 CITY THE ANIMATION - 07 [Bilibili WEB-DL 1080P AVC 8bit AAC MP4][简日内嵌]
#include "core/parsers/BuiltinParsers.h"

namespace Orvane::Kestrin::Core::Parsers {

// Prejudice-Studio re-publishes streams in one fixed layout: title, " - " and the episode
// (or Movie / OVA with an optional number), one technical block, one language tag and an
// optional trailing [vN]. Batches put the range in brackets, may carry [无水印] and always
// name Bilibili and the bit depth.
//
// In the single-episode layouts "version" names both the version behind the episode and the
// trailing [vN]; the last capture wins, so the trailing bracket overrides the inline one.
class PrejudiceStudioParser final : public BaseTransferParser {
public:
    static const Regex& SinglePattern1() {
        static const Regex pattern(
            uR"re(\[Prejudice-Studio](?<title>[^\[\]]+?)-\s?(?<episode>\d+)(?:v(?<version>\d+))?\s?\[(?<websource>Bilibili)?\s?(?<source>WEB-DL|WebRip)\s(?<resolution>\d+p)\s(?<vCodec>AVC|HEVC|H264)\s(?:(?<rate>\d+)bit)?\s?(?<aCodec>AAC)\s?(?<extension>MP4|MKV)?]\[(?<lang>.+?)](?:\[v(?<version>\d+)])?)re",
            Regex::Origin::Library);
        return pattern;
    }

    static const Regex& SinglePattern2() {
        static const Regex pattern(
            uR"re(\[Prejudice-Studio](?<title>[^\[\]]+?)-\s?(?<mediaType>Movie|OVA)(?<episode>\d+)?(?:v(?<version>\d+))?\s?\[(?<websource>Bilibili)?\s?(?<source>WEB-DL|WebRip)\s(?<resolution>\d+p)\s(?<vCodec>AVC|HEVC|H264)\s(?:(?<rate>\d+)bit)?\s?(?<aCodec>AAC)\s?(?<extension>MP4|MKV)?]\[(?<lang>.+?)](?:\[v(?<version>\d+)])?)re",
            Regex::Origin::Library);
        return pattern;
    }

    static const Regex& MultiplePattern() {
        static const Regex pattern(
            uR"re(\[Prejudice-Studio](?<title>[^\[\]]+?)\s?\[(?<start>\d+)-(?<end>\d+)](?:\[无水印])?\[(?<websource>Bilibili)\s(?<source>WEB-DL|WebRip)\s(?<resolution>\d+p)\s(?<vCodec>AVC|HEVC|H264)\s(?:(?<rate>\d+)bit)\s(?<aCodec>AAC)\s?(?<extension>MP4|MKV)?]\[(?<lang>.+?)](?:\[v(?<version>\d+)])?)re",
            Regex::Origin::Library);
        return pattern;
    }

    PrejudiceStudioParser() {
        // clang-format off
        SetKeywords({
            {u"简繁英", EnumLanguage::EngScTc, {}},
        });
        // clang-format on
        SinglePatterns = {&SinglePattern1(), &SinglePattern2()};
        MultiplePatterns = {&MultiplePattern()};
    }

    std::u16string_view GroupName() const override { return u"Prejudice-Studio"; }
};

KESTRIN_PARSER_FACTORY(PrejudiceStudioParser)

}  // namespace Orvane::Kestrin::Core::Parsers
