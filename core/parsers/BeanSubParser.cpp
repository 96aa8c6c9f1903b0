// 【豌豆字幕组】★10月新番[进击的巨人 / Shingeki_no_Kyojin][79][v1][简体][1080P][MP4]
#include "core/parsers/BuiltinParsers.h"

namespace Orvane::Kestrin::Core::Parsers {

class BeanSubParser final : public BaseParser {
public:
    // Batches under the Chinese tag: a range followed by a word such as 合集 or 全.
    static const Regex& MultiplePattern() {
        static const Regex pattern(
            uR"re(【(?<group>(?:[^\[\]]+&)?豌豆字幕组(?:&[^\[\]]+)?)】\[(?<title>[^\[\]]+?)\]\[(?<start>\d+)-(?<end>\d+)(?:[\u4e00-\u9fff\s]+)(?:v(?<version>\d+))?](?:\[合集])?\[(?<lang>.+?)]\[(?<resolution>\d+p)]\[(mp4|mkv)])re",
            Regex::Origin::Library);
        return pattern;
    }

    // Episodes under the Chinese tag; a version after the container overrides the bracketed one.
    static const Regex& SinglePattern1() {
        static const Regex pattern(
            uR"re(【(?<group>(?:[^\[\]]+&)?豌豆字幕组(?:&[^\[\]]+)?)】(?:★\d+月新番)?\[(?<title>[^\[\]]+?)\]\[(?:\d+\()?(?<episode>\d+)(?:\))?]\[v(?<version>\d+)]\[(?<lang>.+?)]\[(?<resolution>\d+p)]\[(mp4|mkv)](?:\sv(?<version>\d+))?)re",
            Regex::Origin::Library);
        return pattern;
    }

    // Films under the Chinese tag.
    static const Regex& SinglePattern2() {
        static const Regex pattern(
            uR"re(【(?<group>(?:[^\[\]]+&)?豌豆字幕组(?:&[^\[\]]+)?)】(?<mediaType>★剧场版)\[(?<title>[^\[\]]+?)\]\[(?<lang>.+?)]\[(?<resolution>\d+p)]\[(mp4|mkv)](?:\sv(?<version>\d+))?)re",
            Regex::Origin::Library);
        return pattern;
    }

    // Films under the Latin tag.
    static const Regex& SinglePattern3() {
        static const Regex pattern(
            uR"re(\[(?<group>(?:[^\[\]]+&)?BeanSub(?:&[^\[\]]+)?)]\[(?<title>[^\[\]]+?)\]\[(?<mediaType>movie)\]\[(?<lang>.+?)]\[(?<resolution>\d+p)]\[(?<vCodec>x264)_?(?<aCodec>aac)?](?:\sv(?<version>\d+))?)re",
            Regex::Origin::Library);
        return pattern;
    }

    BeanSubParser() {
        SinglePatterns = {&SinglePattern1(), &SinglePattern2(), &SinglePattern3()};
        MultiplePatterns = {&MultiplePattern()};
    }

    std::u16string_view GroupName() const override { return u"豌豆字幕组"; }
    EnumGroupType GroupType() const override { return EnumGroupType::Translation; }
};

KESTRIN_PARSER_FACTORY(BeanSubParser)

}  // namespace Orvane::Kestrin::Core::Parsers
