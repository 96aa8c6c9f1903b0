// The facade: its options, custom parsers, conversion modes, batches and group lists.
#include <thread>

#include "core/BaseParser.h"
#include "core/Errors.h"
#include "support/BuiltinGroups.h"
#include "support/TestSupport.h"

using namespace KestrinTest;
using Orvane::Kestrin::Core::BaseParser;

namespace {

// Recognises "<prefix> <title> <episode>" and reports the given name and kind.
class PrefixParser final : public BaseParser {
public:
    // Fills SinglePatterns before calling InitMap, the same order the Failing parser below uses.
    PrefixParser(const std::string& prefix, std::u16string name, EnumGroupType type)
        : name_(std::move(name)), type_(type) {
        // Anchored at both ends, with a greedy title, so the title runs to the last space before a
        // trailing number. With prefix "T", "T 葬送的芙莉蓮 one piece 5" gives the title "葬送的芙莉蓮 one
        // piece" and the episode "5". The episode allows one decimal part, as in "12.5".
        SinglePatterns = {CompileOwned(U("^" + prefix + R"( (?<title>.+) (?<episode>\d+(?:\.\d+)?)$)"))};
        InitMap();
    }
    std::u16string_view GroupName() const override { return name_; }
    EnumGroupType GroupType() const override { return type_; }

private:
    std::u16string name_;
    EnumGroupType type_;
};

// Without a type argument the parser counts as Translation, so it appears in the translation list.
std::shared_ptr<const BaseParser> Prefix(const std::string& prefix, std::u16string name,
                                         EnumGroupType type = EnumGroupType::Translation) {
    return std::make_shared<const PrefixParser>(prefix, std::move(name), type);
}

// Turns the built-in parsers off, so only the given parsers answer, in the given order. The
// callback captures parsers by reference. This holds because the callback runs inside the Kestrin
// constructor, as OptionsAreCheckedAtConstruction shows by throwing from it.
Kestrin CustomOnly(std::vector<std::shared_ptr<const BaseParser>> parsers,
                   EnumChineseConvert mode = EnumChineseConvert::None) {
    return Kestrin([&](ParserOptions& o) {
        o.UseDefaultParsers = false;
        o.CustomParsers = parsers;
        o.ChineseConvert = mode;
    });
}

// Any type other than Transfer and Compression falls to Translation here.
GroupKind KindOf(EnumGroupType type) {
    switch (type) {
        case EnumGroupType::Transfer:
            return GroupKind::Transfer;
        case EnumGroupType::Compression:
            return GroupKind::Compression;
        default:
            return GroupKind::Translation;
    }
}

// Converts names to UTF-8 so they compare against std::string lists and print readably when a
// check fails.
std::vector<std::string> Utf8(const std::vector<std::u16string>& names) {
    std::vector<std::string> out;
    for (const auto& n : names) out.push_back(S(n));
    return out;
}

}  // namespace

// With no parser at all, Parse returns null and all four lists are empty.
TEST(Kestrin, WithoutParsersNothingIsRecognised) {
    Kestrin facade([](ParserOptions& o) { o.UseDefaultParsers = false; });
    EXPECT_EQ(facade.Parse(U("[ANi] Show - 01 [1080P][Baha][WEB-DL][AAC AVC][CHT].mp4")), nullptr);
    EXPECT_TRUE(facade.GetParserList().empty());
    EXPECT_TRUE(facade.GetTranslationParserList().empty());
    EXPECT_TRUE(facade.GetTransferParserList().empty());
    EXPECT_TRUE(facade.GetCompressionParserList().empty());
    EXPECT_FALSE(Kestrin::DefaultParsers().empty());  // built all the same
}

// Pointer equality between two facades shows they hold the same parser objects. Sorting is by code
// unit, so "ANK-Raws" comes first: 'K' is 0x4B and 'i' is 0x69.
TEST(Kestrin, BuiltInParsersAreSharedAndListedInCodeUnitOrder) {
    Kestrin a, b;
    ASSERT_EQ(a.Parsers().size(), Kestrin::DefaultParsers().size());
    for (size_t i = 0; i < a.Parsers().size(); ++i) EXPECT_EQ(a.Parsers()[i].get(), b.Parsers()[i].get());
    auto names = Utf8(a.GetParserList());
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    auto ank = std::find(names.begin(), names.end(), "ANK-Raws"), ani = std::find(names.begin(), names.end(), "ANi");
    ASSERT_NE(ank, names.end());
    EXPECT_LT(ank, ani);  // 'K' sorts before 'i'
    EXPECT_EQ(names, BuiltinGroupNames());
    EXPECT_EQ(Utf8(a.GetCompressionParserList()), BuiltinGroupNames(GroupKind::Compression));
    EXPECT_EQ(Utf8(a.GetTransferParserList()), BuiltinGroupNames(GroupKind::Transfer));
    EXPECT_EQ(Utf8(a.GetTranslationParserList()), BuiltinGroupNames(GroupKind::Translation));
}

