/*
 * Builds custom parsers whose result builders follow a plan of steps that call into the library in
 * the middle of a parse, and draws such plans at random for the hostile sweep. RandomBuilderCase
 * draws a whole-parse case and a BuilderPlan, PlanSummary names the plan for the tables, and
 * BuilderFacade wraps a BuilderParser in a facade. When it is built, BuilderParser prepares what
 * each step needs: compiled and warmed patterns, nested facades and random CJK texts. It keeps
 * these in vectors indexed like the plan's steps. During a parse, Steps runs the plan in order on
 * each match, and a later Title, Replace, Group or Rules step overwrites what an earlier one
 * wrote.
 */
#include "hostile/BuilderSteps.h"

#include <algorithm>
#include <tuple>

#include "hostile/ParseSweep.h"
#include "support/TitleFiles.h"

namespace Orvane::Kestrin::Bench::Hostile {

namespace {

// The patterns a find-all loop or a replacement searches for: classes that test both sides of
// U+0100, texts of one side, runs.
const std::vector<std::u16string_view>& StepPatterns() {
    static const std::vector<std::u16string_view> texts = {
        u"[^k]", u"\\w+", u"a", u"\\u4E2D", u"[a\\u4E2D]", u".", u"\\S", u"k", u"\\s", u"[^k\\u3000]", u"\\S+"};
    return texts;
}

// The one pattern of each custom facade a builder parses through.
const std::vector<std::u16string_view>& NestedPatterns() {
    // There are four patterns, so a Nested step's facade runs from 1 to 4, and 0 is left for the
    // built-in facade; RandomBuilderCase draws it with below(size + 1).
    static const std::vector<std::u16string_view> texts = {
        u"\\w+!", u"^\\[(?<group>[^\\]]+)\\]\\s*(?<title>.+?)(?:\\s*-\\s*(?<episode>\\d+))?$",
        u"[^k]*[^k][^k][^k][^k][^k][^k][^k][^k][^k][^k][^k]!", u"\\S*\\S{17}!"};
    return texts;
}

// The built-in parsers' facade, built and warmed on the sample titles once, before any child is
// forked.
const Kestrin& BuiltinFacade() {
    // As a function-local static, the facade is built and warmed on the first call and shared
    // after that; a KestrinError on one sample title is swallowed, so the warming goes on through
    // the rest.
    static const std::unique_ptr<const Kestrin> facade = [] {
        auto built = std::make_unique<const Kestrin>();
        for (const auto& title : Orvane::Kestrin::TitleFiles::ReadFolder(KESTRIN_BENCH_DATA)) {
            try {
                (void)built->Parse(title);
            } catch (const KestrinError&) {
            }
        }
        return built;
    }();
    return *facade;
}

// A parser of texts whose builders call the base builder and then take the plan's steps, each a
// call into the library during the parse, as a parser that derives more from its match would.
// Its patterns, nested facades and random CJK texts are made where it is built, so that a parse
// times the library's work rather than the builder's own.
class BuilderParser final : public DataParser {
public:
    // Each vector below gets exactly one entry per step, null or empty where the step needs none,
    // so Steps can index all of them by the step's position k.
    BuilderParser(const ParserData& data, const BuilderPlan& plan) : DataParser(data), plan_(plan) {
        other_ = std::make_unique<const Regex>(u"x");
        for (const BuilderStep& step : plan_.steps) {
            // An empty pattern leaves a null Regex, so FindAll and Replace steps need a pattern;
            // RandomBuilderCase always gives them one.
            patterns_.push_back(step.pattern.empty() ? nullptr : std::make_unique<const Regex>(step.pattern));
            if (step.kind == BuilderStep::Kind::Nested && step.facade > 0)
                nested_.push_back(
                    DataFacade(ParserData{.single = {std::u16string(NestedPatterns()[step.facade - 1])}}));
            else
                nested_.push_back(nullptr);
            // The CJK text is kSweepLength × copies units long, and a Title step cuts it to the
            // title's size × copies, which holds only for titles no longer than kSweepLength
            // units.
            cjk_.push_back(step.kind == BuilderStep::Kind::Title && step.cjk
                               ? RandomCjk(kSweepLength * step.copies, step.seed)
                               : std::u16string());
        }
        // Calling the built-in facade here builds and warms it while the parser is built, not in
        // the first timed parse that nests into it.
        if (std::any_of(plan_.steps.begin(), plan_.steps.end(),
                        [](const BuilderStep& s) { return s.kind == BuilderStep::Kind::Nested && s.facade == 0; }))
            (void)BuiltinFacade();
        // Each compiled pattern and other_ gets its first metered match here, outside any timed
        // parse.
        for (const auto& pattern : patterns_)
            if (pattern) WarmMetered(*pattern);
        WarmMetered(*other_);
    }
    std::unique_ptr<Orvane::Kestrin::Core::ParseResult> CreateParsedResultSingle(const Match& match) const override {
        return Steps(DataParser::CreateParsedResultSingle(match), match);
    }
    std::unique_ptr<Orvane::Kestrin::Core::ParseResult> CreateParsedResultMultiple(const Match& match) const override {
        return Steps(DataParser::CreateParsedResultMultiple(match), match);
    }

private:
    std::unique_ptr<Orvane::Kestrin::Core::ParseResult> Steps(
        std::unique_ptr<Orvane::Kestrin::Core::ParseResult> result, const Match& match) const {
        // Title steps read the whole subject the match ran over; Capture and Join texts are held
        // in `own`, which outlives the view `text` until the step ends.
        const std::u16string_view title = match.Subject();
        for (size_t k = 0; k < plan_.steps.size(); ++k) {
            const BuilderStep& step = plan_.steps[k];
            std::u16string own;
            std::u16string_view text = title;
            if (step.text == StepText::Capture) {
                const auto capture = match.Group(step.capture);
                own = std::u16string(capture.Value);
                text = own;
            } else if (step.text == StepText::Join) {
                own = Repeat(title, title.size() * step.copies);
                text = own;
            }
            switch (step.kind) {
                case BuilderStep::Kind::FindAll: {
                    const Regex& re = *patterns_[k];
                    // Each search restarts one unit after the last match's start rather than its
                    // end, so overlapping matches count: `a` over `aaa` matches at 0, 1 and 2. The
                    // loop ends when Find returns an empty Match, and other_ looks for `x` in `y`,
                    // which never matches.
                    for (size_t pass = 0; pass < step.passes; ++pass)
                        for (Match m = re.Find(text, 0); m; m = re.Find(text, m.Index() + 1))
                            if (step.between) (void)other_->Find(u"y");
                    break;
                }
                case BuilderStep::Kind::Nested: {
                    // Facade 0 is the shared built-in facade; any other number uses the facade
                    // made for this step in the constructor.
                    const Kestrin& facade = step.facade == 0 ? BuiltinFacade() : *nested_[k];
                    for (size_t pass = 0; pass < step.passes; ++pass) (void)facade.Parse(text);
                    break;
                }
                case BuilderStep::Kind::Replace:
                    // With `(?=.)` the name goes in before every unit, so a 10-unit text and a
                    // 1,000-unit name give a Title of 10,010 units.
                    result->Title = patterns_[k]->ReplaceAll(text, std::u16string(step.units, u'n'));
                    break;
                case BuilderStep::Kind::Title:
                    // A Title step ignores the step's text and always builds on the whole title.
                    result->Title = step.cjk ? cjk_[k].substr(0, title.size() * step.copies)
                                             : Repeat(title, title.size() * step.copies);
                    break;
                case BuilderStep::Kind::Group:
                    result->Group = std::u16string(text);
                    break;
                case BuilderStep::Kind::Rules:
                    // The result of rewriting the text with the parser's own group-name rules
                    // replaces any Group an earlier step set.
                    result->Group = ReplaceWithRegexList(text, Tables().GroupNameRules);
                    break;
            }
        }
        return result;
    }
    // `length` characters drawn at random from U+4E00 to U+9FA5, from `seed`.
    static std::u16string RandomCjk(size_t length, uint32_t seed) {
        std::mt19937 pick(seed);
        std::u16string out(length, u' ');
        // 0x9FA6 − 0x4E00 is 20,902, so a draw of 0 gives U+4E00 and a draw of 20,901 gives
        // U+9FA5; the same seed always gives the same text.
        for (auto& c : out) c = static_cast<char16_t>(0x4E00 + pick() % (0x9FA6 - 0x4E00));
        return out;
    }

