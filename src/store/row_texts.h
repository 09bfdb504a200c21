#pragma once
// The compact texts of the trades a mirror commit writes, handed out one at a time in the order
// the rows are written.
//
// A small change takes each record's cached text (encoding and keeping it when there is none yet),
// so that the file write that follows finds it again. A large change (a restore, an import) has its
// texts encoded on a second thread a few batches ahead of the writer, into buffers that are used
// over and over and never kept: hundreds of megabytes of new text would otherwise be fresh memory
// to fill while the commit waits, and would then stay in memory beside the records.

#include "model/records.h"

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace qm {

class RowTexts
{
public:
    virtual ~RowTexts() = default;
    // The next trade's text, valid until the following call.
    virtual std::string_view next() = 0;
};

// Texts of `trades[writes[0]]`, `trades[writes[1]]`, ...: encoded ahead when there are at least
// `aheadFrom` of them, from the records' caches otherwise. Both reference arguments must outlive
// the result.
std::unique_ptr<RowTexts> rowTexts(const std::vector<TradePtr>& trades, const std::vector<std::size_t>& writes,
                                   std::size_t aheadFrom);

class CachedRowTexts final : public RowTexts
{
public:
    CachedRowTexts(const std::vector<TradePtr>& trades, const std::vector<std::size_t>& writes)
        : trades_(trades), writes_(writes)
    {
    }
    std::string_view next() override;

private:
    const std::vector<TradePtr>& trades_;
    const std::vector<std::size_t>& writes_;
    std::size_t at_ = 0;
};

class RowTextsEncodedAhead final : public RowTexts
{
public:
    RowTextsEncodedAhead(const std::vector<TradePtr>& trades, const std::vector<std::size_t>& writes);
    // Stops the encoding thread, whether or not every text was taken.
    ~RowTextsEncodedAhead() override;
    std::string_view next() override;

    static constexpr std::size_t kBatch = 32; // texts per buffer
    static constexpr std::size_t kSlots = 4;  // buffers, filled in turn

private:
    void encode();

    struct Slot {
        std::string text;
        std::vector<std::size_t> ends; // where each text of the batch ends in `text`
    };

    const std::vector<TradePtr>& trades_;
    const std::vector<std::size_t>& writes_;
    Slot slots_[kSlots];
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t filled_ = 0; // batches encoded
    std::size_t freed_ = 0;  // batches the writer is done with
    bool stopping_ = false;
    // The writer's place: the batch it reads and the next text in it.
    std::size_t batch_ = 0;
    std::size_t inBatch_ = 0;
    bool reading_ = false;
    std::thread thread_; // last: started once everything above is ready
};

} // namespace qm
