// The group-parser protocol, exercised through probe parsers built here.
#include <random>

#include "core/BaseParser.h"
#include "core/BaseTransferParser.h"
#include "core/Errors.h"
#include "support/TestSupport.h"

using namespace KestrinTest;
using Orvane::Kestrin::Core::BaseParser;
using Orvane::Kestrin::Core::BaseTransferParser;
using Orvane::Kestrin::Core::Match;

namespace {

// A parser whose lists are given by the test.
class ProbeParser : public BaseParser {
public:
    // Each list is filled from the test's pattern strings before InitMap runs, so the tables it
    // builds see every pattern; the exclusion list defaults to empty, so nothing is excluded
    // unless a test asks for it.
    ProbeParser(std::vector<std::string> single, std::vector<std::string> multiple = {},
                std::vector<std::string> exclude = {}) {
        for (const auto& p : single) SinglePatterns.push_back(CompileOwned(U(p)));
        for (const auto& p : multiple) MultiplePatterns.push_back(CompileOwned(U(p)));
        for (const auto& p : exclude) ExcludePatterns.push_back(CompileOwned(U(p)));
        InitMap();
    }
    // With no group captured, a result's Group falls back to this name, as the expected results
    // below show with "Probe"; the group type likewise shows up as Compression in those results.
    std::u16string_view GroupName() const override { return u"Probe"; }
    EnumGroupType GroupType() const override { return EnumGroupType::Compression; }

    using BaseParser::AddGroupName;
    using BaseParser::InitMap;
    using BaseParser::SetKeywords;
};

// Takes one single-episode pattern and at most one batch pattern; an empty batch string leaves the
// batch list empty rather than compiling an empty pattern.
class TransferProbe : public BaseTransferParser {
public:
    explicit TransferProbe(const std::string& single, const std::string& multiple = "") {
        SinglePatterns.push_back(CompileOwned(U(single)));
        if (!multiple.empty()) MultiplePatterns.push_back(CompileOwned(U(multiple)));
        InitMap();
    }
    std::u16string_view GroupName() const override { return u"Relay"; }
    // Neither override reaches the transfer builders' results.
    EnumGroupType GroupType() const override { return EnumGroupType::Translation; }
    int32_t ParseColorBitDepth(const Match&) const override { return 99; }
};

// Its single-episode builder yields no record for any match, which TryMatch must treat as an
// error, not as a decline.
class NullBuilderProbe : public ProbeParser {
public:
    NullBuilderProbe() : ProbeParser({"x"}) {}
    std::unique_ptr<ParseResult> CreateParsedResultSingle(const Match&) const override { return nullptr; }
};

// Single titles start with "s " and batches with "m ", so one parser can show which builder
// consults the colour-depth override.
class DepthOverrideProbe : public ProbeParser {
public:
    DepthOverrideProbe() : ProbeParser({R"(^s (?<title>\w+))"}, {R"(^m (?<title>\w+))"}) {}
    int32_t ParseColorBitDepth(const Match&) const override { return 12; }
};

// TryMatch returns both a result and a flag; this checks that the two agree, so that a decline is
// exactly a null result, and hands back the result (null on decline).
std::unique_ptr<ParseResult> MatchWith(const BaseParser& parser, std::string_view title) {
    auto [result, ok] = parser.TryMatch(U(title));
    EXPECT_EQ(ok, result != nullptr);
    return std::move(result);
}

// Collects the keys of a list of key/value pairs in list order, narrowed through S, so that whole
// orders can be compared.
std::vector<std::string> Keys(const auto& list) {
    std::vector<std::string> keys;
    for (const auto& entry : list) keys.push_back(S(entry.first));
    return keys;
}

}  // namespace

