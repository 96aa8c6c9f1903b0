#include "native/NativeJsonContext.h"

#include <unicode/utf16.h>

#include <array>
#include <charconv>
#include <cstdint>

#include "core/Text.h"

namespace Orvane::Kestrin::Native {
namespace {

using Models::LocalizedTitle;
using Models::ParseResult;

using Text::kHexDigits;

// How an ASCII code unit is written: 0 as itself, 1 as \u with four digits, any other value
// as a backslash followed by that character.
constexpr std::array<char, 128> MakeAsciiTable() {
    std::array<char, 128> table{};
    for (int c = 0; c < 0x20; ++c) table[c] = 1;
    table[0x7F] = 1;
    for (char c : {'"', '&', '\'', '+', '<', '>', '`'}) table[static_cast<unsigned char>(c)] = 1;
    table['\\'] = '\\';
    table['\b'] = 'b';
    table['\t'] = 't';
    table['\n'] = 'n';
    table['\f'] = 'f';
    table['\r'] = 'r';
    return table;
}
constexpr std::array<char, 128> kAscii = MakeAsciiTable();

void AppendInt(std::string& out, int64_t value) {
    char buffer[24];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)ec;  // a 64-bit value always fits
    out.append(buffer, end);
}

template <typename Enum>
void AppendEnum(std::string& out, Enum value) {
    AppendInt(out, static_cast<int64_t>(value));
}

}  // namespace

NativeJsonContext::NativeJsonContext() {
    static constexpr std::string_view kNames[kNameCount] = {
        "Value",   "Language",     "MediaType",  "OriginTitle", "Title",         "Titles",       "Episode",
        "Version", "StartEpisode", "EndEpisode", "Group",       "GroupType",     "SubtitleType", "Resolution",
        "Source",  "WebSource",    "VideoCodec", "AudioCodec",  "ColorBitDepth", "error",
    };
    for (int i = 0; i < kNameCount; ++i) {
        // The names are plain ASCII letters: they need no escapes.
        names_[i].reserve(kNames[i].size() + 3);
        names_[i].push_back('"');
        names_[i].append(kNames[i]);
        names_[i].append("\":");
    }
}

const NativeJsonContext& NativeJsonContext::Default() {
    static const NativeJsonContext context;
    return context;
}

void NativeJsonContext::Property(std::string& out, Name name, bool first) const {
    if (!first) out.push_back(',');
    out.append(names_[name]);
}

void NativeJsonContext::WriteString(std::string& out, std::u16string_view text) {
    // Escaped bytes are gathered in a small buffer and appended block by block.
    char buffer[256];
    size_t used = 0;
    auto put = [&](char c) { buffer[used++] = c; };
    auto putEscape = [&](char16_t c) {
        buffer[used++] = '\\';
        buffer[used++] = 'u';
        buffer[used++] = kHexDigits[(c >> 12) & 0xF];
        buffer[used++] = kHexDigits[(c >> 8) & 0xF];
        buffer[used++] = kHexDigits[(c >> 4) & 0xF];
        buffer[used++] = kHexDigits[c & 0xF];
    };
    put('"');
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        if (used > sizeof buffer - 16) {  // room for the longest step: a surrogate pair
            out.append(buffer, used);
            used = 0;
        }
        const char16_t c = text[i];
        if (c < 0x80) {
            const char how = kAscii[c];
            if (how == 0) {
                put(static_cast<char>(c));
            } else if (how == 1) {
                putEscape(c);
            } else {
                put('\\');
                put(how);
            }
        } else if (U16_IS_LEAD(c) && i + 1 < n && U16_IS_TRAIL(text[i + 1])) {
            putEscape(c);
            putEscape(text[++i]);
        } else {
            putEscape(U16_IS_SURROGATE(c) ? u'\uFFFD' : c);
        }
    }
    put('"');
    out.append(buffer, used);
}

void NativeJsonContext::LocalizedTitleSerializeHandler(std::string& out, const LocalizedTitle& value) const {
    out.push_back('{');
    Property(out, kValue, true);
    WriteString(out, value.Value);
    Property(out, kLanguage);
    WriteString(out, value.Language);
    out.push_back('}');
}

void NativeJsonContext::ListLocalizedTitleSerializeHandler(std::string& out,
                                                           const std::vector<LocalizedTitle>& values) const {
    out.push_back('[');
    for (size_t i = 0; i < values.size(); ++i) {
        if (i) out.push_back(',');
        LocalizedTitleSerializeHandler(out, values[i]);
    }
    out.push_back(']');
}

void NativeJsonContext::WriteParseResultObject(std::string& out, const ParseResult& r) const {
    out.push_back('{');
    Property(out, kMediaType, true);
    AppendEnum(out, r.MediaType);
    Property(out, kOriginTitle);
    WriteString(out, r.OriginTitle);
    Property(out, kTitle);
    WriteString(out, r.Title);
    if (r.Titles) {
        Property(out, kTitles);
        ListLocalizedTitleSerializeHandler(out, *r.Titles);
    }
    if (r.Episode) {
        Property(out, kEpisode);
        r.Episode->AppendTo(out);
    }
    Property(out, kVersion);
    AppendInt(out, r.Version);
    if (r.StartEpisode) {
        Property(out, kStartEpisode);
        AppendInt(out, *r.StartEpisode);
    }
    if (r.EndEpisode) {
        Property(out, kEndEpisode);
        AppendInt(out, *r.EndEpisode);
    }
    Property(out, kGroup);
    WriteString(out, r.Group);
    Property(out, kGroupType);
    AppendEnum(out, r.GroupType);
    Property(out, kLanguage);
    AppendEnum(out, r.Language);
    Property(out, kSubtitleType);
    AppendEnum(out, r.SubtitleType);
    Property(out, kResolution);
    AppendEnum(out, r.Resolution);
    Property(out, kSource);
    WriteString(out, r.Source);
    Property(out, kWebSource);
    WriteString(out, r.WebSource);
    Property(out, kVideoCodec);
    WriteString(out, r.VideoCodec);
    Property(out, kAudioCodec);
    WriteString(out, r.AudioCodec);
    Property(out, kColorBitDepth);
    AppendInt(out, r.ColorBitDepth);
    out.push_back('}');
}

void NativeJsonContext::ParseResultSerializeHandler(std::string& out, const ParseResult* value) const {
    if (!value) {
        out.append("null");
        return;
    }
    WriteParseResultObject(out, *value);
}

void NativeJsonContext::StringArraySerializeHandler(std::string& out, std::span<const std::u16string> values) const {
    out.push_back('[');
    for (size_t i = 0; i < values.size(); ++i) {
        if (i) out.push_back(',');
        WriteString(out, values[i]);
    }
    out.push_back(']');
}

void NativeJsonContext::ErrorDtoSerializeHandler(std::string& out, const ErrorDto& value) const {
    out.push_back('{');
    if (value.error) {
        Property(out, kError, true);
        WriteString(out, *value.error);
    }
    out.push_back('}');
}

}  // namespace Orvane::Kestrin::Native
