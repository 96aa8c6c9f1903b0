#pragma once

#include <string>
#include <string_view>

#include "models/Enums.h"

namespace Orvane::Kestrin::Patterns {
class Regex;
}

namespace Orvane::Kestrin::Utils {

class StringUtils {
public:
    // "(?<width>\d+)x(?<height>\d+)" and "(?<height>\d+)p", built once per process.
    static const Patterns::Regex& WidthHeightRegex();
    static const Patterns::Regex& HeightRegex();

    // Maps a resolution text ("1080p", "1920x1080") to its class. Throws FormatError or
    // OverflowError when a captured height or width is not a 32-bit integer of ASCII digits.
    static Models::Enums::EnumResolution ResolutionStr2Enum(std::u16string_view text);

    // Chinese script conversion of a title (traditional to simplified and back).
    static std::u16string ConvertToSimplified(std::u16string_view text);
    static std::u16string ConvertToTraditional(std::u16string_view text);
};

}  // namespace Orvane::Kestrin::Utils
