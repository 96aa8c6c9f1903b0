// Kestrin::Parse, which skips the patterns whose required texts a title lacks, gives the answer
// of Kestrin::ParseExhaustive, which runs them all. Where Parse answers and ParseExhaustive
// fails with the pattern engine's limit (on a pattern that Parse skipped), that is allowed.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/Errors.h"
#include "core/Kestrin.h"
#include "core/Text.h"
#include "native/NativeJsonContext.h"

namespace {

using namespace Orvane::Kestrin;

struct Answer {
    enum Kind { Result, Limit, Failure } kind = Result;
    std::string text;  // the result as its reply, or the failure's message
};

template <typename Parse>
Answer Run(Parse&& parse) {
    Answer a;
    try {
        const auto result = parse();
        Native::NativeJsonContext::Default().ParseResultSerializeHandler(a.text, result.get());
    } catch (const PatternMatchError& e) {
        a = {Answer::Limit, e.what()};
    } catch (const std::exception& e) {
        a = {Answer::Failure, e.what()};
    }
    return a;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const Kestrin facade;
    const std::u16string title = Text::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
    const Answer fast = Run([&] { return facade.Parse(title); });
    const Answer full = Run([&] { return facade.ParseExhaustive(title); });
    if (fast.kind == Answer::Result && full.kind == Answer::Limit) return 0;
    // Two failures at the engine's limit may name different limits.
    if (fast.kind == full.kind && (fast.kind == Answer::Limit || fast.text == full.text)) return 0;
    std::fprintf(stderr, "Parse: %s\nParseExhaustive: %s\n", fast.text.c_str(), full.text.c_str());
    std::abort();
}
