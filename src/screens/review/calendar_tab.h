#pragma once
// The Trade Log's Calendar tab: one month of the active account's closed trades as a grid of days
// from Sunday, each day with its net result, trade count and violations, and the Day Detail
// dialog of a clicked day. The figures come from the engine's day index, updated from the previous
// one when a commit changed a few trades.

#include "engine/calendar.h"
#include "model/records.h"
#include "model/time.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;

namespace qm {

class CalendarMonthGrid;
class DayDetailDialog;

class CalendarTab : public QWidget
{
    Q_OBJECT
public:
    struct Actions {
        std::function<Instant()> now;
        std::function<void(const TradePtr&)> openTrade;
        std::function<void(const std::string& dayKey)> showDay; // the Trade Log's day filter
    };
    explicit CalendarTab(Actions actions, QWidget* parent = nullptr);
    ~CalendarTab() override;

    // The active account's trades (open ones included; the calendar takes the closed ones).
    void setTrades(std::shared_ptr<const std::vector<TradePtr>> trades);
    // A new visit: the current month, no open day.
    void startVisit();

    CalendarMonth month() const { return month_; }
    void setMonth(CalendarMonth month);
    void stepMonth(int delta);
    void goToToday();
    // Opens the Day Detail of a day with trades; nothing for a day without.
    void openDay(const std::string& dayKey);
    void closeDay();
    const std::string& openDayKey() const { return openDay_; }
    DayDetailDialog* dayDetail() const { return detail_; }
    CalendarMonthGrid* monthGrid() const { return grid_; }

private:
    void render();
    void fillSelectors();
    void refreshDay();

    Actions actions_;
    std::shared_ptr<const std::vector<TradePtr>> trades_;
    CalendarDayIndex index_;
    CalendarMonth month_;
    std::string openDay_;

    QPushButton* previous_;
    QPushButton* next_;
    QPushButton* today_;
    QComboBox* monthBox_;
    QComboBox* yearBox_;
    QLabel* title_;
    CalendarMonthGrid* grid_;
    QLabel* emptyNote_;
    DayDetailDialog* detail_ = nullptr;
    bool filling_ = false;
};

} // namespace qm
