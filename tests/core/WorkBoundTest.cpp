// The bound on the work of one parse: titles longer than Utilities::MeteredLength run the
// metered forms of the patterns, which charge one budget per parse. Metering must change no
// answer, titles that follow a group's layout must keep theirs, and a hostile title must end
// in no answer or the limit error. (Times are measured by bench/hostile, not here.)
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Errors.h"
#include "core/StringUtils.h"
#include "core/patterns/Regex.h"
#include "core/patterns/Utilities.h"
#include "support/HostileTitles.h"
#include "support/TestSupport.h"
#include "support/TitleFiles.h"

using namespace KestrinTest;
using Orvane::Kestrin::HostileTitles::PartnerRuns;
using Orvane::Kestrin::Patterns::Match;
using Orvane::Kestrin::Patterns::kColdSearchCharge;
using Orvane::Kestrin::Patterns::kColdUnitCharge;
using Orvane::Kestrin::Patterns::Regex;
using Orvane::Kestrin::Patterns::Session;
using Orvane::Kestrin::Patterns::Utilities;

namespace {

const std::string kLimitError =
    "error: The title is too complex to match: the pattern engine hit its limit (match limit exceeded).";
constexpr uint64_t kUnlimited = UINT64_MAX;

// Every parser in turn within one session of the given tier and budget, as ParseExhaustive runs
// them; the answer as one comparable text.
std::string AnswerIn(Session::Tier tier, std::u16string_view title, uint64_t budget, uint64_t* spent = nullptr) {
    Session session(tier, budget);
    std::string answer = "null";
    try {
        for (const auto& parser : Facade().Parsers()) {
            auto [result, ok] = parser->TryMatchTrimmed(Text::Trim(title), session, nullptr);
            if (ok) {
                answer = Describe(*result);
                break;
            }
        }
    } catch (const std::exception& e) {
        answer = std::string("error: ") + e.what();
    }
    if (spent != nullptr) *spent = session.Spent();
    return answer;
}

std::string ParseAnswer(std::u16string_view title) {
    try {
        auto r = Facade().Parse(title);
        return r ? Describe(*r, false) : "null";
    } catch (const std::exception& e) {
        return std::string("error: ") + e.what();
    }
}

// A real title with `padding` repeated at `at` until it has `length` code units.
std::u16string Padded(std::u16string_view title, size_t at, std::u16string_view padding, size_t length) {
    std::u16string fill;
    while (fill.size() + title.size() < length) fill += padding;
    fill.resize(length - title.size());
    return std::u16string(title.substr(0, at)) + fill + std::u16string(title.substr(at));
}

TEST(WorkBound, TestsThatSwitchSidesArePaidInRunsAndAhead) {
    // A class with members below U+0100 and members above U+00FF or property tests (k is
    // [kK\u212A]) costs more where its units switch sides of U+0100 at random, also where it is
    // tested once in a run of pieces or paid for ahead: the same anchored pattern on a title of
    // x then 40 units that alternate between a and U+4E2D, against 40 a, is charged 4 more for
    // each switch that such a test may meet. A class of properties alone, or of members below
    // U+0100 alone, is charged nothing more.
    std::u16string mixed = u"x", plain = u"x";
    for (size_t k = 0; k < 40; ++k) {
        mixed.push_back(k % 2 == 0 ? u'a' : u'\u4E2D');
        plain.push_back(u'a');
    }
    struct Case {
        const char16_t* pattern;
        uint64_t more;
    };
    const Case cases[] = {
        // The callout at the start looks at the x and the 7 units after it, 6 switches, and pays
        // for at most the run's 3 tests of the class.
        {u"^x[^k][^k][^k]!", 3 * 4},
        {u"^x[a\\p{L}][a\\p{L}][a\\p{L}]!", 3 * 4},
        {u"^x\\w\\w\\w!", 0},
        {u"^x[^!][^!][^!]!", 0},
        // Twenty tests paid ahead meet 19 switches, and the move of the repetition 19 again.
        {u"^x[^k]{20}!", 2 * 19 * 4},
    };
    for (const auto& c : cases) {
        auto spent = [&](const std::u16string& subject) {
            Session session(Session::Tier::Metered, kUnlimited);
            EXPECT_FALSE(Regex(c.pattern).Find(subject, session)) << S(c.pattern);
            return session.Spent();
        };
        EXPECT_EQ(spent(mixed), spent(plain) + c.more) << S(c.pattern);
    }
}

}  // namespace

