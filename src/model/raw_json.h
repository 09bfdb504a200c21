#pragma once
// Pieces of JSON the typed model keeps verbatim, and the per-record cache of serialized text.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qm {

// A field the model has no typed slot for (an unknown key), or a known field whose stored value
// had the wrong type. `json` is the value as compact JSON text; it is written back unchanged.
struct RawField {
    std::string key;
    std::string json;
    bool operator==(const RawField&) const = default;
};
using Extras = std::vector<RawField>;

// Every record carries its kept-aside fields. Bit i of `rawKnown` is set when known field i (in the
// record's field order) was stored with the wrong type; its raw value then sits in `extras` and the
// typed member holds the field's default, which is how every reader treats such a value.
struct KeptFields {
    Extras extras;
    std::uint64_t rawKnown = 0;
    bool operator==(const KeptFields&) const = default;
};

// A field that can be absent, present as null, or hold a value.
template <class T>
using OptionalNullable = std::optional<std::optional<T>>;

// Serialized compact JSON of an immutable record, filled on first encode. A copy of a record is a
// new record that may be changed, so copies start without a cache. Thread-safe for readers of a
// shared const record (the file writer encodes on its own thread).
class JsonCache {
public:
    JsonCache() = default;
    JsonCache(const JsonCache&) noexcept {}
    JsonCache& operator=(const JsonCache&) noexcept
    {
        reset();
        return *this;
    }
    ~JsonCache() { delete text_.load(std::memory_order_acquire); }

    const std::string* get() const noexcept { return text_.load(std::memory_order_acquire); }

    // Keeps `text` unless another thread stored first; returns the text that is kept.
    const std::string* store(std::string text) const
    {
        auto* fresh = new std::string(std::move(text));
        const std::string* expected = nullptr;
        if (!text_.compare_exchange_strong(expected, fresh, std::memory_order_acq_rel)) {
            delete fresh;
            return expected;
        }
        return fresh;
    }

    void reset() noexcept { delete text_.exchange(nullptr, std::memory_order_acq_rel); }

    // The cache never takes part in comparisons of records.
    bool operator==(const JsonCache&) const noexcept { return true; }

private:
    mutable std::atomic<const std::string*> text_{nullptr};
};

} // namespace qm
