// Worst-case cost of one parse: long hostile titles built from one real title of each group.
//
//   kestrin_bench_hostile [--lengths=256,257,512,768,1024,1025,2048,4096] [--shapes=NAME,...] [--groups=STEM,...]
//                         [--offset=N] [--timeout=SECONDS] [--huge=UNITS] [--no-huge] [--no-fork]
//                         [--search-length=UNITS] [--list] [--custom] [--no-custom]
//                         [--sweep[=COUNT]] [--mixed=COUNT] [--parses=COUNT] [--seed=N] [--case-limit=SECONDS]
//                         [--worst=N] [--no-sweep]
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
// or a run of one unit. A text the library refuses is left out of its parser and counted. It is
// summarised like the sweep, and the parsers of its five worst ratios are listed whole.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/Errors.h"
#include "core/Kestrin.h"
#include "core/Text.h"
#include "core/patterns/Dialect.h"
#include "core/patterns/Regex.h"
#include "core/patterns/Utilities.h"
#include "support/HostileTitles.h"
#include "support/OnePatternParser.h"
#include "support/PatternMaker.h"
#include "support/TitleFiles.h"

namespace {

using KestrinTest::OnePatternParser;
using KestrinTest::PatternMaker;
using KestrinTest::Piece;
using Orvane::Kestrin::HostileTitles::AlternativeRuns;
using Orvane::Kestrin::HostileTitles::Alternatives;
using Orvane::Kestrin::HostileTitles::ComicatTags;
using Orvane::Kestrin::HostileTitles::kWideClassFirst;
using Orvane::Kestrin::HostileTitles::NestedGroups;
using Orvane::Kestrin::HostileTitles::PartnerRuns;
using Orvane::Kestrin::HostileTitles::RandomMix;
using Orvane::Kestrin::HostileTitles::Repeat;
using Orvane::Kestrin::HostileTitles::ScriptTests;
using Orvane::Kestrin::HostileTitles::Times;
using Orvane::Kestrin::HostileTitles::WideNegatedClass;
using Orvane::Kestrin::Kestrin;
using Orvane::Kestrin::KestrinError;
using Orvane::Kestrin::Patterns::Regex;
using Orvane::Kestrin::Patterns::Session;
namespace Text = Orvane::Kestrin::Text;

// One real title of a group, with the places the shapes are inserted at.
struct GroupTitle {
    std::string stem;  // the data file's name without extension
    std::u16string title;
    std::u16string tag;    // from the start to the first closing bracket, inclusive
    std::u16string words;  // the first run of ordinary words after the tag
    size_t wordsAt = 0;    // where those words start
};

// Where a shape's text goes.
enum class Place { AfterTag, RightAfterTag, AtWords, InEpisode };

struct Shape {
    const char* name;
    const char* description;
    std::function<std::u16string(const GroupTitle&)> unit;  // the text repeated to fill the title
    Place place = Place::AfterTag;
};

bool IsBracket(char16_t c) {
    return c == u'[' || c == u']' || c == u'\u3010' || c == u'\u3011' || c == u'(' || c == u')';
}

GroupTitle Describe(std::string stem, std::u16string title) {
    GroupTitle group{std::move(stem), std::move(title), {}, {}, 0};
    const std::u16string& t = group.title;
    const size_t close = t.find_first_of(u"]\u3011");
    const size_t tagEnd = close == std::u16string::npos ? 0 : close + 1;
    group.tag = t.substr(0, tagEnd);
    // The words: the first segment between brackets after the tag that looks like a series
    // title (three code units or more, with white space or a non-ASCII character, no season
    // marker), up to an episode separator " - "; else the tag's own text (titles without a
    // group tag start with the series title).
    size_t at = tagEnd;
    while (at < t.size()) {
        size_t end = at;
        while (end < t.size() && !IsBracket(t[end])) ++end;
        std::u16string_view segment = Text::Trim(std::u16string_view(t).substr(at, end - at));
        segment = segment.substr(0, segment.find(u" - "));
        const bool wordy =
            std::any_of(segment.begin(), segment.end(), [](char16_t c) { return c >= 0x80 || Text::IsWhiteSpace(c); });
        if (segment.size() >= 3 && wordy && segment.find(u"\u65B0\u756A") == std::u16string_view::npos) {
            group.words = std::u16string(segment);
            group.wordsAt = static_cast<size_t>(segment.data() - t.data());
            break;
        }
        at = end + 1;
    }
    if (group.words.empty() && group.tag.size() > 2) {
        group.words = group.tag.substr(1, group.tag.size() - 2);
        group.wordsAt = 1;
    }
    if (group.words.empty()) {
        group.words = u"words";
        group.wordsAt = std::min(tagEnd + 1, t.size());
    }
    return group;
}

std::u16string Unclosed(const GroupTitle& group) {
    return group.tag.empty() ? std::u16string() : group.tag.substr(0, group.tag.size() - 1);
}

const std::vector<Shape>& Shapes() {
    static const std::vector<Shape> shapes = {
        {"open-lenticular", "a run of \u3010", [](const GroupTitle&) { return std::u16string(u"\u3010"); }},
        {"open-square", "a run of [", [](const GroupTitle&) { return std::u16string(u"["); }},
        {"close-square", "a run of ]", [](const GroupTitle&) { return std::u16string(u"]"); }},
        {"close-lenticular", "a run of \u3011", [](const GroupTitle&) { return std::u16string(u"\u3011"); }},
        {"open-paren", "a run of (", [](const GroupTitle&) { return std::u16string(u"("); }},
        {"lenticular-x", "\u3010x\u3011 repeated", [](const GroupTitle&) { return std::u16string(u"\u3010x\u3011"); }},
        {"empty-square", "[] repeated", [](const GroupTitle&) { return std::u16string(u"[]"); }},
        {"unclosed-tag-amp", "the group tag without its closing bracket, then &, repeated",
         [](const GroupTitle& g) { return Unclosed(g) + u"&"; }},
        {"tag-repeated", "the group tag repeated", [](const GroupTitle& g) { return g.tag; }},
        {"digits", "a run of digits", [](const GroupTitle&) { return std::u16string(u"0123456789"); }},
        {"white-space", "a run of spaces", [](const GroupTitle&) { return std::u16string(u" "); }},
        {"ampersands", "a run of &", [](const GroupTitle&) { return std::u16string(u"&"); }},
        {"own-words", "the title's own words repeated where they stand",
         [](const GroupTitle& g) { return g.words + u" "; }, Place::AtWords},
        {"tag-spaces", "a run of spaces right after the group tag",
         [](const GroupTitle&) { return std::u16string(u" "); }, Place::RightAfterTag},
        {"episode-digits", "a run of digits inside the first number after the title's words",
         [](const GroupTitle&) { return std::u16string(u"0"); }, Place::InEpisode},
    };
    return shapes;
}

// The title `t` with `unit` repeated at `at` until it holds `length` code units.
std::optional<std::u16string> Inserted(const std::u16string& t, size_t at, std::u16string unit, size_t length) {
    if (t.size() >= length) return std::nullopt;
    if (at > 0 && at < t.size() && (t[at] & 0xFC00) == 0xDC00) ++at;  // never split a surrogate pair
    if (unit.empty()) unit = u" ";
    std::u16string padding;
    padding.reserve(length - t.size());
    while (padding.size() < length - t.size()) padding += unit;
    padding.resize(length - t.size());
    if ((padding.back() & 0xFC00) == 0xD800) padding.back() = u' ';
    return t.substr(0, at) + padding + t.substr(at);
}

// The title of `length` code units: the real title with the shape's text inserted.
std::optional<std::u16string> Hostile(const GroupTitle& group, const Shape& shape, size_t offset, size_t length) {
    const std::u16string& t = group.title;
    size_t at = std::min(group.tag.size() + offset, t.size());
    if (shape.place == Place::AtWords) at = group.wordsAt;
    if (shape.place == Place::RightAfterTag) at = group.tag.size();
    if (shape.place == Place::InEpisode) {
        at = t.find_first_of(u"0123456789", group.wordsAt + group.words.size());
        if (at == std::u16string::npos) return std::nullopt;
    }
    return Inserted(t, at, shape.unit(group), length);
}

// The costliest title the search found for one pattern: its text inserted into the real title of
// the pattern's group at one place.
struct Searched {
    std::string label;  // the group's stem, the pattern's list and index
    const GroupTitle* group;
    size_t at;
    std::u16string unit;
    uint64_t work;  // what the pattern alone was charged at the search length
};

// The work of one pattern on one title as its metered form counts it; a failure counts what
// was spent until then.
uint64_t PatternWork(const Regex& pattern, std::u16string_view title) {
    Session session(Session::Tier::Metered, UINT64_MAX);
    try {
        (void)pattern.Find(title, session);
    } catch (const KestrinError&) {
    }
    return session.Spent();
}

// For every pattern of the parser that reads each group's title, the candidate text and place
// that cost it the most at `length` units.
std::vector<Searched> SearchPerPattern(const Kestrin& facade, const std::vector<GroupTitle>& groups, size_t length) {
    std::vector<Searched> found;
    for (const GroupTitle& group : groups) {
        const std::u16string& t = group.title;
        const Orvane::Kestrin::Core::BaseParser* reader = nullptr;
        for (const auto& parser : facade.Parsers()) {
            try {
                if (parser->TryMatch(t).second) {
                    reader = parser.get();
                    break;
                }
            } catch (const KestrinError&) {
            }
        }
        if (reader == nullptr) continue;
        // Candidate texts: brackets and separators, runs inside fields, and partner parts built
        // from the group tag (what the optional `(?:[^\[\]]+&)?` parts rescan).
        const std::u16string inner = group.tag.size() > 2 ? group.tag.substr(1, group.tag.size() - 2) : u"x";
        const std::u16string open = group.tag.empty() ? u"[" : group.tag.substr(0, 1);
        const std::vector<std::u16string> units = {
            u"\u3010", u"[", u"]", u"\u3011", u"(", u"&", u" ", u"0", u"a", u"-", u"][", u" - 0", u"[0]",
            open + inner + u"&", inner + u"&", u"&" + inner, open + u"a&" + inner + u"&" + open + open + open, group.tag};
        // Places: the start, and wherever a field starts or ends.
        std::vector<size_t> places = {0};
        for (size_t k = 0; k < t.size(); ++k)
            if (IsBracket(t[k]) || t[k] == u' ' || t[k] == u'-' || t[k] == u'&') {
                places.push_back(k);
                places.push_back(k + 1);
            }
        std::sort(places.begin(), places.end());
        places.erase(std::unique(places.begin(), places.end()), places.end());
        const auto& tables = reader->Tables();
        const std::vector<std::pair<const char*, const std::vector<const Regex*>*>> lists = {
            {"exclude", &tables.ExcludePatterns}, {"multiple", &tables.MultiplePatterns}, {"single", &tables.SinglePatterns}};
        for (const auto& [list, patterns] : lists) {
            for (size_t k = 0; k < patterns->size(); ++k) {
                Searched best{group.stem + "/" + list + std::to_string(k), &group, 0, u"", 0};
                for (const auto& unit : units)
                    for (size_t at : places) {
                        const auto title = Inserted(t, at, unit, length);
                        if (!title) continue;
                        const uint64_t work = PatternWork(*(*patterns)[k], *title);
                        if (work > best.work) best = {best.label, &group, at, unit, work};
                    }
                if (best.work > 0) found.push_back(best);
            }
        }
    }
    return found;
}

enum class Outcome { Result, Null, Error, Failure, Timeout, Crash };

const char* OutcomeName(Outcome outcome) {
    switch (outcome) {
        case Outcome::Result:
            return "result";
        case Outcome::Null:
            return "null";
        case Outcome::Error:
            return "error";
        case Outcome::Failure:
            return "failure";
        case Outcome::Timeout:
            return "timeout";
        case Outcome::Crash:
            return "crash";
    }
    return "?";
}

struct Measurement {
    double ms = 0;    // CPU time of the parsing thread: what the parse itself costs
    double wall = 0;  // elapsed time of the same run
    Outcome outcome = Outcome::Null;
    char message[160] = {};
    uint64_t charge = 0;  // what a metered session or a whole parse was charged
};

double ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Runs `once` (which sets the outcome of a run in the measurement it is given), at least twice
// when a run takes less than a second, and again while the runs so far took less than 100 ms
// (five runs at most); the fastest run is kept, as the work itself is deterministic and
// whatever else happens (page faults of a fresh child process, a loaded machine) only adds to
// it. Times are CPU times of the running thread, so that other work on the machine inflates
// them as little as possible; the elapsed time of the kept run goes along.
Measurement Fastest(const std::function<void(Measurement&)>& once) {
    Measurement m;
    double total = 0;
    m.ms = -1;
    for (int run = 0; run < 5 && (total < 100 || (run < 2 && total < 1000)); ++run) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = ThreadCpuMs();
        once(m);
        const double cpu = ThreadCpuMs() - cpuStart;
        const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        total += wall;
        if (m.ms < 0 || cpu < m.ms) {
            m.ms = cpu;
            m.wall = wall;
        }
    }
    return m;
}