TEST(WorkBound, TheSwitchCountsOfATextServeEverySearchOfIt) {
    // A parse counts the switches of its title once for all its searches, and those of a text
    // that a rewrite searches match after match once for the rewrite: each search is charged
    // what it is charged on a text of its own, also a search of a part of the title (a capture)
    // and one that starts part way. The title keeps its counts whatever other texts the parse
    // searches in between (a copy of the title, a parse of another title inside this one): its
    // units are read into the counts once in the parse. A search of any other text counts from
    // the first unit it looks at, so it reads no more units than it is charged for. (Every
    // session here has searched the pattern lately, so that no search pays for finding its code
    // cold: the charges compared are the searches' own.)
    std::u16string title;
    for (size_t k = 0; k < 600; ++k) title.push_back(k % 3 == 0 ? u'a' : u'\u4E2D');
    const Regex pattern(u"[^k]{40}(?!)|[^k]+!");
    auto alone = [&](std::u16string_view subject, size_t start) {
        const std::u16string copy(subject);
        Session session(Session::Tier::Metered, kUnlimited);
        (void)session.SearchedLately(pattern.Serial());
        EXPECT_FALSE(pattern.Find(copy, session, start));
        return session.Spent();
    };
    uint64_t& counted = Utilities::ThreadScratch().unitsCounted;
    const std::u16string_view part = std::u16string_view(title).substr(100, 300);
    const std::u16string copy = title, other(300, u'\u4E2D');
    Session parse(title);
    (void)parse.SearchedLately(pattern.Serial());
    uint64_t expected = 0, ofTitle = 0;
    struct Step {
        std::u16string_view subject;
        size_t start;
        bool inTitle;
    };
    const Step steps[] = {{part, 7, true},     {title, 250, true}, {copy, 250, false}, {title, 0, true},
                          {copy, 500, false}, {part, 0, true},     {other, 0, false},  {title, 20, true}};
    for (const auto& [subject, start, inTitle] : steps) {
        const uint64_t before = parse.Spent(), countedBefore = counted;
        if (subject.data() == other.data()) {
            // A parse of another title inside this one.
            Session inner(subject);
            (void)inner.SearchedLately(pattern.Serial());
            EXPECT_FALSE(pattern.Find(subject, inner, start));
        } else {
            EXPECT_FALSE(pattern.Find(subject, parse, start));
        }
        if (inTitle) ofTitle += counted - countedBefore;
        EXPECT_EQ(parse.Spent() - before, alone(subject, start)) << subject.size() << " from " << start;
        expected += alone(subject, start);
    }
    EXPECT_EQ(parse.Spent(), expected);
    EXPECT_LE(ofTitle, title.size());

    // A builder's loop that finds every match in a text of its own, a copy of the title four
    // times: each search counts from where it starts, not from the text's first unit.
    const std::u16string four = title + title + title + title;
    const Regex each(u"[^k\\u3000]");
    const uint64_t countedBefore = counted, spentBefore = parse.Spent();
    size_t found = 0;
    for (Match m = each.Find(four, parse, 0); m; m = each.Find(four, parse, m.Index() + 1)) ++found;
    EXPECT_EQ(found, four.size());
    EXPECT_LE(counted - countedBefore, 2 * four.size());
    EXPECT_LE(counted - countedBefore, parse.Spent() - spentBefore);

    // A text of the builder's own longer than any text a parse writes, searched through: the
    // counts grow to no more than a group's worth while the parse runs (a window past that is
    // counted unit by unit, not into fresh memory of 4 bytes a unit), counting reads no more units
    // than the search is charged for, and the search is charged what it is charged in a session
    // of its own.
    std::u16string longer(3 * Utilities::MaxGroupLength, u'a');
    for (size_t k = 5000; k < longer.size(); k += 9973) longer[k] = u'\u4E2D';
    const Regex through(u"^[^k]++!");
    (void)parse.SearchedLately(through.Serial());
    const uint64_t throughBefore = parse.Spent(), throughCounted = counted;
    EXPECT_FALSE(through.Find(longer, parse));
    EXPECT_LE(Utilities::ThreadScratch().otherCounts.counts.capacity(), 2 * Utilities::MaxGroupLength + 256);
    EXPECT_LE(counted - throughCounted, parse.Spent() - throughBefore);
    Session ofItsOwn(Session::Tier::Metered, kUnlimited);
    (void)ofItsOwn.SearchedLately(through.Serial());
    EXPECT_FALSE(through.Find(longer, ofItsOwn));
    EXPECT_EQ(parse.Spent() - throughBefore, ofItsOwn.Spent());

    // A rewrite: its searches, its fixed charges and the units it writes.
    std::u16string text = title;
    Session rewrite(Session::Tier::Metered, kUnlimited);
    (void)rewrite.SearchedLately(each.Serial());
    ASSERT_TRUE(each.ReplaceAllIn(text, u"b", rewrite));
    uint64_t searches = 0;
    for (size_t at = 0; at <= title.size(); ++at) {
        Session one(Session::Tier::Metered, kUnlimited);
        (void)one.SearchedLately(each.Serial());
        (void)each.Find(title, one, at);
        searches += one.Spent();
    }
    EXPECT_EQ(rewrite.Spent(), searches + title.size());

    // Counts are kept only while their text is: a text rewritten in place, where it lay, after a
    // rewrite that kept it is counted afresh by the next.
    std::u16string own(600, u'a');
    const Regex none(u"[^k]{700}");
    const Regex scan(u"^[a\\u4E2D]*!");
    auto twice = [&](Session& session) {
        (void)none.ReplaceAllIn(own, u"x", session);
        for (size_t k = 0; k < own.size(); k += 2) own[k] = u'\u4E2D';
        const uint64_t before = session.Spent();
        (void)scan.ReplaceAllIn(own, u"x", session);
        std::fill(own.begin(), own.end(), u'a');
        return session.Spent() - before;
    };
    Session first(Session::Tier::Metered, kUnlimited);
    const uint64_t charged = twice(first);
    Session fresh(Session::Tier::Metered, kUnlimited);
    for (size_t k = 0; k < own.size(); k += 2) own[k] = u'\u4E2D';
    (void)scan.ReplaceAllIn(own, u"x", fresh);
    std::fill(own.begin(), own.end(), u'a');
    EXPECT_EQ(charged, fresh.Spent());
}

