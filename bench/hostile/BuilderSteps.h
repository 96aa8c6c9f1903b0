#pragma once

// Custom parsers whose result builders call the library during the parse: find-all loops over the
// title and over texts of their own, searches of other texts, nested parses through other facades,
// rewrites with long names, long titles that the facade converts, groups for the group-name rules.
#include <tuple>

#include "hostile/Measure.h"
#include "hostile/Ranking.h"
#include "hostile/WholeParses.h"

namespace Orvane::Kestrin::Bench::Hostile {

// What a builder's step reads or writes: the title, a copy of one of the match's captures, or the
// title joined to itself `copies` times (a text of the builder's own, up to 16 × the title).
enum class StepText { Title, Capture, Join };

// One step a builder takes after the base builder made its result (BuilderParser):
// - FindAll: `passes` times, every match of `pattern` in the text, one search from each match's
//   next unit, and, where `between`, a search of another text (`x` in "y") after each;
// - Nested: `passes` parses of the text through another facade, the built-in parsers'
//   (`facade` 0) or one of a custom parser of one pattern (NestedPatterns()[facade - 1]);
// - Replace: ReplaceAll of `pattern` in the text by a name of `units` units;
// - Title: the result's Title made the title `copies` times (or as many random CJK characters,
//   where `cjk`), which the facade's ChineseConvert then converts;
// - Group: the result's Group made the text, which the group-name rules then rewrite;
// - Rules: BaseParser::ReplaceWithRegexList of the text with the parser's group-name rules.
struct BuilderStep {
    enum class Kind { FindAll, Nested, Replace, Title, Group, Rules } kind;
    StepText text = StepText::Title;
    size_t copies = 1;
    std::u16string pattern{};
    size_t passes = 1;
    bool between = false;
    size_t facade = 0;
    size_t units = 0;
    std::u16string_view capture = u"title";  // Capture: the capture copied
    bool cjk = false;
    uint32_t seed = 0;
};

// The steps of one builder, run by both builders (episodes and batches), and how the facade
// converts the result's Title.
struct BuilderPlan {
    std::vector<BuilderStep> steps;
    Orvane::Kestrin::EnumChineseConvert convert = Orvane::Kestrin::EnumChineseConvert::None;
};

// A facade of the one builder parser (FacadeOf), converting as the plan says.
std::shared_ptr<const Kestrin> BuilderFacade(const ParserData& data, const BuilderPlan& plan, size_t* refused);

// The steps of a plan for a table: `find:join16[^k]x24+y` (a find-all loop over 16 × the title,
// 24 passes, a search of another text between), `nest:builtin(title)x16` (`p2` for the second of
// NestedPatterns), `replace:title(a)->3900u`, `title:64x` (`64xcjk` for random CJK characters),
// `group:join8`, `rules:group` (a capture is named by its group); then `>simp` or `>trad` where
// the facade converts the Title.
std::string PlanSummary(const BuilderPlan& plan);

// A random builder case: a whole-parse case (RandomParseCase) whose parser's builders take 1 to 4
// random steps (BuilderStep), with a last episode pattern that reads any title of the layout so
// that a builder runs, half the time without exclusions, and the facade's ChineseConvert drawn.
// Find-all loops run over the title, a capture or the title joined 2 to 16 times, 1 pass or up to
// 24, with a search of another text between now and then; nested parses 1 to 16, of the title or
// a capture; replacements by names of up to 10 units or of 1,000 to 4,000; Titles of 1 to 64
// times the title, or as many random CJK characters; groups and rewrites of texts up to 16 × the
// title.
std::tuple<SweepCase, ParserData, BuilderPlan> RandomBuilderCase(PatternMaker& maker, std::mt19937& pick);

}  // namespace Orvane::Kestrin::Bench::Hostile
