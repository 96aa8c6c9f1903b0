// Drives the shared library exactly as a host does: through the public header only.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "../support/BuiltinGroups.h"
#include "kestrin/kestrin.h"

namespace {

using KestrinTest::BuiltinGroupNames;
using KestrinTest::GroupKind;

// A null handle is answered with kHandleError. The tests below answer any non-null value that
// isn't a live handle, and a null batch text, with kNullReferenceError.
constexpr const char* kHandleError = R"({"error":"Handle is not initialized."})";
constexpr const char* kNullReferenceError = R"({"error":"Object reference not set to an instance of an object."})";

// Takes a reply: copies it and gives the block back to the library.
std::string Take(char* reply) {
    // A null reply is recorded as a failure and turned into an empty string, so the caller's
    // comparison fails instead of dereferencing null.
    EXPECT_NE(reply, nullptr);
    if (!reply) return {};
    // The text is copied before Kes_Free, because Kes_Free releases the very block the reply
    // points to.
    std::string text(reply);
    Kes_Free(reply);
    return text;
}

// Owns one handle from Kes_Init and destroys it at scope end. Copying is deleted so that each
// handle is destroyed exactly once.
struct Handle {
    explicit Handle(int32_t mode = 0) : value(Kes_Init(mode)) {}
    ~Handle() { Kes_Destroy(value); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    void* value;
};

// The six replying functions, each applied to a handle with harmless other arguments.
struct Call {
    const char* name;
    std::string (*run)(void* handle);
};
// The list is built once on first use and shared by all tests. Each run passes its reply through
// Take, so every call frees its own block.
const std::vector<Call>& ReplyingCalls() {
    static const std::vector<Call> calls = {
        {"Parse",
         [](void* h) { return Take(Kes_Parse(h, "[ANi] Some Show - 01 [1080P][Baha][WEB-DL][AAC AVC][CHT].mp4")); }},
        {"ParseBatch", [](void* h) { return Take(Kes_ParseBatch(h, "[]")); }},
        {"GetParserList", [](void* h) { return Take(Kes_GetParserList(h)); }},
        {"GetTranslationParserList", [](void* h) { return Take(Kes_GetTranslationParserList(h)); }},
        {"GetTransferParserList", [](void* h) { return Take(Kes_GetTransferParserList(h)); }},
        {"GetCompressionParserList", [](void* h) { return Take(Kes_GetCompressionParserList(h)); }},
    };
    return calls;
}

// A message as the error reply carries it: the characters that replies always escape are
// written as escapes (only those that occur in the reader's messages are needed here).
std::string ErrorReplyFor(const std::string& message) {
    // Only apostrophe, double quote, plus and backslash are rewritten; every other byte is copied
    // as it is. Messages given to this function must therefore hold no other character that
    // replies escape.
    std::string out = R"({"error":")";
    for (unsigned char c : message) {
        switch (c) {
            case '\'':
                out += "\\u0027";
                break;
            case '"':
                out += "\\u0022";
                break;
            case '+':
                out += "\\u002B";
                break;
            case '\\':
                out += "\\\\";
                break;
            default:
                out += static_cast<char>(c);
        }
    }
    return out + "\"}";
}

// The reply that lists the given UTF-8 names: a JSON array whose strings write every character
// outside ASCII as a \uXXXX escape of its UTF-16 code units.
std::string ListReply(const std::vector<std::string>& names) {
    std::string reply = "[";
    for (const auto& name : names) {
        // A comma goes before every name except the first; a size above 1 means something already
        // follows the opening bracket.
        if (reply.size() > 1) reply += ',';
        reply += '"';
        for (size_t i = 0; i < name.size();) {
            const auto lead = static_cast<unsigned char>(name[i]);
            // The sequence length comes from the lead byte alone: below 0x80 one, below 0xE0 two,
            // below 0xF0 three, otherwise four. The names are taken as well-formed, and
            // continuation bytes are not checked.
            const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            if (length == 1) {
                reply += name[i++];
                continue;
            }
            // This keeps the payload bits of the lead byte. For a three-byte lead, 0xFF >> 4 is
            // 0x0F, which keeps its low four bits.
            uint32_t code = lead & (0xFF >> (length + 1));
            for (size_t k = 1; k < length; ++k) code = (code << 6) | (static_cast<unsigned char>(name[i + k]) & 0x3F);
            i += length;
            auto escape = [&reply](uint32_t unit) {
                char text[16];
                std::snprintf(text, sizeof text, "\\u%04X", static_cast<unsigned>(unit));
                reply += text;
            };
            // Code points past U+FFFF are split into a surrogate pair. For example, U+1F600 minus
            // 0x10000 is 0xF600, which gives D800+0x3D = D83D and DC00+0x200 = DE00.
            if (code < 0x10000) {
                escape(code);
            } else {
                escape(0xD800 + ((code - 0x10000) >> 10));
                escape(0xDC00 + ((code - 0x10000) & 0x3FF));
            }
        }
        reply += '"';
    }
    return reply + "]";
}

// Returns true only when every byte lies in 0x20..0x7E; replies are expected to meet this because
// they escape everything else.
bool IsPlainAscii(const std::string& reply) {
    for (unsigned char c : reply)
        if (c < 0x20 || c > 0x7E) return false;
    return true;
}

// Each replying call answers a null handle with the handle error. Parse does so even when its
// title is null or empty, so the handle is judged before the title.
TEST(NativeApi, NullHandleIsAnsweredWithTheHandleError) {
    for (const auto& call : ReplyingCalls()) {
        SCOPED_TRACE(call.name);
        EXPECT_EQ(call.run(nullptr), kHandleError);
    }
    EXPECT_EQ(Take(Kes_Parse(nullptr, nullptr)), kHandleError);
    EXPECT_EQ(Take(Kes_Parse(nullptr, "")), kHandleError);
}

// With a null handle, valid text gets the handle error, but invalid text gets the reader's error.
// A null text gets the null-reference error whatever the handle, so the batch text is judged
// first.
TEST(NativeApi, BatchReadsItsTextBeforeLookingAtTheHandle) {
    Handle h;
    EXPECT_EQ(Take(Kes_ParseBatch(nullptr, "[]")), kHandleError);
    EXPECT_EQ(Take(Kes_ParseBatch(nullptr, "not json")),
              ErrorReplyFor("'not json' is an invalid JSON literal. Expected the literal 'null'. Path: $ | "
                            "LineNumber: 0 | BytePositionInLine: 1."));
    EXPECT_EQ(Take(Kes_ParseBatch(nullptr, nullptr)), kNullReferenceError);
    EXPECT_EQ(Take(Kes_ParseBatch(h.value, nullptr)), kNullReferenceError);
}

TEST(NativeApi, StaleAndForgedHandlesAreRecognised) {
    // A handle destroyed twice must leave no trace, and so must the destroy calls on the
    // non-handles below.
    void* stale = Kes_Init(0);
    Kes_Destroy(stale);
    Kes_Destroy(stale);  // a second release is ignored

    Handle live;
    const auto liveValue = reinterpret_cast<uintptr_t>(live.value);
    int local = 0;
    // Each of these values, including small integers, a stack address and all ones, must get
    // kNullReferenceError from every replying call and never the handle error that is kept for
    // null.
    const std::vector<void*> notHandles = {
        stale,
        reinterpret_cast<void*>(uintptr_t{1}),
        reinterpret_cast<void*>(uintptr_t{0x12345678}),
        reinterpret_cast<void*>(~uintptr_t{0}),
        &local,
        reinterpret_cast<void*>(liveValue ^ (uintptr_t{1} << 33)),  // the live slot, another generation
        reinterpret_cast<void*>(liveValue + 4096),                  // a slot never handed out
    };
    for (void* value : notHandles) {
        SCOPED_TRACE(reinterpret_cast<uintptr_t>(value));
        for (const auto& call : ReplyingCalls()) {
            SCOPED_TRACE(call.name);
            EXPECT_EQ(call.run(value), kNullReferenceError);
        }
        Kes_Destroy(value);  // ignored as well
    }
    // None of that disturbed the live handle, and fresh handles do not revive stale ones.
    Handle fresh;
    // After all the refused calls and destroys, the live handle still answers. A fresh handle
    // works as well, and the stale handle stays refused even though a new handle was made after
    // it.
    EXPECT_EQ(Take(Kes_ParseBatch(live.value, "[]")), "[]");
    EXPECT_EQ(Take(Kes_ParseBatch(fresh.value, "[]")), "[]");
    EXPECT_EQ(Take(Kes_ParseBatch(stale, "[]")), kNullReferenceError);
}

// Null, empty and blank titles, and a title that begins with NUL, all reply with the literal null;
// reading stops at the NUL, so the last title is read as empty.
TEST(NativeApi, EmptyOrBlankTitlesGiveNull) {
    Handle h;
    for (const char* title :
         {static_cast<const char*>(nullptr), "", "   ", "\t\r\n", "\xE3\x80\x80", "\0[ANi] x - 01"}) {
        EXPECT_EQ(Take(Kes_Parse(h.value, title)), "null");
    }
}

// The text null and arrays of nulls or blank strings all give []. Whitespace between tokens is
// accepted, and bytes after the C string's terminator are never seen.
TEST(NativeApi, BatchesWithoutRecognisedTitlesGiveAnEmptyArray) {
    Handle h;
    for (const char* json : {"null", "[]", "[null]", " \r\n[ null ,\tnull ]\n", R"(["", "   ", null])",
                             "[]\0 trailing bytes after the terminator are never read"}) {
        SCOPED_TRACE(json);
        EXPECT_EQ(Take(Kes_ParseBatch(h.value, json)), "[]");
    }
}

struct ReaderCase {
    const char* json;
    std::string message;
};

// Every refusal of the batch reader, with its path and position, through the C interface.
TEST(NativeApi, BatchTextRefusals) {
    const std::string noTokens =
        "The input does not contain any JSON tokens. Expected the input to start with a valid JSON token, when "
        "isFinalBlock is true.";
    const std::string openAtEnd =
        "Expected depth to be zero at the end of the JSON payload. There is an open JSON object or array that "
        "should be closed.";
    const std::string endAfterComma = "Expected start of a property name or value, but instead reached end of data.";
    const std::string toArray = "The JSON value could not be converted to string[].";
    const std::string toText = "The JSON value could not be converted to string.";
    const std::string afterValue = "is invalid after a value. Expected either ',', '}', or ']'.";
    const std::string escaped = "The string should be correctly escaped.";
    const std::string afterSign =
        "is invalid within a number, immediately after a sign character ('+' or '-'). Expected a digit ('0'-'9').";
    auto at = [](const std::string& path, int line, int byte) {
        return " Path: " + path + " | LineNumber: " + std::to_string(line) +
               " | BytePositionInLine: " + std::to_string(byte) + ".";
    };
    // The path names the element being read: after one complete element it is $[1], as in ["a",]
    // at byte 5, while inside the first element it is $[0].
    const std::vector<ReaderCase> cases = {
        {"", noTokens + at("$", 0, 0)},
        {" \n\t", noTokens + at("$", 1, 1)},
        {"not json", "'not json' is an invalid JSON literal. Expected the literal 'null'." + at("$", 0, 1)},
        {"[tru]", "'tru]' is an invalid JSON literal. Expected the literal 'true'." + at("$[0]", 0, 4)},
        {"[fals]", "'fals]' is an invalid JSON literal. Expected the literal 'false'." + at("$[0]", 0, 5)},
        {"nul", "'nul' is an invalid JSON literal. Expected the literal 'null'." + at("$", 0, 3)},
        {"[\"a\",]",
         "The JSON array contains a trailing comma at the end which is not supported in this mode. Change the "
         "reader options." +
             at("$[1]", 0, 5)},
        {"[\"a\", \n ]",
         "The JSON array contains a trailing comma at the end which is not supported in this mode. Change the "
         "reader options." +
             at("$[1]", 1, 1)},
        {"[\"a\"] x", "'x' is invalid after a single JSON value. Expected end of data." + at("$[1]", 0, 6)},
        {"[],", "',' is invalid after a single JSON value. Expected end of data." + at("$[0]", 0, 2)},
        {"nullx", "'x' is invalid after a single JSON value. Expected end of data." + at("$", 0, 4)},
        {"[\"a\"", openAtEnd + at("$[1]", 0, 4)},
        {"[", openAtEnd + at("$[0]", 0, 1)},
        {"[\r\n\"a\"\r\n", openAtEnd + at("$[1]", 2, 0)},
        {"[\n  \"a\",\n  x\n]", "'x' is an invalid start of a value." + at("$[1]", 2, 2)},
        {"[\"a\",\r x]", "'x' is an invalid start of a value." + at("$[1]", 0, 7)},
        {"[}", "'}' is an invalid start of a value." + at("$[0]", 0, 1)},
        {"[,]", "',' is an invalid start of a value." + at("$[0]", 0, 1)},
        {"]", "']' is an invalid start of a value." + at("$", 0, 0)},
        {"\xEF\xBB\xBF[]", "'0xEF' is an invalid start of a value." + at("$", 0, 0)},
        {"[\"a\", /]", "'/' is an invalid start of a value." + at("$[1]", 0, 6)},
        {"[ /]", "'/' " + afterValue + at("$[0]", 0, 2)},
        {"[\"a\" \"b\"]", "'\"' " + afterValue + at("$[1]", 0, 5)},
        {"[\"\xC3\xA9\" x]", "'x' " + afterValue + at("$[1]", 0, 6)},
        {"[null\n\tnull]", "'n' " + afterValue + at("$[1]", 1, 1)},
        {"[\"a\"}", "'}' is invalid without a matching open." + at("$[1]", 0, 4)},
        {"[\"a\"]}", "'}' is invalid after a single JSON value. Expected end of data." + at("$[1]", 0, 5)},
        {"[\"a\",", endAfterComma + at("$[1]", 0, 4)},
        {"[\"a\", ", endAfterComma + at("$[1]", 0, 6)},
        {"[\"a\"\n,", endAfterComma + at("$[1]", 1, 0)},
        {"{}", toArray + at("$", 0, 1)},
        {"\"abc\"", toArray + at("$", 0, 5)},
        {" 12 ", toArray + at("$", 0, 3)},
        {"true", toArray + at("$", 0, 4)},
        {"[1]", toText + at("$[0]", 0, 2)},
        {"[\"a\", false]", toText + at("$[1]", 0, 11)},
        {"[\"a\", [\"b\"]]", toText + at("$[1]", 0, 7)},
        {"[{\"b\": [[[", toText + at("$[0]", 0, 2)},
        {"[12", toText + at("$[0]", 0, 3)},
        {"[\"\\uD800\"]", toText + at("$[0]", 0, 9)},
        {"[\"\\uDE00\\uD83D\"]", toText + at("$[0]", 0, 15)},
        {"[\"\xFF\"]", toText + at("$[0]", 0, 4)},
        {"[\"\\uD83D\xF0\x9F\x98\x80\"]", toText + at("$[0]", 0, 13)},
        // A string is examined to its end before it is converted: the bad escape wins.
        {"[\"\xFF\\x\"]", "'x' is an invalid escapable character within a JSON string. " + escaped + at("$[0]", 0, 4)},
        // Literals end with their last letter and numbers at a solidus; then the element is converted.
        {"[truex]", toText + at("$[0]", 0, 5)},
        {"[1/]", toText + at("$[0]", 0, 2)},
        {"[\"\xED\xA0\x80\"]", toText + at("$[0]", 0, 6)},
        {"[\"a", "Expected end of string, but instead reached end of data." + at("$[0]", 0, 3)},
        {"[\"\\u12", "Expected end of string, but instead reached end of data." + at("$[0]", 0, 6)},
        {"[\"a\tb\"]", "'0x09' is invalid within a JSON string. " + escaped + at("$[0]", 0, 3)},
        {"[\"\\x\"]", "'x' is an invalid escapable character within a JSON string. " + escaped + at("$[0]", 0, 3)},
        {"[\"\\\x01\"]",
         "'0x01' is an invalid escapable character within a JSON string. " + escaped + at("$[0]", 0, 3)},
        {"[\"\\u12G4\"]", "'G' is not a hex digit following '\\u' within a JSON string. " + escaped + at("$[0]", 0, 6)},
        {"[\"\\u004\"]", "'\"' is not a hex digit following '\\u' within a JSON string. " + escaped + at("$[0]", 0, 7)},
        {"[1x]", "'x' is an invalid end of a number. Expected a delimiter." + at("$[0]", 0, 2)},
        {"[1e5x]", "'x' is an invalid end of a number. Expected a delimiter." + at("$[0]", 0, 4)},
        {"[0x]", "'x' is an invalid end of a number. Expected a delimiter." + at("$[0]", 0, 2)},
        {"[1.5x]", "'x' is an invalid end of a number. Expected 'E' or 'e'." + at("$[0]", 0, 4)},
        {"[01]", "Invalid leading zero before '1'." + at("$[0]", 0, 2)},
        {"[-01]", "Invalid leading zero before '1'." + at("$[0]", 0, 3)},
        {"[-a]", "'a' " + afterSign + at("$[0]", 0, 2)},
        {"[1e+]", "']' " + afterSign + at("$[0]", 0, 4)},
        {"[1Ex]", "'x' " + afterSign + at("$[0]", 0, 3)},
        {"[1.]",
         "']' is invalid within a number, immediately after a decimal point ('.'). Expected a digit "
         "('0'-'9')." +
             at("$[0]", 0, 3)},
        {"[-", "Expected a digit ('0'-'9'), but instead reached end of data." + at("$[0]", 0, 2)},
        {"[1.", "Expected a digit ('0'-'9'), but instead reached end of data." + at("$[0]", 0, 3)},
        {"-1e", "Expected a digit ('0'-'9'), but instead reached end of data." + at("$", 0, 3)},
    };
    Handle h;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // Each reply must be the reader's message in error form, and it must stay plain ASCII once
        // the quotes, apostrophes and pluses are escaped.
        const std::string reply = Take(Kes_ParseBatch(h.value, c.json));
        EXPECT_EQ(reply, ErrorReplyFor(c.message));
        EXPECT_TRUE(IsPlainAscii(reply));
    }
}

