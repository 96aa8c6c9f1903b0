#include "core/Text.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <bit>
#include <cstdint>

#include "core/Simd.h"
#include "core/TextKernels.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if KESTRIN_HAVE_AVX512_KERNELS
#include <immintrin.h>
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

// Widens the 16 bytes at `s` into code units at `d` as far as they are ASCII and returns how
// many lead as ASCII (16 when all are). Units beyond those may be written too.
#if defined(__SSE2__)
inline size_t WidenAscii16(const uint8_t* s, char16_t* d) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i zero = _mm_setzero_si128();
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_unpacklo_epi8(bytes, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 8), _mm_unpackhi_epi8(bytes, zero));
    const auto high = static_cast<unsigned>(_mm_movemask_epi8(bytes));
    return high == 0 ? 16 : static_cast<size_t>(std::countr_zero(high));
}
#else
inline size_t WidenAscii16(const uint8_t* s, char16_t* d) {
    size_t k = 0;
    for (; k < 16 && s[k] < 0x80; ++k) d[k] = s[k];
    return k;
}
#endif

// Decodes the sequence at s[i] (not ASCII, or any byte) into d and moves past it.
inline void DecodeSequence(const uint8_t* s, size_t& i, size_t n, char16_t*& d) {
    // The common well-formed three-byte form (CJK text), decoded in place: continuation bytes
    // after the lead, and a value neither overlong (below U+0800) nor a surrogate.
    const unsigned lead = s[i];
    if ((lead & 0xF0) == 0xE0 && n - i >= 3) {
        const unsigned b1 = s[i + 1];
        const unsigned b2 = s[i + 2];
        const unsigned cp = ((lead & 0x0F) << 12) | ((b1 & 0x3F) << 6) | (b2 & 0x3F);
        if ((b1 & 0xC0) == 0x80 && (b2 & 0xC0) == 0x80 && cp >= 0x800 && (cp & 0xF800) != 0xD800) {
            *d++ = static_cast<char16_t>(cp);
            i += 3;
            return;
        }
    }
    // Everything else; U8_NEXT substitutes a negative value for each maximal ill-formed
    // subsequence.
    int64_t at = static_cast<int64_t>(i);
    UChar32 cp;
    U8_NEXT(s, at, static_cast<int64_t>(n), cp);
    i = static_cast<size_t>(at);
    if (cp < 0) cp = 0xFFFD;
    if (cp <= 0xFFFF) {
        *d++ = static_cast<char16_t>(cp);
    } else {
        *d++ = U16_LEAD(cp);
        *d++ = U16_TRAIL(cp);
    }
}

#if KESTRIN_HAVE_AVX512_KERNELS
KESTRIN_AVX512_KERNELS_BEGIN

// The bytes of a window that a text has left, and the mask of the first `count` lanes.
inline unsigned Window(size_t available) {
    return available < 64 ? static_cast<unsigned>(available) : 64u;
}
KESTRIN_AVX512_TARGET inline uint64_t First(unsigned count) {
    return _bzhi_u64(~0ULL, count);
}
// The bytes from `from` to below from + span.
KESTRIN_AVX512_TARGET inline uint64_t InRange(__m512i bytes, int from, int span) {
    return _mm512_cmplt_epu8_mask(_mm512_sub_epi8(bytes, _mm512_set1_epi8(static_cast<char>(from))),
                                  _mm512_set1_epi8(static_cast<char>(span)));
}
// The values of the characters that start at the 32 bytes of b0 (with the bytes one and two
// places on in b1 and b2), as ASCII, two-byte and three-byte sequences.
KESTRIN_AVX512_TARGET inline __m512i Values(__m256i b0, __m256i b1, __m256i b2, __mmask32 lead2, __mmask32 lead3) {
    const __m512i w0 = _mm512_cvtepu8_epi16(b0);
    const __m512i low1 = _mm512_and_si512(_mm512_cvtepu8_epi16(b1), _mm512_set1_epi16(0x3F));
    const __m512i low2 = _mm512_and_si512(_mm512_cvtepu8_epi16(b2), _mm512_set1_epi16(0x3F));
    const __m512i two = _mm512_or_si512(_mm512_slli_epi16(_mm512_and_si512(w0, _mm512_set1_epi16(0x1F)), 6), low1);
    const __m512i three =
        _mm512_or_si512(_mm512_or_si512(_mm512_slli_epi16(w0, 12), _mm512_slli_epi16(low1, 6)), low2);
    return _mm512_mask_mov_epi16(_mm512_mask_mov_epi16(w0, lead2, two), lead3, three);
}

KESTRIN_AVX512_KERNELS_END

const bool kAvx512 = Simd::HasAvx512Kernels();
#endif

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

