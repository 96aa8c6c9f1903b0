// The reply encoder on hand-made records.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/Simd.h"
#include "native/JsonKernels.h"
#include "native/NativeJsonContext.h"

namespace {

using namespace Orvane::Kestrin;
using namespace Orvane::Kestrin::Models;
using namespace Orvane::Kestrin::Models::Enums;
using Native::ErrorDto;
using Native::NativeJsonContext;

// Serializes a record through the shared default context into a fresh string. A null pointer is
// passed straight through, so tests can see how an absent result is written.
std::string Write(const ParseResult* r) {
    std::string out;
    NativeJsonContext::Default().ParseResultSerializeHandler(out, r);
    return out;
}

// Escapes one text as a JSON string literal through the context's own entry point, whichever
// escaper it dispatches to. The kernel tests below compare that output with each named kernel.
std::string WriteText(std::u16string_view text) {
    std::string out;
    NativeJsonContext::WriteString(out, text);
    return out;
}

// The same through one form of the escaper.
std::string WriteText(std::u16string_view text, void (*write)(std::string&, std::u16string_view)) {
    std::string out;
    write(out, text);
    return out;
}

// Callers pass only texts that parse, because the returned optional is dereferenced without a
// check.
Decimal Dec(std::u16string_view text) {
    return *Decimal::Parse(text);
}

// A default record writes every property except Titles, Episode and the range. Version starts at 1
// and Source at WebRip, and each enum is written as its underlying number.
TEST(JsonWriter, NewRecord) {
    const ParseResult r;
    EXPECT_EQ(Write(&r),
              R"({"MediaType":0,"OriginTitle":"","Title":"","Version":1,"Group":"","GroupType":0,"Language":0,)"
              R"("SubtitleType":0,"Resolution":0,"Source":"WebRip","WebSource":"","VideoCodec":"","AudioCodec":"",)"
              R"("ColorBitDepth":0})");
}

// StartEpisode and EndEpisode appear right after Version, where Episode would otherwise stand. A
// negative ColorBitDepth is written as a signed number.
TEST(JsonWriter, MultipleEpisodeRecordCarriesItsRangeInPlaceOfTheEpisode) {
    ParseResult r;
    r.MediaType = EnumMediaType::MultipleEpisode;
    r.StartEpisode = 1;
    r.EndEpisode = 12;
    r.ColorBitDepth = -1;
    EXPECT_EQ(Write(&r),
              R"({"MediaType":1,"OriginTitle":"","Title":"","Version":1,"StartEpisode":1,"EndEpisode":12,"Group":"",)"
              R"("GroupType":0,"Language":0,"SubtitleType":0,"Resolution":0,"Source":"WebRip","WebSource":"",)"
              R"("VideoCodec":"","AudioCodec":"","ColorBitDepth":-1})");
}

// With every field set, the expected text pins the whole property order. Titles follows Title as
// objects of Value then Language, Episode follows Titles, and enums are written as indices, e.g.
// Ova as 3 and EngScTc as 11.
TEST(JsonWriter, EveryPropertyInOrder) {
    ParseResult r;
    r.MediaType = EnumMediaType::Ova;
    r.OriginTitle = u"[G] T - 03v2";
    r.Title = u"T";
    r.Titles = std::vector<LocalizedTitle>{{u"\u5E7D\u7075", u"zh-Hans"}, {u"Ghost", u"en"}};
    r.Episode = Dec(u"3");
    r.Version = 2;
    r.Group = u"G";
    r.GroupType = EnumGroupType::Compression;
    r.Language = EnumLanguage::EngScTc;
    r.SubtitleType = EnumSubtitleType::None;
    r.Resolution = EnumResolution::Unknown;
    r.Source = u"BDRip";
    r.WebSource = u"Baha";
    r.VideoCodec = u"HEVC";
    r.AudioCodec = u"FLAC";
    r.ColorBitDepth = 10;
    EXPECT_EQ(Write(&r),
              R"({"MediaType":3,"OriginTitle":"[G] T - 03v2","Title":"T","Titles":[{"Value":"\u5E7D\u7075",)"
              R"("Language":"zh-Hans"},{"Value":"Ghost","Language":"en"}],"Episode":3,"Version":2,"Group":"G",)"
              R"("GroupType":2,"Language":11,"SubtitleType":3,"Resolution":5,"Source":"BDRip","WebSource":"Baha",)"
              R"("VideoCodec":"HEVC","AudioCodec":"FLAC","ColorBitDepth":10})");
}

// An engaged but empty Titles is written as [], which keeps it apart from an absent Titles, whose
// key is left out entirely.
TEST(JsonWriter, TitlesAreLeftOutOnlyWhenAbsent) {
    ParseResult r;
    r.Titles.emplace();
    EXPECT_NE(Write(&r).find(R"("Title":"","Titles":[],"Version":1)"), std::string::npos);
    r.Titles.reset();
    EXPECT_EQ(Write(&r).find("Titles"), std::string::npos);
}

// The cases show that the Decimal keeps its scale: trailing zeros such as 12.50 and 0.00 survive,
// while leading zeros go (007 gives 7). The last rows lie past the 64-bit range, and their digits
// must still come out unchanged.
TEST(JsonWriter, EpisodeKeepsTheDigitsItWasReadWith) {
    const std::vector<std::pair<std::u16string, std::string>> cases = {
        {u"12", "12"},
        {u"12.5", "12.5"},
        {u"12.50", "12.50"},
        {u"0.5", "0.5"},
        {u"0.00", "0.00"},
        {u"0", "0"},
        {u"-1.50", "-1.50"},
        {u"007", "7"},
        {u"-3", "-3"},
        {u"9223372036854775807", "9223372036854775807"},
        {u"9223372036854775808", "9223372036854775808"},
        {u"79228162514264337593543950335", "79228162514264337593543950335"},
    };
    for (const auto& [text, written] : cases) {
        ParseResult r;
        r.Episode = Dec(text);
        const std::string json = Write(&r);
        // The search is anchored on the following Version key, so a shorter number can't pass by
        // matching a prefix, e.g. 12 inside 12.5.
        EXPECT_NE(json.find("\"Episode\":" + written + ",\"Version\":"), std::string::npos) << json;
    }
}

// An absent result writes the JSON literal null rather than an object.
TEST(JsonWriter, NoResultIsNull) {
    EXPECT_EQ(Write(nullptr), "null");
}

TEST(JsonWriter, StringEscapes) {
    const std::vector<std::pair<std::u16string, std::string>> cases = {
        {u"\u55B5\u840C\u5976\u8336\u5C4B", R"("\u55B5\u840C\u5976\u8336\u5C4B")"},
        {u"[A&B]", R"("[A\u0026B]")"},
        {u"say \"hi\"", R"("say \u0022hi\u0022")"},
        {u"a\tb", R"("a\tb")"},
        {u"C:\\dir/file", R"("C:\\dir/file")"},
        {u"caf\u00E9", R"("caf\u00E9")"},
        {u"'+<>`", R"("\u0027\u002B\u003C\u003E\u0060")"},
        {u"\b\f\n\r", R"("\b\f\n\r")"},
        {std::u16string(1, u'\0') + u"\u000B\u001B\u007F", R"("\u0000\u000B\u001B\u007F")"},
        {u" !#$%()*,-.:;=?@[]^_{|}~09AZaz", R"(" !#$%()*,-.:;=?@[]^_{|}~09AZaz")"},
        {u"\u0080\uFFFF\uFEFF", R"("\u0080\uFFFF\uFEFF")"},
        {u"\U0001F600", R"("\uD83D\uDE00")"},
        // Surrogates that are not part of a valid pair.
        {u"x\xD83Dy", R"("x\uFFFDy")"},
        {u"x\xDE00", R"("x\uFFFD")"},
        {u"\xDE00\xD83D", R"("\uFFFD\uFFFD")"},
        {u"\xD83D\xD83D\xDE00", R"("\uFFFD\uD83D\uDE00")"},
        {u"", R"("")"},
    };
    for (const auto& [text, written] : cases) {
        EXPECT_EQ(WriteText(text), written);
    }
}

TEST(JsonWriter, EveryOutputIsPrintableAscii) {
    // A fixed seed keeps every run repeatable. Odd positions draw from the whole 16-bit range and
    // even positions from 0..0x90, so controls, ASCII and the first non-ASCII units appear
    // densely.
    std::mt19937 random(20240607);
    std::uniform_int_distribution<int> unit(0, 0xFFFF);
    std::uniform_int_distribution<int> small(0, 0x90);
    for (int round = 0; round < 2000; ++round) {
        std::u16string text;
        // Lengths cycle from 0 to 39, so the empty text is included.
        const int length = round % 40;
        for (int i = 0; i < length; ++i) text.push_back(static_cast<char16_t>(i % 2 ? unit(random) : small(random)));
        const std::string json = WriteText(text);
        // Every byte must lie in 0x20..0x7E, so no raw control or non-ASCII byte ever reaches a
        // reply.
        for (unsigned char c : json) ASSERT_TRUE(c >= 0x20 && c <= 0x7E) << json;
    }
}

// The escaping of a text one code unit at a time, straight from the rules of the encoder.
std::string ReferenceString(std::u16string_view text) {
    std::string out = "\"";
    const auto escape = [&](char16_t c) {
        char digits[8];
        // Each escape is a backslash, u and four uppercase hex digits; the buffer of 8 holds those
        // six characters plus the terminator.
        std::snprintf(digits, sizeof digits, "\\u%04X", static_cast<unsigned>(c));
        out += digits;
    };
    const auto isLead = [](char16_t c) { return c >= 0xD800 && c <= 0xDBFF; };
    const auto isTrail = [](char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; };
    // These printable ASCII characters are escaped anyway, unlike the rest of 0x20..0x7E.
    const std::u16string_view escapedPrintable = u"\"&'+<>`";
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // A short form wins over every other rule. Backslash is the only printable character that
        // has one, so it never reaches the plain branch.
        const std::string_view shortForm = c == u'\\'   ? "\\\\"
                                           : c == u'\b' ? "\\b"
                                           : c == u'\t' ? "\\t"
                                           : c == u'\n' ? "\\n"
                                           : c == u'\f' ? "\\f"
                                           : c == u'\r' ? "\\r"
                                                        : "";
        if (!shortForm.empty()) {
            out += shortForm;
        } else if (c >= 0x20 && c <= 0x7E && escapedPrintable.find(c) == std::u16string_view::npos) {
            out += static_cast<char>(c);
        } else if (isLead(c) && i + 1 < text.size() && isTrail(text[i + 1])) {
            escape(c);
            escape(text[++i]);
        } else {
            // Any other surrogate, whether a lead without a trail or a trail alone, becomes
            // U+FFFD. For example, D83D D83D DE00 gives FFFD followed by the pair.
            escape(isLead(c) || isTrail(c) ? u'\uFFFD' : c);
        }
    }
    return out + "\"";
}

// Random texts: long runs of plain ASCII broken by every kind of unit the encoder treats apart,
// including units whose low byte is a plain character, at lengths around the block sizes of
// the writer and across the pieces of a long text.
TEST(JsonWriter, TextsAreWrittenAsTheUnitByUnitEscaping) {
    // Where the wide kernels are absent, only the default entry point and the portable kernel are
    // compared.
    const bool avx512 = Simd::HasAvx512Kernels();  // both escapers are checked where both run
    std::mt19937 random(4242);
    // Each of these units has its own handling: the escaped printables, the short forms, DEL,
    // units just past ASCII, and several higher units.
    const std::u16string odd = u"\"&'+<>`\\\b\t\n\f\r\x7F\x80\xFF\u0100\u0122\u015C\u3010\uFEFF\uFFFD\uFFFF";
    const auto unit = [&]() -> char16_t {
        switch (random() % 8) {
            case 0:
                return odd[random() % odd.size()];
            case 1:
                return static_cast<char16_t>(0xD800 + random() % 0x800);  // a lead or a trail
            case 2:
                return static_cast<char16_t>(0x4E00 + random() % 0x5200);  // CJK
            case 3:
                return static_cast<char16_t>(random() % 0x10000);
            case 4:  // high byte set over a plain low byte: never plain
                return static_cast<char16_t>((random() % 2 ? 0x8000 : 0x0100) | (0x20 + random() % 0x5F));
            default:
                return static_cast<char16_t>(0x20 + random() % 0x5F);
        }
    };
    for (int round = 0; round < 4000; ++round) {
        std::u16string text;
        // Every 50th round builds a text of 1000 to 3199 units and the others fewer than 70, so
        // both short texts and long texts that span many blocks occur.
        const size_t length = round % 50 == 0 ? 1000 + random() % 2200 : random() % 70;
        while (text.size() < length) {
            // One time in three a run of up to 39 plain characters is appended, cut off at the
            // target length, so special units land at varied offsets after plain stretches.
            if (random() % 3 == 0) {
                // A run of plain characters
                for (size_t run = random() % 40; run > 0 && text.size() < length; --run)
                    text.push_back(static_cast<char16_t>(u"abcXYZ019 -[]()._~!#"[random() % 20]));
            } else {
                text.push_back(unit());
            }
        }
        const std::string expected = ReferenceString(text);
        // ASSERT stops the test at the first text on which the writers diverge, so that text is
        // the one reported.
        ASSERT_EQ(WriteText(text), expected);
        ASSERT_EQ(WriteText(text, &Native::Kernels::WriteStringPortable), expected);
        if (avx512) {
            ASSERT_EQ(WriteText(text, &Native::Kernels::WriteStringAvx512), expected);
        }

        // The same text is written inside a record to check that OriginTitle uses the same
        // escaping; the surrounding keys anchor the match.
        ParseResult r;
        r.OriginTitle = text;
        ASSERT_NE(Write(&r).find(",\"OriginTitle\":" + expected + ",\"Title\":"), std::string::npos);
    }
}

TEST(JsonWriter, ArraysAndErrors) {
    const auto& context = NativeJsonContext::Default();
    std::string out;
    // A string array writes each escaped string in order, separated by commas.
    context.StringArraySerializeHandler(
        out,
        std::vector<std::u16string>{u"ANi", u"Kirara Fantasia", u"Prejudice-Studio",
                                    u"\u6CB8\u73ED\u4E9A\u9A6C\u5236\u4F5C\u7EC4", u"\u730E\u6237\u53D1\u5E03\u7EC4"});
    EXPECT_EQ(out, R"(["ANi","Kirara Fantasia","Prejudice-Studio","\u6CB8\u73ED\u4E9A\u9A6C\u5236\u4F5C\u7EC4",)"
                   R"("\u730E\u6237\u53D1\u5E03\u7EC4"])");

    out.clear();
    context.StringArraySerializeHandler(out, std::vector<std::u16string>{});
    EXPECT_EQ(out, "[]");

    out.clear();
    context.ParseResultArraySerializeHandler(out, std::vector<std::unique_ptr<ParseResult>>{});
    EXPECT_EQ(out, "[]");

    // A null element in a result array is written as null in its own place, between records
    // written exactly as Write writes them alone.
    std::vector<std::unique_ptr<ParseResult>> results;
    results.push_back(std::make_unique<ParseResult>());
    results.push_back(nullptr);
    results.push_back(std::make_unique<ParseResult>());
    results.back()->Title = u"second";
    out.clear();
    context.ParseResultArraySerializeHandler(out, results);
    // Starts from a std::string rather than `"[" + Write(...)`: GCC 12 at -O3 reports a false
    // -Wrestrict inside std::string's insert-at-front for the latter.
    EXPECT_EQ(out, std::string("[") + Write(results[0].get()) + ",null," + Write(results[2].get()) + "]");

    // Error replies escape their message like any other string, such as the apostrophes here. A
    // default ErrorDto writes {} with no error key at all.
    out.clear();
    context.ErrorDtoSerializeHandler(out, ErrorDto{u"Handle is not initialized."});
    EXPECT_EQ(out, R"({"error":"Handle is not initialized."})");
    out.clear();
    context.ErrorDtoSerializeHandler(out, ErrorDto{u"'x' is invalid."});
    EXPECT_EQ(out, R"({"error":"\u0027x\u0027 is invalid."})");
    out.clear();
    context.ErrorDtoSerializeHandler(out, ErrorDto{});
    EXPECT_EQ(out, "{}");
}

}  // namespace
