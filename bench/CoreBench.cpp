// Cost of the parsing core: the facade's Parse over the corpus and over its recognised and
// unrecognised titles, the cost of running only the parser that wins each title, the look
// for a pattern's hint in texts of different scripts, and a custom parser's cost on short
// titles.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchReport.h"
#include "bench/BenchTitles.h"
#include "core/Kestrin.h"
#include "core/parsers/BuiltinParsers.h"
#include "core/patterns/Regex.h"
#include "core/patterns/Utilities.h"
#include "support/TitleFiles.h"

using Orvane::Kestrin::Kestrin;
using Orvane::Kestrin::Bench::Classified;
using Orvane::Kestrin::Bench::CorpusByWinner;
using Orvane::Kestrin::Bench::CorpusTitles;
using Orvane::Kestrin::Bench::ReportPerTitle;
using Orvane::Kestrin::Patterns::Regex;

namespace {

// Parses every title of the list once per iteration, with the built-in parsers or the facade
// given.
template <typename Titles>
void ParseAll(benchmark::State& state, const Titles& titles, const Kestrin& facade = Kestrin()) {
    if (titles.empty()) {
        state.SkipWithError("no titles");
        return;
    }
    size_t recognised = 0;
    for (const auto& title : titles) recognised += facade.Parse(title) != nullptr;
    for (auto _ : state) {
        for (const auto& title : titles) {
            auto result = facade.Parse(title);
            benchmark::DoNotOptimize(result);
        }
    }
    ReportPerTitle(state, titles.size(), recognised);
}

// Later facades share the built-in parsers; building the parser objects again still compiles
// each parser's own patterns.
void BM_BuildParserObjects(benchmark::State& state) {
    for (auto _ : state) {
        auto parsers = Orvane::Kestrin::Core::Parsers::CreateBuiltinParsers();
        benchmark::DoNotOptimize(parsers);
    }
}

void BM_KestrinParse(benchmark::State& state) {
    const Classified& corpus = CorpusByWinner();
    if (corpus.failing) {
        state.SkipWithError("a corpus title fails to parse");
        return;
    }
    ParseAll(state, CorpusTitles().titles);
}

void BM_KestrinParseRecognised(benchmark::State& state) {
    ParseAll(state, CorpusByWinner().recognised);
}

void BM_KestrinParseUnrecognised(benchmark::State& state) {
    ParseAll(state, CorpusByWinner().unrecognised);
}

// Only the winning parser's TryMatch on each recognised title: what a parse would cost if
// the facade knew the winner in advance.
void BM_WinnerTryMatch(benchmark::State& state) {
    const Classified& corpus = CorpusByWinner();
    if (corpus.recognised.empty()) {
        state.SkipWithError("no recognised titles");
        return;
    }
    const auto& parsers = Kestrin::DefaultParsers();
    for (auto _ : state) {
        for (size_t i = 0; i < corpus.recognised.size(); ++i) {
            auto result = parsers[corpus.winner[i]]->TryMatch(corpus.recognised[i]);
            benchmark::DoNotOptimize(result);
        }
    }
    ReportPerTitle(state, corpus.recognised.size(), corpus.recognised.size());
}

// A pattern without a selective text looks for its hint (here the letter p) in a short text
// before the engine runs. None of the texts has it, so a match is that look alone, over the
// same number of code units of ASCII, Cyrillic or Greek: the look compares case keys, which
// should cost the same in every script. per_title is the time of one look.
void BM_HintPreCheck(benchmark::State& state, std::u16string_view text) {
    constexpr size_t kUnits = 58;
    std::u16string subject;
    while (subject.size() < kUnits) subject += text;
    subject.resize(kUnits);
    const Orvane::Kestrin::Patterns::Regex pattern(u"(?<height>\\d+)p",
                                                   Orvane::Kestrin::Patterns::Regex::Origin::Library);
    Orvane::Kestrin::Patterns::Session session(subject.size());
    if (pattern.IsMatch(subject, session)) {
        state.SkipWithError("the text has the hint");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(pattern.IsMatch(subject, session));
    state.counters["per_title"] =
        benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// A parser with the LoliHouse parser's patterns, built as a custom parser's (metered on every
// title) or as the library's own (unmetered on short titles), alone in a facade, over the
// group's sample titles: what a custom parser pays for the bound on ordinary short titles.
class LoliHouseCopy final : public Orvane::Kestrin::Core::BaseParser {
public:
    explicit LoliHouseCopy(Regex::Origin origin) {
        const auto original = Orvane::Kestrin::Core::Parsers::MakeLoliHouseParser();
        for (const Regex* p : original->Tables().SinglePatterns)
            owned_.push_back(std::make_unique<Regex>(p->Source(), origin));
        for (const Regex* p : original->Tables().MultiplePatterns)
            multiple_.push_back(std::make_unique<Regex>(p->Source(), origin));
        for (const auto& p : owned_) SinglePatterns.push_back(p.get());
        for (const auto& p : multiple_) MultiplePatterns.push_back(p.get());
        InitMap();
    }
    std::u16string_view GroupName() const override { return u"LoliHouse"; }
    Orvane::Kestrin::Core::EnumGroupType GroupType() const override {
        return Orvane::Kestrin::Core::EnumGroupType::Translation;
    }

private:
    std::vector<std::unique_ptr<Regex>> owned_, multiple_;
};

void BM_CustomParser(benchmark::State& state, Regex::Origin origin) {
    const auto titles = Orvane::Kestrin::TitleFiles::ReadFile(std::string(KESTRIN_BENCH_DATA) + "/lolihouse.txt");
    const Kestrin facade([&](Orvane::Kestrin::ParserOptions& o) {
        o.UseDefaultParsers = false;
        o.CustomParsers->push_back(std::make_shared<const LoliHouseCopy>(origin));
    });
    ParseAll(state, titles, facade);
}

}  // namespace

BENCHMARK_CAPTURE(BM_HintPreCheck, ascii, u"Kestrin title of a show, the twelfth one, in 1080 and AAC ");
BENCHMARK_CAPTURE(BM_HintPreCheck, cyrillic, u"Название сериала, серия двенадцатая, в хорошем качестве ");
BENCHMARK_CAPTURE(BM_HintPreCheck, greek, u"Τίτλος της σειράς, δωδέκατο επεισόδιο, σε καλή ποιότητα ");
BENCHMARK_CAPTURE(BM_CustomParser, metered, Regex::Origin::Custom);
BENCHMARK_CAPTURE(BM_CustomParser, unmetered, Regex::Origin::Library);
BENCHMARK(BM_BuildParserObjects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KestrinParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KestrinParseRecognised)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KestrinParseUnrecognised)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WinnerTryMatch)->Unit(benchmark::kMillisecond);
