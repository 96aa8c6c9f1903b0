#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Orvane::Kestrin::Text {

// White space is exactly the Unicode White_Space property (U+3000 included; U+200B and
// U+FEFF are not white space).
bool IsWhiteSpace(char16_t c);
bool IsBlank(std::u16string_view text);
std::u16string_view Trim(std::u16string_view text);

// The ASCII white space that number texts may carry around them: space, tab, line feed,
// vertical tab, form feed and carriage return.
constexpr bool IsAsciiSpace(char16_t c) {
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

// The value of an ASCII hexadecimal digit of either case; -1 for any other character.
constexpr int HexValue(char32_t c) {
    if (c >= U'0' && c <= U'9') return static_cast<int>(c - U'0');
    if (c >= U'a' && c <= U'f') return static_cast<int>(c - U'a') + 10;
    if (c >= U'A' && c <= U'F') return static_cast<int>(c - U'A') + 10;
    return -1;
}

// Upper-case hexadecimal digits, indexed by their value.
inline constexpr char kHexDigits[] = "0123456789ABCDEF";

// Culture-independent simple case mappings, one code point at a time (surrogate pairs
// are mapped as one code point; lone surrogates stay).
std::u16string ToLower(std::u16string_view text);
std::u16string ToUpper(std::u16string_view text);
void ToUpperInPlace(std::u16string& text);

// Ordinal (code unit) substring test.
inline bool Contains(std::u16string_view text, std::u16string_view part) {
    return text.find(part) != std::u16string_view::npos;
}

// Replaces every occurrence of `from` (ordinal, left to right, non-overlapping) by `to`.
void ReplaceAll(std::u16string& text, std::u16string_view from, std::u16string_view to);

// UTF-16 to UTF-8; a surrogate that is not part of a valid pair becomes U+FFFD.
std::string ToUtf8(std::u16string_view text);
// UTF-8 to UTF-16; each maximal ill-formed subsequence becomes one U+FFFD.
std::u16string FromUtf8(std::string_view bytes);
// The same decoding into a caller's buffer of at least bytes.size() code units (a UTF-8 text
// never has more UTF-16 code units than bytes); returns how many it wrote. The units of the
// buffer beyond those may be written to as well. It uses the AVX-512 form where
// Simd::HasAvx512Kernels() and the portable one elsewhere (TextKernels.h names both).
size_t DecodeUtf8(std::string_view bytes, char16_t* out);

}  // namespace Orvane::Kestrin::Text
