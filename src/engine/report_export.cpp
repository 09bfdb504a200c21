/*
 * Gathers what a report needs from the journal, has it rendered as HTML and names the result.
 * buildReport settles on an account, then follows one branch per report kind: an input function
 * selects trades, reviews and rule events, the renderer turns them into HTML, and matching helpers
 * supply the file name and toast. The same clock value is passed to the rendering and the file
 * name, and also picks the period when no anchor is given.
 */
#include "engine/report_export.h"

#include "engine/format.h"
#include "engine/report_text.h"
#include "engine/review_data.h"
#include "engine/text.h"
#include "model/journal_ops.h"

namespace qm {
namespace {

// An account without an id gives empty text, which the trade and review lookups then receive as
// its id.
std::string accountIdOf(const Account& account)
{
    return account.id.value_or("");
}

} // namespace

std::optional<ReportKind> parseReportKind(std::string_view text)
{
    if (text == "period") {
        return ReportKind::PeriodReview;
    }
    if (text == "account") {
        return ReportKind::AccountReport;
    }
    if (text == "prop") {
        return ReportKind::PropSummary;
    }
    return std::nullopt;
}

// Trades are selected before events because the events are derived from those same trades. In the
// All scope the function returns early, leaving the prop account and events unset.
PeriodReviewInput periodReviewInput(const Journal& journal, const ReviewPeriod& period, ReviewScope scope,
                                    std::string_view accountId)
{
    PeriodReviewInput in;
    in.typeWord = periodTypeWord(period.kind);
    in.periodLabel = period.label;
    in.playbooks = journal.playbooks.value_or(std::vector<Playbook>{});
    if (scope == ReviewScope::All) {
        in.scopeLabel = "All accounts";
        in.trades = tradesInPeriod(scopedClosedTrades(journal, ReviewScope::All), period);
        // No account id is passed here, so reviews are narrowed by the period alone.
        in.reviews = reviewsOf(journal, std::nullopt, &period);
        return in;
    }
    in.scopeLabel = accountDisplayName(journal, accountId);
    in.trades = tradesInPeriod(closedTradesOfAccount(journal, accountId), period);
    in.reviews = reviewsOf(journal, accountId, &period);
    if (const Account* account = findAccount(journal, accountId);
        account && isPropAccount(account->accountType)) {
        in.propAccount = *account;
        // The rule check sees just the period's trades, so its running loss starts at 0 and its
        // peak at the starting equity, whatever happened before the period.
        in.events = reviewPropRules(*account, in.trades);
    }
    return in;
}

AccountReportInput accountReportInput(const Journal& journal, const Account& account)
{
    AccountReportInput in;
    in.account = account;
    const std::string id = accountIdOf(account);
    for (auto& t : tradesOfAccount(journal, id)) {
        // Closed here means having a P&L. A trade with an exit price but no P&L is counted as
        // open, whereas propSummaryInput goes by the exit price.
        if (t->pnl) {
            // The pointer is moved out of the list being walked, so t must not be used after this.
            in.closedTrades.push_back(std::move(t));
        } else {
            ++in.openTrades;
        }
    }
    // The null period lifts the date limit that periodReviewInput applies.
    in.reviews = reviewsOf(journal, id, nullptr);
    if (isPropAccount(account.accountType)) {
        in.events = reviewPropRules(account, in.closedTrades);
    }
    return in;
}

PropSummaryInput propSummaryInput(const Journal& journal, const Account& account)
{
    PropSummaryInput in;
    in.account = account;
    for (auto& t : tradesOfAccount(journal, accountIdOf(account))) {
        if (t->exitPrice) {
            in.trades.push_back(std::move(t));
        }
    }
    // There is no test of the account type here, unlike the other two inputs. Trades kept without
    // a P&L do not affect the loss checks but still count for the size and news checks.
    in.events = reviewPropRules(account, in.trades);
    return in;
}

std::string periodReviewFileName(PeriodKind kind, Instant now)
{
    return "quellmark-" + std::string(periodFileWord(kind)) + "-review-" + fileStamp(now) + ".html";
}

std::string accountReportFileName(std::string_view accountName, Instant now)
{
    // The account name goes through fileNamePart because it is free text, while the other parts of
    // the name are fixed words and a time stamp.
    return "quellmark-account-" + fileNamePart(accountName) + "-" + fileStamp(now) + ".html";
}

std::string propSummaryFileName(Instant now)
{
    return "quellmark-prop-summary-" + fileStamp(now) + ".html";
}

std::string periodReviewToast(PeriodKind kind)
{
    return std::string(periodTypeWord(kind)) + " review exported as HTML.";
}

std::string accountReportToast(std::string_view accountName)
{
    // A name that is empty after trimming is replaced by a plain word, giving "Account report
    // exported for account."
    const auto name = trimmed(accountName);
    return "Account report exported for " + (name.empty() ? std::string("account") : std::string(name)) + ".";
}

std::string propSummaryToast()
{
    return "Prop summary exported.";
}

ReportFile buildReport(const Journal& journal, const ReportRequest& request, Instant now)
{
    // The requested id is tried first. If it is absent or matches no account, the active account
    // is looked up instead, so an unknown id does not stop the export.
    const Account* account = request.accountId ? findAccount(journal, *request.accountId) : nullptr;
    if (account == nullptr) {
        account = findAccount(journal, activeAccountId(journal));
    }
    // A journal not yet normalised may have no account list; its working account stands in.
    const Account& chosen = account ? *account : journal.account;
    // When neither lookup found an account, the id comes from the journal's active account setting
    // and not from the working account standing in for it.
    const std::string id = account ? accountIdOf(chosen) : activeAccountId(journal);

    ReportFile file;
    switch (request.kind) {
    case ReportKind::PeriodReview: {
        // An anchor date takes precedence and selects the period around it; without one, offset 0
        // selects the period holding today.
        const ReviewPeriod period = request.anchor ? periodContaining(request.period, *request.anchor)
                                                   : reviewPeriod(request.period, 0, now);
        // The account is passed as an id, and periodReviewInput looks it up again. The All scope
        // ignores it.
        file.html = periodReviewReport(periodReviewInput(journal, period, request.scope, id), now);
        file.fileName = periodReviewFileName(request.period, now);
        file.toast = periodReviewToast(request.period);
        break;
    }
    case ReportKind::AccountReport:
        file.html = accountReport(accountReportInput(journal, chosen), now);
        file.fileName = accountReportFileName(chosen.name, now);
        file.toast = accountReportToast(chosen.name);
        break;
    case ReportKind::PropSummary:
        file.html = propAccountSummary(propSummaryInput(journal, chosen), now);
        file.fileName = propSummaryFileName(now);
        file.toast = propSummaryToast();
        break;
    }
    return file;
}

} // namespace qm
