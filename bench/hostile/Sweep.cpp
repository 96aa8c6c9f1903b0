#include "hostile/Sweep.h"

#include "hostile/ParseSweep.h"

namespace Orvane::Kestrin::Bench::Hostile {

const std::vector<SweepTitle>& SweepTitles() {
    static const std::vector<SweepTitle> titles = {
        {"a", u"a"},
        {"han", u"\u4E2D"},
        {"kelvin", u"\u212A"},
        {"ideographic-space", u"\u3000"},
        {"spaces", u" "},
        {"words", u"aaak "},
        {"han-ideographic", u"\u4E2D\u4E2D\u4E2D\u3000"},
        {"k-kelvin", u"k\u212A"},
        {"mixed", u"a\u4E2Dk\u3000\u212A "},
    };
    return titles;
}

const std::vector<MixedTitle>& MixedTitles() {
    static const std::vector<MixedTitle> titles = {
        {"a|han", u"a\u4E2D", 4},      {"a|han:1/8", u"a\u4E2D", 1},      {"han|a:1/8", u"\u4E2Da", 1},
        {"k|kelvin", u"k\u212A", 4},   {"k|kelvin:1/8", u"k\u212A", 1},   {"kelvin|k:1/8", u"\u212Ak", 1},
        {"_|han", u"_\u4E2D", 4},      {"_|han:1/8", u"_\u4E2D", 1},      {"han|_:1/8", u"\u4E2D_", 1},
        {"space|ideo", u" \u3000", 4}, {"space|ideo:1/8", u" \u3000", 1}, {"ideo|space:1/8", u"\u3000 ", 1},
    };
    return titles;
}

std::vector<SweepCase> FixedSweepCases() {
    return {
        {"fixed", "han", u"\\S*(?:" + Alternatives(Times(u"\\S", 16) + u"\\s", 20) + u")",
         Repeat(u"\u4E2D", kSweepLength)},
        {"fixed", "kelvin", u"(?:k*(?:" + Alternatives(Times(u"k", 44) + u"\\W", 50) + u"))+",
         Repeat(u"\u212A", kSweepLength)},
        {"fixed", "han", u"\\S*" + Times(u"\\S", 17) + u"!", Repeat(u"\u4E2D", kSweepLength)},
    };
}

namespace {

// A random case: one in five a pattern of the engine tests' generator, on a title of its own
// texts or of one kind; the others a scan that gives back before runs of weighted pieces
// (PatternMaker::GivingBack), made for a title of one kind.
SweepCase RandomSweepCase(PatternMaker& maker, std::mt19937& pick) {
    const auto& titles = SweepTitles();
    if (pick() % 5 == 0) {
        const Piece pattern = maker.Pattern();
        if (pick() % 2 == 0) return {"engine", "own", pattern.text, maker.Filling(pattern, kSweepLength)};
        const SweepTitle& title = titles[pick() % titles.size()];
        return {"engine", title.name, pattern.text, Repeat(title.unit, kSweepLength)};
    }
    const SweepTitle& title = titles[pick() % titles.size()];
    return {"giving-back", title.name, maker.GivingBack(title.unit).text, Repeat(title.unit, kSweepLength)};
}

// A mixed case: a scan that gives back before runs of tests of classes with members on both sides
// of U+0100 (PatternMaker::MixedGivingBack), on a title of one mixed kind drawn from the case's
// own seed.
SweepCase MixedSweepCase(PatternMaker& maker, std::mt19937& pick) {
    const MixedTitle& title = MixedTitles()[pick() % MixedTitles().size()];
    return {"mixed", title.name, maker.MixedGivingBack(title.units).text,
            RandomMix(title.units, title.eighths, kSweepLength, pick())};
}

// What the seed of the mixed cases' generators differs from the sweep's seed by.
constexpr uint32_t kMixedSeedFlip = 0x9E3779B9;

}  // namespace

void RunSweep(const SweepOptions& options, bool isolate, double reference, Notes& notes) {
    SweepRun run(options, isolate, reference, notes);
    run.TimeReference();
    std::printf(
        "\n==== Sweep: %zu fixed, %zu random and %zu mixed patterns (seed %u), each run alone with Regex::Find in "
        "a metered session on a %zu-unit title (CPU times) ====\n",
        FixedSweepCases().size(), options.count, options.mixed, options.seed, kSweepLength);
    std::printf("reference (\\w+! on %zu a): %.3f ns per unit of charge so far\n", kSweepLength, run.Reference());

    std::vector<SweepCase> cases = FixedSweepCases();
    PatternMaker maker(options.seed);
    std::mt19937 pick(options.seed);
    for (size_t k = 0; k < options.count; ++k) cases.push_back(RandomSweepCase(maker, pick));
    // The mixed cases draw from generators of their own, so that the other cases of a seed stay
    // what they were before there were mixed ones.
    PatternMaker mixedMaker(options.seed ^ kMixedSeedFlip);
    std::mt19937 mixedPick(options.seed ^ kMixedSeedFlip);
    for (size_t k = 0; k < options.mixed; ++k) cases.push_back(MixedSweepCase(mixedMaker, mixedPick));

    RankCases(run, {"Sweep", "find", "match", "none", {"fixed", "engine", "giving-back", "mixed"}}, cases,
              [&](size_t k) {
                  auto pattern = std::make_shared<const Regex>(cases[k].pattern);
                  WarmMetered(*pattern);
                  const std::u16string* title = &cases[k].title;
                  return std::function<Measurement()>([pattern, title] { return ChargeTimed(*pattern, *title); });
              });
    if (options.parses + options.builders > 0) RunParseSweep(run);
}

}  // namespace Orvane::Kestrin::Bench::Hostile
