/*
 * Turns measurements and patterns into table text for the hostile bench. SplitList and Selected
 * read the command line's lists. ReplyCell, ShortReply and RatioCells build a row's cells and pass
 * error messages to one shared Notes. Notes numbers each distinct message once, so cells can cite
 * it and Print can list them after the table. Abbreviated shows a pattern by cutting it into
 * tokens with TokenEnd and folding repeated token runs in Compressed.
 */
#include "hostile/Report.h"

#include <algorithm>

namespace Orvane::Kestrin::Bench::Hostile {

std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> items;
    size_t start = 0;
    // Empty items are dropped: "a,,b," gives a and b, and an empty text gives none. A last item
    // without a comma is still taken, because find's npos is clamped to the size.
    while (start <= text.size()) {
        const size_t comma = std::min(text.find(',', start), text.size());
        if (comma > start) items.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return items;
}

bool Selected(const std::vector<std::string>& filter, const std::string& name) {
    // An empty filter selects every name.
    return filter.empty() || std::find(filter.begin(), filter.end(), name) != filter.end();
}

std::string Shortened(std::u16string_view text, size_t most) {
    if (text.size() <= most) return Text::ToUtf8(text);
    size_t end = most;
    // A high surrogate (D800 to DBFF) as the last kept unit is dropped, so only whole pairs are
    // kept and the text may be one unit short of most.
    if ((text[end - 1] & 0xFC00) == 0xD800) --end;
    return Text::ToUtf8(text.substr(0, end)) + "... (" + std::to_string(text.size()) + " units)";
}

double NsPerCharge(const Measurement& m) {
    if (m.charge == 0 || m.outcome == Outcome::Timeout || m.outcome == Outcome::Crash) return -1;
    // For example, 2 ms over a charge of 1,000,000 gives 2 ns per unit.
    return m.ms * 1e6 / static_cast<double>(m.charge);
}

std::string Utf8Cut(const std::string& text, size_t at, size_t count) {
    const auto inside = [&](size_t k) {
        return k < text.size() && (static_cast<unsigned char>(text[k]) & 0xC0) == 0x80;
    };
    // Both ends only move forward past continuation bytes (10xxxxxx), so a cut that starts inside
    // a character begins at the next one, and the end takes in the rest of its last character.
    size_t begin = at, end = std::min(at + count, text.size());
    while (inside(begin)) ++begin;
    while (inside(end)) ++end;
    return text.substr(begin, end - begin);
}

std::string Notes::Refer(const std::string& message) {
    auto at = std::find(messages_.begin(), messages_.end(), message);
    // A repeated message keeps the number it first got, counting from 1 in order of first use.
    if (at == messages_.end()) at = messages_.insert(messages_.end(), message);
    // Appended piece by piece, as GCC 12 warns wrongly of a literal joined to a text after it
    // (ParserSummary).
    std::string cell = "[";
    cell += std::to_string(at - messages_.begin() + 1);
    cell += "]";
    return cell;
}

void Notes::Print() const {
    for (size_t k = 0; k < messages_.size(); ++k) {
        const std::string& m = messages_[k];
        // Longer messages show their first 200 and last 100 bytes, each moved to whole characters
        // by Utf8Cut.
        if (m.size() <= 300)
            std::printf("[%zu] %s\n", k + 1, m.c_str());
        else
            std::printf("[%zu] %s ... %s\n", k + 1, Utf8Cut(m, 0, 200).c_str(),
                        Utf8Cut(m, m.size() - 100, 100).c_str());
    }
}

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
    // Reached only for a value outside the named outcomes.
    return "?";
}

std::pair<std::string, std::string> RatioCells(const Measurement& m, double reference) {
    const double ns = NsPerCharge(m);
    char nsCell[32] = "-", ratioCell[32] = "-";
    if (ns >= 0) std::snprintf(nsCell, sizeof nsCell, "%.3f", ns);
    // The ratio stays "-" when the reference is not positive.
    if (ns >= 0 && reference > 0) std::snprintf(ratioCell, sizeof ratioCell, "%.2f", ns / reference);
    return {nsCell, ratioCell};
}

