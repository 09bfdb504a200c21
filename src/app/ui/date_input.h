#pragma once
// A calendar date typed as yyyy-MM-dd or chosen from a month calendar that opens under the
// field. The field may stay empty: the text is what the form stores, exactly as typed or picked.

#include "app/ui/widgets.h"

#include <QDate>

class QCalendarWidget;
class QFrame;

namespace qm::ui {

class DateInput : public TextInput
{
    Q_OBJECT
public:
    explicit DateInput(const QString& placeholder = QStringLiteral("YYYY-MM-DD"), QWidget* parent = nullptr);

    // Opens the calendar at the date in the field, else at today.
    void openCalendar();
    bool calendarOpen() const;
    QCalendarWidget* calendar() const { return calendar_; }
    // What a click on a day of the calendar does: writes the date, reports it as an edit and
    // closes the calendar.
    void pick(QDate date);

private:
    QFrame* popup_;
    QCalendarWidget* calendar_;
};

} // namespace qm::ui
