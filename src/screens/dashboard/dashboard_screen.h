#pragma once
// The dashboard: may I trade right now, and how am I doing? The page shows what its props hold
// (status, trades in scope, equity series, plan, recovery mode) and keeps two preferences of its
// own: the widget layout per account and the dismissal of the getting-started checklist.

#include "app/screen_api/app_services.h"
#include "app/screen_api/screen_props.h"
#include "engine/dashboard_status.h"
#include "engine/getting_started.h"
#include "engine/main_insight.h"
#include "engine/needs_attention.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <array>

class QBoxLayout;
class QGridLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace qm {

namespace ui {
class PageHeader;
class StatTile;
} // namespace ui

namespace dash {
class AttentionListWidget;
class AttentionModal;
class ChecklistCard;
class CustomizePanel;
class DisciplineScoreWidget;
class EquityCurveWidget;
class MainInsightCard;
class RecentTradesWidget;
class RiskGuardWidget;
class RiskProtocolWidget;
class StatusStrip;
class SummaryCards;
} // namespace dash


class DashboardScreen : public QWidget
{
    Q_OBJECT
public:
    DashboardScreen(DashboardActions actions, ScreenServices services, QWidget* parent = nullptr);
    ~DashboardScreen() override;
    void setProps(const DashboardProps& props);
    // Reads the stored widget layout again (the Settings panel may have changed it).
    void reloadLayout();

    // The widget ids shown now (the stored layout of the active account).
    const QStringList& visibleWidgets() const { return visible_; }
    const OperationalStatus& operational() const { return op_; }
    const std::shared_ptr<const DashboardSnapshot>& snapshot() const { return props_.snapshot; }
    dash::EquityCurveWidget* equityCurve() const { return equity_; }
    dash::AttentionModal* attentionModal() const;
    dash::CustomizePanel* customizePanel() const;

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void buildEmptyState(QVBoxLayout* layout);
    void buildRows(QVBoxLayout* layout);
    void render();
    void renderAttention();
    void placeLowerRow();
    void fitToWidth(int width);
    void setVisibleWidgets(QStringList ids, bool store);
    void openAttentionModal();
    void openViolation(const ViolationRow& row);
    void openTarget(std::string_view target);
    bool shows(const char* id) const { return visible_.contains(QLatin1String(id)); }
    QWidget* host();

    DashboardActions actions_;
    ScreenServices services_;
    DashboardProps props_;
    bool hasProps_ = false;

    // Derived on every props change.
    OperationalStatus op_;
    NeedsAttention attention_;
    OpenedViolations opened_;
    QStringList visible_;
    QString layoutKey_;
    bool checklistShown_ = false;

    ui::PageHeader* header_;
    QPushButton* addFirstTrade_;
    QPushButton* customizeButton_;
    QPushButton* logTradeButton_;
    QWidget* scopeRow_;
    QPushButton* scopeActive_;
    QPushButton* scopeAll_;
    QLabel* scopeNote_;
    dash::ChecklistCard* checklist_;
    QVBoxLayout* layout_;
    QWidget* emptyState_;
    std::array<ui::StatTile*, 7> tiles_{};
    dash::MainInsightCard* insight_;
    dash::StatusStrip* strip_;
    QWidget* disciplineOff_;
    dash::SummaryCards* summary_;
    QWidget* upperRow_;
    QBoxLayout* upperLayout_;
    dash::EquityCurveWidget* equity_;
    dash::RecentTradesWidget* recent_;
    QWidget* lowerRow_;
    QGridLayout* lowerGrid_;
    int lowerColumns_ = 2;
    int lowerPlacement_ = -1; // the cards shown and the columns, as placeLowerRow last filled the grid
    dash::AttentionListWidget* attentionList_;
    dash::RiskProtocolWidget* protocol_;
    dash::DisciplineScoreWidget* discipline_;
    dash::RiskGuardWidget* guard_;
    // On the window, created on first use; the page deletes them with itself.
    QPointer<dash::AttentionModal> modal_;
    QPointer<dash::CustomizePanel> customize_;
};

} // namespace qm
