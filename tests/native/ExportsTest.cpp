// The exported functions over facades with probe parsers, registered in the handle table the
// way Kes_Init registers its own, so that recognition does not depend on any group parser.
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/BaseParser.h"
#include "core/Kestrin.h"
#include "kestrin/kestrin.h"
#include "native/HandleTable.h"

namespace {

using namespace Orvane::Kestrin;
using Core::BaseParser;
using Core::EnumGroupType;
using Native::HandleTable;

// Recognises "[Probe] <title> - <episode>", with an optional " rate=<text>" tail that is read
// as the colour depth (so "rate=x" fails as a number-format error).
class ProbeParser final : public BaseParser {
public:
    // The title is lazy and the pattern is anchored with $, so the title stops at the last " - "
    // that is followed by a number. The episode takes at most one decimal part, so "12.50" matches
    // whole. The rate takes the run of non-space characters that reaches the end of the text.
    ProbeParser() {
        SinglePatterns = {
            CompileOwned(uR"re(\[Probe](?<title>.+?) - (?<episode>\d+(?:\.\d+)?)(?: rate=(?<rate>\S+))?$)re")};
        // Both parsers call InitMap only after SinglePatterns has been filled.
        InitMap();
    }
    // These names and group types are what ListsOfACustomFacade expects. Translation puts "Probe"
    // in the translation list, and Transfer puts "Thrower" in the transfer list.
    std::u16string_view GroupName() const override { return u"Probe"; }
    EnumGroupType GroupType() const override { return EnumGroupType::Translation; }
};

// Recognises "[Throw] <kind>" and fails in its builder with the named kind of exception.
class ThrowingParser final : public BaseParser {
public:
    ThrowingParser() {
        SinglePatterns = {CompileOwned(uR"re(\[Throw] (?<title>\w+))re")};
        InitMap();
    }
    std::u16string_view GroupName() const override { return u"Thrower"; }
    EnumGroupType GroupType() const override { return EnumGroupType::Transfer; }
    // Each of the three kinds throws a different sort of exception: std::bad_alloc, a
    // std::exception subclass, and a non-exception int. FailuresBecomeErrorReplies checks the
    // reply each one turns into. Any other word falls through to the base builder.
    std::unique_ptr<ParseResult> CreateParsedResultSingle(const Core::Match& match) const override {
        const std::u16string_view kind = match.Group(u"title").Value;
        if (kind == u"memory") throw std::bad_alloc();
        if (kind == u"runtime") throw std::runtime_error("runtime failure");
        if (kind == u"other") throw 42;
        return BaseParser::CreateParsedResultSingle(match);
    }
};

// The two parsers are built once and shared by every facade made here. Each call makes a fresh
// facade with the given mode and registers it in the table. The caller owns the returned handle
// and must pass it to Kes_Destroy.
void* ProbeHandle(EnumChineseConvert mode = EnumChineseConvert::None) {
    static const auto probe = std::make_shared<const ProbeParser>();
    static const auto thrower = std::make_shared<const ThrowingParser>();
    auto facade = std::make_unique<Kestrin>([mode](ParserOptions& o) {
        // With default parsers off, only these two parsers recognise anything. The order of the
        // push_back calls gives the list order ["Probe","Thrower"].
        o.UseDefaultParsers = false;
        o.ChineseConvert = mode;
        o.CustomParsers->push_back(probe);
        o.CustomParsers->push_back(thrower);
    });
    return HandleTable::Add(std::move(facade));
}

// The reply is copied before Kes_Free releases it, so the returned string outlives the block. A
// null reply would not be accepted by the std::string constructor.
std::string Take(char* reply) {
    std::string text(reply);
    Kes_Free(reply);
    return text;
}

// The key includes the opening quote, so "Title" does not match inside "OriginTitle". A string
// value is returned with its quotes, up to the next quote character. Any other value runs to the
// next ',' or '}', so "Episode":12.50, gives "12.50". In a batch reply, only the first element's
// field is found.
std::string Field(const std::string& reply, const std::string& name) {
    const std::string key = "\"" + name + "\":";
    const size_t at = reply.find(key);
    if (at == std::string::npos) return "<absent>";
    size_t from = at + key.size(), to;
    if (reply[from] == '"') {
        to = reply.find('"', from + 1) + 1;
    } else {
        to = reply.find_first_of(",}", from);
    }
    return reply.substr(from, to - from);
}

// Only 1 and 2 select a conversion. Every other value, including 3, negative values and both
// extremes, falls back to None.
TEST(NativeExports, ConversionModeOfInit) {
    const std::vector<std::pair<int32_t, EnumChineseConvert>> cases = {
        {0, EnumChineseConvert::None},          {1, EnumChineseConvert::ToSimplified},
        {2, EnumChineseConvert::ToTraditional}, {3, EnumChineseConvert::None},
        {-1, EnumChineseConvert::None},         {INT32_MIN, EnumChineseConvert::None},
        {INT32_MAX, EnumChineseConvert::None},
    };
    for (const auto& [mode, expected] : cases) {
        void* h = Kes_Init(mode);
        ASSERT_NE(h, nullptr);
        {
            // The lease lives in its own block so that it is released before Kes_Destroy runs on
            // this thread.
            HandleTable::Lease lease;
            HandleTable::Acquire(h, lease);
            ASSERT_TRUE(lease);
            EXPECT_EQ(lease.get()->Options().ChineseConvert, expected) << mode;
            EXPECT_TRUE(lease.get()->Options().UseDefaultParsers);
            EXPECT_TRUE(lease.get()->Options().CustomParsers->empty());
        }
        Kes_Destroy(h);
    }
}

TEST(NativeExports, RecognisedTitleIsWrittenFromTheTrimmedText) {
    void* h = ProbeHandle();
    const std::string reply = Take(Kes_Parse(h, "  [Probe] Caf\xC3\xA9 & Co - 12.50 \xE3\x80\x80"));
    EXPECT_EQ(reply.rfind(R"({"MediaType":0,"OriginTitle":"[Probe] Caf\u00E9 \u0026 Co - 12.50",)", 0), 0u) << reply;
    EXPECT_EQ(Field(reply, "Title"), R"("Caf\u00E9 \u0026 Co")");
    EXPECT_EQ(Field(reply, "Episode"), "12.50");
    EXPECT_EQ(Field(reply, "Group"), R"("Probe")");
    EXPECT_EQ(Field(reply, "StartEpisode"), "<absent>");
    Kes_Destroy(h);
}

TEST(NativeExports, IllFormedBytesBecomeReplacementCharacters) {
    void* h = ProbeHandle();
    // A lone 0xFF gives one U+FFFD, and the truncated sequence E2 82 gives one. The overlong F0 80
    // 80 gives three, one for each byte.
    const std::string reply = Take(Kes_Parse(h,
                                             "[Probe] A\xFF"
                                             "B\xE2\x82"
                                             "C\xF0\x80\x80 - 1"));
    EXPECT_EQ(Field(reply, "OriginTitle"), R"("[Probe] A\uFFFDB\uFFFDC\uFFFD\uFFFD\uFFFD - 1")");
    // The string is 18 bytes: 13 for "[Probe] A - 1", the NUL, then " - 2". c_str() hands over
    // only the bytes before the NUL, so the episode is 1.
    const std::string withNul("[Probe] A - 1\0 - 2", 18);
    EXPECT_EQ(Field(Take(Kes_Parse(h, withNul.c_str())), "Episode"), "1");
    Kes_Destroy(h);
}

TEST(NativeExports, FailuresBecomeErrorReplies) {
    void* h = ProbeHandle();
    // 99999999999 exceeds the Int32 maximum of 2147483647, so it gives the range error rather than
    // the format error.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"[Probe] A - 1 rate=x", R"({"error":"The input string \u0027x\u0027 was not in a correct format."})"},
        {"[Probe] A - 1 rate=99999999999", R"({"error":"Value was either too large or too small for an Int32."})"},
        {"[Throw] memory", R"({"error":"Insufficient memory to continue the execution of the program."})"},
        {"[Throw] runtime", R"({"error":"runtime failure"})"},
        {"[Throw] other", R"({"error":"An unexpected failure occurred."})"},
    };
    for (const auto& [title, error] : cases) {
        EXPECT_EQ(Take(Kes_Parse(h, title)), error) << title;
    }
    // The handle stays usable after a failure.
    EXPECT_EQ(Field(Take(Kes_Parse(h, "[Probe] A - 1 rate=8")), "ColorBitDepth"), "8");
    Kes_Destroy(h);
}

