#include "native/NativeJsonContext.h"

#include <unicode/utf16.h>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/Simd.h"
#if KESTRIN_HAVE_AVX512_KERNELS
#include <immintrin.h>
#endif

#include "core/Text.h"
#include "native/JsonKernels.h"

namespace Orvane::Kestrin::Native {
namespace {

using Models::LocalizedTitle;
using Models::ParseResult;

using Text::kHexDigits;

// The four hexadecimal digits of an escape, two per byte of the code unit.
constexpr std::array<std::array<char, 2>, 256> MakeHexPairs() {
    std::array<std::array<char, 2>, 256> pairs{};
    for (int b = 0; b < 256; ++b) pairs[b] = {kHexDigits[b >> 4], kHexDigits[b & 0xF]};
    return pairs;
}
constexpr auto kHexPairs = MakeHexPairs();

// Writes \uXXXX at `at` and returns the end.
inline char* PutEscape(char* at, char16_t c) {
    std::memcpy(at, "\\u", 2);
    std::memcpy(at + 2, kHexPairs[c >> 8].data(), 2);
    std::memcpy(at + 4, kHexPairs[c & 0xFF].data(), 2);
    return at + 6;
}

// How an ASCII code unit is written: 0 as itself, 1 as \u with four digits, any other value
// as a backslash followed by that character.
constexpr std::array<char, 128> MakeAsciiTable() {
    std::array<char, 128> table{};
    for (int c = 0; c < 0x20; ++c) table[c] = 1;
    table[0x7F] = 1;
    for (char c : {'"', '&', '\'', '+', '<', '>', '`'}) table[static_cast<unsigned char>(c)] = 1;
    table['\\'] = '\\';
    table['\b'] = 'b';
    table['\t'] = 't';
    table['\n'] = 'n';
    table['\f'] = 'f';
    table['\r'] = 'r';
    return table;
}
constexpr std::array<char, 128> kAscii = MakeAsciiTable();

// Whether a code unit is written as itself.
inline bool IsPlain(char16_t c) {
    return c < 0x80 && kAscii[c] == 0;
}

// Blocks of plain characters. CopyPlain<N> copies the plain characters that lead the N code
// units at `from` to `at` and returns how many there are (N when all are plain); up to N bytes
// at `at` may be written. CopyPlainEnd does the same for the last `count` (1 to 7) units of a
// block of eight that ends at from + count, so it may read the units before `from`; it writes
// up to eight bytes. CopyAllPlain writes the `count` (at most 16) units at `from` if all of
// them are plain and tells whether they were; it reads those units only. EscapeWide writes the
// escapes of the wide characters (from U+0080 on, surrogates aside: CJK text) that lead the
// `count` units at `from`, eight at most, and returns how many there are; it reads those units
// only and may write 50 bytes.
#if defined(__SSE2__)
// 0xFF in each byte that is a plain character: printable ASCII other than " & ' + < > \ `.
inline __m128i PlainBytes(__m128i bytes) {
    // Adding 0x60 moves 0x20..0x7E to the bottom of the signed range, -128..-34.
    const __m128i moved = _mm_add_epi8(bytes, _mm_set1_epi8(0x60));
    const __m128i printable = _mm_cmpgt_epi8(_mm_set1_epi8(-33), moved);
    const auto is = [&](char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); };
    // & and ' differ in the lowest bit only, < and > in the second lowest.
    const __m128i ampOrQuote = _mm_cmpeq_epi8(_mm_or_si128(bytes, _mm_set1_epi8(1)), _mm_set1_epi8('\''));
    const __m128i angle = _mm_cmpeq_epi8(_mm_or_si128(bytes, _mm_set1_epi8(2)), _mm_set1_epi8('>'));
    const __m128i escaped = _mm_or_si128(_mm_or_si128(_mm_or_si128(is('"'), is('+')), _mm_or_si128(is('\\'), is('`'))),
                                         _mm_or_si128(ampOrQuote, angle));
    return _mm_andnot_si128(escaped, printable);
}

// One bit per byte, set for the plain characters.
inline unsigned PlainMask(__m128i bytes) {
    return static_cast<unsigned>(_mm_movemask_epi8(PlainBytes(bytes)));
}

// Code units are narrowed to bytes with saturation: a unit above 0xFF becomes 0xFF, and one
// from 0x8000 up (negative as a signed value) becomes 0, so no unit that needs an escape turns
// into a plain character.
inline __m128i Narrow(__m128i low, __m128i high) {
    return _mm_packus_epi16(low, high);
}
inline __m128i Load8(const char16_t* from) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
}
inline __m128i Load4(const char16_t* from) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(from));
}