// Ties in length keep map order: "chs&cht&jpn" (11) comes first, then the four seven-character
// keys, then the four-character ones, down to "gb" (2); group-name rules are ordered the same way
// by the length of their pattern source.
TEST(BaseParser, KeywordListsAreLongestFirstInMapOrder) {
    ProbeParser p({"x"});
    EXPECT_EQ(
        Keys(p.Tables().LanguageKeywords),
        (std::vector<std::string>{"chs&cht&jpn", "chs&jpn", "cht&jpn", "chs&cht", "cht&chs", "jpsc", "jptc", "big5",
                                  "简繁日", "chs", "cht", "简日", "繁日", "简繁", "简体", "繁体", "繁體", "gb"}));
    EXPECT_EQ(Keys(p.Tables().SubtitleTypeKeywords),
              (std::vector<std::string>{"内嵌", "內嵌", "內封", "内封", "外挂"}));
    std::vector<std::string> rules;
    for (const auto& rule : p.Tables().GroupNameRules) rules.push_back(S(rule.Pattern->Source()));
    EXPECT_EQ(rules, (std::vector<std::string>{
                         "(?:喵萌Production|Nekomoe\\skissaten)", "(?:悠哈璃羽字幕[社组]|UHA-Wing(?:S)?)",
                         "(?:Sakurato|[樱桜]都字幕[組组])", "S1(?:YURICON|百综字幕组)", "Billion\\sMeta\\sLab",
                         "(?:DMG|動漫國字幕組)", "KitaujiSub", "(?:动漫国&)", "Haruhana", "STYHSub", "Comicat",
                         "BeanSub", "FLsnow", "MingY&"}));
}

// The base list holds 18 keys. Adding "abcdefg" and a second "gb" entry gives 20, and the old "gb"
// moves from index 17 to 18 (that is, size minus two) because one key is inserted ahead of it.
TEST(BaseParser, SubclassKeywordsKeepOrFindTheirPlace) {
    ProbeParser p({"x"});
    p.SetKeywords({{u"GB", EnumLanguage::Tc, {}}, {u"ABCDEFG", EnumLanguage::Eng, {}}, {u"gb", EnumLanguage::Jp, {}}});
    p.InitMap();
    auto keys = Keys(p.Tables().LanguageKeywords);
    // Index 5 follows the one eleven-character key and the four seven-character keys, so the new
    // seven-character key goes after its equals in length.
    EXPECT_EQ(keys[5], "abcdefg");           // after the four base keys of seven characters
    EXPECT_EQ(keys[keys.size() - 2], "gb");  // GB keeps its place, with its new value
    EXPECT_EQ(p.Tables().LanguageKeywords[keys.size() - 2].second, EnumLanguage::Tc);
    EXPECT_EQ(keys.back(), "gb");  // a key differing only in case is a new entry
    EXPECT_EQ(p.Tables().LanguageKeywords.back().second, EnumLanguage::Jp);
}

TEST(BaseParser, AnOrderedMapOfManyKeysKeepsTheirFirstPlacesAndLastValues) {
    // Past a few dozen entries a map finds its keys through an index beside them, which grows as
    // keys are added and is copied with the map (every parser starts from a copy of the shared
    // tables). Checked against a plain list searched entry by entry, over keys set again and
    // again in a random order: keys that are prefixes of one another, keys that differ only in
    // case, the empty key and keys outside ASCII; and over a copy made once the index is in use,
    // set apart from the map it was copied from.
    using Model = std::vector<std::pair<std::u16string, int>>;
    // The reference model searches entry by entry: a key already present keeps its place and takes
    // the new value, and any other key is appended.
    const auto set = [](Model& model, const std::u16string& key, int value) {
        for (auto& entry : model)
            if (entry.first == key) {
                entry.second = value;
                return;
            }
        model.emplace_back(key, value);
    };
    // Seeds the edge cases named above, among them "字幕", which is a prefix of "字幕组". The loop adds
    // 2000 keys such as "k0", "K1" and "K11", where even numbers take "k" and odd numbers "K", so
    // the list holds 2005 keys in all.
    std::vector<std::u16string> keys{u"", u"k", u"K", u"字幕", u"字幕组"};
    for (int k = 0; k < 2000; ++k) {
        std::u16string key = k % 2 == 0 ? u"k" : u"K";
        for (const char digit : std::to_string(k)) key.push_back(static_cast<char16_t>(digit));
        keys.push_back(std::move(key));
    }
    // A fixed seed makes the same sequence of keys every run, so any failure can be repeated.
    std::mt19937 random(41);
    Core::OrderedMap<int> map, copy;
    Model model, copyModel;
    for (int step = 0; step < 12'000; ++step) {
        // Few keys at first, so that most are set again, then all of them.
        const size_t range = step < 1000 ? 40 : keys.size();
        const std::u16string& key = keys[random() % range];
        set(model, key, step);
        map.Set(key, step);
        // At step 6000 the map and its model are copied together. From then on, only the copy gets
        // writes with negative values, so any write that leaked between the copy and the map would
        // break one of the two comparisons.
        if (step == 6000) {
            copy = map;
            copyModel = model;
        }
        if (step > 6000) {
            const std::u16string& other = keys[random() % keys.size()];
            set(copyModel, other, -step);
            copy.Set(other, -step);
        }
    }
    // More than 1000 distinct keys puts the map well past the size at which it uses its index.
    ASSERT_GT(model.size(), 1000u);
    EXPECT_EQ(map.Entries(), model);
    EXPECT_EQ(map.Size(), model.size());
    EXPECT_EQ(copy.Entries(), copyModel);
}

