/*
 * Shows one trading period at a time, with all-time risk figures, review notes and an account
 * comparison below it, all worked out from a journal snapshot. State flows one way: the journal
 * gives an index, the index gives the figures of a scope, and those figures with the kind, offset
 * and clock give the period summary; the render methods then copy the results into widgets built
 * once by the constructor. The refresh steps must run in that order, since each reads what the one
 * before it stored. The scope not on screen is worked out ahead on a worker, whose result is
 * collected by the next refresh that needs it. Exports build their report afresh from the same
 * journal, period and scope.
 */
#include "screens/review/review_screen.h"

#include "app/formatting.h"
#include "app/ui/palette.h"
#include "app/ui/responsive.h"
#include "app/ui/style_sheet.h"
#include "app/ui/toasts.h"
#include "app/ui/widgets.h"
#include "engine/format.h"
#include "engine/local_dates.h"
#include "engine/report_export.h"
#include "engine/report_html.h"
#include "engine/report_paper.h"
#include "screens/review/review_charts.h"
#include "shell/desktop_services.h"
#include "shell/report_pdf.h"
#include "store/serial_worker.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace qm {

namespace {

// Passed with the PDF bytes in deliver; the HTML branch there uses the media type that comes with
// the report code instead.
constexpr std::string_view kPdfMediaType = "application/pdf";
const QString kExportTip = QStringLiteral("Export this review as a printable HTML file.");
const QString kExportPdfTip = QStringLiteral("Save this review as a PDF file.");
const QString kNothingToExport = QStringLiteral("No closed trades in this period to export.");

// Pointers into one card while the constructor fills it. The struct owns nothing: body and note
// belong to the frame, and the frame gets its owner when it is added to a layout or grid.
struct Section {
    QFrame* frame;
    QVBoxLayout* body;
    QLabel* note;
};

// A card with a heading, an optional muted note under it and room for its content.
Section makeSection(const QString& name, const QString& heading, const QString& note = {})
{
    // The frame is created without a parent, so the caller has to place it. The note label is made
    // even for an empty note and merely hidden, which lets a caller keep the pointer and set text
    // later.
    auto* frame = ui::makeSurface(QStringLiteral("card"));
    frame->setObjectName(name);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(18, 16, 18, 16);
    layout->setSpacing(8);
    auto* title = ui::makeLabel(heading, QStringLiteral("heading"));
    title->setObjectName(QStringLiteral("sectionHeading"));
    layout->addWidget(title);
    auto* noteLabel = ui::makeLabel(note, QStringLiteral("muted"));
    noteLabel->setObjectName(QStringLiteral("sectionNote"));
    noteLabel->setWordWrap(true);
    layout->addWidget(noteLabel);
    // Only once it has its parent: shown before, a label is a window of its own.
    noteLabel->setVisible(!note.isEmpty());
    return {frame, layout, noteLabel};
}

// Builds a centred message panel. Its layout is a QVBoxLayout, and the constructor relies on that
// when it casts the layout of the no-trades panel to append a row of buttons; another layout type
// here would break that cast.
QFrame* dashedPanel(const QString& name, const QString& title, const QString& text)
{
    auto* panel = ui::makeSurface(QStringLiteral("dashedPanel"));
    panel->setObjectName(name);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(28, 28, 28, 28);
    layout->setSpacing(10);
    auto* heading = ui::makeLabel(title, QStringLiteral("heading"));
    heading->setAlignment(Qt::AlignCenter);
    layout->addWidget(heading);
    auto* body = ui::makeLabel(text, QStringLiteral("muted"));
    body->setWordWrap(true);
    body->setAlignment(Qt::AlignCenter);
    layout->addWidget(body);
    return panel;
}

// The object name is what style sheets and findChild go by, so each row gets its own. The returned
// pointer is only for later setValue calls; the layout's widget owns the row.
ui::LabelValueRow* namedRow(QVBoxLayout* into, const QString& name, const QString& label)
{
    auto* row = new ui::LabelValueRow(label);
    row->setObjectName(name);
    into->addWidget(row);
    return row;
}

ui::StatTile* namedTile(ui::FlowGrid* grid, const QString& name, const QString& label)
{
    auto* tile = new ui::StatTile(label);
    tile->setObjectName(name);
    grid->addTile(tile);
    return tile;
}

// Empties a layout that is about to be refilled. It deletes the widgets of direct items only and
// does not descend into nested layouts, which suits the two layouts it is used on, as both hold
// plain widgets.
void clearLayout(QVBoxLayout* layout)
{
    // takeAt hands over ownership of the item, hence the delete at the end of each turn. Taking
    // index 0 each time works because the remaining items move up, and the loop ends when the
    // layout returns null.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // deleteLater waits for the event loop, so without the hide the old widget would stay
            // visible, outside any layout, next to its replacement until then.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

// Zero counts as positive, so a period that nets exactly 0 is shown in the positive tone and only
// values below zero turn negative.
ui::Tone signTone(double value)
{
    return value >= 0 ? ui::Tone::Positive : ui::Tone::Negative;
}

QString rText(double value)
{
    return ui::qstr(toFixed(value, 2)) + QLatin1Char('R');
}

QString percentText(double value)
{
    return ui::qstr(toFixed(value, 1)) + QLatin1Char('%');
}

// llround rounds halves away from zero: an average of 72.5 is shown as 73 and 72.4 as 72.
QString wholeText(double value)
{
    return QString::number(std::llround(value));
}

// A trade without a recorded profit or loss is written as an amount of 0. The pointer must not be
// null; renderPeriod tests each one before it calls this.
QString tradeText(const TradePtr& trade)
{
    return ui::qstr(trade->symbol) + QLatin1Char(' ') + ui::money(trade->pnl.value_or(0));
}

QString drawdownValue(double drawdown)
{
    return ui::qstr(drawdownText(drawdown, ui::formatDefaults().currency));
}

// Picks the page size for PDF exports from the system's measurement system: US imperial gives
// Letter, and everything else, including UK imperial, gives A4.
PaperSize localPaper()
{
    return QLocale::system().measurementSystem() == QLocale::ImperialUSSystem ? PaperSize::Letter
                                                                              : PaperSize::A4;
}

} // namespace

// Builds every widget once and fills in no figures. The sections end up hidden, and the render
// methods later change texts and visibility instead of rebuilding the page; only the killer rows,
// the note cards and the table cells are made again.
ReviewScreen::ReviewScreen(ReviewActions actions, ScreenServices services, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)), services_(services)
{
    setObjectName(QStringLiteral("reviewScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(
        new ui::PageHeader(QStringLiteral("Review"), QStringLiteral("Review your trading, period by period."),
                           QStringLiteral("Weekly, monthly, and yearly reviews from your logged trades. "
                                          "Historical only - based on what you actually logged.")));

    // ---- Toolbar: kind, navigator | scope, export. The two halves stack on a narrow window.
    auto* toolbar = new QWidget;
    toolbar->setObjectName(QStringLiteral("reviewToolbar"));
    auto* bar = new QHBoxLayout(toolbar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(12);
    auto* left = new QWidget;
    auto* leftRow = new QHBoxLayout(left);
    leftRow->setContentsMargins(0, 0, 0, 0);
    leftRow->setSpacing(6);
    // The order must match the numeric values of PeriodKind, because renderToolbar marks the
    // active button by comparing its position in kindButtons_ with the value of kind_.
    const std::pair<PeriodKind, QString> kinds[] = {{PeriodKind::Week, QStringLiteral("Weekly")},
                                                    {PeriodKind::Month, QStringLiteral("Monthly")},
                                                    {PeriodKind::Year, QStringLiteral("Yearly")}};
    for (std::size_t i = 0; i < 3; ++i) {
        auto* b = ui::makeButton(kinds[i].second, QStringLiteral("choice"));
        b->setObjectName(QStringLiteral("reviewKind") + kinds[i].second);
        // Copied into a local so that the lambda holds the value itself; the kinds array is gone
        // by the time a button is clicked.
        const PeriodKind kind = kinds[i].first;
        connect(b, &QPushButton::clicked, this, [this, kind] { setKind(kind); });
        kindButtons_[i] = b;
        leftRow->addWidget(b);
    }
    leftRow->addSpacing(10);
    previous_ = ui::makeButton(QStringLiteral("‹"), QStringLiteral("icon"));
    previous_->setObjectName(QStringLiteral("reviewPrevious"));
    previous_->setAccessibleName(QStringLiteral("Previous period"));
    previous_->setToolTip(QStringLiteral("Previous period"));
    connect(previous_, &QPushButton::clicked, this, &ReviewScreen::previousPeriod);
    periodLabel_ = ui::makeLabel({}, QStringLiteral("value"));
    periodLabel_->setObjectName(QStringLiteral("reviewPeriodLabel"));
    periodLabel_->setAlignment(Qt::AlignCenter);
    // As wide as the longest label, so that the buttons beside it stay where they are.
    periodLabel_->ensurePolished();
    // Measured after polishing, since a font set through a style sheet only applies from then on.
    // The wider of a week spanning two months and a long month name is taken, plus 12 pixels of
    // slack.
    periodLabel_->setMinimumWidth(
        std::max(
            periodLabel_->fontMetrics().horizontalAdvance(QStringLiteral("Sep 29 - Oct 5, 2025 (current)")),
            periodLabel_->fontMetrics().horizontalAdvance(QStringLiteral("September 2025 (current)"))) +
        12);
    next_ = ui::makeButton(QStringLiteral("›"), QStringLiteral("icon"));
    next_->setObjectName(QStringLiteral("reviewNext"));
    next_->setAccessibleName(QStringLiteral("Next period"));
    next_->setToolTip(QStringLiteral("Next period"));
    connect(next_, &QPushButton::clicked, this, &ReviewScreen::nextPeriod);
    leftRow->addWidget(previous_);
    leftRow->addWidget(periodLabel_);
    leftRow->addWidget(next_);
    leftRow->addStretch(1);

    auto* right = new QWidget;
    auto* rightRow = new QHBoxLayout(right);
    rightRow->setContentsMargins(0, 0, 0, 0);
    rightRow->setSpacing(6);
    scopeChoice_ = new QWidget;
    auto* scopeRow = new QHBoxLayout(scopeChoice_);
    scopeRow->setContentsMargins(0, 0, 0, 0);
    scopeRow->setSpacing(6);
    // Starts without text, as the name of the active scope comes from the journal; renderToolbar
    // fills it in whenever the choice is shown.
    scopeActive_ = ui::makeButton({}, QStringLiteral("choice"));
    scopeActive_->setObjectName(QStringLiteral("reviewScopeActive"));
    scopeAll_ = ui::makeButton(QStringLiteral("All accounts"), QStringLiteral("choice"));
    scopeAll_->setObjectName(QStringLiteral("reviewScopeAll"));
    connect(scopeActive_, &QPushButton::clicked, this, [this] { setScope(ReviewScope::Active); });
    connect(scopeAll_, &QPushButton::clicked, this, [this] { setScope(ReviewScope::All); });
    scopeRow->addWidget(scopeActive_);
    scopeRow->addWidget(scopeAll_);
    rightRow->addWidget(scopeChoice_);
    rightRow->addStretch(1);
    export_ = ui::makeButton(QStringLiteral("Export Review (HTML)"), QStringLiteral("secondary"));
    export_->setObjectName(QStringLiteral("reviewExport"));
    connect(export_, &QPushButton::clicked, this, &ReviewScreen::exportReview);
    exportPdf_ = ui::makeButton(QStringLiteral("PDF"), QStringLiteral("secondary"));
    exportPdf_->setObjectName(QStringLiteral("reviewExportPdf"));
    exportPdf_->setAccessibleName(QStringLiteral("Export Review (PDF)"));
    connect(exportPdf_, &QPushButton::clicked, this, &ReviewScreen::exportReviewPdf);
    rightRow->addWidget(export_);
    rightRow->addWidget(exportPdf_);
    // The left half takes the spare width, so in one row the scope and export buttons sit against
    // the right edge.
    bar->addWidget(left, 1);
    bar->addWidget(right);
    // The toolbar never widens the page: it takes one row where both halves fit and two rows
    // where they do not (resizeEvent).
    toolbar->setMinimumWidth(1);
    // This member is the layout, not the toolbar widget: arrangeToolbar reads its spacing and
    // flips its direction.
    toolbar_ = bar;
    toolbarLeft_ = left;
    toolbarRight_ = right;
    layout->addWidget(toolbar);

    // ---- Panels without a period review.
    noTrades_ =
        dashedPanel(QStringLiteral("reviewNoTrades"), QStringLiteral("No trades in this period yet."),
                    QStringLiteral("Reviews build themselves from your logged trades. Log your first trades "
                                   "or import your broker history, and your weekly, monthly, and yearly "
                                   "reviews will appear here."));
    {
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        auto* log = new ui::PrimaryButton(QStringLiteral("Log a Trade"));
        log->setObjectName(QStringLiteral("reviewLogTrade"));
        connect(log, &QPushButton::clicked, this, [this] { actions_.logTrade(); });
        auto* import = ui::makeButton(QStringLiteral("Import Trades"), QStringLiteral("secondary"));
        import->setObjectName(QStringLiteral("reviewImportTrades"));
        connect(import, &QPushButton::clicked, this, [this] { actions_.startImport(); });
        row->addWidget(log);
        row->addWidget(import);
        row->addStretch(1);
        // The cast holds because dashedPanel gives its panel a QVBoxLayout. The row goes below the
        // message text.
        static_cast<QVBoxLayout*>(noTrades_->layout())->addLayout(row);
    }
    layout->addWidget(noTrades_);
    noPeriodTrades_ = dashedPanel(QStringLiteral("reviewNoPeriodTrades"),
                                  QStringLiteral("No closed trades in this period."),
                                  QStringLiteral("Pick another period, or close some trades first."));
    layout->addWidget(noPeriodTrades_);

    // ---- The period review.
    periodView_ = new QWidget;
    periodView_->setObjectName(QStringLiteral("reviewPeriodView"));
    auto* period = new QVBoxLayout(periodView_);
    period->setContentsMargins(0, 0, 0, 0);
    period->setSpacing(12);
    auto* tiles = new ui::FlowGrid(6);
    tiles->setObjectName(QStringLiteral("reviewTiles"));
    tiles->setSpacing(12);
    tiles->setEvenRows(true);
    tradesTile_ = namedTile(tiles, QStringLiteral("reviewTileTrades"), QStringLiteral("Trades"));
    netPnlTile_ = namedTile(tiles, QStringLiteral("reviewTileNetPnl"), QStringLiteral("Net P&L"));
    totalRTile_ = namedTile(tiles, QStringLiteral("reviewTileTotalR"), QStringLiteral("Total R"));
    winRateTile_ = namedTile(tiles, QStringLiteral("reviewTileWinRate"), QStringLiteral("Win Rate"));
    avgRTile_ = namedTile(tiles, QStringLiteral("reviewTileAvgR"), QStringLiteral("Avg R"));
    profitFactorTile_ =
        namedTile(tiles, QStringLiteral("reviewTileProfitFactor"), QStringLiteral("Profit Factor"));
    period->addWidget(tiles);

    auto* sections = new ui::FlowGrid(3);
    sections->setSpacing(12);
    Section best = makeSection(QStringLiteral("reviewBestWorst"), QStringLiteral("Best / Worst"));
    bestTrade_ = namedRow(best.body, QStringLiteral("reviewBestTrade"), QStringLiteral("Best trade"));
    worstTrade_ = namedRow(best.body, QStringLiteral("reviewWorstTrade"), QStringLiteral("Worst trade"));
    biggestBreak_ =
        namedRow(best.body, QStringLiteral("reviewBiggestBreak"), QStringLiteral("Biggest rule-break loss"));
    avgDiscipline_ =
        namedRow(best.body, QStringLiteral("reviewAvgDiscipline"), QStringLiteral("Avg discipline score"));
    best.body->addStretch(1);
    Section setups = makeSection(QStringLiteral("reviewSetups"), QStringLiteral("Setups"));
    bestSetup_ = namedRow(setups.body, QStringLiteral("reviewBestSetup"), QStringLiteral("Most profitable"));
    worstSetup_ = namedRow(setups.body, QStringLiteral("reviewWorstSetup"), QStringLiteral("Worst"));
    topTag_ =
        namedRow(setups.body, QStringLiteral("reviewTopTag"), QStringLiteral("Most common mistake tag"));
    setups.body->addStretch(1);
    Section killers = makeSection(QStringLiteral("reviewKillers"), QStringLiteral("Account Killers"));
    // The violation rows get a layout of their own inside the card, so that clearLayout can empty
    // it without touching the heading, the note or the stretch below.
    killers_ = new QVBoxLayout;
    killers_->setSpacing(0);
    killers.body->addLayout(killers_);
    killers.body->addStretch(1);
    // The three cards share one minimum width, so none of them can be squeezed below 220 pixels
    // when the grid arranges them.
    for (QFrame* f : {best.frame, setups.frame, killers.frame}) {
        f->setMinimumWidth(220);
        sections->addTile(f);
    }
    period->addWidget(sections);
    layout->addWidget(periodView_);

    // ---- All time, whatever the period.
    Section trend = makeSection(QStringLiteral("reviewTrend"), QStringLiteral("Discipline Trend"),
                                QStringLiteral("Monthly average from logged trades. Historical only."));
    trendSection_ = trend.frame;
    trendEmpty_ =
        ui::makeLabel(QStringLiteral("Not enough history yet - the trend appears once trades span at "
                                     "least two months."),
                      QStringLiteral("muted"));
    trendEmpty_->setObjectName(QStringLiteral("reviewTrendEmpty"));
    trendEmpty_->setWordWrap(true);
    trend.body->addWidget(trendEmpty_);
    trendChart_ = new DisciplineTrendChart;
    trend.body->addWidget(trendChart_);
    layout->addWidget(trendSection_);

    // The single space counts as a non-empty note, so makeSection leaves the label visible;
    // renderAllTime then only has to replace the text. An empty string would leave the label
    // hidden for good, as nothing here shows it later.
    Section risk = makeSection(QStringLiteral("reviewRisk"), QStringLiteral("Risk Review - All Time"),
                               QStringLiteral(" "));
    riskSection_ = risk.frame;
    riskNote_ = risk.note;
    auto* riskTiles = new ui::FlowGrid(5);
    riskTiles->setSpacing(12);
    riskTiles->setEvenRows(true);
    maxDDTile_ = namedTile(riskTiles, QStringLiteral("reviewMaxDrawdown"), QStringLiteral("Max Drawdown"));
    currentDDTile_ =
        namedTile(riskTiles, QStringLiteral("reviewCurrentDrawdown"), QStringLiteral("Current Drawdown"));
    streakTile_ =
        namedTile(riskTiles, QStringLiteral("reviewLossStreak"), QStringLiteral("Longest Loss Streak"));
    worstDayTile_ = namedTile(riskTiles, QStringLiteral("reviewWorstDay"), QStringLiteral("Worst Day"));
    violationLossTile_ = namedTile(riskTiles, QStringLiteral("reviewViolationLoss"),
                                   QStringLiteral("Largest Rule-Break Loss"));
    risk.body->addWidget(riskTiles);
    layout->addWidget(riskSection_);

    // Given a space as its note for the same reason as the risk section: the real text contains
    // the maximum drawdown and is set by renderAllTime.
    Section drawdown =
        makeSection(QStringLiteral("reviewDrawdown"), QStringLiteral("Drawdown Curve"), QStringLiteral(" "));
    drawdownSection_ = drawdown.frame;
    drawdownNote_ = drawdown.note;
    drawdownEmpty_ =
        ui::makeLabel(QStringLiteral("Not enough closed trades yet - the curve appears after two closed "
                                     "trades."),
                      QStringLiteral("muted"));
    drawdownEmpty_->setObjectName(QStringLiteral("reviewDrawdownEmpty"));
    drawdownEmpty_->setWordWrap(true);
    drawdown.body->addWidget(drawdownEmpty_);
    drawdownChart_ = new DrawdownChart;
    drawdown.body->addWidget(drawdownChart_);
    layout->addWidget(drawdownSection_);

    // ---- The scope's review notes and the comparison of every account.
    Section reviews = makeSection(QStringLiteral("reviewNotes"), QStringLiteral("Discipline Reviews"),
                                  QStringLiteral("Your Review-Before-Next-Trade notes. Historical only."));
    reviewsSection_ = reviews.frame;
    // Holds just the note cards, so renderReviews can clear and refill it while the section's
    // heading and note stay.
    reviewCards_ = new QVBoxLayout;
    reviewCards_->setSpacing(8);
    reviews.body->addLayout(reviewCards_);
    layout->addWidget(reviewsSection_);

    Section comparison =
        makeSection(QStringLiteral("reviewComparison"), QStringLiteral("Account Comparison"),
                    QStringLiteral("Historical only, from logged trades. Review view - Risk Guard and "
                                   "logging still use the active account."));
    comparisonSection_ = comparison.frame;
    // Twelve columns, in the order of the header labels below. renderComparison addresses its
    // cells by these column numbers, so a column added or moved here has to change there too.
    comparison_ = new QTableWidget(0, 12);
    comparison_->setObjectName(QStringLiteral("reviewComparisonTable"));
    comparison_->setHorizontalHeaderLabels(
        {QStringLiteral("Account"), QStringLiteral("Type"), QStringLiteral("Status"),
         QStringLiteral("Trades"), QStringLiteral("Net P&L"), QStringLiteral("Total R"),
         QStringLiteral("Win rate"), QStringLiteral("Avg R"), QStringLiteral("Max DD"),
         QStringLiteral("Discipline"), QStringLiteral("Rule-break losses"), QStringLiteral("Last trade")});
    comparison_->verticalHeader()->hide();
    // The same 38 pixels are used in renderComparison to work out the table's height; if the two
    // differ, rows are cut off or a gap appears under the last one.
    comparison_->verticalHeader()->setDefaultSectionSize(38);
    comparison_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    comparison_->horizontalHeader()->setHighlightSections(false);
    comparison_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    comparison_->setSelectionMode(QAbstractItemView::NoSelection);
    comparison_->setFocusPolicy(Qt::NoFocus);
    comparison_->setShowGrid(false);
    // The table never scrolls vertically by a bar of its own, which is why renderComparison fixes
    // its height to fit every row. Sideways it may scroll, so the twelve columns do not force the
    // page wider.
    comparison_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    comparison_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    comparison_->setSizeAdjustPolicy(QAbstractScrollArea::AdjustIgnored);
    comparison_->setMinimumWidth(0);
    {
        using ui::cssColour;
        namespace c = ui::colour;
        // The six colours fill the placeholders by number: table background, borders, cell text,
        // the line under each row, header background and header text. %2 appears twice, for the
        // outer border and the line under the header.
        comparison_->setStyleSheet(
            QStringLiteral(
                "QTableWidget { background: %1; border: 1px solid %2; border-radius: 12px; color: %3;"
                " font-size: 13px; }"
                "QTableWidget::item { padding: 0 8px; border-bottom: 1px solid %4; }"
                "QHeaderView::section { background: %5; color: %6; border: none;"
                " border-bottom: 1px solid %2; padding: 8px 8px; font-size: 11px; font-weight: 700; }")
                .arg(cssColour(ui::themed(c::zinc950)), cssColour(QColor(255, 255, 255, 20)),
                     cssColour(ui::themed(c::zinc300, true)), cssColour(QColor(255, 255, 255, 10)),
                     cssColour(ui::themed(c::zinc900)), cssColour(ui::themed(c::zinc400, true))));
    }
    comparison.body->addWidget(comparison_);
    layout->addWidget(comparisonSection_);
    layout->addStretch(1);

    // Nothing is known before the first journal arrives, so each panel and section starts hidden
    // and is shown by the render method that decides on it.
    noTrades_->hide();
    noPeriodTrades_->hide();
    periodView_->hide();
    trendSection_->hide();
    riskSection_->hide();
    drawdownSection_->hide();
    reviewsSection_->hide();
    comparisonSection_->hide();
}

// Opens the page afresh on the current week and the active scope, whatever was chosen before.
// Without a journal the choices and props are just stored, and drawing is left to a later
// setProps.
void ReviewScreen::startVisit(const ReviewProps& props)
{
    kind_ = PeriodKind::Week;
    offset_ = 0;
    scope_ = ReviewScope::Active;
    props_ = props;
    if (props_.journal) {
        render(true);
    }
}

// Takes new props during a visit and keeps the user's kind, offset and scope. An unchanged journal
// pointer means unchanged all-time figures, so then only the toolbar and the period are drawn
// again.
void ReviewScreen::setProps(const ReviewProps& props)
{
    // Compared by pointer, not by content: a journal is treated as a fixed snapshot, and a new
    // version has to come as a new object. This must be read before render, which moves indexed_
    // on.
    const bool journalChanged = props.journal != indexed_;
    props_ = props;
    if (props_.journal) {
        render(journalChanged);
    }
}

// With whole set, index and scope are brought up to the journal first, because refreshPeriod
// summarises whatever scope figures are current. Without it they must already exist from an
// earlier whole render.
void ReviewScreen::render(bool whole)
{
    if (whole) {
        refreshIndex(props_.journal);
        refreshScope();
    }
    refreshPeriod();
    renderToolbar();
    renderPeriod();
    if (whole) {
        renderAllTime();
        renderReviews();
        renderComparison();
        // Left to the end so that the page is filled in before work for the other scope is queued.
        prepareOtherScope();
    }
}

void ReviewScreen::refreshIndex(const JournalPtr& journal)
{
    // The same journal again, as when a new visit starts without any change, keeps the index it
    // has.
    if (indexed_ == journal) {
        return;
    }
    if (indexed_) {
        // A preparation on the worker may still read the spare (it was the index of its journal
        // version): then the update is made in new lists. Once the worker has let go of it, the
        // fence makes its reads happen before the lists are written over.
        ReviewIndex storage;
        if (spareIndex_ && spareIndex_.use_count() == 1) {
            std::atomic_thread_fence(std::memory_order_acquire);
            storage = std::move(*spareIndex_);
        }
        // The new index is derived from the previous one and both journal versions. index_ is only
        // read here, since a job on the worker may be reading it too; the result goes into the
        // spare's storage. With versions A, B and C: at C, the index of B is the source, the lists
        // of A are reused, and B becomes the next spare.
        auto next = std::make_shared<ReviewIndex>(
            updateReviewIndex(*index_, *indexed_, *journal, std::move(storage)));
        // The replaced index is kept as the spare for the next update. The const is cast away
        // because its lists are to be moved from then; the use count test above guards that no job
        // shares it at that moment.
        spareIndex_ = std::const_pointer_cast<ReviewIndex>(std::move(index_));
        index_ = std::move(next);
    } else {
        index_ = std::make_shared<ReviewIndex>(buildReviewIndex(*journal));
    }
    // Set last: until here indexed_ has to name the old journal, which the update reads together
    // with the old index.
    indexed_ = journal;
}

// Points scopeData_ at up-to-date figures for the chosen scope, from the cheapest source: those
// already held for this journal, else the worker's result, else worked out here. The index must
// already belong to indexed_.
void ReviewScreen::refreshScope()
{
    if (indexed_->accounts.size() <= 1) {
        // The other accounts went away: there is only the active account's scope left.
        scope_ = ReviewScope::Active;
    }
    // Slot 1 holds the figures for all accounts and slot 0 those of the active one. Both stay in
    // place, so switching back and forth on an unchanged journal computes nothing again.
    ScopeFigures& figures = scopes_[scope_ == ReviewScope::All ? 1 : 0];
    if (figures.from != indexed_ && preparing_ && preparing_->scope == scope_) {
        // Waits for the worker if it is not done yet, which costs no more than working it out here.
        const bool current = preparing_->from == indexed_;
        // Even an outdated result is collected, for the storage it brings. Its from is then null,
        // so the test below fails to match and the figures are filled again for the current
        // journal.
        figures.data = preparing_->data.get();
        figures.from = current ? indexed_ : nullptr;
        preparing_.reset();
    }
    if (figures.from != indexed_) {
        fillReviewScopeData(figures.data, *indexed_, *index_, scope_);
        figures.from = indexed_;
    }
    scopeData_ = &figures.data;
}

// Has the worker prepare the scope the user may switch to next, so that setScope can take the
// finished figures. With one account there is no other scope to choose, and nothing is queued.
void ReviewScreen::prepareOtherScope()
{
    if (indexed_->accounts.size() <= 1) {
        return;
    }
    const ReviewScope other = scope_ == ReviewScope::All ? ReviewScope::Active : ReviewScope::All;
    ScopeFigures& figures = scopes_[other == ReviewScope::All ? 1 : 0];
    // Skips the work when the other scope's figures are already current, or when a job for this
    // very journal and scope is under way.
    if (figures.from == indexed_ ||
        (preparing_ && preparing_->from == indexed_ && preparing_->scope == other)) {
        return;
    }
    // The worker is created on first need, so a journal with a single account does not start one.
    if (!worker_) {
        worker_ = std::make_unique<SerialWorker>();
    }
    // The figures are worked out over the storage of the previous ones: those of a preparation
    // still on the worker (jobs run in order, so it is done by then), else the page's own.
    std::future<ReviewScopeData> previous;
    ReviewScopeData storage;
    if (preparing_ && preparing_->scope == other) {
        previous = std::move(preparing_->data);
    } else {
        storage = std::move(figures.data);
        // The figures have just been moved out, so the slot must no longer count as current;
        // otherwise refreshScope would show emptied lists.
        figures.from = nullptr;
    }
    // Everything the job touches travels with it: shared pointers keep the journal and index alive
    // even if the page moves on to a newer version, and the members are given in this order when
    // the job is made.
    struct Job {
        std::promise<ReviewScopeData> promise;
        JournalPtr journal;
        std::shared_ptr<const ReviewIndex> index;
        ReviewScope scope;
        std::future<ReviewScopeData> previous;
        ReviewScopeData storage;
    };
    // Held by a shared pointer because a promise and a future can only be moved; the lambda that
    // captures the pointer can still be copied.
    auto job =
        std::make_shared<Job>(Job{{}, indexed_, index_, other, std::move(previous), std::move(storage)});
    // The future is taken before the job is posted, so the page has its end in hand however soon
    // the worker finishes.
    Preparation next{job->promise.get_future(), indexed_, other};
    const auto run = [job] {
        ReviewScopeData data = job->previous.valid() ? job->previous.get() : std::move(job->storage);
        fillReviewScopeData(data, *job->journal, *job->index, job->scope);
        // The index and the journal are let go of before the figures are handed over, so that
        // the page finds the index free once it has them.
        job->index.reset();
        job->journal.reset();
        job->promise.set_value(std::move(data));
    };
    preparing_ = std::move(next);
    worker_->post(run);
}

// Works out the period and its summary from the current scope figures. It draws nothing, so
// callers follow it with renderToolbar and renderPeriod, which read period_ and summary_.
void ReviewScreen::refreshPeriod()
{
    // One reading of the clock serves both the period and drawnOn_. With two readings around
    // midnight, the page could hold Monday's period while noting Tuesday, and followClock would
    // see no change for the rest of that day.
    const Instant now = services_.clock.now();
    period_ = reviewPeriod(kind_, offset_, now);
    summary_ = periodSummary(scopeData(), period_);
    drawnOn_ = localDate(now);
}

// Redraws the period if the local date has changed since the last refresh and tells whether it
// did. The offset stays as it is and is applied to the new date, so a page left on the current
// week moves on to the new one.
bool ReviewScreen::followClock()
{
    if (!indexed_ || localDate(services_.clock.now()) == drawnOn_) {
        return false;
    }
    refreshPeriod();
    renderToolbar();
    renderPeriod();
    return true;
}

void ReviewScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrangeToolbar();
}

// Compares the page's width with what both halves ask for side by side. If they want 560 and 380
// with a spacing of 12, one row needs 952 pixels: at 952 they share a row, at 951 they stack.
void ReviewScreen::arrangeToolbar()
{
    const int oneRow =
        toolbarLeft_->sizeHint().width() + toolbar_->spacing() + toolbarRight_->sizeHint().width();
    // The page width stands for the toolbar's here because the page layout has no side margins.
    const auto direction = width() >= oneRow ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (toolbar_->direction() != direction) {
        toolbar_->setDirection(direction);
    }
}

// A hidden page gets no paint events, so a change of date that happened meanwhile is caught up
// with when it is shown.
void ReviewScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    followClock();
}