template <size_t N>
inline size_t CopyPlain(const char16_t* from, char* at) {
    static_assert(N == 8 || N == 16);
    unsigned all;
    __m128i bytes;
    if constexpr (N == 16) {
        bytes = Narrow(Load8(from), Load8(from + 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at), bytes);
        all = 0xFFFF;
    } else {
        bytes = Narrow(Load8(from), _mm_setzero_si128());
        _mm_storel_epi64(reinterpret_cast<__m128i*>(at), bytes);
        all = 0xFF;
    }
    const unsigned plain = PlainMask(bytes) & all;
    return plain == all ? N : static_cast<size_t>(std::countr_one(plain));
}

inline size_t CopyPlainEnd(const char16_t* from, size_t count, char* at) {
    const size_t before = 8 - count;
    const __m128i bytes = Narrow(Load8(from - before), _mm_setzero_si128());
    uint64_t eight;
    _mm_storel_epi64(reinterpret_cast<__m128i*>(&eight), bytes);
    eight >>= 8 * before;  // the bytes of the units from `from` on, first in memory order
    std::memcpy(at, &eight, 8);
    return static_cast<size_t>(std::countr_one((PlainMask(bytes) & 0xFF) >> before));
}

inline bool CopyAllPlain(const char16_t* from, size_t count, char* at) {
    // Two blocks that overlap when there are fewer units than they hold: the first from the
    // start, the second up to the end.
    if (count >= 8) {
        const __m128i bytes = Narrow(Load8(from), Load8(from + count - 8));
        if (PlainMask(bytes) != 0xFFFF) return false;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(at), bytes);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(at + count - 8), _mm_unpackhi_epi64(bytes, bytes));
        return true;
    }
    if (count >= 4) {
        const __m128i bytes = Narrow(_mm_unpacklo_epi64(Load4(from), Load4(from + count - 4)), _mm_setzero_si128());
        if ((PlainMask(bytes) & 0xFF) != 0xFF) return false;
        const int first = _mm_cvtsi128_si32(bytes);
        const int last = _mm_cvtsi128_si32(_mm_srli_si128(bytes, 4));
        std::memcpy(at, &first, 4);
        std::memcpy(at + count - 4, &last, 4);
        return true;
    }
    for (size_t k = 0; k < count; ++k) {
        if (!IsPlain(from[k])) return false;
        at[k] = static_cast<char>(from[k]);
    }
    return true;
}