// The outcome of one call into the library: an error it raises is its reply.
void Reply(Measurement& m, const std::function<Outcome()>& call) {
    try {
        m.outcome = call();
    } catch (const KestrinError& error) {
        m.outcome = Outcome::Error;
        std::snprintf(m.message, sizeof m.message, "%s", error.what());
    } catch (const std::exception& error) {
        m.outcome = Outcome::Failure;
        std::snprintf(m.message, sizeof m.message, "%s", error.what());
    }
}

// Whether the reply is the error of a spent work budget.
bool SpentBudget(const Measurement& m) {
    return m.outcome == Outcome::Error && std::strstr(m.message, "match limit") != nullptr;
}

// Parses the title (see Fastest), keeping what the parse was charged: what its outermost session
// spent (Session::LastSpent), or the whole budget where the parse ran out of it.
Measurement ParseTimed(const Kestrin& facade, const std::u16string& title) {
    return Fastest([&](Measurement& m) {
        Reply(m, [&] { return facade.Parse(title) ? Outcome::Result : Outcome::Null; });
        m.charge = SpentBudget(m) ? Orvane::Kestrin::Patterns::Utilities::WorkBudget : Session::LastSpent();
    });
}

// Searches the title with the pattern alone in a metered session of the usual budget (see
// Fastest), keeping the charge; spending the budget ends the search with the limit error.
Measurement ChargeTimed(const Regex& pattern, const std::u16string& title) {
    return Fastest([&](Measurement& m) {
        Session session(Session::Tier::Metered);
        Reply(m, [&] { return pattern.Find(title, session) ? Outcome::Result : Outcome::Null; });
        m.charge = session.Spent();
    });
}

