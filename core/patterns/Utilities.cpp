#define PCRE2_CODE_UNIT_WIDTH 16
#include "core/patterns/Utilities.h"

#include <pcre2.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <new>
#include <string>
#include <vector>

#include "core/Errors.h"
#include "core/Text.h"

namespace Orvane::Kestrin::Patterns {
namespace {

// The memory functions of a thread's match data; `held` is the thread's Scratch::held. The
// interpreter grows its frames in the match data by doubling: a block of kMappedBlock or more is
// mapped on its own, so that freeing it gives it back to the system (the allocator would keep
// it in the thread's arena, also once the thread has ended), and one of kHugeBlock or more is
// mapped in whole huge pages, on their boundaries, and asks for them: the system fills a huge
// page many times faster than the small pages it holds (on the machine measured, 8 MiB in about
// 0.5 ms, against 14 to 57 ms for 5 MiB of small pages), and the frames are grown afresh in
// every parse that needs more than a thread keeps. Each block records its size ahead of it.
constexpr size_t kHeader = 16;  // keeps the alignment malloc gives
constexpr size_t kMappedBlock = 128 * 1024;
constexpr size_t kHugeBlock = 256 * 1024;
constexpr size_t kHugePage = 2 * 1024 * 1024;
std::atomic<size_t> allHeld{0};

// `total` bytes mapped from a boundary of kHugePage, in whole huge pages (`total` is rounded up);
// null where the system has no room.
void* MapHuge(size_t& total) {
    if (total > SIZE_MAX - 2 * kHugePage) return nullptr;
    total = (total + kHugePage - 1) / kHugePage * kHugePage;
    const size_t mapped = total + kHugePage;
    void* area = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<uintptr_t>(area);
    const uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
    // What lies before the boundary and after the block goes back.
    if (aligned > start) munmap(area, aligned - start);
    if (aligned + total < start + mapped) munmap(reinterpret_cast<void*>(aligned + total), start + mapped - aligned - total);
    void* block = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
    madvise(block, total, MADV_HUGEPAGE);  // advice: it may be refused, and small pages serve
#endif
    return block;
}

void* Allocate(size_t size, void* held) {
    if (size > SIZE_MAX - kHeader) return nullptr;
    size_t total = size + kHeader;
    void* block;
    if (total >= kHugeBlock) {
        block = MapHuge(total);
        if (block == nullptr) return nullptr;
    } else if (total >= kMappedBlock) {
        block = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED) return nullptr;
    } else {
        block = std::malloc(total);
        if (block == nullptr) return nullptr;
    }
    *static_cast<size_t*>(block) = total;
    *static_cast<size_t*>(held) += total;
    allHeld.fetch_add(total, std::memory_order_relaxed);
    return static_cast<char*>(block) + kHeader;
}

void Free(void* pointer, void* held) {
    if (pointer == nullptr) return;
    void* block = static_cast<char*>(pointer) - kHeader;
    const size_t total = *static_cast<size_t*>(block);
    *static_cast<size_t*>(held) -= total;
    allHeld.fetch_sub(total, std::memory_order_relaxed);
    if (total >= kMappedBlock) {
        munmap(block, total);
    } else {
        std::free(block);
    }
}

struct ThreadState {
    Utilities::Scratch scratch{nullptr, nullptr, nullptr, nullptr, 0, nullptr, 0, {}, {}, 0};
    pcre2_jit_stack* stack = nullptr;

    ThreadState() {
        scratch.general = pcre2_general_context_create(Allocate, Free, &scratch.held);
        scratch.context = pcre2_match_context_create(nullptr);
        stack = pcre2_jit_stack_create(Utilities::JitStackStart, Utilities::JitStackMax, nullptr);
        scratch.data = pcre2_match_data_create(Utilities::ScratchPairs, scratch.general);
        scratch.metered = pcre2_match_context_create(nullptr);
        // A PCRE2 built without machine code makes no stack for it, which its interpreter does
        // not need.
        uint32_t machineCode = 0;
        pcre2_config(PCRE2_CONFIG_JIT, &machineCode);
        if (scratch.general == nullptr || scratch.context == nullptr || (stack == nullptr && machineCode != 0) ||
            scratch.data == nullptr || scratch.metered == nullptr) {
            Release();
            return;
        }
        pcre2_set_match_limit(scratch.context, Utilities::MatchLimit);
        pcre2_set_depth_limit(scratch.context, Utilities::DepthLimit);
        pcre2_set_heap_limit(scratch.context, Utilities::HeapLimitKiB);
        pcre2_jit_stack_assign(scratch.context, nullptr, stack);
        pcre2_set_match_limit(scratch.metered, Utilities::MeteredMatchLimit);
        // No depth limit: the budget bounds the work and the heap limit the memory of a metered
        // match, as the machine code has no depth limit of its own.
        pcre2_set_heap_limit(scratch.metered, Utilities::HeapLimitKiB);
        pcre2_jit_stack_assign(scratch.metered, nullptr, stack);
    }
    ~ThreadState() { Release(); }

