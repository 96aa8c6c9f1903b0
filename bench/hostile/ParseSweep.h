#pragma once

// The whole-parse sweep: random custom parsers of texts, and random builders (BuilderSteps.h),
// each the one parser of a facade, Kestrin::Parse timed with the charge of the whole parse.
#include "hostile/Measure.h"
#include "hostile/Ranking.h"
#include "hostile/WholeParses.h"

namespace Orvane::Kestrin::Bench::Hostile {

// The runs of one unit that fill the fields of whole-parse titles, besides the mixes of
// MixedTitles, and their names ("run:han").
const std::vector<std::pair<const char*, char16_t>>& RunUnits();

// A random whole-parse case: a parser of texts (DataParser) and a title laid out as its patterns
// read it, `[group] title - 12 [lang]` with some fields left out, of 4,096 units or a random length
// from 257, whose fields are filled with a mix of two units on both sides of U+0100 (MixedTitles)
// or a run of one unit (RunUnits). The parser has 1 to 5 patterns (episodes or batches) that read
// the layout, now and then with a field of their own left out or added; 0 to 3 exclusions; often
// group-name rules, up to 40 (see the lists of ParseSweep.cpp, and patterns of the engine tests' generator),
// with replacements of up to 200 units; and often keywords, up to 5,000, now and then a few long
// ones that the language text almost holds.
std::pair<SweepCase, ParserData> RandomParseCase(PatternMaker& maker, std::mt19937& pick);

// The whole-parse sweep: `parses` random cases (RandomParseCase), then `builders` random builder
// cases (RandomBuilderCase), each from generators of their own, so that the other cases of a seed
// stay what they were; each parser's facade is built outside the timing (DataFacade,
// BuilderFacade), then Kestrin::Parse is timed with the charge of the whole parse. After the
// summary, the parsers of the five worst ratios are listed whole, with their builders' steps.
void RunParseSweep(SweepRun& run);

}  // namespace Orvane::Kestrin::Bench::Hostile
