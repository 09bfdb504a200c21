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
#include <future>
#include <memory>
#include <optional>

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
class SerialWorker;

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
    // The figures of the shown scope, as drawn (for the tests).
    const ReviewScopeData& shownScopeData() const { return scopeData(); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // `whole`: the journal or the scope changed, so the scope's figures are worked out again.
    void render(bool whole);
    void refreshIndex(const JournalPtr& journal);
    void refreshScope();
    // Has the scope not shown worked out for this journal version on the worker, so that switching
    // to it after a commit costs no more than a switch back and forth.
    void prepareOtherScope();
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
    // Shared with a preparation on the worker, which reads it while the page goes on.
    std::shared_ptr<const ReviewIndex> index_;
    // The one before, whose lists the next update is made in once no preparation reads it.
    std::shared_ptr<ReviewIndex> spareIndex_;
    // Each scope's figures with the journal version they were worked out for: a scope switch
    // back and forth works nothing out again, and a commit works out the shown scope only, over
    // the storage of its previous figures.
    struct ScopeFigures {
        ReviewScopeData data;
        JournalPtr from;
    };
    std::array<ScopeFigures, 2> scopes_;
    const ReviewScopeData* scopeData_ = nullptr; // the shown scope's entry of scopes_
    // The other scope's figures being worked out on the worker, with the journal version and the
    // scope they are for: taken only when both are still the ones asked for.
    struct Preparation {
        std::future<ReviewScopeData> data;
        JournalPtr from;
        ReviewScope scope = ReviewScope::All;
    };
    std::optional<Preparation> preparing_;
    std::unique_ptr<SerialWorker> worker_; // made when a journal first holds several accounts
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
