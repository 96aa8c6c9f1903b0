// [黒ネズミたち] 異國日記 / Ikoku Nikki - 13 (CR 1920x1080 AVC AAC MKV)
#include "core/parsers/BuiltinParsers.h"

namespace Orvane::Kestrin::Core::Parsers {

// Re-publishes streaming releases under three tags. The titles name no subtitle language;
// the streaming service decides it, so the keyword tables are keyed on the service names
// and the language detection reads the service capture.
class KiraraFantasiaParser final : public BaseTransferParser {
public:
    // A numbered episode, optionally with a version and a one-character note: "- 03v2(a)".
    static const Regex& SinglePattern1() {
        static const Regex pattern(
            uR"re(\[(黒ネズミたち|Up\sto\s21°C|Dynamis\sOne)](?<title>.+?)-\s?(?<episode>\d+)(?:v(?<version>\d+(?:\.\d+)?))?(\([a-z0-9]\))?\s?\((?<websource>(B-Global(\sDonghua)?|CR|ABEMA|Baha))\s?(?<resolution>\d+x\d+)\s?(?<vCodec>HEVC|AVC)\s?(?<aCodec>HEVC|AAC|AVC)*\s?(?<extension>(MP4|MKV))\))re",
            Regex::Origin::Library);
        return pattern;
    }

    // A film: "- 电影".
    static const Regex& SinglePattern2() {
        static const Regex pattern(
            uR"re(\[(黒ネズミたち|Up\sto\s21°C|Dynamis\sOne)](?<title>.+?)-\s?(?<mediaType>电影)\s?\((?<websource>(B-Global(\sDonghua)?|CR|ABEMA|Baha))\s?(?<resolution>\d+x\d+)\s?(?<vCodec>HEVC|AVC)\s?(?<aCodec>HEVC|AAC|AVC)*\s?(?<extension>(MP4|MKV))\))re",
            Regex::Origin::Library);
        return pattern;
    }

    // An OVA, numbered or not: "- OVA", "- OVA2".
    static const Regex& SinglePattern3() {
        static const Regex pattern(
            uR"re(\[(黒ネズミたち|Up\sto\s21°C|Dynamis\sOne)](?<title>.+?)-\s?(?<mediaType>OVA)(?<episode>\d+)?\s?\((?<websource>(B-Global(\sDonghua)?|CR|ABEMA|Baha))\s?(?<resolution>\d+x\d+)\s?(?<vCodec>HEVC|AVC)\s?(?<aCodec>HEVC|AAC|AVC)*\s?(?<extension>(MP4|MKV))\))re",
            Regex::Origin::Library);
        return pattern;
    }

    KiraraFantasiaParser() : BaseTransferParser(kRecipe) {
        // The streaming service tells the subtitle languages and how they are carried.
        // clang-format off
        SetKeywords({
            {u"B-Global",         EnumLanguage::Eng,  EnumSubtitleType::Muxed},
            {u"B-Global Donghua", EnumLanguage::Eng,  EnumSubtitleType::Muxed},
            {u"CR",               EnumLanguage::Eng,  EnumSubtitleType::Muxed},
            {u"ABEMA",            EnumLanguage::None, EnumSubtitleType::None},
            {u"Baha",             EnumLanguage::Tc,   EnumSubtitleType::Embedded},
        });
        // clang-format on
        SinglePatterns = {&SinglePattern1(), &SinglePattern2(), &SinglePattern3()};
    }

    std::u16string_view GroupName() const override { return u"Kirara Fantasia"; }

    // Not the transfer recipe but the shared one: the episode keeps its decimal reading (absent
    // when missing) and a missing resolution would read as 1080p. The streaming service gives
    // the web source and the language and subtitle kind; the bit depth stays unset. The patterns
    // capture no group tag and GroupType() is Transfer, so group and kind are the transfer ones.
    static constexpr ResultRecipe kRecipe{
        .LanguageCapture = u"websource",
        .WebSource = true,
        .SingleEpisodeDepth = DepthReading::NotReported,
    };
};

KESTRIN_PARSER_FACTORY(KiraraFantasiaParser)

}  // namespace Orvane::Kestrin::Core::Parsers