TEST(WorkBound, ASearchOfAPatternNotSearchedLatelyPaysForFindingItCold) {
    // A custom pattern's search pays for finding the pattern's code and data cold, as the entries
    // of a list of thousands of distinct patterns find them, wherever the pattern is none of the
    // last 16 distinct patterns the session searched: kColdSearchCharge and kColdUnitCharge for
    // each unit of its text. Repeated searches of a few patterns (a rewrite, a loop over a text)
    // pay it once each. Which patterns were searched last depends only on the session's own
    // searches, never on what ran before on the thread or elsewhere.
    std::vector<std::unique_ptr<Regex>> patterns;
    for (char16_t k = 0; k < 17; ++k)
        patterns.push_back(std::make_unique<Regex>(u"^[" + std::u16string(1, static_cast<char16_t>(0x4E00 + k)) + u"]x"));
    const std::u16string subject(100, u'a');
    const uint64_t cold = kColdSearchCharge + kColdUnitCharge * patterns[0]->Source().size();
    uint64_t warm = 0;
    {
        Session session(Session::Tier::Metered, kUnlimited);
        (void)session.SearchedLately(patterns[0]->Serial());
        EXPECT_FALSE(patterns[0]->IsMatch(subject, session));
        warm = session.Spent();
    }
    struct Case {
        size_t distinct;  // patterns searched in turn
        size_t searches;
        size_t colds;
    };
    const Case cases[] = {
        {1, 40, 1},    // the same pattern again and again
        {16, 48, 16},  // as many as the session keeps: each is cold once
        {17, 51, 51},  // one more: each has gone when it comes again
        {2, 10, 2},
    };
    for (const auto& c : cases) {
        for (int again = 0; again < 2; ++again) {
            Session session(Session::Tier::Metered, kUnlimited);
            for (size_t k = 0; k < c.searches; ++k) EXPECT_FALSE(patterns[k % c.distinct]->IsMatch(subject, session));
            EXPECT_EQ(session.Spent(), c.searches * warm + c.colds * cold) << c.distinct << " patterns";
        }
    }
    // A pattern made anew is a pattern of its own, wherever it lies: one made and searched three
    // times in turn, at the same place, is cold each time.
    {
        Session session(Session::Tier::Metered, kUnlimited);
        for (int k = 0; k < 3; ++k) {
            const Regex again(patterns[0]->Source());
            EXPECT_FALSE(again.IsMatch(subject, session));
        }
        EXPECT_EQ(session.Spent(), 3 * (warm + cold));
    }
    // A pattern of the library's own runs as a custom one in a custom parser's parse, and pays
    // alike; in the library's own parse it pays neither.
    const Regex library(u"^[\u4E00]x", Regex::Origin::Library);
    for (const bool custom : {true, false}) {
        Session session(Session::Tier::Metered, kUnlimited);
        const Session::CustomParse customParse(session, custom);
        EXPECT_FALSE(library.IsMatch(subject, session));
        EXPECT_EQ(session.Spent(), custom ? warm + cold : warm - Orvane::Kestrin::Patterns::kSearchCharge) << custom;
    }
}

