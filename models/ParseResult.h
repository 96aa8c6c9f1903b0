#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "models/Decimal.h"
#include "models/Enums.h"

namespace Orvane::Kestrin::Models {

// One title in one language, with its language tag ("zh-Hans", "ja", "en", ...).
struct LocalizedTitle {
    std::u16string Value;
    std::u16string Language;
};

// What one recognised release title says. The members are declared in reply order.
// A result builder fills the record; afterwards the matching routine sets OriginTitle and
// may rewrite Group, and the facade may replace Title. Library code assigns the other
// members only while building the record.
struct ParseResult {
    Enums::EnumMediaType MediaType = Enums::EnumMediaType::SingleEpisode;
    std::u16string OriginTitle;
    std::u16string Title;
    std::optional<std::vector<LocalizedTitle>> Titles;
    std::optional<Decimal> Episode;
    int32_t Version = 1;
    std::optional<int32_t> StartEpisode;
    std::optional<int32_t> EndEpisode;
    std::u16string Group;
    Enums::EnumGroupType GroupType = Enums::EnumGroupType::Translation;
    Enums::EnumLanguage Language = Enums::EnumLanguage::JpSc;
    Enums::EnumSubtitleType SubtitleType = Enums::EnumSubtitleType::Embedded;
    Enums::EnumResolution Resolution = Enums::EnumResolution::R480P;
    std::u16string Source = u"WebRip";
    std::u16string WebSource;
    std::u16string VideoCodec;
    std::u16string AudioCodec;
    int32_t ColorBitDepth = 0;
};

}  // namespace Orvane::Kestrin::Models