// `timed` in a forked child, stopped after `timeout` seconds (in this process when no child
// can be made).
Measurement InChild(const std::function<Measurement()>& timed, double timeout) {
    Measurement m;
    int ends[2];
    if (pipe(ends) != 0) return timed();
    std::fflush(stdout);
    const pid_t child = fork();
    if (child < 0) {
        close(ends[0]);
        close(ends[1]);
        return timed();
    }
    if (child == 0) {
        close(ends[0]);
        const Measurement result = timed();
        const ssize_t written = write(ends[1], &result, sizeof result);
        _exit(written == static_cast<ssize_t>(sizeof result) ? 0 : 1);
    }
    close(ends[1]);
    pollfd waiting{ends[0], POLLIN, 0};
    const int ready = poll(&waiting, 1, static_cast<int>(timeout * 1000));
    if (ready <= 0) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        close(ends[0]);
        m.ms = m.wall = timeout * 1000;
        m.outcome = Outcome::Timeout;
        return m;
    }
    const ssize_t got = read(ends[0], &m, sizeof m);
    close(ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (got != static_cast<ssize_t>(sizeof m)) {
        m = Measurement{};
        m.outcome = Outcome::Crash;
        std::snprintf(m.message, sizeof m.message, "child status %d", status);
    }
    return m;
}

// ParseTimed in a forked child.
Measurement ParseInChild(const Kestrin& facade, const std::u16string& title, double timeout) {
    return InChild([&] { return ParseTimed(facade, title); }, timeout);
}

struct Row {
    size_t length;
    std::string shape;
    std::string group;
    Measurement m;
};

std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> items;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t comma = std::min(text.find(',', start), text.size());
        if (comma > start) items.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return items;
}

bool Selected(const std::vector<std::string>& filter, const std::string& name) {
    return filter.empty() || std::find(filter.begin(), filter.end(), name) != filter.end();
}

void PrintSummary(const std::vector<Row>& rows, const std::vector<size_t>& lengths) {
    std::printf("\n==== Worst time per length (Kestrin::Parse, CPU time; a timeout counts its elapsed time) ====\n");
    std::printf("%8s %12s  %-20s %-20s %-8s %7s %7s %9s\n", "length", "worst ms", "shape", "group", "reply", "titles",
                "errors", "timeouts");
    std::map<size_t, const Row*> worst;
    for (const Row& row : rows) {
        const Row*& w = worst[row.length];
        if (!w || row.m.ms > w->m.ms) w = &row;
    }
    for (const auto& [length, w] : worst) {
        size_t count = 0, errors = 0, timeouts = 0;
        for (const Row& row : rows) {
            if (row.length != length) continue;
            ++count;
            errors += row.m.outcome == Outcome::Error || row.m.outcome == Outcome::Failure;
            timeouts += row.m.outcome == Outcome::Timeout;
        }
        std::printf("%8zu %12.3f  %-20s %-20s %-8s %7zu %7zu %9zu\n", length, w->m.ms, w->shape.c_str(),
                    w->group.c_str(), OutcomeName(w->m.outcome), count, errors, timeouts);
    }
    if (worst.count(1024) && worst.count(4096) && worst[1024]->m.ms > 0)
        std::printf("growth of the worst time from 1024 to 4096: x%.2f%s\n", worst[4096]->m.ms / worst[1024]->m.ms,
                    worst[4096]->m.outcome == Outcome::Timeout ? " (at least: a timeout)" : "");

    std::printf("\n==== Worst time per shape (ms; T = timeout, E = an error reply among them) ====\n");
    std::printf("%-20s", "shape");
    for (size_t length : lengths) std::printf(" %14zu", length);
    std::printf("\n");
    std::vector<std::string> shapes;
    for (const Row& row : rows)
        if (std::find(shapes.begin(), shapes.end(), row.shape) == shapes.end()) shapes.push_back(row.shape);
    for (const std::string& shape : shapes) {
        std::printf("%-20s", shape.c_str());
        for (size_t length : lengths) {
            const Row* w = nullptr;
            bool error = false;
            for (const Row& row : rows) {
                if (row.length != length || row.shape != shape) continue;
                error |= row.m.outcome == Outcome::Error;
                if (!w || row.m.ms > w->m.ms) w = &row;
            }
            if (!w) {
                std::printf(" %14s", "-");
                continue;
            }
            char cell[32];
            std::snprintf(cell, sizeof cell, "%.3f%s%s", w->m.ms, w->m.outcome == Outcome::Timeout ? "T" : "",
                          error ? "E" : "");
            std::printf(" %14s", cell);
        }
        std::printf("\n");
    }
}

// ---- The custom section ----

// The sparse class holds this many code points (HostileTitles::WideNegatedClass).
constexpr size_t kSparseCount = 10'000;

// `length` units drawn at random from the two of `units`, half and half, from a fixed seed.
std::u16string Mix(std::u16string_view units, size_t length) {
    return RandomMix(units, 4, length, 20240611);
}

// A custom pattern and the title it is timed on.
struct CustomShape {
    const char* name;
    std::u16string pattern;
    std::function<std::u16string()> title;
};

// The shape "reference" comes first: the others' time per unit of charge is compared with its.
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

// The text's first `most` code units (a surrogate pair kept whole) in UTF-8, with its length
// when it is cut.
std::string Shortened(std::u16string_view text, size_t most) {
    if (text.size() <= most) return Text::ToUtf8(text);
    size_t end = most;
    if ((text[end - 1] & 0xFC00) == 0xD800) --end;
    return Text::ToUtf8(text.substr(0, end)) + "... (" + std::to_string(text.size()) + " units)";
}

// Makes what a pattern compiles on its first metered match (its metered form's machine code),
// so that a child forked afterwards times only the matching. The text is longer than one that
// the pattern's hint alone may rule out, and matches no pattern of CustomShapes.
void WarmMetered(const Regex& pattern) {
    Session session(Session::Tier::Metered);
    try {
        (void)pattern.Find(std::u16string(100, u'\u0001'), session);
    } catch (const KestrinError&) {
    }
}

// Texts that make building a custom pattern long, at the longest text read: nesting after a
// run (whose proof reads ahead), wrappers around a long body at every level, pieces the
// translation expands, runs in many alternatives before a long tail. Each is built, or refused,
// with its first metered match (which makes the machine code).
struct BuildShape {
    const char* name;
    std::u16string text;
};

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

// ---- Whole parses ----

// What a custom parser is made of, as texts: its patterns, its group-name rules (pattern text and
// replacement) and its keywords.
struct ParserData {
    std::vector<std::u16string> single{}, multiple{}, exclude{};
    std::vector<std::pair<std::u16string, std::u16string>> rules{};
    std::vector<std::u16string> languages{}, subtitles{};
    // What the builder of an episode writes besides the shared builder's record: the title
    // rewritten by Regex::ReplaceAll, every `a` by this name (where it is not empty), and the
    // Title made of the title repeated to this many units (where not 0); the facade's conversion.
    std::u16string rewriteName{};
    size_t titleLength = 0;
    Orvane::Kestrin::EnumChineseConvert convert = Orvane::Kestrin::EnumChineseConvert::None;
};