inline size_t EscapeWide(const char16_t* from, size_t count, char* at) {
    __m128i units;
    if (count >= 8) {
        units = Load8(from);
    } else {
        char16_t copy[8] = {};  // zeros after the units: not wide
        std::memcpy(copy, from, count * sizeof(char16_t));
        units = Load8(copy);
    }
    const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(units, _mm_set1_epi16(-0x80)), _mm_setzero_si128());
    const __m128i surrogate =
        _mm_cmpeq_epi16(_mm_and_si128(units, _mm_set1_epi16(-0x800)), _mm_set1_epi16(static_cast<short>(0xD800)));
    const auto narrow = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(ascii, surrogate)));  // two bits a unit
    const auto wide = static_cast<size_t>(std::countr_zero(narrow | 0x10000)) / 2;

    // The four digits of every unit: a digit n is '0' + n, and 7 more from 10 on ('A').
    const __m128i digitMask = _mm_set1_epi16(0xF);
    const auto digit = [&](__m128i n) {
        const __m128i letter = _mm_and_si128(_mm_cmpgt_epi16(n, _mm_set1_epi16(9)), _mm_set1_epi16(7));
        return _mm_add_epi16(_mm_add_epi16(n, _mm_set1_epi16('0')), letter);
    };
    const __m128i d3 = digit(_mm_srli_epi16(units, 12));
    const __m128i d2 = digit(_mm_and_si128(_mm_srli_epi16(units, 8), digitMask));
    const __m128i d1 = digit(_mm_and_si128(_mm_srli_epi16(units, 4), digitMask));
    const __m128i d0 = digit(_mm_and_si128(units, digitMask));
    // Each escape as three 16-bit words, low byte first: the backslash and the u, the first two
    // digits, the last two; they are gathered into eight bytes per unit, two of them spare.
    const __m128i start = _mm_set1_epi16(static_cast<short>('\\' | ('u' << 8)));
    const __m128i high = _mm_or_si128(d3, _mm_slli_epi16(d2, 8));
    const __m128i low = _mm_or_si128(d1, _mm_slli_epi16(d0, 8));
    const __m128i firstHalves = _mm_unpacklo_epi16(start, high);
    const __m128i secondHalves = _mm_unpacklo_epi16(low, low);
    const __m128i firstHalvesHigh = _mm_unpackhi_epi16(start, high);
    const __m128i secondHalvesHigh = _mm_unpackhi_epi16(low, low);
    const __m128i escapes[4] = {
        _mm_unpacklo_epi32(firstHalves, secondHalves),
        _mm_unpackhi_epi32(firstHalves, secondHalves),
        _mm_unpacklo_epi32(firstHalvesHigh, secondHalvesHigh),
        _mm_unpackhi_epi32(firstHalvesHigh, secondHalvesHigh),
    };
    // Six bytes apart, in order: each store's spare bytes are overwritten by the next.
    for (int k = 0; k < 4; ++k) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(at + 12 * k), escapes[k]);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(at + 12 * k + 6), _mm_unpackhi_epi64(escapes[k], escapes[k]));
    }
    return wide;
}
#else
template <size_t N>
inline size_t CopyPlain(const char16_t* from, char* at) {
    size_t k = 0;
    for (; k < N && IsPlain(from[k]); ++k) at[k] = static_cast<char>(from[k]);
    return k;
}

inline size_t CopyPlainEnd(const char16_t* from, size_t count, char* at) {
    size_t k = 0;
    for (; k < count && IsPlain(from[k]); ++k) at[k] = static_cast<char>(from[k]);
    return k;
}

inline bool CopyAllPlain(const char16_t* from, size_t count, char* at) {
    for (size_t k = 0; k < count; ++k) {
        if (!IsPlain(from[k])) return false;
        at[k] = static_cast<char>(from[k]);
    }
    return true;
}

inline size_t EscapeWide(const char16_t* from, size_t count, char* at) {
    size_t k = 0;
    for (; k < 8 && k < count && from[k] >= 0x80 && !U16_IS_SURROGATE(from[k]); ++k) at = PutEscape(at, from[k]);
    return k;
}
#endif

// The room the escaper needs beyond six bytes per unit: a block of wide characters writes 50
// bytes, however few of them it takes.
constexpr size_t kEscapeSpare = 44;

// Writes a unit that is neither plain nor a wide character (\u escapes of other ASCII, short
// escapes, surrogates) and moves past it, or past the pair it starts (looked for up to `end`).
inline char* EscapeOther(char* at, const char16_t*& p, const char16_t* end) {
    const char16_t c = *p++;
    if (c < 0x80) {
        const char how = kAscii[c];
        if (how == 1) return PutEscape(at, c);
        at[0] = '\\';
        at[1] = how;
        return at + 2;
    }
    if (U16_IS_SURROGATE_LEAD(c) && p < end && U16_IS_TRAIL(*p)) {
        at = PutEscape(at, c);
        return PutEscape(at, *p++);
    }
    return PutEscape(at, u'\uFFFD');  // a surrogate that is not part of a pair
}