TEST(WorkBound, MeteredFormsGiveThePlainAnswersOverTheCorpus) {
    // The metered form is the same pattern with callouts, so with no budget to run out of it
    // gives every answer of the plain form; and real titles spend a sliver of the budget.
    auto titles = Orvane::Kestrin::TitleFiles::ReadFolderAndFile(KESTRIN_SAMPLE_TITLES, KESTRIN_CORPUS);
    ASSERT_FALSE(titles.empty());
    uint64_t most = 0;
    for (const auto& t : titles) {
        if (Text::IsBlank(t)) continue;
        uint64_t spent = 0;
        EXPECT_EQ(AnswerIn(Session::Tier::Metered, t, kUnlimited, &spent), AnswerIn(Session::Tier::Plain, t, kUnlimited))
            << S(t);
        most = std::max(most, spent);
    }
    EXPECT_GT(most, 0u);
    EXPECT_LT(most, Utilities::WorkBudget / 50);
}

TEST(WorkBound, TitlesAcrossTheThresholdAnswerAlikeInBothTiers) {
    // Real titles with their series title padded with words to just below and just above the
    // length where metering starts: the same answer as unpadded, and in both tiers alike.
    size_t checked = 0;
    for (const auto& t : Orvane::Kestrin::TitleFiles::ReadFolder(KESTRIN_SAMPLE_TITLES)) {
        std::unique_ptr<ParseResult> plain;
        try {
            plain = Facade().Parse(t);
        } catch (const KestrinError&) {
            continue;
        }
        if (!plain || plain->Title.size() < 3) continue;
        std::u16string trimmed(Text::Trim(t));
        size_t at = trimmed.find(plain->Title);
        if (at == std::u16string::npos) continue;
        const size_t space = plain->Title.find(u' ');
        at += space == std::u16string::npos ? plain->Title.size() : space;  // inside the series title
        const std::string expected = Describe(*plain, false);
        for (size_t length : {Utilities::MeteredLength, Utilities::MeteredLength + 1}) {
            std::u16string padded = Padded(trimmed, at, u" lorem ipsum", length);
            if (padded[at + length - trimmed.size() - 1] == u' ') padded[at + length - trimmed.size() - 1] = u'x';
            ASSERT_EQ(Session::TierFor(padded.size()),
                      length > Utilities::MeteredLength ? Session::Tier::Metered : Session::Tier::Plain);
            EXPECT_EQ(ParseAnswer(padded), expected) << S(t) << " at " << length;
            EXPECT_EQ(AnswerIn(Session::Tier::Metered, padded, Utilities::WorkBudget),
                      AnswerIn(Session::Tier::Plain, padded, Utilities::WorkBudget))
                << S(t) << " at " << length;
        }
        ++checked;
    }
    EXPECT_GT(checked, 50u);
}

