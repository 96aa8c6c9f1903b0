// Running out of memory at each allocation in turn: the operation fails with std::bad_alloc
// and keeps nothing it had taken (the sanitizer build reports any leak when the test ends),
// and succeeds once memory is there again.
//
// This program replaces the global operator new, so that a test can make the n-th allocation
// from now fail; it is built on its own so that no other test runs with the replacement.
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

#include "core/patterns/Regex.h"
#include "support/TestSupport.h"

using namespace KestrinTest;
using Orvane::Kestrin::Patterns::Regex;

namespace {

// Allocations left before the one that fails; negative when none is to fail.
std::atomic<long> gAllocationsLeft{-1};

// Calls `attempt` with the first allocation failing, then the second, and so on until it
// runs through; returns how many allocations it then made.
template <typename Attempt>
long UntilItRunsThrough(Attempt&& attempt) {
    for (long failing = 0; failing < 100'000; ++failing) {
        gAllocationsLeft = failing;
        try {
            attempt();
        } catch (const std::bad_alloc&) {
            gAllocationsLeft = -1;
            continue;
        }
        const bool ranThrough = gAllocationsLeft >= 0;  // the failing allocation never came
        gAllocationsLeft = -1;
        if (ranThrough) return failing;
    }
    ADD_FAILURE() << "no attempt ran through";
    return -1;
}

}  // namespace

// Every form of allocation but the over-aligned ones, which come to no harm: they keep to
// their own pair. None is inlined: the compiler would take a pointer that `new` gave and
// free() takes for a mismatch.
[[gnu::noinline]] void* operator new(std::size_t size) {
    if (gAllocationsLeft.load(std::memory_order_relaxed) >= 0 && gAllocationsLeft.fetch_sub(1) == 0)
        throw std::bad_alloc();
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t size) {
    return operator new(size);
}
[[gnu::noinline]] void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
[[gnu::noinline]] void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

TEST(AllocationFailure, BuildingAPattern) {
    // Translation, the case tables on first use, compilation and the group names (a name
    // used twice) all allocate.
    const std::u16string text = u"(?<group>Comicat)\\s(?<n>\\d+)(?:v(?<n>\\d))?\u00E9";
    const long allocations = UntilItRunsThrough([&] {
        const Regex pattern(text);
        EXPECT_EQ(pattern.CaptureCount(), 3);
    });
    EXPECT_GT(allocations, 10);
    const Regex pattern(text);
    EXPECT_EQ(S(pattern.Find(u"[comicat 12v3\u00C9]").Group(u"n").Value), "3");
}