// A custom parser built from ParserData. Every rule is a pattern object of its own, added with
// AddGroupName; a language keyword stands for Sc, a subtitle keyword for Muxed. A text the library
// refuses where it is built is left out and counted.
class DataParser final : public Orvane::Kestrin::Core::BaseParser {
public:
    explicit DataParser(const ParserData& data) {
        ExcludePatterns = Compiled(data.exclude);
        MultiplePatterns = Compiled(data.multiple);
        SinglePatterns = Compiled(data.single);
        for (const auto& [text, replacement] : data.rules) {
            try {
                AddGroupName(std::make_shared<const Regex>(text), replacement);
            } catch (const KestrinError&) {
                ++refused_;
            }
        }
        rewriteName_ = data.rewriteName;
        titleLength_ = data.titleLength;
        for (const auto& keyword : data.languages) LanguageMap.Set(keyword, Orvane::Kestrin::Core::EnumLanguage::Sc);
        for (const auto& keyword : data.subtitles)
            SubtitleTypeMap.Set(keyword, Orvane::Kestrin::Core::EnumSubtitleType::Muxed);
        InitMap();
    }
    std::unique_ptr<Orvane::Kestrin::Models::ParseResult> CreateParsedResultSingle(
        const Orvane::Kestrin::Patterns::Match& match) const override {
        auto result = BaseParser::CreateParsedResultSingle(match);
        if (!rewriteName_.empty()) result->Title = unit_.ReplaceAll(match.Subject(), rewriteName_).substr(0, 8);
        if (titleLength_ != 0) {
            result->Title.clear();
            while (result->Title.size() < titleLength_) result->Title += match.Subject();
            result->Title.resize(titleLength_);
        }
        return result;
    }
    std::u16string_view GroupName() const override { return u"DataParser"; }
    Orvane::Kestrin::Core::EnumGroupType GroupType() const override {
        return Orvane::Kestrin::Core::EnumGroupType::Translation;
    }
    // The texts left out as refused.
    size_t Refused() const { return refused_; }

private:
    std::vector<const Regex*> Compiled(const std::vector<std::u16string>& texts) {
        std::vector<const Regex*> out;
        for (const auto& text : texts) {
            try {
                out.push_back(CompileOwned(text));
            } catch (const KestrinError&) {
                ++refused_;
            }
        }
        return out;
    }
    size_t refused_ = 0;
    Regex unit_{u"a"};
    std::u16string rewriteName_;
    size_t titleLength_ = 0;
};

// A facade of the one data parser, without the built-in parsers, with every pattern the parser
// runs (its own and the shared group-name rules) warmed (WarmMetered), so that a child forked
// afterwards times only the parse. Reports in `refused` the texts left out.
std::shared_ptr<const Kestrin> DataFacade(const ParserData& data, size_t* refused = nullptr) {
    auto parser = std::make_shared<const DataParser>(data);
    if (refused != nullptr) *refused = parser->Refused();
    auto facade = std::make_shared<const Kestrin>([&](Orvane::Kestrin::ParserOptions& o) {
        o.UseDefaultParsers = false;
        o.ChineseConvert = data.convert;
        o.CustomParsers->push_back(parser);
    });
    const auto& tables = parser->Tables();
    for (const auto* list : {&tables.ExcludePatterns, &tables.MultiplePatterns, &tables.SinglePatterns})
        for (const Regex* pattern : *list) WarmMetered(*pattern);
    for (const auto& rule : tables.GroupNameRules) WarmMetered(*rule.Pattern);
    return facade;
}

// The pattern of the whole-parse shapes unless they say otherwise: the title is one bracketed
// group, which the group-name rules rewrite.
constexpr std::u16string_view kGroupOnly = u"^\\[(?<group>[^\\]]+)\\]$";

// The title `[` + `group` repeated to 4,094 units + `]`: 4,096 units.
std::u16string Bracketed(std::u16string_view group) {
    return u"[" + Repeat(group, 4094) + u"]";
}

// `count` rules of the text, each a pattern object of its own, with the one pattern kGroupOnly.
ParserData Rules(size_t count, std::u16string_view text, std::u16string_view replacement) {
    ParserData data{.single = {std::u16string(kGroupOnly)}};
    data.rules.assign(count, {std::u16string(text), std::u16string(replacement)});
    return data;
}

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

// A whole parse and the title it is timed on: a facade of one DataParser.
struct ParseShape {
    const char* name;
    std::function<ParserData()> parser;
    std::function<std::u16string()> title;
};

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

// What a parser of texts holds, for a table: `p` its episode and batch patterns, `x` its
// exclusions, `r` its rules, `k` its keywords (with the longest's length where it is long),
// then its first pattern.
std::string ParserSummary(const ParserData& data) {
    size_t longest = 0;
    for (const auto* list : {&data.languages, &data.subtitles})
        for (const auto& keyword : *list) longest = std::max(longest, keyword.size());
    std::string out = "p" + std::to_string(data.single.size() + data.multiple.size()) + " x" +
                      std::to_string(data.exclude.size()) + " r" + std::to_string(data.rules.size()) + " k" +
                      std::to_string(data.languages.size() + data.subtitles.size());
    if (longest >= 100) out += "(" + std::to_string(longest) + "u)";
    if (!data.rules.empty())
        out += " " + Shortened(data.rules.front().first, 16) + "->" + std::to_string(data.rules.front().second.size()) +
               "u";
    const auto& patterns = data.multiple.empty() ? data.single : data.multiple;
    if (!patterns.empty()) out += " " + Shortened(patterns.front(), 40);
    return out;
}

struct CustomRow {
    const CustomShape* shape;
    size_t units;
    std::string refused;  // the error where the pattern was built; empty when it was accepted
    Measurement parse;
    Measurement find;
};

// Nanoseconds per unit of charge, or a negative number when the search was not charged or did
// not finish.
double NsPerCharge(const Measurement& m) {
    if (m.charge == 0 || m.outcome == Outcome::Timeout || m.outcome == Outcome::Crash) return -1;
    return m.ms * 1e6 / static_cast<double>(m.charge);
}

// The bytes of a UTF-8 text from `at`, `count` of them, both ends moved to whole characters.
std::string Utf8Cut(const std::string& text, size_t at, size_t count) {
    const auto inside = [&](size_t k) {
        return k < text.size() && (static_cast<unsigned char>(text[k]) & 0xC0) == 0x80;
    };
    size_t begin = at, end = std::min(at + count, text.size());
    while (inside(begin)) ++begin;
    while (inside(end)) ++end;
    return text.substr(begin, end - begin);
}

// Error messages, each numbered once, so that the table can refer to them.
class Notes {
public:
    std::string Refer(const std::string& message) {
        auto at = std::find(messages_.begin(), messages_.end(), message);
        if (at == messages_.end()) at = messages_.insert(messages_.end(), message);
        return "[" + std::to_string(at - messages_.begin() + 1) + "]";
    }
    // Each message, its first 200 and last 100 bytes where it is longer (a refused pattern's
    // message quotes the whole pattern before the reason).
    void Print() const {
        for (size_t k = 0; k < messages_.size(); ++k) {
            const std::string& m = messages_[k];
            if (m.size() <= 300)
                std::printf("[%zu] %s\n", k + 1, m.c_str());
            else
                std::printf("[%zu] %s ... %s\n", k + 1, Utf8Cut(m, 0, 200).c_str(),
                            Utf8Cut(m, m.size() - 100, 100).c_str());
        }
    }

private:
    std::vector<std::string> messages_;
};

