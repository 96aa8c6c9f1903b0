#include "native/NativeJsonContext.h"

#include <unicode/utf16.h>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/Text.h"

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

// Copies the plain characters that lead the N code units at `from` to `at` and returns how many
// there are (N when all are plain). Up to N bytes at `at` may be written.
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

// The code units are narrowed to bytes with saturation: a unit above 0xFF becomes 0xFF, and one
// from 0x8000 up (negative as a signed value) becomes 0, so no unit that needs an escape turns
// into a plain character.
template <size_t N>
inline size_t CopyPlain(const char16_t* from, char* at) {
    static_assert(N == 8 || N == 16);
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    unsigned all;
    __m128i bytes;
    if constexpr (N == 16) {
        bytes = _mm_packus_epi16(first, _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 8)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at), bytes);
        all = 0xFFFF;
    } else {
        bytes = _mm_packus_epi16(first, first);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(at), bytes);
        all = 0xFF;
    }
    const unsigned plain = static_cast<unsigned>(_mm_movemask_epi8(PlainBytes(bytes))) & all;
    return plain == all ? N : static_cast<size_t>(std::countr_one(plain));
}
#else
template <size_t N>
inline size_t CopyPlain(const char16_t* from, char* at) {
    size_t k = 0;
    for (; k < N && IsPlain(from[k]); ++k) at[k] = static_cast<char>(from[k]);
    return k;
}
#endif

// The one escaper of the encoder. Writes the code units from `from` up to `stop` at `at` and
// returns the end; `from` ends at `stop`, or one beyond when a surrogate pair starts at the last
// unit (a pair is looked for up to `end`, the end of the text). Needs room for six bytes per
// unit and six more.
char* Escape(char* at, const char16_t*& from, const char16_t* stop, const char16_t* end) {
    const char16_t* p = from;  // a local copy stays in a register while bytes are stored
    while (p < stop) {
        // A run of plain characters: in blocks while they last, then one by one.
        const auto left = static_cast<size_t>(stop - p);
        if (left >= 16) {
            const size_t plain = CopyPlain<16>(p, at);
            p += plain;
            at += plain;
            if (plain == 16) continue;
        } else if (left >= 8) {
            const size_t plain = CopyPlain<8>(p, at);
            p += plain;
            at += plain;
            if (plain == 8) continue;
        } else {
            while (p < stop && IsPlain(*p)) *at++ = static_cast<char>(*p++);
            if (p == stop) break;
        }
        // The escapes that follow, up to the next plain character; CJK text first.
        do {
            const char16_t c = *p++;
            if (c >= 0x80 && !U16_IS_SURROGATE(c)) {
                at = PutEscape(at, c);
            } else if (c < 0x80) {
                const char how = kAscii[c];
                if (how == 1) {
                    at = PutEscape(at, c);
                } else {
                    at[0] = '\\';
                    at[1] = how;
                    at += 2;
                }
            } else if (U16_IS_SURROGATE_LEAD(c) && p < end && U16_IS_TRAIL(*p)) {
                at = PutEscape(at, c);
                at = PutEscape(at, *p++);
            } else {
                at = PutEscape(at, u'\uFFFD');
            }
        } while (p < stop && !IsPlain(*p));
    }
    from = p;
    return at;
}

// Texts up to this many code units are written with one claim of room; longer ones piece by
// piece, so that the room claimed stays in proportion to the text.
constexpr size_t kPiece = 1024;

// A property name or other fixed text: its length is known, so the copy is a few moves.
template <size_t N>
inline char* Put(char* at, const char (&text)[N]) {
    std::memcpy(at, text, N - 1);
    return at + N - 1;
}
template <size_t N>
inline void Put(ReplyBuffer& out, const char (&text)[N]) {
    out.Commit(Put(out.Claim(N - 1), text));
}

// The longest number: a 64-bit value with its sign.
constexpr size_t kIntRoom = 20;

inline char* PutInt(char* at, int64_t value) {
    // Most numbers of a result (its kinds, version, depth) are single digits.
    if (value >= 0 && value < 10) {
        *at = static_cast<char>('0' + value);
        return at + 1;
    }
    return std::to_chars(at, at + kIntRoom, value).ptr;  // a 64-bit value always fits
}

// A property with its number.
template <size_t N>
inline void PutNumber(ReplyBuffer& out, const char (&name)[N], int64_t value) {
    out.Commit(PutInt(Put(out.Claim(N - 1 + kIntRoom), name), value));
}