// The escaper of the encoder, in two forms (the AVX-512 one where it can run). Each writes the
// code units from `from` up to `stop` at `at` and returns the end; `from` ends at `stop`, or one
// beyond when a surrogate pair starts at the last unit (a pair is looked for up to `end`). The
// text runs from `begin` to `end`. Needs room for six bytes per unit and kEscapeSpare more.
char* EscapePortable(char* at, const char16_t*& from, const char16_t* stop, const char16_t* begin,
                     const char16_t* end) {
    const char16_t* p = from;  // a local copy stays in a register while bytes are stored
    while (p < stop) {
        // A run of plain characters: in blocks while they last; the last few units in a block
        // that ends with them.
        const auto left = static_cast<size_t>(stop - p);
        size_t plain;
        if (left >= 16) {
            plain = CopyPlain<16>(p, at);
            if (plain == 16) {
                p += 16;
                at += 16;
                continue;
            }
        } else if (left >= 8) {
            plain = CopyPlain<8>(p, at);
            if (plain == 8) {
                p += 8;
                at += 8;
                continue;
            }
        } else if (static_cast<size_t>(p - begin) >= 8 - left) {
            plain = CopyPlainEnd(p, left, at);
        } else {
            plain = 0;
            while (plain < left && IsPlain(p[plain])) {
                at[plain] = static_cast<char>(p[plain]);
                ++plain;
            }
        }
        p += plain;
        at += plain;
        if (p == stop) break;
        // Then the wide characters (CJK text) up to eight at a time, or one other unit.
        const size_t wide = EscapeWide(p, std::min<size_t>(static_cast<size_t>(stop - p), 8), at);
        p += wide;
        at += 6 * wide;
        if (wide == 0) at = EscapeOther(at, p, end);
    }
    from = p;
    return at;
}

#if KESTRIN_HAVE_AVX512_KERNELS
KESTRIN_AVX512_KERNELS_BEGIN

// Sixteen units at a time, whatever their mix, in two halves of eight. Every unit gets a slot
// of six bytes, filled as its escape \uXXXX or, for a plain character, with the character
// first; the bytes to keep (the whole slot, or the character alone) are then packed together.
// A unit with a short escape (\\ \b \t \n \f \r) or a surrogate ends the units taken before it
// and is written on its own.
//
// The slots are gathered from two registers. The first holds the low bytes of the units
// (bytes 0-15), the digits of their lowest four bits (16-31) and of bits 8-11 (32-47), and the
// backslash and the u (48, 49); the second the digits of bits 4-7 (64-79) and of the highest
// four bits (80-95), counted on from the first.
constexpr std::array<std::array<uint8_t, 64>, 4> MakeSlotIndexes() {
    std::array<std::array<uint8_t, 64>, 4> indexes{};  // escapes, then plain, of each half
    for (int half = 0; half < 2; ++half) {
        for (int k = 0; k < 8; ++k) {
            const int unit = 8 * half + k;
            const int escape[6] = {48, 49, 80 + unit, 32 + unit, 64 + unit, 16 + unit};
            for (int j = 0; j < 6; ++j) {
                indexes[2 * half][6 * k + j] = static_cast<uint8_t>(escape[j]);
                indexes[2 * half + 1][6 * k + j] = static_cast<uint8_t>(j == 0 ? unit : escape[j]);
            }
        }
    }
    return indexes;
}
alignas(64) constexpr auto kSlotIndexes = MakeSlotIndexes();

// How an ASCII unit is written, as the escaper sees it: bit 0 as itself, bit 1 on its own (a
// short escape), neither as \u and four digits.
constexpr std::array<uint8_t, 128> MakeAsciiKinds() {
    std::array<uint8_t, 128> kinds{};
    for (int c = 0; c < 128; ++c) kinds[c] = kAscii[c] == 0 ? 1 : kAscii[c] == 1 ? 0 : 2;
    return kinds;
}
alignas(64) constexpr auto kAsciiKinds = MakeAsciiKinds();

// One bit at the start of each of eight slots.
constexpr uint64_t kSlotStarts = 0x041041041041;

// Writes the slots of half of the units (`plain` and `count` for that half) and returns the end.
KESTRIN_AVX512_TARGET inline char* PutSlots(char* at, __m512i first, __m512i second, const uint8_t* escapes,
                                            const uint8_t* plains, unsigned plain, unsigned count) {
    const uint64_t plainStarts = _pdep_u64(plain, kSlotStarts);
    const __m512i index = _mm512_mask_mov_epi8(_mm512_load_si512(escapes), plainStarts, _mm512_load_si512(plains));
    const __m512i slots = _mm512_permutex2var_epi8(first, index, second);
    // The whole slots of the units taken, less the five bytes after each plain character.
    const uint64_t keep = _bzhi_u64(~0ULL, 6 * count) & ~(plainStarts * 62);
    const auto length = static_cast<unsigned>(std::popcount(keep));
    _mm512_mask_storeu_epi8(at, _bzhi_u64(~0ULL, length), _mm512_maskz_compress_epi8(keep, slots));
    return at + length;
}

