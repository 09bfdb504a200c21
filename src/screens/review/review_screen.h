#pragma once
// The Review page (screen `review`): a week, month or year of closed trades at a time, the
// all-time risk review, discipline trend and drawdown curve of the chosen scope, the trader's
// discipline review notes and the account comparison, and the period review report.
//
// The page keeps the review index of the journal version it shows and carries it forward on each
// commit (updateReviewIndex); a step of the period navigator only summarises the period again.

#include "app/screen_api/app_services.h"
#include "app/screen_api/screen_props.h"
#include "engine/periods.h"
#include "engine/review_data.h"
#include "engine/review_index.h"

#include <QWidget>

#include <array>
#include <chrono>
#include <memory>

class QBoxLayout;
class QLabel;
class QPushButton;
class QTableWidget;
class QVBoxLayout;

namespace qm {

namespace ui {
class FlowGrid;
class StatTile;
class LabelValueRow;
} // namespace ui

class DisciplineTrendChart;
class DrawdownChart;

class ReviewScreen : public QWidget
{
    Q_OBJECT
public:
    ReviewScreen(ReviewActions actions, ScreenServices services, QWidget* parent = nullptr);
    // A new visit: the weekly view of the current week in the active account's scope.
    void startVisit(const ReviewProps& props);
    void setProps(const ReviewProps& props);

    void setKind(PeriodKind kind);
    void previousPeriod();
    void nextPeriod();
    void setScope(ReviewScope scope);
    // Saves the shown period's report through the desktop's save dialog, as HTML or as PDF.
    void exportReview();
    void exportReviewPdf();

    PeriodKind kind() const { return kind_; }
    int offset() const { return offset_; }
    ReviewScope scope() const { return scope_; }
    const ReviewPeriod& period() const { return period_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // `whole`: the journal or the scope changed, so the scope's figures are worked out again.
    void render(bool whole);
    void refreshIndex(const JournalPtr& journal);
    void refreshScope();
    void refreshPeriod();
    // Draws again when the local date moved on since the period was worked out.
    bool followClock();
    void renderToolbar();
    void arrangeToolbar();
    void renderPeriod();
    void renderAllTime();
    void renderReviews();
    void renderComparison();
    void deliver(bool pdf);

    ReviewActions actions_;
    ScreenServices services_;
    ReviewProps props_;

    PeriodKind kind_ = PeriodKind::Week;
    int offset_ = 0;
    ReviewScope scope_ = ReviewScope::Active;

    JournalPtr indexed_; // the journal version the index was built from
    std::unique_ptr<ReviewIndex> index_;
    ReviewIndex spareIndex_; // the one before, whose lists the next update is made in
    // Each scope's figures with the journal version they were worked out for: a scope switch
    // back and forth works nothing out again, and a commit works out the shown scope only, over
    // the storage of its previous figures.
    struct ScopeFigures {
        ReviewScopeData data;
        JournalPtr from;
    };
    std::array<ScopeFigures, 2> scopes_;
    const ReviewScopeData* scopeData_ = nullptr; // the shown scope's entry of scopes_
    const ReviewScopeData& scopeData() const { return *scopeData_; }
    // What the sections were last drawn from, so that unchanged ones are left as they are.
    std::vector<DisciplineReview> drawnReviews_;
    std::vector<AccountComparisonRow> drawnComparison_;
    std::vector<TallyEntry> drawnKillers_;
    bool killersDrawn_ = false;
    bool reviewsDrawn_ = false;
    bool comparisonDrawn_ = false;
    ReviewPeriod period_;
    PeriodSummary summary_;
    std::chrono::year_month_day drawnOn_{};

    QBoxLayout* toolbar_;
    QWidget* toolbarLeft_;
    QWidget* toolbarRight_;
    std::array<QPushButton*, 3> kindButtons_{};
    QPushButton* previous_;
    QPushButton* next_;
    QLabel* periodLabel_;
    QWidget* scopeChoice_;
    QPushButton* scopeActive_;
    QPushButton* scopeAll_;
    QPushButton* export_;
    QPushButton* exportPdf_;

    QWidget* noTrades_;
    QWidget* noPeriodTrades_;
    QWidget* periodView_;
    ui::StatTile* tradesTile_;
    ui::StatTile* netPnlTile_;
    ui::StatTile* totalRTile_;
    ui::StatTile* winRateTile_;
    ui::StatTile* avgRTile_;
    ui::StatTile* profitFactorTile_;
    ui::LabelValueRow* bestTrade_;
    ui::LabelValueRow* worstTrade_;
    ui::LabelValueRow* biggestBreak_;
    ui::LabelValueRow* avgDiscipline_;
    ui::LabelValueRow* bestSetup_;
    ui::LabelValueRow* worstSetup_;
    ui::LabelValueRow* topTag_;
    QVBoxLayout* killers_;

    QWidget* trendSection_;
    QLabel* trendEmpty_;
    DisciplineTrendChart* trendChart_;
    QWidget* riskSection_;
    QLabel* riskNote_;
    ui::StatTile* maxDDTile_;
    ui::StatTile* currentDDTile_;
    ui::StatTile* streakTile_;
    ui::StatTile* worstDayTile_;
    ui::StatTile* violationLossTile_;
    QWidget* drawdownSection_;
    QLabel* drawdownNote_;
    QLabel* drawdownEmpty_;
    DrawdownChart* drawdownChart_;

    QWidget* reviewsSection_;
    QVBoxLayout* reviewCards_;
    QWidget* comparisonSection_;
    QTableWidget* comparison_;
};

} // namespace qm
