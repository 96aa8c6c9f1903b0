// Worst-case cost of one parse: long hostile titles built from one real title of each group.
//
//   kestrin_bench_hostile [--lengths=256,257,512,768,1024,1025,2048,4096] [--shapes=NAME,...] [--groups=STEM,...]
//                         [--offset=N] [--timeout=SECONDS] [--huge=UNITS] [--no-huge] [--no-fork]
//                         [--search-length=UNITS] [--list] [--custom] [--no-custom]
//                         [--sweep[=COUNT]] [--mixed=COUNT] [--parses=COUNT] [--builders=COUNT] [--seed=N]
//                         [--case-limit=SECONDS] [--worst=N] [--no-sweep] [--no-machine-code]
//
// For each group (the first title of bench/data/<group>.txt) and each shape, text of that shape
// is inserted a few characters after the group tag (after the first closing bracket) until the
// title holds exactly the asked number of UTF-16 code units; some shapes insert elsewhere in the
// real layout (right after the tag, inside the episode number, among the title's own words).
// The shapes "partner-runs" and "comicat-tags" are one title per length, the same for every
// group. "partner-runs": `【a&动漫国&` then seven `【`, repeated, ending `[a][1]`, whose partner
// parts make the DMG patterns rescan the rest of the title from every start and for every `&`.
// "comicat-tags": `][MP4]`, `[漫猫字幕组]` tags, then `[]` pairs, across which the name fields of
// the Comicat episode pattern run from every tag.
//
// The shape "searched" is found per pattern: for every pattern of the parser that reads a
// group's title, a search tries each candidate text (brackets, partner parts built from the
// group tag, digits, spaces, separators) at each place of the real title where a field starts
// or ends, at --search-length units (512 by default), and keeps the one that costs that pattern
// the most. The cost is the pattern's work as its metered form counts it (no clock, so the
// search is the same on any machine); the winner of every pattern is then timed at each length.
//
// Each title is parsed with Kestrin::Parse and timed (CPU time, the fastest of up to five runs,
// see ParseTimed); library errors are caught and counted. Besides, titles made only of `【` and
// only of `[` of --huge code units (a million by default) are timed: they are refused by length.
//
// --shapes and --groups select by the names that --list prints (the huge titles are the shapes
// only-open-lenticular and only-open-square); an empty --lengths= leaves only the huge titles.
//
// By default each parse runs in a child process forked from the ready facade, so that a parse
// that exceeds --timeout (default 30 s) is stopped and reported as a timeout while the run goes
// on. Every measurement is printed as it completes; a summary of the worst times per length
// (with the growth from 1,024 to 4,096 units) and per shape follows.
//
// Last comes the custom section (--custom runs only it, --no-custom leaves it out): patterns that
// a custom parser could bring, each with a title made to work it hard (CustomShapes). Each
// pattern is the one pattern of a custom parser in a facade without the built-in parsers, whose
// Kestrin::Parse is timed as above (in a child, stopped at --timeout); and it is run alone with
// Regex::Find in a metered session of the usual budget, whose charge (Session::Spent) and CPU
// time give the time per unit of charge, also as a ratio to that of the shape "reference" (`\w+!`
// on 4,096 `a`, an ordinary pattern): a high ratio is work the charge undercounts. A pattern
// refused where it is built is reported as refused. Then come whole parses (ParseShapes): a
// custom parser made of texts (DataParser: patterns, exclusions, group-name rules and their
// replacements, keywords) is the one parser of a facade, and Kestrin::Parse is timed with the
// charge of the whole parse (what its session spent, Session::LastSpent, or the budget where it
// ran out of it), reported with its reply, time per unit of charge and ratio to the reference:
// many group-name rules of classes that test both sides of U+0100 and of one side, rules that
// match the empty text, rules with long replacements, long lists of keywords and long keywords,
// and thousands of episode patterns or exclusions that never match. Then the sweep (below), and
// the time to build
// custom patterns from texts made to make building long (BuildShapes), built or refused. --shapes
// selects among these shapes too (the reference always runs; "sweep" names the sweep); --list
// prints them.
//
// The sweep (--sweep[=COUNT] runs only it; in the custom section unless --no-sweep, where
// --sweep=COUNT sets its count) runs the same way, with Regex::Find alone, a few fixed patterns
// and COUNT random ones (300 by default, about half a minute) from --seed: one in five from the
// pattern engine tests' generator (tests/support/PatternMaker.h), the others of the shape the
// charge finds hardest to count, a scan that gives back from every position (`\S*`, `k*?`, `.+`)
// then runs of weighted pieces (items, classes of many members above U+00FF or many property
// tests, empty groups, look-arounds, `\b`), alone or as the alternatives of a group, nested or
// repeated, and a failing tail (PatternMaker::GivingBack). Each runs on a title of 4,096 units
// made of units its pieces match or almost match (a, U+4E2D, the Kelvin sign U+212A, U+3000,
// spaces and mixes of them; a pattern of the tests' generator also on texts it matches). After
// them come --mixed=COUNT (100) mixed cases, drawn from generators of their own so that the others
// of a seed stay the same (--sweep=0 leaves these and the fixed ones): the same shape whose items
// test classes with members on both sides of U+0100 (`[^k\u3000]`, `[a\u4E2D]`, `\s`, `k`),
// negated or not, in the scan, in runs of 5 to 50 tests and in alternatives of such runs
// (PatternMaker::MixedGivingBack), each on a title of 4,096 units drawn at random from a unit
// below U+0100 and one above (a and U+4E2D, k and the Kelvin sign, _ and U+4E2D, the space and
// U+3000), half and half or one in eight from either side, which the engine tests by a table and
// by the class's members in an order the processor cannot foresee. Each case is reported as it
// completes (reply, charge, CPU time, time per unit of charge and its ratio to the reference's); a
// pattern refused where it is built is counted and skipped, and a case longer than --case-limit
// (2 s) is reported as over the limit (its child is stopped at three times that). The ratios are
// taken to the reference's fastest run (it is timed again every 25 cases), searches shorter than
// 1 ms are not ranked, and the cases of the worst ratios are timed once more; then come the
// --worst (15) worst cases, the worst ratio, the worst of each source (fixed, engine,
// giving-back, mixed) and the worst time.
//
// After the sweep comes the whole-parse sweep, --parses=COUNT (100; 0 leaves it out) random
// custom parsers from generators of their own (so the other cases of a seed stay the same), each
// the one parser of a facade built before the timing, whose Kestrin::Parse is timed as above with
// the charge of the whole parse (RandomParseCase): 1 to 5 episode or batch patterns that capture
// group, title, episode and lang, 0 to 3 exclusions, 0 to 40 group-name rules (classes that test
// both sides of U+0100, texts of one side, texts that match the empty text, patterns of the engine
// tests' generator) with replacements of up to 200 units, and 0 to 5,000 keywords, some long; on
// a title of 4,096 units or of a random length from 257, laid out as `[group] title - 12 [lang]`
// so that the patterns often match, its fields filled with one of the mixed kinds of title above
// or a run of one unit. A text the library refuses is left out of its parser and counted. Then
// come --builders=COUNT (100; 0 leaves them out) cases of the same kind, from generators of their
// own, whose parser's result builders call the base builder and then the library, 1 to 4 random
// steps (RandomBuilderCase): find-all loops (`for (m = re.Find(text, 0); m; m = re.Find(text,
// m.Index() + 1))`) over the title, a copy of a capture or the title joined up to 16 times, up to
// 24 passes, with a search of another text after each match now and then; up to 16 nested parses
// of the title or a capture through the built-in parsers' facade or a custom one; ReplaceAll with
// names of up to 4,000 units; a result Title of up to 64 times the title (or as many random CJK
// characters) with the facade's ChineseConvert drawn; a Group of up to 16 times the title for the
// group-name rules, or their rewrite of such a text (ReplaceWithRegexList). Errors (the budget,
// the group's cap) end a case like an answer; a case longer than --case-limit is reported as over
// it, its child stopped at three times that. The whole-parse sweep is summarised like the sweep
// (its sources "parse" and "builder"), and the parsers of its five worst ratios are listed whole.
//
// --no-machine-code forbids the process executable memory before any pattern is made, as some
// systems do (tests/support/ForbidMachineCode.h): the engine makes no machine code, and every
// search, the reference's too, runs in its interpreter.
//
// The parts: Measure (timing one call, in a child), Report (tables and notes), RealTitles (the
// hostile real titles and their summary), CustomShapes (the custom section), WholeParses (parsers
// of texts and the whole-parse shapes), Ranking (what the sweeps share, and their ranking), Sweep
// (the sweep of searches), ParseSweep (the whole-parse sweep) and BuilderSteps (its builders).

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "hostile/CustomShapes.h"
#include "hostile/Measure.h"
#include "hostile/ParseSweep.h"
#include "hostile/Ranking.h"
#include "hostile/RealTitles.h"
#include "hostile/Report.h"
#include "hostile/Sweep.h"
#include "hostile/WholeParses.h"
#include "support/ForbidMachineCode.h"
#include "support/TitleFiles.h"