// A measurement's reply for the table: `match` and `none` name the two answers.
std::string ReplyCell(const Measurement& m, Notes& notes, const char* match, const char* none) {
    switch (m.outcome) {
        case Outcome::Result:
            return match;
        case Outcome::Null:
            return none;
        case Outcome::Error:
        case Outcome::Failure:
        case Outcome::Crash:
            return std::string(OutcomeName(m.outcome)) + " " + notes.Refer(m.message);
        case Outcome::Timeout:
            return "timeout";
    }
    return "?";
}

// The cells of a measurement's time per unit of charge and its ratio to the reference's.
std::pair<std::string, std::string> RatioCells(const Measurement& m, double reference) {
    const double ns = NsPerCharge(m);
    char nsCell[32] = "-", ratioCell[32] = "-";
    if (ns >= 0) std::snprintf(nsCell, sizeof nsCell, "%.3f", ns);
    if (ns >= 0 && reference > 0) std::snprintf(ratioCell, sizeof ratioCell, "%.2f", ns / reference);
    return {nsCell, ratioCell};
}

// A whole parse's reply for a table: the budget spent is "limit", the interpreter's memory limit
// (where the machine code ran out of stack) "heap limit".
std::string ShortReply(const Measurement& m, Notes& notes, const char* match, const char* none) {
    if (SpentBudget(m)) return "limit";
    if (m.outcome == Outcome::Error && std::strstr(m.message, "heap limit") != nullptr) return "heap limit";
    return ReplyCell(m, notes, match, none);
}

// ---- The sweep ----

// The length of the sweep's titles.
constexpr size_t kSweepLength = 4096;

// A kind of title of the sweep: `unit` repeated to kSweepLength units. Their units are those the
// pieces of PatternMaker::GivingBack match or almost match.
struct SweepTitle {
    const char* name;
    std::u16string_view unit;
};

const std::vector<SweepTitle>& SweepTitles() {
    static const std::vector<SweepTitle> titles = {
        {"a", u"a"},
        {"han", u"\u4E2D"},
        {"kelvin", u"\u212A"},
        {"ideographic-space", u"\u3000"},
        {"spaces", u" "},
        {"words", u"aaak "},
        {"han-ideographic", u"\u4E2D\u4E2D\u4E2D\u3000"},
        {"k-kelvin", u"k\u212A"},
        {"mixed", u"a\u4E2Dk\u3000\u212A "},
    };
    return titles;
}

// A kind of title of the mixed cases: kSweepLength units drawn at random from the two of `units`,
// one below U+0100 and one above, the second taking `eighths` of eight places on average
// ("a|han" half and half, "a|han:1/8" one unit in eight a Han character). Their units are those
// of PatternMaker::kMixedUnits.
struct MixedTitle {
    const char* name;
    std::u16string_view units;
    size_t eighths;
};

const std::vector<MixedTitle>& MixedTitles() {
    static const std::vector<MixedTitle> titles = {
        {"a|han", u"a\u4E2D", 4},      {"a|han:1/8", u"a\u4E2D", 1},      {"han|a:1/8", u"\u4E2Da", 1},
        {"k|kelvin", u"k\u212A", 4},   {"k|kelvin:1/8", u"k\u212A", 1},   {"kelvin|k:1/8", u"\u212Ak", 1},
        {"_|han", u"_\u4E2D", 4},      {"_|han:1/8", u"_\u4E2D", 1},      {"han|_:1/8", u"\u4E2D_", 1},
        {"space|ideo", u" \u3000", 4}, {"space|ideo:1/8", u" \u3000", 1}, {"ideo|space:1/8", u"\u3000 ", 1},
    };
    return titles;
}

// One case of the sweep: a pattern and the title it runs on.
struct SweepCase {
    std::string source;     // "fixed", "engine" (the engine tests' generator), "giving-back", "mixed" or "parse"
    std::string titleKind;  // a SweepTitles or MixedTitles name, "own" (texts the pattern matches) or a run
    std::u16string pattern;
    std::u16string title;
    std::string about{};  // a whole-parse case: its parser (ParserSummary), shown instead of the pattern
};

// Shapes found to spend far more than the reference per unit of charge, where the charge leaves
// out much of the runs passed after a callout at the start of an alternative or after a
// quantifier.
std::vector<SweepCase> FixedSweepCases() {
    return {
        {"fixed", "han", u"\\S*(?:" + Alternatives(Times(u"\\S", 16) + u"\\s", 20) + u")",
         Repeat(u"\u4E2D", kSweepLength)},
        {"fixed", "kelvin", u"(?:k*(?:" + Alternatives(Times(u"k", 44) + u"\\W", 50) + u"))+",
         Repeat(u"\u212A", kSweepLength)},
        {"fixed", "han", u"\\S*" + Times(u"\\S", 17) + u"!", Repeat(u"\u4E2D", kSweepLength)},
    };
}

// A random case: one in five a pattern of the engine tests' generator, on a title of its own
// texts or of one kind; the others a scan that gives back before runs of weighted pieces
// (PatternMaker::GivingBack), made for a title of one kind.
SweepCase RandomSweepCase(PatternMaker& maker, std::mt19937& pick) {
    const auto& titles = SweepTitles();
    if (pick() % 5 == 0) {
        const Piece pattern = maker.Pattern();
        if (pick() % 2 == 0) return {"engine", "own", pattern.text, maker.Filling(pattern, kSweepLength)};
        const SweepTitle& title = titles[pick() % titles.size()];
        return {"engine", title.name, pattern.text, Repeat(title.unit, kSweepLength)};
    }
    const SweepTitle& title = titles[pick() % titles.size()];
    return {"giving-back", title.name, maker.GivingBack(title.unit).text, Repeat(title.unit, kSweepLength)};
}

// A mixed case: a scan that gives back before runs of tests of classes with members on both sides
// of U+0100 (PatternMaker::MixedGivingBack), on a title of one mixed kind drawn from the case's
// own seed.
SweepCase MixedSweepCase(PatternMaker& maker, std::mt19937& pick) {
    const MixedTitle& title = MixedTitles()[pick() % MixedTitles().size()];
    return {"mixed", title.name, maker.MixedGivingBack(title.units).text,
            RandomMix(title.units, title.eighths, kSweepLength, pick())};
}

// Where the token of a pattern text that starts at `i` ends: an escape (`\S`, `\p{Han}`, `\u4E2D`),
// a class, a group's opening (`(?:`, `(?<=`, `(?<name>`), a count (`{2,}`), or one unit.
size_t TokenEnd(std::u16string_view text, size_t i) {
    const auto at = [&](size_t k) { return k < text.size() ? text[k] : u'\0'; };
    const auto past = [&](char16_t c, size_t from) { return std::min(text.find(c, from), text.size() - 1) + 1; };
    switch (text[i]) {
        case u'\\':
            if ((at(i + 1) == u'p' || at(i + 1) == u'P') && at(i + 2) == u'{') return past(u'}', i + 2);
            return std::min(i + (at(i + 1) == u'u' ? 6 : 2), text.size());
        case u'[': {
            size_t k = i + 1 + (at(i + 1) == u'^');
            for (bool first = true; k < text.size() && (first || text[k] != u']'); first = false)
                k += text[k] == u'\\' ? 2 : 1;
            return std::min(k + 1, text.size());
        }
        case u'(':
            if (at(i + 1) != u'?') return i + 1;
            if (at(i + 2) != u'<') return std::min(i + 3, text.size());
            if (at(i + 3) == u'=' || at(i + 3) == u'!') return i + 4;
            return past(u'>', i + 3);
        case u'{':
            return past(u'}', i);
        default:
            return i + 1;
    }
}