KESTRIN_AVX512_TARGET
char* EscapeAvx512(char* at, const char16_t*& from, const char16_t* stop, const char16_t*, const char16_t* end) {
    const __m512i kindsLow = _mm512_load_si512(kAsciiKinds.data());
    const __m512i kindsHigh = _mm512_load_si512(kAsciiKinds.data() + 64);
    const __m256i hexDigits = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(kHexDigits)));
    const __m512i backslashU = _mm512_inserti32x4(_mm512_setzero_si512(), _mm_cvtsi32_si128('\\' | 'u' << 8), 3);
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const char16_t* p = from;
    while (p < stop) {
        const auto left = static_cast<size_t>(stop - p);
        unsigned count = left < 16 ? static_cast<unsigned>(left) : 16u;
        const __m256i units = _mm256_maskz_loadu_epi16(static_cast<__mmask16>(_bzhi_u32(0xFFFF, count)), p);
        // The low and the high bytes of the units, and the kinds of the low bytes.
        const __m128i low = _mm256_cvtepi16_epi8(units);
        const __m128i high = _mm256_cvtepi16_epi8(_mm256_srli_epi16(units, 8));
        const __m128i kinds =
            _mm512_castsi512_si128(_mm512_permutex2var_epi8(kindsLow, _mm512_castsi128_si512(low), kindsHigh));
        const __mmask16 wide = _mm256_cmpge_epu16_mask(units, _mm256_set1_epi16(0x80));
        const __mmask16 surrogate = _mm256_cmpeq_epi16_mask(_mm256_and_si256(units, _mm256_set1_epi16(-0x800)),
                                                           _mm256_set1_epi16(static_cast<short>(0xD800)));
        const unsigned taken = _bzhi_u32(0xFFFF, count);
        const unsigned alone = ((_mm_test_epi8_mask(kinds, _mm_set1_epi8(2)) & ~wide) | surrogate) & taken;
        if (alone) {
            count = static_cast<unsigned>(std::countr_zero(alone));
            if (count == 0) {
                at = EscapeOther(at, p, end);
                continue;
            }
        }
        const unsigned plain = _mm_test_epi8_mask(kinds, _mm_set1_epi8(1)) & ~wide;
        // The digits of the low bytes' lowest four bits and the high bytes' (lowDigits), and
        // of the low bytes' highest four and the high bytes' (highDigits).
        const __m256i bytes = _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
        const __m256i lowDigits = _mm256_shuffle_epi8(hexDigits, _mm256_and_si256(bytes, nibble));
        const __m256i highDigits =
            _mm256_shuffle_epi8(hexDigits, _mm256_and_si256(_mm256_srli_epi16(bytes, 4), nibble));
        const __m512i first = _mm512_inserti32x4(
            _mm512_inserti32x4(_mm512_inserti32x4(backslashU, low, 0), _mm256_castsi256_si128(lowDigits), 1),
            _mm256_extracti128_si256(lowDigits, 1), 2);
        const __m512i second = _mm512_zextsi256_si512(highDigits);
        at = PutSlots(at, first, second, kSlotIndexes[0].data(), kSlotIndexes[1].data(), plain & 0xFF,
                      count < 8 ? count : 8);
        if (count > 8)
            at = PutSlots(at, first, second, kSlotIndexes[2].data(), kSlotIndexes[3].data(), plain >> 8, count - 8);
        p += count;
    }
    from = p;
    return at;
}

KESTRIN_AVX512_KERNELS_END

const bool kAvx512 = Simd::HasAvx512Kernels();
#endif

using EscapeFunction = char* (*)(char*, const char16_t*&, const char16_t*, const char16_t*, const char16_t*);

inline char* Escape(char* at, const char16_t*& from, const char16_t* stop, const char16_t* begin,
                    const char16_t* end) {
#if KESTRIN_HAVE_AVX512_KERNELS
    if (kAvx512) return EscapeAvx512(at, from, stop, begin, end);
#endif
    return EscapePortable(at, from, stop, begin, end);
}

// Texts up to this many code units are written with one claim of room; longer ones piece by
// piece, so that the room claimed stays in proportion to the text.
constexpr size_t kPiece = 1024;

