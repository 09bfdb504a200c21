#pragma once
// Input helpers of the Log Trade form: number fields that take what a number field takes
// (digits, one point, a sign, an exponent), a symbol field that upper-cases every keystroke, and
// writes of the form's values into its inputs that leave the caret alone when nothing changed.

#include <QString>
#include <QStringList>

#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace qm {

QLineEdit* makeNumberInput(const QString& objectName, const QString& placeholder = {});
QLineEdit* makeSymbolInput(const QString& objectName, const QString& placeholder);

// A choice that may be narrower than its longest option (the form shares the row with others).
QComboBox* makeChoice(const QString& objectName, const QStringList& options);

void syncText(QLineEdit* input, const std::string& text);
void syncChecked(QCheckBox* box, bool checked);
void syncIndex(QComboBox* box, int index);
void setLabelText(QLabel* label, const QString& text);
// Shows or hides without touching the widget when it already is so.
void syncVisible(QWidget* widget, bool visible);

} // namespace qm
