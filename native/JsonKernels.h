#pragma once

// The forms of the reply encoder's escaper, one at a time, so that the tests can check each of
// them. Besides the file that defines them, only the tests include this header: the library
// writes strings through NativeJsonContext::WriteString, which takes the AVX-512 form only
// where it can run.
#include <string>
#include <string_view>

namespace Orvane::Kestrin::Native::Kernels {

// A quoted JSON string for UTF-16 text, appended to `out` as NativeJsonContext::WriteString
// writes it, through the portable form of the escaper.
void WriteStringPortable(std::string& out, std::u16string_view text);
// The same through the AVX-512 form: call only where Simd::HasAvx512Kernels(); in a build
// without the kernels it is the portable form.
void WriteStringAvx512(std::string& out, std::u16string_view text);

}  // namespace Orvane::Kestrin::Native::Kernels
