/*
 * Turns the widget choice of an account into stored JSON and back. Reading decodes the preference
 * text one level at a time, down to the widget ids, and passes them through
 * normalizeDashboardWidgets, so callers get known ids without duplicates. Writing does not
 * normalize: it encodes the list as given and merges it into the object already stored. No layout
 * is cached here between calls.
 */
#include "screens/dashboard/dashboard_layout.h"

#include "app/screen_api/app_services.h"
#include "model/json_codec.h"
#include "model/json_writer.h"

namespace qm {
namespace {

QString q(std::string_view s)
{
    // The length is passed along because a string_view need not end in a null character.
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

bool isKnown(const QString& id)
{
    for (const auto& w : kDashboardWidgets) {
        if (id == q(w.id)) {
            return true;
        }
    }
    return false;
}

// Every layout kept, in stored order; none when the stored value is not a JSON object.
Extras storedLayouts(const UiPreferences& preferences)
{
    return decodeJsonObject(preferences.value(Preference::DashboardLayout)).value_or(Extras{});
}

} // namespace

const std::array<LayoutPreset, 4>& layoutPresets()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::array<LayoutPreset, 4> presets{{
        {"focus", "Focus", "Operational focus",
         {"safeToTrade", "currentBalance", "dailyLossRemaining", "disciplineScore", "riskGuard", "needsAttention",
          "riskProtocol", "recentTrades"}},
        {"risk", "Risk", "Risk-control focus",
         {"safeToTrade", "currentBalance", "dailyLossRemaining", "disciplineScore", "todayPnl", "riskGuard",
          "needsAttention", "riskProtocol"}},
        {"performance", "Performance", "Analytics focus",
         {"currentBalance", "disciplineScore", "todayPnl", "equityCurve", "recentTrades", "performanceMetrics"}},
        {"compact", "Compact", "Minimal overview",
         {"safeToTrade", "currentBalance", "dailyLossRemaining", "needsAttention", "recentTrades"}},
    }};
    return presets;
}

QStringList defaultDashboardWidgets()
{
    QStringList ids;
    for (const auto& w : kDashboardWidgets) {
        ids << q(w.id);
    }
    return ids;
}

// The result is never empty, and outer blanks do not make a new key: " Main " and "Main" share one
// layout.
QString dashboardLayoutKey(std::string_view accountName)
{
    const QString name = q(accountName).trimmed();
    return name.isEmpty() ? QStringLiteral("default") : name;
}

QStringList normalizeDashboardWidgets(const QStringList& stored)
{
    QStringList ids = stored;
    // The replacements go to the end, and only those not listed yet: accountSummary,
    // currentBalance becomes currentBalance, dailyLossRemaining, disciplineScore.
    if (ids.contains(QStringLiteral("accountSummary"))) {
        ids.removeAll(QStringLiteral("accountSummary"));
        for (const char* id : {"currentBalance", "dailyLossRemaining", "disciplineScore"}) {
            if (!ids.contains(QLatin1String(id))) {
                ids << QLatin1String(id);
            }
        }
    }
    QStringList out;
    for (const QString& id : ids) {
        // Of several equal ids the first keeps its place and the later ones are dropped.
        if (isKnown(id) && !out.contains(id)) {
            out << id;
        }
    }
    return out.isEmpty() ? defaultDashboardWidgets() : out;
}

QStringList readDashboardLayout(const UiPreferences& preferences, const QString& layoutKey)
{
    // Each step runs only if the one before gave a value, so a gap at any level ends in the
    // default list below.
    const std::optional<std::string> entry = jsonMember(storedLayouts(preferences), layoutKey.toStdString());
    const std::optional<Extras> fields = entry ? decodeJsonObject(*entry) : std::nullopt;
    const std::optional<std::string> widgets = fields ? jsonMember(*fields, "widgets") : std::nullopt;
    const auto items = widgets ? decodeJsonArray(*widgets) : std::nullopt;
    if (!items) {
        return defaultDashboardWidgets();
    }
    QStringList ids;
    for (const std::string& item : *items) {
        // An item that does not decode as a string is skipped; the rest of the list still counts.
        if (auto id = decodeJsonString(item)) {
            ids << QString::fromStdString(*id);
        }
    }
    return normalizeDashboardWidgets(ids);
}

void writeDashboardLayout(UiPreferences& preferences, const QString& layoutKey, const QStringList& widgets)
{
    const std::string key = layoutKey.toStdString();
    std::string entry;
    JsonWriter e(entry, JsonStyle::Compact);
    e.beginObject().key("widgets").beginArray();
    for (const QString& id : widgets) {
        e.value(id.toStdString());
    }
    e.endArray().endObject();

    // The other layouts stay as they were; this one keeps its place, or comes last when new.
    std::string text;
    JsonWriter w(text, JsonStyle::Compact);
    w.beginObject();
    // Also covers a key stored twice: writing A over A, B, A leaves the new A followed by B.
    bool written = false;
    for (const RawField& m : storedLayouts(preferences)) {
        if (m.key != key) {
            w.key(m.key).raw(m.json);
        } else if (!written) {
            w.key(key).raw(entry);
            written = true;
        }
    }
    if (!written) {
        w.key(key).raw(entry);
    }
    w.endObject();
    preferences.set(Preference::DashboardLayout, text);
}

bool checklistDismissed(const UiPreferences& preferences)
{
    // Any text other than exactly "yes" counts as not dismissed.
    return preferences.value(Preference::ChecklistDismissed) == "yes";
}

void dismissChecklist(UiPreferences& preferences)
{
    preferences.set(Preference::ChecklistDismissed, "yes");
}

} // namespace qm
