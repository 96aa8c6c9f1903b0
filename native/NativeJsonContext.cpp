#include "native/NativeJsonContext.h"

#include <unicode/utf16.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "core/Text.h"

namespace Orvane::Kestrin::Native {
namespace {

using Models::LocalizedTitle;
using Models::ParseResult;

using Text::kHexDigits;

// The four hexadecimal digits of an escape, two per byte of the code unit.
constexpr std::array<std::array<char, 2>, 256> MakeHexPairs() {
    std::array<std::array<char, 2>, 256> pairs{};
    for (int b = 0; b < 256; ++b) pairs[b] = {kHexDigits[b >> 4], kHexDigits[b & 0xF]};
    return pairs;
}
constexpr auto kHexPairs = MakeHexPairs();

// Writes \uXXXX at `at` and returns the end.
inline char* PutEscape(char* at, char16_t c) {
    at[0] = '\\';
    at[1] = 'u';
    std::memcpy(at + 2, kHexPairs[c >> 8].data(), 2);
    std::memcpy(at + 4, kHexPairs[c & 0xFF].data(), 2);
    return at + 6;
}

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

void AppendInt(ReplyBuffer& out, int64_t value) {
    char* at = out.Claim(24);
    auto [end, ec] = std::to_chars(at, at + 24, value);
    (void)ec;  // a 64-bit value always fits
    out.Commit(end);
}

template <typename Enum>
void AppendEnum(ReplyBuffer& out, Enum value) {
    AppendInt(out, static_cast<int64_t>(value));
}

// Writes a piece of a reply into a buffer of its own and appends its text to a string.
template <typename Write>
void AppendViaBuffer(std::string& out, Write&& write) {
    ReplyBuffer buffer;
    write(buffer);
    out.append(buffer.data(), buffer.size());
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
        names_[i].reserve(kNames[i].size() + 4);
        names_[i].append(",\"");
        names_[i].append(kNames[i]);
        names_[i].append("\":");
    }
}

const NativeJsonContext& NativeJsonContext::Default() {
    static const NativeJsonContext context;
    return context;
}

void NativeJsonContext::Property(ReplyBuffer& out, Name name, bool first) const {
    const std::string_view written = names_[name];
    out.append(first ? written.substr(1) : written);
}

void NativeJsonContext::WriteString(ReplyBuffer& out, std::u16string_view text) {
    // The text is written in pieces straight into the reply: each piece claims the room of
    // its longest form (six bytes per code unit, \uXXXX) and hands back what it did not use.
    constexpr size_t kPiece = 1024;
    const size_t n = text.size();
    out.push_back('"');
    size_t i = 0;
    while (i < n) {
        const size_t stop = std::min(n, i + kPiece);
        // Six more bytes: a surrogate pair that starts at the last unit of the piece.
        char* at = out.Claim((stop - i) * 6 + 6);
        for (; i < stop; ++i) {
            const char16_t c = text[i];
            if (c < 0x80) {
                const char how = kAscii[c];
                if (how == 0) {
                    *at++ = static_cast<char>(c);
                } else if (how == 1) {
                    at = PutEscape(at, c);
                } else {
                    at[0] = '\\';
                    at[1] = how;
                    at += 2;
                }
            } else if (U16_IS_LEAD(c) && i + 1 < n && U16_IS_TRAIL(text[i + 1])) {
                at = PutEscape(at, c);
                at = PutEscape(at, text[++i]);
            } else {
                at = PutEscape(at, U16_IS_SURROGATE(c) ? u'\uFFFD' : c);
            }
        }
        out.Commit(at);
    }
    out.push_back('"');
}

void NativeJsonContext::WriteString(std::string& out, std::u16string_view text) {
    AppendViaBuffer(out, [&](ReplyBuffer& buffer) { WriteString(buffer, text); });
}

void NativeJsonContext::LocalizedTitleSerializeHandler(ReplyBuffer& out, const LocalizedTitle& value) const {
    out.push_back('{');
    Property(out, kValue, true);
    WriteString(out, value.Value);
    Property(out, kLanguage);
    WriteString(out, value.Language);
    out.push_back('}');
}

void NativeJsonContext::ListLocalizedTitleSerializeHandler(ReplyBuffer& out,
                                                           const std::vector<LocalizedTitle>& values) const {
    out.push_back('[');
    for (size_t i = 0; i < values.size(); ++i) {
        if (i) out.push_back(',');
        LocalizedTitleSerializeHandler(out, values[i]);
    }
    out.push_back(']');
}

void NativeJsonContext::WriteParseResultObject(ReplyBuffer& out, const ParseResult& r) const {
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
        std::string digits;  // short enough to stay inside the string object
        r.Episode->AppendTo(digits);
        out.append(digits);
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

void NativeJsonContext::ParseResultSerializeHandler(ReplyBuffer& out, const ParseResult* value) const {
    if (!value) {
        out.append("null");
        return;
    }
    WriteParseResultObject(out, *value);
}

void NativeJsonContext::ParseResultSerializeHandler(std::string& out, const ParseResult* value) const {
    AppendViaBuffer(out, [&](ReplyBuffer& buffer) { ParseResultSerializeHandler(buffer, value); });
}

void NativeJsonContext::StringArraySerializeHandler(ReplyBuffer& out, std::span<const std::u16string> values) const {
    out.push_back('[');
    for (size_t i = 0; i < values.size(); ++i) {
        if (i) out.push_back(',');
        WriteString(out, values[i]);
    }
    out.push_back(']');
}

void NativeJsonContext::StringArraySerializeHandler(std::string& out, std::span<const std::u16string> values) const {
    AppendViaBuffer(out, [&](ReplyBuffer& buffer) { StringArraySerializeHandler(buffer, values); });
}

void NativeJsonContext::ErrorDtoSerializeHandler(ReplyBuffer& out, const ErrorDto& value) const {
    out.push_back('{');
    if (value.error) {
        Property(out, kError, true);
        WriteString(out, *value.error);
    }
    out.push_back('}');
}

void NativeJsonContext::ErrorDtoSerializeHandler(std::string& out, const ErrorDto& value) const {
    AppendViaBuffer(out, [&](ReplyBuffer& buffer) { ErrorDtoSerializeHandler(buffer, value); });
}

}  // namespace Orvane::Kestrin::Native
