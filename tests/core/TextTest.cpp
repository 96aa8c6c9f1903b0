// UTF-8 decoding of titles: each maximal ill-formed subsequence becomes one U+FFFD.
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <memory>
#include <random>
#include <string>

#include "core/Simd.h"
#include "core/TextKernels.h"
#include "support/TestSupport.h"

using namespace KestrinTest;

namespace {

// The plain decoding, one code point at a time through ICU's macro.
std::u16string Reference(std::string_view bytes) {
    std::u16string out;
    const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
    int64_t length = static_cast<int64_t>(bytes.size()), i = 0;
    while (i < length) {
        UChar32 cp;
        U8_NEXT(s, i, length, cp);
        if (cp < 0) cp = 0xFFFD;
        if (cp <= 0xFFFF) {
            out.push_back(static_cast<char16_t>(cp));
        } else {
            out.push_back(U16_LEAD(cp));
            out.push_back(U16_TRAIL(cp));
        }
    }
    return out;
}

}  // namespace

TEST(Text, FromUtf8MatchesThePlainDecodingOnAnyBytes) {
    const std::vector<std::pair<std::string, std::u16string>> cases = {
        {"\xE6\xBC\xAB\xE7\x8C\xAB", u"漫猫"},
        {"\xE0\x9F\xBF", u"\uFFFD\uFFFD\uFFFD"},  // overlong three-byte form
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // an encoded surrogate
        {"\xE0\xA0\x80", u"\u0800"},
        {"\xED\x9F\xBF", u"\uD7FF"},
        {"\xE6\xBC", u"\uFFFD"},  // truncated at the end
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
    };
    for (const auto& [bytes, expected] : cases) EXPECT_EQ(Text::FromUtf8(bytes), expected) << bytes;

    // Random bytes weighted towards lead and continuation bytes of the three-byte form.
    std::mt19937 rng(8);
    const uint8_t favourites[] = {0xE0, 0xED, 0xEF, 0xE6, 0x80, 0x9F, 0xA0, 0xBF, 0xC2, 0xF0, 0xF4, 0xFF, 'a'};
    for (int n = 0; n < 20000; ++n) {
        std::string bytes;
        for (size_t k = rng() % 12; k > 0; --k)
            bytes.push_back(static_cast<char>(rng() % 3 ? favourites[rng() % sizeof favourites] : rng() & 0xFF));
        ASSERT_EQ(Text::FromUtf8(bytes), Reference(bytes));
    }
}

// Titles mix runs of ASCII and runs of CJK text, which are decoded in blocks, with other
// sequences; the blocks must stop exactly where their runs do, and the decoding must stay
// inside a buffer of one code unit per byte (the sanitizer builds check that). Both forms of
// the decoder are checked where this processor runs both.
TEST(Text, DecodeUtf8MatchesThePlainDecodingAcrossBlocks) {
    const bool avx512 = Simd::HasAvx512Kernels();
    std::mt19937 rng(16);
    const std::vector<std::string> pieces = {
        "\xC3\xA9", "\xF0\x9F\x98\x80", "\xED\xA0\x80", "\xE0\x9F\xBF", "\xE6\xBC", "\xFF", "\x80", "\xEF\xBB\xBF",
    };
    // A well-formed three-byte sequence of any value from U+0800, surrogates aside; now and then
    // one cut short or with a bad continuation byte.
    const auto three = [&] {
        uint32_t cp;
        do cp = 0x800 + rng() % 0xF800;
        while (cp >= 0xD800 && cp <= 0xDFFF);
        std::string bytes = {static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
                             static_cast<char>(0x80 | (cp & 0x3F))};
        if (rng() % 40 == 0) bytes.pop_back();
        if (rng() % 40 == 0) bytes.back() = 'x';
        return bytes;
    };
    // A two-byte sequence (U+0080 to U+07FF); now and then an overlong one (C0, C1).
    const auto two = [&] {
        const uint32_t cp = rng() % 30 == 0 ? rng() % 0x80 : 0x80 + rng() % 0x780;
        return std::string{static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F))};
    };
    for (int n = 0; n < 5000; ++n) {
        std::string bytes;
        for (size_t k = rng() % 8; k > 0; --k) {
            // An ASCII run of up to 40 bytes (often none, often a block or more), then a run of
            // up to 14 three-byte sequences or another sequence.
            for (size_t run = rng() % 4 ? rng() % 41 : 0; run > 0; --run)
                bytes.push_back(static_cast<char>(rng() % 0x80));
            if (rng() % 3) {
                for (size_t run = 1 + rng() % 14; run > 0; --run) bytes += rng() % 5 ? three() : two();
            } else {
                bytes += pieces[rng() % pieces.size()];
            }
        }
        // Texts that end inside a run of ASCII as well as after a sequence.
        for (size_t run = rng() % 2 ? rng() % 24 : 0; run > 0; --run)
            bytes.push_back(static_cast<char>(0x20 + rng() % 0x5F));
        const std::u16string expected = Reference(bytes);
        const auto out = std::make_unique<char16_t[]>(bytes.size());
        ASSERT_EQ(std::u16string(out.get(), Text::DecodeUtf8(bytes, out.get())), expected) << bytes;
        ASSERT_EQ(std::u16string(out.get(), Text::Kernels::DecodeUtf8Portable(bytes, out.get())), expected) << bytes;
        if (avx512) {
            ASSERT_EQ(std::u16string(out.get(), Text::Kernels::DecodeUtf8Avx512(bytes, out.get())), expected) << bytes;
        }
        ASSERT_EQ(Text::FromUtf8(bytes), expected);
    }
}
