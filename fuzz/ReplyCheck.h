/*
 * Walks a reply once with a single cursor, at_, where each check either advances it or calls Fail,
 * which prints the reply and aborts, so a bad reply never returns. The constructor rejects any
 * byte outside 0x20..0x7E before parsing starts. ParseReply and BatchReply are the entry points,
 * and each ends with End, so trailing text fails. ResultObject walks the fixed table kResult and
 * hands each property to String, Numeral or TitleList by its kind. Take is the only tentative
 * step: it advances on a match and otherwise leaves the cursor where it was.
 */
#pragma once

// A strict reader of the replies of the C interface, for the fuzz targets: a reply must be
// well-formed JSON of 7-bit printable ASCII and of the documented shape, else the target stops
// with the reply and what is wrong with it.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace Orvane::Kestrin::Fuzz {

// The views are printed with a precision, not as C strings, because a string_view need not end in
// NUL.
[[noreturn]] inline void Fail(std::string_view what, std::string_view reply) {
    std::fprintf(stderr, "bad reply (%.*s): %.*s\n", static_cast<int>(what.size()), what.data(),
                 static_cast<int>(reply.size()), reply.data());
    std::abort();
}

class ReplyReader {
public:
    explicit ReplyReader(std::string_view text) : text_(text) {
        // Where char is signed, bytes from 0x80 up are negative and so fail the first test; tabs
        // and newlines fail it too.
        for (char c : text_)
            if (c < 0x20 || c > 0x7E) Fail("a byte outside printable ASCII", text_);
    }

    // null, a result object or the error object.
    void ParseReply() {
        // After "null" nothing may follow, since End then requires the cursor at the end of the
        // text.
        if (Take("null")) {
            End();
            return;
        }
        if (!Error()) ResultObject();
        End();
    }

    // An array of result objects, or the error object.
    void BatchReply() {
        // The error object stands in place of the whole array; it is never accepted as an element
        // inside it.
        if (!Error()) {
            Expect('[');
            if (!Take("]")) {
                do ResultObject();
                while (Take(","));
                Expect(']');
            }
        }
        End();
    }

private:
    // The properties of a result in reply order; the optional ones may be left out.
    struct Property {
        std::string_view name;
        enum Kind { Integer, Number, Text, TitleList } kind;
        bool optional;
    };
    // ResultObject looks for names only in this order, so a reordered property fails even when all
    // are present.
    static constexpr Property kResult[] = {
        {"MediaType", Property::Integer, false},   {"OriginTitle", Property::Text, false},
        {"Title", Property::Text, false},          {"Titles", Property::TitleList, true},
        {"Episode", Property::Number, true},       {"Version", Property::Integer, false},
        {"StartEpisode", Property::Integer, true}, {"EndEpisode", Property::Integer, true},
        {"Group", Property::Text, false},          {"GroupType", Property::Integer, false},
        {"Language", Property::Integer, false},    {"SubtitleType", Property::Integer, false},
        {"Resolution", Property::Integer, false},  {"Source", Property::Text, false},
        {"WebSource", Property::Text, false},      {"VideoCodec", Property::Text, false},
        {"AudioCodec", Property::Text, false},     {"ColorBitDepth", Property::Integer, false},
    };

    bool Error() {
        if (!Take("{\"error\":")) return false;
        String();
        Expect('}');
        return true;
    }

    void ResultObject() {
        Expect('{');
        bool first = true;
        for (const Property& p : kResult) {
            // Saved so that a missing optional property can be rewound over the comma and quote
            // already taken. For example, with Titles absent, `,"Episode":` fails at the name, the
            // cursor goes back before the comma, and Episode then takes it.
            const size_t at = at_;
            if (!first && !Take(",")) {
                if (p.optional) continue;
                Fail("a property missing", text_);
            }
            // The trailing `":` separates a name from a longer one sharing its prefix, as with
            // Title and Titles.
            if (!Take("\"") || !Take(p.name) || !Take("\":")) {
                if (!p.optional) Fail("a property missing or out of order", text_);
                at_ = at;
                continue;
            }
            // The comma rule applies only from the second property actually present.
            first = false;
            switch (p.kind) {
                case Property::Integer:
                    Numeral(false);
                    break;
                case Property::Number:
                    Numeral(true);
                    break;
                case Property::Text:
                    String();
                    break;
                case Property::TitleList:
                    TitleList();
                    break;
            }
        }
        Expect('}');
    }

    // [{"Value":"...","Language":"..."}, ...]
    void TitleList() {
        Expect('[');
        if (Take("]")) return;
        do {
            if (!Take("{\"Value\":")) Fail("a localized title", text_);
            String();
            if (!Take(",\"Language\":")) Fail("a localized title's language", text_);
            String();
            Expect('}');
        } while (Take(","));
        Expect(']');
    }

    void String() {
        Expect('"');
        while (true) {
            if (at_ >= text_.size()) Fail("an unterminated string", text_);
            const char c = text_[at_++];
            if (c == '"') return;
            if (c != '\\') continue;
            if (at_ >= text_.size()) Fail("an unterminated escape", text_);
            const char e = text_[at_++];
            if (e == 'u') {
                for (int k = 0; k < 4; ++k, ++at_)
                    if (at_ >= text_.size() || !std::isxdigit(static_cast<unsigned char>(text_[at_])))
                        Fail("a \\u escape", text_);
            } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
                Fail("an escape", text_);
            }
        }
    }

    // -?(0|[1-9][0-9]*), with a fraction when `fraction` allows one.
    void Numeral(bool fraction) {
        Take("-");
        const size_t digits = at_;
        while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
        // text_[digits] is read only when at least one digit exists. "0" passes, "07" fails
        // because it has two digits starting with '0', and "-12" passes.
        if (at_ == digits || (text_[digits] == '0' && at_ - digits > 1)) Fail("a number", text_);
        // No exponent is accepted. For an Integer, a '.' is left in place, so the following
        // Take(",") or Expect('}') fails.
        if (fraction && Take(".")) {
            const size_t decimals = at_;
            while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
            if (at_ == decimals) Fail("a fraction", text_);
        }
    }

    bool Take(std::string_view token) {
        if (text_.substr(at_, token.size()) != token) return false;
        at_ += token.size();
        return true;
    }
    void Expect(char c) {
        if (at_ >= text_.size() || text_[at_] != c) Fail(std::string("'") + c + "' expected", text_);
        ++at_;
    }
    void End() {
        if (at_ != text_.size()) Fail("text after the reply", text_);
    }

    std::string_view text_;
    size_t at_ = 0;
};

}  // namespace Orvane::Kestrin::Fuzz