TEST(NativeApi, LiteralMessagesQuoteTheRestOfTheText) {
    Handle h;
    // Non-ASCII rest is decoded as UTF-8 (bad bytes as U+FFFD) and escaped in the reply.
    EXPECT_EQ(Take(Kes_ParseBatch(h.value, "[tr\xC3\xA9]")),
              R"({"error":"\u0027tr\u00E9]\u0027 is an invalid JSON literal. Expected the literal \u0027true\u0027. )"
              R"(Path: $[0] | LineNumber: 0 | BytePositionInLine: 3."})");
    EXPECT_EQ(Take(Kes_ParseBatch(h.value, "[n\xFF")),
              R"({"error":"\u0027n\uFFFD\u0027 is an invalid JSON literal. Expected the literal \u0027null\u0027. )"
              R"(Path: $[0] | LineNumber: 0 | BytePositionInLine: 2."})");
}

TEST(NativeApi, GroupListReplies) {
    Handle h;
    const std::string all = Take(Kes_GetParserList(h.value));
    ASSERT_TRUE(IsPlainAscii(all));
    // The full list, and each kind's list, must equal ListReply of the matching built-in names in
    // the same order.
    EXPECT_EQ(all, ListReply(BuiltinGroupNames()));
    EXPECT_EQ(Take(Kes_GetCompressionParserList(h.value)), ListReply(BuiltinGroupNames(GroupKind::Compression)));
    EXPECT_EQ(Take(Kes_GetTransferParserList(h.value)), ListReply(BuiltinGroupNames(GroupKind::Transfer)));
    // Translation groups: NekoMoe's name is written with escapes; every kind adds up to the whole.
    const std::string translation = Take(Kes_GetTranslationParserList(h.value));
    EXPECT_EQ(translation, ListReply(BuiltinGroupNames(GroupKind::Translation)));
    EXPECT_NE(translation.find(R"("\u55B5\u840C\u5976\u8336\u5C4B")"), std::string::npos);
    // The count of entries is one more than the number of commas, which holds while no name
    // contains a comma; [] counts as zero.
    auto count = [](const std::string& list) {
        return list == "[]" ? 0 : 1 + std::count(list.begin(), list.end(), ',');
    };
    // Between them, the three kinds must account for every name in the full list.
    EXPECT_EQ(count(all), count(translation) + count(Take(Kes_GetTransferParserList(h.value))) +
                              count(Take(Kes_GetCompressionParserList(h.value))));
}

