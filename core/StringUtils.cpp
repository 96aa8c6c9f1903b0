/*
 * Classifies resolution texts with two patterns built lazily once per process, and converts titles
 * between Chinese scripts with ICU transliterators kept one per thread and direction.
 * ResolutionStr2Enum tries the width-by-height form before the bare height form and reads the
 * captures with the strict integer reader. Both conversions go through Transliterate, which
 * creates its thread's instance on first use and then rewrites a copy of the text.
 */
#include "core/StringUtils.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <climits>
#include <memory>
#include <new>

#include "core/Errors.h"
#include "core/Numbers.h"
#include "core/patterns/Regex.h"
#include "core/patterns/Utilities.h"

namespace Orvane::Kestrin::Utils {

using Models::Enums::EnumResolution;

namespace {

// One of the shared readers' patterns, made once per process outside any parse (the first parse
// that reads a resolution, whatever its parser, is charged nothing for making it).
std::unique_ptr<const Patterns::Regex> Shared(std::u16string_view text) {
    const Patterns::Session::Outside outside;
    return std::make_unique<const Patterns::Regex>(text, Patterns::Regex::Origin::Library);
}

}  // namespace

const Patterns::Regex& StringUtils::WidthHeightRegex() {
    // Static local initialisation runs once, even when threads make their first call at the same
    // time.
    static const std::unique_ptr<const Patterns::Regex> regex = Shared(u"(?<width>\\d+)x(?<height>\\d+)");
    return *regex;
}

const Patterns::Regex& StringUtils::HeightRegex() {
    static const std::unique_ptr<const Patterns::Regex> regex = Shared(u"(?<height>\\d+)p");
    return *regex;
}

EnumResolution StringUtils::ResolutionStr2Enum(std::u16string_view text) {
    // The width-by-height form is tried first and decides alone when found. For example,
    // "1920x1080" gives R1080P and "2048x1080" gives R2K.
    if (auto m = WidthHeightRegex().Find(text)) {
        // This throws OverflowError on digits too large for 32 bits, such as a height of
        // 3000000000.
        int32_t h = Numbers::ParseInt32(m.Group(u"height").Value);
        int32_t w = Numbers::ParseInt32(m.Group(u"width").Value);
        if (h >= 2160) return EnumResolution::R4K;
        if (h >= 1080) return w >= 2048 ? EnumResolution::R2K : EnumResolution::R1080P;
        if (h >= 720) return EnumResolution::R720P;
        if (h >= 480) return EnumResolution::R480P;
        // A height under 480 is Unknown here, while the bare height form below maps anything under
        // 600 to R480P.
        return EnumResolution::Unknown;
    }
    if (auto m = HeightRegex().Find(text)) {
        int32_t h = Numbers::ParseInt32(m.Group(u"height").Value);
        // These thresholds are lower than the width-by-height ones: "1440p" gives R2K and "360p"
        // gives R480P.
        if (h >= 1800) return EnumResolution::R4K;
        if (h >= 1260) return EnumResolution::R2K;
        if (h >= 900) return EnumResolution::R1080P;
        if (h >= 600) return EnumResolution::R720P;
        return EnumResolution::R480P;
    }
    return EnumResolution::Unknown;
}

namespace {

// ICU transliterators must not be used by two threads at once, so each thread builds its
// own instance of each direction on first use and keeps it until it ends.
std::u16string Transliterate(std::u16string_view text, const char* id, std::unique_ptr<icu::Transliterator>& slot) {
    if (!slot) {
        UErrorCode status = U_ZERO_ERROR;
        slot.reset(icu::Transliterator::createInstance(icu::UnicodeString(id, -1, US_INV), UTRANS_FORWARD, status));
        // The slot is emptied on failure, so the next call on this thread tries to create the
        // transliterator again.
        if (U_FAILURE(status) || !slot) {
            slot.reset();
            // A memory failure comes out as std::bad_alloc, and any other failure as KestrinError.
            if (status == U_MEMORY_ALLOCATION_ERROR) throw std::bad_alloc();
            throw KestrinError(std::string("The script conversion ") + id + " is not available.");
        }
    }
    // Longer titles are refused before the length is narrowed to int32_t.
    if (text.size() > static_cast<size_t>(INT32_MAX / 2)) throw KestrinError("The title is too long to convert.");
    icu::UnicodeString s(reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()));
    // The UnicodeString copy is rewritten in place, and the view passed in is left as it was.
    slot->transliterate(s);
    return std::u16string(reinterpret_cast<const char16_t*>(s.getBuffer()), static_cast<size_t>(s.length()));
}

}  // namespace

std::u16string StringUtils::ConvertToSimplified(std::u16string_view text) {
    // There is one transliterator per thread for this direction, freed when the thread ends.
    // Transliterate fills it on the first call.
    thread_local std::unique_ptr<icu::Transliterator> toSimplified;
    return Transliterate(text, "Hant-Hans", toSimplified);
}

std::u16string StringUtils::ConvertToTraditional(std::u16string_view text) {
    thread_local std::unique_ptr<icu::Transliterator> toTraditional;
    return Transliterate(text, "Hans-Hant", toTraditional);
}

}  // namespace Orvane::Kestrin::Utils
