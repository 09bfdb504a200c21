#pragma once
// Keeps the n newest of a stream of trades (by a time, equal times in the order offered), without
// sorting the whole stream.

#include "model/records.h"
#include "model/time.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace qm {

class NewestTrades
{
public:
    explicit NewestTrades(std::size_t count) : count_(count) { top_.reserve(count + 1); }

    void offer(Instant time, std::size_t position, const TradePtr& trade)
    {
        const Entry e{time, position, &trade};
        if (top_.size() == count_ && !newer(e, top_.back())) {
            return;
        }
        top_.insert(std::upper_bound(top_.begin(), top_.end(), e, newer), e);
        if (top_.size() > count_) {
            top_.pop_back();
        }
    }

    // Newest first.
    std::vector<TradePtr> trades() const
    {
        std::vector<TradePtr> out;
        out.reserve(top_.size());
        for (const auto& e : top_) {
            out.push_back(*e.trade);
        }
        return out;
    }

private:
    struct Entry {
        Instant time;
        std::size_t position;
        const TradePtr* trade;
    };
    static bool newer(const Entry& a, const Entry& b)
    {
        return a.time != b.time ? a.time > b.time : a.position < b.position;
    }
    std::size_t count_;
    std::vector<Entry> top_;
};

} // namespace qm
