// Kestrin::Parse, which skips the patterns whose required texts a title lacks, answers as
// Kestrin::ParseExhaustive, which runs them all, by the rule of ParseAgreement: the same result
// or the same error, unless ParseExhaustive stopped at the engine's limit (it does more work on
// the same budget), and never the limit error from Parse alone.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/Kestrin.h"
#include "core/Text.h"
#include "native/NativeJsonContext.h"
#include "tests/support/ParseAgreement.h"

namespace {

using namespace Orvane::Kestrin;
namespace Agreement = Orvane::Kestrin::ParseAgreement;

template <typename Parse>
Agreement::Answer Run(Parse&& parse) {
    return Agreement::Take(parse, [](const auto& result, std::string& text) {
        Native::NativeJsonContext::Default().ParseResultSerializeHandler(text, result.get());
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const Kestrin facade;
    const std::u16string title = Text::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
    const Agreement::Answer fast = Run([&] { return facade.Parse(title); });
    const Agreement::Answer full = Run([&] { return facade.ParseExhaustive(title); });
    if (Agreement::Consistent(fast, full)) return 0;
    std::fprintf(stderr, "Parse: %s\nParseExhaustive: %s\n", Agreement::Show(fast).c_str(),
                 Agreement::Show(full).c_str());
    std::abort();
}