// Setting keywords takes effect at once: a subclass that forgets InitMap loses no keyword.
TEST(BaseParser, SetKeywordsRebuildsTheKeywordLists) {
    ProbeParser p({"x"});
    // One keyword can set both the language and the subtitle type; the lookup below finds it in
    // upper case and inside brackets.
    p.SetKeywords({{u"Dual-Subs", EnumLanguage::JpScTc, EnumSubtitleType::Muxed}});
    EXPECT_EQ(p.DetectLanguageSubtitle(u"[DUAL-SUBS]"), std::make_pair(EnumLanguage::JpScTc, EnumSubtitleType::Muxed));
}

// An alias rule added after construction is applied at once, in its place by length.
TEST(BaseParser, AddGroupNameRebuildsTheRules) {
    // The pattern captures the bracketed group, so the alias rules are applied to "probe
    // subs&DMG".
    ProbeParser p({"\\[(?<group>[^\\]]+)\\](?<title>.+)"});
    // This source is longer than every base rule, so the new rule must come first in the rebuilt
    // list.
    p.AddGroupName(std::make_shared<const Core::Regex>(u"Longer-Than-Every-Base-Alias-Pattern|Probe\\sSubs"), u"探针");
    EXPECT_EQ(S(p.Tables().GroupNameRules.front().Replacement), "探针");
    // The new rule matches despite its lower case, and the DMG rule still replaces its own part,
    // so both aliases apply.
    EXPECT_EQ(S(p.TryMatch(U("[probe subs&DMG] Show")).first->Group), "探针&动漫国字幕组");
}

// Rules added one by one, of lengths in every order, many of one length, stay longest first in
// the order added among rules of one length, as if the whole map were sorted; a pattern object
// added twice is refused, also past the rules looked through one by one.
TEST(BaseParser, ManyAddedRulesKeepTheirOrderAndRefuseARepeat) {
    ProbeParser p({"x"});
    std::mt19937 random(5);
    std::vector<std::shared_ptr<const Core::Regex>> added;
    for (size_t k = 0; k < 300; ++k) {
        // Sources are one to twelve 'a's followed by \d, so only twelve lengths occur and many
        // rules share each length. Equal sources in separate objects are all accepted; the repeat
        // check is by object.
        auto pattern = std::make_shared<const Core::Regex>(std::u16string(1 + random() % 12, u'a') + u"\\d");
        // Names cycle from A to Z, so a rule out of place shows up in the replacement as well as
        // in the pattern.
        p.AddGroupName(pattern, std::u16string(1, static_cast<char16_t>(u'A' + k % 26)));
        added.push_back(pattern);
    }
    std::vector<std::pair<const Core::Regex*, std::u16string>> expected;
    // The expected order is the map's own order, base rules included, stably sorted by descending
    // source length.
    for (const auto& [pattern, name] : p.Tables().GroupNameMap) expected.emplace_back(pattern.get(), name);
    std::stable_sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) {
        return a.first->Source().size() > b.first->Source().size();
    });
    const auto& rules = p.Tables().GroupNameRules;
    ASSERT_EQ(rules.size(), expected.size());
    for (size_t k = 0; k < rules.size(); ++k) {
        EXPECT_EQ(rules[k].Pattern, expected[k].first) << k;
        EXPECT_EQ(rules[k].Replacement, expected[k].second) << k;
    }
    // Indices 0, 31 and 299 reach the first, a middle and the last added object.
    for (const size_t k : {size_t{0}, size_t{31}, size_t{299}})
        EXPECT_THROW(p.AddGroupName(added[k], u"again"), ArgumentError) << k;
    // A refused addition leaves the rule list unchanged.
    EXPECT_EQ(rules.size(), expected.size());
}