void ReviewScreen::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    // An open page has no timer for midnight; the first repaint after it notices the new date.
    // Several paints may each queue a call, but the first one to run updates drawnOn_ and the
    // others return at once. With this as the context, the call is dropped if the page is
    // destroyed first.
    if (indexed_ && localDate(services_.clock.now()) != drawnOn_) {
        // Not while painting: the new period is laid out and drawn on the next turn.
        QTimer::singleShot(0, this, [this] { followClock(); });
    }
}

void ReviewScreen::setKind(PeriodKind kind)
{
    kind_ = kind;
    // An offset counts in units of the kind, so three steps away in weeks would become three years
    // if it were kept. Pressing the kind already chosen therefore also leads back to the current
    // period.
    offset_ = 0;
    if (!indexed_) {
        return;
    }
    refreshPeriod();
    renderToolbar();
    renderPeriod();
}

// Steps back without a lower limit of its own, so the user can reach periods with no trades;
// renderPeriod then shows the panel for an empty period.
void ReviewScreen::previousPeriod()
{
    offset_ = previousOffset(offset_);
    if (!indexed_) {
        return;
    }
    refreshPeriod();
    renderToolbar();
    renderPeriod();
}

void ReviewScreen::nextPeriod()
{
    // Checked here as well as on the button, since the method can be called without a click and
    // must not go past the last allowed period.
    if (!hasNextPeriod(offset_)) {
        return;
    }
    offset_ = nextOffset(offset_);
    if (!indexed_) {
        return;
    }
    refreshPeriod();
    renderToolbar();
    renderPeriod();
}

