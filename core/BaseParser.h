#pragma once

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/patterns/Regex.h"
#include "models/ParseResult.h"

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

// A map that keeps its keys in the order first inserted; setting an existing key changes
// its value and keeps its place. Keys compare code unit by code unit.
template <typename Value>
class OrderedMap {
public:
    void Set(std::u16string_view key, Value value) {
        for (auto& entry : entries_) {
            if (entry.first == key) {
                entry.second = value;
                return;
            }
        }
        entries_.emplace_back(std::u16string(key), value);
    }
    const std::vector<std::pair<std::u16string, Value>>& Entries() const { return entries_; }
    size_t Size() const { return entries_.size(); }

private:
    std::vector<std::pair<std::u16string, Value>> entries_;
};

// A group-alias rule: every match of the pattern is replaced by the canonical group name.
struct GroupNameRule {
    const Regex* Pattern;
    std::u16string Replacement;
};

// The abstract group parser. A subclass constructor runs this constructor, sets its own
// keyword entries, replaces the pattern lists with its own and calls InitMap again; after
// construction a parser is only read, so one object serves any number of threads.
class BaseParser {
public:
    virtual ~BaseParser();
    BaseParser(const BaseParser&) = delete;
    BaseParser& operator=(const BaseParser&) = delete;

    // The group's display name and kind; constants of each parser class.
    virtual std::u16string_view GroupName() const = 0;
    virtual EnumGroupType GroupType() const = 0;
    // Result builders: each turns a match of one of this parser's patterns into a new record.
    virtual std::unique_ptr<ParseResult> CreateParsedResultSingle(const Match& match) const;
    virtual std::unique_ptr<ParseResult> CreateParsedResultMultiple(const Match& match) const;
    // Subtitle language and kind from keywords found in a language text.
    virtual std::pair<EnumLanguage, EnumSubtitleType> DetectLanguageSubtitle(
        std::optional<std::u16string_view> text) const;
    virtual int32_t ParseColorBitDepth(const Match& match) const;
    virtual std::u16string ParseVideoCodec(const Match& match) const;

    // Recognises a title: (result, true), or (null, false) when the parser declines it. A title
    // longer than the parser reads fails with TitleTooLongError.
    [[nodiscard]] std::pair<std::unique_ptr<ParseResult>, bool> TryMatch(
        std::optional<std::u16string_view> title) const;
    // The same for a title already trimmed (not blank, and checked against the longest title
    // read), within a parse's session. With a filter, the patterns it rules out are not run,
    // which changes no answer.
    [[nodiscard]] std::pair<std::unique_ptr<ParseResult>, bool> TryMatchTrimmed(std::u16string_view trimmed,
                                                                              Patterns::Session& session,
                                                                              const PatternFilter* filter) const;

    // Applies the rules in order; each replaces every match of its pattern in the current text.
    static std::u16string ReplaceWithRegexList(std::u16string_view text, const std::vector<GroupNameRule>& rules);

    // Capture readers shared by every builder.
    static std::u16string_view GetGroupOrDefault(const Match& match, std::u16string_view name,
                                                 std::u16string_view fallback);
    static int32_t ParseIntGroup(const Match& match, std::u16string_view name, int32_t fallback);
    static std::optional<Models::Decimal> ParseDecimalGroup(const Match& match, std::u16string_view name);
    std::u16string_view GetGroupName(const Match& match) const;
    EnumMediaType ParseSingleMediaType(const Match& match) const;
    std::u16string ParseAudioCodec(const Match& match) const;
    // The "rate" capture ("-1" when missing) read as a strict 32-bit integer.
    static int32_t ReadColorBitDepth(const Match& match);

    // Keyword tables, alias rules and pattern lists. Built by the constructors and only read
    // afterwards.
    OrderedMap<EnumLanguage> LanguageMap;
    OrderedMap<EnumSubtitleType> SubtitleTypeMap;
    std::vector<std::pair<std::shared_ptr<const Regex>, std::u16string>> GroupNameMap;
    std::vector<std::pair<std::u16string, EnumLanguage>> LanguageKeywords;
    std::vector<std::pair<std::u16string, EnumSubtitleType>> SubtitleTypeKeywords;
    std::vector<GroupNameRule> GroupNameRules;
    std::vector<const Regex*> SinglePatterns;
    std::vector<const Regex*> MultiplePatterns;
    std::vector<const Regex*> ExcludePatterns;

protected:
    BaseParser();

    // Rebuilds LanguageKeywords, SubtitleTypeKeywords and GroupNameRules from the maps.
    void InitMap();
    // One row of a parser's keyword additions: the language and/or the subtitle kind that a
    // keyword stands for.
    struct Keyword {
        std::u16string_view Key;
        std::optional<EnumLanguage> Language;
        std::optional<EnumSubtitleType> SubtitleType;
    };
    // Sets keyword entries in row order (an existing key takes the new value and keeps its place).
    void SetKeywords(std::initializer_list<Keyword> rows) {
        for (const auto& row : rows) {
            if (row.Language) LanguageMap.Set(row.Key, *row.Language);
            if (row.SubtitleType) SubtitleTypeMap.Set(row.Key, *row.SubtitleType);
        }
    }
    // Adds a group-alias rule; the same pattern object may be added only once.
    void AddGroupName(std::shared_ptr<const Regex> pattern, std::u16string_view canonicalName);
    // Compiles a pattern that belongs to this parser object (an exclusion rule, say).
    const Regex* CompileOwned(std::u16string_view text);

private:
    std::vector<std::unique_ptr<Regex>> ownedPatterns_;
};

}  // namespace Orvane::Kestrin::Core
