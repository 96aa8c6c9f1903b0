#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

namespace Orvane::Kestrin::Native {

// The output of one reply: a block from the C heap that grows (by realloc) while the reply is
// written and is then handed to the caller as the reply itself, NUL-terminated, with no copy.
// One byte beyond the capacity is always allocated for the NUL. A block that cannot be grown
// raises std::bad_alloc; whatever was written is freed with the buffer.
class ReplyBuffer {
public:
    ReplyBuffer() = default;
    ReplyBuffer(const ReplyBuffer&) = delete;
    ReplyBuffer& operator=(const ReplyBuffer&) = delete;
    ~ReplyBuffer();

    // Room for at least `bytes` in all, allocated at once (a hint of the reply's size).
    void Reserve(size_t bytes) {
        if (bytes > capacity_) Resize(bytes);
    }

    void push_back(char c) {
        if (size_ == capacity_) Grow(1);
        data_[size_++] = c;
    }
    void append(const char* text, size_t n) {
        if (n == 0) return;
        if (capacity_ - size_ < n) Grow(n);
        std::memcpy(data_ + size_, text, n);
        size_ += n;
    }
    void append(std::string_view text) { append(text.data(), text.size()); }

    // Direct writing: room for `bytes` more at the end; the caller writes there, up to Limit(),
    // and then hands the end of what it wrote to Commit.
    char* Claim(size_t bytes) {
        if (capacity_ - size_ < bytes) Grow(bytes);
        return data_ + size_;
    }
    void Commit(char* end) { size_ = static_cast<size_t>(end - data_); }
    // The end of the room that the block has: a writer may fill what lies before it.
    char* Limit() const { return data_ + capacity_; }

    const char* data() const { return data_; }
    size_t size() const { return size_; }

    // Ends the text with its NUL and gives the block away; the buffer is empty afterwards.
    // When most of the block is unused, it is shrunk to the text first.
    char* Release();

private:
    // Grows to hold `more` bytes beyond the current size, at least doubling the capacity.
    void Grow(size_t more);
    void Resize(size_t capacity);

    char* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

}  // namespace Orvane::Kestrin::Native
