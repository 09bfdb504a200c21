#include "screens/dashboard/dashboard_layout.h"

#include "app/app_services.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace qm {
namespace {

QString q(std::string_view s)
{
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

QJsonObject storedLayouts(const UiPreferences& preferences)
{
    const auto text = preferences.get(kDashboardLayoutKey);
    if (!text) {
        return {};
    }
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(*text));
    return doc.isObject() ? doc.object() : QJsonObject{};
}

} // namespace

const std::array<LayoutPreset, 4>& layoutPresets()
{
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

QString dashboardLayoutKey(std::string_view accountName)
{
    const QString name = q(accountName).trimmed();
    return name.isEmpty() ? QStringLiteral("default") : name;
}

QStringList normalizeDashboardWidgets(const QStringList& stored)
{
    QStringList ids = stored;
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
        if (isKnown(id) && !out.contains(id)) {
            out << id;
        }
    }
    return out.isEmpty() ? defaultDashboardWidgets() : out;
}

QStringList readDashboardLayout(const UiPreferences& preferences, const QString& layoutKey)
{
    const QJsonValue entry = storedLayouts(preferences).value(layoutKey);
    const QJsonValue widgets = entry.toObject().value(QStringLiteral("widgets"));
    if (!widgets.isArray()) {
        return defaultDashboardWidgets();
    }
    QStringList ids;
    for (const QJsonValue& v : widgets.toArray()) {
        if (v.isString()) {
            ids << v.toString();
        }
    }
    return normalizeDashboardWidgets(ids);
}

void writeDashboardLayout(UiPreferences& preferences, const QString& layoutKey, const QStringList& widgets)
{
    QJsonObject all = storedLayouts(preferences);
    all.insert(layoutKey, QJsonObject{{QStringLiteral("widgets"), QJsonArray::fromStringList(widgets)}});
    preferences.set(kDashboardLayoutKey, QJsonDocument(all).toJson(QJsonDocument::Compact).toStdString());
}

bool checklistDismissed(const UiPreferences& preferences)
{
    return preferences.get(kChecklistDismissedKey) == std::optional<std::string>("yes");
}

void dismissChecklist(UiPreferences& preferences)
{
    preferences.set(kChecklistDismissedKey, "yes");
}

} // namespace qm
