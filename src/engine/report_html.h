#pragma once
// The three printable reports as self-contained HTML documents: their own stylesheet, a 12 mm
// print margin, nothing fetched from anywhere. Building one never changes the journal.

#include "engine/prop_review.h"
#include "model/records.h"
#include "model/time.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace qm {

struct PeriodReviewInput {
    std::string typeWord;         // "Weekly", "Monthly", "Yearly"
    std::string periodLabel;      // "March 2025"
    std::string scopeLabel;       // the account's name, or "All accounts"
    std::vector<TradePtr> trades; // the period's closed trades
    std::vector<DisciplineReview> reviews;
    std::vector<Playbook> playbooks;
    // Only for a prop account: the account and its entered-limit events.
    std::optional<Account> propAccount;
    std::vector<PropRuleEvent> events;
};

struct AccountReportInput {
    Account account;
    std::vector<TradePtr> closedTrades;
    int openTrades = 0;
    std::vector<DisciplineReview> reviews;
    // Only for a prop account (even an empty list); none: no events section.
    std::optional<std::vector<PropRuleEvent>> events;
};

struct PropSummaryInput {
    Account account;
    std::vector<TradePtr> trades; // the account's trades that have an exit price
    std::vector<PropRuleEvent> events;
};

// The screenshot health check's figures, as its text report gives them.
struct ScreenshotHealthReportInput {
    int referencedTrades = 0;
    std::size_t uniqueFiles = 0;
    std::size_t found = 0;
    std::size_t missing = 0;
    std::size_t unused = 0;
    std::string sizeText; // "12.4 MB", "Unknown"
};

// `now` is the export time written in the sub-line, on the computer's clock.
std::string periodReviewReport(const PeriodReviewInput& input, Instant now);
std::string accountReport(const AccountReportInput& input, Instant now);
std::string propAccountSummary(const PropSummaryInput& input, Instant now);
// The screenshot health report in the reports' printable form (for its PDF): the text report's
// lines as a titled document with one table of figures.
std::string screenshotHealthReportHtml(const ScreenshotHealthReportInput& input, Instant now);

} // namespace qm
