// The pattern dialect as the group parsers rely on it, run through the PCRE2 translation.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>
#include <unicode/uchar.h>

#include <chrono>
#include <thread>
#include <vector>

#include "core/Errors.h"
#include "core/patterns/Dialect.h"
#include "core/patterns/Regex.h"
#include "core/patterns/Utilities.h"
#include "support/TestSupport.h"

using namespace KestrinTest;
using Orvane::Kestrin::Patterns::Regex;
using Orvane::Kestrin::Patterns::Translate;

namespace {

bool Matches(std::string_view pattern, std::string_view subject) {
    Regex r(U(pattern));
    return r.IsMatch(U(subject));
}

struct MatchCase {
    const char* pattern;
    const char* subject;
    bool matches;
};

}  // namespace

TEST(PatternDialect, CaseInsensitiveAsciiLettersOnly) {
    const std::vector<MatchCase> cases = {
        {"mkv", "MKV", true},
        {"MKV", "mkv", true},
        {"mkv", "m\u212Av", true},      // Kelvin sign stands for k
        {"[a-z]+v", "M\u212AV", true},  // ... in a class as well
        {"[^a-z]", "\u212A", false},    // and is excluded by a negated letter class
        {"s", "\u017F", false},         // long s is not s
        {"[a-z]", "\u017F", false},
        {"[A-Z]", "q", true},
        {"\\u0041", "a", true},  // an escaped letter is still caseless
        {"WEB-DL", "web-dl", true},
        {"【", "【", true},
        {"[\\u4e00-\\u9fa5]+", "中文", true},
        {"[\\u4e00-\\u9fa5]", "abc", false},
    };
    for (const auto& c : cases) EXPECT_EQ(Matches(c.pattern, c.subject), c.matches) << c.pattern << " / " << c.subject;
}

TEST(PatternDialect, CharacterClassesFollowTheDialect) {
    const std::vector<MatchCase> cases = {
        {"^\\s$", "\u3000", true},  // ideographic space is white space
        {"^\\s$", "\u0085", true},
        {"^\\s$", "\u180E", false},  // Mongolian vowel separator is not
        {"^\\s$", "\u200B", false},
        {"^\\s$", "\uFEFF", false},
        {"^[\\s\\]]+$", " ]\u3000", true},
        {"^\\d+$", "\uFF11\uFF12", true},  // full-width digits are digits
        {"^\\d$", "\u0663", true},         // Arabic-Indic digit
        {"^[\\p{P}]$", "\u3010", true},
        {"^[\\p{P}]$", "+", false},  // a math symbol is not punctuation
        {"a.b", "a\nb", false},      // dot does not cross a line feed
        {"a.b", "a\rb", true},
        {"\\[ANi]", "[ANi]", true},  // a lone closing bracket stands for itself
        {"^(:?x)$", ":x", true},     // capturing group with an optional colon
        {"\\bfoo\\b", "a foo b", true},
        {"\\bfoo\\b", "afoo", false},
        {"\\bfoo\\b", "\u4e2dfoo", false},  // CJK letters are word characters
        {"\\bfoo\\b", "\u3010foo\u3011", true},
        {"x{2}", "xx", true},
        {"a{b", "a{b", true},  // a brace that is no repetition is literal
    };
    for (const auto& c : cases) EXPECT_EQ(Matches(c.pattern, c.subject), c.matches) << c.pattern << " / " << c.subject;
}