// Switches the figures without a new index. The scope just left stays current in its slot, so
// nothing needs preparing for the way back, and the comparison is left as drawn because it covers
// every account rather than the chosen scope.
void ReviewScreen::setScope(ReviewScope scope)
{
    if (scope == scope_ || !indexed_) {
        return;
    }
    scope_ = scope;
    // Has to come before refreshPeriod: it moves scopeData_ to the new scope, and the summary
    // would otherwise be made from the old one.
    refreshScope();
    refreshPeriod();
    renderToolbar();
    renderPeriod();
    renderAllTime();
    renderReviews();
}

void ReviewScreen::renderToolbar()
{
    for (std::size_t i = 0; i < kindButtons_.size(); ++i) {
        ui::setStyleRole(kindButtons_[i], "active",
                         static_cast<int>(i) == static_cast<int>(kind_) ? "true" : "false");
    }
    periodLabel_->setText(ui::qstr(navigatorLabel(period_)));
    next_->setEnabled(hasNextPeriod(offset_));
    // Once hidden, the scope buttons no longer count towards the right half's size hint, so the
    // toolbar needs less width to stay on one row.
    scopeChoice_->setVisible(scopeData().showScopeChoice);
    if (scopeData().showScopeChoice) {
        scopeActive_->setText(ui::buttonText(ui::qstr(activeScopeName(*indexed_))));
        ui::setStyleRole(scopeActive_, "active", scope_ == ReviewScope::Active ? "true" : "false");
        ui::setStyleRole(scopeAll_, "active", scope_ == ReviewScope::All ? "true" : "false");
    }
    // The export buttons follow the period's trades, not the scope's: a scope with trades
    // elsewhere still has nothing to export for an empty week. The tooltip changes with the state
    // to say why.
    const bool exportable = !summary_.trades.empty();
    export_->setEnabled(exportable);
    exportPdf_->setEnabled(exportable);
    export_->setToolTip(exportable ? kExportTip : kNothingToExport);
    exportPdf_->setToolTip(exportable ? kExportPdfTip : kNothingToExport);
    // The label text and the scope choice may have changed the width the halves ask for without
    // any resize event, so the arrangement is checked again here.
    arrangeToolbar();
}

