#pragma once

// The titles the speed benchmarks run over: the release-title corpus when it is present
// beside the project, else the sample titles of the bench data folder.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/Errors.h"
#include "core/Kestrin.h"
#include "core/Text.h"
#include "support/TitleFiles.h"

namespace Orvane::Kestrin::Bench {

struct TitleSet {
    std::string source;  // the file or folder the titles were read from
    std::vector<std::u16string> titles;
    std::vector<std::string> utf8;  // the same titles as UTF-8, for the C interface
};

inline const TitleSet& CorpusTitles() {
    static const TitleSet set = [] {
        TitleSet out;
        const std::filesystem::path corpus = KESTRIN_BENCH_CORPUS;
        if (std::filesystem::is_regular_file(corpus)) {
            out.source = corpus.string();
            out.titles = TitleFiles::ReadFile(corpus);
        } else {
            out.source = KESTRIN_BENCH_DATA;
            out.titles = TitleFiles::ReadFolder(KESTRIN_BENCH_DATA);
        }
        out.utf8.reserve(out.titles.size());
        for (const auto& title : out.titles) out.utf8.push_back(Text::ToUtf8(title));
        return out;
    }();
    return set;
}

// The corpus titles sorted by what the built-in parsers make of them. A recognised title
// carries the index of its winner: the first parser of the default list whose TryMatch
// answers, which is the parser whose result Kestrin::Parse returns. Titles on which a parser
// fails are kept apart, so that no timed loop has to expect a failure.
struct Classified {
    std::vector<std::u16string_view> recognised;
    std::vector<size_t> winner;
    std::vector<std::u16string_view> unrecognised;
    size_t failing = 0;
};

inline const Classified& CorpusByWinner() {
    static const Classified classified = [] {
        Classified out;
        const auto& parsers = Kestrin::DefaultParsers();
        for (const auto& title : CorpusTitles().titles) {
            try {
                std::optional<size_t> found;
                for (size_t i = 0; i < parsers.size() && !found; ++i)
                    if (parsers[i]->TryMatch(title).second) found = i;
                if (found) {
                    out.recognised.push_back(title);
                    out.winner.push_back(*found);
                } else {
                    out.unrecognised.push_back(title);
                }
            } catch (const KestrinError&) {
                ++out.failing;
            }
        }
        return out;
    }();
    return classified;
}

}  // namespace Orvane::Kestrin::Bench
