/*
 * Converts the reminder settings between their struct and the compact JSON kept in the store.
 * Parsing is lenient about single fields and strict about the document: a field of the wrong type
 * keeps its default, while broken JSON discards the fields already read.
 */
#include "store/review_reminders.h"

#include "model/json_codec.h"
#include "model/json_writer.h"

#include <simdjson.h>

#include <cmath>

namespace qm {

namespace od = simdjson::ondemand;

ReviewReminders parseReviewReminders(const std::optional<std::string>& stored)
{
    ReviewReminders reminders;
    if (!stored) {
        return reminders;
    }
    od::parser parser;
    const simdjson::padded_string text(*stored);
    od::document doc;
    od::object object;
    if (parser.iterate(text).get(doc) || doc.get_object().get(object)) {
        return reminders;
    }
    // Fields gather here while `reminders` stays untouched, so that each early return hands back
    // pure defaults.
    ReviewReminders read;
    for (auto field : object) {
        std::string_view key;
        od::value value;
        if (field.unescaped_key().get(key) || field.value().get(value)) {
            return reminders;
        }
        od::json_type type;
        if (value.type().get(type)) {
            return reminders;
        }
        if (key == "weeklyEnabled" && type == od::json_type::boolean) {
            bool flag = true;
            if (!value.get_bool().get(flag)) {
                read.weeklyEnabled = flag;
            }
        } else if (key == "monthlyEnabled" && type == od::json_type::boolean) {
            bool flag = true;
            if (!value.get_bool().get(flag)) {
                read.monthlyEnabled = flag;
            }
        } else if (key == "streakGoalWeeks" && type == od::json_type::number) {
            // A goal that is zero, negative or not finite is passed over without failing the rest:
            // {"streakGoalWeeks": 0, "weeklyEnabled": false} gives 4 weeks and false.
            double weeks = 0;
            if (!value.get_double().get(weeks) && std::isfinite(weeks) && weeks > 0) {
                read.streakGoalWeeks = weeks;
            }
        }
    }
    // A document that does not read to its end is unreadable as a whole.
    if (doc.current_location().error() != simdjson::OUT_OF_BOUNDS) {
        return reminders;
    }
    return read;
}

// The keys must stay the same as those parseReviewReminders compares, or saved settings would read
// back as defaults.
std::string encodeReviewReminders(const ReviewReminders& reminders)
{
    std::string out;
    JsonWriter w(out, JsonStyle::Compact);
    w.beginObject();
    w.key("weeklyEnabled").value(reminders.weeklyEnabled);
    w.key("monthlyEnabled").value(reminders.monthlyEnabled);
    w.key("streakGoalWeeks").value(reminders.streakGoalWeeks);
    w.endObject();
    return out;
}

} // namespace qm
