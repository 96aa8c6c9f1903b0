#define PCRE2_CODE_UNIT_WIDTH 16
#include "core/patterns/Utilities.h"

#include <pcre2.h>

#include <new>

#include "core/Errors.h"
#include "core/Text.h"

namespace Orvane::Kestrin::Patterns {
namespace {

struct ThreadState {
    Utilities::Scratch scratch{nullptr, nullptr, nullptr, nullptr, 0};
    pcre2_jit_stack* stack = nullptr;

    ThreadState() {
        scratch.context = pcre2_match_context_create(nullptr);
        stack = pcre2_jit_stack_create(Utilities::JitStackStart, Utilities::JitStackMax, nullptr);
        scratch.data = pcre2_match_data_create(Utilities::ScratchPairs, nullptr);
        scratch.metered = pcre2_match_context_create(nullptr);
        if (scratch.context == nullptr || stack == nullptr || scratch.data == nullptr || scratch.metered == nullptr) {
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
        scratch = {nullptr, nullptr, nullptr, nullptr, 0};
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
        pcre2_match_data* wide = pcre2_match_data_create(pairs, nullptr);
        if (wide == nullptr) throw std::bad_alloc();
        pcre2_match_data_free(scratch.wide);
        scratch.wide = wide;
        scratch.widePairs = pairs;
    }
    return scratch.wide;
}

Utilities::Scratch& Utilities::ThreadScratch() {
    thread_local ThreadState state;
    if (state.scratch.data == nullptr) throw std::bad_alloc();
    return state.scratch;
}

}  // namespace Orvane::Kestrin::Patterns
