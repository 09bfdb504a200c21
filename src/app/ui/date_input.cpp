/*
 * Adds a calendar popup to a text field, with the text as the only stored value. Opening reads the
 * text to choose the selected day, and picking a day writes the text back in the same format. A
 * pick that changes the text is also reported through textEdited, so listeners need not tell it
 * from typing.
 */
#include "app/ui/date_input.h"

#include "app/ui/icons.h"
#include "app/ui/palette.h"

#include <QAction>
#include <QCalendarWidget>
#include <QFrame>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace qm::ui {

namespace {
// Used both to read the field and to write it, so a picked date is found again at the next
// opening.
const QString kFormat = QStringLiteral("yyyy-MM-dd");
} // namespace

DateInput::DateInput(const QString& placeholder, QWidget* parent) : TextInput(placeholder, parent)
{
    // Digits and dashes only, in the shape of yyyy-MM-dd; whether it is a real date is the form's
    // business, as for a typed one.
    setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,4}(-[0-9]{0,2}(-[0-9]{0,2})?)?")), this));
    setClearButtonEnabled(true);
    QAction* open = addAction(makeIcon(Icon::Calendar, themed(colour::zinc400, true), themed(colour::emerald400, true)),
                              QLineEdit::TrailingPosition);
    open->setObjectName(QStringLiteral("openCalendar"));
    open->setToolTip(QStringLiteral("Choose a date"));
    connect(open, &QAction::triggered, this, &DateInput::openCalendar);

    // A popup window closes by itself on a click outside it. Being a child of the field, it is
    // also destroyed with it.
    popup_ = new QFrame(this, Qt::Popup);
    popup_->setObjectName(QStringLiteral("datePopup"));
    // The popup is a window of its own, and windows do not take over their parent's font and
    // palette without this attribute.
    popup_->setAttribute(Qt::WA_WindowPropagation);
    popup_->setStyleSheet(
        QStringLiteral("QFrame#datePopup { background: %1; border: 1px solid %2; border-radius: 10px; }"
                       "QCalendarWidget QWidget { background: %1; color: %3; alternate-background-color: %1; }"
                       "QCalendarWidget QToolButton { background: transparent; border: none; padding: 4px 8px;"
                       " font-weight: 700; }"
                       "QCalendarWidget QAbstractItemView { selection-background-color: %4; selection-color: %5; }"
                       "QCalendarWidget QAbstractItemView:disabled { color: %6; }")
            .arg(cssColour(themed(colour::zinc900)), cssColour(themed(QColor(255, 255, 255, 38))),
                 cssColour(themed(colour::zinc100, true)), cssColour(themed(colour::emerald500)),
                 cssColour(themed(colour::onEmerald, true)), cssColour(themed(colour::zinc600, true))));
    auto* layout = new QVBoxLayout(popup_);
    layout->setContentsMargins(6, 6, 6, 6);
    calendar_ = new QCalendarWidget;
    calendar_->setObjectName(QStringLiteral("dateCalendar"));
    calendar_->setGridVisible(false);
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    layout->addWidget(calendar_);
    connect(calendar_, &QCalendarWidget::clicked, this, &DateInput::pick);
    // Activation covers the Enter key and double clicks. If both signals arrive for one day, the
    // second pick finds the text unchanged and reports no further edit.
    connect(calendar_, &QCalendarWidget::activated, this, &DateInput::pick);
}

void DateInput::openCalendar()
{
    const QDate typed = QDate::fromString(text().trimmed(), kFormat);
    // Half-typed or impossible dates fall back to today: "2024-02-30" fits the validator's pattern
    // but does not parse to a valid date.
    calendar_->setSelectedDate(typed.isValid() ? typed : QDate::currentDate());
    popup_->adjustSize();
    // Global coordinates are needed because the popup is a top-level window; it opens 4 px below
    // the field's lower edge.
    popup_->move(mapToGlobal(QPoint(0, height() + 4)));
    popup_->show();
    // Lets the arrow keys move through the days straight away.
    calendar_->setFocus(Qt::PopupFocusReason);
}

bool DateInput::calendarOpen() const
{
    return popup_->isVisible();
}

void DateInput::pick(QDate date)
{
    // Hidden before the date is checked, so the calendar closes even for an invalid date, which
    // leaves the text and the focus as they were.
    popup_->hide();
    if (!date.isValid()) {
        return;
    }
    const QString value = date.toString(kFormat);
    // QLineEdit::setText() does not emit textEdited, so the signal is sent by hand. Picking the
    // date already in the field changes nothing and reports nothing.
    if (text() != value) {
        setText(value);
        emit textEdited(value); // a choice of the trader's, as if typed
    }
    setFocus(Qt::OtherFocusReason);
}

} // namespace qm::ui