TEST(BaseParser, LanguageAndSubtitleDetection) {
    ProbeParser p({"x"});
    struct Case {
        std::optional<std::string> text;
        EnumLanguage language;
        EnumSubtitleType subtitle;
    };
    const std::vector<Case> cases = {
        {"Chs&Jpn", EnumLanguage::JpSc, EnumSubtitleType::None},  // longer keyword wins over Chs
        {"简繁内封", EnumLanguage::ScTc, EnumSubtitleType::Muxed},
        {"  CHS ", EnumLanguage::Sc, EnumSubtitleType::None},
        {"繁日內封", EnumLanguage::JpTc, EnumSubtitleType::Muxed},  // traditional 內
        {"简日內嵌", EnumLanguage::JpSc, EnumSubtitleType::Embedded},
        {"简日内嵌", EnumLanguage::JpSc, EnumSubtitleType::Embedded},
        {"外挂 BIG5", EnumLanguage::Tc, EnumSubtitleType::External},
        {"English", EnumLanguage::None, EnumSubtitleType::None},
        {"", EnumLanguage::None, EnumSubtitleType::None},
        {std::nullopt, EnumLanguage::None, EnumSubtitleType::None},
    };
    for (const auto& c : cases) {
        // An absent text and an empty text are both checked, and both must detect nothing.
        std::u16string text = c.text ? U(*c.text) : u"";
        auto [language, subtitle] =
            p.DetectLanguageSubtitle(c.text ? std::optional<std::u16string_view>(text) : std::nullopt);
        EXPECT_EQ(language, c.language) << c.text.value_or("(absent)");
        EXPECT_EQ(subtitle, c.subtitle) << c.text.value_or("(absent)");
    }
}

TEST(BaseParser, GroupAliasRules) {
    ProbeParser p({"x"});
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"DMG", "动漫国字幕组"},
        {"dmg", "动漫国字幕组"},
        {"動漫國字幕組&LoliHouse", "动漫国字幕组&LoliHouse"},
        {"动漫国&Partner", "动漫国字幕组&Partner"},
        {"Nekomoe kissaten&VCB-Studio", "喵萌奶茶屋&VCB-Studio"},
        {"UHA-WINGS", "悠哈璃羽字幕社"},
        {"悠哈璃羽字幕组", "悠哈璃羽字幕社"},
        {"樱都字幕組", "桜都字幕组"},
        {"S1YURICON", "S1百综字幕组"},
        {"Name&S1YURICON", "Name&S1百综字幕组"},
        {"MingY&LoliHouse", "MingYSub&LoliHouse"},
        {"MingY", "MingY"},
        {"LoliHouse", "LoliHouse"},
        {"ANK-Raws", "ANK-Raws"},
        {"xDMGx", "x动漫国字幕组x"},
        {"Billion Meta Lab", "亿次研同好会"},
    };
    // The rule list is applied straight through the static replacer. The cases show matching
    // without regard to case, matching inside words ("xDMGx"), a rule applied to each part around
    // "&", and "MingY" left alone because its rule needs the ampersand.
    for (const auto& [in, out] : cases)
        EXPECT_EQ(S(BaseParser::ReplaceWithRegexList(U(in), p.Tables().GroupNameRules)), out) << in;
}

TEST(BaseParser, TryMatchDeclinesBlankTitles) {
    // ".*" matches any title, so every decline here must come from the blank check, which covers
    // the ideographic space and no-break space too.
    ProbeParser p({".*"});
    EXPECT_FALSE(p.TryMatch(std::nullopt).second);
    for (const char* blank : {"", "   ", " \t\r\n", "\u3000\u3000", "\u00A0"})
        EXPECT_FALSE(MatchWith(p, blank)) << blank;
    // U+200B and U+FEFF are not white space, so such a title is not blank.
    EXPECT_TRUE(MatchWith(p, "\u200B"));
    EXPECT_TRUE(MatchWith(p, "\uFEFF"));
}

TEST(BaseParser, TryMatchOrderExclusionAndOriginTitle) {
    ProbeParser p({R"((?<title>\w+) (?<episode>\d+))"}, {R"((?<title>\w+) (?<start>\d+)-(?<end>\d+))"},
                  {"(?:NCOP|Menu)"});
    // The single-episode pattern would also match "Show 01", so only trying batches first gives
    // MultipleEpisode.
    auto batch = MatchWith(p, "Show 01-12");
    ASSERT_TRUE(batch);
    EXPECT_EQ(batch->MediaType, EnumMediaType::MultipleEpisode);  // batches are tried first
    auto episode = MatchWith(p, "\u3000 Show 05 \t");
    ASSERT_TRUE(episode);
    // OriginTitle is the title with the surrounding white space trimmed, while the episode text
    // "05" is normalised to "5".
    EXPECT_EQ(S(episode->OriginTitle), "Show 05");
    EXPECT_EQ(episode->Episode->ToString(), "5");
    EXPECT_FALSE(MatchWith(p, "Show 05 NCOP"));  // excluded although a pattern matches
    EXPECT_FALSE(MatchWith(p, "nothing here"));
}

