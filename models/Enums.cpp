/*
 * Maps each resolution class to its display text.
 */
#include "models/Enums.h"

namespace Orvane::Kestrin::Models::Enums {

std::string_view Description(EnumResolution resolution) {
    switch (resolution) {
        case EnumResolution::R480P:
            return "Standard Definition (480p)";
        case EnumResolution::R720P:
            return "HD (720p)";
        case EnumResolution::R1080P:
            return "Full HD (1080p)";
        case EnumResolution::R2K:
            return "2K (2048\u00D71080+)";
        case EnumResolution::R4K:
            return "4K (2160p or above)";
        case EnumResolution::Unknown:
            return "Unknown / Custom";
    }
    // Reached only for a value outside the enumerators, such as one cast from an int; it gets the
    // Unknown text.
    return "Unknown / Custom";
}

}  // namespace Orvane::Kestrin::Models::Enums
