#pragma once
// The Calendar tab's month: the weekday header and four to six weeks of days, painted by one
// widget. A month step changes up to 42 days; one widget repaints them in one pass, where a widget
// per day cost a paint, a style and a layout item each.

#include "engine/calendar.h"

#include <QPixmap>
#include <QRect>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <string>
#include <vector>

class QGridLayout;
class QLabel;
class QSpacerItem;

namespace qm {

class CalendarMonthGrid : public QWidget
{
    Q_OBJECT
public:
    // What one day shows, as drawn.
    struct Day {
        std::string key;
        DayTone tone = DayTone::Neutral;
        bool inMonth = true;
        bool opens = false; // a day with trades
        bool negative = false;
        QString number;
        QString pnl; // empty without trades
        QString count;
        QString violations; // empty without violations
    };

    explicit CalendarMonthGrid(std::function<void(const std::string& dayKey)> open,
                               QWidget* parent = nullptr);
    ~CalendarMonthGrid() override;

    void setCells(const std::vector<CalendarCell>& cells);

    const std::vector<Day>& days() const { return days_; }
    // The day with that key among those shown; null when it is not shown.
    const Day* day(const std::string& key) const;
    // Where the day at `index` of days() is drawn, in this widget.
    QRect dayRect(std::size_t index) const;
    // The day under a point of this widget; -1 for none.
    int dayAt(QPoint point) const;
    // What assistive technology reads for the day at `index`: its date and figures.
    QString accessibleNameOf(std::size_t index) const;

    static constexpr int kDayHeight = 84;
    static constexpr int kSpacing = 4;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int rows() const { return static_cast<int>((days_.size() + 6) / 7); }
    void paintDay(QPainter& p, const Day& day, const QRect& rect) const;
    // A day's rounded card. Drawn once per look and size and then copied: filling and stroking
    // the rounded outline with smooth edges was most of the month's paint.
    static void paintBackdrop(QPainter& p, const QColor& fill, const QColor& border, QSize size, bool dimmed);
    const QPixmap& backdrop(const QColor& fill, const QColor& border, QSize size, bool dimmed,
                            qreal ratio) const;

    std::function<void(const std::string&)> open_;
    std::vector<Day> days_;
    QGridLayout* layout_;
    std::array<QLabel*, 7> weekdays_{};
    QSpacerItem* weeks_; // the room of the weeks under the header
    struct Backdrop {
        QRgb fill;
        QRgb border;
        QSize size;
        bool dimmed;
        qreal ratio;
        QPixmap pixmap;
    };
    mutable std::vector<Backdrop> backdrops_;
};

} // namespace qm
