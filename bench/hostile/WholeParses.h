#pragma once

// Whole parses through custom parsers made of texts (patterns, exclusions, group-name rules,
// keywords): the parser, its facade, and the fixed shapes timed with the charge of the whole parse.
#include "hostile/Measure.h"
#include "hostile/Report.h"

namespace Orvane::Kestrin::Bench::Hostile {

// What a custom parser is made of, as texts: its patterns, its group-name rules (pattern text and
// replacement) and its keywords.
struct ParserData {
    std::vector<std::u16string> single{}, multiple{}, exclude{};
    std::vector<std::pair<std::u16string, std::u16string>> rules{};
    std::vector<std::u16string> languages{}, subtitles{};
    // What the builder of an episode writes besides the shared builder's record: the title
    // rewritten by Regex::ReplaceAll, every `a` by this name (where it is not empty), and the
    // Title made of the title repeated to this many units (where not 0); the facade's conversion.
    std::u16string rewriteName{};
    size_t titleLength = 0;
    Orvane::Kestrin::EnumChineseConvert convert = Orvane::Kestrin::EnumChineseConvert::None;
};

// A custom parser built from ParserData. Every rule is a pattern object of its own, added with
// AddGroupName; a language keyword stands for Sc, a subtitle keyword for Muxed. A text the library
// refuses where it is built is left out and counted.
class DataParser : public Orvane::Kestrin::Core::BaseParser {
public:
    explicit DataParser(const ParserData& data) {
        ExcludePatterns = Compiled(data.exclude);
        MultiplePatterns = Compiled(data.multiple);
        SinglePatterns = Compiled(data.single);
        for (const auto& [text, replacement] : data.rules) {
            try {
                AddGroupName(std::make_shared<const Regex>(text), replacement);
            } catch (const KestrinError&) {
                ++refused_;
            }
        }
        rewriteName_ = data.rewriteName;
        titleLength_ = data.titleLength;
        for (const auto& keyword : data.languages) LanguageMap.Set(keyword, Orvane::Kestrin::Core::EnumLanguage::Sc);
        for (const auto& keyword : data.subtitles)
            SubtitleTypeMap.Set(keyword, Orvane::Kestrin::Core::EnumSubtitleType::Muxed);
        InitMap();
    }
    std::unique_ptr<Orvane::Kestrin::Models::ParseResult> CreateParsedResultSingle(
        const Orvane::Kestrin::Patterns::Match& match) const override {
        auto result = BaseParser::CreateParsedResultSingle(match);
        if (!rewriteName_.empty()) result->Title = unit_.ReplaceAll(match.Subject(), rewriteName_).substr(0, 8);
        if (titleLength_ != 0) {
            result->Title.clear();
            while (result->Title.size() < titleLength_) result->Title += match.Subject();
            result->Title.resize(titleLength_);
        }
        return result;
    }
    std::u16string_view GroupName() const override { return u"DataParser"; }
    Orvane::Kestrin::Core::EnumGroupType GroupType() const override {
        return Orvane::Kestrin::Core::EnumGroupType::Translation;
    }
    // The texts left out as refused.
    size_t Refused() const { return refused_; }

private:
    std::vector<const Regex*> Compiled(const std::vector<std::u16string>& texts) {
        std::vector<const Regex*> out;
        for (const auto& text : texts) {
            try {
                out.push_back(CompileOwned(text));
            } catch (const KestrinError&) {
                ++refused_;
            }
        }
        return out;
    }
    size_t refused_ = 0;
    Regex unit_{u"a"};
    std::u16string rewriteName_;
    size_t titleLength_ = 0;
};

// A facade of the one parser, without the built-in parsers, converting results as `convert` says,
// with every pattern the parser runs (its own and the shared group-name rules) warmed
// (WarmMetered), so that a child forked afterwards times only the parse. Reports in `refused` the
// texts left out.
std::shared_ptr<const Kestrin> FacadeOf(std::shared_ptr<const DataParser> parser, size_t* refused,
                                        Orvane::Kestrin::EnumChineseConvert convert);

// A facade of the one data parser (FacadeOf).
std::shared_ptr<const Kestrin> DataFacade(const ParserData& data, size_t* refused = nullptr);

// `count` rules of the text, each a pattern object of its own, with the one pattern kGroupOnly.
ParserData Rules(size_t count, std::u16string_view text, std::u16string_view replacement);

// A whole parse and the title it is timed on: a facade of one DataParser.
struct ParseShape {
    const char* name;
    std::function<ParserData()> parser;
    std::function<std::u16string()> title;
};

const std::vector<ParseShape>& ParseShapes();

// What a parser of texts holds, for a table: `p` its episode and batch patterns, `x` its
// exclusions, `r` its rules, `k` its keywords (with the longest's length where it is long),
// then its first pattern.
std::string ParserSummary(const ParserData& data);

// The whole-parse shapes (ParseShapes): each parser's facade is built, then Kestrin::Parse is
// timed (by `measure`) with the charge of the whole parse.
void RunParseShapes(const std::vector<std::string>& filter,
                    const std::function<Measurement(const std::function<Measurement()>&)>& measure, double reference,
                    Notes& notes);

}  // namespace Orvane::Kestrin::Bench::Hostile
