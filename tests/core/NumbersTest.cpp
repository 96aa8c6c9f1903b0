// Number reading: episode decimals that keep their scale, lenient and strict integers, hex
// digits and the resolution classes.
#include "core/Errors.h"
#include "core/Numbers.h"
#include "core/StringUtils.h"
#include "support/TestSupport.h"

using namespace KestrinTest;
using Orvane::Kestrin::Utils::StringUtils;

TEST(Decimal, KeepsTheDigitsAsWritten) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"12", "12"},
        {"12.5", "12.5"},
        {"12.50", "12.50"},
        {"0.5", "0.5"},
        {"0.00", "0.00"},
        {"01", "1"},
        {"007.10", "7.10"},
        {" 5 ", "5"},
        {"-3", "-3"},
        {"3-", "-3"},
        {"+4", "4"},
        {"1,000", "1000"},
        {"-0", "0"},
        {".5", "0.5"},
        {"79228162514264337593543950335", "79228162514264337593543950335"},
        // Group separators may stand anywhere in the integer part after its first digit; a
        // trailing sign may be set off by white space.
        {"1,,000", "1000"},
        {"1,", "1"},
        {"1,.50", "1.50"},
        {"5 -", "-5"},
        {"5.0- ", "-5.0"},
        {"\t+5 ", "5"},
        {"5.", "5"},
    };
    for (const auto& [text, written] : cases) {
        auto d = Decimal::Parse(U(text));
        ASSERT_TRUE(d) << text;
        EXPECT_EQ(d->ToString(), written) << text;
    }
    EXPECT_NE(*Decimal::Parse(u"12.5"), *Decimal::Parse(u"12.50"));
}

TEST(Decimal, RejectsWhatIsNoNumber) {
    for (const char* text :
         {"", " ", "abc", "1.2.3", "\uFF11", "\u0661", "12a", "1e5", "--1", "-", "79228162514264337593543950336",
          "0.00000000000000000000000000001", ",5", "- 5", "+5-", "1.5,0", "1 000", "."}) {
        EXPECT_FALSE(Decimal::Parse(U(text))) << text;
    }
}

TEST(Numbers, LenientIntegers) {
    EXPECT_EQ(Numbers::TryParseInt32(u"05"), 5);
    EXPECT_EQ(Numbers::TryParseInt32(u" -7\t"), -7);
    EXPECT_EQ(Numbers::TryParseInt32(u"+2147483647"), 2147483647);
    EXPECT_EQ(Numbers::TryParseInt32(u"-2147483648"), INT32_MIN);
    EXPECT_EQ(Numbers::TryParseInt32(u"\v\f\r\n 0000000000042 \t"), 42);
    // Only tab to carriage return and the space surround a number; the sign leads and touches it.
    for (const char16_t* text : {u"", u"12.5", u"2147483648", u"\uFF11", u"1 2", u"\u30001", u"\u00A05", u"5\u0085",
                                 u"- 5", u"5-", u"+-5", u"1,000"})
        EXPECT_FALSE(Numbers::TryParseInt32(text)) << S(text);
}

TEST(Numbers, StrictIntegersFailWithTheirMessages) {
    EXPECT_EQ(Numbers::ParseInt32(u"10"), 10);
    EXPECT_EQ(FailureMessage<FormatError>([] { return Numbers::ParseInt32(U("\uFF11\uFF10")); }),
              "The input string '\uFF11\uFF10' was not in a correct format.");
    EXPECT_EQ(FailureMessage<OverflowError>([] { return Numbers::ParseInt32(u"99999999999"); }),
              "Value was either too large or too small for an Int32.");
    // A text that is no number at all is a format failure even when its digits overflow.
    EXPECT_THROW(Numbers::ParseInt32(u"99999999999x"), FormatError);
    EXPECT_THROW(Numbers::ParseInt32(u"-2147483649"), OverflowError);
}

TEST(Text, HexDigitValues) {
    const std::u32string digits = U"0123456789abcdefABCDEF";
    for (size_t i = 0; i < digits.size(); ++i)
        EXPECT_EQ(Text::HexValue(digits[i]), static_cast<int>(i < 16 ? i : i - 6)) << i;
    // Neighbours of the digit ranges, and wider characters whose low byte is a digit.
    for (char32_t c : std::u32string(U"/:`g@G \u0141\uFF21\uFF10\U00010030"))
        EXPECT_EQ(Text::HexValue(c), -1) << static_cast<uint32_t>(c);
}

TEST(StringUtils, ResolutionClasses) {
    const std::vector<std::pair<const char*, EnumResolution>> cases = {
        {"1920x1080", EnumResolution::R1080P}, {"2048x1080", EnumResolution::R2K},
        {"3840x2160", EnumResolution::R4K},    {"1280x720", EnumResolution::R720P},
        {"720x480", EnumResolution::R480P},    {"640x360", EnumResolution::Unknown},
        {"1080p", EnumResolution::R1080P},     {"1080P", EnumResolution::R1080P},
        {"1440p", EnumResolution::R2K},        {"1800p", EnumResolution::R4K},
        {"2160p", EnumResolution::R4K},        {"720p", EnumResolution::R720P},
        {"360p", EnumResolution::R480P},       {"1920X1080", EnumResolution::R1080P},
        {"", EnumResolution::Unknown},         {"1080i", EnumResolution::Unknown},
        {"HD", EnumResolution::Unknown},       {"720p 1920x1080", EnumResolution::R1080P},
        {"2560x1440", EnumResolution::R2K},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(StringUtils::ResolutionStr2Enum(U(text)), expected) << text;
}

TEST(StringUtils, ResolutionNumbersAreReadStrictly) {
    EXPECT_THROW(StringUtils::ResolutionStr2Enum(U("\uFF11\uFF10\uFF18\uFF10p")), FormatError);
    EXPECT_THROW(StringUtils::ResolutionStr2Enum(u"10800000000p"), OverflowError);
    // The height is read before the width.
    EXPECT_EQ(FailureMessage<OverflowError>([] { return StringUtils::ResolutionStr2Enum(U("\uFF11x99999999999")); }),
              "Value was either too large or too small for an Int32.");
}

TEST(StringUtils, ScriptConversion) {
    EXPECT_EQ(S(StringUtils::ConvertToSimplified(U("葬送的芙莉蓮"))), "葬送的芙莉莲");
    EXPECT_EQ(S(StringUtils::ConvertToTraditional(U("进击的巨人"))), "進擊的巨人");
    // Latin text keeps its case; nothing is title-cased.
    EXPECT_EQ(S(StringUtils::ConvertToSimplified(U("one piece ONE"))), "one piece ONE");
    EXPECT_EQ(S(StringUtils::ConvertToTraditional(u"")), "");
}
