#pragma once
// The one style sheet of the interface. Widgets pick their look with a few dynamic properties
// instead of styling themselves:
//   QLabel       role = eyebrow | title | subtitle | heading | caption | muted | faint | fieldLabel
//                       | value | bigValue | badge
//                tone = positive | negative | warning | neutral   (text colour)
//   QPushButton  variant = primary | ghost | secondary | nav | link | danger | choice | icon
//                active = true (nav entries, choice buttons)
//   QFrame       role = card | panel | banner | divider | overlayCard
//                tone = warning | positive | negative (banner tints)
// Set them with setStyleRole() so the widget is polished again after a change.

#include "model/enums.h"

#include <QString>

class QWidget;

namespace qm::ui {

QString styleSheet(ThemeMode mode);

// Sets a dynamic style property and re-polishes the widget when the value changed.
void setStyleRole(QWidget* widget, const char* property, const QString& value);

// Makes the theme current: the palette colours, the placeholder text colour and the style sheet
// on `root` (the window's top widget, so dialogs and toasts inside it follow).
void applyTheme(QWidget* root, ThemeMode mode);

} // namespace qm::ui