// The built-in patterns are compiled on their first match; every one of them must compile.
TEST(Kestrin, EveryBuiltInPatternCompiles) {
    // The value of CaptureCount is discarded. Only whether asking for it throws matters, and a
    // failure prints the pattern's source.
    for (const auto& parser : Kestrin::DefaultParsers()) {
        const auto& t = parser->Tables();
        for (const auto* list : {&t.SinglePatterns, &t.MultiplePatterns, &t.ExcludePatterns})
            for (const auto* pattern : *list) EXPECT_NO_THROW((void)pattern->CaptureCount()) << S(pattern->Source());
        for (const auto& [pattern, name] : t.GroupNameMap)
            EXPECT_NO_THROW((void)pattern->CaptureCount()) << S(pattern->Source());
    }
}

// The expected group lists name exactly the groups of the built-in list, with their kinds.
TEST(Kestrin, ExpectedGroupListsAreThoseOfTheBuiltInParsers) {
    // Sorting by GroupName with the view's operator< gives code-unit order, the order the expected
    // list kBuiltinGroups is compared in.
    auto parsers = Core::Parsers::CreateBuiltinParsers();
    ASSERT_EQ(parsers.size(), BuiltinParsers().size());
    std::sort(parsers.begin(), parsers.end(),
              [](const auto& a, const auto& b) { return a->GroupName() < b->GroupName(); });
    std::vector<std::pair<std::string, GroupKind>> built, expected;
    for (const auto& parser : parsers) built.emplace_back(S(parser->GroupName()), KindOf(parser->GroupType()));
    for (const auto& group : kBuiltinGroups) expected.emplace_back(group.Name, group.Kind);
    EXPECT_EQ(built, expected);
}

// The default list stays on and the custom parser is appended. A count of 2 also shows the
// built-in "ANi" is itself a Transfer group.
TEST(Kestrin, CustomParsersComeLastAndKeepDuplicateNames) {
    Kestrin facade([](ParserOptions& o) { o.CustomParsers->push_back(Prefix("ZZ", u"ANi", EnumGroupType::Transfer)); });
    auto transfer = Utf8(facade.GetTransferParserList());
    EXPECT_EQ(std::count(transfer.begin(), transfer.end(), "ANi"), 2);

    auto first = Prefix("X", u"First"), second = Prefix("X", u"Second");
    Kestrin ordered = CustomOnly({first, second});
    // Both parsers match "X Show 3", so the order of CustomParsers decides the group.
    EXPECT_EQ(S(ordered.Parse(U("X Show 3"))->Group), "First");  // the first parser that answers wins
    EXPECT_EQ(Utf8(ordered.GetParserList()), (std::vector<std::string>{"First", "Second"}));
}

// A reset CustomParsers is rejected as an ArgumentError. An exception thrown from the callback
// reaches the caller with its own type.
TEST(Kestrin, OptionsAreCheckedAtConstruction) {
    EXPECT_THROW(Kestrin([](ParserOptions& o) { o.CustomParsers.reset(); }), ArgumentError);
    EXPECT_THROW(Kestrin([](ParserOptions&) { throw KestrinError("from the callback"); }), KestrinError);
}

TEST(Kestrin, ConversionModes) {
    auto parser = Prefix("T", u"G");
    // Without a mode the title is returned as matched, CJK and Latin case alike.
    EXPECT_EQ(S(CustomOnly({parser}).Parse(U("T 葬送的芙莉蓮 one piece 5"))->Title), "葬送的芙莉蓮 one piece");
    EXPECT_EQ(S(CustomOnly({parser}, EnumChineseConvert::ToSimplified).Parse(U("T 葬送的芙莉蓮 5"))->Title),
              "葬送的芙莉莲");
    EXPECT_EQ(S(CustomOnly({parser}, EnumChineseConvert::ToTraditional).Parse(U("T 进击的巨人 5"))->Title),
              "進擊的巨人");
    // Only Title is converted.
    auto converted = CustomOnly({parser}, EnumChineseConvert::ToSimplified).Parse(U("  T 葬送的芙莉蓮 5 "));
    // OriginTitle holds the input without its outer spaces and keeps the traditional characters.
    EXPECT_EQ(S(converted->OriginTitle), "T 葬送的芙莉蓮 5");

    // The unknown mode 7 is accepted at construction. It fails only when a match has a title to
    // convert.
    Kestrin bad = CustomOnly({parser}, static_cast<EnumChineseConvert>(7));
    EXPECT_EQ(FailureMessage<ArgumentOutOfRangeError>([&] { return bad.Parse(U("T Show 5")); }),
              "Specified argument was out of the range of valid values.");
    EXPECT_EQ(bad.Parse(U("nothing")), nullptr);  // the mode is read only for a result

    // The mode is read from the options object at every parse.
    Kestrin live = CustomOnly({parser});
    // Options() gives writable access, and the change takes effect on the next Parse.
    live.Options().ChineseConvert = EnumChineseConvert::ToTraditional;
    EXPECT_EQ(S(live.Parse(U("T 进击的巨人 5"))->Title), "進擊的巨人");
}

