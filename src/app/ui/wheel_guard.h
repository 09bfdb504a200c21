#pragma once
// The mouse wheel never edits a field the trader did not pick. Over a drop-down, a number, date or
// time field or a slider that does not have the keyboard focus (a drop-down: whose list is not open)
// the wheel scrolls the page around it instead; such fields no longer take the focus from the wheel
// either. One filter on the whole application covers every screen, overlay and dialog.

class QObject;
class QWidget;

namespace qm::ui {

// Installs the guard on the running application once; later calls do nothing.
void installWheelGuard();

// Whether a wheel turned over this widget would change a value (the test of the guard above).
bool wheelEditsField(const QWidget* widget);

} // namespace qm::ui