TEST(NativeExports, BatchRepliesAreAllOrNothing) {
    void* h = ProbeHandle();
    const std::string a = Take(Kes_Parse(h, "[Probe] A - 1"));
    const std::string b = Take(Kes_Parse(h, "[Probe] B - 2"));
    // The null, unrecognised and empty entries add nothing to the array. The reply is the two
    // single replies joined with a comma.
    EXPECT_EQ(Take(Kes_ParseBatch(h, R"(["[Probe] A - 1", null, "unknown", "", "[Probe] B - 2"])")),
              "[" + a + "," + b + "]");
    // One failing element replaces the whole batch reply with its error, even though its
    // neighbours succeed.
    EXPECT_EQ(Take(Kes_ParseBatch(h, R"(["[Probe] A - 1", "[Probe] C - 3 rate=x", "[Probe] B - 2"])")),
              R"({"error":"The input string \u0027x\u0027 was not in a correct format."})");
    EXPECT_EQ(Take(Kes_ParseBatch(h, R"(["[Throw] memory"])")),
              R"({"error":"Insufficient memory to continue the execution of the program."})");
    // Escapes in the batch text reach the parser as the characters they denote.
    EXPECT_EQ(Take(Kes_ParseBatch(h, R"(["[Probe] \u0041 - \u0031"])")), "[" + a + "]");
    Kes_Destroy(h);
}

