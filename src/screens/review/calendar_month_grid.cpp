/*
 * Draws a month of calendar days by hand inside one widget and opens a day's detail when it is
 * clicked. Only the weekday captions are real child widgets; a spacer under them reserves the room
 * where the days are painted. setCells turns the incoming cells into ready-made strings and flags,
 * which painting, hit testing and the accessible names then read. Geometry comes from one place,
 * dayRect, so the picture, the mouse and assistive technology agree on where a day is. Two
 * accessible interfaces present the painted days as children of the grid, addressed by their
 * position in the month.
 */
#include "screens/review/calendar_month_grid.h"

#include "app/formatting.h"
#include "app/ui/palette.h"
#include "app/ui/widgets.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCursor>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QSpacerItem>

#include <cmath>
#include <optional>

namespace qm {

using ui::qstr;

namespace {

// The three text styles of a day, made once (a paint of the month draws over a hundred texts).
struct Fonts {
    QFont number;
    QFont money;
    QFont small;
    int numberHeight;
    QFontMetrics moneyMetrics;
    QFontMetrics smallMetrics;
};

// Returns a reference to shared storage, which a later call with a different base font overwrites.
// Use it within one paint and don't keep it.
const Fonts& dayFonts(const QFont& base)
{
    // Optional because QFontMetrics has no default constructor, so a Fonts can't exist before its
    // fonts are known.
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

// One day of the month for assistive technology: its date and figures, where it is drawn.
class DayAccessible : public QAccessibleInterface
{
public:
    // Holds a position, not a date: after setCells the same object describes whichever day now
    // sits at that index. If a month of 42 cells gives way to one of 35, the object for index 38
    // turns invalid instead of reading past the end.
    DayAccessible(CalendarMonthGrid* grid, std::size_t index) : grid_(grid), index_(index) {}

    bool isValid() const override { return grid_ && index_ < grid_->days().size(); }
    // A day is only painted and has no QObject of its own, so window, parent and position are
    // answered through the grid.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return grid_ ? grid_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(grid_); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && isValid() ? grid_->accessibleNameOf(index_) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!isValid()) {
            return {};
        }
        const QRect r = grid_->dayRect(index_);
        // Accessible rectangles are in screen coordinates, while dayRect works in the grid's own.
        return QRect(grid_->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::Client; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.invisible = !isValid() || !grid_->isVisible();
        return s;
    }

private:
    // Becomes null when the grid is destroyed, which isValid, window and state test before using
    // it.
    QPointer<CalendarMonthGrid> grid_;
    std::size_t index_;
};

// The month for assistive technology: the weekday header, then one child per day shown.
class MonthGridAccessible : public QAccessibleWidget
{
public:
    explicit MonthGridAccessible(CalendarMonthGrid* grid) : QAccessibleWidget(grid, QAccessible::Client) {}
    // Registered interfaces stay in Qt's accessibility cache until deleted by id, so the days made
    // here are removed along with their parent.
    ~MonthGridAccessible() override
    {
        for (const QAccessible::Id id : days_) {
            QAccessible::deleteAccessibleInterface(id);
        }
    }

