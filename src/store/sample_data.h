#pragma once
// The two demonstration trades (a disciplined winner and a broken-plan loser) that the trader can
// load to see the dashboard and charts at work, and clear again without touching real trades.

#include "model/records.h"
#include "model/time.h"

namespace qm {

// A trade is a sample when its notes hold one of the two sample texts.
bool isSampleTrade(const Trade& trade);
bool hasSampleTrades(const Journal& journal);

// The winner and the loser as of `now`, for the journal's active account and plan.
std::vector<TradePtr> sampleTrades(const Journal& journal, Instant now);

// The journal with any sample trades removed and the two new ones at the head of the trades;
// loading twice still leaves exactly two.
Journal withSampleData(Journal journal, Instant now);
// The journal with every sample trade removed.
Journal withoutSampleData(Journal journal);

} // namespace qm