    BuilderPlan plan_;
    std::unique_ptr<const Regex> other_;
    std::vector<std::unique_ptr<const Regex>> patterns_;
    std::vector<std::shared_ptr<const Kestrin>> nested_;
    std::vector<std::u16string> cjk_;  // a Title step's random CJK characters, for the longest title
};

}  // namespace

std::shared_ptr<const Kestrin> BuilderFacade(const ParserData& data, const BuilderPlan& plan, size_t* refused) {
    return FacadeOf(std::make_shared<const BuilderParser>(data, plan), refused, plan.convert);
}

std::string PlanSummary(const BuilderPlan& plan) {
    // A Capture text is named by its group, so a capture of `group` reads `group`, and a Join of 5
    // copies reads `join5`.
    const auto textName = [](const BuilderStep& s) {
        return s.text == StepText::Title     ? std::string("title")
               : s.text == StepText::Capture ? Text::ToUtf8(s.capture)
                                             : "join" + std::to_string(s.copies);
    };
    std::string out;
    for (const BuilderStep& s : plan.steps) {
        out += out.empty() ? "" : " ";
        switch (s.kind) {
            case BuilderStep::Kind::FindAll:
                out += "find:" + textName(s) + Text::ToUtf8(s.pattern) + "x" + std::to_string(s.passes) +
                       (s.between ? "+y" : "");
                break;
            case BuilderStep::Kind::Nested:
                // A Nested step over the capture `title` with facade 2 and 3 passes reads
                // `nest:p2(title)x3`.
                out += "nest:" + (s.facade == 0 ? std::string("builtin") : "p" + std::to_string(s.facade)) + "(" +
                       textName(s) + ")x" + std::to_string(s.passes);
                break;
            case BuilderStep::Kind::Replace:
                out += "replace:" + textName(s) + "(" + Text::ToUtf8(s.pattern) + ")->" + std::to_string(s.units) + "u";
                break;
            case BuilderStep::Kind::Title:
                out += "title:" + std::to_string(s.copies) + (s.cjk ? "xcjk" : "x");
                break;
            case BuilderStep::Kind::Group:
                out += "group:" + textName(s);
                break;
            case BuilderStep::Kind::Rules:
                out += "rules:" + textName(s);
                break;
        }
    }
    // A plan that converts nothing adds no suffix.
    if (plan.convert == Orvane::Kestrin::EnumChineseConvert::ToSimplified) out += " >simp";
    if (plan.convert == Orvane::Kestrin::EnumChineseConvert::ToTraditional) out += " >trad";
    return out;
}

std::tuple<SweepCase, ParserData, BuilderPlan> RandomBuilderCase(PatternMaker& maker, std::mt19937& pick) {
    // Every draw below comes from `pick` in a fixed order, so one seed always gives the same case;
    // moving or adding a draw changes every case drawn after it.
    auto [c, data] = RandomParseCase(maker, pick);
    const auto below = [&](size_t n) { return static_cast<size_t>(pick() % n); };
    const auto chance = [&](size_t percent) { return below(100) < percent; };
    if (chance(50)) data.exclude.clear();
    // This last single pattern accepts any `[group] title` layout, with or without a `[lang]`
    // tail, and it names the `group` and `title` captures that Capture steps copy.
    data.single.push_back(u"^\\[(?<group>[^\\]]*)\\]\\s*(?<title>[^\\[]*?)(?:\\s*\\[(?<lang>[^\\]]*)\\])?$");
    BuilderPlan plan;
    // below(3) picks one of the enum's values 0 to 2.
    plan.convert = static_cast<Orvane::Kestrin::EnumChineseConvert>(below(3));
    const auto text = [&](BuilderStep& step, bool join) {
        const size_t which = below(10);
        // A draw of 0–3 (40%) gives Title and 4–5 (20%) gives Capture; 6–9 (40%) gives Join, or
        // Capture where join is false, so Nested steps read a capture 60% of the time.
        step.text = which < 4 ? StepText::Title : which < 6 || !join ? StepText::Capture : StepText::Join;
        step.copies = step.text == StepText::Join ? 2 + below(15) : 1;
        step.capture = chance(50) ? u"title" : u"group";
    };
    const auto pattern = [&] { return std::u16string(StepPatterns()[below(StepPatterns().size())]); };
    // One to four steps.
    for (size_t k = 1 + below(4); k > 0; --k) {
        // Kinds by range of the draw: FindAll 30%, Nested 15%, Replace 15%, Title 20%, Group 10%,
        // Rules 10%.
        const size_t kind = below(100);
        BuilderStep step{};
        if (kind < 30) {
            step.kind = BuilderStep::Kind::FindAll;
            text(step, true);
            step.pattern = pattern();
            step.passes = chance(25) ? 1 + below(24) : 1;
            step.between = chance(40);
        } else if (kind < 45) {
            step.kind = BuilderStep::Kind::Nested;
            text(step, false);
            step.facade = below(NestedPatterns().size() + 1);
            step.passes = 1 + below(16);
        } else if (kind < 60) {
            step.kind = BuilderStep::Kind::Replace;
            text(step, true);
            step.pattern = chance(15) ? u"(?=.)" : pattern();
            // Half of the names have 1 to 10 units and half have 1,000 to 4,000.
            step.units = chance(50) ? 1 + below(10) : 1000 + below(3001);
        } else if (kind < 80) {
            step.kind = BuilderStep::Kind::Title;
            step.copies = 1 + below(64);
            step.cjk = chance(40);
            step.seed = static_cast<uint32_t>(pick());
        } else if (kind < 90) {
            step.kind = BuilderStep::Kind::Group;
            text(step, true);
        } else {
            step.kind = BuilderStep::Kind::Rules;
            text(step, true);
        }
        plan.steps.push_back(std::move(step));
    }
    // The summary goes after the whole-parse case's own description, so a table row shows both.
    c.source = "builder";
    c.about += " | " + PlanSummary(plan);
    return {std::move(c), std::move(data), std::move(plan)};
}

}  // namespace Orvane::Kestrin::Bench::Hostile
