#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/patterns/Regex.h"
#include "models/ParseResult.h"

namespace Orvane::Kestrin {
class Kestrin;
}

namespace Orvane::Kestrin::Core {

using Models::ParseResult;
using Models::Enums::EnumGroupType;
using Models::Enums::EnumLanguage;
using Models::Enums::EnumMediaType;
using Models::Enums::EnumResolution;
using Models::Enums::EnumSubtitleType;
using Patterns::Match;
using Patterns::Regex;

struct PatternFilter;
namespace Parsers {
struct BuiltinMark;
}

// A map that keeps its keys in the order first inserted; setting an existing key changes
// its value and keeps its place. Keys compare code unit by code unit. Setting a key takes about
// the same time however many entries the map holds: a custom parser may set tens of thousands.
template <typename Value>
class OrderedMap {
public:
    void Set(std::u16string_view key, Value value) {
        Entry* found = nullptr;
        if (slots_.empty()) {
            for (auto& entry : entries_)
                if (entry.first == key) {
                    found = &entry;
                    break;
                }
        } else {
            found = Indexed(key);
        }
        if (found != nullptr) {
            found->second = value;
            return;
        }
        entries_.emplace_back(std::u16string(key), value);
        if (entries_.size() > kScanned) IndexLast();
    }
    const std::vector<std::pair<std::u16string, Value>>& Entries() const { return entries_; }
    size_t Size() const { return entries_.size(); }

private:
    using Entry = std::pair<std::u16string, Value>;
    // Up to this many entries a key is looked for entry by entry, which is as fast, and a map
    // (each parser starts from a copy of the shared tables) holds no index.
    static constexpr size_t kScanned = 32;

    static size_t Hash(std::u16string_view key) { return std::hash<std::u16string_view>()(key); }

    // The entry of the key through the index, or null.
    Entry* Indexed(std::u16string_view key) {
        const size_t mask = slots_.size() - 1;
        for (size_t k = Hash(key) & mask; slots_[k] != 0; k = (k + 1) & mask)
            if (entries_[slots_[k] - 1].first == key) return &entries_[slots_[k] - 1];
        return nullptr;
    }
    // Puts the last entry in the index; the index is made again, twice as large (at first for
    // all the entries), where it would be more than half full.
    void IndexLast() {
        if (2 * entries_.size() > slots_.size()) {
            size_t size = 4 * kScanned;
            while (size < 4 * entries_.size()) size *= 2;
            slots_.assign(size, 0);
            for (size_t k = 0; k < entries_.size(); ++k) Place(k);
        } else {
            Place(entries_.size() - 1);
        }
    }
    void Place(size_t position) {
        const size_t mask = slots_.size() - 1;
        size_t k = Hash(entries_[position].first) & mask;
        while (slots_[k] != 0) k = (k + 1) & mask;
        slots_[k] = position + 1;
    }