TEST(WorkBound, LongRunsOfSpacesInALoliHouseLayoutKeepTheResult) {
    // A LoliHouse title with thousands of spaces after the tag, up to the longest title read:
    // the run of white space before the episode number gives nothing back, so the pattern scans
    // it once per length of the title field it tries, and stays within the budget.
    const std::u16string title = u"[LoliHouse] 葬送的芙莉莲 / Sousou no Frieren - 03 [WebRip 1080p HEVC-10bit AAC][简繁内封字幕][MKV]";
    const std::string expected = ParseAnswer(title);
    ASSERT_EQ(expected.rfind("MediaType=", 0), 0u) << expected;
    for (size_t length : {2082u, 2083u, 4096u}) {
        const std::u16string padded = Padded(title, 11, u" ", length);
        EXPECT_EQ(ParseAnswer(padded), expected) << length;
    }
}

TEST(WorkBound, HostileTitlesEndInNoAnswerOrTheLimitError) {
    for (size_t length : {1024u, 2048u, 4096u}) {
        const std::string answer = ParseAnswer(PartnerRuns(length));
        EXPECT_TRUE(answer == "null" || answer == kLimitError) << length << ": " << answer;
    }
    // Over the budget, whatever the title: the match-limit error, word for word.
    const std::u16string title = u"[LoliHouse] 葬送的芙莉莲 / Sousou no Frieren - 03 [WebRip 1080p HEVC-10bit AAC][简繁内封字幕][MKV]";
    EXPECT_EQ(AnswerIn(Session::Tier::Metered, title, 50), kLimitError);
    EXPECT_EQ(AnswerIn(Session::Tier::Plain, title, 50).rfind("MediaType=", 0), 0u);  // the plain tier is not charged
}

TEST(WorkBound, ASessionChargesAllItsPatternsToOneBudget) {
    // Two searches within one metered session spend more than either alone, and a budget that
    // covers each search alone but not both stops the second.
    const Regex pattern(u"\\[(?<title>[^\\[\\]]+?)\\s*(?<episode>\\d+)\\]");
    const std::u16string subject = Padded(u"[Show 01]", 5, u" ", 3000);
    uint64_t once = 0;
    {
        Session session(Session::Tier::Metered, kUnlimited);
        ASSERT_TRUE(pattern.Find(subject, session));
        once = session.Spent();
        ASSERT_TRUE(pattern.Find(subject, session));
        // The charge depends only on the subject, and on whether the pattern was searched lately:
        // the second search does not find its code cold.
        EXPECT_EQ(session.Spent(), 2 * once - (kColdSearchCharge + kColdUnitCharge * pattern.Source().size()));
    }
    {
        Session session(Session::Tier::Metered, once + once / 2);
        EXPECT_TRUE(pattern.Find(subject, session));
        EXPECT_THROW((void)pattern.Find(subject, session), PatternMatchError);
    }
    {
        // A search given no session joins the session that lives on the thread (the parse's),
        // as a result builder's own search or the reading of a resolution does.
        Session session(Session::Tier::Metered, once + once / 2);
        EXPECT_EQ(Session::Current(), &session);
        EXPECT_TRUE(pattern.Find(subject));
        EXPECT_THROW((void)pattern.IsMatch(subject), PatternMatchError);
        EXPECT_THROW((void)pattern.ReplaceAll(subject, u"x"), PatternMatchError);
    }
    // Outside any session, the subject's length picks the tier of a session of its own.
    EXPECT_EQ(Session::Current(), nullptr);
    EXPECT_EQ(Session::TierFor(subject.size()), Session::Tier::Metered);
    EXPECT_TRUE(pattern.Find(subject));
    EXPECT_TRUE(pattern.Find(subject));
}

