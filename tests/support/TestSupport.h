#pragma once

#include <gtest/gtest.h>

#include <exception>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "OnePatternParser.h"
#include "core/BaseParser.h"
#include "core/Kestrin.h"
#include "core/Text.h"
#include "core/parsers/BuiltinParsers.h"
#include "models/ParseResult.h"

namespace KestrinTest {

using namespace Orvane::Kestrin;
using namespace Orvane::Kestrin::Models;
using namespace Orvane::Kestrin::Models::Enums;

inline std::u16string U(std::string_view utf8) {
    return Text::FromUtf8(utf8);
}
inline std::string S(std::u16string_view text) {
    return Text::ToUtf8(text);
}

// One facade with the built-in parsers, shared by the tests of a binary.
inline const Kestrin& Facade() {
    static const Kestrin facade;
    return facade;
}

// The fields a test cares about; unset fields are not checked.
struct Expected {
    std::optional<EnumMediaType> MediaType{};
    std::optional<std::string> Title{};
    std::optional<std::string> Episode{};  // as written ("12.50"); "-" for absent
    std::optional<int32_t> Version{};
    std::optional<int32_t> StartEpisode{};  // INT32_MIN for absent
    std::optional<int32_t> EndEpisode{};    // INT32_MIN for absent
    std::optional<std::string> Group{};
    std::optional<EnumGroupType> GroupType{};
    std::optional<EnumLanguage> Language{};
    std::optional<EnumSubtitleType> SubtitleType{};
    std::optional<EnumResolution> Resolution{};
    std::optional<std::string> Source{};
    std::optional<std::string> WebSource{};
    std::optional<std::string> VideoCodec{};
    std::optional<std::string> AudioCodec{};
    std::optional<int32_t> ColorBitDepth{};
    std::optional<std::string> OriginTitle{};
};

constexpr int32_t kAbsent = INT32_MIN;

// Every field of a result as one text, for messages and for comparing answers; `titles` false
// leaves out the title texts (OriginTitle, Title, Titles).
inline std::string Describe(const ParseResult& r, bool titles = true) {
    std::string s;
    auto add = [&](const char* name, const std::string& value) {
        s += name;
        s += '=';
        s += value;
        s += ' ';
    };
    auto number = [](auto v) { return std::to_string(static_cast<long long>(v)); };
    add("MediaType", number(r.MediaType));
    if (titles) {
        add("OriginTitle", S(r.OriginTitle));
        add("Title", S(r.Title));
        if (r.Titles)
            for (const auto& t : *r.Titles) add("Titles", S(t.Value) + "@" + S(t.Language));
    }
    add("Episode", r.Episode ? r.Episode->ToString() : "-");
    add("Version", number(r.Version));
    add("Start", r.StartEpisode ? number(*r.StartEpisode) : "-");
    add("End", r.EndEpisode ? number(*r.EndEpisode) : "-");
    add("Group", S(r.Group));
    add("GroupType", number(r.GroupType));
    add("Language", number(r.Language));
    add("SubtitleType", number(r.SubtitleType));
    add("Resolution", number(r.Resolution));
    add("Source", S(r.Source));
    add("WebSource", S(r.WebSource));
    add("VideoCodec", S(r.VideoCodec));
    add("AudioCodec", S(r.AudioCodec));
    add("ColorBitDepth", number(r.ColorBitDepth));
    return s;
}

inline void ExpectResult(const ParseResult& r, const Expected& e) {
    SCOPED_TRACE(Describe(r));
    if (e.MediaType) {
        EXPECT_EQ(r.MediaType, *e.MediaType);
    }
    if (e.Title) {
        EXPECT_EQ(S(r.Title), *e.Title);
    }
    if (e.Episode) {
        EXPECT_EQ(r.Episode ? r.Episode->ToString() : "-", *e.Episode);
    }
    if (e.Version) {
        EXPECT_EQ(r.Version, *e.Version);
    }
    if (e.StartEpisode) {
        EXPECT_EQ(r.StartEpisode.value_or(kAbsent), *e.StartEpisode);
    }
    if (e.EndEpisode) {
        EXPECT_EQ(r.EndEpisode.value_or(kAbsent), *e.EndEpisode);
    }
    if (e.Group) {
        EXPECT_EQ(S(r.Group), *e.Group);
    }
    if (e.GroupType) {
        EXPECT_EQ(r.GroupType, *e.GroupType);
    }
    if (e.Language) {
        EXPECT_EQ(r.Language, *e.Language);
    }
    if (e.SubtitleType) {
        EXPECT_EQ(r.SubtitleType, *e.SubtitleType);
    }
    if (e.Resolution) {
        EXPECT_EQ(r.Resolution, *e.Resolution);
    }
    if (e.Source) {
        EXPECT_EQ(S(r.Source), *e.Source);
    }
    if (e.WebSource) {
        EXPECT_EQ(S(r.WebSource), *e.WebSource);
    }
    if (e.VideoCodec) {
        EXPECT_EQ(S(r.VideoCodec), *e.VideoCodec);
    }
    if (e.AudioCodec) {
        EXPECT_EQ(S(r.AudioCodec), *e.AudioCodec);
    }
    if (e.ColorBitDepth) {
        EXPECT_EQ(r.ColorBitDepth, *e.ColorBitDepth);
    }
    if (e.OriginTitle) {
        EXPECT_EQ(S(r.OriginTitle), *e.OriginTitle);
    }
}

// Parses through the built-in facade and checks the result.
inline void ExpectParse(std::string_view title, const Expected& e) {
    SCOPED_TRACE(std::string(title));
    auto r = Facade().Parse(U(title));
    ASSERT_NE(r, nullptr) << "no parser recognised the title";
    ExpectResult(*r, e);
}

// A title and the fields it should parse to.
struct Case {
    std::string Title;
    Expected Want;
};

// Parses each case through the built-in facade and checks its result.
inline void ExpectCases(const std::vector<Case>& cases) {
    for (const auto& c : cases) ExpectParse(c.Title, c.Want);
}

// Runs `action` and returns the message of the `Error` it throws. Another exception, or none,
// gives a description in parentheses that no expected message equals, so
// `EXPECT_EQ(FailureMessage<FormatError>([&] { return ...; }), "...")` reports what happened.
template <typename Error, typename Action>
std::string FailureMessage(Action&& action) {
    try {
        action();
    } catch (const Error& e) {
        return e.what();
    } catch (const std::exception& e) {
        return std::string("(another failure: ") + e.what() + ")";
    }
    return "(no failure)";
}

// Parsing the title through the built-in facade throws `Error` (one of core/Errors.h) with
// exactly `message`.
template <typename Error>
void ExpectFailure(std::string_view title, std::string_view message) {
    EXPECT_EQ(FailureMessage<Error>([&] { return Facade().Parse(U(title)); }), message) << title;
}

// A parser of the built-in list (core/parsers/BuiltinParsers.h): its class name and the
// parser object the facade uses, in priority order.
struct BuiltinParser {
    std::string_view ClassName;
    const Core::BaseParser* Parser;
};

inline void PrintTo(const BuiltinParser& builtin, std::ostream* out) {
    *out << builtin.ClassName;
}

inline const std::vector<BuiltinParser>& BuiltinParsers() {
    static const std::vector<BuiltinParser> list = [] {
        const std::vector<std::string_view> names = {
#define KESTRIN_PARSER_NAME(Name) #Name,
            KESTRIN_BUILTIN_PARSERS(KESTRIN_PARSER_NAME)
#undef KESTRIN_PARSER_NAME
        };
        std::vector<BuiltinParser> out;
        for (size_t i = 0; i < names.size(); ++i) out.push_back({names[i], Kestrin::DefaultParsers().at(i).get()});
        return out;
    }();
    return list;
}

// The parser that a built-in factory makes (e.g. `Core::Parsers::MakeDmgParser` from
// core/parsers/BuiltinParsers.h), outside the facade: one object per factory, built on first use.
template <auto Make>
const Core::BaseParser& ParserAlone() {
    static const auto parser = Make();
    return *parser;
}

// Whether the parser that `Make` makes recognises the title when asked on its own, whatever the
// parsers ahead of it in the facade do with the title.
template <auto Make>
bool RecognisedBy(std::string_view title) {
    return ParserAlone<Make>().TryMatch(U(title)).second;
}

// The title is recognised by no parser at all.
inline void ExpectNoResult(std::string_view title) {
    auto r = Facade().Parse(U(title));
    EXPECT_EQ(r, nullptr) << title << " gave " << (r ? Describe(*r) : "");
}

// The title is recognised by a parser whose Group is not `group` (it went to another parser
// or to none).
inline void ExpectNotGroup(std::string_view title, std::string_view group) {
    auto r = Facade().Parse(U(title));
    if (r) {
        EXPECT_NE(S(r->Group), group) << title << " gave " << Describe(*r);
    }
}

}  // namespace KestrinTest