    std::vector<Entry> entries_;
    // Past kScanned entries: an open-addressed table, by the key's hash, of the positions of the
    // entries plus one (0: an empty slot), a power of two in size and at most half full.
    std::vector<size_t> slots_;
};

// A group-alias rule: every match of the pattern is replaced by the canonical group name.
struct GroupNameRule {
    const Regex* Pattern;
    std::u16string Replacement;
};

// How a single episode's "episode" capture is read.
enum class EpisodeReading {
    Decimal,      // as a decimal number; absent when missing or unreadable
    WholeNumber,  // as a 32-bit whole number; 0 when missing, fractional or unreadable
};

// How the "resolution" capture is read.
enum class ResolutionReading {
    TrimmedOr1080p,  // trimmed, "1080p" when missing or blank
    AsCaptured,      // untrimmed, no default: Unknown when missing
};

// Where a result's colour depth comes from.
enum class DepthReading {
    Written,             // the "rate" capture read strictly ("-1" when missing): a bad number fails
    ParseColorBitDepth,  // the virtual ParseColorBitDepth, which a subclass may override
    NotReported,         // not read: the record keeps 0
};

// What a parser's result builders read, declared as the differences from the shared builders,
// whose readings are the defaults below. Both builders compute the record in one fixed order
// (BaseParser::BuildResult); a recipe changes what a step reads, never when it runs. Fields
// are in that order, so a designated initializer lists them as the builder computes them. The
// texts are views, meant for literals: they must outlive the parser.
struct ResultRecipe {
    // The capture whose text, as captured, DetectLanguageSubtitle reads for language and kind.
    std::u16string_view LanguageCapture = u"lang";
    EpisodeReading Episode = EpisodeReading::Decimal;
    // Batches: StartEpisode and EndEpisode from "start" and "end", 0 when missing; false: both
    // stay absent.
    bool EpisodeRange = true;
    // The trimmed "group" capture when there is one, else GroupName(); false: always GroupName().
    bool GroupFromCapture = true;
    // The kind every result reports whatever GroupType() says; unset: GroupType().
    std::optional<EnumGroupType> GroupType{};
    // Single episodes: the media type from the "mediaType" and "title" captures
    // (ParseSingleMediaType); false: always SingleEpisode.
    bool MediaTypeFromCaptures = true;
    ResolutionReading Resolution = ResolutionReading::TrimmedOr1080p;
    // The source every result reports; SourceAsCaptured: the "source" capture as captured.
    std::u16string_view Source = u"WebRip";
    bool SourceAsCaptured = false;
    // WebSource is the "websource" capture as captured; false: empty.
    bool WebSource = false;
    // The codecs through ParseVideoCodec and ParseAudioCodec; false: both stay empty.
    bool Codecs = true;
    // The single-episode builder reads the written depth and the batch builder asks the virtual
    // reader, so overriding ParseColorBitDepth alone changes only a parser's batches.
    DepthReading SingleEpisodeDepth = DepthReading::Written;
    DepthReading BatchDepth = DepthReading::ParseColorBitDepth;
};

// The keyword tables, alias rules and pattern lists of a parser. The maps are the parser's
// entries; the three lists after them are derived from the maps (InitMap). Subclass
// constructors fill them (SetKeywords, AddGroupName, the pattern lists); afterwards they are
// only read, from outside through BaseParser::Tables().
struct ParserTables {
    OrderedMap<EnumLanguage> LanguageMap;
    OrderedMap<EnumSubtitleType> SubtitleTypeMap;
    std::vector<std::pair<std::shared_ptr<const Regex>, std::u16string>> GroupNameMap;
    std::vector<std::pair<std::u16string, EnumLanguage>> LanguageKeywords;
    std::vector<std::pair<std::u16string, EnumSubtitleType>> SubtitleTypeKeywords;
    std::vector<GroupNameRule> GroupNameRules;
    std::vector<const Regex*> SinglePatterns;
    std::vector<const Regex*> MultiplePatterns;
    std::vector<const Regex*> ExcludePatterns;
};

// The abstract group parser. A subclass constructor runs this constructor (with the recipe of
// its results), sets its own keyword entries and replaces the pattern lists with its own; after
// construction a parser is only read, so one object serves any number of threads.
class BaseParser : protected ParserTables {
public:
    virtual ~BaseParser();
    BaseParser(const BaseParser&) = delete;
    BaseParser& operator=(const BaseParser&) = delete;

    // The group's display name and kind; constants of each parser class.
    virtual std::u16string_view GroupName() const = 0;
    virtual EnumGroupType GroupType() const = 0;
    // Result builders: each turns a match of one of this parser's patterns into a new record,
    // as the parser's recipe says (BuildResult).
    virtual std::unique_ptr<ParseResult> CreateParsedResultSingle(const Match& match) const;
    virtual std::unique_ptr<ParseResult> CreateParsedResultMultiple(const Match& match) const;
    // Subtitle language and kind from keywords found in a language text.
    virtual std::pair<EnumLanguage, EnumSubtitleType> DetectLanguageSubtitle(
        std::optional<std::u16string_view> text) const;
    // The colour depth that the shared batch builder reports: by default the written depth, as
    // every other builder reads it (DepthReading::Written). A subclass may derive it otherwise
    // (from an encoding profile, say); only the builders whose recipe says
    // DepthReading::ParseColorBitDepth ask for it.
    virtual int32_t ParseColorBitDepth(const Match& match) const;
    virtual std::u16string ParseVideoCodec(const Match& match) const;

    // Recognises a title: (result, true), or (null, false) when the parser declines it. A title
    // longer than the parser reads fails with TitleTooLongError.
    [[nodiscard]] std::pair<std::unique_ptr<ParseResult>, bool> TryMatch(
        std::optional<std::u16string_view> title) const;
    // The same for a title already trimmed (not blank, and checked against the longest title
    // read), within a parse's session. With a filter, the patterns it rules out are not run,
    // which changes no answer; the caller passes over a parser none of whose episode and batch
    // patterns the filter lets through (ParserDispatch::MayMatch), whose exclusions would run
    // for nothing.
    [[nodiscard]] std::pair<std::unique_ptr<ParseResult>, bool> TryMatchTrimmed(std::u16string_view trimmed,
                                                                              Patterns::Session& session,
                                                                              const PatternFilter* filter) const;

    // Applies the rules in order; each replaces every match of its pattern in the current text.
    // A rule that would make the text longer than Utilities::MaxGroupLength fails with
    // InvalidOperationError.
    static std::u16string ReplaceWithRegexList(std::u16string_view text, const std::vector<GroupNameRule>& rules);

