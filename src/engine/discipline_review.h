#pragma once
// The short written review the behaviour guard can ask for, as it is saved to the journal.

#include "engine/behavior_guard.h"
#include "model/records.h"
#include "model/time.h"

#include <optional>
#include <string>

namespace qm {

struct ReviewAnswers {
    std::string whatHappened; // required
    std::string ruleInvolved;
    std::string mistakeTrigger;
    std::string doDifferently;      // required
    std::string nextInPlaybook;     // "yes", "no", "unsure", or empty when not answered
    std::optional<bool> stopForDay; // undecided when empty
};

// Both required answers hold more than blanks.
bool reviewAnswersComplete(const ReviewAnswers& answers);

// A new review for the account: a fresh "review_" id, answers trimmed, the trigger and trade of
// the guard's first review demand ("Review" and no trade when it has none). An answer to the
// playbook question outside its three values counts as not answered.
DisciplineReview makeDisciplineReview(const ReviewAnswers& answers, const BehaviorGuardResult& guard,
                                      std::string accountId, Instant now);

} // namespace qm
