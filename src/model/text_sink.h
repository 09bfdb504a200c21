#pragma once
// Appends many small pieces to a string through a raw cursor. Room is made ahead in steps, so a
// piece costs one bounds check and a copy instead of the string's own bookkeeping for every
// character. A record's compact JSON is written this way.

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace qm {

class TextSink
{
public:
    // Writes after the first `at` bytes of `buffer`; the bytes after them may be overwritten, and
    // the buffer may be lengthened. `step` is the extra room made whenever room runs out.
    TextSink(std::string& buffer, std::size_t at, std::size_t step = 4096)
        : buffer_(buffer), cur_(buffer.data() + at), end_(buffer.data() + buffer.size()), step_(step)
    {
    }
    TextSink(const TextSink&) = delete;
    TextSink& operator=(const TextSink&) = delete;

    // At least `n` writable bytes at the cursor; the cursor does not move.
    [[gnu::always_inline]] char* room(std::size_t n)
    {
        if (n > static_cast<std::size_t>(end_ - cur_)) {
            grow(n);
        }
        return cur_;
    }
    // Moves the cursor to `end`, just after bytes written into room().
    void advanceTo(char* end) { cur_ = end; }

    [[gnu::always_inline]] void put(char c)
    {
        *room(1) = c;
        ++cur_;
    }
    // `text` must not lie in the buffer: making room may move it.
    [[gnu::always_inline]] void put(std::string_view text)
    {
        if (!text.empty()) {
            std::memcpy(room(text.size()), text.data(), text.size());
            cur_ += text.size();
        }
    }

    std::size_t size() const { return static_cast<std::size_t>(cur_ - buffer_.data()); }
    std::string_view text() const { return {buffer_.data(), size()}; }
    // Cuts the buffer back to what was written.
    void trim() { buffer_.resize(size()); }

private:
    [[gnu::noinline]] void grow(std::size_t n)
    {
        const std::size_t used = size();
        buffer_.resize(used + n + step_);
        cur_ = buffer_.data() + used;
        end_ = buffer_.data() + buffer_.size();
    }

    std::string& buffer_;
    char* cur_;
    char* end_;
    std::size_t step_;
};

} // namespace qm
