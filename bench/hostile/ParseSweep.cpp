/*
 * Builds random whole-parse cases and times Kestrin::Parse on them. RandomParseCase draws a title,
 * laid out as `[group] title - 12 [lang]` with some fields left out, together with a parser that
 * reads it: patterns, exclusions, rules, keywords and subtitles. All its choices come from one
 * mt19937 and one PatternMaker. RunParseSweep makes the parse cases from one seed-derived pair of
 * generators and the builder cases from another. It keeps each case's parser and optional builder
 * plan in vectors indexed like the cases. It then hands building and timing to RankCases and
 * prints the five worst cases' parsers in full.
 */
#include "hostile/ParseSweep.h"

#include "hostile/BuilderSteps.h"
#include "hostile/Report.h"
#include "hostile/Sweep.h"

namespace Orvane::Kestrin::Bench::Hostile {

namespace {

// What the seed of the whole-parse cases' generators differs from the sweep's seed by (as that of
// the mixed cases does, Sweep.cpp).
constexpr uint32_t kParseSeedFlip = 0x85EBCA6B;

// And that of the builder cases' generators.
constexpr uint32_t kBuilderSeedFlip = 0xC2B2AE35;

}  // namespace

// RandomParseCase indexes past MixedTitles().size() into this list, so its order decides which run
// a draw picks. Four of the units are below U+0100 and three above.
const std::vector<std::pair<const char*, char16_t>>& RunUnits() {
    static const std::vector<std::pair<const char*, char16_t>> units = {
        {"a", u'a'}, {"han", u'\u4E2D'}, {"k", u'k'},        {"kelvin", u'\u212A'},
        {"_", u'_'}, {"space", u' '},    {"ideo", u'\u3000'}};
    return units;
}

namespace {

// Rule texts of the whole-parse cases: classes that test units on both sides of U+0100, texts of
// one side, and texts that match the empty text (before every unit, or between words).
const std::vector<std::u16string_view>& TwoSidedRules() {
    static const std::vector<std::u16string_view> texts = {
        u"[^k]",  u"[a\\u4E2D]",  u"\\s",  u"k",  u"[^k\\u3000]", u"\\S", u"[\\s_]+",
        u"[^k]+", u"[a\\u4E2D]+", u"\\s+", u"k+", u"[_\\u4E2D]",  u"\\S+"};
    return texts;
}

const std::vector<std::u16string_view>& OneSidedRules() {
    static const std::vector<std::u16string_view> texts = {u"a", u"\\u4E2D", u"_", u"[^\\u4E2D]", u"a+", u"\\u3000"};
    return texts;
}

const std::vector<std::u16string_view>& EmptyRules() {
    static const std::vector<std::u16string_view> texts = {u"(?=.)", u"(?:)",  u"\\b", u"",     u"(?=[^k])",
                                                           u"\\B",   u"(?=a)", u"a*",  u"\\s*", u"(?!k)"};
    return texts;
}

// What reads a field of a whole-parse title in the patterns of its parser.
const std::vector<std::u16string_view>& FieldItems() {
    // RandomParseCase draws an item afresh for each field of each pattern, so one pattern can mix
    // greedy, lazy and bracket-bounded readers.
    static const std::vector<std::u16string_view> items = {u"[^\\]]+",        u"[^\\[\\]]+?", u".+?",       u".+",
                                                           u"[^\\]]*",        u"\\S+",        u"[\\w\\s]+", u"[^k\\]]+",
                                                           u"(?:\\S+\\s*)+?", u"[\\s\\S]+?"};
    return items;
}

}  // namespace

// Every draw is taken from `pick` in a fixed order, so equal generator states give equal cases;
// adding or moving a draw changes every later case of a seed.
std::pair<SweepCase, ParserData> RandomParseCase(PatternMaker& maker, std::mt19937& pick) {
    // below(n) gives 0 to n-1 as pick() modulo n, so n must not be zero; chance(p) holds when
    // below(100) is under p, e.g. chance(70) for the draws 0 to 69.
    const auto below = [&](size_t n) { return static_cast<size_t>(pick() % n); };
    const auto chance = [&](size_t percent) { return below(100) < percent; };
    // The text of the fields.
    std::string kind;
    std::function<std::u16string(size_t)> fill;
    // One draw covers both lists: with M mixes, choice M + 1 picks RunUnits()[1] and names the
    // title kind "run:han".
    const size_t choice = below(MixedTitles().size() + RunUnits().size());
    if (choice < MixedTitles().size()) {
        const MixedTitle& mix = MixedTitles()[choice];
        kind = mix.name;
        // The seed is drawn from `pick` once, here. Each call of fill then uses and advances its
        // own copy, so every field gets a different mix without consuming further draws from
        // `pick`.
        fill = [&mix, seed = static_cast<uint32_t>(pick())](size_t length) mutable {
            return RandomMix(mix.units, mix.eighths, length, seed++);
        };
    } else {
        const auto& [name, unit] = RunUnits()[choice - MixedTitles().size()];
        kind = std::string("run:") + name;
        fill = [unit = unit](size_t length) { return std::u16string(length, unit); };
    }
    // Half the cases use kSweepLength (4,096); the rest use 257 + below(3,840), i.e. 257 to 4,096
    // units.
    const size_t length = chance(50) ? kSweepLength : 257 + below(kSweepLength - 256);

    // The layout: the group, then a title, an episode and a language field where present; the
    // fields share what the brackets and separators leave, in random parts.
    const bool title = chance(70), episode = chance(50), lang = chance(75);
    // These are the units the layout itself takes: "[" and "]" 2, the title's space 1, " - 12" 5,
    // and " [" with "]" 3. With every field present that is 11.
    const size_t fixed = 2 + (title ? 1 : 0) + (episode ? 5 : 0) + (lang ? 3 : 0);
    const size_t groupPart = 1 + below(8), titlePart = title ? 1 + below(8) : 0, langPart = lang ? 1 + below(8) : 0;
    const size_t room = length - fixed, parts = groupPart + titlePart + langPart;
    // With length 4,096 and all fields present, room is 4,085. With weights group 3, title 4 and
    // lang 1 (parts 8), the title gets 4,085·4/8 = 2,042 and the language 510. The group takes the
    // remaining 1,533, so rounding down never loses units.
    const size_t titleLength = room * titlePart / parts, langLength = room * langPart / parts;
    std::u16string text = u"[" + fill(room - titleLength - langLength) + u"]";
    if (title) text += u" " + fill(titleLength);
    if (episode) text += u" - 12";
    if (lang) text += u" [" + fill(langLength) + u"]";

    ParserData data;
    // Each case has 1 to 5 patterns; each goes to the batch list (multiple) with 30% chance, else
    // to the episode list (single).
    const size_t patterns = 1 + below(5);
    for (size_t k = 0; k < patterns; ++k) {
        const auto item = [&] { return std::u16string(FieldItems()[below(FieldItems().size())]); };
        // A field's presence in the pattern follows the title's 85% of the time and is flipped
        // otherwise, so a pattern may expect a field the title lacks or skip one it has.
        const auto as = [&](bool present) { return chance(85) ? present : !present; };
        // A pattern starts with `^` 80% of the time and ends with `$` 70% of the time.
        std::u16string pattern = chance(80) ? u"^" : u"";
        pattern += u"\\[(?<group>" + item() + u")\\]";
        if (as(title)) pattern += u"\\s*(?<title>" + item() + u")";
        if (as(episode)) pattern += u"\\s*-\\s*(?<episode>\\d+)";
        if (as(lang)) pattern += u"\\s*\\[(?<lang>" + item() + u")\\]";
        if (chance(70)) pattern += u"$";
        (chance(30) ? data.multiple : data.single).push_back(std::move(pattern));
    }
    const std::vector<std::u16string_view> exclusions = {u"\\bpreview\\b", u"x\\d{3}",     u"\\[raw\\]",
                                                         u"[^k]{64}!",     u"\\s{3}\\S+!", u"(?:a|\\u4E2D)+x"};
    // The count runs down from below(4), giving 0 to 3 exclusions; each is a maker pattern 25% of
    // the time, else one of the fixed texts.
    for (size_t k = below(4); k > 0; --k)
        data.exclude.push_back(chance(25) ? maker.Pattern().text
                                          : std::u16string(exclusions[below(exclusions.size())]));
    // Rules appear in 70% of cases, 1 to 40 of them. The draw picks the list: 0–39 two-sided,
    // 40–54 one-sided, 55–79 empty-matching, 80–99 from the maker.
    if (chance(70)) {
        for (size_t k = 1 + below(40); k > 0; --k) {
            // This `kind` shadows the title kind string only inside this loop; the string is still
            // the one stored in the case below.
            const size_t kind = below(100);
            const auto from = [&](const std::vector<std::u16string_view>& texts) {
                return std::u16string(texts[below(texts.size())]);
            };
            std::u16string rule = kind < 40   ? from(TwoSidedRules())
                                  : kind < 55 ? from(OneSidedRules())
                                  : kind < 80 ? from(EmptyRules())
                                              : maker.Pattern().text;
            // The replacement uses the title's own fill. It is 50 to 200 units 10% of the time,
            // else 0 to 10 units.
            data.rules.emplace_back(std::move(rule), fill(chance(10) ? 50 + below(151) : below(11)));
        }
    }
    // A third of the cases have no keywords. Of the rest, half have 1 to 50 and half 1 to 5,000.
    const size_t keywords = chance(33) ? 0 : chance(50) ? 1 + below(50) : 1 + below(5000);
    for (size_t k = 0; k < keywords; ++k)
        data.languages.push_back(chance(5) ? fill(2 + below(5)) : u"kw" + Text::FromUtf8(std::to_string(k)));
    // With a language field, langLength is at least 246·1/24 = 10 units, so text[size − 2] is the
    // field's last unit, not its bracket. The long keywords repeat that unit 500 to 2,000 times
    // and end in a number.
    if (keywords > 0 && chance(25))
        for (size_t k = 1 + below(4); k > 0; --k)
            data.languages.push_back(std::u16string(500 + below(1501), lang ? text[text.size() - 2] : u'a') +
                                     Text::FromUtf8(std::to_string(k)));
    // below(4) gives 0 to 3 subtitles, named downward, e.g. "sub3", "sub2", "sub1".
    for (size_t k = below(4); k > 0; --k) data.subtitles.push_back(u"sub" + Text::FromUtf8(std::to_string(k)));

    // The patterns are joined batch list first, with " ; ", into the case's pattern slot.
    // RankCases shows the ParserSummary put in `about` instead.
    std::u16string shown;
    for (const auto* list : {&data.multiple, &data.single})
        for (const auto& pattern : *list) shown += (shown.empty() ? u"" : u" ; ") + pattern;
    SweepCase c{"parse", kind, std::move(shown), std::move(text), ParserSummary(data)};
    return {std::move(c), std::move(data)};
}

void RunParseSweep(SweepRun& run) {
    const SweepOptions& options = run.options;
    // The maker and `pick` start from the same value but are separate generators, so draws from
    // one do not shift the other.
    PatternMaker maker(options.seed ^ kParseSeedFlip);
    std::mt19937 pick(options.seed ^ kParseSeedFlip);
    std::vector<SweepCase> cases;
    std::vector<ParserData> parsers;
    std::vector<std::optional<BuilderPlan>> plans;
    // An empty plan per parse case keeps plans[k] aligned with cases[k] and parsers[k]; the
    // builder cases follow at the same indices.
    for (size_t k = 0; k < options.parses; ++k) {
        auto [c, data] = RandomParseCase(maker, pick);
        cases.push_back(std::move(c));
        parsers.push_back(std::move(data));
        plans.emplace_back();
    }
    // The builder cases draw from generators of their own, so that the others of a seed stay what
    // they were before there were builder cases.
    PatternMaker builderMaker(options.seed ^ kBuilderSeedFlip);
    std::mt19937 builderPick(options.seed ^ kBuilderSeedFlip);
    for (size_t k = 0; k < options.builders; ++k) {
        auto [c, data, plan] = RandomBuilderCase(builderMaker, builderPick);
        cases.push_back(std::move(c));
        parsers.push_back(std::move(data));
        plans.emplace_back(std::move(plan));
    }
    run.TimeReference();
    std::printf(
        "\n==== Whole-parse sweep: %zu random custom parsers and %zu with builder steps (seed %u), each the one "
        "parser of a facade, Kestrin::Parse on a title of 257 to %zu units (CPU times) ====\n",
        options.parses, options.builders, options.seed, kSweepLength);
    std::printf(
        "reference (\\w+! on %zu a): %.3f ns per unit of charge so far; the parser: p patterns, x "
        "exclusions, r rules, k keywords (the longest's length), the first rule and its replacement's "
        "length, the first pattern; then a builder's steps (PlanSummary)\n",
        kSweepLength, run.Reference());
    // The facades count refused texts through pointers into this vector. It is sized once and
    // never grows, so those pointers stay valid through RankCases.
    std::vector<size_t> refused(cases.size(), 0);
    const auto worst =
        RankCases(run, {"Whole-parse sweep", "parse", "result", "null", {"parse", "builder"}}, cases, [&](size_t k) {
            // Building the facade happens here, outside the timed function. The timed lambda holds
            // its own facade object and a pointer to the case's title, which stays in `cases`
            // while RankCases runs.
            auto facade =
                plans[k] ? BuilderFacade(parsers[k], *plans[k], &refused[k]) : DataFacade(parsers[k], &refused[k]);
            const std::u16string* title = &cases[k].title;
            return std::function<Measurement()>([facade, title] { return ParseTimed(*facade, *title); });
        });
    // `texts` totals the refused texts over all cases; `withRefused` counts the cases with at
    // least one.
    size_t texts = 0, withRefused = 0;
    for (size_t n : refused) {
        texts += n;
        withRefused += n > 0;
    }
    std::printf("%zu texts of patterns and rules refused where built and left out, in %zu cases\n", texts, withRefused);
    // `worst` holds only ranked cases, worst first, so fewer than five may be listed.
    for (size_t k = 0; k < worst.size() && k < 5; ++k) {
        const ParserData& data = parsers[worst[k]];
        std::printf("case %zu (%s, %zu units):\n", worst[k], cases[worst[k]].titleKind.c_str(),
                    cases[worst[k]].title.size());
        for (const auto& [list, texts] : {std::pair{"batch", &data.multiple}, std::pair{"episode", &data.single},
                                          std::pair{"exclusion", &data.exclude}})
            for (const auto& text : *texts) std::printf("  %-9s %s\n", list, Abbreviated(text, 120).c_str());
        for (const auto& [text, replacement] : data.rules)
            std::printf("  rule      %s -> %zu units\n", Abbreviated(text, 100).c_str(), replacement.size());
        size_t longest = 0;
        for (const auto& keyword : data.languages) longest = std::max(longest, keyword.size());
        std::printf("  keywords  %zu languages (the longest %zu units), %zu subtitles\n", data.languages.size(),
                    longest, data.subtitles.size());
        if (plans[worst[k]]) std::printf("  builder   %s\n", PlanSummary(*plans[worst[k]]).c_str());
    }
}

}  // namespace Orvane::Kestrin::Bench::Hostile
