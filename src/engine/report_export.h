#pragma once
// Exporting a report from the journal: which trades, reviews and events go into each of the three
// reports, the file name and the toast. This is the whole surface a caller needs: pick a kind, a
// period and an account, pass the clock, and save `html` under `fileName`.

#include "engine/periods.h"
#include "engine/report_html.h"
#include "engine/review_scope.h"
#include "model/records.h"
#include "model/time.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace qm {

enum class ReportKind { PeriodReview, AccountReport, PropSummary };

// "period", "account", "prop"; nothing for any other text.
std::optional<ReportKind> parseReportKind(std::string_view text);

inline constexpr std::string_view kReportMediaType = "text/html;charset=utf-8";

struct ReportRequest {
    ReportKind kind = ReportKind::PeriodReview;
    PeriodKind period = PeriodKind::Week; // period review only
    // A local calendar date inside the period; none: today on the computer's clock.
    std::optional<std::chrono::year_month_day> anchor;
    // The account to report on; none, or an id no account carries: the active account.
    std::optional<std::string> accountId;
    // Period review only: All reads every account's trades and reviews and has no prop section.
    ReviewScope scope = ReviewScope::Active;
};

struct ReportFile {
    std::string fileName; // "quellmark-monthly-review-2025-01-06-14-30-05.html"
    std::string html;
    std::string toast; // "Monthly review exported as HTML."
};

ReportFile buildReport(const Journal& journal, const ReportRequest& request, Instant now);

// --- The inputs and names, for callers that hold the figures already ----------------------------

// The period's closed trades of the account (every account in the All scope), the reviews
// written within the period, the journal's playbooks, and for a prop account its events over the
// period's trades.
PeriodReviewInput periodReviewInput(const Journal& journal, const ReviewPeriod& period, ReviewScope scope,
                                    std::string_view accountId);
// The account's closed trades, the count of the rest, all of its reviews, and for a prop account
// its events over the closed trades.
AccountReportInput accountReportInput(const Journal& journal, const Account& account);
// The account's trades that have an exit price and its events over them.
PropSummaryInput propSummaryInput(const Journal& journal, const Account& account);

std::string periodReviewFileName(PeriodKind kind, Instant now);
std::string accountReportFileName(std::string_view accountName, Instant now);
std::string propSummaryFileName(Instant now);

std::string periodReviewToast(PeriodKind kind);
std::string accountReportToast(std::string_view accountName);
std::string propSummaryToast();

} // namespace qm