TEST(BaseParser, BuilderWithoutRecordIsAnError) {
    NullBuilderProbe p;
    // The null record raises InvalidOperationError rather than coming back as a failed match.
    EXPECT_THROW((void)p.TryMatch(u"x"), InvalidOperationError);
}

TEST(BaseParser, SingleEpisodeBuilderWorkedExample) {
    ProbeParser p(
        {R"(\[(?<title>[^\]]*)\]\[(?<episode>[^\]]*)\]\[(?<lang>[^\]]*)\]\[(?<resolution>[^\]]*)\]\[(?<vCodec>[^\]]*)\]\[(?<aCodec>[^\]]*)\]\[(?<rate>[^\]]*)\])"});
    // The padded title is trimmed, "简日内嵌" yields JpSc and Embedded, 1920x1080 maps to R1080P, x265
    // maps to HEVC, and a rate of 10 becomes the colour depth. Group falls back to "Probe" because
    // no group is captured.
    auto r = MatchWith(p, "[ Some Show ][05][简日内嵌][1920x1080][x265][aac][10]");
    ASSERT_TRUE(r);
    ExpectResult(*r, {.MediaType = EnumMediaType::SingleEpisode,
                      .Title = "Some Show",
                      .Episode = "5",
                      .Version = 1,
                      .StartEpisode = kAbsent,
                      .EndEpisode = kAbsent,
                      .Group = "Probe",
                      .GroupType = EnumGroupType::Compression,
                      .Language = EnumLanguage::JpSc,
                      .SubtitleType = EnumSubtitleType::Embedded,
                      .Resolution = EnumResolution::R1080P,
                      .Source = "WebRip",
                      .WebSource = "",
                      .VideoCodec = "HEVC",
                      .AudioCodec = "AAC",
                      .ColorBitDepth = 10});
    EXPECT_FALSE(r->Titles);

    // Unlike "05", the fractional episode "12.50" is kept exactly as written; h264 becomes "H264".
    auto fractional = MatchWith(p, "[Show][12.50][CHS][720p][h264][flac][8]");
    ExpectResult(*fractional, {.Episode = "12.50",
                               .Language = EnumLanguage::Sc,
                               .SubtitleType = EnumSubtitleType::None,
                               .Resolution = EnumResolution::R720P,
                               .VideoCodec = "H264"});
    // A rate that is not a number in ASCII digits fails the parse with its message.
    EXPECT_EQ(
        FailureMessage<FormatError>([&] { return p.TryMatch(U("[Show][1][CHS][720p][x264][aac][\uFF11\uFF10]")); }),
        "The input string '\uFF11\uFF10' was not in a correct format.");
}

