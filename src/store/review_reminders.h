#pragma once
// The review reminder preferences of the Settings panel, kept as JSON under
// quellmark_review_reminders_v1 in the local key-value store.

#include <optional>
#include <string>
#include <string_view>

namespace qm {

inline constexpr std::string_view kReviewRemindersKey = "quellmark_review_reminders_v1";

struct ReviewReminders {
    bool weeklyEnabled = true;
    bool monthlyEnabled = true;
    double streakGoalWeeks = 4;
    bool operator==(const ReviewReminders&) const = default;
};

// Each field is taken only when it has the right type (the streak goal also above 0), else its
// default; a missing or unreadable value gives every default.
ReviewReminders parseReviewReminders(const std::optional<std::string>& stored);
std::string encodeReviewReminders(const ReviewReminders& reminders);

} // namespace qm