std::string ShortReply(const Measurement& m, Notes& notes, const char* match, const char* none) {
    // The spent budget is checked first, so it shows as limit whatever the outcome was.
    if (SpentBudget(m)) return "limit";
    if (m.outcome == Outcome::Error && std::strstr(m.message, "heap limit") != nullptr) return "heap limit";
    return ReplyCell(m, notes, match, none);
}

namespace {

// Where the token of a pattern text that starts at `i` ends: an escape (`\S`, `\p{Han}`, `\u4E2D`),
// a class, a group's opening (`(?:`, `(?<=`, `(?<name>`), a count (`{2,}`), or one unit.
size_t TokenEnd(std::u16string_view text, size_t i) {
    // at gives a null unit past the end, so look-aheads need no bounds checks. past gives the
    // index just after the next c, or the text's end when there is none.
    const auto at = [&](size_t k) { return k < text.size() ? text[k] : u'\0'; };
    const auto past = [&](char16_t c, size_t from) { return std::min(text.find(c, from), text.size() - 1) + 1; };
    switch (text[i]) {
        case u'\\':
            if ((at(i + 1) == u'p' || at(i + 1) == u'P') && at(i + 2) == u'{') return past(u'}', i + 2);
            return std::min(i + (at(i + 1) == u'u' ? 6 : 2), text.size());
        case u'[': {
            // The first unit after [ or [^ belongs to the class even when it is ], and an escaped
            // unit is skipped with its backslash, so []a] is one token.
            size_t k = i + 1 + (at(i + 1) == u'^');
            for (bool first = true; k < text.size() && (first || text[k] != u']'); first = false)
                k += text[k] == u'\\' ? 2 : 1;
            return std::min(k + 1, text.size());
        }
        case u'(':
            // ( alone is one token, (?: three units, (?<= and (?<! four, and a named group runs
            // through its >.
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
        // Only lengths that leave room for two whole copies are tried, up to 512 tokens.
        for (size_t length = 1; length <= 512 && t + 2 * length <= tokens; ++length) {
            const std::u16string_view unit = span(t, length);
            size_t count = 1;
            while (t + (count + 1) * length <= tokens && span(t + count * length, length) == unit) ++count;
            // A quantifier after the last copy binds to that copy alone. For example, \S\S\S\S*
            // counts three copies of \S and gives \S×3\S*.
            if (count > 1 && quantifier(t + count * length)) --count;
            const bool enough = count >= 3 || (count == 2 && unit.size() >= 8);
            // The run covering the most units wins, and the strict comparison keeps the shortest
            // unit on a tie. A unit whose parentheses don't balance is never chosen.
            if (enough && count * unit.size() > bestCount * span(t, bestLength).size() && closed(t, length)) {
                bestLength = length;
                bestCount = count;
            }
        }
        if (bestCount == 0) {
            out += span(t++, 1);
            continue;
        }
        // The unit is compressed again, giving the nested forms.
        const std::u16string unit = Compressed(span(t, bestLength));
        out += (bestLength == 1 ? unit : u"\u00AB" + unit + u"\u00BB") + u"\u00D7" +
               Text::FromUtf8(std::to_string(bestCount));
        t += bestLength * bestCount;
    }
    return out;
}

}  // namespace

std::string Abbreviated(std::u16string_view pattern, size_t most) {
    std::u16string shown = Compressed(pattern);
    // changed compares only the compressed text and is taken before the cut, so a pattern that is
    // only cut gets the dots but no length.
    const bool changed = shown != pattern;
    if (shown.size() > most) shown = shown.substr(0, most) + u"...";
    return Text::ToUtf8(shown) + (changed ? " (" + std::to_string(pattern.size()) + " units)" : "");
}

}  // namespace Orvane::Kestrin::Bench::Hostile