TEST(PatternDialect, NamedGroupsReadLikeTheBuildersExpect) {
    Regex r(U(R"((?<title>.+?)\s(?<episode>\d+)(?:\s\[v(?<version>\d+)])?(?:\s\[v(?<version>\d+)])?)"));
    std::u16string subject = U("Show 05 [v2] [v3]");
    auto m = r.Find(subject);
    ASSERT_TRUE(m);
    EXPECT_EQ(S(m.Group(u"title").Value), "Show");
    EXPECT_EQ(S(m.Group(u"version").Value), "3");  // a repeated name reports its last capture
    EXPECT_FALSE(m.Group(u"lang").Success);        // a name the pattern lacks
    EXPECT_TRUE(m.Group(u"lang").Value.empty());
    EXPECT_FALSE(m.Group(u"Title").Success);  // names are case-sensitive

    std::u16string single = U("Show 05 [v2]");
    auto m2 = r.Find(single);
    ASSERT_TRUE(m2);
    EXPECT_EQ(S(m2.Group(u"version").Value), "2");

    Regex alt(U("(?<x>a)|(?<x>b)"));
    std::u16string b = U("b");
    EXPECT_EQ(S(alt.Find(b).Group(u"x").Value), "b");

    Regex repeated(U("(?:(?<d>\\d),)+"));
    std::u16string digits = U("1,2,3,");
    EXPECT_EQ(S(repeated.Find(digits).Group(u"d").Value), "3");  // last repetition wins

    // A name used in two alternatives under a repetition reports the alternative that matched
    // last, whichever of the two uses it is.
    Regex alternating(U("(?:(?<x>a\\d)|(?<x>b\\d))+"));
    for (const auto& [subject, last] : std::vector<std::pair<const char*, const char*>>{
             {"b1a2", "a2"}, {"a1b2", "b2"}, {"a1b2a3", "a3"}, {"b1b2", "b2"}, {"a1", "a1"}}) {
        std::u16string text = U(subject);
        EXPECT_EQ(S(alternating.Find(text).Group(u"x").Value), last) << subject;
    }

    Regex optional(U("a(?<empty>x?)b(?<skipped>y)?"));
    std::u16string ab = U("ab");
    auto m3 = optional.Find(ab);
    EXPECT_TRUE(m3.Group(u"empty").Success);  // took part with an empty capture
    EXPECT_FALSE(m3.Group(u"skipped").Success);

    // Patterns of more groups than the thread's usual match data holds share a wider one: a
    // match reports only its own captures, not those a pattern of more groups left there.
    std::u16string many, fewer;
    for (int k = 0; k < 200; ++k) many += u"(a)";
    for (int k = 0; k < 70; ++k) fewer += u"(a)?";
    fewer += u"(?<last>b)?!";
    const Regex wide(many), narrower(fewer);
    const std::u16string as(200, u'a'), three = U("aaa!");
    ASSERT_TRUE(wide.Find(as));
    auto m4 = narrower.Find(three);
    ASSERT_TRUE(m4);
    int taking = 0;
    for (int g = 1; g <= 70; ++g) taking += m4.GroupAt(g).Success;
    EXPECT_EQ(taking, 3);
    EXPECT_FALSE(m4.Group(u"last").Success);
}