// The text with every run of three or more copies of a sequence of tokens whose groups are
// closed (or of two copies of eight units or more) written once with its count, a single token
// as `\S×16`, a longer sequence as `«...»×20`, abbreviated alike inside:
// `\S*(?:«\S×16\s|»×19\S×16\s)`. A copy that a quantifier follows is left out of the run.
std::u16string Compressed(std::u16string_view text) {
    std::vector<size_t> starts;
    for (size_t i = 0; i < text.size(); i = TokenEnd(text, i)) starts.push_back(i);
    starts.push_back(text.size());
    const size_t tokens = starts.size() - 1;
    const auto span = [&](size_t first, size_t count) {
        return text.substr(starts[first], starts[first + count] - starts[first]);
    };
    const auto closed = [&](size_t first, size_t count) {
        int depth = 0;
        for (size_t t = first; t < first + count && depth >= 0; ++t) {
            if (text[starts[t]] == u'(') ++depth;
            if (text[starts[t]] == u')') --depth;
        }
        return depth == 0;
    };
    const auto quantifier = [&](size_t t) {
        return t < tokens && std::u16string_view(u"*+?{").find(text[starts[t]]) != std::u16string_view::npos;
    };
    std::u16string out;
    for (size_t t = 0; t < tokens;) {
        size_t bestLength = 0, bestCount = 0;
        for (size_t length = 1; length <= 512 && t + 2 * length <= tokens; ++length) {
            const std::u16string_view unit = span(t, length);
            size_t count = 1;
            while (t + (count + 1) * length <= tokens && span(t + count * length, length) == unit) ++count;
            if (count > 1 && quantifier(t + count * length)) --count;
            const bool enough = count >= 3 || (count == 2 && unit.size() >= 8);
            if (enough && count * unit.size() > bestCount * span(t, bestLength).size() && closed(t, length)) {
                bestLength = length;
                bestCount = count;
            }
        }
        if (bestCount == 0) {
            out += span(t++, 1);
            continue;
        }
        const std::u16string unit = Compressed(span(t, bestLength));
        out += (bestLength == 1 ? unit : u"\u00AB" + unit + u"\u00BB") + u"\u00D7" +
               Text::FromUtf8(std::to_string(bestCount));
        t += bestLength * bestCount;
    }
    return out;
}

// The pattern for a table: compressed, cut after `most` code units, with its length when either
// changed it.
std::string Abbreviated(std::u16string_view pattern, size_t most) {
    std::u16string shown = Compressed(pattern);
    const bool changed = shown != pattern;
    if (shown.size() > most) shown = shown.substr(0, most) + u"...";
    return Text::ToUtf8(shown) + (changed ? " (" + std::to_string(pattern.size()) + " units)" : "");
}

// What the seed of the mixed cases' generators differs from the sweep's seed by.
constexpr uint32_t kMixedSeedFlip = 0x9E3779B9;
// And that of the whole-parse cases' generators.
constexpr uint32_t kParseSeedFlip = 0x85EBCA6B;

// A case's search shorter than this is not ranked: the fixed cost of a search weighs on it.
constexpr double kShortestRankedMs = 1.0;

struct SweepOptions {
    size_t count = 300;   // random cases besides the fixed ones
    size_t mixed = 100;   // mixed cases after those
    size_t parses = 100;  // whole-parse cases, a sweep of their own after those
    uint32_t seed = 20240611;
    double limit = 2;   // seconds: a longer case is reported as over the limit
    size_t worst = 15;  // cases listed at the end
};

// The runs of one unit that fill the fields of whole-parse titles, besides the mixes of
// MixedTitles, and their names ("run:han").
const std::vector<std::pair<const char*, char16_t>>& RunUnits() {
    static const std::vector<std::pair<const char*, char16_t>> units = {
        {"a", u'a'}, {"han", u'\u4E2D'}, {"k", u'k'},        {"kelvin", u'\u212A'},
        {"_", u'_'}, {"space", u' '},    {"ideo", u'\u3000'}};
    return units;
}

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
    static const std::vector<std::u16string_view> items = {u"[^\\]]+",        u"[^\\[\\]]+?", u".+?",       u".+",
                                                           u"[^\\]]*",        u"\\S+",        u"[\\w\\s]+", u"[^k\\]]+",
                                                           u"(?:\\S+\\s*)+?", u"[\\s\\S]+?"};
    return items;
}