    int childCount() const override
    {
        return QAccessibleWidget::childCount() + static_cast<int>(grid()->days().size());
    }
    QAccessibleInterface* child(int index) const override
    {
        // The header captions come first, then the days: with 7 captions, child 10 is the day at
        // index 3.
        const int header = QAccessibleWidget::childCount();
        if (index < header) {
            return QAccessibleWidget::child(index);
        }
        const auto day = static_cast<std::size_t>(index - header);
        if (day >= grid()->days().size()) {
            return nullptr;
        }
        // Fills every gap up to the wanted day, so that the id at position i belongs to the day at
        // index i. Ids are kept when a month gets shorter and serve again when a longer one is
        // shown.
        while (days_.size() <= day) {
            days_.push_back(
                QAccessible::registerAccessibleInterface(new DayAccessible(grid(), days_.size())));
        }
        return QAccessible::accessibleInterface(days_[day]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (std::size_t i = 0; i < days_.size(); ++i) {
            if (QAccessible::accessibleInterface(days_[i]) == child) {
                // An interface left from a longer month still has an id here but is no longer a
                // child, hence -1.
                return i < grid()->days().size() ? QAccessibleWidget::childCount() + static_cast<int>(i) : -1;
            }
        }
        return QAccessibleWidget::indexOfChild(child);
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // The point arrives in screen coordinates. Outside the days the base class looks among the
        // captions.
        const int day = grid()->dayAt(grid()->mapFromGlobal(QPoint(x, y)));
        return day >= 0 ? child(QAccessibleWidget::childCount() + day) : QAccessibleWidget::childAt(x, y);
    }

private:
    CalendarMonthGrid* grid() const { return static_cast<CalendarMonthGrid*>(widget()); }

    // Filled on demand by child, which is const, hence mutable.
    mutable std::vector<QAccessible::Id> days_;
};

// Returns null for any other kind of object, which lets Qt go on to its other factories.
QAccessibleInterface* monthGridAccessible(const QString&, QObject* object)
{
    if (auto* grid = qobject_cast<CalendarMonthGrid*>(object)) {
        return new MonthGridAccessible(grid);
    }
    return nullptr;
}

} // namespace

CalendarMonthGrid::CalendarMonthGrid(std::function<void(const std::string&)> open, QWidget* parent)
    : QWidget(parent), open_(std::move(open))
{
    // A static initialiser runs once, so the factory is installed once however many grids are
    // made.
    static const bool accessible = [] {
        QAccessible::installFactory(monthGridAccessible);
        return true;
    }();
    Q_UNUSED(accessible);
    setObjectName(QStringLiteral("calendarMonthGrid"));
    setMouseTracking(true); // the pointer shows which days open
    layout_ = new QGridLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(kSpacing);
    const char* names[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    for (int c = 0; c < 7; ++c) {
        auto* head = ui::makeCaption(QString::fromLatin1(names[c]));
        head->setObjectName(QStringLiteral("calendarWeekday"));
        head->setAlignment(Qt::AlignCenter);
        weekdays_[static_cast<std::size_t>(c)] = head;
        layout_->addWidget(head, 0, c);
        layout_->setColumnStretch(c, 1);
        layout_->setColumnMinimumWidth(c, 40);
    }
    // The layout knows nothing of the painted days; this spacer's height is what makes it leave
    // room for them. setCells resizes it through the pointer, while the layout owns it.
    weeks_ = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    layout_->addItem(weeks_, 1, 0, 1, 7);
}

CalendarMonthGrid::~CalendarMonthGrid() = default;

// Cells are placed purely by position, seven to a row, so the first one must be the day that
// belongs under Sun.
void CalendarMonthGrid::setCells(const std::vector<CalendarCell>& cells)
{
    const int before = rows();
    days_.resize(cells.size());
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const CalendarCell& cell = cells[i];
        Day& d = days_[i];
        d.key = cell.dayKey;
        d.tone = cell.tone;
        d.inMonth = cell.inMonth;
        d.opens = cell.stats.has_value();
        d.negative = d.opens && cell.stats->netPnl < 0;
        d.number = QString::number(cell.dayOfMonth);
        // resize keeps the old elements, so text from the previous month must be cleared for days
        // that have no stats now.
        d.pnl.clear();
        d.count.clear();
        d.violations.clear();
        if (d.opens) {
            const DayStats& s = *cell.stats;
            d.pnl = ui::money(s.netPnl);
            d.count = qstr(dayTradeCountText(s.count));
            if (s.violations > 0) {
                d.violations = qstr(violationCountText(s.violations));
            }
        }
    }
    if (rows() != before) {
        const int r = rows();
        // A spacer counts as an empty row, which the layout puts no spacing before: it is the
        // spacing under the header and the weeks.
        weeks_->changeSize(0, r > 0 ? kSpacing + r * kDayHeight + (r - 1) * kSpacing : 0,
                           QSizePolicy::Minimum, QSizePolicy::Fixed);
        // Changing a spacer's size doesn't notify the layout, which would otherwise keep the old
        // height.
        layout_->invalidate();
    }
    // The days may have changed under a resting pointer, and no mouse move would come to correct
    // the cursor.
    if (underMouse()) {
        const int i = dayAt(mapFromGlobal(QCursor::pos()));
        setCursor(i >= 0 && days_[static_cast<std::size_t>(i)].opens ? Qt::PointingHandCursor
                                                                     : Qt::ArrowCursor);
    }
    if (QAccessible::isActive()) {
        QAccessibleEvent changed(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&changed);
    }
    update();
}

// The pointer leads into days_ and holds only until the next setCells. Null when no shown day has
// the key.
const CalendarMonthGrid::Day* CalendarMonthGrid::day(const std::string& key) const
{
    for (const Day& d : days_) {
        if (d.key == key) {
            return &d;
        }
    }
    return nullptr;
}

// Column and width follow the caption above, and the top follows the spacer, so the layout must
// have run for the result to be right. Index 10 gives column 3 and row 1, one kDayHeight plus
// kSpacing below the first row.
QRect CalendarMonthGrid::dayRect(std::size_t index) const
{
    const QLabel* column = weekdays_[index % 7];
    const int row = static_cast<int>(index / 7);
    return QRect(column->geometry().x(), weeks_->geometry().y() + kSpacing + row * (kDayHeight + kSpacing),
                 column->width(), kDayHeight);
}

// The gaps between days belong to no day and give -1, as does everything outside the weeks.
int CalendarMonthGrid::dayAt(QPoint point) const
{
    for (std::size_t i = 0; i < days_.size(); ++i) {
        if (dayRect(i).contains(point)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

QString CalendarMonthGrid::accessibleNameOf(std::size_t index) const
{
    if (index >= days_.size()) {
        return {};
    }
    const Day& d = days_[index];
    // Empty parts still add their separators, all at the end: a day without stats ends in three
    // spaces, which trimmed removes.
    return QStringList({qstr(dayDetailTitle(d.key)), d.pnl, d.count, d.violations})
        .join(QLatin1Char(' '))
        .trimmed();
}

void CalendarMonthGrid::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect dirty = event->rect();
    for (std::size_t i = 0; i < days_.size(); ++i) {
        const QRect r = dayRect(i);
        if (r.intersects(dirty)) {
            paintDay(p, days_[i], r);
        }
    }
}

// Expects the painter's origin at the day's top left corner, and leaves the opacity at 1 whatever
// it was before.
void CalendarMonthGrid::paintBackdrop(QPainter& p, const QColor& fill, const QColor& border, QSize size,
                                      bool dimmed)
{
    if (dimmed) {
        p.setOpacity(0.4);
    }
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    // The half-pixel inset centres the 1 wide border on whole pixels: at a width of 100 the
    // outline runs from 0.5 to 99.5 and its stroke covers 0 to 100.
    p.drawRoundedRect(QRectF(QRect(QPoint(0, 0), size)).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    p.setOpacity(1);
}

// The reference leads into backdrops_, which the next call may clear or reallocate, so draw with
// it at once.
const QPixmap& CalendarMonthGrid::backdrop(const QColor& fill, const QColor& border, QSize size, bool dimmed,
                                           qreal ratio) const
{
    for (const Backdrop& b : backdrops_) {
        if (b.fill == fill.rgba() && b.border == border.rgba() && b.size == size && b.dimmed == dimmed &&
            b.ratio == ratio) {
            return b.pixmap;
        }
    }
    // Three tones, each dimmed or not, make six pictures per day size, so 24 covers four sizes
    // under one theme and pixel ratio.
    if (backdrops_.size() >= 24) {
        backdrops_.clear(); // sizes of a window since resized, colours of another theme
    }
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap has undefined content, which would show outside the rounded corners.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    paintBackdrop(p, fill, border, size, dimmed);
    // The painter must let go of the pixmap before it is moved into the cache.
    p.end();
    backdrops_.push_back({fill.rgba(), border.rgba(), size, dimmed, ratio, std::move(pixmap)});
    return backdrops_.back().pixmap;
}

void CalendarMonthGrid::paintDay(QPainter& p, const Day& day, const QRect& rect) const
{
    p.save();
    p.translate(rect.topLeft());
    const QRect bounds(QPoint(0, 0), rect.size());
    QColor fill = ui::themed(ui::colour::zinc900);
    QColor border = ui::themed(ui::colour::zinc800);
    if (day.tone != DayTone::Neutral) {
        const QColor base = day.tone == DayTone::Positive ? ui::colour::emerald400 : ui::colour::red400;
        fill = ui::themed(base);
        fill.setAlphaF(0.12F);
        border = ui::themed(base);
        border.setAlphaF(0.35F);
    }
    const qreal ratio = devicePixelRatioF();
    // Whole ratios such as 1 or 2 use the cached picture; 1.25 or 1.5 draws the shape afresh.
    if (ratio == std::floor(ratio)) {
        p.drawPixmap(0, 0, backdrop(fill, border, rect.size(), !day.inMonth, ratio));
    } else {
        // Between whole device pixels a copy would not land on the pixels it was drawn for.
        paintBackdrop(p, fill, border, rect.size(), !day.inMonth);
    }
    // Set only after the backdrop, which carries its own dimming: earlier, the cached picture
    // would be dimmed twice, to 0.16, and the direct drawing would reset the opacity to 1 before
    // the text.
    if (!day.inMonth) {
        p.setOpacity(0.4);
    }

    const QRect text = bounds.adjusted(6, 6, -5, -6);
    const Fonts& fonts = dayFonts(font());
    p.setFont(fonts.number);
    p.setPen(ui::themed(day.inMonth ? ui::colour::zinc400 : ui::colour::zinc600, true));
    int y = text.top();
    p.drawText(QRect(text.left(), y, text.width(), fonts.numberHeight), Qt::AlignLeft | Qt::AlignVCenter,
               day.number);
    y += fonts.numberHeight;
    if (day.opens) {
        // Draws one line and moves y down by its height, so the order of the calls is the order on
        // screen. Text is cut with an ellipsis only when it is wider than the day.
        const auto line = [&](const QFont& f, const QFontMetrics& m, const QString& s, const QColor& colour) {
            p.setFont(f);
            p.setPen(colour);
            const QString shown =
                m.horizontalAdvance(s) <= text.width() ? s : m.elidedText(s, Qt::ElideRight, text.width());
            p.drawText(QRect(text.left(), y, text.width(), m.height()), Qt::AlignLeft | Qt::AlignVCenter,
                       shown);
            y += m.height();
        };
        // A net result of exactly zero doesn't count as negative and is drawn in the green of a
        // gain.
        line(fonts.money, fonts.moneyMetrics, day.pnl,
             ui::themed(day.negative ? ui::colour::red400 : ui::colour::emerald400, true));
        line(fonts.small, fonts.smallMetrics, day.count, ui::themed(ui::colour::zinc500, true));
        if (!day.violations.isEmpty()) {
            line(fonts.small, fonts.smallMetrics, day.violations, ui::themed(ui::colour::red400, true));
        }
    }
    // Undoes the shift, opacity, font and pen, since the same painter goes on to the next day.
    p.restore();
}

void CalendarMonthGrid::mousePressEvent(QMouseEvent* event)
{
    const int i = dayAt(event->position().toPoint());
    // The index test must come first, as -1 would be cast to a huge position.
    if (i >= 0 && days_[static_cast<std::size_t>(i)].opens && event->button() == Qt::LeftButton) {
        // A copy: opening may lead to the days being drawn anew.
        const std::string key = days_[static_cast<std::size_t>(i)].key;
        open_(key);
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void CalendarMonthGrid::mouseMoveEvent(QMouseEvent* event)
{
    const int i = dayAt(event->position().toPoint());
    const bool opens = i >= 0 && days_[static_cast<std::size_t>(i)].opens;
    // Sets the cursor only when it has to change, not on each move within the same day.
    if (opens != (cursor().shape() == Qt::PointingHandCursor)) {
        setCursor(opens ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    QWidget::mouseMoveEvent(event);
}

void CalendarMonthGrid::leaveEvent(QEvent* event)
{
    unsetCursor();
    QWidget::leaveEvent(event);
}

} // namespace qm
