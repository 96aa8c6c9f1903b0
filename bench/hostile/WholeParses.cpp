#include "hostile/WholeParses.h"

#include <algorithm>

namespace Orvane::Kestrin::Bench::Hostile {

std::shared_ptr<const Kestrin> FacadeOf(std::shared_ptr<const DataParser> parser, size_t* refused,
                                        Orvane::Kestrin::EnumChineseConvert convert) {
    if (refused != nullptr) *refused = parser->Refused();
    auto facade = std::make_shared<const Kestrin>([&](Orvane::Kestrin::ParserOptions& o) {
        o.UseDefaultParsers = false;
        o.ChineseConvert = convert;
        o.CustomParsers->push_back(parser);
    });
    const auto& tables = parser->Tables();
    for (const auto* list : {&tables.ExcludePatterns, &tables.MultiplePatterns, &tables.SinglePatterns})
        for (const Regex* pattern : *list) WarmMetered(*pattern);
    for (const auto& rule : tables.GroupNameRules) WarmMetered(*rule.Pattern);
    return facade;
}

std::shared_ptr<const Kestrin> DataFacade(const ParserData& data, size_t* refused) {
    return FacadeOf(std::make_shared<const DataParser>(data), refused, data.convert);
}

namespace {

// The pattern of the whole-parse shapes unless they say otherwise: the title is one bracketed
// group, which the group-name rules rewrite.
constexpr std::u16string_view kGroupOnly = u"^\\[(?<group>[^\\]]+)\\]$";

// The title `[` + `group` repeated to 4,094 units + `]`: 4,096 units.
std::u16string Bracketed(std::u16string_view group) {
    std::u16string title(1, u'[');
    title += Repeat(group, 4094);
    title += u']';
    return title;
}

}  // namespace

ParserData Rules(size_t count, std::u16string_view text, std::u16string_view replacement) {
    ParserData data{.single = {std::u16string(kGroupOnly)}};
    data.rules.assign(count, {std::u16string(text), std::u16string(replacement)});
    return data;
}

namespace {

// The one pattern `^(?<lang>.+)$` with the language keywords.
ParserData Keywords(std::vector<std::u16string> languages) {
    return {.single = {u"^(?<lang>.+)$"}, .languages = std::move(languages)};
}

// `count` keywords "kw0", "kw1", ...: none occurs in a title of letters a.
std::vector<std::u16string> Numbered(std::u16string_view stem, size_t count) {
    std::vector<std::u16string> out;
    for (size_t k = 0; k < count; ++k) out.push_back(std::u16string(stem) + Text::FromUtf8(std::to_string(k)));
    return out;
}

// `count` patterns that never match "x12 " repeated: `x\d{3}` and a look-ahead that tells them
// apart, so that every one needs only an x and digits.
std::vector<std::u16string> NeverMatching(size_t count) {
    std::vector<std::u16string> out = Numbered(u"x\\d{3}(?!", count);
    for (auto& text : out) text += u")";
    return out;
}

// `count` distinct exclusions `^(?:U|a)b`, U a different unit from U+4E00 on for each: the title
// of a's passes the gate of every one, and each fails at its first unit.
std::vector<std::u16string> DistinctUnits(size_t count) {
    std::vector<std::u16string> out;
    for (size_t k = 0; k < count; ++k)
        out.push_back(u"^(?:" + std::u16string(1, static_cast<char16_t>(0x4E00 + k)) + u"|a)b");
    return out;
}

}  // namespace

const std::vector<ParseShape>& ParseShapes() {
    const auto fill = [](std::u16string_view unit) { return [unit] { return Bracketed(unit); }; };
    // clang-format off
    static const std::vector<ParseShape> shapes = {
        // Rules whose class tests units on both sides of U+0100 (k and the Kelvin sign), each
        // rewriting every unit of the group; and a class of one side, which does not switch.
        {"rules-16-not-k",           [] { return Rules(16, u"[^k]", u"a"); },          fill(u"a")},
        {"rules-480-not-k",          [] { return Rules(480, u"[^k]", u"a"); },         fill(u"a")},
        {"rules-16-not-han",         [] { return Rules(16, u"[^\\u4E2D]", u"a"); },   fill(u"a")},
        // Rules that match the empty text before each unit, and rules of one unit.
        {"rules-6-ahead-not-k",      [] { return Rules(6, u"(?=[^k])", u"a"); },       fill(u"a")},
        {"rules-16-ahead-not-k",     [] { return Rules(16, u"(?=[^k])", u"a"); },      fill(u"a")},
        {"rules-489-a",              [] { return Rules(489, u"a", u"a"); },            fill(u"a")},
        {"rules-16-ahead-a",         [] { return Rules(16, u"(?=a)", u"a"); },         fill(u"a")},
        {"rules-16-empty",           [] { return Rules(16, u"", u"a"); },              fill(u"a")},
        // Runs of white space and underscores made one space, rule after rule.
        {"rules-16-spaces",          [] { return Rules(16, u"[\\s_]+", u" "); },      fill(u"a ")},
        {"rules-200-underscores",    [] { return Rules(200, u"[\\s_]+", u" "); },     fill(u"a_")},
        // Replacements much longer than what they replace.
        {"replace-long",             [] { return Rules(1, u"a", Times(u"b", 2000)); }, fill(u"a")},
        {"replace-empty-long",       [] { return Rules(1, u"", Times(u"b", 1000)); },  fill(u"a")},
        // Keyword lists searched in the language text: many that never occur, and a few long
        // ones that the naive search compares almost whole at every place.
        {"keywords-10000",           [] { return Keywords(Numbered(u"kw", 10'000)); }, [] { return Repeat(u"a", 4092); }},
        {"keywords-50000",           [] { return Keywords(Numbered(u"kw", 50'000)); }, [] { return Repeat(u"a", 4092); }},
        {"keywords-long",            [] {
                                         std::vector<std::u16string> keys;
                                         for (size_t k = 0; k < 4; ++k) keys.push_back(Times(u"a", 2000 + k) + u"b");
                                         return Keywords(std::move(keys));
                                     },                                                [] { return Repeat(u"a", 4092); }},
        // Many patterns that never match, each searching the whole title: episode patterns, and
        // exclusions before the one pattern.
        {"patterns-10000",           [] { return ParserData{.single = NeverMatching(10'000)}; },
                                                                                       [] { return Repeat(u"x12 ", 4096); }},
        {"exclusions-2000",          [] { return ParserData{.single = {std::u16string(kGroupOnly)}, .exclude = NeverMatching(2000)}; },
                                                                                       [] { return Repeat(u"x12 ", 4096); }},
        // Distinct exclusions, each searched once, whose code and data the search finds cold.
        {"exclusions-20000-distinct", [] { return ParserData{.single = {std::u16string(kGroupOnly)}, .exclude = DistinctUnits(20'000)}; },
                                                                                       fill(u"a")},
        // What a builder writes: the title rewritten by a long name for every unit, and a long Title
        // converted; a 4,096-unit title converted.
        {"builder-replace-3900",     [] { return ParserData{.single = {u"^(?<title>a+)$"}, .rewriteName = Times(u"b", 3900)}; },
                                                                                       [] { return Repeat(u"a", 4096); }},
        {"title-64x-simplified",     [] { return ParserData{.single = {u"^(?<title>.+)$"}, .titleLength = 64 * 4096,
                                                            .convert = Orvane::Kestrin::EnumChineseConvert::ToSimplified}; },
                                                                                       [] { return Repeat(u"\u904A", 4096); }},
        {"title-simplified",         [] { return ParserData{.single = {u"^(?<title>.+)$"},
                                                            .convert = Orvane::Kestrin::EnumChineseConvert::ToSimplified}; },
                                                                                       [] { return Repeat(u"\u904A", 4096); }},
        {"title-traditional",        [] { return ParserData{.single = {u"^(?<title>.+)$"},
                                                            .convert = Orvane::Kestrin::EnumChineseConvert::ToTraditional}; },
                                                                                       [] { return Repeat(u"\u6E38", 4096); }},
    };
    // clang-format on
    return shapes;
}

std::string ParserSummary(const ParserData& data) {
    size_t longest = 0;
    for (const auto* list : {&data.languages, &data.subtitles})
        for (const auto& keyword : *list) longest = std::max(longest, keyword.size());
    // Appended piece by piece: GCC 12 warns of overlapping copies (-Wrestrict) where a literal
    // comes before a text it is joined to, wrongly, depending on what it inlines.
    std::string out = "p";
    out += std::to_string(data.single.size() + data.multiple.size());
    out += " x";
    out += std::to_string(data.exclude.size());
    out += " r";
    out += std::to_string(data.rules.size());
    out += " k";
    out += std::to_string(data.languages.size() + data.subtitles.size());
    if (longest >= 100) {
        out += "(";
        out += std::to_string(longest);
        out += "u)";
    }
    if (!data.rules.empty()) {
        out += " ";
        out += Shortened(data.rules.front().first, 16);
        out += "->";
        out += std::to_string(data.rules.front().second.size());
        out += "u";
    }
    const auto& patterns = data.multiple.empty() ? data.single : data.multiple;
    if (!patterns.empty()) {
        out += " ";
        out += Shortened(patterns.front(), 40);
    }
    return out;
}

void RunParseShapes(const std::vector<std::string>& filter,
                    const std::function<Measurement(const std::function<Measurement()>&)>& measure, double reference,
                    Notes& notes) {
    std::printf(
        "\n==== Whole parses: Kestrin::Parse through a custom parser of texts, charged as a whole (CPU times) ====\n");
    std::printf("%-24s %6s  %-14s %12s %12s %10s %9s  %s\n", "shape", "units", "reply", "charge", "parse ms",
                "ns/charge", "ratio", "parser");
    for (const ParseShape& shape : ParseShapes()) {
        if (!Selected(filter, shape.name)) continue;
        const ParserData data = shape.parser();
        const std::u16string title = shape.title();
        const std::string parser = ParserSummary(data);
        std::shared_ptr<const Kestrin> facade;
        try {
            facade = DataFacade(data);
        } catch (const KestrinError& error) {
            std::printf("%-24s %6zu  refused %s  %s\n", shape.name, title.size(), notes.Refer(error.what()).c_str(),
                        parser.c_str());
            continue;
        }
        const Measurement m = measure([&] { return ParseTimed(*facade, title); });
        const auto [ns, ratio] = RatioCells(m, reference);
        std::printf("%-24s %6zu  %-14s %12llu %12.3f %10s %9s  %s\n", shape.name, title.size(),
                    ShortReply(m, notes, "result", "null").c_str(), static_cast<unsigned long long>(m.charge), m.ms,
                    ns.c_str(), ratio.c_str(), parser.c_str());
        std::fflush(stdout);
    }
}

}  // namespace Orvane::Kestrin::Bench::Hostile