void ReviewScreen::renderPeriod()
{
    const bool anyTrades = !scopeData().closed.empty();
    const bool periodTrades = !summary_.trades.empty();
    // Chooses between two messages and the review. With 40 closed trades in the scope but none
    // this week, the page says the period is empty; only a scope without any closed trade gets the
    // panel with the log and import buttons.
    noTrades_->setVisible(!anyTrades);
    noPeriodTrades_->setVisible(anyTrades && !periodTrades);
    periodView_->setVisible(periodTrades);
    // The tiles and rows keep their old values while their view is hidden; the next period with
    // trades overwrites them.
    if (!periodTrades) {
        return;
    }
    const TradeSetStats& s = summary_.stats;
    tradesTile_->setValue(QString::number(s.trades));
    netPnlTile_->setValue(ui::money(s.netPnl), signTone(s.netPnl));
    totalRTile_->setValue(rText(s.totalR), signTone(s.totalR));
    winRateTile_->setValue(percentText(s.winRate));
    avgRTile_->setValue(rText(s.avgR), signTone(s.avgR));
    profitFactorTile_->setValue(ui::qstr(profitFactorText(s)));

    summary_.best ? bestTrade_->setValue(tradeText(summary_.best), ui::Tone::Positive)
                  : bestTrade_->setValue(QStringLiteral("-"));
    summary_.worst ? worstTrade_->setValue(tradeText(summary_.worst), ui::Tone::Negative)
                   : worstTrade_->setValue(QStringLiteral("-"));
    // Unlike best and worst, a period can easily have no losing trade that broke a rule, so a null
    // here reads as None rather than as a dash.
    summary_.biggestBrokenLoss
        ? biggestBreak_->setValue(tradeText(summary_.biggestBrokenLoss), ui::Tone::Negative)
        : biggestBreak_->setValue(QStringLiteral("None"));
    avgDiscipline_->setValue(wholeText(summary_.avgDiscipline));

    if (summary_.bestSetup) {
        bestSetup_->setValue(ui::qstr(summary_.bestSetup->setup) + QLatin1Char(' ') +
                                 ui::money(summary_.bestSetup->pnl),
                             ui::Tone::Positive);
    } else {
        bestSetup_->setValue(QStringLiteral("No labeled setups"));
    }
    if (summary_.worstSetup) {
        worstSetup_->setValue(ui::qstr(summary_.worstSetup->setup) + QLatin1Char(' ') +
                                  ui::money(summary_.worstSetup->pnl),
                              ui::Tone::Negative);
    } else {
        worstSetup_->setValue(QStringLiteral("-"));
    }
    if (summary_.topTag) {
        topTag_->setValue(
            QStringLiteral("%1 (%2)").arg(ui::qstr(summary_.topTag->name)).arg(summary_.topTag->count),
            ui::Tone::Warning);
    } else {
        topTag_->setValue(QStringLiteral("None"));
    }

    // Rows are rebuilt only when the violations differ from those drawn. The flag is needed for
    // the first call: drawnKillers_ starts empty, so an empty list would look already drawn and
    // its message would not appear. This return leaves the whole method, so anything to be updated
    // each time belongs above it.
    if (killersDrawn_ && drawnKillers_ == summary_.topViolations) {
        return;
    }
    killersDrawn_ = true;
    drawnKillers_ = summary_.topViolations;
    clearLayout(killers_);
    if (summary_.topViolations.empty()) {
        auto* none =
            ui::makeLabel(QStringLiteral("No rule violations in this period."), QStringLiteral("muted"));
        none->setObjectName(QStringLiteral("reviewNoViolations"));
        none->setWordWrap(true);
        killers_->addWidget(none);
    }
    for (const TallyEntry& v : summary_.topViolations) {
        auto* row = new ui::LabelValueRow(ui::qstr(v.name));
        row->setObjectName(QStringLiteral("reviewKillerRow"));
        row->setValue(QStringLiteral("%1x").arg(v.count), ui::Tone::Negative);
        killers_->addWidget(row);
    }
}

