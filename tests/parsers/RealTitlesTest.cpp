// Real release titles guard the group parsers. Every built-in parser has a file of its group's
// titles, bench/data/<class name without "Parser", lower-cased>.txt: its parser recognises each
// title above the file's "# declined" line, and no parser ahead of it in the built-in list takes
// one; no parser at all recognises a title below that line. The example title that opens each
// parser's source file is one of the recognised titles.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>

#include "support/TestSupport.h"
#include "support/TitleFiles.h"

namespace KestrinTest {
namespace {

namespace fs = std::filesystem;

std::string FileStem(std::string_view className) {
    std::string stem(className.substr(0, className.rfind("Parser")));
    std::transform(stem.begin(), stem.end(), stem.begin(), [](unsigned char c) { return std::tolower(c); });
    return stem;
}

fs::path DataFile(std::string_view className) {
    return fs::path(KESTRIN_SAMPLE_TITLES) / (FileStem(className) + ".txt");
}

// What one parser makes of a title: "recognised", "declined" or the failure it raises.
std::string Outcome(const Core::BaseParser& parser, const std::u16string& title) {
    try {
        return parser.TryMatch(title).second ? "recognised" : "declined";
    } catch (const std::exception& e) {
        return std::string("fails: ") + e.what();
    }
}

// The class of the first built-in parser that answers the title (recognises it or fails on
// it), with its outcome; "none" when every parser declines it.
std::string FirstAnswer(const std::u16string& title) {
    for (const auto& builtin : BuiltinParsers()) {
        std::string outcome = Outcome(*builtin.Parser, title);
        if (outcome != "declined") return std::string(builtin.ClassName) + " " + outcome;
    }
    return "none";
}

class RealTitles : public testing::TestWithParam<BuiltinParser> {};

TEST_P(RealTitles, ItsParserRecognisesThemAndNoParserAheadTakesThem) {
    const BuiltinParser& builtin = GetParam();
    SCOPED_TRACE(DataFile(builtin.ClassName).string());
    ASSERT_TRUE(fs::exists(DataFile(builtin.ClassName)));
    const auto titles = TitleFiles::ReadGroupFile(DataFile(builtin.ClassName));
    EXPECT_FALSE(titles.Recognised.empty());
    for (const auto& title : titles.Recognised) {
        SCOPED_TRACE(S(title));
        EXPECT_EQ(Outcome(*builtin.Parser, title), "recognised");
        EXPECT_EQ(FirstAnswer(title), std::string(builtin.ClassName) + " recognised");
    }
    for (const auto& title : titles.Declined) {
        SCOPED_TRACE(S(title));
        EXPECT_EQ(FirstAnswer(title), "none");
    }
}

TEST_P(RealTitles, TheSourceFileOpensWithOneOfThem) {
    const BuiltinParser& builtin = GetParam();
    const fs::path source = fs::path(KESTRIN_PARSER_SOURCES) / (std::string(builtin.ClassName) + ".cpp");
    std::ifstream in(source);
    std::string first;
    ASSERT_TRUE(std::getline(in, first)) << source;
    ASSERT_TRUE(first.starts_with("// ")) << source << " opens with " << first;
    const auto titles = TitleFiles::ReadGroupFile(DataFile(builtin.ClassName));
    EXPECT_NE(std::find(titles.Recognised.begin(), titles.Recognised.end(), U(first.substr(3))),
              titles.Recognised.end())
        << first.substr(3) << " is not a recognised title of " << DataFile(builtin.ClassName);
}

INSTANTIATE_TEST_SUITE_P(Builtin, RealTitles, testing::ValuesIn(BuiltinParsers()),
                         [](const testing::TestParamInfo<BuiltinParser>& info) {
                             return std::string(info.param.ClassName);
                         });

TEST(RealTitles, EveryTitleFileBelongsToABuiltInParser) {
    std::set<std::string> stems;
    for (const auto& builtin : BuiltinParsers()) stems.insert(FileStem(builtin.ClassName));
    for (const auto& entry : fs::directory_iterator(KESTRIN_SAMPLE_TITLES)) {
        if (entry.path().extension() == ".txt") {
            EXPECT_TRUE(stems.contains(entry.path().stem().string())) << entry.path() << " names no built-in parser";
        }
    }
}

}  // namespace
}  // namespace KestrinTest
