#pragma once
// A widget's own style sheet, set only when it changes: setting one, even to the text it already
// has, parses it and styles the widget and its children again, which every commit would pay for.

#include <QString>
#include <QWidget>

namespace qm::ui {

inline void setOwnStyleSheet(QWidget* widget, const QString& sheet)
{
    if (widget->styleSheet() != sheet) {
        widget->setStyleSheet(sheet);
    }
}

} // namespace qm::ui