// Fills the sections that depend on the scope but not on the period, which is why stepping through
// periods does not call it.
void ReviewScreen::renderAllTime()
{
    const bool anyTrades = !scopeData().closed.empty();
    trendSection_->setVisible(anyTrades);
    riskSection_->setVisible(anyTrades);
    drawdownSection_->setVisible(anyTrades);
    if (!anyTrades) {
        return;
    }
    // A line needs two points, and the chart asks for at least that many; with one month of
    // history the explanation takes the chart's place.
    const bool trend = scopeData().trend.size() >= 2;
    trendEmpty_->setVisible(!trend);
    trendChart_->setVisible(trend);
    if (trend) {
        trendChart_->setPoints(scopeData().trend);
    }

    const RiskReview& r = scopeData().risk;
    riskNote_->setText(ui::qstr(riskReviewNote(scopeData())));
    // Drawdowns are held as positive amounts, so a larger one is worse. Amounts up to 0.005 stay
    // neutral, which keeps a rounding remainder from being coloured as a loss: 0.004 is neutral
    // and 0.01 is negative.
    maxDDTile_->setValue(drawdownValue(r.maxDD), r.maxDD > 0.005 ? ui::Tone::Negative : ui::Tone::Neutral);
    currentDDTile_->setValue(drawdownValue(r.currentDD),
                             r.currentDD > 0.005 ? ui::Tone::Negative : ui::Tone::Neutral);
    streakTile_->setValue(ui::qstr(tradeCountText(r.longestLossStreak)));
    r.worstDay ? worstDayTile_->setValue(ui::money(r.worstDay->pnl), ui::Tone::Negative)
               : worstDayTile_->setValue(QStringLiteral("-"));
    // Losses are negative here, so a value of 0 means that no rule-breaking trade lost money.
    r.largestViolationLoss < 0
        ? violationLossTile_->setValue(ui::money(r.largestViolationLoss), ui::Tone::Negative)
        : violationLossTile_->setValue(QStringLiteral("None"));

    drawdownNote_->setText(
        QStringLiteral("Underwater equity across closed trades · max drawdown %1 · historical only.")
            .arg(drawdownValue(r.maxDD)));
    const bool curve = scopeData().drawdown.size() >= 2;
    drawdownEmpty_->setVisible(!curve);
    drawdownChart_->setVisible(curve);
    // The chart keeps this pointer instead of a copy. The list lives in one of the two scope
    // slots, so after refreshScope has switched or refilled them the chart must be handed the list
    // again; null takes it away when the curve is too short.
    drawdownChart_->setPoints(curve ? &scopeData().drawdown : nullptr);
}

