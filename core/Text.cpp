#include "core/Text.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Decodes any sequence at s[i] that is not ASCII, within the first `length` bytes; U8_NEXT
// substitutes a negative value for each maximal ill-formed subsequence, which becomes U+FFFD.
inline void DecodeOther(const uint8_t* s, size_t length, size_t& i, char16_t*& d) {
    auto at = static_cast<int64_t>(i);
    UChar32 cp;
    U8_NEXT(s, at, static_cast<int64_t>(length), cp);
    i = static_cast<size_t>(at);
    if (cp < 0) cp = 0xFFFD;
    if (cp <= 0xFFFF) {
        *d++ = static_cast<char16_t>(cp);
    } else {
        *d++ = U16_LEAD(cp);
        *d++ = U16_TRAIL(cp);
    }
}

// The blocks the decoder works in. WidenAscii16 widens the 16 bytes at `s` into code units at
// `d` and returns how many of them lead as ASCII (16 when all are); IsAscii16 tells whether all
// are, and writes nothing. DecodeThree6 decodes the
// well-formed three-byte sequences (the form of CJK text) that lead the 18 bytes at `s`, six at
// most, and returns how many there are; it takes no sequence with the lead E0 or ED, which need
// a look at the value (overlong forms, surrogates). Both may write more units than they
// report; the caller keeps only those.
#if defined(__SSE2__)
inline size_t WidenAscii16(const uint8_t* s, char16_t* d) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i zero = _mm_setzero_si128();
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_unpacklo_epi8(bytes, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 8), _mm_unpackhi_epi8(bytes, zero));
    const auto high = static_cast<unsigned>(_mm_movemask_epi8(bytes));
    return high == 0 ? 16 : static_cast<size_t>(std::countr_zero(high));
}

inline bool IsAscii16(const uint8_t* s) {
    return _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s))) == 0;
}

inline size_t DecodeThree6(const uint8_t* s, char16_t* d) {
    const auto load = [&](size_t at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at)); };
    const __m128i b0 = load(0);
    const __m128i b1 = load(1);
    const __m128i b2 = load(2);
    // Bytes 0..15 in the shape of six sequences: a lead 1110xxxx at 0, 3, .., 15 and
    // continuation bytes 10xxxxxx between them; bytes 16 and 17 complete the sixth.
    const __m128i mask = _mm_setr_epi8(-16, -64, -64, -16, -64, -64, -16, -64, -64, -16, -64, -64, -16, -64, -64, -16);
    const __m128i shape =
        _mm_setr_epi8(-32, -128, -128, -32, -128, -128, -32, -128, -128, -32, -128, -128, -32, -128, -128, -32);
    const __m128i special = _mm_or_si128(_mm_cmpeq_epi8(b0, _mm_set1_epi8(static_cast<char>(0xE0))),
                                         _mm_cmpeq_epi8(b0, _mm_set1_epi8(static_cast<char>(0xED))));
    const __m128i fits = _mm_andnot_si128(special, _mm_cmpeq_epi8(_mm_and_si128(b0, mask), shape));
    uint32_t bits = static_cast<uint32_t>(_mm_movemask_epi8(fits));
    bits |= static_cast<uint32_t>((s[16] & 0xC0) == 0x80) << 16;
    bits |= static_cast<uint32_t>((s[17] & 0xC0) == 0x80) << 17;
    // A sequence is whole where its three bits are set; the first that is not ends the count.
    const uint32_t whole = bits & (bits >> 1) & (bits >> 2);
    const uint32_t broken = (~whole & 0x9249) | 0x40000;                           // bits 0, 3, .., 15, and 18 for none
    const auto count = static_cast<size_t>((std::countr_zero(broken) * 11) >> 5);  // bit / 3

    // The value of a sequence starting at each byte, in 16-bit lanes; those at 0, 3, .., 15 are
    // kept.
    const __m128i zero = _mm_setzero_si128();
    const auto values = [&](auto unpack) {
        const __m128i lead = _mm_and_si128(unpack(b0, zero), _mm_set1_epi16(0x0F));
        const __m128i next = _mm_and_si128(unpack(b1, zero), _mm_set1_epi16(0x3F));
        const __m128i last = _mm_and_si128(unpack(b2, zero), _mm_set1_epi16(0x3F));
        return _mm_or_si128(_mm_or_si128(_mm_slli_epi16(lead, 12), _mm_slli_epi16(next, 6)), last);
    };
    const __m128i low = values([](__m128i a, __m128i b) { return _mm_unpacklo_epi8(a, b); });
    const __m128i high = values([](__m128i a, __m128i b) { return _mm_unpackhi_epi8(a, b); });
    d[0] = static_cast<char16_t>(_mm_extract_epi16(low, 0));
    d[1] = static_cast<char16_t>(_mm_extract_epi16(low, 3));
    d[2] = static_cast<char16_t>(_mm_extract_epi16(low, 6));
    d[3] = static_cast<char16_t>(_mm_extract_epi16(high, 1));
    d[4] = static_cast<char16_t>(_mm_extract_epi16(high, 4));
    d[5] = static_cast<char16_t>(_mm_extract_epi16(high, 7));
    return count;
}
#else
inline size_t WidenAscii16(const uint8_t* s, char16_t* d) {
    size_t k = 0;
    for (; k < 16 && s[k] < 0x80; ++k) d[k] = s[k];
    return k;
}