TEST(WorkBound, TheReadingOfAResolutionSpendsTheParsesBudget) {
    // A LoliHouse title whose resolution field is led by thousands of zeros: reading the
    // resolution runs patterns of its own, on the parse's budget like every other pattern.
    const std::u16string zeros(4000, u'0');
    {
        Session session(Session::Tier::Metered, kUnlimited);
        EXPECT_EQ(Utils::StringUtils::ResolutionStr2Enum(zeros + u"1080p"), EnumResolution::R1080P);
        EXPECT_GT(session.Spent(), zeros.size());
    }
    {
        Session session(Session::Tier::Metered, 1000);
        EXPECT_THROW((void)Utils::StringUtils::ResolutionStr2Enum(zeros + u"1080p"), PatternMatchError);
    }
    const std::u16string title = u"[LoliHouse] Title - 01 [WebRip " + zeros.substr(0, 3900) + u"1080p HEVC-10bit AAC]";
    uint64_t spent = 0;
    const std::string answer = AnswerIn(Session::Tier::Metered, title, kUnlimited, &spent);
    ASSERT_EQ(answer.rfind("MediaType=", 0), 0u) << answer;
    EXPECT_EQ(AnswerIn(Session::Tier::Metered, title, spent - 1), kLimitError);
}

TEST(WorkBound, EveryBuiltInPatternHasAMeteredForm) {
    // The library's own patterns make their metered form on the first long title that runs
    // them, so the engine must take every one: a counted repetition could copy its callouts past
    // the engine's size limit, and every long title would then fail.
    const std::u16string subject(Utilities::MeteredLength + 1, u'x');
    size_t checked = 0;
    for (const auto& parser : Facade().Parsers()) {
        const auto& tables = parser->Tables();
        std::vector<const Regex*> patterns;
        for (const auto* list : {&tables.ExcludePatterns, &tables.MultiplePatterns, &tables.SinglePatterns})
            patterns.insert(patterns.end(), list->begin(), list->end());
        for (const auto& rule : tables.GroupNameRules) patterns.push_back(rule.Pattern);
        for (const Regex* pattern : patterns) {
            Session session(Session::Tier::Metered, kUnlimited);
            EXPECT_NO_THROW((void)pattern->IsMatch(subject, session)) << S(pattern->Source());
            ++checked;
        }
    }
    EXPECT_GE(checked, 81u);  // the 71 episode and batch patterns and the ten exclusions at least
}

