// The AVX-512 text kernels against their portable forms: the UTF-8 decoder and the reply
// escaper must give the same units and bytes. Each input is placed right before a page that
// may not be read or written, so that a kernel that reads past its text (or writes past the
// units it may use) stops the run. Nothing is checked where the processor lacks the kernels.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/Simd.h"
#include "core/TextKernels.h"
#include "native/JsonKernels.h"

namespace {

using namespace Orvane::Kestrin;

// A block of memory followed by an inaccessible page; Tail(n) is the last n bytes before it.
class Guarded {
public:
    static constexpr size_t kSize = 1 << 20;
    Guarded() {
        page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        void* p = mmap(nullptr, kSize + page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) std::abort();
        base_ = static_cast<char*>(p);
        if (mprotect(base_ + kSize, page_, PROT_NONE) != 0) std::abort();
    }
    template <typename T>
    T* Tail(size_t n) {
        return reinterpret_cast<T*>(base_ + kSize - n * sizeof(T));
    }

private:
    char* base_;
    size_t page_;
};

[[noreturn]] void Differs(const char* what, const uint8_t* data, size_t size) {
    std::fprintf(stderr, "the kernels differ (%s) on %zu bytes:", what, size);
    for (size_t k = 0; k < size; ++k) std::fprintf(stderr, " %02X", data[k]);
    std::fprintf(stderr, "\n");
    std::abort();
}

void CompareEscapers(std::u16string_view text, const uint8_t* data, size_t size) {
    std::string portable, wide;
    Native::Kernels::WriteStringPortable(portable, text);
    Native::Kernels::WriteStringAvx512(wide, text);
    if (portable != wide) Differs("escaper", data, size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!Simd::HasAvx512Kernels() || size * sizeof(char16_t) > Guarded::kSize) return 0;
    static Guarded input, output, units;

    // The decoder: the bytes end at the guard page, and so does the room for the units
    // (one per byte, as the decoder's callers provide).
    char* bytes = input.Tail<char>(size);
    std::memcpy(bytes, data, size);
    const std::string_view text(bytes, size);
    std::vector<char16_t> expected(size + 1);
    const size_t n = Text::Kernels::DecodeUtf8Portable(text, expected.data());
    char16_t* decoded = output.Tail<char16_t>(size);
    if (Text::Kernels::DecodeUtf8Avx512(text, decoded) != n ||
        std::memcmp(decoded, expected.data(), n * sizeof(char16_t)) != 0)
        Differs("decoder", data, size);

    // The escaper, on the decoded text and on the bytes taken as UTF-16 units (lone surrogates
    // and all), each ending at the guard page.
    char16_t* tail = units.Tail<char16_t>(n);
    std::memcpy(tail, expected.data(), n * sizeof(char16_t));
    CompareEscapers(std::u16string_view(tail, n), data, size);
    const size_t raw = size / 2;
    tail = units.Tail<char16_t>(raw);
    std::memcpy(tail, data, raw * sizeof(char16_t));
    CompareEscapers(std::u16string_view(tail, raw), data, size);
    return 0;
}