// A random whole-parse case: a parser of texts (DataParser) and a title laid out as its patterns
// read it, `[group] title - 12 [lang]` with some fields left out, of 4,096 units or a random length
// from 257, whose fields are filled with a mix of two units on both sides of U+0100 (MixedTitles)
// or a run of one unit (RunUnits). The parser has 1 to 5 patterns (episodes or batches) that read
// the layout, now and then with a field of their own left out or added; 0 to 3 exclusions; often
// group-name rules, up to 40 (see the lists above, and patterns of the engine tests' generator),
// with replacements of up to 200 units; and often keywords, up to 5,000, now and then a few long
// ones that the language text almost holds.
std::pair<SweepCase, ParserData> RandomParseCase(PatternMaker& maker, std::mt19937& pick) {
    const auto below = [&](size_t n) { return static_cast<size_t>(pick() % n); };
    const auto chance = [&](size_t percent) { return below(100) < percent; };
    // The text of the fields.
    std::string kind;
    std::function<std::u16string(size_t)> fill;
    const size_t choice = below(MixedTitles().size() + RunUnits().size());
    if (choice < MixedTitles().size()) {
        const MixedTitle& mix = MixedTitles()[choice];
        kind = mix.name;
        fill = [&mix, seed = static_cast<uint32_t>(pick())](size_t length) mutable {
            return RandomMix(mix.units, mix.eighths, length, seed++);
        };
    } else {
        const auto& [name, unit] = RunUnits()[choice - MixedTitles().size()];
        kind = std::string("run:") + name;
        fill = [unit = unit](size_t length) { return std::u16string(length, unit); };
    }
    const size_t length = chance(50) ? kSweepLength : 257 + below(kSweepLength - 256);

    // The layout: the group, then a title, an episode and a language field where present; the
    // fields share what the brackets and separators leave, in random parts.
    const bool title = chance(70), episode = chance(50), lang = chance(75);
    const size_t fixed = 2 + (title ? 1 : 0) + (episode ? 5 : 0) + (lang ? 3 : 0);
    const size_t groupPart = 1 + below(8), titlePart = title ? 1 + below(8) : 0, langPart = lang ? 1 + below(8) : 0;
    const size_t room = length - fixed, parts = groupPart + titlePart + langPart;
    const size_t titleLength = room * titlePart / parts, langLength = room * langPart / parts;
    std::u16string text = u"[" + fill(room - titleLength - langLength) + u"]";
    if (title) text += u" " + fill(titleLength);
    if (episode) text += u" - 12";
    if (lang) text += u" [" + fill(langLength) + u"]";

    ParserData data;
    const size_t patterns = 1 + below(5);
    for (size_t k = 0; k < patterns; ++k) {
        const auto item = [&] { return std::u16string(FieldItems()[below(FieldItems().size())]); };
        const auto as = [&](bool present) { return chance(85) ? present : !present; };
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
    for (size_t k = below(4); k > 0; --k)
        data.exclude.push_back(chance(25) ? maker.Pattern().text
                                          : std::u16string(exclusions[below(exclusions.size())]));
    if (chance(70)) {
        for (size_t k = 1 + below(40); k > 0; --k) {
            const size_t kind = below(100);
            const auto from = [&](const std::vector<std::u16string_view>& texts) {
                return std::u16string(texts[below(texts.size())]);
            };
            std::u16string rule = kind < 40   ? from(TwoSidedRules())
                                  : kind < 55 ? from(OneSidedRules())
                                  : kind < 80 ? from(EmptyRules())
                                              : maker.Pattern().text;
            data.rules.emplace_back(std::move(rule), fill(chance(10) ? 50 + below(151) : below(11)));
        }
    }
    const size_t keywords = chance(33) ? 0 : chance(50) ? 1 + below(50) : 1 + below(5000);
    for (size_t k = 0; k < keywords; ++k)
        data.languages.push_back(chance(5) ? fill(2 + below(5)) : u"kw" + Text::FromUtf8(std::to_string(k)));
    if (keywords > 0 && chance(25))
        for (size_t k = 1 + below(4); k > 0; --k)
            data.languages.push_back(std::u16string(500 + below(1501), lang ? text[text.size() - 2] : u'a') +
                                     Text::FromUtf8(std::to_string(k)));
    for (size_t k = below(4); k > 0; --k) data.subtitles.push_back(u"sub" + Text::FromUtf8(std::to_string(k)));

    std::u16string shown;
    for (const auto* list : {&data.multiple, &data.single})
        for (const auto& pattern : *list) shown += (shown.empty() ? u"" : u" ; ") + pattern;
    SweepCase c{"parse", kind, std::move(shown), std::move(text), ParserSummary(data)};
    return {std::move(c), std::move(data)};
}

// The reference of the sweeps' ratios: the time per unit of charge of CustomShapes' first shape
// (`\w+!` on 4,096 a), the fastest of its runs so far, as other work on the machine only ever adds
// to a time; and how the sweeps time a case (in a child stopped after three times the limit of a
// case).
class SweepRun {
public:
    SweepRun(const SweepOptions& options, bool isolate, double reference, Notes& notes)
        : options(options),
          notes(notes),
          isolate_(isolate),
          reference_(reference),
          pattern_(CustomShapes().front().pattern),
          title_(CustomShapes().front().title()) {
        WarmMetered(pattern_);
    }
    Measurement Measure(const std::function<Measurement()>& timed) const {
        return isolate_ ? InChild(timed, options.limit * 3) : timed();
    }
    // Times the reference once more.
    void TimeReference() {
        const double ns = NsPerCharge(Measure([&] { return ChargeTimed(pattern_, title_); }));
        if (ns > 0 && (reference_ < 0 || ns < reference_)) reference_ = ns;
    }
    double Reference() const { return reference_; }

    const SweepOptions& options;
    Notes& notes;

private:
    const bool isolate_;
    double reference_;
    const Regex pattern_;
    const std::u16string title_;
};

// Builds case k of a sweep outside the timing and gives what times it; throws KestrinError where
// what it builds is refused.
using PrepareCase = std::function<std::function<Measurement()>(size_t)>;

// How a sweep names itself and its cases' replies, and the sources it gives the worst of.
struct SweepKind {
    const char* name;   // "Sweep"
    const char* reply;  // the heading of the reply's column
    const char* match;  // the replies of an answer and of none
    const char* none;
    std::vector<const char*> sources;
};

// Runs the cases one by one, each built (`prepare`) and timed (in a child), reported as it
// completes (a case refused where built is counted and skipped); then the cases of the worst
// ratios to the reference are timed once more, each right after the reference, keeping the
// faster of their two runs; then come the --worst worst cases, the worst ratio, the worst of each
// source and the worst time. The reference is timed again every 25 cases. Gives the ranked cases,
// worst first.
std::vector<size_t> RankCases(SweepRun& run, const SweepKind& kind, const std::vector<SweepCase>& cases,
                              const PrepareCase& prepare) {
    const auto started = std::chrono::steady_clock::now();
    const SweepOptions& options = run.options;
    Notes& notes = run.notes;
    const auto shown = [&](size_t k, size_t most) {
        return cases[k].about.empty() ? Abbreviated(cases[k].pattern, most) : cases[k].about;
    };
    std::printf("%5s  %-11s %-17s %-14s %12s %10s %9s %7s  %s\n", "case", "source", "title", kind.reply, "charge", "ms",
                "ns/unit", "ratio", cases.empty() || cases.front().about.empty() ? "pattern" : "parser");

    struct SweepRow {
        size_t index;
        Measurement m;
        double ns = -1;     // per unit of charge; negative where it is not known
        bool slow = false;  // longer than the limit of a case
    };
    const auto replyOf = [&](const SweepRow& row) {
        const std::string reply = ShortReply(row.m, notes, kind.match, kind.none);
        return row.slow ? reply + " (slow)" : reply;
    };
    const auto ratio = [&](const SweepRow& row) {
        return row.ns >= 0 && run.Reference() > 0 ? row.ns / run.Reference() : -1;
    };
    const auto ranked = [&](const SweepRow& row) { return ratio(row) >= 0 && row.m.ms >= kShortestRankedMs; };
    std::vector<SweepRow> rows;
    size_t refused = 0;
    for (size_t k = 0; k < cases.size(); ++k) {
        const SweepCase& c = cases[k];
        if (k > 0 && k % 25 == 0) run.TimeReference();
        std::function<Measurement()> timed;
        try {
            timed = prepare(k);
        } catch (const KestrinError& error) {
            ++refused;
            std::printf("%5zu  %-11s %-17s refused %s  %s\n", k, c.source.c_str(), c.titleKind.c_str(),
                        notes.Refer(error.what()).c_str(), shown(k, 60).c_str());
            std::fflush(stdout);
            continue;
        }
        SweepRow row{k, run.Measure(timed)};
        row.ns = NsPerCharge(row.m);
        row.slow = row.m.outcome == Outcome::Timeout || row.m.ms > options.limit * 1000;
        const auto [ns, ratioCell] = RatioCells(row.m, run.Reference());
        std::printf("%5zu  %-11s %-17s %-14s %12llu %10.3f %9s %7s  %s\n", k, c.source.c_str(), c.titleKind.c_str(),
                    replyOf(row).c_str(), static_cast<unsigned long long>(row.m.charge), row.m.ms, ns.c_str(),
                    ratioCell.c_str(), shown(k, 60).c_str());
        std::fflush(stdout);
        rows.push_back(std::move(row));
    }

    // The cases of the worst ratios, twice as many as are listed, are timed again, each right
    // after the reference.
    std::vector<SweepRow*> order;
    for (SweepRow& row : rows)
        if (ranked(row)) order.push_back(&row);
    const auto byRatio = [&](const SweepRow* a, const SweepRow* b) { return a->ns > b->ns; };
    std::sort(order.begin(), order.end(), byRatio);
    const size_t again = std::min(order.size(), 2 * options.worst);
    for (size_t k = 0; k < again; ++k) {
        SweepRow& row = *order[k];
        run.TimeReference();
        const Measurement second = run.Measure(prepare(row.index));
        const double ns = NsPerCharge(second);
        if (ns >= 0 && ns < row.ns) {
            row.m = second;
            row.ns = ns;
        }
    }
    std::sort(order.begin(), order.end(), byRatio);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    std::printf(
        "\n==== %s: the %zu worst ratios to the reference's time per unit of charge (%.3f ns, its fastest run; "
        "the %zu worst cases timed twice, the faster run kept) ====\n",
        kind.name, std::min(options.worst, order.size()), run.Reference(), again);
    std::printf("%5s  %-17s %-14s %10s %12s %9s %7s  %s\n", "case", "title", kind.reply, "ms", "charge", "ns/unit",
                "ratio", cases.empty() || cases.front().about.empty() ? "pattern" : "parser");
    for (size_t k = 0; k < order.size() && k < options.worst; ++k) {
        const SweepRow& row = *order[k];
        std::printf("%5zu  %-17s %-14s %10.3f %12llu %9.3f %7.2f  %s\n", row.index, cases[row.index].titleKind.c_str(),
                    replyOf(row).c_str(), row.m.ms, static_cast<unsigned long long>(row.m.charge), row.ns, ratio(row),
                    shown(row.index, 90).c_str());
    }
    if (!order.empty())
        std::printf("worst ratio: %.2f (case %zu, %s, on %s)\n", ratio(*order.front()), order.front()->index,
                    cases[order.front()->index].source.c_str(), cases[order.front()->index].titleKind.c_str());
    for (const char* source : kind.sources) {
        const auto worst = std::find_if(order.begin(), order.end(),
                                        [&](const SweepRow* row) { return cases[row->index].source == source; });
        if (worst != order.end())
            std::printf("worst ratio of %-11s %.2f (case %zu, on %s): %s\n", source, ratio(**worst), (*worst)->index,
                        cases[(*worst)->index].titleKind.c_str(), shown((*worst)->index, 90).c_str());
    }
    const auto longest = std::max_element(rows.begin(), rows.end(),
                                          [](const SweepRow& a, const SweepRow& b) { return a.m.ms < b.m.ms; });
    if (longest != rows.end())
        std::printf("worst time: %.3f ms (case %zu, %s, on %s, %s, charge %llu): %s\n", longest->m.ms, longest->index,
                    cases[longest->index].source.c_str(), cases[longest->index].titleKind.c_str(),
                    replyOf(*longest).c_str(), static_cast<unsigned long long>(longest->m.charge),
                    shown(longest->index, 90).c_str());
    size_t slow = 0;
    for (const SweepRow& row : rows) {
        if (!row.slow) continue;
        std::printf("over the limit: case %zu, %s, %.3f ms\n", row.index, replyOf(row).c_str(), row.m.ms);
        ++slow;
    }
    std::printf(
        "%zu cases: %zu refused where built, %zu over the limit of %.1f s, %zu not ranked (shorter than %.1f ms or "
        "not charged); the sweep took %.1f s\n",
        cases.size(), refused, slow, options.limit, rows.size() - order.size(), kShortestRankedMs, seconds);
    std::vector<size_t> worstFirst;
    for (const SweepRow* row : order) worstFirst.push_back(row->index);
    return worstFirst;
}

// The whole-parse sweep: `parses` random cases (RandomParseCase) from generators of their own, so
// that the other cases of a seed stay what they were; each parser's facade is built outside the
// timing (DataFacade), then Kestrin::Parse is timed with the charge of the whole parse. After the
// summary, the parsers of the five worst ratios are listed whole.
void RunParseSweep(SweepRun& run) {
    const SweepOptions& options = run.options;
    PatternMaker maker(options.seed ^ kParseSeedFlip);
    std::mt19937 pick(options.seed ^ kParseSeedFlip);
    std::vector<SweepCase> cases;
    std::vector<ParserData> parsers;
    for (size_t k = 0; k < options.parses; ++k) {
        auto [c, data] = RandomParseCase(maker, pick);
        cases.push_back(std::move(c));
        parsers.push_back(std::move(data));
    }
    run.TimeReference();
    std::printf(
        "\n==== Whole-parse sweep: %zu random custom parsers (seed %u), each the one parser of a facade, "
        "Kestrin::Parse on a title of 257 to %zu units (CPU times) ====\n",
        options.parses, options.seed, kSweepLength);
    std::printf(
        "reference (\\w+! on %zu a): %.3f ns per unit of charge so far; the parser: p patterns, x "
        "exclusions, r rules, k keywords (the longest's length), the first rule and its replacement's "
        "length, the first pattern\n",
        kSweepLength, run.Reference());
    std::vector<size_t> refused(cases.size(), 0);
    const auto worst =
        RankCases(run, {"Whole-parse sweep", "parse", "result", "null", {"parse"}}, cases, [&](size_t k) {
            auto facade = DataFacade(parsers[k], &refused[k]);
            const std::u16string* title = &cases[k].title;
            return std::function<Measurement()>([facade, title] { return ParseTimed(*facade, *title); });
        });
    size_t texts = 0, withRefused = 0;
    for (size_t n : refused) {
        texts += n;
        withRefused += n > 0;
    }
    std::printf("%zu texts of patterns and rules refused where built and left out, in %zu cases\n", texts, withRefused);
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
    }
}

