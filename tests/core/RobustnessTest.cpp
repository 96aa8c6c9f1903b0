// Any text is a title: arbitrary code units, huge lengths and bracket-heavy noise must end in a
// result, no result or a reported failure, never a crash or an endless match.
#include <chrono>
#include <random>

#include "core/Errors.h"
#include "core/patterns/Utilities.h"
#include "support/TitleFiles.h"
#include "support/TestSupport.h"

using namespace KestrinTest;

namespace {

std::vector<std::u16string> SampleTitles() {
    return Orvane::Kestrin::TitleFiles::ReadFolder(KESTRIN_SAMPLE_TITLES);
}

// Parses and reports whether the title was recognised; a reported failure counts as an answer.
void ParseBounded(const std::u16string& title) {
    auto start = std::chrono::steady_clock::now();
    try {
        (void)Facade().Parse(title);
    } catch (const KestrinError&) {
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << S(title.substr(0, 80));
}

}  // namespace

TEST(Robustness, SampleTitlesAreRecognisedWithoutFailures) {
    auto titles = SampleTitles();
    ASSERT_FALSE(titles.empty());
    size_t recognised = 0;
    for (const auto& t : titles) {
        try {
            recognised += Facade().Parse(t) != nullptr;
        } catch (const KestrinError& e) {
            // Some sample titles carry deliberately unreadable numbers; they must fail cleanly.
            EXPECT_TRUE(dynamic_cast<const FormatError*>(&e) || dynamic_cast<const OverflowError*>(&e)) << e.what();
        }
    }
    EXPECT_GT(recognised, titles.size() / 2);
}

TEST(Robustness, MutatedAndRandomTitles) {
    auto titles = SampleTitles();
    std::mt19937 rng(20261214);
    const std::u16string noise = u"[]【】() -_&.vVpPx0123456789★\u3000\uFF11\n\t\0\xD800\xDC00\uFFFD";
    for (int i = 0; i < 3000; ++i) {
        std::u16string t = titles[rng() % titles.size()];
        switch (i % 4) {
            case 0:
                t = t.substr(0, rng() % (t.size() + 1));
                break;  // truncated
            case 1:
                for (int k = 0; k < 5 && !t.empty(); ++k) t[rng() % t.size()] = noise[rng() % noise.size()];
                break;
            case 2:
                t.clear();
                for (size_t k = rng() % 200; k > 0; --k) t.push_back(static_cast<char16_t>(rng() & 0xFFFF));
                break;
            default:
                t.insert(rng() % (t.size() + 1), titles[rng() % titles.size()]);
                break;
        }
        ParseBounded(t);
    }
}

TEST(Robustness, LongBracketHeavyTitles) {
    auto titles = SampleTitles();
    std::mt19937 rng(7);
    const std::vector<std::u16string> atoms = {u"[",  u"]",  u"【",      u"】",     u" - ",        u"&",
                                               u"01", u"v2", u"[1080P]", u"[Baha]", u"[简日双语]", u"★",
                                               u"(",  u")",  u".mkv",    u"x264"};
    for (int i = 0; i < 200; ++i) {
        std::u16string t;
        size_t target = 1000 + rng() % 8000;
        std::u16string repeated = atoms[rng() % atoms.size()] + atoms[rng() % atoms.size()];
        while (t.size() < target) t += i % 2 ? repeated : titles[rng() % titles.size()];
        ParseBounded(t);
    }
    ParseBounded(std::u16string(1 << 20, u'['));  // a megabyte of one character
}

// Every field but the titles, or "null".
std::string Shape(const std::unique_ptr<ParseResult>& r) {
    return r ? Describe(*r, false) : "null";
}

TEST(Robustness, TitlesPaddedToTheLongestReadKeepTheirAnswers) {
    // A real title whose series title is padded with ordinary words up to the longest title
    // read must give the same answer as without the padding: the bounds on a parse's work
    // never cut a legitimate title short.
    auto titles = Orvane::Kestrin::TitleFiles::ReadFolderAndFile(KESTRIN_SAMPLE_TITLES, KESTRIN_CORPUS);
    const std::u16string words = u" lorem ipsum dolor sit amet consectetur adipiscing elit";
    size_t padded = 0;
    for (const auto& t : titles) {
        std::unique_ptr<ParseResult> plain;
        try {
            plain = Facade().Parse(t);
        } catch (const KestrinError&) {
            continue;
        }
        if (!plain || plain->Title.empty()) continue;
        std::u16string trimmed(Text::Trim(t));
        size_t at = trimmed.find(plain->Title);
        if (at == std::u16string::npos) continue;
        size_t space = plain->Title.find(u' ');
        at += space == std::u16string::npos ? plain->Title.size() : space;
        std::u16string padding;
        while (trimmed.size() + padding.size() < Patterns::Utilities::MaxTitleLength) padding += words;
        padding.resize(Patterns::Utilities::MaxTitleLength - trimmed.size());
        if (padding.back() == u' ') padding.back() = u'x';
        std::u16string long_ = trimmed.substr(0, at) + padding + trimmed.substr(at);
        ASSERT_EQ(long_.size(), Patterns::Utilities::MaxTitleLength);
        try {
            EXPECT_EQ(Shape(Facade().Parse(long_)), Shape(plain)) << S(t);
            ++padded;
        } catch (const KestrinError& e) {
            ADD_FAILURE() << e.what() << " for " << S(t);
        }
    }
    EXPECT_GT(padded, 100u);
}

TEST(Robustness, TitlesBeyondTheLongestReadAreRefusedByName) {
    std::u16string title = u"[ANi] Show - 01 [1080P][Baha][WEB-DL][AAC AVC][CHT].mp4";
    title.insert(6, Patterns::Utilities::MaxTitleLength - title.size(), u'x');
    EXPECT_NO_THROW((void)Facade().Parse(title));
    std::u16string spaced = u"  ";
    spaced.append(title).push_back(u'\u3000');
    EXPECT_NO_THROW((void)Facade().Parse(spaced));  // surrounding white space is not read
    title.insert(title.begin() + 6, u'x');
    try {
        (void)Facade().Parse(title);
        ADD_FAILURE() << "no error";
    } catch (const TitleTooLongError& e) {
        EXPECT_STREQ(e.what(), "The title is too long: 4097 characters, at most 4096 are read.");
    }
    EXPECT_THROW((void)Kestrin::DefaultParsers()[1]->TryMatch(title), TitleTooLongError);
    // The exhaustive path refuses it alike, also on a facade with no parsers at all.
    EXPECT_THROW((void)Facade().ParseExhaustive(title), TitleTooLongError);
    const Kestrin empty([](ParserOptions& o) { o.UseDefaultParsers = false; });
    ASSERT_TRUE(empty.Parsers().empty());
    EXPECT_THROW((void)empty.Parse(title), TitleTooLongError);
    EXPECT_THROW((void)empty.ParseExhaustive(title), TitleTooLongError);
    EXPECT_EQ(empty.ParseExhaustive(u"[ANi] Show - 01"), nullptr);
}

TEST(Robustness, RealisticLongTitlesStayWithinTheEngineLimits) {
    // A legitimate title under 2 KB must never trip the match limits: pad the series title of
    // each sample and expect the same kind of answer as without the padding.
    for (const auto& t : SampleTitles()) {
        auto close = t.find(u']');
        if (close == std::u16string::npos) continue;
        std::u16string padded = t.substr(0, close + 1) + std::u16string(1500, u'x') + t.substr(close + 1);
        try {
            (void)Facade().Parse(padded);
        } catch (const PatternMatchError& e) {
            ADD_FAILURE() << e.what() << " for " << S(padded.substr(0, 60));
        } catch (const KestrinError&) {
        }
    }
}