TEST(BaseParser, SharedBuilderDefaultsAndReaders) {
    // Fields are split on '|'. No rate is captured, so these results expect a colour depth of -1,
    // and a blank group falls back to the parser's name.
    ProbeParser p({R"(^(?<title>[^|]*)\|(?<group>[^|]*)\|(?<mediaType>[^|]*)\|(?<vCodec>[^|]*)$)"},
                  {R"(^batch (?<title>\w+)$)"});
    struct Case {
        const char* title;
        Expected expected;
    };
    const std::vector<Case> cases = {
        {"Show|   |OVA|x264-10bit",
         {.MediaType = EnumMediaType::Ova,
          .Episode = "-",
          .Group = "Probe",
          .VideoCodec = "AVC-10BIT",
          .ColorBitDepth = -1}},
        {"Show|Grp|剧场版|X.265", {.MediaType = EnumMediaType::Movie, .Group = "Grp", .VideoCodec = "HEVC"}},
        {"Show|DMG|Movie|HEVC", {.MediaType = EnumMediaType::Movie, .Group = "动漫国字幕组", .VideoCodec = "HEVC"}},
        {"剧场版 Show|g|电影|h265", {.MediaType = EnumMediaType::Movie, .VideoCodec = "HEVC"}},
        {"Show|g|电影|",
         {.MediaType = EnumMediaType::SingleEpisode, .Resolution = EnumResolution::R1080P, .VideoCodec = ""}},
        {"Show|g|oad|H.264", {.MediaType = EnumMediaType::Ova, .VideoCodec = "H.264"}},
        {"batch Show",
         {.MediaType = EnumMediaType::MultipleEpisode,
          .Title = "Show",
          .Episode = "-",
          .Version = 1,
          .StartEpisode = 0,
          .EndEpisode = 0,
          .Group = "Probe",
          .Language = EnumLanguage::None,
          .SubtitleType = EnumSubtitleType::None,
          .Resolution = EnumResolution::R1080P,
          .ColorBitDepth = -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        auto r = MatchWith(p, c.title);
        ASSERT_TRUE(r);
        ExpectResult(*r, c.expected);
    }
}

// The single builder ignores the override and reports -1 when no rate is captured, while the batch
// builder reports the override's 12.
TEST(BaseParser, ColorDepthOverrideReachesOnlyBatches) {
    DepthOverrideProbe p;
    EXPECT_EQ(MatchWith(p, "s Show")->ColorBitDepth, -1);
    EXPECT_EQ(MatchWith(p, "m Show")->ColorBitDepth, 12);
}

TEST(BaseTransferParser, BuildersDifferFromTheSharedOnes) {
    // The first word is captured as the group, yet results name "Relay". Against the shared
    // builders, an episode of "12.5" becomes "0", a missing resolution gives Unknown rather than
    // R1080P, and the group type is Transfer even though the override says Translation.
    TransferProbe p(
        R"(^(?<group>\w+) (?<title>\w+) (?<episode>[\d.]+)(?: (?<resolution>\S+))?(?: (?<websource>Baha))?$)",
        R"(^(?<title>\w+) (?<start>\d+)-(?<end>\d+)$)");
    struct Case {
        const char* title;
        Expected expected;
    };
    const std::vector<Case> cases = {
        {"Other Show 05 1080P Baha",
         {.MediaType = EnumMediaType::SingleEpisode,
          .Title = "Show",
          .Episode = "5",
          .Group = "Relay",
          .GroupType = EnumGroupType::Transfer,
          .Resolution = EnumResolution::R1080P,
          .WebSource = "Baha",
          .ColorBitDepth = -1}},
        {"Other Show 12.5", {.Episode = "0", .Resolution = EnumResolution::Unknown, .WebSource = ""}},
        {"Other Show 3 1920x1080", {.Episode = "3", .Resolution = EnumResolution::R1080P}},
        {"Show 01-13",
         {.MediaType = EnumMediaType::MultipleEpisode,
          .Episode = "-",
          .StartEpisode = 1,
          .EndEpisode = 13,
          .Group = "Relay",
          .GroupType = EnumGroupType::Transfer,
          .Resolution = EnumResolution::Unknown,
          .ColorBitDepth = -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        auto r = MatchWith(p, c.title);
        ASSERT_TRUE(r);
        ExpectResult(*r, c.expected);
    }
}

TEST(BaseParser, EachBuilderReportsTheResolutionFailureBeforeTheColourDepthOne) {
    const std::string single = R"(^s (?<resolution>\S+) (?<rate>\S+)$)";
    const std::string multiple = R"(^m (?<resolution>\S+) (?<rate>\S+)$)";
    ProbeParser shared({single}, {multiple});
    TransferProbe transfer(single, multiple);  // overrides ParseColorBitDepth, which its builders skip
    struct Case {
        const char* title;
        const char* failing;  // the text named by the failure
    };
    // Full-width digits are not ASCII digits. When both fields are bad, the resolution text is the
    // one named; when the resolution is ASCII, the rate text is named.
    const std::vector<Case> cases = {
        {"s \uFF11\uFF10\uFF18\uFF10p \uFF18", "\uFF11\uFF10\uFF18\uFF10"},
        {"m \uFF11\uFF10\uFF18\uFF10p \uFF18", "\uFF11\uFF10\uFF18\uFF10"},
        {"s \uFF11\uFF19\uFF12\uFF10x\uFF11\uFF10\uFF18\uFF10 \uFF18", "\uFF11\uFF10\uFF18\uFF10"},  // height first
        {"s 1080p \uFF18", "\uFF18"},
        {"m 1080p \uFF18", "\uFF18"},
    };
    // Both kinds of builders run the same cases, so the transfer builders must still read the rate
    // text even though they skip the colour-depth override.
    for (const BaseParser* parser :
         {static_cast<const BaseParser*>(&shared), static_cast<const BaseParser*>(&transfer)}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.title) + " / " + S(parser->GroupName()));
            EXPECT_EQ(FailureMessage<FormatError>([&] { return parser->TryMatch(U(c.title)); }),
                      std::string("The input string '") + c.failing + "' was not in a correct format.");
        }
    }
}
