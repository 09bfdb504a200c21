#pragma once
// An immutable text that the records holding the same words share: the rule names and messages of
// rule checks repeat across a whole journal, so a loaded journal keeps each such text once. Reads
// like a const std::string; copies share the text (one pointer, a reference count); equality is
// by content. Safe to copy and read from several threads.

#include <atomic>
#include <compare>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace qm {

class SharedText
{
public:
    SharedText() noexcept = default;
    SharedText(std::string text) : block_(text.empty() ? nullptr : new Block{{1}, std::move(text)}) {}
    SharedText(std::string_view text) : SharedText(std::string(text)) {}
    SharedText(const char* text) : SharedText(std::string(text)) {}
    SharedText(const SharedText& other) noexcept : block_(other.block_) { retain(); }
    SharedText(SharedText&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
    SharedText& operator=(const SharedText& other) noexcept
    {
        SharedText copy(other);
        std::swap(block_, copy.block_);
        return *this;
    }
    SharedText& operator=(SharedText&& other) noexcept
    {
        std::swap(block_, other.block_);
        return *this;
    }
    ~SharedText() { release(); }

    const std::string& str() const noexcept { return block_ ? block_->text : emptyText(); }
    operator const std::string&() const noexcept { return str(); }
    operator std::string_view() const noexcept { return str(); }
    const char* c_str() const noexcept { return str().c_str(); }
    const char* data() const noexcept { return str().data(); }
    std::size_t size() const noexcept { return str().size(); }
    bool empty() const noexcept { return block_ == nullptr; }
    // Whether both hold the very same text object (shared), not merely equal words.
    bool sharesWith(const SharedText& other) const noexcept { return block_ == other.block_; }

    friend bool operator==(const SharedText& a, const SharedText& b) noexcept
    {
        return a.block_ == b.block_ || a.str() == b.str();
    }
    friend bool operator==(const SharedText& a, std::string_view b) noexcept { return a.str() == b; }
    friend bool operator==(const SharedText& a, const std::string& b) noexcept { return a.str() == b; }
    friend bool operator==(const SharedText& a, const char* b) noexcept { return a.str() == b; }
    friend std::strong_ordering operator<=>(const SharedText& a, const SharedText& b) noexcept
    {
        return a.str().compare(b.str()) <=> 0;
    }
    friend std::strong_ordering operator<=>(const SharedText& a, std::string_view b) noexcept
    {
        return std::string_view(a.str()).compare(b) <=> 0;
    }
    friend std::string operator+(const SharedText& a, std::string_view b) { return a.str() + std::string(b); }
    friend std::string operator+(std::string_view a, const SharedText& b) { return std::string(a) + b.str(); }

private:
    struct Block {
        std::atomic<std::size_t> refs;
        const std::string text;
    };
    static const std::string& emptyText() noexcept
    {
        static const std::string empty;
        return empty;
    }
    void retain() const noexcept
    {
        if (block_) {
            block_->refs.fetch_add(1, std::memory_order_relaxed);
        }
    }
    void release() noexcept
    {
        if (block_ && block_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            delete block_;
        }
        block_ = nullptr;
    }

    Block* block_ = nullptr;
};

// Hands out one SharedText per distinct text seen, for a reader that makes many records at once
// (decoding a journal). Not thread-safe; lives as long as the reading.
class TextPool
{
public:
    SharedText get(std::string_view text)
    {
        if (text.empty()) {
            return {};
        }
        const auto found = texts_.find(text);
        if (found != texts_.end()) {
            return found->second;
        }
        SharedText shared{std::string(text)};
        const std::string_view key = shared; // the shared text outlives its map entry
        return texts_.emplace(key, std::move(shared)).first->second;
    }

private:
    std::unordered_map<std::string_view, SharedText> texts_;
};

} // namespace qm

template <> struct std::hash<qm::SharedText> {
    std::size_t operator()(const qm::SharedText& t) const noexcept { return std::hash<std::string_view>{}(t); }
};