// A property name as it is written, with the comma before it (or the brace that opens its
// object) and the colon after it, padded with zeros so that it is copied as one block of fixed
// size wherever there is room for that block.
constexpr size_t kNameRoom = 32;
struct Name {
    char text[kNameRoom];
    size_t size;
};
consteval Name MakeName(std::string_view written) {
    Name name{};
    for (size_t i = 0; i < written.size(); ++i) name.text[i] = written[i];
    name.size = written.size();
    return name;
}
constexpr Name kMediaType = MakeName("{\"MediaType\":");
constexpr Name kOriginTitle = MakeName(",\"OriginTitle\":");
constexpr Name kTitle = MakeName(",\"Title\":");
constexpr Name kEpisode = MakeName(",\"Episode\":");
constexpr Name kVersion = MakeName(",\"Version\":");
constexpr Name kStartEpisode = MakeName(",\"StartEpisode\":");
constexpr Name kEndEpisode = MakeName(",\"EndEpisode\":");
constexpr Name kGroup = MakeName(",\"Group\":");
constexpr Name kGroupType = MakeName(",\"GroupType\":");
constexpr Name kLanguage = MakeName(",\"Language\":");
constexpr Name kSubtitleType = MakeName(",\"SubtitleType\":");
constexpr Name kResolution = MakeName(",\"Resolution\":");
constexpr Name kSource = MakeName(",\"Source\":");
constexpr Name kWebSource = MakeName(",\"WebSource\":");
constexpr Name kVideoCodec = MakeName(",\"VideoCodec\":");
constexpr Name kAudioCodec = MakeName(",\"AudioCodec\":");
constexpr Name kColorBitDepth = MakeName(",\"ColorBitDepth\":");
constexpr Name kValue = MakeName("{\"Value\":");
constexpr Name kError = MakeName("{\"error\":");

inline char* PutName(char* at, const Name& name) {
    std::memcpy(at, name.text, kNameRoom);
    return at + name.size;
}

// Writes a reply into the room of its block through a pointer of its own, so that the block's
// size is not stored and loaded again around every property; each step makes sure of the room
// it needs first. Done hands the end back to the block.
class Cursor {
public:
    explicit Cursor(ReplyBuffer& out) : out_(out), at_(out.Claim(0)), limit_(out.Limit()) {}

    // Room for `bytes` more at the cursor.
    char* Room(size_t bytes) {
        if (static_cast<size_t>(limit_ - at_) < bytes) {
            out_.Commit(at_);
            at_ = out_.Claim(bytes);
            limit_ = out_.Limit();
        }
        return at_;
    }
    void Advance(char* to) { at_ = to; }

    // The block, for a step that writes through it; Resume takes up the cursor after it.
    ReplyBuffer& Block() {
        out_.Commit(at_);
        return out_;
    }
    void Resume() {
        at_ = out_.Claim(0);
        limit_ = out_.Limit();
    }
    void Done() { out_.Commit(at_); }

private:
    ReplyBuffer& out_;
    char* at_;
    char* limit_;
};

// A fixed text such as a literal: its length is known, so the copy is a few moves.
template <size_t N>
inline void Put(Cursor& out, const char (&text)[N]) {
    char* at = out.Room(N - 1);
    std::memcpy(at, text, N - 1);
    out.Advance(at + N - 1);
}

// The longest number: a 64-bit value with its sign.
constexpr size_t kIntRoom = 20;

// The two digits of each number below 100.
constexpr std::array<char, 200> MakeTwoDigits() {
    std::array<char, 200> digits{};
    for (int n = 0; n < 100; ++n) {
        digits[2 * n] = static_cast<char>('0' + n / 10);
        digits[2 * n + 1] = static_cast<char>('0' + n % 10);
    }
    return digits;
}
constexpr auto kTwoDigits = MakeTwoDigits();

char* PutLongNumber(char* at, int64_t value) {
    return std::to_chars(at, at + kIntRoom, value).ptr;  // a 64-bit value always fits
}