    // Capture readers shared by every builder.
    static std::u16string_view GetGroupOrDefault(const Match& match, std::u16string_view name,
                                                 std::u16string_view fallback);
    static int32_t ParseIntGroup(const Match& match, std::u16string_view name, int32_t fallback);
    static std::optional<Models::Decimal> ParseDecimalGroup(const Match& match, std::u16string_view name);
    std::u16string_view GetGroupName(const Match& match) const;
    EnumMediaType ParseSingleMediaType(const Match& match) const;
    std::u16string ParseAudioCodec(const Match& match) const;

    // The keyword tables, alias rules and pattern lists, read-only.
    const ParserTables& Tables() const { return *this; }
    // Whether the parser is one of the library's own: their lists are fixed, so what they cost a
    // parse is known. A custom parser's lists may be of any length, and a parse pays for what they
    // make it do (its keyword tests, every entry of its lists it passes).
    bool IsBuiltin() const { return builtin_; }

protected:
    explicit BaseParser(const ResultRecipe& recipe = {});

    // Rebuilds LanguageKeywords, SubtitleTypeKeywords and GroupNameRules from the maps.
    // SetKeywords and AddGroupName keep the lists current; a subclass that changes a keyword map
    // directly (LanguageMap.Set) calls it afterwards.
    void InitMap();
    // One row of a parser's keyword additions: the language and/or the subtitle kind that a
    // keyword stands for.
    struct Keyword {
        std::u16string_view Key;
        std::optional<EnumLanguage> Language;
        std::optional<EnumSubtitleType> SubtitleType;
    };
    // Sets keyword entries in row order (an existing key takes the new value and keeps its
    // place), then rebuilds the keyword lists.
    void SetKeywords(std::initializer_list<Keyword> rows) {
        for (const auto& row : rows) {
            if (row.Language) LanguageMap.Set(row.Key, *row.Language);
            if (row.SubtitleType) SubtitleTypeMap.Set(row.Key, *row.SubtitleType);
        }
        InitMap();
    }
    // Adds a group-alias rule and rebuilds GroupNameRules; the same pattern object may be added
    // only once.
    void AddGroupName(std::shared_ptr<const Regex> pattern, std::u16string_view canonicalName);
    // Compiles a pattern that belongs to this parser object (an exclusion rule, say): by
    // default as a custom pattern (Regex::Origin), and metered on every title. Whatever its
    // origin, it is compiled at once, in both forms and with its machine code (Regex::Prepare),
    // so that a text the engine refuses throws here and no parse compiles it: every pattern that
    // a custom parser runs is metered and paid for as a custom pattern is (Session::customParse).
    const Regex* CompileOwned(std::u16string_view text, Regex::Origin origin = Regex::Origin::Custom);

private:
    // Makes every pattern that this parser's parse may run ready to run as a custom parser runs
    // it (Regex::Prepare): those of its lists (exclusions, batch and episode patterns, group-name
    // rules), whatever their origin and wherever the subclass got them, and the library's own
    // that the shared result builders and group-alias rules run. Throws KestrinError naming a
    // pattern the engine refuses. The facade calls it for each custom parser it is given, so that
    // no parse compiles a pattern, uncharged, and a pattern that cannot run is refused where the
    // facade is built rather than by every parse.
    friend class Orvane::Kestrin::Kestrin;
    void PreparePatterns() const;

    // ReplaceWithRegexList on a result's group within a parse, gated by the filter where given.
    // A rule that pays as a custom pattern (Regex::PaidAsCustom) pays for its searches and
    // rewrites, and the searches of the group for the filter's texts are paid for in a custom
    // parser's parse (Session::customParse) and after such a rule's rewrites.
    static void RewriteGroup(std::u16string& group, const std::vector<GroupNameRule>& rules,
                             Patterns::Session& session, const PatternFilter* filter);

    enum class Shape { SingleEpisode, Batch };
    // The one routine behind both builders.
    std::unique_ptr<ParseResult> BuildResult(const Match& match, Shape shape) const;

    ResultRecipe recipe_;
    std::vector<std::unique_ptr<Regex>> ownedPatterns_;
    // The patterns of GroupNameMap, once it holds kRulesScanned rules (AddGroupName).
    static constexpr size_t kRulesScanned = 32;
    std::unordered_set<const Regex*> addedRules_;
    // Set by the factories of the built-in list (Parsers::BuiltinMark) before the parser is shared.
    friend struct Parsers::BuiltinMark;
    bool builtin_ = false;
};

}  // namespace Orvane::Kestrin::Core
