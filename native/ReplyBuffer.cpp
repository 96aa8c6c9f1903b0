#include "native/ReplyBuffer.h"

#include <cstdlib>
#include <limits>
#include <new>

namespace Orvane::Kestrin::Native {
namespace {

// The smallest block a growing buffer allocates.
constexpr size_t kMinimumCapacity = 64;
// A finished reply is shrunk to its size only when more than half of its block, and at least
// this much, is unused, so that a caller never holds much more than twice its reply. Shrinking
// more eagerly costs more than the realloc call: glibc serves large blocks by mmap and raises
// its mmap threshold to the size of a large block when it is freed, so blocks shrunk just below
// the room that the next reply reserves (a batch of the same titles, say) would make every
// reply a fresh mapping, paid for in page faults.
constexpr size_t kShrinkSlack = 256;

}  // namespace

ReplyBuffer::~ReplyBuffer() {
    std::free(data_);
}

void ReplyBuffer::Resize(size_t capacity) {
    if (capacity >= std::numeric_limits<size_t>::max() / 2) throw std::bad_alloc();
    auto* grown = static_cast<char*>(std::realloc(data_, capacity + 1));
    if (!grown) throw std::bad_alloc();
    data_ = grown;
    capacity_ = capacity;
}

void ReplyBuffer::Grow(size_t more) {
    if (more >= std::numeric_limits<size_t>::max() / 2 - size_) throw std::bad_alloc();
    size_t capacity = capacity_ < kMinimumCapacity ? kMinimumCapacity : capacity_ * 2;
    if (capacity < size_ + more) capacity = size_ + more;
    Resize(capacity);
}

char* ReplyBuffer::Release() {
    if (!data_) Resize(0);
    data_[size_] = '\0';
    char* block = data_;
    if (capacity_ - size_ >= kShrinkSlack && size_ < capacity_ / 2)
        if (auto* smaller = static_cast<char*>(std::realloc(block, size_ + 1))) block = smaller;
    data_ = nullptr;
    size_ = capacity_ = 0;
    return block;
}

}  // namespace Orvane::Kestrin::Native