// The sweep: the fixed cases, then `count` random ones and `mixed` mixed ones from the seed, each
// run alone with Regex::Find in a metered session of the usual budget on its title (ChargeTimed),
// ranked by RankCases; the ratios are taken to the reference's fastest run, that of the custom
// section (`reference`, where it is not negative) or one more run before the sweep. Then the
// whole-parse sweep (RunParseSweep), where `parses` is not 0.
void RunSweep(const SweepOptions& options, bool isolate, double reference, Notes& notes) {
    SweepRun run(options, isolate, reference, notes);
    run.TimeReference();
    std::printf(
        "\n==== Sweep: %zu fixed, %zu random and %zu mixed patterns (seed %u), each run alone with Regex::Find in "
        "a metered session on a %zu-unit title (CPU times) ====\n",
        FixedSweepCases().size(), options.count, options.mixed, options.seed, kSweepLength);
    std::printf("reference (\\w+! on %zu a): %.3f ns per unit of charge so far\n", kSweepLength, run.Reference());

    std::vector<SweepCase> cases = FixedSweepCases();
    PatternMaker maker(options.seed);
    std::mt19937 pick(options.seed);
    for (size_t k = 0; k < options.count; ++k) cases.push_back(RandomSweepCase(maker, pick));
    // The mixed cases draw from generators of their own, so that the other cases of a seed stay
    // what they were before there were mixed ones.
    PatternMaker mixedMaker(options.seed ^ kMixedSeedFlip);
    std::mt19937 mixedPick(options.seed ^ kMixedSeedFlip);
    for (size_t k = 0; k < options.mixed; ++k) cases.push_back(MixedSweepCase(mixedMaker, mixedPick));

    RankCases(run, {"Sweep", "find", "match", "none", {"fixed", "engine", "giving-back", "mixed"}}, cases,
              [&](size_t k) {
                  auto pattern = std::make_shared<const Regex>(cases[k].pattern);
                  WarmMetered(*pattern);
                  const std::u16string* title = &cases[k].title;
                  return std::function<Measurement()>([pattern, title] { return ChargeTimed(*pattern, *title); });
              });
    if (options.parses > 0) RunParseSweep(run);
}

// The whole-parse shapes (ParseShapes): each parser's facade is built, then Kestrin::Parse is
// timed (by `measure`) with the charge of the whole parse.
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

// The custom section; the sweep runs between the custom patterns and the building of patterns
// where `sweep` is given.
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

}  // namespace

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
        std::printf("  %-20s %s\n  %-20s %s\n  %-20s %s\n", "partner-runs", "the DMG partner runs, one title per length",
                    "comicat-tags", "Comicat tags then [] pairs, one title per length", "searched",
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
