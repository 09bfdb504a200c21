/*
 * Shows one month of closed trades as a day grid and opens a detail dialog for a clicked day. New
 * trades arrive through setTrades, which updates index_; the buttons, the two boxes and startVisit
 * change month_ instead. Both paths end in render, which redraws the selectors, title, grid and
 * empty note from index_ and month_. openDay_ holds the key of the day in the dialog and is empty
 * while none is open, so a change of trades can refill or close that dialog.
 */
#include "screens/review/calendar_tab.h"

#include "app/formatting.h"
#include "app/ui/palette.h"
#include "app/ui/style_sheet.h"
#include "app/ui/widgets.h"
#include "screens/review/calendar_month_grid.h"
#include "screens/review/day_detail_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm {

using ui::qstr;

namespace {

// Looks for a descendant of the window named appRoot to carry the dialog, and falls back to the
// window itself when there is none.
QWidget* dialogHost(QWidget* from)
{
    QWidget* top = from->window();
    if (auto* host = top->findChild<QWidget*>(QStringLiteral("appRoot"))) {
        return host;
    }
    return top;
}

} // namespace

CalendarTab::CalendarTab(Actions actions, QWidget* parent) : QWidget(parent), actions_(std::move(actions))
{
    setObjectName(QStringLiteral("calendarTab"));
    month_ = calendarMonthOf(actions_.now());
    auto* card = ui::makeSurface(QStringLiteral("card"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(14, 16, 14, 16);
    layout->setSpacing(12);

    auto* bar = new QHBoxLayout;
    bar->setSpacing(8);
    previous_ = ui::makeButton(QStringLiteral("‹"), QStringLiteral("icon"));
    previous_->setObjectName(QStringLiteral("calendarPrevious"));
    previous_->setAccessibleName(QStringLiteral("Previous month"));
    previous_->setToolTip(QStringLiteral("Previous month"));
    next_ = ui::makeButton(QStringLiteral("›"), QStringLiteral("icon"));
    next_->setObjectName(QStringLiteral("calendarNext"));
    next_->setAccessibleName(QStringLiteral("Next month"));
    next_->setToolTip(QStringLiteral("Next month"));
    today_ = ui::makeButton(QStringLiteral("Today"), QStringLiteral("ghost"));
    today_->setObjectName(QStringLiteral("calendarToday"));
    monthBox_ = new QComboBox;
    monthBox_->setObjectName(QStringLiteral("calendarMonthSelect"));
    monthBox_->setAccessibleName(QStringLiteral("Jump to month"));
    for (unsigned m = 1; m <= 12; ++m) {
        monthBox_->addItem(qstr(fullMonthName(m)), m);
    }
    yearBox_ = new QComboBox;
    yearBox_->setObjectName(QStringLiteral("calendarYearSelect"));
    yearBox_->setAccessibleName(QStringLiteral("Jump to year"));
    title_ = ui::makeLabel({}, QStringLiteral("heading"));
    title_->setObjectName(QStringLiteral("calendarTitle"));
    bar->addWidget(previous_);
    bar->addWidget(next_);
    bar->addWidget(today_);
    bar->addWidget(monthBox_);
    bar->addWidget(yearBox_);
    bar->addStretch(1);
    bar->addWidget(title_);
    layout->addLayout(bar);
    connect(previous_, &QPushButton::clicked, this, [this] { stepMonth(-1); });
    connect(next_, &QPushButton::clicked, this, [this] { stepMonth(1); });
    connect(today_, &QPushButton::clicked, this, [this] { goToToday(); });
    // Connected after the twelve months are in, because a combo box makes its first item current
    // and signals that. Later changes made by fillSelectors are held back by filling_.
    connect(monthBox_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!filling_ && i >= 0) {
            setMonth({month_.year, monthBox_->itemData(i).toUInt()});
        }
    });
    connect(yearBox_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!filling_ && i >= 0) {
            setMonth({yearBox_->itemData(i).toInt(), month_.month});
        }
    });

    grid_ = new CalendarMonthGrid([this](const std::string& key) { openDay(key); });
    layout->addWidget(grid_);
    emptyNote_ = ui::makeLabel({}, QStringLiteral("muted"));
    emptyNote_->setObjectName(QStringLiteral("calendarEmptyNote"));
    emptyNote_->setWordWrap(true);
    layout->addWidget(emptyNote_);
    render();
}

