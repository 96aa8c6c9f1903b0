// The guide to custom parsers (docs/custom-parsers.md) as a program of its own, built against an
// installed package by CheckInstallCore.cmake: GuideCode.inc holds the guide's code at file scope
// (the names in scope, the parser, the facade) and GuideParse.inc its parse, both copied from
// the guide as they stand. The program runs the parse as a test, then asks the facade every
// title that the guide gives an answer for and checks the answer against the guide's text.
//
//   guide <docs/custom-parsers.md>

// clang-format off
// The guide's code, with the two headers it is written for and nothing before them.
#include "core/BaseParser.h"
#include "core/Kestrin.h"
#include "GuideCode.inc"
// clang-format on

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/Errors.h"

TEST(InstalledGuide, TheParseOfTheGuide) {
#include "GuideParse.inc"
}

namespace {

std::string Utf8(std::u16string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += {char(0xC0 | c >> 6), char(0x80 | (c & 0x3F))};
        } else if (c < 0x10000) {
            out += {char(0xE0 | c >> 12), char(0x80 | (c >> 6 & 0x3F)), char(0x80 | (c & 0x3F))};
        } else {
            out += {char(0xF0 | c >> 18), char(0x80 | (c >> 12 & 0x3F)), char(0x80 | (c >> 6 & 0x3F)),
                    char(0x80 | (c & 0x3F))};
        }
    }
    return out;
}

std::u16string Utf16(std::string_view text) {
    std::u16string out;
    for (size_t i = 0; i < text.size();) {
        const unsigned char lead = text[i];
        const int more = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
        char32_t c = more == 0 ? lead : lead & (0x3F >> more);
        for (int k = 1; k <= more && i + k < text.size(); ++k) c = c << 6 | (text[i + k] & 0x3F);
        i += more + 1;
        if (c >= 0x10000) {
            out += char16_t(0xD800 + ((c - 0x10000) >> 10));
            out += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += char16_t(c);
        }
    }
    return out;
}

const char* Name(EnumMediaType value) {
    static const char* const names[] = {"SingleEpisode", "MultipleEpisode", "Movie", "Ova"};
    return names[int(value)];
}
const char* Name(EnumLanguage value) {
    static const char* const names[] = {"JpSc", "ScTc", "JpScTc", "Sc",    "JpTc",  "Tc",
                                        "Jp",   "None", "Eng",    "EngSc", "EngTc", "EngScTc"};
    return names[int(value)];
}
const char* Name(EnumSubtitleType value) {
    static const char* const names[] = {"Embedded", "Muxed", "External", "None"};
    return names[int(value)];
}
const char* Name(EnumResolution value) {
    static const char* const names[] = {"R480P", "R720P", "R1080P", "R2K", "R4K", "Unknown"};
    return names[int(value)];
}

// A result as a row of the guide's table of answers.
std::string Row(const std::string& title, const ParseResult& r) {
    auto cell = [](const std::string& text) { return text.empty() ? std::string("(empty)") : text; };
    std::ostringstream row;
    row << "| `" << title << "` | " << Name(r.MediaType) << " | " << Utf8(r.Title) << " | "
        << (r.Episode ? r.Episode->ToString() : "absent") << " | " << r.Version << " | "
        << (r.StartEpisode && r.EndEpisode ? std::to_string(*r.StartEpisode) + "\u2013" + std::to_string(*r.EndEpisode)
                                           : std::string("absent"))
        << " | " << Utf8(r.Group) << " | " << Name(r.Language) << " | " << Name(r.SubtitleType) << " | "
        << Name(r.Resolution) << " | " << cell(Utf8(r.Source)) << " | " << cell(Utf8(r.VideoCodec)) << " | "
        << cell(Utf8(r.AudioCodec)) << " | " << r.ColorBitDepth << " |";
    return row.str();
}

// The facade's answer to the title: its row, "no result", or the error's kind and message.
std::string Answer(const std::string& title) {
    try {
        const std::unique_ptr<ParseResult> result = WithHarborSub().Parse(Utf16(title));
        if (!result) return "no result";
        if (result->GroupType != EnumGroupType::Translation || !result->WebSource.empty() ||
            Utf8(result->OriginTitle) != title) {
            return "GroupType, WebSource or OriginTitle unlike the guide's: " + Row(title, *result);
        }
        return Row(title, *result);
    } catch (const OverflowError& e) {
        return std::string("OverflowError \"") + e.what() + "\"";
    } catch (const KestrinError& e) {
        return std::string("another error: ") + e.what();
    }
}

// The texts between backticks in `line`.
std::vector<std::string> Quoted(const std::string& line) {
    std::vector<std::string> texts;
    for (size_t at = line.find('`'); at != std::string::npos; at = line.find('`', at + 1)) {
        const size_t end = line.find('`', at + 1);
        if (end == std::string::npos) break;
        texts.push_back(line.substr(at + 1, end - at - 1));
        at = end;
    }
    return texts;
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    int failures = RUN_ALL_TESTS() == 0 ? 0 : 1;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <custom-parsers.md>\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string guide = text.str();

    // Each title of the guide with the answer the guide gives for it.
    std::vector<std::pair<std::string, std::string>> answers;
    std::istringstream lines(guide.substr(guide.find("### The answers")));
    std::string line, paragraph, overflow;
    while (std::getline(lines, line) && line.rfind("## ", 0) != 0) {
        if (line.rfind("| `", 0) == 0) answers.emplace_back(Quoted(line).at(0), line);
        if (line.rfind("And no result for ", 0) == 0 || !paragraph.empty()) paragraph += line + " ";
        if (line.empty() && !paragraph.empty()) {
            for (const std::string& title : Quoted(paragraph)) answers.emplace_back(title, "no result");
            paragraph.clear();
        }
    }
    // The reading of `resolution`: a number past 32 bits fails the parse, in either form.
    std::istringstream table(guide);
    while (std::getline(table, line)) {
        if (line.rfind("| `resolution` |", 0) == 0) {
            const size_t at = line.find("`OverflowError` \"");
            if (at != std::string::npos) overflow = line.substr(at + 16, line.find('"', at + 17) - at - 15);
        }
    }
    if (answers.empty() || overflow.empty()) {
        std::fprintf(stderr, "the guide's answers are not where they were looked for\n");
        return 1;
    }
    for (const char* form : {"99999999999p", "1920x99999999999", "99999999999x1080"}) {
        answers.emplace_back(std::string("[HarborSub] Sky Lantern - 12 [WebRip ") + form + " HEVC AAC][简繁内封]",
                             "OverflowError " + overflow);
    }

    for (const auto& [title, expected] : answers) {
        const std::string answer = Answer(title);
        std::printf("%s\n", answer.c_str());
        if (answer != expected) {
            std::fprintf(stderr, "%s\n  answered: %s\n  the guide: %s\n", title.c_str(), answer.c_str(),
                         expected.c_str());
            failures = 1;
        }
    }
    return failures;
}