TEST(NativeApi, RepliesOutliveTheirHandle) {
    // Replies taken before Kes_Destroy stay readable afterwards until each one is given to
    // Kes_Free. Kes_Free and Kes_Destroy both accept null.
    void* h = Kes_Init(2);
    char* list = Kes_GetParserList(h);
    char* batch = Kes_ParseBatch(h, "[null]");
    Kes_Destroy(h);
    EXPECT_EQ(std::string(batch), "[]");
    EXPECT_EQ(std::string(list).front(), '[');
    Kes_Free(list);
    Kes_Free(batch);
    Kes_Free(nullptr);
    Kes_Destroy(nullptr);
}

// A title that the built-in ANi parser recognises; tests that need a recognised title skip
// when it is not (the group parsers are still being written).
constexpr const char* kAniTitle =
    "[ANi] \xE8\x91\xAC\xE9\x80\x81\xE7\x9A\x84\xE8\x8A\x99\xE8\x8E\x89\xE8\x93\xAE - 05 "
    "[1080P][Baha][WEB-DL][AAC AVC][CHT].mp4";

std::string OriginTitleOf(const std::string& reply) {
    const std::string key = R"("OriginTitle":")";
    const size_t start = reply.find(key);
    if (start == std::string::npos) return {};
    const size_t from = start + key.size();
    return reply.substr(from, reply.find('"', from) - from);
}

