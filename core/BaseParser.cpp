#include "core/BaseParser.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "core/Errors.h"
#include "core/Numbers.h"
#include "core/PatternFilter.h"
#include "core/StringUtils.h"
#include "core/Text.h"
#include "core/patterns/Utilities.h"

namespace Orvane::Kestrin::Core {

using Models::Decimal;
using Utils::StringUtils;

namespace {

// What a parse pays for each keyword of a custom parser it tries, besides the units it reads and
// compares: the call and the loop.
constexpr uint64_t kKeywordCharge = 8;
// What a parse pays for each entry of a custom parser's lists (a pattern, an exclusion or a
// group-name rule, whose gate it may test whether or not it searches), besides the search.
constexpr uint64_t kListEntryCharge = 4;

// The base group-alias rules, compiled once per process and shared by every parser: the
// patterns are immutable, so one object serves all parsers and threads.
const std::vector<std::pair<std::shared_ptr<const Regex>, std::u16string_view>>& BaseAliasRules() {
    static const auto rules = [] {
        static constexpr std::pair<std::u16string_view, std::u16string_view> kAliases[] = {
            {u"(?:Sakurato|[樱桜]都字幕[組组])", u"桜都字幕组"},
            {u"(?:喵萌Production|Nekomoe\\skissaten)", u"喵萌奶茶屋"},
            {u"STYHSub", u"霜庭云花"},
            {u"(?:DMG|動漫國字幕組)", u"动漫国字幕组"},
            {u"(?:动漫国&)", u"动漫国字幕组&"},
            {u"FLsnow", u"雪飘工作室"},
            {u"Haruhana", u"拨雪寻春"},
            {u"KitaujiSub", u"北宇治字幕组"},
            {u"MingY&", u"MingYSub&"},
            {u"Billion\\sMeta\\sLab", u"亿次研同好会"},
            {u"(?:悠哈璃羽字幕[社组]|UHA-Wing(?:S)?)", u"悠哈璃羽字幕社"},
            {u"Comicat", u"漫猫字幕组"},
            {u"BeanSub", u"豌豆字幕组"},
            {u"S1(?:YURICON|百综字幕组)", u"S1百综字幕组"},
        };
        std::vector<std::pair<std::shared_ptr<const Regex>, std::u16string_view>> out;
        for (const auto& [pattern, name] : kAliases)
            out.emplace_back(std::make_shared<const Regex>(pattern, Regex::Origin::Library), name);
        return out;
    }();
    return rules;
}

// The "rate" capture ("-1" when missing) read as a strict 32-bit integer: a text that is no such
// number fails the parse. The depth as the title writes it, which every builder reports unless
// its recipe asks the virtual ParseColorBitDepth or reports none.
int32_t ReadWrittenColorBitDepth(const Match& match) {
    return Numbers::ParseInt32(BaseParser::GetGroupOrDefault(match, u"rate", u"-1"));
}

// Whether `keyword` occurs in `text` (ordinal), adding to `compared` the units compared where
// the keyword's first unit stands: a long keyword on a text that repeats its first units is
// compared at every place, which the parse pays for as it does the pass over the text. Stops,
// answering no, once more than `most` units are compared: the parse cannot pay for them.
bool Occurs(std::u16string_view text, std::u16string_view keyword, uint64_t& compared, uint64_t most) {
    if (keyword.empty()) return true;
    if (keyword.size() > text.size()) return false;
    const size_t last = text.size() - keyword.size();
    for (size_t at = text.find(keyword.front()); at <= last; at = text.find(keyword.front(), at + 1)) {
        size_t k = 1;
        while (k < keyword.size() && text[at + k] == keyword[k]) ++k;
        compared += k;
        if (k == keyword.size()) return true;
        if (compared > most) return false;
    }
    return false;
}

// The value of the first keyword of `keywords` (longest first) that occurs in `text`, or `none`.
// Each keyword tried is charged to `parse`, where given: the pass over the text, the units
// compared and a fixed cost, so that a custom parser's keyword lists cost the parse what they
// take, however long they are.
// The value of the first keyword that `text` contains, or `none`: the uncharged search of the
// library's own keyword lists, on every parse. Its substring searches are inlined into the loop
// (flatten), whatever else the file holds: called out of line they cost the parse about 1 %.
template <typename Value>
[[gnu::flatten]] Value FirstContained(std::u16string_view text,
                                      const std::vector<std::pair<std::u16string, Value>>& keywords, Value none) {
    for (const auto& [keyword, value] : keywords)
        if (Text::Contains(text, keyword)) return value;
    return none;
}

template <typename Value>
Value FirstKeyword(std::u16string_view text, const std::vector<std::pair<std::u16string, Value>>& keywords,
                   Value none, Patterns::Session* parse) {
    if (parse == nullptr) return FirstContained(text, keywords, none);
    for (const auto& [keyword, value] : keywords) {
        uint64_t compared = 0;
        const uint64_t left = parse->spent < parse->budget ? parse->budget - parse->spent : 0;
        const bool found = Occurs(text, keyword, compared, left);
        parse->Charge(kKeywordCharge + text.size() + compared);
        if (found) return value;
    }
    return none;
}

// GroupNameRules from GroupNameMap: by the length of the pattern text, longest first, stable.
void DeriveGroupNameRules(ParserTables& t) {
    t.GroupNameRules.clear();
    for (const auto& [pattern, name] : t.GroupNameMap) t.GroupNameRules.push_back({pattern.get(), name});
    std::stable_sort(t.GroupNameRules.begin(), t.GroupNameRules.end(), [](const auto& a, const auto& b) {
        return a.Pattern->Source().size() > b.Pattern->Source().size();
    });
}

// The three derived lists: keywords lower-cased, longest first (stable), and the alias rules.
void DeriveLists(ParserTables& t) {
    t.LanguageKeywords.clear();
    for (const auto& [key, value] : t.LanguageMap.Entries()) t.LanguageKeywords.emplace_back(Text::ToLower(key), value);
    std::stable_sort(t.LanguageKeywords.begin(), t.LanguageKeywords.end(),
                     [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    t.SubtitleTypeKeywords.clear();
    for (const auto& [key, value] : t.SubtitleTypeMap.Entries())
        t.SubtitleTypeKeywords.emplace_back(Text::ToLower(key), value);
    std::stable_sort(t.SubtitleTypeKeywords.begin(), t.SubtitleTypeKeywords.end(),
                     [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    DeriveGroupNameRules(t);
}

// The base tables with their derived lists, built once per process; every parser starts from
// a copy.
const ParserTables& BaseTables() {
    static const ParserTables tables = [] {
        ParserTables t;
        t.LanguageMap.Set(u"简繁日", EnumLanguage::JpScTc);
        t.LanguageMap.Set(u"Chs&Cht&Jpn", EnumLanguage::JpScTc);
        t.LanguageMap.Set(u"简日", EnumLanguage::JpSc);
        t.LanguageMap.Set(u"Chs&Jpn", EnumLanguage::JpSc);
        t.LanguageMap.Set(u"JpSc", EnumLanguage::JpSc);
        t.LanguageMap.Set(u"繁日", EnumLanguage::JpTc);
        t.LanguageMap.Set(u"Cht&Jpn", EnumLanguage::JpTc);
        t.LanguageMap.Set(u"JpTc", EnumLanguage::JpTc);
        t.LanguageMap.Set(u"简繁", EnumLanguage::ScTc);
        t.LanguageMap.Set(u"Chs&Cht", EnumLanguage::ScTc);
        t.LanguageMap.Set(u"Cht&Chs", EnumLanguage::ScTc);
        t.LanguageMap.Set(u"简体", EnumLanguage::Sc);
        t.LanguageMap.Set(u"Chs", EnumLanguage::Sc);
        t.LanguageMap.Set(u"繁体", EnumLanguage::Tc);
        t.LanguageMap.Set(u"繁體", EnumLanguage::Tc);
        t.LanguageMap.Set(u"Cht", EnumLanguage::Tc);
        t.LanguageMap.Set(u"GB", EnumLanguage::Sc);
        t.LanguageMap.Set(u"BIG5", EnumLanguage::Tc);

        // 內 (U+5167) is the traditional form of 内 (U+5185); both spellings carry one meaning.
        t.SubtitleTypeMap.Set(u"内嵌", EnumSubtitleType::Embedded);
        t.SubtitleTypeMap.Set(u"內嵌", EnumSubtitleType::Embedded);
        t.SubtitleTypeMap.Set(u"內封", EnumSubtitleType::Muxed);
        t.SubtitleTypeMap.Set(u"内封", EnumSubtitleType::Muxed);
        t.SubtitleTypeMap.Set(u"外挂", EnumSubtitleType::External);

        // The base rules are distinct objects, so they need none of AddGroupName's checks.
        for (const auto& [pattern, name] : BaseAliasRules()) t.GroupNameMap.emplace_back(pattern, std::u16string(name));
        DeriveLists(t);
        return t;
    }();
    return tables;
}

}  // namespace

BaseParser::BaseParser(const ResultRecipe& recipe) : ParserTables(BaseTables()), recipe_(recipe) {}

BaseParser::~BaseParser() = default;

void BaseParser::AddGroupName(std::shared_ptr<const Regex> pattern, std::u16string_view canonicalName) {
    if (!pattern) throw ArgumentError("Value cannot be null. (Parameter 'key')");
    // The same pattern object may be added once. Past a few dozen rules the patterns added are
    // looked up in a set, made again where the map was changed directly, so that a parser of tens
    // of thousands of rules is built in linear time.
    const Regex* added = pattern.get();
    bool known = false;
    if (GroupNameMap.size() < kRulesScanned) {
        known = std::any_of(GroupNameMap.begin(), GroupNameMap.end(), [&](const auto& e) { return e.first == pattern; });
    } else {
        if (addedRules_.size() != GroupNameMap.size()) {
            addedRules_.clear();
            for (const auto& entry : GroupNameMap) addedRules_.insert(entry.first.get());
        }
        known = addedRules_.count(added) != 0;
    }
    if (known) throw ArgumentError("An item with the same key has already been added.");
    GroupNameMap.emplace_back(std::move(pattern), std::u16string(canonicalName));
    if (!addedRules_.empty()) addedRules_.insert(added);
    // The rules stay longest first, in the order added among rules of one length: the new one goes
    // after every rule at least as long (at the end, for rules added longest first or of one
    // length). Rules that no longer follow the map are derived from it afresh.
    if (GroupNameRules.size() + 1 != GroupNameMap.size()) {
        DeriveGroupNameRules(*this);
        return;
    }
    const size_t length = added->Source().size();
    const auto at = std::partition_point(GroupNameRules.begin(), GroupNameRules.end(),
                                         [&](const GroupNameRule& rule) { return rule.Pattern->Source().size() >= length; });
    GroupNameRules.insert(at, {added, GroupNameMap.back().second});
}

const Regex* BaseParser::CompileOwned(std::u16string_view text, Regex::Origin origin) {
    auto pattern = std::make_unique<Regex>(text, origin);
    pattern->Prepare();
    ownedPatterns_.push_back(std::move(pattern));
    return ownedPatterns_.back().get();
}

void BaseParser::PreparePatterns() const {
    // A pattern listed many times is made once: after that, Prepare reads a flag.
    for (const auto* list : {&ExcludePatterns, &MultiplePatterns, &SinglePatterns})
        for (const Regex* pattern : *list) pattern->Prepare();
    for (const auto& rule : GroupNameRules) rule.Pattern->Prepare();
    // The library's patterns that any custom parser's parse may run, metered: the shared
    // group-alias rules and the reading of a resolution. Made once per process.
    for (const auto& rule : BaseAliasRules()) rule.first->Prepare();
    StringUtils::WidthHeightRegex().Prepare();
    StringUtils::HeightRegex().Prepare();
}

void BaseParser::InitMap() {
    DeriveLists(*this);
}

std::pair<std::unique_ptr<ParseResult>, bool> BaseParser::TryMatch(std::optional<std::u16string_view> title) const {
    const auto trimmed = Patterns::Utilities::TitleToRead(title);
    if (!trimmed) return {nullptr, false};
    Patterns::Session session(*trimmed);
    return TryMatchTrimmed(*trimmed, session, nullptr);
}

std::pair<std::unique_ptr<ParseResult>, bool> BaseParser::TryMatchTrimmed(std::u16string_view trimmed,
                                                                          Patterns::Session& session,
                                                                          const PatternFilter* filter) const {
    // While a custom parser runs, every pattern it runs pays as a custom pattern does, whatever
    // its origin. It pays ahead for passing the entries of its lists, whether or not their gates
    // let them run; so does any parser in a parse that a custom parser runs inside its own.
    const Patterns::Session::CustomParse customParse(session, !builtin_);
    if (session.customParse)
        session.Charge(kListEntryCharge * (ExcludePatterns.size() + MultiplePatterns.size() + SinglePatterns.size() +
                                           GroupNameRules.size()));
    // Whether pattern k of a list can match the title (always, without a filter).
    auto mayMatch = [&](std::vector<Patterns::Prefilter::Gate> ParserGates::*list, size_t k) {
        return filter == nullptr || filter->Search.MayMatch((filter->Gates.*list)[k], filter->TitleHits);
    };
    for (size_t k = 0; k < ExcludePatterns.size(); ++k)
        if (mayMatch(&ParserGates::Exclude, k) && ExcludePatterns[k]->IsMatch(trimmed, session)) return {nullptr, false};

    std::unique_ptr<ParseResult> result;
    bool matched = false;
    for (size_t k = 0; k < MultiplePatterns.size() && !matched; ++k) {
        if (!mayMatch(&ParserGates::Multiple, k)) continue;
        if (auto m = MultiplePatterns[k]->Find(trimmed, session)) {
            result = CreateParsedResultMultiple(m);
            matched = true;
        }
    }
    for (size_t k = 0; k < SinglePatterns.size() && !matched; ++k) {
        if (!mayMatch(&ParserGates::Single, k)) continue;
        if (auto m = SinglePatterns[k]->Find(trimmed, session)) {
            result = CreateParsedResultSingle(m);
            matched = true;
        }
    }
    if (!matched) return {nullptr, false};
    if (!result) throw InvalidOperationError("A result builder of the group parser returned no result.");

    if (!result->Group.empty()) RewriteGroup(result->Group, GroupNameRules, session, filter);
    result->OriginTitle.assign(trimmed);
    return {std::move(result), true};
}

void BaseParser::RewriteGroup(std::u16string& group, const std::vector<GroupNameRule>& rules,
                              Patterns::Session& session, const PatternFilter* filter) {
    // The rules run in order on the group text; with a filter, only those whose required texts
    // occur in the current text run, and the text is searched again after each rewrite. No
    // rewrite may make the group longer than MaxGroupLength. The searches for the texts are paid
    // for in a custom parser's parse (Session::customParse) and after a custom rule's rewrite.
    auto scan = [&](bool paid, Patterns::Prefilter::Hits& hits) {
        if (paid)
            session.Charge(filter->Search.ScanCounted(group, hits));
        else
            filter->Search.Scan(group, hits);
    };
    Patterns::Prefilter::Hits hits;
    if (filter != nullptr) scan(session.customParse, hits);
    // The group does not change between rewrites: its switch counts serve every rule's searches.
    Patterns::Session::KeptText kept(session, group);
    for (size_t k = 0; k < rules.size(); ++k) {
        if (filter != nullptr && !filter->Search.MayMatch(filter->Gates.Aliases[k], hits)) continue;
        const auto& rule = rules[k];
        if (rule.Pattern->ReplaceAllIn(group, rule.Replacement, session, Patterns::Utilities::MaxGroupLength)) {
            kept.Moved(group);
            if (filter != nullptr) {
                hits = {};
                scan(rule.Pattern->PaidAsCustom(session), hits);
            }
        }
    }
}

std::u16string BaseParser::ReplaceWithRegexList(std::u16string_view text, const std::vector<GroupNameRule>& rules) {
    std::u16string current(text);
    // Within the parse running on this thread, on its budget; otherwise on a budget of its own.
    Patterns::Session* parse = Patterns::Session::Current();
    std::optional<Patterns::Session> own;
    if (parse == nullptr) own.emplace(text.size());
    RewriteGroup(current, rules, parse != nullptr ? *parse : *own, nullptr);
    return current;
}

std::u16string_view BaseParser::GetGroupOrDefault(const Match& match, std::u16string_view name,
                                                  std::u16string_view fallback) {
    Patterns::Capture c = match.Group(name);
    if (!c.Success) return fallback;
    std::u16string_view trimmed = Text::Trim(c.Value);
    return trimmed.empty() ? fallback : trimmed;
}

int32_t BaseParser::ParseIntGroup(const Match& match, std::u16string_view name, int32_t fallback) {
    Patterns::Capture c = match.Group(name);
    if (!c.Success) return fallback;
    return Numbers::TryParseInt32(c.Value).value_or(fallback);
}

std::optional<Decimal> BaseParser::ParseDecimalGroup(const Match& match, std::u16string_view name) {
    Patterns::Capture c = match.Group(name);
    if (!c.Success) return std::nullopt;
    return Decimal::Parse(Text::Trim(c.Value));
}

std::u16string_view BaseParser::GetGroupName(const Match& match) const {
    Patterns::Capture c = match.Group(u"group");
    if (c.Success) {
        std::u16string_view trimmed = Text::Trim(c.Value);
        if (!trimmed.empty()) return trimmed;
    }
    return GroupName();
}

EnumMediaType BaseParser::ParseSingleMediaType(const Match& match) const {
    std::u16string mediaType = Text::ToLower(GetGroupOrDefault(match, u"mediaType", u""));
    if (Text::Contains(mediaType, u"movie") || Text::Contains(mediaType, u"剧场版")) return EnumMediaType::Movie;
    if (Text::Contains(mediaType, u"ova") || Text::Contains(mediaType, u"oad")) return EnumMediaType::Ova;
    if (Text::Contains(GetGroupOrDefault(match, u"title", u""), u"剧场版")) return EnumMediaType::Movie;
    return EnumMediaType::SingleEpisode;
}

std::u16string BaseParser::ParseAudioCodec(const Match& match) const {
    return Text::ToUpper(GetGroupOrDefault(match, u"aCodec", u""));
}

std::u16string BaseParser::ParseVideoCodec(const Match& match) const {
    std::u16string codec = Text::ToUpper(GetGroupOrDefault(match, u"vCodec", u""));
    Text::ReplaceAll(codec, u"X264", u"AVC");
    Text::ReplaceAll(codec, u"X.264", u"AVC");
    Text::ReplaceAll(codec, u"X265", u"HEVC");
    Text::ReplaceAll(codec, u"H265", u"HEVC");
    Text::ReplaceAll(codec, u"X.265", u"HEVC");
    return codec;
}

int32_t BaseParser::ParseColorBitDepth(const Match& match) const {
    return ReadWrittenColorBitDepth(match);
}

std::pair<EnumLanguage, EnumSubtitleType> BaseParser::DetectLanguageSubtitle(
    std::optional<std::u16string_view> text) const {
    const std::u16string lowered = Text::ToLower(Text::Trim(text.value_or(u"")));
    // The parse running on this thread pays for a custom parser's keyword tests, and for any
    // parser's in a parse that a custom parser runs inside its own.
    Patterns::Session* parse = builtin_ ? Patterns::Session::CurrentCustom() : Patterns::Session::Current();
    return {FirstKeyword(lowered, LanguageKeywords, EnumLanguage::None, parse),
            FirstKeyword(lowered, SubtitleTypeKeywords, EnumSubtitleType::None, parse)};
}

std::unique_ptr<ParseResult> BaseParser::CreateParsedResultSingle(const Match& match) const {
    return BuildResult(match, Shape::SingleEpisode);
}

std::unique_ptr<ParseResult> BaseParser::CreateParsedResultMultiple(const Match& match) const {
    return BuildResult(match, Shape::Batch);
}

// Every builder computes the fields in this order, whatever its recipe reads. The order matters
// because readers can fail (the resolution and the written colour depth on a number that is no
// 32-bit integer, and any reader a subclass overrides): the first failing reader decides the
// message, so the resolution is always read before the colour depth.
std::unique_ptr<ParseResult> BaseParser::BuildResult(const Match& match, Shape shape) const {
    const ResultRecipe& recipe = recipe_;
    const bool batch = shape == Shape::Batch;
    auto r = std::make_unique<ParseResult>();

    std::tie(r->Language, r->SubtitleType) = DetectLanguageSubtitle(match.Group(recipe.LanguageCapture).Value);
    r->Title.assign(GetGroupOrDefault(match, u"title", u""));
    if (!batch) {
        if (recipe.Episode == EpisodeReading::Decimal)
            r->Episode = ParseDecimalGroup(match, u"episode");
        else
            r->Episode = Decimal::FromInt32(ParseIntGroup(match, u"episode", 0));
    } else if (recipe.EpisodeRange) {
        r->StartEpisode = ParseIntGroup(match, u"start", 0);
        r->EndEpisode = ParseIntGroup(match, u"end", 0);
    }
    r->Group.assign(recipe.GroupFromCapture ? GetGroupName(match) : GroupName());
    r->GroupType = recipe.GroupType ? *recipe.GroupType : GroupType();
    if (batch)
        r->MediaType = EnumMediaType::MultipleEpisode;
    else
        r->MediaType = recipe.MediaTypeFromCaptures ? ParseSingleMediaType(match) : EnumMediaType::SingleEpisode;
    r->Resolution = StringUtils::ResolutionStr2Enum(recipe.Resolution == ResolutionReading::TrimmedOr1080p
                                                        ? GetGroupOrDefault(match, u"resolution", u"1080p")
                                                        : match.Group(u"resolution").Value);
    if (!batch) r->Version = ParseIntGroup(match, u"version", 1);
    r->Source.assign(recipe.SourceAsCaptured ? match.Group(u"source").Value : recipe.Source);
    if (recipe.WebSource) r->WebSource.assign(match.Group(u"websource").Value);
    if (recipe.Codecs) {
        r->VideoCodec = ParseVideoCodec(match);
        r->AudioCodec = ParseAudioCodec(match);
    }
    switch (batch ? recipe.BatchDepth : recipe.SingleEpisodeDepth) {
        case DepthReading::Written:
            r->ColorBitDepth = ReadWrittenColorBitDepth(match);
            break;
        case DepthReading::ParseColorBitDepth:
            r->ColorBitDepth = ParseColorBitDepth(match);
            break;
        case DepthReading::NotReported:
            break;
    }
    return r;
}

}  // namespace Orvane::Kestrin::Core
