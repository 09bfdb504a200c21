#pragma once
// Closed trades described field by field for the review, chart and report tests.

#include "model/records.h"
#include "status_fixtures.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Tests describe trades by naming only the fields that matter; GCC 12 warns about every field
// a designated initializer leaves to its default, which is the point here.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace qm::test {

struct TradeShape {
    double pnl = 0;
    std::string at = "2025-01-06T15:00:00.000Z"; // result time
    std::optional<double> r;
    std::string setup;
    std::string strategy;
    std::string symbol = "NQ";
    std::vector<std::string> tags;
    std::vector<std::string> violations; // failed rule checks by name
    bool followedPlan = true;
    double discipline = 100;
    std::string session;
    std::optional<double> riskPct;
    std::optional<std::string> fit;
    std::string accountId;
};

inline TradePtr make(const TradeShape& s)
{
    Trade t = tradeRecord(s.pnl, s.at);
    t.rMultiple = s.r;
    t.setup = s.setup;
    t.strategy = s.strategy;
    t.symbol = s.symbol;
    t.mistakeTags = s.tags;
    for (const auto& rule : s.violations) {
        t.ruleChecks.push_back(failedCheck(rule));
    }
    t.followedPlan = s.followedPlan;
    t.disciplineScore = s.discipline;
    t.session = s.session;
    t.plannedRiskPct = s.riskPct;
    t.setupFitStatus = s.fit;
    if (!s.accountId.empty()) {
        t.accountId = s.accountId;
    }
    return std::make_shared<const Trade>(std::move(t));
}

inline std::vector<TradePtr> makeAll(const std::vector<TradeShape>& shapes)
{
    std::vector<TradePtr> trades;
    for (const auto& s : shapes) {
        trades.push_back(make(s));
    }
    return trades;
}

inline Account account(std::string id, std::string name, AccountType type = AccountType::Personal)
{
    Account a;
    a.id = std::move(id);
    a.name = std::move(name);
    a.accountType = type;
    a.archived = false;
    return a;
}

inline DisciplineReview review(std::string accountId, std::string createdAt, std::string trigger,
                               std::optional<bool> stopForDay = std::nullopt)
{
    DisciplineReview r;
    r.id = "review_" + createdAt;
    r.accountId = std::move(accountId);
    r.createdAt = std::move(createdAt);
    r.trigger = std::move(trigger);
    r.whatHappened = "Chased the open";
    r.doDifferently = "Wait for the retest";
    r.stopForDay = stopForDay;
    return r;
}

} // namespace qm::test