// A property with its text.
template <size_t N>
inline void PutText(ReplyBuffer& out, const char (&name)[N], std::u16string_view text) {
    if (text.size() > kPiece) {
        Put(out, name);
        NativeJsonContext::WriteString(out, text);
        return;
    }
    // The name, the quotes and the text at its longest.
    char* at = Put(out.Claim(N - 1 + text.size() * 6 + 8), name);
    *at++ = '"';
    const char16_t* p = text.data();
    const char16_t* const end = p + text.size();
    at = Escape(at, p, end, end);
    *at++ = '"';
    out.Commit(at);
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

void NativeJsonContext::WriteString(ReplyBuffer& out, std::u16string_view text) {
    // The text is written in pieces straight into the reply: each piece claims the room of
    // its longest form (six bytes per code unit, \uXXXX, and six more for a surrogate pair that
    // starts at its last unit) and hands back what it did not use. The first piece's room also
    // holds the opening quote, every piece's the closing one.
    const char16_t* p = text.data();
    const char16_t* const end = p + text.size();
    char* at = out.Claim(std::min(text.size(), kPiece) * 6 + 8);
    *at++ = '"';
    for (;;) {
        const char16_t* stop = static_cast<size_t>(end - p) > kPiece ? p + kPiece : end;
        at = Escape(at, p, stop, end);
        if (p >= end) break;
        out.Commit(at);
        at = out.Claim(std::min(static_cast<size_t>(end - p), kPiece) * 6 + 7);
    }
    *at++ = '"';
    out.Commit(at);
}

void NativeJsonContext::WriteString(std::string& out, std::u16string_view text) {
    AppendViaBuffer(out, [&](ReplyBuffer& buffer) { WriteString(buffer, text); });
}

void NativeJsonContext::LocalizedTitleSerializeHandler(ReplyBuffer& out, const LocalizedTitle& value) const {
    PutText(out, "{\"Value\":", value.Value);
    PutText(out, ",\"Language\":", value.Language);
    out.push_back('}');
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
    PutNumber(out, "{\"MediaType\":", static_cast<int64_t>(r.MediaType));
    PutText(out, ",\"OriginTitle\":", r.OriginTitle);
    PutText(out, ",\"Title\":", r.Title);
    if (r.Titles) {
        Put(out, ",\"Titles\":");
        ListLocalizedTitleSerializeHandler(out, *r.Titles);
    }
    if (r.Episode) {
        Put(out, ",\"Episode\":");
        std::string digits;  // short enough to stay inside the string object
        r.Episode->AppendTo(digits);
        out.append(digits);
    }
    PutNumber(out, ",\"Version\":", r.Version);
    if (r.StartEpisode) PutNumber(out, ",\"StartEpisode\":", *r.StartEpisode);
    if (r.EndEpisode) PutNumber(out, ",\"EndEpisode\":", *r.EndEpisode);
    PutText(out, ",\"Group\":", r.Group);
    PutNumber(out, ",\"GroupType\":", static_cast<int64_t>(r.GroupType));
    PutNumber(out, ",\"Language\":", static_cast<int64_t>(r.Language));
    PutNumber(out, ",\"SubtitleType\":", static_cast<int64_t>(r.SubtitleType));
    PutNumber(out, ",\"Resolution\":", static_cast<int64_t>(r.Resolution));
    PutText(out, ",\"Source\":", r.Source);
    PutText(out, ",\"WebSource\":", r.WebSource);
    PutText(out, ",\"VideoCodec\":", r.VideoCodec);
    PutText(out, ",\"AudioCodec\":", r.AudioCodec);
    PutNumber(out, ",\"ColorBitDepth\":", r.ColorBitDepth);
    out.push_back('}');
}

void NativeJsonContext::ParseResultSerializeHandler(ReplyBuffer& out, const ParseResult* value) const {
    if (!value) {
        Put(out, "null");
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
    if (value.error) {
        PutText(out, "{\"error\":", *value.error);
        out.push_back('}');
    } else {
        Put(out, "{}");
    }
}

void NativeJsonContext::ErrorDtoSerializeHandler(std::string& out, const ErrorDto& value) const {
    AppendViaBuffer(out, [&](ReplyBuffer& buffer) { ErrorDtoSerializeHandler(buffer, value); });
}

}  // namespace Orvane::Kestrin::Native
