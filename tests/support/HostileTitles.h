#pragma once

// Hostile titles of a given length, whose shapes make patterns of the built-in parsers rescan
// the title from many places. Shared by the tests of the work bound and the hostile benchmark.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <random>
#include <string>
#include <string_view>

namespace Orvane::Kestrin::HostileTitles {

// `unit` repeated to `length` code units.
inline std::u16string Repeat(std::u16string_view unit, size_t length) {
    std::u16string out;
    out.reserve(length + unit.size());
    while (out.size() < length) out += unit;
    out.resize(length);
    return out;
}

// `count` copies of `piece` joined by `|`.
inline std::u16string Alternatives(std::u16string_view piece, size_t count) {
    std::u16string out;
    for (size_t k = 0; k < count; ++k) {
        if (k > 0) out += u'|';
        out.append(piece);
    }
    return out;
}

// `(?:` then `count` alternatives, each `run` copies of `item` followed by the next of `ends` in
// turn, then `)`: (?:AAA!|AAAx|AAA!|...).
inline std::u16string AlternativeRuns(std::u16string_view item, size_t run, size_t count,
                                      std::initializer_list<std::u16string_view> ends) {
    std::u16string out = u"(?:";
    for (size_t k = 0; k < count; ++k) {
        if (k > 0) out += u'|';
        for (size_t n = 0; n < run; ++n) out.append(item);
        out.append(ends.begin()[k % ends.size()]);
    }
    return out + u")";
}

// `length` code units drawn at random from the two of `units`, the second taking `eighths` of
// eight places on average, from `seed` (the same title for a seed on every machine).
inline std::u16string RandomMix(std::u16string_view units, size_t eighths, size_t length, uint32_t seed) {
    std::mt19937 draw(seed);
    std::u16string out(length, units[0]);
    for (char16_t& c : out)
        if (draw() % 8 < eighths) c = units[1];
    return out;
}

// The first of the code points of WideNegatedClass: every other one from here, so that no two of
// them make a range, and a unit between two of them is tested against each.
constexpr char16_t kWideClassFirst = u'\u3400';

// A negated class of `count` code points, written one by one (below the surrogates for a count
// up to 10,000).
inline std::u16string WideNegatedClass(size_t count) {
    std::u16string out = u"[^";
    for (size_t k = 0; k < count; ++k) out.push_back(static_cast<char16_t>(kWideClassFirst + 2 * k));
    return out + u"]";
}

// Script names the pattern engine knows, Han left out: a unit of Han is tested against each of
// them and matches none. Those first whose test also looks at the script extensions.
inline constexpr std::u16string_view kScripts[] = {
    u"Adlam", u"Arabic", u"Bengali", u"Bopomofo", u"Buginese", u"Buhid", u"Chakma", u"Coptic", u"Cypro_Minoan",
    u"Cypriot", u"Cyrillic", u"Devanagari", u"Dogra", u"Duployan", u"Georgian", u"Glagolitic", u"Gunjala_Gondi",
    u"Masaram_Gondi", u"Grantha", u"Greek", u"Gujarati", u"Gurmukhi", u"Hangul", u"Hanifi_Rohingya", u"Hanunoo",
    u"Hiragana", u"Javanese", u"Kaithi", u"Kayah_Li", u"Katakana", u"Kannada", u"Khojki", u"Khudawadi", u"Latin",
    u"Limbu", u"Linear_A", u"Linear_B", u"Mahajani", u"Malayalam", u"Mandaic", u"Manichaean", u"Modi", u"Mongolian",
    u"Multani", u"Myanmar", u"Nandinagari", u"Nko", u"Old_Permic", u"Old_Uyghur", u"Oriya", u"Phags_Pa",
    u"Psalter_Pahlavi", u"Sharada", u"Sinhala", u"Sogdian", u"Syloti_Nagri", u"Syriac", u"Tagalog", u"Tagbanwa",
    u"Tai_Le", u"Takri", u"Tamil", u"Telugu", u"Thaana", u"Tirhuta", u"Yezidi", u"Yi", u"Caucasian_Albanian",
    u"Ahom", u"Anatolian_Hieroglyphs", u"Armenian", u"Imperial_Aramaic", u"Avestan", u"Balinese", u"Bamum",
    u"Bassa_Vah", u"Batak", u"Bhaiksuki", u"Brahmi", u"Braille", u"Canadian_Aboriginal", u"Carian", u"Cham",
    u"Cherokee", u"Chorasmian", u"Cuneiform", u"Deseret", u"Dives_Akuru", u"Egyptian_Hieroglyphs", u"Elbasan",
    u"Elymaic", u"Ethiopic", u"Gothic", u"Hatran", u"Hebrew", u"Pahawh_Hmong",
};

// The property tests of the first `count` scripts of kScripts (at most their number), `times`
// over: \p{Adlam}\p{Arabic}...
inline std::u16string ScriptTests(size_t count, size_t times = 1) {
    std::u16string out;
    for (size_t t = 0; t < times; ++t)
        for (size_t k = 0; k < count && k < std::size(kScripts); ++k) out += u"\\p{" + std::u16string(kScripts[k]) + u"}";
    return out;
}

// `piece` written `count` times.
inline std::u16string Times(std::u16string_view piece, size_t count) {
    std::u16string out;
    for (size_t k = 0; k < count; ++k) out.append(piece);
    return out;
}

// `depth` capturing groups, each repeated and nested in the next with an alternative "a":
// ((...(a|a)+...|a)+|a)+.
inline std::u16string NestedGroups(size_t depth) {
    std::u16string out = u"a";
    for (size_t k = 0; k < depth; ++k) out = u"(" + out + u"|a)+";
    return out;
}

// `【a&动漫国&` then seven `【`, repeated, ending `[a][1]`, of `length` code units: the partner
// parts of the DMG patterns rescan the rest of such a title from every start and for every `&`.
inline std::u16string PartnerRuns(size_t length) {
    const std::u16string unit = u"\u3010a&\u52A8\u6F2B\u56FD&\u3010\u3010\u3010\u3010\u3010\u3010\u3010";
    const std::u16string end = u"[a][1]";
    std::u16string title;
    while (title.size() + end.size() < length) title += unit;
    title.resize(length > end.size() ? length - end.size() : 0);
    return title + end;
}

// `][MP4]`, then `[漫猫字幕组]` tags over about two fifths of the title, then `[]` pairs, of
// `length` code units: the name classes of the Comicat episode pattern hold brackets
// (punctuation), so each of its three name fields can run across them, from every tag.
inline std::u16string ComicatTags(size_t length) {
    std::u16string title = u"][MP4]";
    const std::u16string tag = u"[\u6F2B\u732B\u5B57\u5E55\u7EC4]";
    while (title.size() + tag.size() <= length * 2 / 5) title += tag;
    while (title.size() + 2 <= length) title += u"[]";
    if (title.size() < length) title += u"[";
    title.resize(length);
    return title;
}

}  // namespace Orvane::Kestrin::HostileTitles