TEST(PatternDialect, ANameUsedTwiceUnderARepetitionReportsTheCaptureMadeLast) {
    // Under a repetition an empty capture made last can end where an older capture of another
    // use of the name ends; it starts later, and is the one reported, wherever the use stands in
    // the pattern. A use that encloses the other still wins at the same end. Read through the
    // pattern (text and place in the title) and as the title of a one-pattern custom parser.
    struct Case {
        const char16_t* pattern;
        const char16_t* subject;
        const char* title;
        size_t at;  // where the capture starts in the subject
    };
    const Case cases[] = {
        {u"(?:(?<title>)y|(?<title>x))+", u"xy", "", 1},
        {u"(?:(?<title>b*)c|(?<title>ab))+", u"abc", "", 2},
        {u"(?:(?<title>)\\]|(?<title>[^\\]]+))+", u"Title]", "", 5},
        // Answered so before: the last capture ends furthest right, or at the same place in the
        // use that encloses the other, or is the one that starts later.
        {u"(?:(?<title>x)|(?<title>y))+", u"yx", "x", 1},
        {u"(?:(?<title>x)|(?<title>y))+", u"xy", "y", 1},
        {u"(?:(?<title>x)|(?<title>)y)+", u"xy", "", 1},
        {u"(?<title>x(?<title>y))", u"xy", "xy", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(S(c.pattern) + " / " + S(c.subject));
        const std::u16string subject(c.subject);
        const Regex pattern(c.pattern);
        const auto m = pattern.Find(subject);
        ASSERT_TRUE(m);
        const auto title = m.Group(u"title");
        EXPECT_TRUE(title.Success);
        EXPECT_EQ(S(title.Value), c.title);
        EXPECT_EQ(title.Value.data(), subject.data() + c.at);

        const Kestrin facade([&](ParserOptions& o) {
            o.UseDefaultParsers = false;
            o.CustomParsers->push_back(std::make_shared<const OnePatternParser>(c.pattern));
        });
        const auto result = facade.Parse(std::u16string_view(subject));
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(S(result->Title), c.title);
    }
}

TEST(PatternDialect, ANameUsedTwiceWithALookAroundIsRefusedWhereBuilt) {
    // Inside a look-ahead or look-behind the match moves back, so the capture that ends furthest
    // right need not be the one made last: such a pattern is refused, with the name and the
    // reason, rather than answered with the other capture.
    for (const char16_t* text : {u"(?=(?<title>ab))(?<title>a)", u"(?=(?<title>abc))(?<title>a)b",
                                 u"(?<title>ab)(?<=(?<title>a)b)", u"(?<=(?<t>a)(?<t>b))c", u"(?:(?=(?<t>a))|(?<t>b))+"}) {
        const std::string failure = FailureMessage<KestrinError>([&] { return Regex(text).IsMatch(u"ab"); });
        EXPECT_NE(failure.find("is used more than once, once inside a look-ahead or look-behind"), std::string::npos)
            << S(text) << ": " << failure;
    }
    const std::string failure = FailureMessage<KestrinError>([] { const Regex r(u"(?=(?<title>ab))(?<title>a)"); });
    EXPECT_NE(failure.find("'(?=(?<title>ab))(?<title>a)': the name 'title'"), std::string::npos) << failure;

    // A negative look-around keeps no capture, and a name used once is read as it stands.
    struct Case {
        const char16_t* pattern;
        const char16_t* name;
        const char* capture;  // null: the group takes no part
    };
    const Case accepted[] = {
        {u"(?!(?<t>x))(?<t>a)", u"t", "a"},
        {u"(?!(?=(?<t>b))a)(?<t>a)", u"t", "a"},
        {u"(?=(?<ahead>ab))(?<t>a)", u"ahead", "ab"},
        {u"(?<t>ab)(?<=(?<behind>a)b)", u"behind", "a"},
        {u"(?<t>ab)(?<=(?<behind>a)b)", u"t", "ab"},
    };
    for (const auto& c : accepted) {
        const Regex pattern(c.pattern);
        const auto m = pattern.Find(u"ab");
        ASSERT_TRUE(m) << S(c.pattern);
        EXPECT_EQ(m.Group(c.name).Success, c.capture != nullptr) << S(c.pattern);
        EXPECT_EQ(S(m.Group(c.name).Value), c.capture == nullptr ? "" : c.capture) << S(c.pattern);
    }
}

TEST(PatternDialect, LeftmostMatchAndTitleWithNulAndSurrogates) {
    Regex r(U("(?<n>\\d+)"));
    std::u16string subject = u"ab";
    subject.push_back(u'\0');
    subject += u"12 34";
    auto m = r.Find(subject);
    ASSERT_TRUE(m);
    EXPECT_EQ(m.Index(), 3u);
    EXPECT_EQ(S(m.Group(u"n").Value), "12");

    std::u16string lone = u"x";
    lone.push_back(static_cast<char16_t>(0xD800));
    lone += u"y";
    Regex dots(U("x.y"));
    EXPECT_TRUE(dots.IsMatch(lone));  // a lone surrogate is one code unit like any other
}

TEST(PatternDialect, ReplaceAllIsLiteralAndNonOverlapping) {
    Regex r(U("DMG"));
    EXPECT_EQ(S(r.ReplaceAll(U("dmg&DMGx"), U("动漫国字幕组"))), "动漫国字幕组&动漫国字幕组x");
    Regex dollar(U("a"));
    EXPECT_EQ(S(dollar.ReplaceAll(U("bab"), U("$1\\"))), "b$1\\b");
}

TEST(PatternDialect, WhiteSpaceIsExactlyTheWhiteSpaceProperty) {
    // Over every code unit: \s, [\s] and [^\S]-like negations agree with ICU's White_Space.
    Regex space(u"^\\s$"), inClass(u"^[x\\s]$"), notSpace(u"^\\S$"), notInClass(u"^[^\\s]$");
    for (char32_t c = 0; c <= 0xFFFF; ++c) {
        const std::u16string unit(1, static_cast<char16_t>(c));
        const bool white = u_isUWhiteSpace(static_cast<UChar32>(c));
        ASSERT_EQ(space.IsMatch(unit), white) << std::hex << static_cast<uint32_t>(c);
        ASSERT_EQ(inClass.IsMatch(unit), white || c == u'x' || c == u'X') << std::hex << static_cast<uint32_t>(c);
        ASSERT_EQ(notSpace.IsMatch(unit), !white) << std::hex << static_cast<uint32_t>(c);
        ASSERT_EQ(notInClass.IsMatch(unit), !white) << std::hex << static_cast<uint32_t>(c);
    }
}

TEST(PatternDialect, EscapedPunctuationStandsForItself) {
    // Every printable ASCII character that is no letter or digit, escaped, in and out of a
    // class and as the end of a range, matches itself and no neighbour.
    for (char16_t c = 0x20; c < 0x7F; ++c) {
        if ((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) continue;
        const std::u16string escaped = {u'\\', c};
        for (const std::u16string& pattern :
             {u"^" + escaped + u"$", u"^[" + escaped + u"]$", u"^[" + escaped + u"-" + escaped + u"]$"}) {
            Regex r(pattern);
            EXPECT_TRUE(r.IsMatch(std::u16string(1, c))) << S(pattern);
            EXPECT_FALSE(r.IsMatch(std::u16string(1, static_cast<char16_t>(c - 1)))) << S(pattern);
            EXPECT_FALSE(r.IsMatch(std::u16string(1, static_cast<char16_t>(c + 1)))) << S(pattern);
            EXPECT_FALSE(r.IsMatch(std::u16string{u'\\', c})) << S(pattern);
        }
    }
}

TEST(PatternDialect, ConstructsOutsideTheDialectAreRejected) {
    // Back-references would count groups differently and compare case-sensitively, and class
    // subtraction or POSIX-like names inside a class are no part of the dialect: all refused
    // rather than translated into a pattern that matches other titles. So is a quantifier after
    // a group's possessive mark, which repeats nothing (the group repeated possessively is
    // written as an atomic group, which a quantifier could repeat), and a count after a
    // quantifier or its mark, which the engine refuses although a group repeated {0} is written
    // inside a group of its own.
    for (const char* p : {"(?i)x", "[a-[b]]", "\\q", "(?<a-b>x)", "[abc", "(a)\\1", "(?<n>a)(b)\\2", "[a-z-[aeiou]]",
                          "[\\s-[a]]", "[[:alpha:]]", "(a)*+*", "(a){2}+?", "(?:a)?++", "(?:a|^)?{0}b", "(x)*{0}",
                          "(?:a|^){0}{0}b", "(x)*?{0}", "(x)*+{0}", "(x){2}{0}", "(x){2}?{0}", "(x){0}?{0}",
                          "(x){0,0}{0}", "a?{0}", "(?:a|^)?{2}"}) {
        EXPECT_THROW(Regex r(U(p)), KestrinError) << p;
    }

    // A count after a repeated piece is refused exactly where the engine refuses the text as
    // written, whether the piece is a group repeated {0} or its count follows another: both
    // forms of the translation are refused alike, and the texts the engine takes are built.
    for (const char16_t* text :
         {u"(?:a|^)?{0}b", u"(x)*{0}", u"(?:a|^){0}{0}b", u"(x)*?{0}", u"(x)*+{0}", u"(x){2}{0}", u"(x){2}?{0}",
          u"(x){2}+{0}", u"(x){0}?{0}", u"(x){0}+{0}", u"a?{0}", u"a*+{0}", u"(?:a|^)?{2}", u"(?:a|^){0}b",
          u"(x){0}?", u"(x){0}+", u"(x)*+", u"(x){0,0}b", u"(x)*{a}", u"(x)*{", u"(?<g>a|\\A){0}+b"}) {
        int error = 0;
        pcre2_code* asWritten = Regex::CompileTranslated(text, error);
        const bool engineTakes = asWritten != nullptr;
        pcre2_code_free(asWritten);
        bool built = true;
        try {
            const Regex r(text);
        } catch (const KestrinError&) {
            built = false;
        }
        EXPECT_EQ(built, engineTakes) << S(text);
        for (const auto form : {Orvane::Kestrin::Patterns::TranslationForm::Plain,
                                Orvane::Kestrin::Patterns::TranslationForm::Metered}) {
            bool compiles = false;
            try {
                const auto translation = Translate(text, form);
                pcre2_code* code = Regex::CompileTranslated(translation.Pcre, error, translation.WithoutAutoPossess());
                compiles = code != nullptr;
                pcre2_code_free(code);
            } catch (const KestrinError&) {
            }
            EXPECT_EQ(compiles, engineTakes) << S(text);
        }
    }
}

TEST(PatternDialect, APatternCompiledOnFirstMatchReportsTheEngineRefusalOnEveryMatch) {
    // The translation accepts an unclosed group and the engine refuses it: at construction by
    // default, else on each match, never as a match or a crash.
    EXPECT_THROW(Regex r(u"(?<a>x"), KestrinError);
    const Regex deferred(u"(?<a>x", Regex::Origin::Library);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::string failure = FailureMessage<KestrinError>([&] { return deferred.IsMatch(u"x"); });
        EXPECT_NE(failure.find("Invalid pattern"), std::string::npos) << failure;
    }
    // Its translation is known at once, so the search can screen titles for it before it runs.
    const Regex later(u"(?<tag>Comicat)\\s(?<n>\\d+)", Regex::Origin::Library);
    EXPECT_FALSE(later.RequiredTexts().empty());
    EXPECT_EQ(later.CaptureCount(), 2);
    EXPECT_EQ(S(later.Find(u"[comicat 12]").Group(u"n").Value), "12");
}

TEST(PatternDialect, PathologicalTitleFailsInsteadOfHanging) {
    Regex r(U("(a|aa)+\\d"));
    std::u16string subject(2000, u'a');
    subject += u"x1";
    auto start = std::chrono::steady_clock::now();
    const std::string failure = FailureMessage<PatternMatchError>([&] { return r.Find(subject); });
    EXPECT_NE(failure.find("limit"), std::string::npos) << failure;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // The pattern still works for ordinary subjects afterwards.
    std::u16string ok = U("aaa1");
    EXPECT_TRUE(r.IsMatch(ok));
}

TEST(PatternDialectThreads, OnePatternSharedByManyThreads) {
    // Compiled at construction, and compiled by whichever thread matches first: the threads
    // start at once, so several of them race for the first match.
    for (auto when : {Regex::Origin::Custom, Regex::Origin::Library}) {
        const Regex shared(U(R"(\[(?<group>[^\]]+)](?<title>.+?)-\s(?<episode>\d+))"), when);
        std::vector<std::thread> threads;
        std::atomic<int> failures{0};
        for (int t = 0; t < 8; ++t) {
            threads.emplace_back([t, &failures, &shared] {
                for (int i = 0; i < 2000; ++i) {
                    std::u16string title = U("[Group" + std::to_string(t) + "] Show - " + std::to_string(i));
                    auto m = shared.Find(title);
                    if (!m || S(m.Group(u"episode").Value) != std::to_string(i) ||
                        S(m.Group(u"group").Value) != "Group" + std::to_string(t))
                        ++failures;
                }
            });
        }
        for (auto& th : threads) th.join();
        EXPECT_EQ(failures.load(), 0);
    }
}

TEST(PatternDialectThreads, TheMeteredFormIsMadeOnceWhileThreadsRaceForIt) {
    // Subjects longer than the metered length run the metered form, made on the first such
    // match: the threads start at once with long subjects, each in sessions of its own.
    const Regex shared(U(R"(\[(?<group>[^\]]+)](?<title>.+?)-\s(?<episode>\d+))"), Regex::Origin::Library);
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t, &failures, &shared] {
            for (int i = 0; i < 50; ++i) {
                std::u16string title = U("[Group" + std::to_string(t) + "] Show") +
                                       std::u16string(Orvane::Kestrin::Patterns::Utilities::MeteredLength, u' ') +
                                       U("- " + std::to_string(i));
                auto m = shared.Find(title);
                if (!m || S(m.Group(u"episode").Value) != std::to_string(i)) ++failures;
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(failures.load(), 0);
}

TEST(PatternDialect, RunsThatNothingAfterThemCanTakeGiveNothingBack) {
    // A greedy run of \s or \d is written possessive where every match goes on with a
    // character that the run cannot hold (past optional pieces that cannot start with one
    // either), so that a lazy field before it does not backtrack through the run for every
    // length it tries; anything that could let a match take part of the run back keeps it as
    // written.
    struct Case {
        const char* pattern;
        bool possessive;
    };
    const Case cases[] = {
        {R"(x\s*\d)", true},
        {R"(x\s+(?<episode>\d+)y)", true},
        {R"(x\s*((?:\d)))", true},
        {R"(x\s*(?:\d[)|]|))", false},        // an empty alternative, after a class holding ) and |
        {R"(x\s*(?:\d[)|](?:a|b)))", true},   // alternatives only deeper inside
        {R"(x\s*\d?)", false},                // the digit is optional, then the pattern ends
        {R"(x\s*\d{0,2})", false},
        {R"(x\s*(?:\d|y))", true},            // neither alternative starts with white space
        {R"(x\s*(?:\d| ))", false},           // one does
        {R"(x\s*(?:\d|\u3000))", false},      // ideographic space
        {R"(x\s*(?:\d)?)", false},            // the group is optional, then the pattern ends
        {R"(x\s*?\d)", false},                // lazy
        {R"(x\s*(?=\d))", false},             // a look-ahead
        {R"(x\\s*\d)", false},               // a backslash, then the letter s repeated
        {R"(x[\s]*\d)", false},               // a class is left as written
        {R"(x\s?\d)", false},                 // two ways only
        {R"(x\s*.)", false},                   // any character
        {R"(x\s*[^a])", false},                // a negated class
        {R"(x\s*[a-z\d]-)", true},
        {R"(x\s*[\t-z])", false},              // a range that holds white space
        {R"((?:x\s*)+y)", false},              // the group that holds the run repeats
        {R"((?:x\s*|z)y)", true},              // the match goes on after the group
        {R"((?:x\s*|[)|]|(?:a|\)|b)|\|)y)", true},  // past the group's other alternatives
        {R"((?:(?:x\s*|a)|b)\d)", true},       // out of two groups
        {R"((?:(?:x\s*|a)|b)*\d)", false},     // the outer group repeats
        {R"((?:x\s*|a)\s)", false},
        {R"((?:x\d*|y\s*)\d)", true},         // runs of each kind share what follows the group
        {R"((?:x\s*|y\s*|z\s*)\s)", false},
        {R"((?=x\s*)y)", false},               // the run is inside a look-ahead
        // A LoliHouse episode number after a title field that may end in digits: the version,
        // white space and a bracketed note are optional, the [ is not.
        {R"((?<title>.+?)(?<e>\d+)(?:v(?<v>\d+))?\s*(?:\([\u4e00-\u9fff]+\))?\[)", true},
        {R"(x\d+(?:v|1))", false},             // an alternative starts with a digit
        {R"(x\d+ ?\d)", false},                 // a digit may follow past the space
        {R"(x\d+[a-c])", true},
        {R"(x\d+\u0660)", false},              // ARABIC-INDIC DIGIT ZERO
        {R"(x\d+(?:y)*z)", true},
        {R"(x\d+\b)", false},                 // a boundary is not judged
    };
    for (const auto& c : cases) {
        const std::u16string translated = Translate(U(c.pattern)).Pcre;
        const bool possessive = translated.find(u"]*+") != std::u16string::npos ||
                                translated.find(u"]++") != std::u16string::npos ||
                                translated.find(u"}++") != std::u16string::npos;
        EXPECT_EQ(possessive, c.possessive) << c.pattern;
    }
    // The same matches and captures as the run written so that it stays as it is.
    const char* patterns[] = {R"((?<t>.+?)-?\s*(?<e>\d+)(?:v\d)?\s*\[)", R"(\s+(\d)|\s+x)", R"(a\s*(?:(\d)\d)b)",
                              R"((?<t>.+?)(?<e>\d+)(?:v(?<v>\d+))?\s*(?:\(\d\))?\[)"};
    const char* subjects[] = {"show  - 01 [x]", "show  -  1v2 [", "  x", " 5", "a  12b", "a 1b", "a\u3000 12b", "12 [",
                              "show0012v3 (4)[", "show 1 2 3v [", "s1x2(3) ["};
    for (const char* pattern : patterns) {
        std::string plain = pattern;
        for (const char* item : {"\\s", "\\d"})
            for (size_t at = plain.find(item); at != std::string::npos; at = plain.find(item, at + 6))
                plain.replace(at, 2, std::string("(?:") + item + ")");
        const Regex rewritten(U(pattern)), asWritten(U(plain));
        for (const char* subject : subjects) {
            const std::u16string text = U(subject);
            const auto a = rewritten.Find(text), b = asWritten.Find(text);
            ASSERT_EQ(static_cast<bool>(a), static_cast<bool>(b)) << pattern << " on " << subject;
            if (!a) continue;
            EXPECT_EQ(a.Index(), b.Index()) << pattern << " on " << subject;
            EXPECT_EQ(a.Length(), b.Length()) << pattern << " on " << subject;
            for (int g = 1; g <= rewritten.CaptureCount(); ++g)
                EXPECT_EQ(a.GroupAt(g).Value, b.GroupAt(g).Value) << pattern << " on " << subject << " group " << g;
        }
    }
}
