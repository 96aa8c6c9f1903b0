#include "hostile/CustomShapes.h"

#include <algorithm>

#include "core/patterns/Dialect.h"
#include "hostile/Report.h"
#include "hostile/Sweep.h"
#include "hostile/WholeParses.h"
#include "support/OnePatternParser.h"

namespace Orvane::Kestrin::Bench::Hostile {

using KestrinTest::OnePatternParser;

namespace {

// The sparse class holds this many code points (HostileTitles::WideNegatedClass).
constexpr size_t kSparseCount = 10'000;

// `length` units drawn at random from the two of `units`, half and half, from a fixed seed.
std::u16string Mix(std::u16string_view units, size_t length) {
    return RandomMix(units, 4, length, 20240611);
}

}  // namespace

const std::vector<CustomShape>& CustomShapes() {
    // A negated class with members on both sides of U+0100.
    const std::u16string mixed = u"[^k\\u3000]";
    // A negated class of `a` and every other Han character from U+4E00 to U+4E16.
    const std::u16string memberWalk =
        u"[^a\\u4E00\\u4E02\\u4E04\\u4E06\\u4E08\\u4E0A\\u4E0C\\u4E0E\\u4E10\\u4E12\\u4E14\\u4E16]";
    // clang-format off
    static const std::vector<CustomShape> shapes = {
        {"reference",               u"\\w+!",                          [] { return Repeat(u"a", 4096); }},
        {"dot-stars",               u".*.*.*.*x",                      [] { return Repeat(u"a", 224) + Repeat(u"\n", 31) + u"b"; }},
        {"word-stars",              u"\\w*\\w*\\w*\\w*x",              [] { return Repeat(u"a", 222) + Repeat(u"!", 34); }},
        {"title-alternatives",      u"(?<title>(?:a|a){18})b",         [] { return Repeat(u"a", 200); }},
        {"possessive-group",        u"(?<title>b)*+(?<episode>\\d+)",  [] { return Repeat(u"a", 300) + u"b 00"; }},
        {"repeated-lookahead",      u"(?<title>c*)(?!a)+b",            [] { return Repeat(u"c", 1300); }},
        {"dot-star-count",          u".*\\w{2000}",                    [] { return Repeat(Repeat(u"a", 1999) + u"!", 4096); }},
        {"count-alternatives",      Alternatives(u"\\w{2048}", 50),    [] { return Repeat(Repeat(u"\u4E2D", 2047) + u"!", 4096); }},
        {"lookbehind-count",        u".*(?<=\\w{2000})!",              [] { return Repeat(u"a", 4096); }},
        {"lookbehind-alternatives", Alternatives(u"(?<=\\w{2048})!", 30),
                                                                       [] { return Repeat(u"\u4E2D", 4096); }},
        {"case-class",              u"[^Ꭰ-Ᏽꭰ-ꮿⰀ-Ⱟⰰ-ⱟԱ-Ֆա-ֆႠ-Ⴥⴀ-ⴥᲐ-Ჺა-ჺА-Яа-яЀ-Џѐ-џＡ-Ｚａ-ｚⒶ-Ⓩⓐ-ⓩΆ-Ϋά-ώⅠ-Ⅿⅰ-ⅿ]++!",
                                                                       [] { return Repeat(u"\u4E2D", 4096); }},
        {"sparse-class",            WideNegatedClass(kSparseCount) + u"++!", [] { return Repeat(std::u16string(1, static_cast<char16_t>(kWideClassFirst + 1)), 4096); }},
        {"alternatives",            u"(?:a|a){22}b",                   [] { return Repeat(u"a", 1100); }},
        {"property",                u"\\p{L}++!",                      [] { return Repeat(u"\u4E2D", 4096); }},
        {"property-class",          u"[\\p{L}]++!",                    [] { return Repeat(u"\u4E2D", 4096); }},
        {"wide-spaces",             u"\\s*!",                          [] { return Repeat(u"\u3000\u00A0", 4096); }},
        {"framed-wide-spaces",      u"\\s*!",                          [] { return u"a" + Repeat(u"\u3000\u00A0", 4094) + u"a"; }},
        {"words",                   u"(?:\\w+\\s*){1,20}!",            [] { return Repeat(u"ab ", 4096); }},
        // Many capturing groups: the machine code copies every capture into the block of each callout.
        {"captures-1000",           u"(?<title>" + Times(u"(a)?+", 1000) + u")!",
                                                                       [] { return Repeat(u"a", 900); }},
        {"captures-2000",           u"(?<title>" + Times(u"(a)?+", 2000) + u")!",
                                                                       [] { return Repeat(u"a", 900); }},
        {"capture-alternatives",    u"(?<title>(?:" + Times(u"(a)?", 199) + u"(a)|b)+)c",
                                                                       [] { return Repeat(u"a", 1000); }},
        {"nested-groups",           NestedGroups(100) + u"!",          [] { return Repeat(u"a", 200); }},
        {"captures-then-words",     Times(u"(a)", 1000) + u"\\w+!",     [] { return Repeat(u"a", 4096); }},
        {"empty-captures",          Times(u"()", 1024) + u"b",         [] { return Repeat(u"a", 4096); }},
        // Long runs of look-arounds and empty groups, with no repetition among them.
        {"lookaheads",              Times(u"(?=a)", 3000) + u"b",      [] { return Repeat(u"a", 4096); }},
        {"end-lookaheads",          u"a" + Times(u"(?!$)", 5000) + u"b", [] { return Repeat(u"a", 4096); }},
        {"empty-groups",            Times(u"(?:)", 10000) + u"b",      [] { return Repeat(u"a", 4096); }},
        // Classes of many property tests, which the engine makes one by one.
        {"scripts-10",              u"[^" + ScriptTests(10) + u"]++!", [] { return Repeat(u"\u4E2D", 4096); }},
        {"scripts-30",              u"[^" + ScriptTests(30) + u"]++!", [] { return Repeat(u"\u4E2D", 4096); }},
        {"scripts-88",              u"[^" + ScriptTests(88) + u"]++!", [] { return Repeat(u"\u4E2D", 4096); }},
        {"scripts-264",             u"[^" + ScriptTests(88, 3) + u"]++!",
                                                                       [] { return Repeat(u"\u4E2D", 4096); }},
        {"scripts-count",           u"[^" + ScriptTests(88) + u"]{2000}!",
                                                                       [] { return Repeat(u"\u4E2D", 4096); }},
        {"scripts-lookbehind",      u"(?<=[^" + ScriptTests(88) + u"]{2000})!",
                                                                       [] { return Repeat(u"\u4E2D", 4096); }},
        {"title-scripts",           u"(?<title>[\\p{Han}" + ScriptTests(20) + u"\\d]+)\\]",
                                                                       [] { return Repeat(u"1", 4096); }},
        // Word boundaries, which the engine tests as four look-arounds each, counted or chained
        // in a repeated group; and a pass through the first alternatives of many groups.
        {"boundary-count-100",      u"(?:\\b{100}.)+!",                [] { return Repeat(u"a ", 250); }},
        {"boundary-count-60",       u"(?:\\b{60}.)+!",                 [] { return Repeat(u"a ", 2048); }},
        {"boundary-count-300",      u"(?:\\b{300}.)+!",                [] { return Repeat(u"a ", 500); }},
        {"boundaries-40",           u"(?:" + Times(u"\\b", 40) + u".)+!", [] { return Repeat(u"a ", 2048); }},
        {"non-boundary-count",      u"(?<title>(?:\\B{100}\\w)+)!",    [] { return Repeat(u"a", 1000); }},
        {"first-alternatives",      Times(u"(?:(?=a)|b)", 3000) + u"!", [] { return Repeat(u"a", 4096); }},
        // The pieces a scan gives back to from every position pass before failing: as many as
        // one callout leaves unpaid.
        {"given-back-groups",       u"a*" + Times(u"(?:)", 21) + u"(?=b)!", [] { return Repeat(u"a", 4096) + u" "; }},
        {"given-back-boundary",     u"a*" + Times(u"(?:)", 31) + u"\\b!", [] { return Repeat(u"a", 4096) + u" "; }},
        {"given-back-spaces",       u"\\s*" + Times(u"\\s", 40) + u"(?!)", [] { return Repeat(u"\u3000", 4096); }},
        // A class that tests a property and lists many members walks them for an ASCII unit.
        {"negated-mixed-class",     u"[^\\p{Greek}" + WideNegatedClass(300).substr(2) + u"++!",
                                                                       [] { return Repeat(u"a", 4096); }},
        {"given-back-classes",      u"a*" + Times(u"[\\p{Latin}" + ScriptTests(15) + u"]", 40) + u"(?!)",
                                                                       [] { return Repeat(u"a", 4096); }},
        // Classes with members on both sides of U+0100 on titles drawn at random from both sides:
        // the engine tests a unit below U+0100 in a table and any other against the members, and
        // the processor cannot foresee which way each test goes. A scan gives back from every
        // position to groups of alternatives of runs of such tests, each ended by a unit that fails.
        {"mix-class-42x11",         mixed + u"*" + AlternativeRuns(mixed, 11, 42, {u"!", u"x"}),
                                                                       [] { return Mix(u"a\u4E2D", 4096); }},
        {"mix-class-200x13",        mixed + u"*" + AlternativeRuns(mixed, 13, 200, {u"!", u"x"}),
                                                                       [] { return Mix(u"a\u4E2D", 4096); }},
        {"mix-class-5x13",          mixed + u"*" + AlternativeRuns(mixed, 13, 5, {u"!", u"x"}),
                                                                       [] { return Mix(u"a\u4E2D", 4096); }},
        {"mix-not-k-42x11",         u"[^k]*" + AlternativeRuns(u"[^k]", 11, 42, {u"!", u"x"}),
                                                                       [] { return Mix(u"a\u4E2D", 4096); }},
        {"mix-listed-42x11",        u"[a\\u4E2D]*" + AlternativeRuns(u"[a\\u4E2D]", 11, 42, {u"!", u"x"}),
                                                                       [] { return Mix(u"a\u4E2D", 4096); }},
        {"mix-not-space-repeated",  u"(?:[^ \\u3000]+" + AlternativeRuns(u"[^ \\u3000]", 11, 42, {u"!", u"x"}) + u")+",
                                                                       [] { return Mix(u"\u4E2D_", 4096); }},
        {"mix-class-20x40-space",   mixed + u"*" + AlternativeRuns(mixed, 40, 20, {u"\\s"}),
                                                                       [] { return Mix(u"a\u4E2D", 4096); }},
        {"mix-not-k-run-40",        u"[^k]*" + Times(u"[^k]", 40) + u"!",
                                                                       [] { return u"!" + Mix(u"a\u4E2D", 4095); }},
        {"mix-class-lazy-run-40",   mixed + u"*?" + Times(mixed, 40) + u"(?!)",
                                                                       [] { return Mix(u"a\u4E2D", 4096); }},
        {"mix-kelvin-50x40",        u"k*" + AlternativeRuns(u"k", 40, 50, {u"\\s"}),
                                                                       [] { return Mix(u"k\u212A", 4096); }},
        // The same tests on a title of one side, which no switch charges: each costs the engine
        // about 2 to 3 ns however well the processor foresees it.
        {"mix-class-42x12-uniform", mixed + u"*" + AlternativeRuns(mixed, 12, 42, {u"!", u"x"}),
                                                                       [] { return Repeat(u"\u4E2D", 4096); }},
        // A class of a property and members below U+0100 only: the engine looks a unit below
        // U+0100 up in the table of its members and tests any other against the property, and
        // the processor cannot foresee which on a title drawn from both sides.
        {"mix-property-42x15",      u"[a\\p{L}]*" + AlternativeRuns(u"[a\\p{L}]", 15, 42, {u"!", u"x"}),
                                                                       [] { return Mix(u"a\u4E2D", 4096); }},
        // A negated class of `a` and 12 Han characters, none of them U+4E0D: the engine walks the
        // members above U+00FF for every unit of the title, found in none.
        {"member-walk",             memberWalk + u"*+(?!)",         [] { return Repeat(u"\u4E0D", 4096); }},
        {"member-walk-alternatives", u"(?:" + memberWalk + u"*+(?!)|" + memberWalk + u"*+(?!))",
                                                                       [] { return Repeat(u"\u4E0D", 4096); }},
    };
    // clang-format on
    return shapes;
}

namespace {

// `count` different Han characters in a row, each between `before` and `after` (a repetition):
// the engine's check of what may follow each repetition reads on through the optional ones.
std::u16string DistinctRepeats(std::u16string_view before, std::u16string_view after, size_t count) {
    std::u16string text;
    for (size_t k = 0; k < count; ++k) {
        text += before;
        text.push_back(static_cast<char16_t>(0x4E00 + k));
        text += after;
    }
    return text;
}

}  // namespace

std::vector<BuildShape> BuildShapes() {
    const size_t longest = Orvane::Kestrin::Patterns::kLongestPattern;
    return {
        {"deep-after-run", u"\\s*" + Times(u"(", 250) + u"a" + Times(u")", 250)},
        {"deeper-after-run", u"\\s*" + Times(u"(", 10000) + u"a" + Times(u")", 10000)},
        {"open-parens", Times(u"(", longest)},
        {"nested-zero-counts", Times(u"(?:", 250) + Times(u"\\b", 19000) + Times(u"){0}", 250)},
        {"nested-possessive", Times(u"(?:", 250) + Times(u"\\b", 19000) + Times(u")*+", 250)},
        {"boundaries", Times(u"\\b", longest / 2)},
        {"optional-after-run", u"\\s*" + Times(u"a?", (longest - 3) / 2)},
        {"optional-analysed", Times(u"a?", 4096)},
        {"runs-in-alternatives", u"(?:" + Times(u"\\s*|", 3000) + u"\\s*)" + Times(u"a?", 14000)},
        {"empty-groups", Times(u"(?:)", 10000) + u"b"},
        {"distinct-stars", DistinctRepeats(u"", u"*", 10000)},
        {"distinct-class-stars", DistinctRepeats(u"[", u"]*", longest / 4)},
        {"distinct-optional", DistinctRepeats(u"", u"?", longest / 2)},
        {"too-long", Times(u"a", longest + 1)},
    };
}

namespace {

struct CustomRow {
    const CustomShape* shape;
    size_t units;
    std::string refused;  // the error where the pattern was built; empty when it was accepted
    Measurement parse;
    Measurement find;
};

}  // namespace

void RunCustom(const std::vector<std::string>& filter, bool isolate, double timeout, const SweepOptions* sweep) {
    const auto measure = [&](const std::function<Measurement()>& timed) {
        return isolate ? InChild(timed, timeout) : timed();
    };
    std::printf("\n==== Custom patterns ====\n");
    std::printf("%-24s %6s  %-8s %12s  %-8s %12s %12s  %s\n", "shape", "units", "reply", "parse ms", "find", "charge",
                "find ms", "pattern");
    std::vector<CustomRow> rows;
    for (const CustomShape& shape : CustomShapes()) {
        if (&shape != &CustomShapes().front() && !Selected(filter, shape.name)) continue;
        const std::u16string title = shape.title();
        CustomRow row{&shape, title.size(), {}, {}, {}};
        try {
            const Regex pattern(shape.pattern);
            const Kestrin facade([&](Orvane::Kestrin::ParserOptions& o) {
                o.UseDefaultParsers = false;
                o.CustomParsers->push_back(std::make_shared<OnePatternParser>(shape.pattern));
            });
            WarmMetered(pattern);
            for (const auto& parser : facade.Parsers())
                for (const Regex* own : parser->Tables().SinglePatterns) WarmMetered(*own);
            row.parse = measure([&] { return ParseTimed(facade, title); });
            row.find = measure([&] { return ChargeTimed(pattern, title); });
        } catch (const KestrinError& error) {
            row.refused = error.what();
        }
        if (!row.refused.empty()) {
            std::printf("%-24s %6zu  refused: %.200s\n", shape.name, row.units, row.refused.c_str());
        } else {
            std::printf("%-24s %6zu  %-8s %12.3f  %-8s %12llu %12.3f  %s\n", shape.name, row.units,
                        OutcomeName(row.parse.outcome), row.parse.ms, OutcomeName(row.find.outcome),
                        static_cast<unsigned long long>(row.find.charge), row.find.ms,
                        Shortened(shape.pattern, 48).c_str());
        }
        std::fflush(stdout);
        rows.push_back(std::move(row));
    }

    const double reference = rows.empty() || !rows.front().refused.empty() ? -1 : NsPerCharge(rows.front().find);
    Notes notes;
    std::printf(
        "\n==== Custom patterns: Kestrin::Parse through a one-pattern custom parser, and Regex::Find alone in a "
        "metered session (CPU times) ====\n");
    std::printf("%-24s %6s  %-14s %12s  %-14s %12s %12s %10s %9s\n", "shape", "units", "reply", "parse ms", "find",
                "charge", "find ms", "ns/charge", "ratio");
    for (const CustomRow& row : rows) {
        if (!row.refused.empty()) {
            const std::string cell = "refused " + notes.Refer(row.refused);
            std::printf("%-24s %6zu  %-14s %12s  %-14s %12s %12s %10s %9s\n", row.shape->name, row.units, cell.c_str(),
                        "-", "-", "-", "-", "-", "-");
            continue;
        }
        const std::string reply = ReplyCell(row.parse, notes, "result", "null");
        const std::string find = ReplyCell(row.find, notes, "match", "none");
        const auto [ns, ratio] = RatioCells(row.find, reference);
        std::printf("%-24s %6zu  %-14s %12.3f  %-14s %12llu %12.3f %10s %9s\n", row.shape->name, row.units,
                    reply.c_str(), row.parse.ms, find.c_str(), static_cast<unsigned long long>(row.find.charge),
                    row.find.ms, ns.c_str(), ratio.c_str());
    }
    std::printf("(budget %llu; a timeout counts its elapsed time)\n",
                static_cast<unsigned long long>(Orvane::Kestrin::Patterns::Utilities::WorkBudget));
    RunParseShapes(filter, measure, reference, notes);
    if (sweep != nullptr) RunSweep(*sweep, isolate, reference, notes);

    std::printf("\n==== Building custom patterns: Regex and its first metered match (CPU times) ====\n");
    std::printf("%-24s %6s  %-14s %12s\n", "text", "units", "built", "ms");
    for (const BuildShape& shape : BuildShapes()) {
        if (!Selected(filter, shape.name)) continue;
        const Measurement m = measure([&] {
            return Fastest([&](Measurement& one) {
                Reply(one, [&] {
                    const Regex pattern(shape.text);
                    WarmMetered(pattern);
                    return Outcome::Result;
                });
            });
        });
        const std::string cell = ReplyCell(m, notes, "built", "-");
        std::printf("%-24s %6zu  %-14s %12.3f\n", shape.name, shape.text.size(), cell.c_str(), m.ms);
        std::fflush(stdout);
    }
    notes.Print();
}

}  // namespace Orvane::Kestrin::Bench::Hostile
