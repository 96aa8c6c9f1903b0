#include "core/Kestrin.h"

#include <algorithm>
#include <string>

#include "core/Errors.h"
#include "core/StringUtils.h"
#include "core/patterns/Metering.h"
#include "core/patterns/Prefilter.h"
#include "core/patterns/Utilities.h"
#include "core/parsers/BuiltinParsers.h"

namespace Orvane::Kestrin {

const Kestrin::ParserList& Kestrin::DefaultParsers() {
    static const ParserList parsers = [] {
        const Patterns::Session::Outside outside;
        return Core::Parsers::CreateBuiltinParsers();
    }();
    return parsers;
}

namespace {

// A facade made while a custom parser's parse runs (its builder may make any number) pays ahead
// for building the search of its parsers' patterns: for each entry of their lists and each unit
// of the texts the patterns require (Patterns::kFacadeEntryCharge). Anywhere else it costs no
// parse anything.
void ChargeBuilding(const Kestrin::ParserList& parsers) {
    Patterns::Session* parse = Patterns::Session::CurrentCustom();
    if (parse == nullptr) return;
    uint64_t entries = 0, units = 0;
    auto count = [&](const Patterns::Regex& pattern) {
        ++entries;
        for (const auto& texts : pattern.RequiredTexts())
            for (const auto& text : texts) units += text.size();
    };
    for (const auto& parser : parsers) {
        const Core::ParserTables& lists = parser->Tables();
        for (const auto* list : {&lists.ExcludePatterns, &lists.MultiplePatterns, &lists.SinglePatterns})
            for (const Patterns::Regex* pattern : *list) count(*pattern);
        for (const auto& rule : lists.GroupNameRules) count(*rule.Pattern);
    }
    parse->Charge(Patterns::kCompileCharge + Patterns::kFacadeEntryCharge * entries +
                  Patterns::kFacadeUnitCharge * std::min<uint64_t>(units, Patterns::Prefilter::MaxStates));
}

}  // namespace

Kestrin::Kestrin(const Configure& configure) {
    DefaultParsers();
    _options = std::make_unique<ParserOptions>();
    if (configure) configure(*_options);
    if (!_options->CustomParsers) throw ArgumentError("Value cannot be null. (Parameter 'CustomParsers')");
    if (_options->UseDefaultParsers) _parsers = DefaultParsers();
    for (const auto& parser : *_options->CustomParsers) {
        if (!parser) throw ArgumentError("Value cannot be null. (Parameter 'parser')");
        _parsers.push_back(parser);
    }
    // Every pattern a custom parser may run gets both forms and its machine code here, so that
    // no parse compiles one (uncharged) and a pattern the engine refuses fails the facade's
    // construction, not every parse. The built-in parsers' patterns stay compiled on their first
    // search: start-up does not pay for them.
    if (_parsers != DefaultParsers()) ChargeBuilding(_parsers);
    for (const auto& parser : _parsers)
        if (!parser->IsBuiltin()) parser->PreparePatterns();
    dispatch_ = Core::ParserDispatch::For(_parsers, DefaultParsers());
}

std::unique_ptr<ParseResult> Kestrin::Parse(std::optional<std::u16string_view> title) const {
    const auto trimmed = Patterns::Utilities::TitleToRead(title);
    if (!trimmed) return nullptr;
    Patterns::Session session(*trimmed);
    Patterns::Prefilter::Hits hits;
    const Patterns::Prefilter& search = dispatch_->Search();
    // With custom parsers, whose patterns' texts may be many, the search for them and the tests of
    // their gates are paid for; in a parse that a custom parser runs inside its own, whatever the
    // parsers, as such a parser may run any number of them.
    if (const uint64_t screens = session.customParse ? dispatch_->AllScreens() : dispatch_->CustomScreens())
        session.Charge(screens + search.ScanCounted(*trimmed, hits));
    else
        search.Scan(*trimmed, hits);
    for (size_t k = 0; k < _parsers.size(); ++k) {
        if (!dispatch_->MayMatch(k, hits)) continue;
        Core::PatternFilter filter{search, hits, dispatch_->Gates(k)};
        auto [result, ok] = _parsers[k]->TryMatchTrimmed(*trimmed, session, &filter);
        if (ok) return Convert(std::move(result), *_parsers[k], session);
    }
    return nullptr;
}

std::unique_ptr<ParseResult> Kestrin::ParseExhaustive(std::optional<std::u16string_view> title) const {
    // The same checks and the same one session (one budget) as Parse, so that the two differ
    // only in the patterns they run.
    const auto trimmed = Patterns::Utilities::TitleToRead(title);
    if (!trimmed) return nullptr;
    Patterns::Session session(*trimmed);
    for (const auto& parser : _parsers) {
        auto [result, ok] = parser->TryMatchTrimmed(*trimmed, session, nullptr);
        if (ok) return Convert(std::move(result), *parser, session);
    }
    return nullptr;
}

namespace {

// Fails where a text of a custom parser's result holds more than the longest text a parse writes
// (Utilities::MaxGroupLength): its builder may have made it of any length, and what the parse
// does with it afterwards (the conversion, for one) grows with it.
void CheckResultTexts(const ParseResult& result) {
    const auto check = [](const std::u16string& text, const char* field) {
        if (text.size() > Patterns::Utilities::MaxGroupLength)
            throw InvalidOperationError(std::string("The text grew too long: the result's ") + field + " of " +
                                        std::to_string(text.size()) + " code units is longer than " +
                                        std::to_string(Patterns::Utilities::MaxGroupLength) + " code units.");
    };
    check(result.OriginTitle, "OriginTitle");
    check(result.Title, "Title");
    if (result.Titles) {
        for (const auto& title : *result.Titles) {
            check(title.Value, "Titles value");
            check(title.Language, "Titles language");
        }
    }
    check(result.Group, "Group");
    check(result.Source, "Source");
    check(result.WebSource, "WebSource");
    check(result.VideoCodec, "VideoCodec");
    check(result.AudioCodec, "AudioCodec");
}

}  // namespace

std::unique_ptr<ParseResult> Kestrin::Convert(std::unique_ptr<ParseResult> result, const Core::BaseParser& parser,
                                              Patterns::Session& session) const {
    // Only a custom parser's answer is checked: a built-in parser's title is a capture of the
    // title read. Its conversion is charged, and so is a built-in parser's in a parse that a
    // custom parser runs inside its own, which may run any number of such parses: what converting
    // one title costs is known, not what converting as many as a builder asks for does.
    const bool custom = !parser.IsBuiltin();
    if (custom) CheckResultTexts(*result);
    const auto charge = [&] {
        if (custom || session.customParse)
            session.Charge(Patterns::Utilities::ConversionCharge * result->Title.size());
    };
    switch (_options->ChineseConvert) {
        case EnumChineseConvert::None:
            break;
        case EnumChineseConvert::ToSimplified:
            charge();
            result->Title = Utils::StringUtils::ConvertToSimplified(result->Title);
            break;
        case EnumChineseConvert::ToTraditional:
            charge();
            result->Title = Utils::StringUtils::ConvertToTraditional(result->Title);
            break;
        default:
            throw ArgumentOutOfRangeError("Specified argument was out of the range of valid values.");
    }
    return result;
}

Kestrin::BatchSequence Kestrin::ParseBatch(std::span<const std::optional<std::u16string>> titles) const {
    return BatchSequence(this, titles);
}

void Kestrin::BatchSequence::iterator::Advance() {
    current_.reset();
    while (next_ < titles_.size()) {
        const auto& title = titles_[next_++];
        current_ = owner_->Parse(title ? std::optional<std::u16string_view>(*title) : std::nullopt);
        if (current_) return;
    }
    done_ = true;
}

std::vector<std::u16string> Kestrin::NamesOf(std::optional<Core::EnumGroupType> type) const {
    std::vector<std::u16string> names;
    for (const auto& parser : _parsers)
        if (!type || parser->GroupType() == *type) names.emplace_back(parser->GroupName());
    std::sort(names.begin(), names.end());  // code unit order
    return names;
}

std::vector<std::u16string> Kestrin::GetParserList() const {
    return NamesOf(std::nullopt);
}
std::vector<std::u16string> Kestrin::GetTranslationParserList() const {
    return NamesOf(Core::EnumGroupType::Translation);
}
std::vector<std::u16string> Kestrin::GetTransferParserList() const {
    return NamesOf(Core::EnumGroupType::Transfer);
}
std::vector<std::u16string> Kestrin::GetCompressionParserList() const {
    return NamesOf(Core::EnumGroupType::Compression);
}

}  // namespace Orvane::Kestrin