TEST(WorkBound, FramesSavedInARunWeighTheCapturesTheyCopy) {
    // The interpreter saves each place it can come back to (a group's opening, an optional
    // group, a look-around, the group and look-arounds of a word boundary) in a frame that holds
    // every capture, and the places in a run of pieces between two callouts are many: with more
    // than 16 capturing groups each weighs one more per sixteen groups beyond 16, charged ahead
    // by the callout before the run. The same pattern of 48 groups, all capturing, 17 or 16 of
    // them or none: a callout charges 1 more per capture beyond 16, so the 17 show what the
    // callouts passed charge more per group (a frame of 17 groups weighs nothing more), and the
    // 48 charge 32 times that, plus 2 for each frame saved on the pass.
    struct Case {
        std::u16string before;  // before each of the 47 groups () that precede (a)b (a group of its own for (b)?)
        uint64_t frames;        // saved on the pass over "a", which fails at b
    };
    const Case cases[] = {
        {u"", 48},
        {u"(?=a)", 47 * 2 + 1},
        {u"\\b", 47 * 6 + 1},
        {u"(b)?", 47 * 3 + 1},  // an optional group that fails on "a": its opening and the place after it
    };
    for (const auto& c : cases) {
        auto spent = [&](size_t captures) {
            std::u16string pattern = u"^";
            size_t made = 0;
            auto group = [&](std::u16string_view body) {
                pattern += (made++ < captures ? u"(" : u"(?:") + std::u16string(body) + u")";
            };
            for (int k = 0; k < 47; ++k) {
                if (c.before == u"(b)?") {
                    group(u"b");
                    pattern += u"?";
                } else {
                    pattern += c.before;
                }
                group(u"");
            }
            group(u"a");
            pattern += u"b";
            // Searched lately: the patterns' texts differ in length, which a cold search pays for.
            const Regex regex(pattern);
            Session session(Session::Tier::Metered, kUnlimited);
            (void)session.SearchedLately(regex.Serial());
            EXPECT_FALSE(regex.Find(u"a", session)) << S(pattern);
            return session.Spent();
        };
        SCOPED_TRACE(S(c.before));
        const size_t all = c.before == u"(b)?" ? 95 : 48;
        const uint64_t none = spent(0), callouts = spent(17) - none;
        EXPECT_EQ(spent(16), none);
        EXPECT_GT(callouts, 0u);
        EXPECT_EQ(spent(all), none + (all - 16) * callouts + c.frames * ((all - 16) / 16));
    }
}