inline bool IsAscii16(const uint8_t* s) {
    for (size_t k = 0; k < 16; ++k)
        if (s[k] >= 0x80) return false;
    return true;
}

inline size_t DecodeThree6(const uint8_t* s, char16_t* d) {
    size_t k = 0;
    for (; k < 6; ++k, s += 3) {
        if ((s[0] & 0xF0) != 0xE0 || s[0] == 0xE0 || s[0] == 0xED || (s[1] & 0xC0) != 0x80 || (s[2] & 0xC0) != 0x80)
            break;
        d[k] = static_cast<char16_t>(((s[0] & 0x0F) << 12) | ((s[1] & 0x3F) << 6) | (s[2] & 0x3F));
    }
    return k;
}
#endif

// How many bytes a block reads: DecodeThree6's 18.
constexpr size_t kBlockReach = 18;

// Decodes the bytes of `s` from `i` on in blocks while `i` is below `stop`, and returns where it
// ended: a run of ASCII, then the CJK text that follows it, then anything else one sequence at
// a time (within the first `length` bytes). The bytes from `i` to kBlockReach beyond `stop`
// must be readable; the units written may run up to 16 beyond those decoded.
size_t DecodeBlocks(const uint8_t* s, size_t length, size_t i, size_t stop, char16_t*& out) {
    char16_t* d = out;  // a local copy stays in a register while units are stored
    while (i < stop) {
        const size_t ascii = WidenAscii16(s + i, d);
        i += ascii;
        d += ascii;
        if (ascii == 16 || i >= stop) continue;
        const size_t three = DecodeThree6(s + i, d);
        i += 3 * three;
        d += three;
        if (three == 0) DecodeOther(s, length, i, d);
    }
    out = d;
    return i;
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
    std::u16string out(bytes.size(), u'\0');
    out.resize(DecodeUtf8(bytes, out.data()));
    return out;
}

size_t DecodeUtf8(std::string_view bytes, char16_t* out) {
    const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
    const size_t n = bytes.size();
    // No sequence gives more code units than it has bytes, so the output never runs ahead of
    // the input: the units a block writes beyond what it decodes stay inside the buffer while
    // a block's reach of bytes remains.
    char16_t* d = out;
    size_t i = n >= kBlockReach ? DecodeBlocks(s, n, 0, n - kBlockReach + 1, d) : 0;
    // The last bytes, fewer than a block's reach, are often ASCII throughout, and so are the
    // bytes just before them: then the last 16 bytes are widened in one block. The units of the
    // bytes before `i` among them are the last ones written, and are written again as they are.
    if (n >= 16 && i + 16 >= n && IsAscii16(s + n - 16)) {
        WidenAscii16(s + n - 16, d - (i - (n - 16)));
        return static_cast<size_t>(d - out) + (n - i);
    }
    // Otherwise they are decoded from a copy followed by zeros, into a buffer of their own.
    // Zeros decode as ASCII, one unit per byte, so what the blocks decode beyond the end of the
    // text is one unit per byte too, and is dropped.
    uint8_t tail[2 * kBlockReach + 16] = {};
    char16_t tailOut[2 * kBlockReach + 16];
    const size_t rest = n - i;
    if (rest > 0) std::memcpy(tail, s + i, rest);
    char16_t* t = tailOut;
    const size_t beyond = DecodeBlocks(tail, rest, 0, rest, t) - rest;
    const auto units = static_cast<size_t>(t - tailOut) - beyond;
    std::memcpy(d, tailOut, units * sizeof(char16_t));
    return static_cast<size_t>(d - out) + units;
}

}  // namespace Orvane::Kestrin::Text
