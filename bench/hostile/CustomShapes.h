#pragma once

// The custom section: patterns that a custom parser could bring, each with a title made to work it
// hard, timed through a one-pattern parser and alone per unit of charge against the reference;
// and texts that make building a custom pattern long.
#include "hostile/Measure.h"
#include "hostile/Ranking.h"

namespace Orvane::Kestrin::Bench::Hostile {

// A custom pattern and the title it is timed on.
struct CustomShape {
    const char* name;
    std::u16string pattern;
    std::function<std::u16string()> title;
};

// The shape "reference" comes first: the others' time per unit of charge is compared with its.
const std::vector<CustomShape>& CustomShapes();

// Texts that make building a custom pattern long, at the longest text read: nesting after a
// run (whose proof reads ahead), wrappers around a long body at every level, pieces the
// translation expands, runs in many alternatives before a long tail. Each is built, or refused,
// with its first metered match (which makes the machine code).
struct BuildShape {
    const char* name;
    std::u16string text;
};

std::vector<BuildShape> BuildShapes();

// The custom section; the sweep runs between the custom patterns and the building of patterns
// where `sweep` is given.
void RunCustom(const std::vector<std::string>& filter, bool isolate, double timeout, const SweepOptions* sweep);

}  // namespace Orvane::Kestrin::Bench::Hostile
