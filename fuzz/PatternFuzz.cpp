// A custom pattern and a title, as "pattern\ntitle" in UTF-8: the pattern is refused where it is
// built, or its metered form (which every custom pattern runs) finds the match and captures that
// its plain form finds, unless the budget or the engine's limit stops either.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/Errors.h"
#include "core/Text.h"
#include "core/patterns/Regex.h"
#include "core/patterns/Utilities.h"

namespace {

using namespace Orvane::Kestrin;
using Patterns::Regex;
using Patterns::Session;

// The longest title tried: the plain form has no budget, only the engine's limit per start.
// The pattern is not cut: building one of any length and nesting must end, built or refused.
constexpr size_t kLongestTitle = 64;

std::optional<Patterns::Match> Search(const Regex& pattern, std::u16string_view title) {
    Session session(Session::Tier::Plain);
    try {
        return pattern.Find(title, session);
    } catch (const PatternMatchError&) {
        return std::nullopt;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t cut = input.find('\n');
    if (cut == std::string_view::npos) return 0;
    const std::u16string pattern = Text::FromUtf8(input.substr(0, cut));
    const std::u16string title = Text::FromUtf8(input.substr(cut + 1)).substr(0, kLongestTitle);
    std::unique_ptr<Regex> metered;
    try {
        metered = std::make_unique<Regex>(pattern);
    } catch (const KestrinError&) {
        return 0;  // refused where it is built
    }
    // The library's own patterns run plain in a session of a short title; this one is accepted
    // in the plain form, which a custom pattern compiles too.
    const Regex plain(pattern, Regex::Origin::Library);
    const auto a = Search(*metered, title);
    const auto b = Search(plain, title);
    if (!a || !b) return 0;
    bool same = static_cast<bool>(*a) == static_cast<bool>(*b);
    for (int g = 0; same && *a && g <= metered->CaptureCount(); ++g) {
        const auto x = a->GroupAt(g), y = b->GroupAt(g);
        same = x.Success == y.Success && x.Value.data() == y.Value.data() && x.Value.size() == y.Value.size();
    }
    if (same) return 0;
    std::fprintf(stderr, "the metered form answers %s, the plain form %s\n",
                 *a ? Text::ToUtf8(a->Value()).c_str() : "no match", *b ? Text::ToUtf8(b->Value()).c_str() : "no match");
    std::abort();
}