TEST(Kestrin, ParseBatchKeepsOrderAndDropsUnrecognised) {
    Kestrin facade = CustomOnly({Prefix("B", u"G")});
    // Only "B One 1" and "B Three 3" match. "unknown" finds no parser and the nullopt entry is
    // skipped, so the results keep their input order without gaps.
    std::vector<std::optional<std::u16string>> titles = {U("B One 1"), U("unknown"), std::nullopt, U("B Three 3")};
    auto seq = facade.ParseBatch(titles);
    for (int pass = 0; pass < 2; ++pass) {  // walking again parses again
        std::vector<std::string> got;
        for (auto& r : seq) got.push_back(S(r->Title));
        EXPECT_EQ(got, (std::vector<std::string>{"One", "Three"}));
    }
    std::vector<std::optional<std::u16string>> none = {std::nullopt, U("")};
    auto empty = facade.ParseBatch(none);
    // A batch of only null and empty titles yields an empty range.
    EXPECT_EQ(empty.begin(), empty.end());
}

TEST(Kestrin, FailureOfOneParserStopsTheSearch) {
    class Failing final : public BaseParser {
    public:
        Failing() {
            SinglePatterns = {CompileOwned(u"(?<rate>\\d+)x")};
            InitMap();
        }
        std::u16string_view GroupName() const override { return u"F"; }
        EnumGroupType GroupType() const override { return EnumGroupType::Translation; }
    };
    Kestrin facade = CustomOnly({std::make_shared<const Failing>(), Prefix("1", u"Later")});
    EXPECT_THROW((void)facade.Parse(U("1 \uFF18x 2")), FormatError);
}

// Two facades share one parser object while eight threads parse with them at once.
TEST(KestrinThreads, ConcurrentParsesOnOneFacadeAndAcrossModes) {
    auto parser = Prefix("T", u"G");
    Kestrin simplified = CustomOnly({parser}, EnumChineseConvert::ToSimplified);
    Kestrin traditional = CustomOnly({parser}, EnumChineseConvert::ToTraditional);
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            // Odd threads use the simplified facade and even threads the traditional one, so both
            // modes run concurrently on the same parser.
            const Kestrin& facade = t % 2 ? simplified : traditional;
            const char* expected = t % 2 ? "葬送的芙莉莲" : "葬送的芙莉蓮";
            for (int i = 0; i < 300; ++i) {
                auto r = facade.Parse(U("T 葬送的芙莉蓮 " + std::to_string(i)));
                // Failures are counted in an atomic and checked once after all threads join.
                if (!r || S(r->Title) != expected || r->Episode->ToString() != std::to_string(i)) ++failures;
                // The shared default facade must also answer null for a title that no group
                // matches.
                if (Facade().Parse(U("no group here " + std::to_string(i)))) ++failures;
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(failures.load(), 0);
}

TEST(KestrinThreads, FirstFacadesBuiltOnSeveralThreadsShareOneCompleteList) {
    // Run on its own (as ctest does), this is the process's first construction: every thread
    // must wait for the one that builds the list, then see all of it.
    constexpr int kThreads = 8;
    std::atomic<int> ready{0};
    std::vector<const Core::BaseParser*> firsts(kThreads);
    std::vector<size_t> sizes(kThreads);
    std::vector<std::string> groups(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Acts as a barrier: each thread spins until all eight have arrived, so the
            // constructions start together.
            ++ready;
            while (ready.load() < kThreads) std::this_thread::yield();
            Kestrin facade;
            // Matching the first pointer against DefaultParsers shows every thread got the shared
            // list, and the size check shows it was complete.
            firsts[t] = facade.Parsers().front().get();
            sizes[t] = facade.Parsers().size();
            auto r = facade.Parse(U("[ANi] Show - 01 [1080P][Baha][WEB-DL][AAC AVC][CHT].mp4"));
            // "-" marks a parse that found nothing, so a missing result fails the comparison with
            // "ANi".
            groups[t] = r ? S(r->Group) : "-";
        });
    }
    for (auto& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(firsts[t], Kestrin::DefaultParsers().front().get());
        EXPECT_EQ(sizes[t], BuiltinParsers().size());
        EXPECT_EQ(groups[t], "ANi");
    }
}
