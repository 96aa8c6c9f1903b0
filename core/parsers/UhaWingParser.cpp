// 【悠哈璃羽字幕社】[葬送的芙莉莲_Sousou no Frieren][11][x264 1080p][CHS]
#include "core/parsers/BuiltinParsers.h"

namespace Orvane::Kestrin::Core::Parsers {

// 悠哈璃羽字幕社 tags its releases [悠哈璃羽字幕社], 【悠哈璃羽字幕组】, [UHA-Wing] or [UHA-WingS]
// (alone or in a joint tag), then the title in brackets and either an episode, a technical
// field and the language, or a film: [Movie] with a technical field that may give the source
// and the frame size (1920x1080), the language standing before or behind it. The language
// tags CHS, CHT, CHS_JP and CHT_JP name hard subtitles.
class UhaWingParser final : public BaseParser {
public:
    // Episode, then [<height>p <codec>-<n>bit <audio>].
    static const Regex& SinglePattern1() {
        static const Regex pattern(
            uR"re([\[【](?<group>(?:[^\[\]]+&)?(?:悠哈璃羽字幕[社组]|UHA-Wing(?:S)?)(?:&[^\[\]]+)?)[】\]]\s?\[(?<title>[^\[\]]+?)]\[(?<episode>\d+)(?:v(?<version>\d+))?]\[(?<resolution>\d+p)\s?(?<vCodec>HEVC|x264|x265)?(?:-?(?<rate>\d+)bit)?\s?(?<aCodec>FLAC|AAC)?]\[(?<lang>.+?)])re",
            Regex::Origin::Library);
        return pattern;
    }

    // Episode, then [<codec>-<n>bit <height>p].
    static const Regex& SinglePattern2() {
        static const Regex pattern(
            uR"re([\[【](?<group>(?:[^\[\]]+&)?(?:悠哈璃羽字幕[社组]|UHA-Wing(?:S)?)(?:&[^\[\]]+)?)[】\]]\s?\[(?<title>[^\[\]]+?)]\[(?<episode>\d+)(?:v(?<version>\d+))?]\[(?<vCodec>HEVC|x264|x265)?(?:-?(?<rate>\d+)bit)?\s?(?<resolution>\d+p)]\[(?<lang>.+?)])re",
            Regex::Origin::Library);
        return pattern;
    }

    // Film: [Movie][<source>Rip <w>x<h> <codec>-<n>bit <audio>][<container> <language>].
    static const Regex& SinglePattern3() {
        static const Regex pattern(
            uR"re([\[【](?<group>(?:[^\[\]]+&)?(?:悠哈璃羽字幕[社组]|UHA-Wing(?:S)?)(?:&[^\[\]]+)?)[】\]]\s?\[(?<title>[^\[\]]+?)]\[(?<mediaType>Movie)]\[(?<source>[a-z]+Rip)\s(?<resolution>\d+x\d+)\s(?<vCodec>HEVC|x264|x265)(?:-?(?<rate>\d+)bit)?\s(?<aCodec>FLAC|AAC)]\[(?<extension>MKV|MP4)?\s?(?<lang>.+?)])re",
            Regex::Origin::Library);
        return pattern;
    }

    // Film: optional [v<n>], [Movie][<codec> <height>p][<language>].
    static const Regex& SinglePattern4() {
        static const Regex pattern(
            uR"re([\[【](?<group>(?:[^\[\]]+&)?(?:悠哈璃羽字幕[社组]|UHA-Wing(?:S)?)(?:&[^\[\]]+)?)[】\]]\s?\[(?<title>[^\[\]]+?)](?:\[(?:v(?<version>\d+))])?\[(?<mediaType>Movie)]\[(?<vCodec>x264|x265)\s(?<resolution>\d+p)]\[(?<lang>.+?)])re",
            Regex::Origin::Library);
        return pattern;
    }

    // Film with the language before [Movie]; the language text reaches up to that field.
    static const Regex& SinglePattern5() {
        static const Regex pattern(
            uR"re([\[【](?<group>(?:[^\[\]]+&)?(?:悠哈璃羽字幕[社组]|UHA-Wing(?:S)?)(?:&[^\[\]]+)?)[】\]]\s?\[(?<title>[^\[\]]+?)]\[(?<lang>.+?)]\[(?<mediaType>Movie)]\[(?<source>[a-z]+Rip)\s(?<resolution>\d+x\d+)\s?(?<vCodec>HEVC|x264|x265)?(?:-?(?<rate>\d+)bit)?\s?(?<aCodec>FLAC|AAC)?])re",
            Regex::Origin::Library);
        return pattern;
    }

    UhaWingParser() : BaseParser(kRecipe) {
        // The subtitle tags are tried before the base keywords, so they mean hard subtitles
        // even beside 内封.
        // clang-format off
        SetKeywords({
            {u"CHS",    {},                 EnumSubtitleType::Embedded},
            {u"CHT",    {},                 EnumSubtitleType::Embedded},
            {u"CHS_JP", EnumLanguage::JpSc, EnumSubtitleType::Embedded},
            {u"CHT_JP", EnumLanguage::JpTc, EnumSubtitleType::Embedded},
        });
        // clang-format on
        SinglePatterns = {&SinglePattern1(), &SinglePattern2(), &SinglePattern3(), &SinglePattern4(),
                          &SinglePattern5()};
    }

    std::u16string_view GroupName() const override { return u"悠哈璃羽字幕社"; }
    EnumGroupType GroupType() const override { return EnumGroupType::Translation; }

    // The episode is a whole number that is always present (0 for films and unreadable
    // digits) and the resolution is read as captured, without a default, so a frame size like
    // 1920x800 is classed by its height.
    static constexpr ResultRecipe kRecipe{
        .Episode = EpisodeReading::WholeNumber,
        .Resolution = ResolutionReading::AsCaptured,
    };
};

KESTRIN_PARSER_FACTORY(UhaWingParser)

}  // namespace Orvane::Kestrin::Core::Parsers
