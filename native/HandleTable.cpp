#include "native/HandleTable.h"

#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace Orvane::Kestrin::Native {
namespace {

static_assert(sizeof(void*) == sizeof(uint64_t), "handles carry a slot index and a generation in 64 bits");

// A handle's value: the slot's generation in the high 32 bits, the slot index plus one in
// the low 32 bits (so no handle is ever null). Live generations are odd, free ones even.
// Chunk k holds kFirstChunk << k slots, so that a process with a few handles keeps a small
// table while the table can still grow to about four million.
constexpr uint32_t kFirstChunk = 16;
constexpr uint32_t kMaxChunks = 18;
constexpr uint32_t kMaxSlots = kFirstChunk * ((1u << kMaxChunks) - 1);
constexpr uint64_t kGenerationUnit = uint64_t{1} << 32;
constexpr uint64_t kUserMask = kGenerationUnit - 1;

struct Slot {
    // High 32 bits: generation. Low 32 bits: calls currently holding a lease on the slot.
    std::atomic<uint64_t> word{0};
    std::atomic<const Kestrin*> facade{nullptr};
};

struct Table {
    std::mutex mutex;                         // guards `used` and `freeSlots`
    std::atomic<Slot*> chunks[kMaxChunks]{};  // allocated on demand, never freed or moved
    uint32_t used = 0;                        // slots handed out at least once
    std::vector<uint32_t> freeSlots;
};

// The table outlives every static destructor: a host may still call in while the process ends.
Table& TheTable() {
    static Table* table = new Table;
    return *table;
}

struct Decoded {
    uint32_t index;
    uint32_t generation;
};

bool Decode(void* handle, Decoded& out) {
    const auto value = reinterpret_cast<uintptr_t>(handle);
    const auto low = static_cast<uint32_t>(value & kUserMask);
    const auto generation = static_cast<uint32_t>(value >> 32);
    if (low == 0 || low > kMaxSlots || (generation & 1u) == 0) return false;
    out = {low - 1, generation};
    return true;
}

struct Place {
    uint32_t chunk;
    uint32_t offset;
};

// Chunks 0 .. k-1 hold kFirstChunk * (2^k - 1) slots in all.
Place PlaceOf(uint32_t index) {
    const uint32_t chunk = static_cast<uint32_t>(std::bit_width(index / kFirstChunk + 1)) - 1;
    return {chunk, index - kFirstChunk * ((1u << chunk) - 1)};
}

Slot* Find(Table& table, uint32_t index) {
    const Place place = PlaceOf(index);
    Slot* chunk = table.chunks[place.chunk].load(std::memory_order_acquire);
    return chunk ? &chunk[place.offset] : nullptr;
}

}  // namespace

void* HandleTable::Add(std::unique_ptr<Kestrin> facade) {
    Table& table = TheTable();
    uint32_t index;
    Slot* slot;
    {
        std::lock_guard lock(table.mutex);
        if (!table.freeSlots.empty()) {
            index = table.freeSlots.back();
            table.freeSlots.pop_back();
        } else {
            if (table.used == kMaxSlots) std::abort();  // no handle can be returned
            index = table.used;
            const Place place = PlaceOf(index);
            auto& chunk = table.chunks[place.chunk];
            if (!chunk.load(std::memory_order_relaxed))
                chunk.store(new Slot[size_t{kFirstChunk} << place.chunk], std::memory_order_release);
            ++table.used;
        }
        slot = Find(table, index);
    }
    slot->facade.store(facade.release(), std::memory_order_relaxed);
    // Publishing the odd generation makes the slot live; it releases the facade pointer.
    const uint64_t word = slot->word.fetch_add(kGenerationUnit, std::memory_order_acq_rel) + kGenerationUnit;
    const uint64_t value = (word & ~kUserMask) | (uint64_t{index} + 1);
    return reinterpret_cast<void*>(static_cast<uintptr_t>(value));
}

void HandleTable::Remove(void* handle) {
    Decoded decoded;
    if (!handle || !Decode(handle, decoded)) return;
    Table& table = TheTable();
    Slot* slot = Find(table, decoded.index);
    if (!slot) return;

    // Retire the generation; only one of several racing removals can win this exchange.
    uint64_t word = slot->word.load(std::memory_order_relaxed);
    do {
        if (static_cast<uint32_t>(word >> 32) != decoded.generation) return;
    } while (!slot->word.compare_exchange_weak(word, word + kGenerationUnit, std::memory_order_acq_rel,
                                               std::memory_order_relaxed));

    // No new lease can start now; wait for the calls that still hold one.
    while ((slot->word.load(std::memory_order_acquire) & kUserMask) != 0) std::this_thread::yield();
    delete slot->facade.exchange(nullptr, std::memory_order_acq_rel);

    std::lock_guard lock(table.mutex);
    table.freeSlots.push_back(decoded.index);
}

void HandleTable::Acquire(void* handle, Lease& lease) {
    Decoded decoded;
    if (!Decode(handle, decoded)) return;
    Slot* slot = Find(TheTable(), decoded.index);
    if (!slot) return;
    const uint64_t word = slot->word.fetch_add(1, std::memory_order_acquire);
    if (static_cast<uint32_t>(word >> 32) != decoded.generation) {
        slot->word.fetch_sub(1, std::memory_order_release);
        return;
    }
    lease.slot_ = slot;
    lease.facade_ = slot->facade.load(std::memory_order_acquire);
}

HandleTable::Lease::~Lease() {
    if (slot_) static_cast<Slot*>(slot_)->word.fetch_sub(1, std::memory_order_release);
}

}  // namespace Orvane::Kestrin::Native
