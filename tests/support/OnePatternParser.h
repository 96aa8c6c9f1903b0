#pragma once

// A custom parser of one pattern, without the test framework, so that the tests and the hostile
// benchmark build it alike.
#include <string_view>

#include "core/BaseParser.h"

namespace KestrinTest {

// A custom parser that recognises a title by one pattern, its group "title" read as the title.
class OnePatternParser final : public Orvane::Kestrin::Core::BaseParser {
public:
    explicit OnePatternParser(std::u16string_view pattern) : pattern_(pattern) {
        SinglePatterns = {&pattern_};
        InitMap();
    }
    std::u16string_view GroupName() const override { return u"OnePattern"; }
    Orvane::Kestrin::Core::EnumGroupType GroupType() const override {
        return Orvane::Kestrin::Core::EnumGroupType::Translation;
    }

private:
    Orvane::Kestrin::Core::Regex pattern_;
};

}  // namespace KestrinTest
