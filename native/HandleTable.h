#pragma once

#include <memory>

#include "core/Kestrin.h"

namespace Orvane::Kestrin::Native {

// The table behind the opaque handles of the C interface.
//
// A handle designates a slot and carries the slot's generation at the time the handle was
// handed out. Releasing a handle moves its slot to the next generation, so a destroyed
// handle, a handle destroyed twice or a value that was never handed out no longer names a
// live slot and is recognised as such instead of reaching freed memory.
//
// Slots live in chunks that are allocated on demand and never move or go away, so a lookup
// needs no lock: it reads one atomic chunk pointer and one atomic slot word. Only adding
// and removing handles take the table's mutex. Each slot counts the calls that are using
// its facade; removing a handle waits until that count drops to zero before it deletes the
// facade, so a racing Destroy costs the destroyer a wait, never a use after free.
class HandleTable {
public:
    // Keeps the facade alive until Remove; returns a handle that is never null.
    static void* Add(std::unique_ptr<Kestrin> facade);

    // Releases the handle's facade. A null, stale or unknown value does nothing.
    static void Remove(void* handle);

    // A facade borrowed for the lifetime of one call.
    class Lease {
    public:
        Lease() = default;
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        ~Lease();

        // The facade, or null when the handle does not name a live slot.
        const Kestrin* get() const { return facade_; }
        explicit operator bool() const { return facade_ != nullptr; }

    private:
        friend class HandleTable;
        void* slot_ = nullptr;
        const Kestrin* facade_ = nullptr;
    };

    // Borrows the facade of a non-null handle; the lease is empty when the handle is not live.
    static void Acquire(void* handle, Lease& lease);
};

}  // namespace Orvane::Kestrin::Native
