/*
 * Hands out trade texts in write order, either straight from the records or through a ring of
 * buffers filled by a second thread. The encoder waits while all slots are in use, the writer
 * while its batch is not filled; `filled_` and `freed_` carry this under the mutex. next() does
 * not check for the end, so call it at most once per entry of `writes`.
 */
#include "store/row_texts.h"

#include "model/json_codec.h"

#include <algorithm>

namespace qm {

std::unique_ptr<RowTexts> rowTexts(const std::vector<TradePtr>& trades, const std::vector<std::size_t>& writes,
                                   std::size_t aheadFrom)
{
    if (writes.size() >= aheadFrom) {
        return std::make_unique<RowTextsEncodedAhead>(trades, writes);
    }
    return std::make_unique<CachedRowTexts>(trades, writes);
}

std::string_view CachedRowTexts::next()
{
    return compactTradeJson(*trades_[writes_[at_++]]);
}

RowTextsEncodedAhead::RowTextsEncodedAhead(const std::vector<TradePtr>& trades,
                                           const std::vector<std::size_t>& writes)
    : trades_(trades), writes_(writes), thread_([this] { encode(); })
{
}

RowTextsEncodedAhead::~RowTextsEncodedAhead()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void RowTextsEncodedAhead::encode()
{
    std::string scratch;
    // Rounds up: 70 writes make 3 batches, the last with 6 texts.
    const std::size_t batches = (writes_.size() + kBatch - 1) / kBatch;
    for (std::size_t b = 0; b < batches; ++b) {
        {
            std::unique_lock lock(mutex_);
            // Only filled batches are freed, so `freed_` never passes `b` and the unsigned
            // difference cannot wrap.
            changed_.wait(lock, [&] { return stopping_ || b - freed_ < kSlots; });
            if (stopping_) {
                return;
            }
        }
        // The writer reads only batches below `filled_`, and this slot's last batch was freed.
        Slot& slot = slots_[b % kSlots];
        slot.text.clear();
        slot.ends.clear();
        const std::size_t end = std::min(writes_.size(), (b + 1) * kBatch);
        for (std::size_t w = b * kBatch; w < end; ++w) {
            slot.text += compactTradeJsonOnce(*trades_[writes_[w]], scratch);
            slot.ends.push_back(slot.text.size());
        }
        {
            std::lock_guard lock(mutex_);
            filled_ = b + 1;
        }
        changed_.notify_all();
    }
}

std::string_view RowTextsEncodedAhead::next()
{
    // A finished batch is freed one call late, because the last view handed out still points into
    // its slot.
    if (reading_ && inBatch_ == slots_[batch_ % kSlots].ends.size()) {
        {
            std::lock_guard lock(mutex_);
            freed_ = batch_ + 1;
        }
        changed_.notify_all();
        ++batch_;
        reading_ = false;
    }
    if (!reading_) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return filled_ > batch_; });
        reading_ = true;
        inBatch_ = 0;
    }
    const Slot& slot = slots_[batch_ % kSlots];
    // Texts of 5 and 7 bytes give ends 5 and 12, so the second is the 7 bytes from 5.
    const std::size_t begin = inBatch_ == 0 ? 0 : slot.ends[inBatch_ - 1];
    const std::size_t end = slot.ends[inBatch_++];
    return std::string_view(slot.text).substr(begin, end - begin);
}

} // namespace qm
