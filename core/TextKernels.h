#pragma once

// The forms of the UTF-8 decoding (Text::DecodeUtf8), so that the tests can check each of
// them. Besides the file that defines them, only the tests include this header: the library
// decodes through DecodeUtf8, which takes the AVX-512 form only where it can run.
#include <cstddef>
#include <string_view>

namespace Orvane::Kestrin::Text::Kernels {

size_t DecodeUtf8Portable(std::string_view bytes, char16_t* out);
// Call only where Simd::HasAvx512Kernels(); in a build without the kernels it is the portable
// form.
size_t DecodeUtf8Avx512(std::string_view bytes, char16_t* out);

}  // namespace Orvane::Kestrin::Text::Kernels
