// The reply block and the encoder's direct writing into it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "native/NativeJsonContext.h"
#include "native/ReplyBuffer.h"

namespace {

using Orvane::Kestrin::Native::NativeJsonContext;
using Orvane::Kestrin::Native::ReplyBuffer;

std::string Written(std::u16string_view text) {
    std::string out;
    NativeJsonContext::WriteString(out, text);
    return out;
}

// Long texts are written piece by piece (1,024 code units at a time); what a piece boundary
// splits must come out as if the text were written character by character.
TEST(ReplyBuffer, LongTextsAreWrittenAcrossPieces) {
    const std::u16string pair = u"\U0001F600";  // two code units
    auto filler = [](size_t n, char16_t c) { return std::u16string(n, c); };
    const std::vector<std::u16string> cases = {
        filler(1023, u'a') + pair + u"b",                            // a pair split by the first boundary
        filler(1023, u'\u55B5') + pair + filler(1023, u'&') + pair,  // and by the second
        filler(1023, u'a') + u"\xD83D" + u"b",                       // a lone lead as the last unit of a piece
        filler(1024, u'a') + u"\xDE00" + u"b",                       // a lone trail as the first unit of a piece
        filler(1023, u'a') + u"\xD83D\xD83D\xDE00",                  // a lone lead, then a pair across the boundary
        filler(5000, u'\u3010'),                                     // many pieces, each at its longest form
    };
    for (const auto& text : cases) {
        std::string expected = "\"";
        for (size_t i = 0; i < text.size(); ++i) {
            const bool isPair = i + 1 < text.size() && (text[i] & 0xFC00) == 0xD800 && (text[i + 1] & 0xFC00) == 0xDC00;
            const std::string one = Written(text.substr(i, isPair ? 2 : 1));
            expected += one.substr(1, one.size() - 2);
            if (isPair) ++i;
        }
        expected += '"';
        EXPECT_EQ(Written(text), expected) << text.size();
    }
}

// A block that cannot grow raises bad_alloc (the C interface answers with the out-of-memory
// error reply) and keeps what was written; a released block is the text with its NUL.
TEST(ReplyBuffer, FailedGrowthKeepsTheTextAndReleaseHandsOverTheBlock) {
    ReplyBuffer out;
    out.append("[1,2");
    EXPECT_THROW(out.Claim(std::numeric_limits<size_t>::max() - 8), std::bad_alloc);
    EXPECT_THROW(out.Reserve(std::numeric_limits<size_t>::max() / 2), std::bad_alloc);
    out.push_back(']');
    char* block = out.Release();
    EXPECT_STREQ(block, "[1,2]");
    std::free(block);
    EXPECT_EQ(out.size(), 0u);

    ReplyBuffer empty;
    block = empty.Release();
    EXPECT_STREQ(block, "");
    std::free(block);
}

}  // namespace
