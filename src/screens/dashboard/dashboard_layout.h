#pragma once
// Which dashboard widgets are shown, per account: the eleven widget ids, the four presets, and the
// stored layouts (a JSON object of layout key -> {"widgets": [...]}) under
// quellmark_dashboard_layout_v1.

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace qm {

class UiPreferences;

struct DashboardWidget {
    std::string_view id;
    std::string_view name;
};
inline constexpr std::array<DashboardWidget, 11> kDashboardWidgets{{
    {"safeToTrade", "Trading Status"},
    {"currentBalance", "Current Balance"},
    {"dailyLossRemaining", "Daily Loss Remaining"},
    {"disciplineScore", "Discipline Score"},
    {"todayPnl", "Today P&L"},
    {"riskGuard", "Risk Guard"},
    {"equityCurve", "Equity Curve"},
    {"recentTrades", "Recent Trades"},
    {"needsAttention", "Needs Attention"},
    {"riskProtocol", "Risk Protocol"},
    {"performanceMetrics", "Performance Metrics"},
}};

struct LayoutPreset {
    std::string_view key;
    std::string_view label;
    std::string_view description;
    QStringList widgets;
};
const std::array<LayoutPreset, 4>& layoutPresets();

QStringList defaultDashboardWidgets();

// The layout key of an account: its trimmed name, "default" when blank.
QString dashboardLayoutKey(std::string_view accountName);

// A stored list made valid: the retired `accountSummary` becomes the three cards it held, unknown
// ids go, and an empty result is the default list.
QStringList normalizeDashboardWidgets(const QStringList& stored);

// The stored list of that layout key; the default list when missing, unreadable or not a list.
QStringList readDashboardLayout(const UiPreferences& preferences, const QString& layoutKey);
// Replaces that key's entry and keeps the others. Failures are ignored.
void writeDashboardLayout(UiPreferences& preferences, const QString& layoutKey, const QStringList& widgets);

bool checklistDismissed(const UiPreferences& preferences);
void dismissChecklist(UiPreferences& preferences);

} // namespace qm