TEST(NativeApi, TitlesAreDecodedUpToTheFirstNulWithReplacementCharacters) {
    Handle h;
    const std::string plain = Take(Kes_Parse(h.value, kAniTitle));
    // Everything after this line depends on kAniTitle being recognised, so the test stops here if
    // the reply is null.
    ASSERT_NE(plain, "null");
    ASSERT_EQ(plain.rfind(R"({"MediaType":)", 0), 0u) << plain;
    EXPECT_TRUE(IsPlainAscii(plain));
    EXPECT_EQ(OriginTitleOf(plain),
              R"([ANi] \u846C\u9001\u7684\u8299\u8389\u84EE - 05 [1080P][Baha][WEB-DL][AAC AVC][CHT].mp4)");

    // Bytes after an embedded NUL are never read.
    const std::string withNul = std::string(kAniTitle) + '\0' + "\xFF garbage";
    // The reply for the title with trailing bytes after a NUL must equal the plain title's reply
    // exactly, so those bytes change nothing.
    EXPECT_EQ(Take(Kes_Parse(h.value, withNul.c_str())), plain);

    // Each maximal ill-formed subsequence becomes one U+FFFD.
    struct Bad {
        const char* bytes;
        const char* escaped;
    };
    const std::vector<Bad> bad = {
        {"\xFF", "\\uFFFD"},
        {"\xE8\x91", "\\uFFFD"},                    // a truncated three-byte sequence
        {"\xF0\x80\x80", "\\uFFFD\\uFFFD\\uFFFD"},  // F0 cannot be followed by 80
        {"\xED\xA0\x80", "\\uFFFD\\uFFFD\\uFFFD"},  // an encoded surrogate
        {"\xC0\xAF", "\\uFFFD\\uFFFD"},             // an overlong form
        {"\xF4\x90\x80\x80", "\\uFFFD\\uFFFD\\uFFFD\\uFFFD"},
        {"\xF0\x9F\x98\x80", "\\uD83D\\uDE00"},  // well-formed: U+1F600 as a surrogate pair
    };
    // Each sequence is placed between AB and C in an otherwise fixed title, and the OriginTitle in
    // the reply must show exactly the expected escapes in its place.
    for (const auto& b : bad) {
        SCOPED_TRACE(b.escaped);
        const std::string title = std::string("[ANi] AB") + b.bytes + "C - 05 [1080P][Baha][WEB-DL][AAC AVC][CHT].mp4";
        const std::string reply = Take(Kes_Parse(h.value, title.c_str()));
        EXPECT_TRUE(IsPlainAscii(reply));
        EXPECT_EQ(OriginTitleOf(reply),
                  std::string("[ANi] AB") + b.escaped + "C - 05 [1080P][Baha][WEB-DL][AAC AVC][CHT].mp4");
    }

    // A byte-order mark is kept as U+FEFF: it is not white space, so trimming leaves it.
    const std::string bom = std::string("\xEF\xBB\xBF") + kAniTitle;
    const std::string bomReply = Take(Kes_Parse(h.value, bom.c_str()));
    // The title with the leading mark may not be recognised at all, and then there is nothing
    // further to check.
    if (bomReply != "null") {
        EXPECT_EQ(OriginTitleOf(bomReply).rfind("\\uFEFF[ANi]", 0), 0u) << bomReply;
    }
}

