#pragma once
// What the charts and the edge insights read of each closed trade, gathered in one walk. A long
// journal's records lie far apart in memory, and walking them once per chart and once per insight
// rule cost far more than the figures themselves; every figure is then taken from this compact
// list, in the same order and with the same sums as from the trades.

#include "engine/stats.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace qm {

struct ClosedTradeFacts {
    const Trade* trade;  // the record, which outlives the facts
    std::uint32_t position; // of the record in the list the facts follow
    std::int64_t millis; // result time; kUnreadableMillis when unreadable
    std::int64_t day;    // local day number of the result time, when the time reads
    double pnl;
    double r;       // a missing R counts as 0
    double riskPct; // planned risk, when sized (finite)
    bool sized;
    bool canonical; // the result time is in the usual stored form (its short date comes from `day`)
    bool ruleBreaking;
    int violations;
    std::string_view setup;   // the chart setup label ("Unlabeled" when blank)
    std::string_view session; // as stored
    // The same texts as label ids (factLabelId), so that grouping and matching by them reads no
    // record: the chart setup label, the session, and the playbook setup below.
    std::uint32_t setupId;
    std::uint32_t sessionId;
    std::uint32_t playbookSetupId;
    // The mistake tags as label ids, in order: tagCount of them, the first kInlineTags kept here
    // (a trade with more is read from its record).
    std::uint32_t tagCount;
    std::array<std::uint32_t, 4> tagIds;
    // What the breakdown and the playbook table read besides.
    double discipline;
    std::string_view playbookSetup; // setup, else strategy, trimmed; empty when both are blank
    std::string_view resultText;    // closedAt, else openedAt, as stored
    const std::vector<std::string>* mistakeTags;
    bool fitFlagged; // the setup fit needs review or has warnings
};

// Texts as small numbers: the same text has the same id everywhere in the process, for as long
// as it runs (ids are never given back), so that facts group and match by id.
std::uint32_t factLabelId(std::string_view text);
// The text of an id; it lives as long as the process.
std::string_view factLabelText(std::uint32_t id);
// The id of a text given an id before; none for a text never given one (no fact holds it).
std::optional<std::uint32_t> knownFactLabelId(std::string_view text);
// One more than the greatest id given so far.
std::uint32_t factLabelCount();

// The list's trades that have a P&L (null entries skipped), in list order.
std::vector<ClosedTradeFacts> closedTradeFacts(TradeList trades);
// The facts of `after` from `previous`, the facts of `before`: exactly closedTradeFacts(after).
// A record both lists hold (the same shared object) keeps its facts; only the others are read,
// so a commit that replaced one trade of a long list reads one record. `before`'s records that
// `after` still holds must be alive; many changes read the whole list afresh. A change between a
// shared head and tail of the lists is made in `previous` itself (handed over, not copied): a
// commit then neither allocates nor copies the facts of a long list.
std::vector<ClosedTradeFacts> updateClosedTradeFacts(std::vector<ClosedTradeFacts> previous, TradeList before,
                                                     TradeList after);

// Positions into the facts in ascending result time, equal times in list order: the order of
// closedTimeOrder and timeOrder over the same trades.
std::vector<std::uint32_t> factsTimeOrder(const std::vector<ClosedTradeFacts>& facts);

struct SetupPnlTotal {
    std::string_view label;
    double pnl = 0; // summed in list order
    int count = 0;
};
// Per chart setup label, in first-met order.
std::vector<SetupPnlTotal> setupTotals(const std::vector<ClosedTradeFacts>& facts);

// The edge insights of edgeInsights from gathered facts; `timeOrder` is factsTimeOrder(facts).
std::vector<std::string> edgeInsightsOf(const std::vector<ClosedTradeFacts>& facts,
                                        const std::vector<std::uint32_t>& timeOrder,
                                        const std::vector<SetupPnlTotal>& setups, std::string_view currency);

} // namespace qm