using namespace Orvane::Kestrin::Bench::Hostile;

int main(int argc, char** argv) {
    std::vector<size_t> lengths = {256, 257, 512, 768, 1024, 1025, 2048, 4096};
    size_t searchLength = 512;
    std::vector<std::string> shapeFilter, groupFilter;
    size_t offset = 2;
    double timeout = 30;
    size_t huge = 1 << 20;
    bool isolate = true;
    bool list = false;
    enum class CustomSection { Also, Only, Skip } custom = CustomSection::Also;
    SweepOptions sweep;
    bool sweepAlone = false, sweepInCustom = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&](std::string_view name) -> std::optional<std::string> {
            if (arg.size() > name.size() && arg.compare(0, name.size(), name) == 0 && arg[name.size()] == '=')
                return arg.substr(name.size() + 1);
            return std::nullopt;
        };
        if (auto v = value("--lengths")) {
            lengths.clear();
            for (const auto& item : SplitList(*v)) lengths.push_back(std::strtoul(item.c_str(), nullptr, 10));
        } else if (auto s = value("--shapes")) {
            shapeFilter = SplitList(*s);
        } else if (auto g = value("--groups")) {
            groupFilter = SplitList(*g);
        } else if (auto o = value("--offset")) {
            offset = std::strtoul(o->c_str(), nullptr, 10);
        } else if (auto t = value("--timeout")) {
            timeout = std::strtod(t->c_str(), nullptr);
        } else if (auto l = value("--search-length")) {
            searchLength = std::strtoul(l->c_str(), nullptr, 10);
        } else if (auto h = value("--huge")) {
            huge = std::strtoul(h->c_str(), nullptr, 10);
        } else if (arg == "--no-huge") {
            huge = 0;
        } else if (arg == "--no-machine-code") {
            // Before any pattern is made: the library keeps the machine code of its patterns.
            if (!KestrinTest::WithoutMachineCode::Forbid()) {
                std::fprintf(stderr, "executable memory cannot be forbidden here\n");
                return 2;
            }
            std::printf("without machine code: every search runs in the engine's interpreter\n");
        } else if (arg == "--no-fork") {
            isolate = false;
        } else if (arg == "--list") {
            list = true;
        } else if (arg == "--custom") {
            custom = CustomSection::Only;
        } else if (arg == "--no-custom") {
            custom = CustomSection::Skip;
        } else if (arg == "--sweep") {
            sweepAlone = true;
        } else if (auto n = value("--sweep")) {
            sweepAlone = true;
            sweep.count = std::strtoul(n->c_str(), nullptr, 10);
        } else if (auto parses = value("--parses")) {
            sweep.parses = std::strtoul(parses->c_str(), nullptr, 10);
        } else if (auto builders = value("--builders")) {
            sweep.builders = std::strtoul(builders->c_str(), nullptr, 10);
        } else if (auto mixed = value("--mixed")) {
            sweep.mixed = std::strtoul(mixed->c_str(), nullptr, 10);
        } else if (auto seed = value("--seed")) {
            sweep.seed = static_cast<uint32_t>(std::strtoul(seed->c_str(), nullptr, 10));
        } else if (auto limit = value("--case-limit")) {
            sweep.limit = std::strtod(limit->c_str(), nullptr);
        } else if (auto worst = value("--worst")) {
            sweep.worst = std::strtoul(worst->c_str(), nullptr, 10);
        } else if (arg == "--no-sweep") {
            sweepInCustom = false;
        } else {
            std::fprintf(stderr, "unknown argument: %s (see the head of %s for the flags)\n", arg.c_str(), __FILE__);
            return 2;
        }
    }

    std::vector<GroupTitle> groups;
    for (auto& [file, titles] : Orvane::Kestrin::TitleFiles::ReadFolderByFile(KESTRIN_BENCH_DATA))
        if (!titles.empty() && Selected(groupFilter, file.stem().string()))
            groups.push_back(Describe(file.stem().string(), titles.front()));

    if (list) {
        std::printf("shapes:\n");
        for (const Shape& shape : Shapes()) std::printf("  %-20s %s\n", shape.name, shape.description);
        std::printf("  %-20s %s\n  %-20s %s\n  %-20s %s\n", "partner-runs",
                    "the DMG partner runs, one title per length", "comicat-tags",
                    "Comicat tags then [] pairs, one title per length", "searched",
                    "the costliest text and place per pattern, found by search");
        std::printf("groups (first title, tag, words):\n");
        for (const GroupTitle& g : groups)
            std::printf("  %-20s %s | %s | %s\n", g.stem.c_str(), Text::ToUtf8(g.title).c_str(),
                        Text::ToUtf8(g.tag).c_str(), Text::ToUtf8(g.words).c_str());
        std::printf("custom shapes (pattern, title):\n");
        for (const CustomShape& shape : CustomShapes())
            std::printf("  %-24s %s | %s\n", shape.name, Shortened(shape.pattern, 60).c_str(),
                        Shortened(shape.title(), 24).c_str());
        for (const ParseShape& shape : ParseShapes())
            std::printf("  %-24s %s | %s (whole parse)\n", shape.name, ParserSummary(shape.parser()).c_str(),
                        Shortened(shape.title(), 24).c_str());
        for (const BuildShape& shape : BuildShapes())
            std::printf("  %-24s %s (built)\n", shape.name, Shortened(shape.text, 60).c_str());
        std::printf("  %-24s %zu fixed, %zu random and %zu mixed patterns (seed %u) on %zu-unit titles:\n", "sweep",
                    FixedSweepCases().size(), sweep.count, sweep.mixed, sweep.seed, kSweepLength);
        for (const SweepTitle& title : SweepTitles())
            std::printf("    %-22s \"%s\" repeated\n", title.name, Text::ToUtf8(title.unit).c_str());
        for (const MixedTitle& title : MixedTitles())
            std::printf("    %-22s \"%s\" drawn at random, the second %zu in 8 (mixed patterns)\n", title.name,
                        Text::ToUtf8(title.units).c_str(), title.eighths);
        std::printf("    %-22s texts that the pattern matches (patterns of the engine tests' generator)\n", "own");
        std::printf(
            "  %-24s %zu random custom parsers (seed %u), whole parses, on titles of 257 to %zu units whose fields "
            "are filled with the mixed kinds above or with runs of one unit:\n",
            "parse sweep", sweep.parses, sweep.seed, kSweepLength);
        for (const auto& [name, unit] : RunUnits())
            std::printf("    run:%-18s \"%s\" repeated\n", name, Text::ToUtf8(std::u16string(1, unit)).c_str());
        std::printf(
            "  %-24s %zu more (seed %u) whose builders call the library: find-all loops, nested parses, "
            "ReplaceAll, long Titles converted, groups for the rules\n",
            "builder steps", sweep.builders, sweep.seed);
        return 0;
    }
    // The custom section runs unless left out, or unless --shapes names none of its shapes.
    const auto builds = BuildShapes();
    const bool anyCustom = std::any_of(CustomShapes().begin(), CustomShapes().end(),
                                       [&](const CustomShape& shape) { return Selected(shapeFilter, shape.name); }) ||
                           std::any_of(builds.begin(), builds.end(),
                                       [&](const BuildShape& shape) { return Selected(shapeFilter, shape.name); }) ||
                           std::any_of(ParseShapes().begin(), ParseShapes().end(),
                                       [&](const ParseShape& shape) { return Selected(shapeFilter, shape.name); }) ||
                           (sweepInCustom && Selected(shapeFilter, "sweep"));
    const bool runCustom = custom == CustomSection::Only || (custom == CustomSection::Also && anyCustom);
    const SweepOptions* sweepInSection = sweepInCustom && Selected(shapeFilter, "sweep") ? &sweep : nullptr;
    if (custom == CustomSection::Only) {
        RunCustom(shapeFilter, isolate, timeout, sweepInSection);
        return 0;
    }
    if (sweepAlone) {
        Notes notes;
        RunSweep(sweep, isolate, -1, notes);
        notes.Print();
        return 0;
    }

    // The facade is built and warmed (every sample title parsed once, so that whatever is
    // prepared on first use is ready) before any child is forked, so that each child starts
    // ready and times only its own parse.
    const Kestrin facade;
    for (const auto& title : Orvane::Kestrin::TitleFiles::ReadFolder(KESTRIN_BENCH_DATA)) {
        try {
            (void)facade.Parse(title);
        } catch (const KestrinError&) {
        }
    }
    const auto measure = [&](const std::u16string& title) {
        return isolate ? ParseInChild(facade, title, timeout) : ParseTimed(facade, title);
    };

    std::vector<Row> rows;
    const auto record = [&](size_t length, const std::string& shape, const std::string& group, const Measurement& m) {
        rows.push_back({length, shape, group, m});
        std::printf("%8zu %-20s %-20s %12.3f ms %12.3f ms %-8s %s\n", length, shape.c_str(), group.c_str(), m.ms,
                    m.wall, OutcomeName(m.outcome), m.message);
        std::fflush(stdout);
    };

    std::printf("%8s %-20s %-20s %15s %15s %-8s\n", "length", "shape", "group", "cpu time", "elapsed", "reply");
    for (size_t length : lengths) {
        for (const Shape& shape : Shapes()) {
            if (!Selected(shapeFilter, shape.name)) continue;
            for (const GroupTitle& group : groups) {
                const auto title = Hostile(group, shape, offset, length);
                if (!title) {
                    std::printf("%8zu %-20s %-20s (the real title is already this long)\n", length, shape.name,
                                group.stem.c_str());
                    continue;
                }
                record(length, shape.name, group.stem, measure(*title));
            }
        }
    }
    if (Selected(shapeFilter, "partner-runs"))
        for (size_t length : lengths) record(length, "partner-runs", "-", measure(PartnerRuns(length)));
    if (Selected(shapeFilter, "comicat-tags"))
        for (size_t length : lengths) record(length, "comicat-tags", "-", measure(ComicatTags(length)));
    if (Selected(shapeFilter, "searched") && !lengths.empty()) {
        const auto found = SearchPerPattern(facade, groups, searchLength);
        std::printf("\n==== Costliest shape per pattern at %zu units (work as the metered form counts it) ====\n",
                    searchLength);
        for (const Searched& s : found)
            std::printf("%-28s %12llu  at %3zu  repeating \"%s\"\n", s.label.c_str(),
                        static_cast<unsigned long long>(s.work), s.at, Text::ToUtf8(s.unit).c_str());
        std::printf("\n");
        for (size_t length : lengths)
            for (const Searched& s : found)
                if (const auto title = Inserted(s.group->title, s.at, s.unit, length))
                    record(length, "searched", s.label, measure(*title));
    }
    if (huge > 0) {
        for (const auto& [name, unit] :
             {std::pair{"only-open-lenticular", u'\u3010'}, std::pair{"only-open-square", u'['}}) {
            if (!Selected(shapeFilter, name)) continue;
            record(huge, name, "-", measure(std::u16string(huge, unit)));
        }
        lengths.push_back(huge);
    }
    PrintSummary(rows, lengths);
    if (runCustom) RunCustom(shapeFilter, isolate, timeout, sweepInSection);
    return 0;
}