// The two forms of the decoding, which DecodeUtf8 chooses between; the tests reach them through
// TextKernels.h.
namespace Kernels {

size_t DecodeUtf8Portable(std::string_view bytes, char16_t* out) {
    const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
    const size_t n = bytes.size();
    char16_t* d = out;
    size_t i = 0;
    // No sequence gives more code units than it has bytes, so `d` never runs ahead of `i`: a
    // block of 16 units written at `d` while 16 bytes remain stays inside the buffer.
    while (i < n) {
        // A run of ASCII: 16 bytes at a time while that many remain, then byte by byte.
        if (n - i >= 16) {
            const size_t ascii = WidenAscii16(s + i, d);
            i += ascii;
            d += ascii;
            if (ascii == 16) continue;
        } else {
            while (i < n && s[i] < 0x80) *d++ = s[i++];
            if (i == n) break;
        }
        // The sequences that follow, up to the next ASCII byte.
        do DecodeSequence(s, i, n, d);
        while (i < n && s[i] >= 0x80);
    }
    return static_cast<size_t>(d - out);
}

#if KESTRIN_HAVE_AVX512_KERNELS
KESTRIN_AVX512_KERNELS_BEGIN

// Windows of 64 bytes. A window's characters are decoded all at once when they are ASCII and
// well-formed two- and three-byte sequences (every value such a sequence gives is one code
// unit): each byte that starts a character gets the value of the sequence it starts, and the
// values of the starts are packed together. A character that runs past the window is left to
// the next one. Anything else (four-byte and ill-formed sequences) is decoded sequence by
// sequence, as the portable decoder does, for the next 16 bytes. No byte outside the text is
// read, and units are written only where decoded units go.
KESTRIN_AVX512_TARGET
size_t DecodeUtf8Avx512(std::string_view bytes, char16_t* out) {
    const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
    const size_t n = bytes.size();
    char16_t* d = out;
    size_t i = 0;
    while (i < n) {
        const size_t left = n - i;
        const unsigned count = Window(left);
        // The window, and the same bytes one and two places on (zero beyond the text; the
        // addresses stay within the text or just past its end).
        const uint64_t valid = First(count);
        const __m512i b0 = _mm512_maskz_loadu_epi8(valid, s + i);
        const __m512i b1 = _mm512_maskz_loadu_epi8(First(Window(left - 1)), s + i + 1);
        const __m512i b2 = _mm512_maskz_loadu_epi8(First(Window(left >= 2 ? left - 2 : 0)), s + std::min(i + 2, n));
        const uint64_t ascii = ~_mm512_movepi8_mask(b0) & valid;
        const uint64_t continuation = InRange(b0, 0x80, 0x40) & valid;
        const uint64_t lead2 = InRange(b0, 0xC2, 0x1E) & valid;  // C2..DF
        const uint64_t lead3 = InRange(b0, 0xE0, 0x10) & valid;  // E0..EF
        const uint64_t leads = lead2 | lead3;
        // A sequence that runs past the window ends it before its lead, the last lead of all.
        const uint64_t pastEnd = (lead3 & ~First(count >= 2 ? count - 2 : 0)) | (leads & ~First(count - 1));
        const unsigned take = pastEnd ? 63u - static_cast<unsigned>(std::countl_zero(leads)) : count;
        const uint64_t taken = First(take);
        // Well-formed: the continuation bytes are exactly those the leads need (a sequence that
        // would need the byte at `take` or beyond needs one below 64 that is not taken), every
        // byte is one of the four kinds, and no three-byte sequence is overlong (E0 with less
        // than A0 next) or a surrogate (ED with A0 or more next).
        const uint64_t wanted = ((leads & taken) << 1) | ((lead3 & taken) << 2);
        const uint64_t lowSecond = _mm512_cmplt_epu8_mask(b1, _mm512_set1_epi8(static_cast<char>(0xA0)));
        const uint64_t overlongOrSurrogate =
            (_mm512_cmpeq_epi8_mask(b0, _mm512_set1_epi8(static_cast<char>(0xE0))) & lowSecond) |
            (_mm512_cmpeq_epi8_mask(b0, _mm512_set1_epi8(static_cast<char>(0xED))) & ~lowSecond);
        const uint64_t faults = (wanted ^ (continuation & taken)) | (taken & ~(ascii | continuation | leads)) |
                                (overlongOrSurrogate & lead3 & taken);
        if ((faults | (take == 0)) != 0) {
            const size_t until = std::min(n, i + 16);
            do DecodeSequence(s, i, n, d);
            while (i < until);
            continue;
        }
        const uint64_t starts = (ascii | leads) & taken;
        const auto low = static_cast<__mmask32>(starts);
        const auto high = static_cast<__mmask32>(starts >> 32);
        const auto lowCount = static_cast<unsigned>(std::popcount(low));
        const auto highCount = static_cast<unsigned>(std::popcount(high));
        const __m512i lowValues = Values(_mm512_castsi512_si256(b0), _mm512_castsi512_si256(b1),
                                         _mm512_castsi512_si256(b2), static_cast<__mmask32>(lead2),
                                         static_cast<__mmask32>(lead3));
        _mm512_mask_storeu_epi16(d, static_cast<__mmask32>(First(lowCount)), _mm512_maskz_compress_epi16(low, lowValues));
        d += lowCount;
        if (high) {
            const __m512i highValues =
                Values(_mm512_extracti64x4_epi64(b0, 1), _mm512_extracti64x4_epi64(b1, 1),
                       _mm512_extracti64x4_epi64(b2, 1), static_cast<__mmask32>(lead2 >> 32),
                       static_cast<__mmask32>(lead3 >> 32));
            _mm512_mask_storeu_epi16(d, static_cast<__mmask32>(First(highCount)),
                                     _mm512_maskz_compress_epi16(high, highValues));
            d += highCount;
        }
        i += take;
    }
    return static_cast<size_t>(d - out);
}

KESTRIN_AVX512_KERNELS_END
#else
size_t DecodeUtf8Avx512(std::string_view bytes, char16_t* out) {
    return DecodeUtf8Portable(bytes, out);
}
#endif

}  // namespace Kernels

size_t DecodeUtf8(std::string_view bytes, char16_t* out) {
#if KESTRIN_HAVE_AVX512_KERNELS
    if (kAvx512) return Kernels::DecodeUtf8Avx512(bytes, out);
#endif
    return Kernels::DecodeUtf8Portable(bytes, out);
}

}  // namespace Orvane::Kestrin::Text