// Replies are written straight into their blocks: a batch whose reply is many times the room
// reserved for it, and single replies far beyond a typical result, come out whole.
TEST(NativeExports, LongRepliesGrowTheirBlocks) {
    void* h = ProbeHandle();
    std::string series;
    for (int i = 0; i < 400; ++i) series += "\xE5\x96\xB5&";  // 喵& : every character escaped
    std::string batch = "[";
    std::string expected = "[";
    for (int i = 0; i < 1000; ++i) {
        const std::string title = "[Probe] " + series + std::to_string(i) + " - " + std::to_string(i);
        const std::string single = Take(Kes_Parse(h, title.c_str()));
        ASSERT_EQ(single.rfind(R"({"MediaType")", 0), 0u);
        // An embedded NUL would make strlen shorter than the string, so this shows each reply is
        // one unbroken C string.
        ASSERT_EQ(single.size(), std::strlen(single.c_str()));
        if (i) {
            batch += ',';
            expected += ',';
        }
        batch += '"' + title + '"';
        expected += single;
    }
    batch += ']';
    expected += ']';
    EXPECT_GT(expected.size(), 5'000'000u);
    EXPECT_EQ(Take(Kes_ParseBatch(h, batch.c_str())), expected);
    Kes_Destroy(h);
}

TEST(NativeExports, ListsOfACustomFacade) {
    void* h = ProbeHandle();
    EXPECT_EQ(Take(Kes_GetParserList(h)), R"(["Probe","Thrower"])");
    EXPECT_EQ(Take(Kes_GetTranslationParserList(h)), R"(["Probe"])");
    EXPECT_EQ(Take(Kes_GetTransferParserList(h)), R"(["Thrower"])");
    EXPECT_EQ(Take(Kes_GetCompressionParserList(h)), "[]");
    Kes_Destroy(h);
}