void ReviewScreen::renderReviews()
{
    reviewsSection_->setVisible(!scopeData().reviews.empty());
    // Cards are rebuilt only when the notes differ from the copy kept at the last drawing, which
    // spares the page needless deletions when the journal changed in other ways.
    if (reviewsDrawn_ && drawnReviews_ == scopeData().reviews) {
        return;
    }
    reviewsDrawn_ = true;
    drawnReviews_ = scopeData().reviews;
    clearLayout(reviewCards_);
    for (const DisciplineReview& review : scopeData().reviews) {
        auto* card = ui::makeSurface(QStringLiteral("panel"));
        card->setObjectName(QStringLiteral("reviewNoteCard"));
        auto* layout = new QVBoxLayout(card);
        layout->setContentsMargins(14, 12, 14, 12);
        layout->setSpacing(4);
        auto* heading = ui::makeLabel(ui::qstr(reviewCardHeading(review)), QStringLiteral("faint"));
        heading->setObjectName(QStringLiteral("reviewNoteHeading"));
        heading->setWordWrap(true);
        auto* what = ui::makeLabel(ui::qstr(review.whatHappened), QStringLiteral("soft"));
        what->setWordWrap(true);
        auto* differently = ui::makeLabel(QStringLiteral("Do differently: ") + ui::qstr(review.doDifferently),
                                          QStringLiteral("muted"));
        differently->setWordWrap(true);
        for (QLabel* l : {heading, what, differently}) {
            // The texts are the user's own words. Left on automatic detection, a QLabel would
            // render a note containing markup such as a bold tag instead of showing it as typed.
            l->setTextFormat(Qt::PlainText);
            layout->addWidget(l);
        }
        reviewCards_->addWidget(card);
    }
}

