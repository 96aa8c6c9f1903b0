#pragma once

#include <cstdint>
#include <string_view>

namespace Orvane::Kestrin::Models::Enums {

enum class EnumMediaType : int32_t { SingleEpisode = 0, MultipleEpisode = 1, Movie = 2, Ova = 3 };

enum class EnumGroupType : int32_t { Translation = 0, Transfer = 1, Compression = 2 };

// Sc: simplified Chinese, Tc: traditional Chinese, Jp: Japanese, Eng: English subtitles.
enum class EnumLanguage : int32_t {
    JpSc = 0,
    ScTc = 1,
    JpScTc = 2,
    Sc = 3,
    JpTc = 4,
    Tc = 5,
    Jp = 6,
    None = 7,
    Eng = 8,
    EngSc = 9,
    EngTc = 10,
    EngScTc = 11,
};

enum class EnumSubtitleType : int32_t { Embedded = 0, Muxed = 1, External = 2, None = 3 };

enum class EnumResolution : int32_t {
    R480P = 0,
    R720P = 1,
    R1080P = 2,
    R2K = 3,
    R4K = 4,
    Unknown = 5,
};

// Display description of a resolution class (UTF-8). No reply carries it.
std::string_view Description(EnumResolution resolution);

}  // namespace Orvane::Kestrin::Models::Enums