// A property with its number. The numbers of a result (its kinds, version, depth, episodes)
// are mostly below 100.
inline void PutNumber(Cursor& out, const Name& name, int64_t value) {
    char* at = PutName(out.Room(kNameRoom + kIntRoom), name);
    if (static_cast<uint64_t>(value) < 10) {
        *at++ = static_cast<char>('0' + value);
    } else if (static_cast<uint64_t>(value) < 100) {
        std::memcpy(at, &kTwoDigits[2 * static_cast<size_t>(value)], 2);
        at += 2;
    } else {
        at = PutLongNumber(at, value);
    }
    out.Advance(at);
}

// A text with its quotes, where there is room for its longest form. Most texts of a result are
// short and plain (a group, a source, a codec); they are copied in one step, and what that step
// cannot take goes to the escaper.
char* PutQuoted(char* at, std::u16string_view text) {
    const size_t count = text.size();
    *at++ = '"';
    const char16_t* p = text.data();
    const char16_t* const end = p + count;
    if (count <= 16 && CopyAllPlain(p, count, at)) {
        at += count;
    } else {
        at = Escape(at, p, end, text.data(), end);
    }
    *at++ = '"';
    return at;
}

// A property with its text.
inline void PutText(Cursor& out, const Name& name, std::u16string_view text) {
    if (text.size() > kPiece) {
        out.Advance(PutName(out.Room(kNameRoom), name));
        NativeJsonContext::WriteString(out.Block(), text);
        out.Resume();
        return;
    }
    char* at = PutName(out.Room(kNameRoom + text.size() * 6 + kEscapeSpare + 2), name);
    out.Advance(PutQuoted(at, text));
}

// Writes a piece of a reply into a buffer of its own and appends its text to a string.
template <typename Write>
void AppendViaBuffer(std::string& out, Write&& write) {
    ReplyBuffer buffer;
    write(buffer);
    out.append(buffer.data(), buffer.size());
}

}  // namespace

const NativeJsonContext& NativeJsonContext::Default() {
    static const NativeJsonContext context;
    return context;
}

namespace {

// Writes a text with its quotes through an escaper.
void WriteStringWith(ReplyBuffer& out, std::u16string_view text, EscapeFunction escape) {
    // The text is written in pieces straight into the reply: each piece claims the room of
    // its longest form (six bytes per code unit, \uXXXX, and the escaper's spare room, which
    // also holds a surrogate pair that starts at its last unit) and hands back what it did not
    // use. The first piece's room also holds the opening quote, every piece's the closing one.
    const char16_t* p = text.data();
    const char16_t* const end = p + text.size();
    char* at = out.Claim(std::min(text.size(), kPiece) * 6 + kEscapeSpare + 2);
    *at++ = '"';
    for (;;) {
        const char16_t* stop = static_cast<size_t>(end - p) > kPiece ? p + kPiece : end;
        at = escape(at, p, stop, text.data(), end);
        if (p >= end) break;
        out.Commit(at);
        at = out.Claim(std::min(static_cast<size_t>(end - p), kPiece) * 6 + kEscapeSpare + 1);
    }
    *at++ = '"';
    out.Commit(at);
}

}  // namespace

void NativeJsonContext::WriteString(ReplyBuffer& out, std::u16string_view text) {
    WriteStringWith(out, text, &Escape);
}

void NativeJsonContext::WriteString(std::string& out, std::u16string_view text) {
    AppendViaBuffer(out, [&](ReplyBuffer& buffer) { WriteString(buffer, text); });
}

// The two forms of the escaper, one at a time; the tests reach them through JsonKernels.h.
namespace Kernels {

void WriteStringPortable(std::string& out, std::u16string_view text) {
    AppendViaBuffer(out, [&](ReplyBuffer& buffer) { WriteStringWith(buffer, text, &EscapePortable); });
}

void WriteStringAvx512(std::string& out, std::u16string_view text) {
#if KESTRIN_HAVE_AVX512_KERNELS
    AppendViaBuffer(out, [&](ReplyBuffer& buffer) { WriteStringWith(buffer, text, &EscapeAvx512); });
#else
    WriteStringPortable(out, text);
#endif
}

}  // namespace Kernels

void NativeJsonContext::LocalizedTitleSerializeHandler(ReplyBuffer& out, const LocalizedTitle& value) const {
    Cursor cursor(out);
    PutText(cursor, kValue, value.Value);
    PutText(cursor, kLanguage, value.Language);
    Put(cursor, "}");
    cursor.Done();
}