    void Release() {
        pcre2_match_data_free(scratch.data);
        pcre2_jit_stack_free(stack);
        pcre2_match_context_free(scratch.context);
        pcre2_match_context_free(scratch.metered);
        pcre2_match_data_free(scratch.wide);
        pcre2_general_context_free(scratch.general);  // after the match data made with it
        scratch.context = scratch.metered = nullptr;
        scratch.data = scratch.wide = nullptr;
        scratch.widePairs = 0;
        scratch.general = nullptr;
        stack = nullptr;
    }
};

}  // namespace

std::optional<std::u16string_view> Utilities::TitleToRead(std::optional<std::u16string_view> title) {
    if (!title || Text::IsBlank(*title)) return std::nullopt;
    const std::u16string_view trimmed = Text::Trim(*title);
    if (trimmed.size() > MaxTitleLength)
        throw TitleTooLongError("The title is too long: " + std::to_string(trimmed.size()) + " characters, at most " +
                                std::to_string(MaxTitleLength) + " are read.");
    return trimmed;
}

pcre2_match_data* Utilities::WideMatchData(Scratch& scratch, uint32_t pairs) {
    if (pairs > scratch.widePairs) {
        // Made again, it loses the frames the interpreter grew in it: it is made with room for
        // twice the pairs it had, up to the most a pattern may have, so that a parse whose patterns
        // have more and more groups grows the frames a few times, not once for each pattern.
        const uint32_t most = static_cast<uint32_t>(kMostCaptureGroups) + 1;
        const uint32_t room = std::max(pairs, std::min(2 * std::max(scratch.widePairs, ScratchPairs), most));
        pcre2_match_data* wide = pcre2_match_data_create(room, scratch.general);
        if (wide == nullptr) throw std::bad_alloc();
        pcre2_match_data_free(scratch.wide);
        scratch.wide = wide;
        scratch.widePairs = room;
    }
    return scratch.wide;
}

void Utilities::ReleaseFrames(Scratch& scratch) noexcept {
    pcre2_match_data_free(scratch.wide);
    scratch.wide = nullptr;
    scratch.widePairs = 0;
    if (scratch.held <= KeptMatchDataBytes) return;
    pcre2_match_data* data = pcre2_match_data_create(ScratchPairs, scratch.general);
    if (data == nullptr) return;
    pcre2_match_data_free(scratch.data);
    scratch.data = data;
}

size_t Utilities::MatchDataBytes() {
    return allHeld.load(std::memory_order_relaxed);
}

Utilities::Scratch& Utilities::ThreadScratch() {
    thread_local ThreadState state;
    if (state.scratch.data == nullptr) throw std::bad_alloc();
    return state.scratch;
}

Session::Session(std::u16string_view title)
    : scratch(Utilities::ThreadScratch()),
      metered(TierFor(title.size()) == Tier::Metered),
      budget(current_ != nullptr ? current_->budget : Utilities::WorkBudget) {
    if (current_ != nullptr) {
        if (current_->depth_ + 1 >= kDeepestParse)
            throw InvalidOperationError("The parses grew too deep: a parse would run inside " +
                                        std::to_string(current_->depth_ + 1) + " others, at most " +
                                        std::to_string(kDeepestParse - 1) + " may.");
        depth_ = current_->depth_ + 1;
        outer_ = current_;
        outerSpent_ = spent = outer_->spent;
        customParse = outer_->customParse;
    }
    current_ = this;
    parse = true;
    // The title's counts are of the outermost parse's title, and serve a parse inside it whose
    // title lies within that one; any other title is kept as a text of its own.
    Utilities::SwitchCounts& counts = scratch.titleCounts;
    if (counts.text == nullptr) {
        counts.Reset(title.data(), title.size());
        ownsTitle_ = true;
    } else if (!Within(title, counts.text, counts.length)) {
        kept = title;
    }
    scratch.otherCounts.Reset();
}

Session::~Session() {
    if (ownsTitle_) scratch.titleCounts.Reset();
    // The texts counted in this session may go with it.
    scratch.otherCounts.Reset();
    if (current_ != this) return;  // a session of its own inside another
    current_ = outer_;
    if (outer_ != nullptr) {
        outer_->spent += spent - outerSpent_;
        return;
    }
    lastSpent_ = spent;
    // The parse is over: what it grew beyond what a thread keeps goes.
    Utilities::KeepFramesSmall(scratch);
    if (scratch.titleCounts.counts.capacity() > Utilities::MaxTitleLength + 1 ||
        scratch.otherCounts.counts.capacity() > Utilities::MaxTitleLength + 1)
        TrimCounts();
}

void Session::TrimCounts() noexcept {
    for (Utilities::SwitchCounts* counts : {&scratch.titleCounts, &scratch.otherCounts}) {
        counts->Reset();
        if (counts->counts.capacity() > Utilities::MaxTitleLength + 1) std::vector<uint32_t>().swap(counts->counts);
    }
}

}  // namespace Orvane::Kestrin::Patterns
