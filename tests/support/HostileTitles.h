#pragma once

// Hostile titles of a given length, whose shapes make patterns of the built-in parsers rescan
// the title from many places. Shared by the tests of the work bound and the hostile benchmark.
#include <cstddef>
#include <string>

namespace Orvane::Kestrin::HostileTitles {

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