void NativeJsonContext::ListLocalizedTitleSerializeHandler(ReplyBuffer& out,
                                                           const std::vector<LocalizedTitle>& values) const {
    out.push_back('[');
    for (size_t i = 0; i < values.size(); ++i) {
        if (i) out.push_back(',');
        LocalizedTitleSerializeHandler(out, values[i]);
    }
    out.push_back(']');
}

void NativeJsonContext::WriteParseResultObject(ReplyBuffer& out, const ParseResult& r) const {
    Cursor cursor(out);
    PutNumber(cursor, kMediaType, static_cast<int64_t>(r.MediaType));
    PutText(cursor, kOriginTitle, r.OriginTitle);
    PutText(cursor, kTitle, r.Title);
    if (r.Titles) {
        Put(cursor, ",\"Titles\":");
        ListLocalizedTitleSerializeHandler(cursor.Block(), *r.Titles);
        cursor.Resume();
    }
    if (r.Episode) {
        // A whole number of episodes is written as the integer it is, which is also how the
        // number writes itself; any other with the digits it was read with.
        const Models::Decimal& episode = *r.Episode;
        if (episode.Scale() == 0 && !episode.Negative() && episode.Mantissa() <= std::numeric_limits<int64_t>::max()) {
            PutNumber(cursor, kEpisode, static_cast<int64_t>(episode.Mantissa()));
        } else {
            Put(cursor, ",\"Episode\":");
            std::string digits;  // short enough to stay inside the string object
            episode.AppendTo(digits);
            cursor.Block().append(digits);
            cursor.Resume();
        }
    }
    PutNumber(cursor, kVersion, r.Version);
    if (r.StartEpisode) PutNumber(cursor, kStartEpisode, *r.StartEpisode);
    if (r.EndEpisode) PutNumber(cursor, kEndEpisode, *r.EndEpisode);
    PutText(cursor, kGroup, r.Group);
    PutNumber(cursor, kGroupType, static_cast<int64_t>(r.GroupType));
    PutNumber(cursor, kLanguage, static_cast<int64_t>(r.Language));
    PutNumber(cursor, kSubtitleType, static_cast<int64_t>(r.SubtitleType));
    PutNumber(cursor, kResolution, static_cast<int64_t>(r.Resolution));
    PutText(cursor, kSource, r.Source);
    PutText(cursor, kWebSource, r.WebSource);
    PutText(cursor, kVideoCodec, r.VideoCodec);
    PutText(cursor, kAudioCodec, r.AudioCodec);
    PutNumber(cursor, kColorBitDepth, r.ColorBitDepth);
    Put(cursor, "}");
    cursor.Done();
}

void NativeJsonContext::ParseResultSerializeHandler(ReplyBuffer& out, const ParseResult* value) const {
    if (!value) {
        out.append("null");
        return;
    }
    WriteParseResultObject(out, *value);
}

void NativeJsonContext::ParseResultSerializeHandler(std::string& out, const ParseResult* value) const {
    AppendViaBuffer(out, [&](ReplyBuffer& buffer) { ParseResultSerializeHandler(buffer, value); });
}

void NativeJsonContext::StringArraySerializeHandler(ReplyBuffer& out, std::span<const std::u16string> values) const {
    out.push_back('[');
    for (size_t i = 0; i < values.size(); ++i) {
        if (i) out.push_back(',');
        WriteString(out, values[i]);
    }
    out.push_back(']');
}

void NativeJsonContext::StringArraySerializeHandler(std::string& out, std::span<const std::u16string> values) const {
    AppendViaBuffer(out, [&](ReplyBuffer& buffer) { StringArraySerializeHandler(buffer, values); });
}

void NativeJsonContext::ErrorDtoSerializeHandler(ReplyBuffer& out, const ErrorDto& value) const {
    Cursor cursor(out);
    if (value.error) {
        PutText(cursor, kError, *value.error);
        Put(cursor, "}");
    } else {
        Put(cursor, "{}");
    }
    cursor.Done();
}

void NativeJsonContext::ErrorDtoSerializeHandler(std::string& out, const ErrorDto& value) const {
    AppendViaBuffer(out, [&](ReplyBuffer& buffer) { ErrorDtoSerializeHandler(buffer, value); });
}

}  // namespace Orvane::Kestrin::Native
