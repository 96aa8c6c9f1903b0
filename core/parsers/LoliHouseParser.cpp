// [喵萌奶茶屋&LoliHouse] 异修罗 第二季 / Ishura S2 - 08 [WebRip 1080p HEVC-10bit AAC][简繁日内封字幕]
#include "core/parsers/BuiltinParsers.h"

namespace Orvane::Kestrin::Core::Parsers {

// Own releases and joint ones, the partners named before LoliHouse in the tag. Episodes end
// in a technical field [WebRip 1080p HEVC-10bit AAC], then a language field, or a dot and a
// file-name part (.SC.ass), or nothing; batches give the range in a bracketed field.
class LoliHouseParser final : public BaseParser {
public:
    static const Regex& MultiplePattern() {
        static const Regex pattern(
            uR"re(\[(?<group>(?:[^\[\]]+&)?LoliHouse)](?<title>[^\[\]]+?)\[(?<start>\d+)-(?<end>\d+)\s*[^\[\]]*]\[(?<source>[a-z]+Rip)\s(?<resolution>\d+p)[^\[\]]*\]\[(?<lang>.+?)])re",
            Regex::Origin::Library);
        return pattern;
    }

    // The full technical field (codecs, bit depth) followed by the language field.
    static const Regex& SinglePattern1() {
        static const Regex pattern(
            uR"re(\[(?<group>(?:[^\[\]]+&)?LoliHouse)](?<title>[^\[\]]+?)-?\s*(?<episode>\d+)(?:v(?<version>\d+))?\s*(?:\([\u4e00-\u9fff]+\))?\[(?<source>[a-z]+Rip)\s(?<resolution>\d+p)\s?(?<vCodec>AVC|HEVC)\s?(?:-?(?<rate>\d+)bit)?\s?(?<aCodec>AAC)?(?:x2)?]\[(?<lang>.+?)])re",
            Regex::Origin::Library);
        return pattern;
    }

    // A file name: the part after the technical field's dot is read as the language.
    static const Regex& SinglePattern2() {
        static const Regex pattern(
            uR"re(\[(?<group>(?:[^\[\]]+&)?LoliHouse)](?<title>[^\[\]]+?)-?\s*(?<episode>\d+)(?:v(?<version>\d+))?\s*(?:\([\u4e00-\u9fff]+\))?\[(?<source>[a-z]+Rip)\s(?<resolution>\d+p)[^\[\]]*]\.(?<lang>[^\.]*))re",
            Regex::Origin::Library);
        return pattern;
    }

    // Any technical field that starts with source and resolution; nothing read after it.
    static const Regex& SinglePattern3() {
        static const Regex pattern(
            uR"re(\[(?<group>(?:[^\[\]]+&)?LoliHouse)](?<title>[^\[\]]+?)-?\s*(?<episode>\d+)(?:v(?<version>\d+))?\s*(?:\([\u4e00-\u9fff]+\))?\[(?<source>[a-z]+Rip)\s(?<resolution>\d+p)[^\[\]]*])re",
            Regex::Origin::Library);
        return pattern;
    }

    LoliHouseParser() {
        // File-name language codes (.SC.ass, .TC.ass) and the group's wording for English
        // subtitles and for none.
        // clang-format off
        SetKeywords({
            {u"无字幕", EnumLanguage::None, EnumSubtitleType::None},
            {u"TC",     EnumLanguage::Tc,   {}},
            {u"SC",     EnumLanguage::Sc,   {}},
            {u"英语",   EnumLanguage::Eng,  {}},
        });
        // clang-format on
        SinglePatterns = {&SinglePattern1(), &SinglePattern2(), &SinglePattern3()};
        MultiplePatterns = {&MultiplePattern()};
    }

    std::u16string_view GroupName() const override { return u"LoliHouse"; }
    EnumGroupType GroupType() const override { return EnumGroupType::Translation; }
};

KESTRIN_PARSER_FACTORY(LoliHouseParser)

}  // namespace Orvane::Kestrin::Core::Parsers
