/*
 * Trims the typed answers, tests whether the two required ones still hold text, and builds the
 * journal record; the builder does not run that test itself, so a caller that needs complete
 * answers runs it first.
 */
#include "engine/discipline_review.h"

#include "model/ids.h"

#include <string_view>

namespace qm {
namespace {

std::string trimmed(std::string_view s)
{
    // Just these six ASCII characters count as blanks; a non-breaking space stays and makes an
    // answer count as filled.
    constexpr std::string_view blanks = " \t\n\r\f\v";
    const auto first = s.find_first_not_of(blanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return std::string(s.substr(first, s.find_last_not_of(blanks) - first + 1));
}

} // namespace

bool reviewAnswersComplete(const ReviewAnswers& answers)
{
    return !trimmed(answers.whatHappened).empty() && !trimmed(answers.doDifferently).empty();
}

DisciplineReview makeDisciplineReview(const ReviewAnswers& answers, const BehaviorGuardResult& guard,
                                      std::string accountId, Instant now)
{
    DisciplineReview review;
    review.id = newId("review");
    review.accountId = std::move(accountId);
    review.createdAt = toIso(now);
    review.trigger = guard.reviewTrigger.value_or("Review");
    review.relatedTradeId = guard.reviewTradeId;
    review.whatHappened = trimmed(answers.whatHappened);
    review.ruleInvolved = trimmed(answers.ruleInvolved);
    review.mistakeTrigger = trimmed(answers.mistakeTrigger);
    review.doDifferently = trimmed(answers.doDifferently);
    const auto next = trimmed(answers.nextInPlaybook);
    // Compared after trimming and by exact case: " yes " is stored as "yes", while "Yes" becomes
    // an empty text.
    review.nextInPlaybook = next == "yes" || next == "no" || next == "unsure" ? next : std::string();
    review.stopForDay = answers.stopForDay;
    return review;
}

} // namespace qm
