/*
 * Turns real titles into long hostile ones and finds where padding costs a parser the most.
 * Describe splits a title into its group tag and its series words and records where they stand.
 * Shapes names a repeated unit and a place. Hostile and Inserted pad a title to a length with that
 * unit there. SearchPerPattern tries many units at every field boundary against each pattern of
 * the parser that reads the title, keeping the insertion with the most metered work. PrintSummary
 * prints the worst time per length and per shape.
 */
#include "hostile/RealTitles.h"

#include <algorithm>
#include <map>

namespace Orvane::Kestrin::Bench::Hostile {

namespace {

bool IsBracket(char16_t c) {
    return c == u'[' || c == u']' || c == u'\u3010' || c == u'\u3011' || c == u'(' || c == u')';
}

}  // namespace

GroupTitle Describe(std::string stem, std::u16string title) {
    GroupTitle group{std::move(stem), std::move(title), {}, {}, 0};
    const std::u16string& t = group.title;
    // The tag ends at the first `]` or U+3011 anywhere in the title: "[Grp] Show - 01" gives tag
    // "[Grp]". With neither bracket, tagEnd is 0 and the tag is empty.
    const size_t close = t.find_first_of(u"]\u3011");
    const size_t tagEnd = close == std::u16string::npos ? 0 : close + 1;
    group.tag = t.substr(0, tagEnd);
    // The words: the first segment between brackets after the tag that looks like a series
    // title (three code units or more, with white space or a non-ASCII character, no season
    // marker), up to an episode separator " - "; else the tag's own text (titles without a
    // group tag start with the series title).
    size_t at = tagEnd;
    // Each pass reads one segment up to the next bracket; `at = end + 1` steps past that bracket.
    while (at < t.size()) {
        size_t end = at;
        while (end < t.size() && !IsBracket(t[end])) ++end;
        std::u16string_view segment = Text::Trim(std::u16string_view(t).substr(at, end - at));
        // When there is no " - ", find gives npos and the whole segment is kept.
        segment = segment.substr(0, segment.find(u" - "));
        // A segment counts when it has a space or a unit of 0x80 or above; "Show Name" does,
        // "1080p" does not.
        const bool wordy =
            std::any_of(segment.begin(), segment.end(), [](char16_t c) { return c >= 0x80 || Text::IsWhiteSpace(c); });
        // Segments holding the two-unit marker are skipped even when they qualify otherwise.
        if (segment.size() >= 3 && wordy && segment.find(u"\u65B0\u756A") == std::u16string_view::npos) {
            group.words = std::u16string(segment);
            // `wordsAt` is the segment's offset in the title, taken from the views' pointers.
            group.wordsAt = static_cast<size_t>(segment.data() - t.data());
            break;
        }
        at = end + 1;
    }
    // First fallback: the tag's inner text, e.g. "[Grp]" gives "Grp" at 1. A tag of two units or
    // fewer gives nothing.
    if (group.words.empty() && group.tag.size() > 2) {
        group.words = group.tag.substr(1, group.tag.size() - 2);
        group.wordsAt = 1;
    }
    // Last fallback: placeholder words just past the tag, clamped to the title's end.
    if (group.words.empty()) {
        group.words = u"words";
        group.wordsAt = std::min(tagEnd + 1, t.size());
    }
    return group;
}

namespace {

// Unclosed gives the tag without its last unit, "[Grp]" giving "[Grp", or an empty text when there
// is no tag.
std::u16string Unclosed(const GroupTitle& group) {
    return group.tag.empty() ? std::u16string() : group.tag.substr(0, group.tag.size() - 1);
}

}  // namespace

// Shapes given no place are inserted at the offset after the tag that Hostile receives.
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

// Gives no title when t already has `length` units. Otherwise exactly length − t.size() units are
// inserted: the unit repeated, then cut; e.g. 5 units of "[]" give "[][][".
std::optional<std::u16string> Inserted(const std::u16string& t, size_t at, std::u16string unit, size_t length) {
    if (t.size() >= length) return std::nullopt;
    if (at > 0 && at < t.size() && (t[at] & 0xFC00) == 0xDC00) ++at;  // never split a surrogate pair
    // An empty unit would leave the padding loop unable to grow, so a space is used.
    if (unit.empty()) unit = u" ";
    std::u16string padding;
    padding.reserve(length - t.size());
    while (padding.size() < length - t.size()) padding += unit;
    padding.resize(length - t.size());
    // When the cut leaves a lone high surrogate at the end, it is replaced by a space.
    if ((padding.back() & 0xFC00) == 0xD800) padding.back() = u' ';
    return t.substr(0, at) + padding + t.substr(at);
}

std::optional<std::u16string> Hostile(const GroupTitle& group, const Shape& shape, size_t offset, size_t length) {
    const std::u16string& t = group.title;
    // An offset past the title's end puts the padding at the end.
    size_t at = std::min(group.tag.size() + offset, t.size());
    if (shape.place == Place::AtWords) at = group.wordsAt;
    if (shape.place == Place::RightAfterTag) at = group.tag.size();
    if (shape.place == Place::InEpisode) {
        // The first digit after the words is used; a title without one gives no hostile title.
        at = t.find_first_of(u"0123456789", group.wordsAt + group.words.size());
        if (at == std::u16string::npos) return std::nullopt;
    }
    return Inserted(t, at, shape.unit(group), length);
}

namespace {

// The work of one pattern on one title as its metered form counts it; a failure counts what
// was spent until then.
uint64_t PatternWork(const Regex& pattern, std::u16string_view title) {
    // The session's budget is UINT64_MAX, so the search runs until it ends or fails; Spent() is
    // read either way.
    Session session(Session::Tier::Metered, UINT64_MAX);
    try {
        (void)pattern.Find(title, session);
    } catch (const KestrinError&) {
    }
    return session.Spent();
}

}  // namespace

std::vector<Searched> SearchPerPattern(const Kestrin& facade, const std::vector<GroupTitle>& groups, size_t length) {
    std::vector<Searched> found;
    for (const GroupTitle& group : groups) {
        const std::u16string& t = group.title;
        const Orvane::Kestrin::Core::BaseParser* reader = nullptr;
        // The first parser whose TryMatch succeeds on the unpadded title reads it; parsers that
        // throw are passed over, and titles no parser reads are left out.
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
        const std::vector<std::u16string> units = {u"\u3010",
                                                   u"[",
                                                   u"]",
                                                   u"\u3011",
                                                   u"(",
                                                   u"&",
                                                   u" ",
                                                   u"0",
                                                   u"a",
                                                   u"-",
                                                   u"][",
                                                   u" - 0",
                                                   u"[0]",
                                                   open + inner + u"&",
                                                   inner + u"&",
                                                   u"&" + inner,
                                                   open + u"a&" + inner + u"&" + open + open + open,
                                                   group.tag};
        // Places: the start, and wherever a field starts or ends.
        std::vector<size_t> places = {0};
        // Each bracket, space, `-` or `&` adds the places before and after it. Sorting and
        // removing duplicates then turns "a b" into {0, 1, 2}.
        for (size_t k = 0; k < t.size(); ++k)
            if (IsBracket(t[k]) || t[k] == u' ' || t[k] == u'-' || t[k] == u'&') {
                places.push_back(k);
                places.push_back(k + 1);
            }
        std::sort(places.begin(), places.end());
        places.erase(std::unique(places.begin(), places.end()), places.end());
        const auto& tables = reader->Tables();
        const std::vector<std::pair<const char*, const std::vector<const Regex*>*>> lists = {
            {"exclude", &tables.ExcludePatterns},
            {"multiple", &tables.MultiplePatterns},
            {"single", &tables.SinglePatterns}};
        for (const auto& [list, patterns] : lists) {
            for (size_t k = 0; k < patterns->size(); ++k) {
                // The label reads like "stem/single0". A later insertion replaces the best only
                // with strictly more work, so ties keep the first found.
                Searched best{group.stem + "/" + list + std::to_string(k), &group, 0, u"", 0};
                for (const auto& unit : units)
                    for (size_t at : places) {
                        const auto title = Inserted(t, at, unit, length);
                        if (!title) continue;
                        const uint64_t work = PatternWork(*(*patterns)[k], *title);
                        if (work > best.work) best = {best.label, &group, at, unit, work};
                    }
                // Patterns that did no counted work on any insertion are left out.
                if (best.work > 0) found.push_back(best);
            }
        }
    }
    return found;
}

void PrintSummary(const std::vector<Row>& rows, const std::vector<size_t>& lengths) {
    std::printf("\n==== Worst time per length (Kestrin::Parse, CPU time; a timeout counts its elapsed time) ====\n");
    std::printf("%8s %12s  %-20s %-20s %-8s %7s %7s %9s\n", "length", "worst ms", "shape", "group", "reply", "titles",
                "errors", "timeouts");
    std::map<size_t, const Row*> worst;
    for (const Row& row : rows) {
        // The map orders lengths ascending and keeps each length's slowest row.
        const Row*& w = worst[row.length];
        if (!w || row.m.ms > w->m.ms) w = &row;
    }
    for (const auto& [length, w] : worst) {
        size_t count = 0, errors = 0, timeouts = 0;
        for (const Row& row : rows) {
            if (row.length != length) continue;
            ++count;
            // Both Error and Failure count as errors here, while the per-shape table marks only
            // Error.
            errors += row.m.outcome == Outcome::Error || row.m.outcome == Outcome::Failure;
            timeouts += row.m.outcome == Outcome::Timeout;
        }
        std::printf("%8zu %12.3f  %-20s %-20s %-8s %7zu %7zu %9zu\n", length, w->m.ms, w->shape.c_str(),
                    w->group.c_str(), OutcomeName(w->m.outcome), count, errors, timeouts);
    }
    // Growth is printed only when both lengths were run and the 1,024 worst is above zero, so the
    // division is defined.
    if (worst.count(1024) && worst.count(4096) && worst[1024]->m.ms > 0)
        std::printf("growth of the worst time from 1024 to 4096: x%.2f%s\n", worst[4096]->m.ms / worst[1024]->m.ms,
                    worst[4096]->m.outcome == Outcome::Timeout ? " (at least: a timeout)" : "");

    std::printf("\n==== Worst time per shape (ms; T = timeout, E = an error reply among them) ====\n");
    std::printf("%-20s", "shape");
    for (size_t length : lengths) std::printf(" %14zu", length);
    std::printf("\n");
    std::vector<std::string> shapes;
    // Shapes are listed in the order they first appear in the rows.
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
            // A length with no row of the shape gets "-".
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

}  // namespace Orvane::Kestrin::Bench::Hostile
