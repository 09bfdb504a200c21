/*
 * Builds two fixed demonstration trades, puts them at the head of a journal and takes them out
 * again. Each sample goes from a constant table row through JSON text and the journal's decoder to
 * a shared immutable trade. Nothing but the note text marks a trade as a sample, so loading,
 * detecting and clearing all rest on the same test. The functions keep no state: they take a
 * journal and return trades, an answer or a changed journal.
 */
#include "store/sample_data.h"

#include "model/ids.h"
#include "model/journal_ops.h"
#include "model/json_codec.h"
#include "model/json_writer.h"

#include <algorithm>
#include <memory>
#include <string_view>

namespace qm {
namespace {

// These sentences are the only mark of a sample. If the wording changes, samples already stored
// under the old text are no longer recognised or cleared.
constexpr std::string_view kWinnerNote = "Sample disciplined winner.";
constexpr std::string_view kLoserNote = "Sample broken-plan loser.";

// Rows are filled by position, so reordering fields of like type would shift values without a
// compile error.
struct SampleValues {
    std::string_view symbol;
    std::string_view market;
    std::string_view positionMode; // stored as written, even where it is no position mode of ours
    std::string_view direction;
    double entryPrice, exitPrice, stopLoss, takeProfit;
    double pnl, rMultiple, plannedRisk, plannedReward;
    double disciplineScore;
    bool followedPlan;
    std::string_view setup;
    std::string_view notes;
};

// The stop is 0.005 below the entry and the exit 0.005 above it, a gain of one risk unit: pnl 500
// against a planned risk of 500 gives rMultiple 1.
constexpr SampleValues kWinner{
    "EURUSD", "FOREX", "LOTS", "LONG",           1.1,        1.105, 1.095, 1.11, 500, 1, 500,
    1000,     92,      true,   "Trend Pullback", kWinnerNote};
// For this short the stop is 10 points above the entry but the exit is 20 points above it, so the
// loss is twice the planned risk: -40 against 20 gives rMultiple -2.
constexpr SampleValues kLoser{
    "MNQ", "FUTURES", "CONTRACTS", "SHORT",           19500,     19520, 19510, 19460, -40, -2, 20,
    80,    58,        false,       "Failed Breakout", kLoserNote};

// The sample is written as the document would hold it and read back through the journal's own
// reader, so that the fields no other record carries (`market`, `actualRiskReward`) and the
// stored position-mode words travel exactly like fields read from a file.
TradePtr buildSample(const SampleValues& v, const std::optional<std::string>& planId,
                     const std::string& accountId, const std::string& nowIso)
{
    std::string json;
    JsonWriter w(json, JsonStyle::Compact);
    w.beginObject();
    w.key("id").value(newId("trade"));
    w.key("tradingPlanId");
    planId ? w.value(*planId) : w.null();
    w.key("symbol").value(v.symbol);
    w.key("market").value(v.market);
    w.key("instrumentProfile").value(v.market);
    w.key("positionMode").value(v.positionMode);
    w.key("direction").value(v.direction);
    w.key("entryPrice").value(v.entryPrice);
    w.key("exitPrice").value(v.exitPrice);
    w.key("stopLoss").value(v.stopLoss);
    w.key("takeProfit").value(v.takeProfit);
    w.key("positionInput").value(1);
    w.key("plannedRR").value(2);
    w.key("leverage").value(1);
    w.key("fees").value(0);
    w.key("pnl").value(v.pnl);
    w.key("rMultiple").value(v.rMultiple);
    w.key("plannedRisk").value(v.plannedRisk);
    w.key("plannedReward").value(v.plannedReward);
    w.key("actualRiskReward").value(1);
    w.key("disciplineScore").value(v.disciplineScore);
    w.key("ruleChecks").beginArray().endArray();
    w.key("followedPlan").value(v.followedPlan);
    w.key("strategy").value(v.setup);
    w.key("setup").value(v.setup);
    w.key("session").value("NEW_YORK");
    w.key("timeframe").value("15m");
    w.key("emotionalState").value("Calm");
    w.key("confidenceScore").value(8);
    w.key("mistakeTags").beginArray().endArray();
    w.key("notes").value(v.notes);
    w.key("screenshotUrl").value("");
    w.key("isNewsTrade").value(false);
    w.key("openedAt").value(nowIso);
    w.key("closedAt").value(nowIso);
    w.key("createdAt").value(nowIso);
    w.key("updatedAt").value(nowIso);
    // The key is left out altogether when there is no active account, whereas a missing plan is
    // written as an explicit null.
    if (!accountId.empty()) {
        w.key("accountId").value(accountId);
    }
    w.endObject();
    // A text the decoder refuses gives a null pointer, which sampleTrades leaves out of its
    // result.
    std::optional<Trade> trade = decodeTrade(json);
    return trade ? std::make_shared<const Trade>(std::move(*trade)) : nullptr;
}

} // namespace

bool isSampleTrade(const Trade& trade)
{
    // A substring test: notes that were extended still match as long as one sentence stays intact,
    // including its case.
    return trade.notes.find(kWinnerNote) != std::string::npos ||
           trade.notes.find(kLoserNote) != std::string::npos;
}

bool hasSampleTrades(const Journal& journal)
{
    return std::any_of(journal.trades.begin(), journal.trades.end(),
                       [](const TradePtr& t) { return t && isSampleTrade(*t); });
}

std::vector<TradePtr> sampleTrades(const Journal& journal, Instant now)
{
    const Plan* plan = activePlan(journal);
    const std::optional<std::string> planId = plan ? std::optional<std::string>(plan->id) : std::nullopt;
    const std::string accountId = activeAccountId(journal);
    const std::string nowIso = toIso(now);
    std::vector<TradePtr> samples;
    for (const SampleValues* values : {&kWinner, &kLoser}) {
        if (TradePtr trade = buildSample(*values, planId, accountId, nowIso)) {
            samples.push_back(std::move(trade));
        }
    }
    return samples;
}

Journal withSampleData(Journal journal, Instant now)
{
    // The samples must be built before the loop below moves the trades out of the journal. They
    // also come first in the new list, which puts them at its head.
    std::vector<TradePtr> trades = sampleTrades(journal, now);
    for (TradePtr& trade : journal.trades) {
        // Old samples are dropped here, which is what keeps a second load from adding up. Null
        // entries are dropped as well.
        if (trade && !isSampleTrade(*trade)) {
            trades.push_back(std::move(trade));
        }
    }
    journal.trades = std::move(trades);
    return journal;
}

Journal withoutSampleData(Journal journal)
{
    // Unlike withSampleData, this leaves null entries where they are.
    std::erase_if(journal.trades, [](const TradePtr& t) { return t && isSampleTrade(*t); });
    return journal;
}

} // namespace qm
