#pragma once

// The hostile titles built from real ones: one real title of each group with text of a shape
// inserted until the title has the asked length, the costliest text and place found per pattern,
// and the summary of the worst times per length and shape.
#include "hostile/Measure.h"

namespace Orvane::Kestrin::Bench::Hostile {

// One real title of a group, with the places the shapes are inserted at.
struct GroupTitle {
    std::string stem;  // the data file's name without extension
    std::u16string title;
    std::u16string tag;    // from the start to the first closing bracket, inclusive
    std::u16string words;  // the first run of ordinary words after the tag
    size_t wordsAt = 0;    // where those words start
};

// Where a shape's text goes.
enum class Place { AfterTag, RightAfterTag, AtWords, InEpisode };

struct Shape {
    const char* name;
    const char* description;
    std::function<std::u16string(const GroupTitle&)> unit;  // the text repeated to fill the title
    Place place = Place::AfterTag;
};

GroupTitle Describe(std::string stem, std::u16string title);

const std::vector<Shape>& Shapes();

// The title `t` with `unit` repeated at `at` until it holds `length` code units.
std::optional<std::u16string> Inserted(const std::u16string& t, size_t at, std::u16string unit, size_t length);

// The title of `length` code units: the real title with the shape's text inserted.
std::optional<std::u16string> Hostile(const GroupTitle& group, const Shape& shape, size_t offset, size_t length);

// The costliest title the search found for one pattern: its text inserted into the real title of
// the pattern's group at one place.
struct Searched {
    std::string label;  // the group's stem, the pattern's list and index
    const GroupTitle* group;
    size_t at;
    std::u16string unit;
    uint64_t work;  // what the pattern alone was charged at the search length
};

// For every pattern of the parser that reads each group's title, the candidate text and place
// that cost it the most at `length` units.
std::vector<Searched> SearchPerPattern(const Kestrin& facade, const std::vector<GroupTitle>& groups, size_t length);

struct Row {
    size_t length;
    std::string shape;
    std::string group;
    Measurement m;
};

void PrintSummary(const std::vector<Row>& rows, const std::vector<size_t>& lengths);

}  // namespace Orvane::Kestrin::Bench::Hostile