TEST(NativeApi, BatchKeepsInputOrderAndDropsUnrecognisedTitles) {
    Handle h;
    const std::string one = Take(Kes_Parse(h.value, kAniTitle));
    ASSERT_NE(one, "null");
    // In this mixed batch the null, unrecognised and empty entries drop out. Each recognised copy
    // gives the same object as a single Parse, in input order.
    const std::string json =
        std::string("[null, \"not a release\", \"") + kAniTitle + "\", \"\", \"" + kAniTitle + "\"]";
    EXPECT_EQ(Take(Kes_ParseBatch(h.value, json.c_str())), "[" + one + "," + one + "]");
}

// ---- Threads -----------------------------------------------------------------------------

// Titles and batches whose replies are compared with the replies of one thread.
const std::vector<std::string>& ThreadInputs() {
    // Built once and shared by all threads. The list includes an unrecognised title and an empty
    // one, so null replies are compared too.
    static const std::vector<std::string> inputs = [] {
        std::vector<std::string> v = {
            kAniTitle,
            "[ANi] \xE9\xAB\x94\xE8\x82\xB2\xE7\x95\xAA - 12 [1080P][Baha][WEB-DL][AAC AVC][CHT].mp4",
            "[ANi] \xE4\xBD\x93\xE8\x82\xB2\xE7\x95\xAA - 03 [720P][Bilibili][WEB-DL][AAC AVC][CHS].mp4",
            "[LoliHouse] Some Show - 07 [WebRip 1080p HEVC-10bit "
            "AAC][\xE7\xAE\x80\xE7\xB9\x81\xE5\x86\x85\xE5\xB0\x81\xE5\xAD\x97\xE5\xB9\x95]",
            "not a release title",
            "",
        };
        return v;
    }();
    return inputs;
}

