// The batch reader on texts it accepts. Its refusals are checked through the C interface.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "native/BatchReader.h"

namespace {

using Orvane::Kestrin::Native::BatchReadError;
using Orvane::Kestrin::Native::ReadTitleArray;
using Titles = std::vector<std::optional<std::u16string>>;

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
    try {
        ReadTitleArray("[\"ok\", 1, \"\\q\"");
        FAIL() << "accepted";
    } catch (const BatchReadError& e) {
        EXPECT_STREQ(e.what(),
                     "The JSON value could not be converted to string. Path: $[1] | LineNumber: 0 | "
                     "BytePositionInLine: 8.");
    }
}

}  // namespace
