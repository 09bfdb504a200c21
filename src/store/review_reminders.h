#pragma once
// The review reminder preferences of the Settings panel, kept as JSON in the local key-value
// store (Preference::ReviewReminders).

#include <optional>
#include <string>
#include <string_view>

namespace qm {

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