using Replies = std::vector<std::string>;

// Makes one pass over the same calls in a fixed order: each title alone, all titles as one batch,
// a refused batch, and two lists. The titles are put between quotes without escaping, so none may
// contain a quote or a backslash.
Replies RepliesOf(void* handle) {
    Replies r;
    std::string batch = "[";
    for (const auto& title : ThreadInputs()) {
        r.push_back(Take(Kes_Parse(handle, title.c_str())));
        if (batch.size() > 1) batch += ',';
        batch += "\"" + title + "\"";
    }
    batch += "]";
    r.push_back(Take(Kes_ParseBatch(handle, batch.c_str())));
    r.push_back(Take(Kes_ParseBatch(handle, "[\"a\",]")));
    r.push_back(Take(Kes_GetParserList(handle)));
    r.push_back(Take(Kes_GetTransferParserList(handle)));
    return r;
}

// Eight threads run 25 passes each on one shared handle. Any pass whose replies differ from the
// single-threaded pass counts as a mismatch.
TEST(NativeThreads, ManyThreadsOnOneHandle) {
    Handle h(1);
    const Replies expected = RepliesOf(h.value);
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 25; ++i)
                if (RepliesOf(h.value) != expected) ++mismatches;
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(mismatches.load(), 0);
}

// Each handle gets its own expected replies. Thread t uses handle t % 3, so three threads share
// each handle while the handles run side by side.
TEST(NativeThreads, HandlesWithDifferentModesStayIndependent) {
    Handle none(0), simplified(1), traditional(2);
    void* handles[] = {none.value, simplified.value, traditional.value};
    Replies expected[3];
    for (int k = 0; k < 3; ++k) expected[k] = RepliesOf(handles[k]);
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 9; ++t) {
        threads.emplace_back([&, t] {
            const int k = t % 3;
            for (int i = 0; i < 25; ++i)
                if (RepliesOf(handles[k]) != expected[k]) ++mismatches;
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(mismatches.load(), 0);
}

TEST(NativeThreads, HandlesComeAndGoWhileOthersParse) {
    Handle shared;
    const Replies expected = RepliesOf(shared.value);
    // This handle is destroyed before any thread starts, and the readers expect it to be refused
    // throughout, even while new handles are created and destroyed around it.
    void* retired = Kes_Init(0);
    Kes_Destroy(retired);
    std::atomic<bool> stop{false};
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    // Churn: handles created, used and destroyed, so slots are reused under the readers.
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                void* h = Kes_Init(i % 3);
                if (Take(Kes_ParseBatch(h, "[null]")) != "[]") ++failures;
                Kes_Destroy(h);
            }
        });
    }
    // Readers: the shared handle keeps answering, the retired one keeps being refused.
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&] {
            while (!stop.load()) {
                if (RepliesOf(shared.value) != expected) ++failures;
                if (Take(Kes_GetParserList(retired)) != kNullReferenceError) ++failures;
            }
        });
    }
    // The first three threads are the churn threads and are joined first. Only then is stop set,
    // so the readers run for the whole churn and finish after at most one more pass.
    for (int t = 0; t < 3; ++t) threads[t].join();
    stop = true;
    for (size_t t = 3; t < threads.size(); ++t) threads[t].join();
    EXPECT_EQ(failures.load(), 0);
}

}  // namespace