TEST(NativeExports, HandleTableSpansManyChunksAndReusesSlots) {
    std::vector<void*> handles;
    for (int i = 0; i < 2500; ++i) handles.push_back(ProbeHandle());
    for (void* h : handles) ASSERT_EQ(Field(Take(Kes_Parse(h, "[Probe] A - 7")), "Episode"), "7");
    // Release every other handle; the freed slots come back under new generations.
    std::vector<void*> released;
    // Handles at even indices are destroyed here. The odd ones stay live until the last loop of
    // the test.
    for (size_t i = 0; i < handles.size(); i += 2) {
        Kes_Destroy(handles[i]);
        released.push_back(handles[i]);
    }
    std::vector<void*> again;
    for (size_t i = 0; i < released.size(); ++i) again.push_back(ProbeHandle());
    for (void* h : released) {
        // A destroyed handle is refused with the null-reference error instead of reaching a
        // facade.
        EXPECT_EQ(Take(Kes_GetParserList(h)), R"({"error":"Object reference not set to an instance of an object."})");
    }
    for (void* h : again) {
        // A reused slot comes back under a new handle value, so none of the new handles equals a
        // released one.
        EXPECT_EQ(std::find(released.begin(), released.end(), h), released.end());
        EXPECT_EQ(Take(Kes_GetParserList(h)), R"(["Probe","Thrower"])");
        Kes_Destroy(h);
    }
    for (size_t i = 1; i < handles.size(); i += 2) Kes_Destroy(handles[i]);
}

TEST(NativeExportThreads, ModesOnDifferentHandlesInParallel) {
    // 體育 (traditional) and 体育 (simplified) in one title, converted per handle.
    const char* title = "[Probe] \xE9\xAB\x94\xE8\x82\xB2 \xE4\xBD\x93\xE8\x82\xB2 - 1";
    void* handles[3] = {ProbeHandle(EnumChineseConvert::None), ProbeHandle(EnumChineseConvert::ToSimplified),
                        ProbeHandle(EnumChineseConvert::ToTraditional)};
    const std::string expected[3] = {R"("\u9AD4\u80B2 \u4F53\u80B2")", R"("\u4F53\u80B2 \u4F53\u80B2")",
                                     R"("\u9AD4\u80B2 \u9AD4\u80B2")"};
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    // With t % 3, three threads share each handle, and each thread checks both the single and the
    // batch path 100 times.
    for (int t = 0; t < 9; ++t) {
        threads.emplace_back([&, t] {
            const int k = t % 3;
            for (int i = 0; i < 100; ++i) {
                if (Field(Take(Kes_Parse(handles[k], title)), "Title") != expected[k]) ++mismatches;
                const std::string batch =
                    Take(Kes_ParseBatch(handles[k], (std::string("[\"") + title + "\"]").c_str()));
                if (Field(batch, "Title") != expected[k]) ++mismatches;
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(mismatches.load(), 0);
    for (void* h : handles) Kes_Destroy(h);
}

TEST(NativeExportThreads, DestroyWaitsForCallsInFlight) {
    // A destroy racing with calls on the same handle is a host error; the table still turns it
    // into "refused" or "answered", never into a use of a freed facade.
    for (int round = 0; round < 20; ++round) {
        void* h = ProbeHandle();
        // The go flag holds the four threads until all have started, so their calls overlap the
        // destroy below.
        std::atomic<bool> go{false};
        std::atomic<int> bad{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&] {
                while (!go.load()) std::this_thread::yield();
                for (int i = 0; i < 50; ++i) {
                    const std::string reply = Take(Kes_Parse(h, "[Probe] A - 1"));
                    // Each reply must be either a full answer or the refusal. Anything else, such
                    // as a garbled reply, counts as bad.
                    if (Field(reply, "Episode") != "1" &&
                        reply != R"({"error":"Object reference not set to an instance of an object."})")
                        ++bad;
                }
            });
        }
        go = true;
        // The destroy runs while calls may still be in progress on the same handle.
        Kes_Destroy(h);
        for (auto& t : threads) t.join();
        EXPECT_EQ(bad.load(), 0);
    }
}

}  // namespace
