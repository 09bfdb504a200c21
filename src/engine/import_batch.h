#pragma once
// Building the trades of an import batch. Each row is built as the trade builder builds any
// trade; its loss streak counts the whole journal (every account) plus the rows built before it
// in the batch, as if each built trade had been put at the head of the journal's list in turn.

#include "engine/trade_builder.h"
#include "engine/trade_input.h"
#include "model/records.h"
#include "model/time.h"

#include <span>
#include <string_view>
#include <vector>

namespace qm {

// The batch's trades in row order. A row without an account gets `defaultAccountId`. Every time of
// the build is `now`. Time and memory grow with the journal and the batch as n log n.
std::vector<TradePtr> buildImportBatch(std::span<const TradeInput> rows, const Plan* plan,
                                       std::span<const TradePtr> journalTrades,
                                       std::span<const InstrumentAssumption> assumptions,
                                       std::string_view defaultAccountId, Instant now);

} // namespace qm
