#pragma once

// Texts inserted into a translated text that is written by appending only. The translator learns
// that a piece needs a wrapper or a callout at its start (a group repeated {0} or possessively, a
// repeated group's callout per pass, a look-around's wrapper) only once the piece is written;
// inserting there at once would move all the text after it, once per enclosing group, so that
// 250 nested groups around a long body would move the body 250 times. The insertions are kept
// here instead, each at its place in the appended text, and the final text is built in one pass.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Orvane::Kestrin::Patterns {

class Insertions {
public:
    static constexpr uint32_t kFirst = UINT32_MAX;
    // Where a text goes: before the unit `at` of the appended text, and there either before
    // every text inserted at `at` so far (`after` is kFirst) or right after the text inserted
    // as number `after`. The place that std::u16string::insert would take, given the position
    // in the text as it would stand with every insertion made so far.
    struct Place {
        size_t at = 0;
        uint32_t after = kFirst;
    };

    // Inserts `text` at `place`; returns the place right after it.
    Place Insert(Place place, std::u16string_view text) {
        const auto number = static_cast<uint32_t>(inserted_.size());
        Inserted entry{place.at, texts_.size(), text.size(), kNone};
        texts_ += text;
        if (place.after == kFirst) {
            // Before the texts inserted at the same unit so far: it heads their chain.
            auto [head, added] = heads_.try_emplace(place.at, number);
            if (!added) {
                entry.next = head->second;
                head->second = number;
            }
        } else {
            entry.next = inserted_[place.after].next;
            inserted_[place.after].next = number;
        }
        inserted_.push_back(entry);
        return {place.at, number};
    }

    // The appended text `written` with every insertion made (`written` itself when there is
    // none, as in most plain translations, which saves copying a long text).
    std::u16string Apply(std::u16string&& written) const {
        if (inserted_.empty()) return std::move(written);
        std::vector<std::pair<size_t, uint32_t>> heads(heads_.begin(), heads_.end());
        std::sort(heads.begin(), heads.end());
        std::u16string out;
        out.reserve(written.size() + texts_.size());
        size_t copied = 0;
        for (const auto& [at, first] : heads) {
            out.append(written, copied, at - copied);
            copied = at;
            for (uint32_t n = first; n != kNone; n = inserted_[n].next)
                out.append(std::u16string_view(texts_).substr(inserted_[n].offset, inserted_[n].length));
        }
        out.append(written, copied);
        return out;
    }

private:
    static constexpr uint32_t kNone = UINT32_MAX;
    struct Inserted {
        size_t at;              // the unit of the appended text it stands before
        size_t offset, length;  // its text in texts_
        uint32_t next;          // the text that follows it at the same unit, or kNone
    };
    std::vector<Inserted> inserted_;                  // by number, in the order made
    std::u16string texts_;                            // the inserted texts, one after the other
    std::unordered_map<size_t, uint32_t> heads_;      // by unit: the first text inserted there
};

}  // namespace Orvane::Kestrin::Patterns
