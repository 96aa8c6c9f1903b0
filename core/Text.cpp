#include "core/Text.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

namespace Orvane::Kestrin::Text {
namespace {

template <typename Map>
void MapInPlace(std::u16string& s, Map map) {
    size_t i = 0;
    while (i < s.size()) {
        char16_t c = s[i];
        if (c < 0x80) {
            s[i] = static_cast<char16_t>(map(c));
            ++i;
            continue;
        }
        if (U16_IS_LEAD(c) && i + 1 < s.size() && U16_IS_TRAIL(s[i + 1])) {
            UChar32 cp = U16_GET_SUPPLEMENTARY(c, s[i + 1]);
            UChar32 mapped = map(cp);
            // Simple mappings of supplementary letters stay supplementary.
            if (mapped > 0xFFFF) {
                s[i] = U16_LEAD(mapped);
                s[i + 1] = U16_TRAIL(mapped);
            }
            i += 2;
            continue;
        }
        UChar32 mapped = map(static_cast<UChar32>(c));
        if (mapped <= 0xFFFF) s[i] = static_cast<char16_t>(mapped);
        ++i;
    }
}

}  // namespace

bool IsWhiteSpace(char16_t c) {
    if (c == u' ' || (c >= u'\t' && c <= u'\r')) return true;
    if (c < 0x85) return false;
    return u_isUWhiteSpace(c);
}

bool IsBlank(std::u16string_view text) {
    for (char16_t c : text)
        if (!IsWhiteSpace(c)) return false;
    return true;
}

std::u16string_view Trim(std::u16string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && IsWhiteSpace(text[b])) ++b;
    while (e > b && IsWhiteSpace(text[e - 1])) --e;
    return text.substr(b, e - b);
}

std::u16string ToLower(std::u16string_view text) {
    std::u16string s(text);
    MapInPlace(s, [](UChar32 c) { return u_tolower(c); });
    return s;
}

std::u16string ToUpper(std::u16string_view text) {
    std::u16string s(text);
    ToUpperInPlace(s);
    return s;
}

void ToUpperInPlace(std::u16string& text) {
    MapInPlace(text, [](UChar32 c) { return u_toupper(c); });
}

void ReplaceAll(std::u16string& text, std::u16string_view from, std::u16string_view to) {
    if (from.empty()) return;
    size_t pos = text.find(from);
    while (pos != std::u16string::npos) {
        text.replace(pos, from.size(), to);
        pos = text.find(from, pos + to.size());
    }
}

std::string ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size() * 3);
    size_t i = 0;
    while (i < text.size()) {
        UChar32 cp = text[i++];
        if (U16_IS_LEAD(cp) && i < text.size() && U16_IS_TRAIL(text[i])) {
            cp = U16_GET_SUPPLEMENTARY(cp, text[i]);
            ++i;
        } else if (U16_IS_SURROGATE(cp)) {
            cp = 0xFFFD;
        }
        uint8_t buf[4];
        int32_t len = 0;
        U8_APPEND_UNSAFE(buf, len, cp);
        out.append(reinterpret_cast<const char*>(buf), static_cast<size_t>(len));
    }
    return out;
}

std::u16string FromUtf8(std::string_view bytes) {
    // A UTF-8 text never has more UTF-16 code units than bytes: size the result once and write
    // into it directly, ASCII without decoding.
    std::u16string out(bytes.size(), u'\0');
    char16_t* d = out.data();
    const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
    int64_t length = static_cast<int64_t>(bytes.size());
    int64_t i = 0;
    while (i < length) {
        if (s[i] < 0x80) {
            *d++ = s[i++];
            continue;
        }
        // The common well-formed three-byte form (CJK text), decoded in place: lead E1-EC or
        // EE-EF with any continuation, E0 only above the overlong range, ED only below the
        // surrogates.
        if (i + 2 < length && (s[i] & 0xF0) == 0xE0 && (s[i + 1] & 0xC0) == 0x80 && (s[i + 2] & 0xC0) == 0x80 &&
            (s[i] != 0xE0 || s[i + 1] >= 0xA0) && (s[i] != 0xED || s[i + 1] < 0xA0)) {
            *d++ = static_cast<char16_t>(((s[i] & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F));
            i += 3;
            continue;
        }
        UChar32 cp;
        // U8_NEXT substitutes a negative value for each maximal ill-formed subsequence.
        U8_NEXT(s, i, length, cp);
        if (cp < 0) cp = 0xFFFD;
        if (cp <= 0xFFFF) {
            *d++ = static_cast<char16_t>(cp);
        } else {
            *d++ = U16_LEAD(cp);
            *d++ = U16_TRAIL(cp);
        }
    }
    out.resize(static_cast<size_t>(d - out.data()));
    return out;
}

}  // namespace Orvane::Kestrin::Text