CalendarTab::~CalendarTab()
{
    delete detail_; // it lives on the window's host, not under this tab
}

void CalendarTab::setTrades(std::shared_ptr<const std::vector<TradePtr>> trades)
{
    // Compares pointers, not contents: the same list handed over again costs nothing, while a new
    // list with equal trades still goes through the index update.
    if (trades == trades_) {
        return;
    }
    static const std::vector<TradePtr> none;
    const std::vector<TradePtr>& before = trades_ ? *trades_ : none;
    const std::vector<TradePtr>& after = trades ? *trades : none;
    // Both references point into the old and the new list, so the index must be updated before
    // trades_ lets go of the old one. A null list counts as empty on either side.
    index_ = updateCalendarDayIndex(std::move(index_), before, after);
    trades_ = std::move(trades);
    render();
    refreshDay();
}

void CalendarTab::startVisit()
{
    closeDay();
    month_ = calendarMonthOf(actions_.now());
    render();
}

void CalendarTab::setMonth(CalendarMonth month)
{
    month_ = month;
    render();
}

void CalendarTab::stepMonth(int delta)
{
    // The qualifier picks the free function; without it the name would find this member, which
    // takes one argument.
    setMonth(qm::stepMonth(month_, delta));
}

void CalendarTab::goToToday()
{
    setMonth(calendarMonthOf(actions_.now()));
}

void CalendarTab::fillSelectors()
{
    // Clearing, filling and selecting all emit currentIndexChanged. Without this flag those
    // signals would call setMonth and render again, halfway through the update.
    filling_ = true;
    monthBox_->setCurrentIndex(static_cast<int>(month_.month) - 1);
    const std::vector<int> years = calendarYears(index_, month_.year, calendarMonthOf(actions_.now()).year);
    // The year list is rebuilt only when its length or one of its entries differs from what the
    // box already holds.
    bool same = yearBox_->count() == static_cast<int>(years.size());
    for (int i = 0; same && i < yearBox_->count(); ++i) {
        same = yearBox_->itemData(i).toInt() == years[static_cast<std::size_t>(i)];
    }
    if (!same) {
        yearBox_->clear();
        for (int y : years) {
            yearBox_->addItem(QString::number(y), y);
        }
    }
    yearBox_->setCurrentIndex(yearBox_->findData(month_.year));
    filling_ = false;
}

void CalendarTab::render()
{
    fillSelectors();
    title_->setText(qstr(calendarMonthTitle(month_)));
    grid_->setCells(calendarGrid(index_, month_));
    const bool empty = !monthHasTrades(index_, month_);
    emptyNote_->setVisible(empty);
    if (empty) {
        emptyNote_->setText(qstr(noTradesInMonthText(month_)));
    }
}

void CalendarTab::openDay(const std::string& dayKey)
{
    std::vector<TradePtr> trades = calendarDayTrades(index_, dayKey);
    if (trades.empty()) {
        return;
    }
    if (!detail_) {
        DayDetailDialog::Actions a;
        a.close = [this] { closeDay(); };
        a.openTrade = [this](const TradePtr& t) {
            closeDay();
            actions_.openTrade(t);
        };
        a.viewAll = [this] {
            // Copied first, since closeDay clears openDay_ and showDay needs the key afterwards.
            const std::string key = openDay_;
            closeDay();
            actions_.showDay(key);
        };
        // Created on the first open and reused from then on; closeDay only hides it.
        detail_ = new DayDetailDialog(dialogHost(this), std::move(a));
    }
    openDay_ = dayKey;
    detail_->setDay(dayKey, std::move(trades));
    detail_->showLayer();
    detail_->setFocus();
}

void CalendarTab::closeDay()
{
    openDay_.clear();
    if (detail_) {
        detail_->hide();
    }
}

void CalendarTab::refreshDay()
{
    // Brings an open dialog in line with the updated index. If the day has lost its last trade,
    // the dialog closes instead of showing an empty day.
    if (openDay_.empty() || !detail_) {
        return;
    }
    std::vector<TradePtr> trades = calendarDayTrades(index_, openDay_);
    if (trades.empty()) {
        closeDay();
        return;
    }
    detail_->setDay(openDay_, std::move(trades));
}

} // namespace qm