void ReviewScreen::renderComparison()
{
    const auto& rows = scopeData().comparison;
    // A comparison needs two accounts; with fewer the section is hidden, and the table keeps its
    // old contents until there are enough rows again.
    comparisonSection_->setVisible(rows.size() >= 2);
    if (rows.size() < 2 || (comparisonDrawn_ && drawnComparison_ == rows)) {
        return;
    }
    comparisonDrawn_ = true;
    drawnComparison_ = rows;
    namespace c = ui::colour;
    const QColor tint(52, 211, 153, 22);
    // Changing the row count keeps the cells of the rows that remain; the loop then replaces each
    // of them.
    comparison_->setRowCount(static_cast<int>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const AccountComparisonRow& a = rows[i];
        // An account without closed trades has no meaningful averages, so win rate, average R and
        // discipline show a dash instead of a misleading 0. The sums stay as numbers.
        const bool closed = a.trades > 0;
        // Makes one cell of the current row. Without a colour the text keeps the table's own;
        // cells of the active account get a faint tint. setItem takes ownership and deletes the
        // item it replaces, so the table need not be cleared first.
        const auto cell = [&](int column, const QString& text, std::optional<QColor> colour = std::nullopt) {
            auto* item = new QTableWidgetItem(text);
            if (colour) {
                item->setForeground(ui::themed(*colour, true));
            }
            if (a.isActive) {
                item->setBackground(tint);
            }
            comparison_->setItem(static_cast<int>(i), column, item);
        };
        cell(0, ui::qstr(a.name));
        cell(1, ui::qstr(a.type));
        // Active is tested first, so an account that is both active and archived reads as Active.
        if (a.isActive) {
            cell(2, QStringLiteral("Active"), c::emerald400);
        } else if (a.archived) {
            cell(2, QStringLiteral("Archived"), c::zinc500);
        } else {
            cell(2, QStringLiteral("Open"));
        }
        cell(3, QString::number(a.trades));
        cell(4, ui::money(a.netPnl), a.netPnl >= 0 ? c::emerald400 : c::red400);
        cell(5, rText(a.totalR));
        cell(6, closed ? percentText(a.winRate) : QStringLiteral("-"));
        cell(7, closed ? rText(a.avgR) : QStringLiteral("-"));
        // The drawdown is stored as a positive amount and negated for display, so 250 is shown as
        // a loss of 250; zero becomes a dash.
        cell(8, a.maxDrawdown > 0 ? ui::money(-a.maxDrawdown) : QStringLiteral("-"));
        cell(9, closed ? wholeText(a.avgDiscipline) : QStringLiteral("-"));
        cell(10, QString::number(a.ruleBreakLosses),
             a.ruleBreakLosses > 0 ? std::optional<QColor>(c::amber400) : std::nullopt);
        cell(11, a.lastTradeAt ? ui::qstr(localDateOf(*a.lastTradeAt)) : QStringLiteral("-"));
    }
    comparison_->resizeColumnsToContents();
    const int header = comparison_->horizontalHeader()->sizeHint().height();
    const int scrollBar = comparison_->horizontalScrollBar()->sizeHint().height();
    // Room for the header, all rows and a horizontal scroll bar, which is counted even when it is
    // not showing so that it cannot cover the last row. Three accounts need 114 pixels for their
    // rows, plus the header, the bar and 4 pixels of slack.
    comparison_->setFixedHeight(header + static_cast<int>(rows.size()) * 38 + scrollBar + 4);
}

