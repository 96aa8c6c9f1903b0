// The batch reader on texts it accepts. Its refusals are checked through the C interface.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "native/BatchReader.h"
#include "native/NativeJsonContext.h"
#include "tests/support/TestSupport.h"

namespace {

using KestrinTest::FailureMessage;
using Orvane::Kestrin::Native::BatchReadError;
using Orvane::Kestrin::Native::NativeJsonContext;
using Orvane::Kestrin::Native::ReadTitleArray;
using Titles = std::vector<std::optional<std::u16string>>;

// Where a refusal says it happened, read from the tail of its message.
struct Point {
    std::optional<size_t> element;  // the index of the path, when it names one
    size_t line = 0;
    size_t byte = 0;
};

// Reads " Path: $[i] | LineNumber: l | BytePositionInLine: b." (the index is optional) from
// the end of a message; false when the message does not end so.
bool ReadPoint(const std::string& message, Point& point) {
    const size_t path = message.rfind(" Path: $");
    if (path == std::string::npos || message.back() != '.') return false;
    size_t at = path + 8;
    auto number = [&](size_t& value) {
        const size_t from = at;
        value = 0;
        while (at < message.size() && message[at] >= '0' && message[at] <= '9')
            value = value * 10 + (message[at++] - '0');
        return at > from;
    };
    auto literal = [&](std::string_view text) {
        if (message.compare(at, text.size(), text) != 0) return false;
        at += text.size();
        return true;
    };
    if (literal("[")) {
        size_t index;
        if (!number(index) || !literal("]")) return false;
        point.element = index;
    }
    return literal(" | LineNumber: ") && number(point.line) && literal(" | BytePositionInLine: ") &&
           number(point.byte) && literal(".") && at == message.size();
}

TEST(BatchReader, NullAndEmptyArraysGiveNoTitles) {
    for (const char* json : {"null", "[]", " [ ] ", "\tnull\r\n"}) EXPECT_EQ(ReadTitleArray(json), Titles{}) << json;
    EXPECT_EQ(ReadTitleArray("[null]"), Titles{std::nullopt});
}

TEST(BatchReader, ElementsInOrder) {
    EXPECT_EQ(ReadTitleArray(R"([null, "x"])"), (Titles{std::nullopt, u"x"}));
    EXPECT_EQ(ReadTitleArray("[\"a\",\n\"\",null,\r\n\t\"b\"]"), (Titles{u"a", u"", std::nullopt, u"b"}));
}

TEST(BatchReader, StringContents) {
    const std::vector<std::pair<std::string, std::u16string>> cases = {
        {R"(["\u00E9"])", u"\u00E9"},
        {R"(["\u00e9"])", u"\u00E9"},
        {R"(["\uD83D\uDE00"])", u"\U0001F600"},
        {R"(["\"\\\/\b\f\n\r\t"])", u"\"\\/\b\f\n\r\t"},
        {R"(["a\u0000b"])", std::u16string(u"a") + u'\0' + u"b"},
        {"[\"\xE5\x96\xB5 \xF0\x9F\x98\x80 \xC3\xA9 \x7F\"]", u"\u55B5 \U0001F600 \u00E9 \x7F"},
        {R"(["[ANi] Show - 01 [1080P]"])", u"[ANi] Show - 01 [1080P]"},
    };
    for (const auto& [json, text] : cases) {
        EXPECT_EQ(ReadTitleArray(json), Titles{text}) << json;
    }
}

TEST(BatchReader, NothingIsReadPastTheFirstProblem) {
    // The first problem in text order decides, even when later bytes are worse.
    EXPECT_EQ(FailureMessage<BatchReadError>([] { return ReadTitleArray("[\"ok\", 1, \"\\q\""); }),
              "The JSON value could not be converted to string. Path: $[1] | LineNumber: 0 | "
              "BytePositionInLine: 8.");
}

// Texts made by mutating well-formed batches: each is either read or refused with a message
// whose tail names an element index no larger than the elements seen and a point inside the
// text (on an existing line, not past its end). Titles that are read survive a round trip
// through the reply encoder unchanged.
TEST(BatchReader, MutatedTextsAreReadOrRefusedAtAPointInsideTheText) {
    const std::vector<std::string> seeds = {
        R"(["[ANi] Show - 01 [1080P]", null, "caf\u00E9 \uD83D\uDE00", "\"\\\/\b\f\n\r\t"])",
        "[\n  \"a\",\r\n  null ,\t\"\xE5\x96\xB5\"\n]",
        "null",
        "[1.5e+3, true, false, {}, []]",
        "[-0, 0.25E-2, \"x\"]",
    };
    const std::string alphabet = "[]{},:\"\\/ \n\r\tu0123456789aAeE.+-nultrfs\x7F\xC3\xA9\xE5\xED\xA0\x80\xFF\x01";
    std::mt19937 random(7);
    int read = 0, refused = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string text = seeds[round % seeds.size()];
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) {
            const size_t at = random() % (text.size() + 1);
            const char byte = alphabet[random() % alphabet.size()];
            switch (random() % 3) {
                case 0:
                    text.insert(at, 1, byte);
                    break;
                case 1:
                    if (at < text.size()) text.erase(at, 1);
                    break;
                default:
                    if (at < text.size()) text[at] = byte;
            }
        }
        SCOPED_TRACE(text);
        try {
            const auto titles = ReadTitleArray(text);
            ++read;
            std::vector<std::u16string> texts;
            for (const auto& title : titles) texts.push_back(title.value_or(u""));
            std::string written;
            NativeJsonContext::Default().StringArraySerializeHandler(written, texts);
            const auto again = ReadTitleArray(written);
            ASSERT_EQ(again.size(), texts.size());
            for (size_t i = 0; i < texts.size(); ++i) ASSERT_EQ(again[i], texts[i]);
        } catch (const BatchReadError& e) {
            ++refused;
            const std::string message = e.what();
            Point point;
            ASSERT_TRUE(ReadPoint(message, point)) << message;
            if (point.element) {
                ASSERT_LE(*point.element, static_cast<size_t>(std::count(text.begin(), text.end(), ',') + 1))
                    << message;
            }
            size_t lineStart = 0;
            for (size_t l = 0; l < point.line; ++l) {
                const size_t feed = text.find('\n', lineStart);
                ASSERT_NE(feed, std::string::npos) << message;
                lineStart = feed + 1;
            }
            const size_t position = lineStart + point.byte;
            ASSERT_LE(position, text.size()) << message;
            // No line feed lies between the start of the line and the point (it may be the point).
            ASSERT_GE(text.find('\n', lineStart), position) << message;
        }
    }
    // Both outcomes are exercised.
    EXPECT_GT(read, 100);
    EXPECT_GT(refused, 1000);
}

}  // namespace