TEST(WorkBound, ScansAreChargedWhatTheirItemCostsPerUnit) {
    // A unit scanned by a class costs the engine 0.4 to 1 ns, except where it walks the class's
    // members above U+00FF one by one: for every unit outside ASCII, and for ASCII units too in a
    // class that mixes property tests with such members. The move of such a scan is charged so
    // much more, once the members are many; properties alone, bracketed or not, cost what a
    // plain class does. A class with members on both sides of U+0100 tests the two kinds apart,
    // and costs up to about 5 ns a unit on a run that mixes them at random, negated or not: each
    // unit of the move on the other side of U+0100 than the unit before it (the x included) is
    // charged 4 more, and the callout at the start 4 more where its run's test of the class may
    // meet such a switch. The same shape of pattern, anchored, over the same run of 2,000 units,
    // against a plain scan of the run.
    std::u16string ranges;  // fifteen ranges of two ideographs each
    for (char16_t c = 0x4E00; c < 0x4E00 + 15 * 4; c += 4) ranges += std::u16string{c, u'-', static_cast<char16_t>(c + 1)};
    const std::u16string many = u"^x[^=" + ranges + u"]*+y", mixed = u"^x[" + ranges + u"a-z\\p{P}]*+y";
    // Twelve members above U+00FF, which the machine code compares a unit inside their range
    // with one by one, member or not.
    const std::u16string twelve = u"\\u4E00\\u4E02\\u4E04\\u4E06\\u4E08\\u4E0A\\u4E0C\\u4E0E\\u4E10\\u4E12\\u4E14\\u4E16";
    struct Case {
        std::u16string pattern;
        char16_t unit;    // the run is made of it
        uint64_t weight;  // of a unit of the run; the x before it is ASCII
        uint64_t asciiWeight;
        uint64_t switches = 0;  // what the switches between the two sides of U+0100 weigh
        char16_t every2nd = 0;  // where set, every second unit of the run
        uint64_t ahead = 0;     // what the callout at the start pays ahead for its run
    };
    const Case cases[] = {
        {u"^x[a-z]*+y", u'a', 1, 1},
        {u"^x\\w*+y", u'a', 1, 1},
        {u"^x\\p{L}*+y", u'a', 1, 1},
        {u"^x[\\p{L}]*+y", u'\u4E2D', 1, 1},
        {u"^x\\w*+y", u'\u4E2D', 1, 1},
        // White space: seven members above U+00FF, a walk short enough to go uncharged, and
        // members below U+0100: the move from the x to the run switches once, and the callout at
        // the start sees that switch ahead.
        {u"^x\\s*+y", u'\u3000', 1, 1, 4 + 4},
        {u"^x\\s*+y", u' ', 1, 1},
        // A run that mixes the two kinds switches at every unit; the callout at the start looks
        // only as far as its run tests, the x and the first unit.
        {u"^x\\s*+y", u' ', 1, 1, 1999 * 4, u'\u3000'},
        {u"^x\\s*+y", u'\u00A0', 1, 1, 1999 * 4, u'\u3000'},
        // A letter whose case equivalents lie on both sides (k, K and the Kelvin sign).
        {u"^x[k]*+y", u'\u212A', 1, 1, 2000 * 4 + 4, u'k'},
        // Fifteen ranges: each unit outside ASCII walks them. Negated, the class takes units
        // above U+00FF by what its list lacks, and tests the two kinds apart all the same.
        {many, u'\u3000', 6, 1, 4 + 4},
        {many, u'a', 1, 1},
        {many, u'\u3000', 6, 1, 2000 * 4 + 4, u'a'},
        // Twelve members: 1 and a third of them, on a unit between them and on the last one; an
        // ASCII unit the table settles. White space with two more members, nine, weighs 1 and a
        // third of them too; with one more, eight, 1, as white space alone.
        {u"^x[^=a" + twelve + u"]*+y", u'\u4E0D', 5, 1, 4 + 4},
        {u"^x[a" + twelve + u"]*+y", u'\u4E16', 5, 1, 4 + 4},
        {u"^x[^=a" + twelve + u"]*+y", u'b', 1, 1},
        {u"^x[\\s\\u4E2D\\u4E2F]*+y", u'\u3000', 4, 1, 4 + 4},
        {u"^x[\\s\\u4E2D]*+y", u'\u3000', 1, 1, 4 + 4},
        // A name class: a property, white space and the Kelvin sign (for k), eight members
        // above U+00FF.
        {u"^x[a-z\\p{P}\\s]*+y", u'a', 4, 4},
        {u"^x[a-z\\p{P}\\s]*+y", u'\u3000', 4, 4, 4 + 4},
        // Fifteen ranges and a property: a unit its bitmap misses, ASCII or not, walks them. A
        // test of the class weighs 15 in a run of pieces: with the anchor and the x, the run
        // after the callout at the start weighs 17 and pays 8 ahead.
        {mixed, u'a', 9, 9, 0, 0, 8},
        {mixed, u'\u4E2D', 9, 9, 4 + 4, 0, 8},
    };
    for (const auto& c : cases) {
        std::u16string run(2000, c.unit);
        for (size_t k = 1; c.every2nd != 0 && k < run.size(); k += 2) run[k] = c.every2nd;
        const std::u16string subject = u"x" + run + u"=";
        // Each pattern searched lately, so that what its text's length adds to a cold search
        // does not count.
        auto spent = [&](std::u16string_view pattern) {
            const Regex regex(pattern);
            Session session(Session::Tier::Metered, kUnlimited);
            (void)session.SearchedLately(regex.Serial());
            EXPECT_FALSE(regex.Find(subject, session)) << S(pattern);
            return session.Spent();
        };
        const uint64_t plain = spent(u"^x[^=]*+y");
        EXPECT_GT(plain, 2000u);
        // The move since the callout at the start: the x, then the run.
        // Alternating, half the units are the second one, charged as the first.
        const uint64_t units = c.every2nd != 0 && c.every2nd < 0x80 ? 1000 : 2000;
        EXPECT_EQ(spent(c.pattern), plain + (c.asciiWeight - 1) + units * (c.weight - 1) + c.switches + c.ahead)
            << S(c.pattern) << " on U+" << std::hex << static_cast<unsigned>(c.unit);
    }
}