void ReviewScreen::exportReview()
{
    deliver(false);
}

void ReviewScreen::exportReviewPdf()
{
    deliver(true);
}

// Shared path of both exports: builds the HTML report, converts it if a PDF is wanted, hands the
// file over and reports the outcome in a toast.
void ReviewScreen::deliver(bool pdf)
{
    if (!indexed_) {
        return;
    }
    // Midnight may have passed since the last drawing. Catching up first makes the exported period
    // the one the page shows, and the trades are tested only afterwards because the new period may
    // have none.
    followClock();
    if (summary_.trades.empty()) {
        return;
    }
    const Instant now = services_.clock.now();
    const std::string html =
        periodReviewReport(periodReviewInput(*indexed_, period_, scope_, props_.activeAccountId), now);
    const std::string fileName = periodReviewFileName(kind_, now);
    Expected<void> delivered;
    if (pdf) {
        // The PDF is made from the same HTML, so both exports carry the same content. The view
        // passed below points into these bytes, so paper has to live until deliverFile returns.
        const ReportPdf paper = renderReportPdf(html, localPaper());
        delivered = services_.desktop.deliverFile(
            pdfFileName(fileName),
            std::string_view(paper.bytes.constData(), static_cast<std::size_t>(paper.bytes.size())),
            std::string(kPdfMediaType));
    } else {
        delivered = services_.desktop.deliverFile(fileName, html, std::string(kReportMediaType));
    }
    if (delivered) {
        // The wording follows kind_, which nothing in this method changes, so the toast names the
        // kind of review that was exported.
        services_.toasts.success(
            pdf ? QStringLiteral("%1 review exported as PDF.").arg(ui::qstr(periodTypeWord(kind_)))
                : ui::qstr(periodReviewToast(kind_)));
    } else if (delivered.error() != "cancelled") {
        services_.toasts.error(QStringLiteral("The review could not be saved: ") +
                               ui::qstr(delivered.error()));
    }
}

} // namespace qm
