#define PCRE2_CODE_UNIT_WIDTH 16
#include "core/patterns/Metering.h"

#include <pcre2.h>

#include <algorithm>
#include <new>
#include <vector>

#include "core/Text.h"
#include "core/patterns/DialectReader.h"
#include "core/patterns/Utilities.h"

namespace Orvane::Kestrin::Patterns {
namespace {

// What an ASCII unit costs a class that mixes property tests with members above U+00FF: the
// engine looks the unit up in the class's bitmap, and where that fails walks the members and
// tests the properties (measured, about 1 to 4.6 ns per unit, where a plain class costs 0.4 to
// 1 ns). It covers the walk of up to kMixedMembersUncharged members outside ASCII too: twelve
// members and a property cost about 4.5 ns a unit, ASCII or not.
constexpr uint32_t kMixedClassCost = 4;
constexpr uint32_t kMixedMembersUncharged = 12;
// Members above U+00FF walked per unit of charge, for a unit outside ASCII, in a class of more
// than kMembersUncharged of them (and no property tests). The machine code compares a unit
// inside the members' range with each member in turn, a few at a time, whether it is one of
// them or not. Measured with machine code on one pinned core, a unit costs 0.3 ns with one
// member, 0.85 with two, 1.1 with three, 1.4 with four or five, 2.2 with six, 2.5 with seven
// (white space on U+3000), 2.9 with eight or nine, 3.8 with ten, 4.1 with eleven, 4.3 with
// twelve and 4.4 with thirteen (a range as one member), where a unit of charge of a scan
// stands for about 1 to 1.1 ns (`\w+!` on 4096 × a); the interpreter spends about twice as
// long. A class of more than eight members spends 0.7 to 1 ns per unit of its charge. A class of
// at most eight is charged as any other scan, at most about 2.9 ns a unit: white space outside
// ASCII (seven members) in the title fields of real layouts then costs no more of the budget
// than spaces do, which padded titles of thousands of U+3000 need, and no class of the library's
// own patterns (white space with a range of ideographs has eight) is charged more than it was.
constexpr uint32_t kMembersPerCharge = 3;
constexpr uint32_t kMembersUncharged = 8;
// Property tests of a class made per unit of charge. The engine tests a unit against a class's
// properties one by one until one holds (a unit below U+0100 too, unless the class lists it).
// Measured with machine code, a general category costs about 0.3 ns a unit, and a script,
// whose test also looks at the script extensions, 0.6 to 0.75 ns: it counts as two tests, as
// does any other property. A class of at most kTestsUncharged tests (the word class has four
// general categories) is charged as any other scan.
constexpr uint32_t kTestsPerCharge = 3;
constexpr uint32_t kTestsUncharged = 4;
// Capturing groups whose capture a callout copies per unit of charge (with machine code each
// costs about 0.7 ns a callout), beyond kCapturesUncharged: a callout of a pattern with few
// of them costs 10 to 20 ns.
constexpr uint64_t kCapturesPerCharge = 1;
constexpr uint64_t kCapturesUncharged = 16;
// Capturing groups whose capture a frame of the interpreter copies per unit of charge, beyond
// kCapturesUncharged. Measured without machine code (one pinned core, frames already grown), a
// capturing group's opening in a run of them costs about 12 ns in a pattern of 20 groups, 24 ns
// with 100, 97 ns with 400 and 290 ns with 1,000 (about 0.25 to 0.3 ns a group), and an
// alternative, an optional group or a look-ahead about as much; a unit of charge stands for
// about 4.1 to 4.5 ns of the interpreter's work (`\w+!` on 4096 × a): one unit per sixteen
// groups is about what the copy costs. The machine code copies no frame there (a group's
// opening costs it about 1 ns) and is overcharged.
constexpr uint64_t kFrameCapturesPerCharge = 16;

// The tests a property of a class stands for (kTestsPerCharge): one for a general category (a
// name of one or two letters, or L&), two for any other.
uint32_t PropertyTests(std::u16string_view name) {
    if (!name.empty() && name.front() == u'^') name.remove_prefix(1);  // \p{^Lu} is \P{Lu}
    const bool letters = std::all_of(name.begin(), name.end(), [](char16_t c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    });
    return (letters && !name.empty() && name.size() <= 2) || name == u"L&" ? 1 : 2;
}

// One member of a translated class at `k` (a code unit or an escape as the translation writes
// them): its value, or none for a property (\p{..}, \P{..}), whose tests are added to `tests`.
bool ClassMember(std::u16string_view t, size_t& k, char16_t& value, uint32_t& tests) {
    if (t[k] != u'\\' || k + 1 >= t.size()) {
        value = t[k++];
        return true;
    }
    const char16_t e = t[k + 1];
    if (e == u'p' || e == u'P') {
        const size_t close = std::min(t.find(u'}', k), t.size());
        if (k + 3 < close) tests += PropertyTests(t.substr(k + 3, close - k - 3));
        k = close == t.size() ? close : close + 1;
        return false;
    }
    if (e == u'x' && k + 2 < t.size() && t[k + 2] == u'{') {
        uint32_t v = 0;
        k += 3;
        while (k < t.size() && t[k] != u'}') v = v * 16 + static_cast<uint32_t>(std::max(0, Text::HexValue(t[k++])));
        ++k;
        value = static_cast<char16_t>(v);
        return true;
    }
    k += 2;
    const int simple = DialectReader::SimpleEscape(e);  // \t, \r or an escaped character
    value = static_cast<char16_t>(simple < 0 ? e : simple);
    return true;
}

// What one item of a translated text tests a unit against: its property tests and, for a
// class, its members above U+00FF (units or ranges).
struct ItemTests {
    bool inClass = false;
    bool below100 = false;  // a member below U+0100
    uint32_t tests = 0, listed = 0;
};

ItemTests ReadItem(std::u16string_view t) {
    ItemTests read;
    if (t.empty()) return read;
    char16_t lo = 0;
    if (t.front() != u'[') {
        // A property on its own, a character or any character.
        size_t k = 0;
        ClassMember(t, k, lo, read.tests);
        return read;
    }
    read.inClass = true;
    size_t k = 1;
    if (k < t.size() && t[k] == u'^') ++k;  // negated, it tests the same members
    while (k < t.size() && t[k] != u']') {
        if (!ClassMember(t, k, lo, read.tests)) continue;
        char16_t hi = lo;
        if (k + 1 < t.size() && t[k] == u'-' && t[k + 1] != u']') {
            ++k;
            ClassMember(t, k, hi, read.tests);
        }
        if (hi > 0xFF) ++read.listed;
        if (lo <= 0xFF) read.below100 = true;
    }
    return read;
}

// What a scan of the class charges per unit outside ASCII for walking its members above U+00FF.
uint32_t WalkCharge(const ItemTests& read) {
    const uint32_t uncharged = read.tests > 0 ? kMixedMembersUncharged : kMembersUncharged;
    return read.listed > uncharged ? read.listed / kMembersPerCharge : 0;
}

ScanCost CostOf(const ItemTests& read) {
    if (!read.inClass) return {};  // a character, any character or a property
    ScanCost cost;
    const uint32_t members = WalkCharge(read);
    cost.ascii = (read.tests > 0 && read.listed > 0 ? kMixedClassCost : 1) +
                 (read.tests > kTestsUncharged ? read.tests / kTestsPerCharge : 0);
    cost.other = cost.ascii + members;
    // A class that also tests properties walks its members for an ASCII unit that they miss.
    if (read.tests > 0) cost.ascii += members;
    // A class with members below U+0100 tests a unit there in a table, and any other against its
    // members above U+00FF or its properties, negated or not.
    if (read.below100 && (read.listed > 0 || read.tests > 0)) cost.switched = kSwitchCost;
    return cost;
}

bool Switch(PCRE2_SPTR s, size_t k) {
    return (s[k] > 0xFF) != (s[k - 1] > 0xFF);
}

// Units a window of switch counts over a text longer than the counts hold keeps ahead of the
// first unit it counts, so that it can grow back a little without moving.
constexpr size_t kRoomBefore = 64;

// The most entries the switch counts of a text grow to: a window over any text a parse writes
// (the group, a rewrite, at most Utilities::MaxGroupLength units) fits. A builder's text of its
// own may be longer, and a search of it may look at millions of units: counts of all of them
// would need fresh memory of 4 bytes a unit, zeroed and given back when the parse ends, which
// costs far more than the units' charge. A window past this is counted unit by unit instead,
// which reads each unit the search pays for once more and gives the same switches.
constexpr size_t kMostCounted = Utilities::MaxGroupLength + 1 + kRoomBefore;

// Makes entries `a` to `b` (a < b) of the switch counts of `text` (the text of `counts`): counts
// the units from the window to `a` and from the window to `b`, or, where nothing is counted yet,
// from `a` to `b`. False where the counts cannot grow (no memory) or would grow past kMostCounted.
bool Cover(Utilities::SwitchCounts& counts, PCRE2_SPTR text, size_t a, size_t b, uint64_t& read) {
    std::vector<uint32_t>& c = counts.counts;
    try {
        if (counts.first == counts.end) {
            // A text that fits in what the counts hold is counted where it lies, and never moves.
            counts.base = counts.length <= c.size() ? 0 : a - std::min(a, kRoomBefore);
            if (c.size() < a + 1 - counts.base) c.resize(a + 1 - counts.base);
            c[a - counts.base] = 0;
            counts.first = a;
            counts.end = a + 1;
        }
        // A window that would take the counts past what they may hold is not counted into them.
        const size_t last = std::max(b + 1, counts.end);
        if (last - std::min(a, counts.base) > kMostCounted) return false;
        if (a < counts.first) {
            if (a < counts.base) {
                // Room before the window, as much as it holds: a window that grows back unit by
                // unit moves a number of times that is logarithmic in its length.
                const size_t room = std::min(std::max(counts.end - counts.base, kRoomBefore), kMostCounted - (last - a));
                const size_t base = a > room ? a - room : 0;
                c.insert(c.begin(), counts.base - base, 0);
                counts.base = base;
            }
            for (size_t k = counts.first; k > a; --k) c[k - 1 - counts.base] = c[k - counts.base] - Switch(text, k);
            read += counts.first - a;
            counts.first = a;
        }
        if (b >= counts.end) {
            if (c.size() < b + 1 - counts.base)
                c.resize(std::min({std::max({b + 1, counts.base + 2 * c.size(), Utilities::MaxTitleLength + 1}),
                                   std::max(counts.length, b + 1), counts.base + kMostCounted}) -
                         counts.base);
            for (size_t k = counts.end; k <= b; ++k) c[k - counts.base] = c[k - 1 - counts.base] + Switch(text, k);
            read += b + 1 - counts.end;
            counts.end = b + 1;
        }
    } catch (const std::bad_alloc&) {
        counts.Reset(counts.text, counts.length);
        return false;
    }
    return true;
}

// The units of subject[from, to) after the first that lie on the other side of U+0100 than the
// unit before them. The callouts of a search look at the same units again and again (the run
// after a callout passed from every position a scan gives back), and the searches of a parse
// at the same text (its title, matched by every pattern, or a group searched match after match
// by a rewrite): the text is read once, into running counts, from the first unit the callouts
// look at to the last (Session::UseRules says which text the counts are of). So a search reads
// only units it pays for: those it moved over, those it paid for ahead, and those of the run
// after a callout, which the callout paid for; a search of the title may read, once in a parse,
// those between two places the parse's searches looked at.
uint64_t Switches(Session& session, const pcre2_callout_block& block, size_t from, size_t to) {
    if (to <= from + 1) return 0;
    Utilities::SwitchCounts& counts = *session.counts;
    const size_t offset = session.countOffset;
    const PCRE2_SPTR text = block.subject - offset;
    const size_t a = from + offset, b = to - 1 + offset;
    if (!Cover(counts, text, a, b, session.scratch.unitsCounted)) {
        // No room for the counts: these units alone.
        uint64_t switches = 0;
        for (size_t k = from + 1; k < to; ++k) switches += Switch(block.subject, k);
        session.scratch.unitsCounted += to - from;
        return switches;
    }
    return static_cast<uint32_t>(counts.counts[b - counts.base] - counts.counts[a - counts.base]);
}

}  // namespace

ScanCost ItemCost(std::u16string_view t) {
    return CostOf(ReadItem(t));
}

uint32_t TestWeight(std::u16string_view t) {
    const ItemTests read = ReadItem(t);
    // In a run of pieces a test weighs a third of the class's members for their walk, besides
    // its scan cost: once for a class of up to twelve members, whose scan may charge that walk
    // already (a run of white-space tests then spends about 1 ns per unit of its weight), and
    // twice, with its scan's charge, for a longer list.
    const uint32_t scanned = read.listed > kMixedMembersUncharged ? 0 : WalkCharge(read);
    return CostOf(read).other - scanned + read.tests + read.listed / kMembersPerCharge;
}

uint64_t CalloutCharge(size_t captureGroups) {
    const uint64_t charged = captureGroups > kCapturesUncharged ? captureGroups - kCapturesUncharged : 0;
    return Utilities::CalloutCost + charged / kCapturesPerCharge;
}

uint64_t FrameCharge(size_t captureGroups) {
    return captureGroups > kCapturesUncharged ? (captureGroups - kCapturesUncharged) / kFrameCapturesPerCharge : 0;
}

int ChargeCallout(pcre2_callout_block* block, void* data) {
    Session& session = *static_cast<Session*>(data);
    const size_t at = block->current_position;
    const size_t from = session.position;
    session.position = at;
    uint64_t charge;
    if (block->callout_number == 0) {
        // The plain step, by far the most frequent: a move forward weighs 1.
        charge = session.calloutCost;
        if (at > from) charge += at - from;
    } else {
        const ChargeRule& rule = session.rules[block->callout_number];
        charge = rule.fixed;
        if (at > from) {
            charge += (at - from) * rule.moved.ascii;
            if (rule.moved.other != rule.moved.ascii) {
                uint64_t outside = 0;
                for (size_t k = from; k < at; ++k) outside += block->subject[k] >= 0x80;
                charge += outside * (rule.moved.other - rule.moved.ascii);
            }
            if (rule.moved.switched != 0) charge += Switches(session, *block, from, at) * rule.moved.switched;
        }
        if (rule.prepaid != 0) {
            const size_t tested = std::min<size_t>(rule.prepaid, block->subject_length - at);
            charge += tested * rule.prepaidCost;
            if (rule.prepaidSwitched != 0)
                charge += Switches(session, *block, at == 0 ? 0 : at - 1, at + tested) * rule.prepaidSwitched;
        }
        if (rule.switchTests != 0) {
            const size_t end = std::min<size_t>(at + rule.switchSpan, block->subject_length);
            charge += std::min<uint64_t>(rule.switchTests, Switches(session, *block, at == 0 ? 0 : at - 1, end)) *
                      kSwitchCost;
        }
    }
    session.spent += charge;
    return session.spent > session.budget ? PCRE2_ERROR_MATCHLIMIT : 0;
}

}  // namespace Orvane::Kestrin::Patterns
