#include "screens/review/calendar_tab.h"

#include "app/formatting.h"
#include "app/ui/palette.h"
#include "app/ui/style_sheet.h"
#include "app/ui/widgets.h"
#include "screens/review/day_detail_dialog.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

namespace qm {

using ui::qstr;

// One day of the grid: its number and, on a day with trades, the day's figures. Only a day with
// trades opens. The cell paints its texts itself: a month step changes 42 cells, and restyling
// labels one by one would cost more than the step.
class CalendarDayCell : public QWidget
{
    // The three text styles of a cell, made once for every cell (a paint of the grid draws over a
    // hundred texts).
    struct Fonts {
        QFont number;
        QFont money;
        QFont small;
        int numberHeight;
        QFontMetrics moneyMetrics;
        QFontMetrics smallMetrics;
    };
    static const Fonts& cellFonts(const QFont& base)
    {
        static std::optional<Fonts> made;
        static QFont madeFrom;
        if (!made || madeFrom != base) {
            QFont number = base;
            number.setPixelSize(12);
            number.setBold(true);
            QFont money = number;
            QFont small = base;
            small.setPixelSize(11);
            made.emplace(Fonts{number, money, small, QFontMetrics(number).height(), QFontMetrics(money),
                               QFontMetrics(small)});
            madeFrom = base;
        }
        return *made;
    }

public:
    explicit CalendarDayCell(std::function<void(const std::string&)> open) : open_(std::move(open))
    {
        setObjectName(QStringLiteral("calendarDay"));
        setFixedHeight(84);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setMinimumWidth(40);
    }

    void setCell(const CalendarCell& cell)
    {
        key_ = cell.dayKey;
        tone_ = cell.tone;
        inMonth_ = cell.inMonth;
        clickable_ = cell.stats.has_value();
        negative_ = clickable_ && cell.stats->netPnl < 0;
        number_ = QString::number(cell.dayOfMonth);
        pnl_.clear();
        count_.clear();
        violations_.clear();
        if (clickable_) {
            const DayStats& s = *cell.stats;
            pnl_ = ui::money(s.netPnl);
            count_ = qstr(dayTradeCountText(s.count));
            if (s.violations > 0) {
                violations_ = qstr(violationCountText(s.violations));
            }
        }
        // What the cell shows, for assistive technology and the tests.
        setProperty("dayKey", qstr(cell.dayKey));
        setProperty("tone", cell.tone == DayTone::Positive   ? QStringLiteral("positive")
                            : cell.tone == DayTone::Negative ? QStringLiteral("negative")
                                                             : QStringLiteral("neutral"));
        setProperty("dimmed", !cell.inMonth);
        setProperty("pnlText", pnl_);
        setProperty("countText", count_);
        setProperty("violationsText", violations_);
        setAccessibleName(QStringList({qstr(dayDetailTitle(cell.dayKey)), pnl_, count_, violations_})
                              .join(QLatin1Char(' '))
                              .trimmed());
        setCursor(clickable_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = ui::themed(ui::colour::zinc900);
        QColor border = ui::themed(ui::colour::zinc800);
        if (tone_ != DayTone::Neutral) {
            const QColor base = tone_ == DayTone::Positive ? ui::colour::emerald400 : ui::colour::red400;
            fill = ui::themed(base);
            fill.setAlphaF(0.12F);
            border = ui::themed(base);
            border.setAlphaF(0.35F);
        }
        if (!inMonth_) {
            p.setOpacity(0.4);
        }
        p.setPen(QPen(border, 1));
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);

        const QRect text = rect().adjusted(6, 6, -5, -6);
        const Fonts& fonts = cellFonts(font());
        p.setFont(fonts.number);
        p.setPen(ui::themed(inMonth_ ? ui::colour::zinc400 : ui::colour::zinc600, true));
        int y = text.top();
        p.drawText(QRect(text.left(), y, text.width(), fonts.numberHeight), Qt::AlignLeft | Qt::AlignVCenter, number_);
        y += fonts.numberHeight;
        if (!clickable_) {
            return;
        }
        const auto line = [&](const QFont& f, const QFontMetrics& m, const QString& s, const QColor& colour) {
            p.setFont(f);
            p.setPen(colour);
            const QString shown = m.horizontalAdvance(s) <= text.width() ? s : m.elidedText(s, Qt::ElideRight, text.width());
            p.drawText(QRect(text.left(), y, text.width(), m.height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
            y += m.height();
        };
        line(fonts.money, fonts.moneyMetrics, pnl_,
             ui::themed(negative_ ? ui::colour::red400 : ui::colour::emerald400, true));
        line(fonts.small, fonts.smallMetrics, count_, ui::themed(ui::colour::zinc500, true));
        if (!violations_.isEmpty()) {
            line(fonts.small, fonts.smallMetrics, violations_, ui::themed(ui::colour::red400, true));
        }
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (clickable_ && event->button() == Qt::LeftButton) {
            open_(key_);
            event->accept();
            return;
        }
        QWidget::mousePressEvent(event);
    }

private:
    std::function<void(const std::string&)> open_;
    std::string key_;
    DayTone tone_ = DayTone::Neutral;
    bool inMonth_ = true;
    bool clickable_ = false;
    bool negative_ = false;
    QString number_;
    QString pnl_;
    QString count_;
    QString violations_;
};

namespace {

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

    grid_ = new QGridLayout;
    grid_->setSpacing(4);
    const char* weekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    for (int c = 0; c < 7; ++c) {
        auto* head = ui::makeCaption(QString::fromLatin1(weekdays[c]));
        head->setObjectName(QStringLiteral("calendarWeekday"));
        head->setAlignment(Qt::AlignCenter);
        grid_->addWidget(head, 0, c);
        grid_->setColumnStretch(c, 1);
    }
    for (int i = 0; i < 42; ++i) {
        auto* cell = new CalendarDayCell([this](const std::string& key) { openDay(key); });
        cells_.push_back(cell);
        grid_->addWidget(cell, 1 + i / 7, i % 7);
    }
    layout->addLayout(grid_);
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
    if (trades == trades_) {
        return;
    }
    static const std::vector<TradePtr> none;
    const std::vector<TradePtr>& before = trades_ ? *trades_ : none;
    const std::vector<TradePtr>& after = trades ? *trades : none;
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
    setMonth(qm::stepMonth(month_, delta));
}

void CalendarTab::goToToday()
{
    setMonth(calendarMonthOf(actions_.now()));
}

void CalendarTab::fillSelectors()
{
    filling_ = true;
    monthBox_->setCurrentIndex(static_cast<int>(month_.month) - 1);
    const std::vector<int> years = calendarYears(index_, month_.year, calendarMonthOf(actions_.now()).year);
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
    const std::vector<CalendarCell> cells = calendarGrid(index_, month_);
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        const bool shown = i < cells.size();
        if (shown) {
            cells_[i]->setCell(cells[i]);
        }
        cells_[i]->setVisible(shown);
    }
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
            const std::string key = openDay_;
            closeDay();
            actions_.showDay(key);
        };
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
