/*
 * Creates the form's input widgets and writes values into them without disturbing the trader. The
 * make functions attach validators that limit or rewrite typing. The sync functions compare first
 * and write only on a difference, with signals blocked where a write would otherwise look like an
 * edit, so they can be called on every render.
 */
#include "screens/entry/log_trade_inputs.h"

#include "app/ui/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QValidator>

namespace qm {

namespace {

class UpperCaseValidator : public QValidator
{
public:
    using QValidator::QValidator;
    // Rewrites the text in place, which the line edit then takes over, and accepts everything: it
    // changes case but refuses no character.
    State validate(QString& input, int&) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

} // namespace

QLineEdit* makeNumberInput(const QString& objectName, const QString& placeholder)
{
    auto* input = new ui::TextInput(placeholder);
    input->setObjectName(objectName);
    // Every part is optional so that half-typed numbers are allowed. "-", "." and "1e" match just
    // as "1.5e-3" does, so callers still have to parse the text; "1,000" is refused at the comma.
    static const QRegularExpression number(QStringLiteral("[+-]?[0-9]*\\.?[0-9]*([eE][+-]?[0-9]*)?"));
    input->setValidator(new QRegularExpressionValidator(number, input));
    input->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return input;
}

QLineEdit* makeSymbolInput(const QString& objectName, const QString& placeholder)
{
    auto* input = new ui::TextInput(placeholder);
    input->setObjectName(objectName);
    input->setValidator(new UpperCaseValidator(input));
    return input;
}

QComboBox* makeChoice(const QString& objectName, const QStringList& options)
{
    auto* box = new QComboBox;
    box->setObjectName(objectName);
    box->addItems(options);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(6);
    return box;
}

void syncText(QLineEdit* input, const std::string& text)
{
    const QString value = QString::fromStdString(text);
    if (input->text() != value) {
        // Keeps listeners from taking the form's own write for typing by the trader.
        const QSignalBlocker block(input);
        input->setText(value);
    }
}

void syncChecked(QCheckBox* box, bool checked)
{
    if (box->isChecked() != checked) {
        const QSignalBlocker block(box);
        box->setChecked(checked);
    }
}

void syncIndex(QComboBox* box, int index)
{
    if (box->currentIndex() != index) {
        const QSignalBlocker block(box);
        box->setCurrentIndex(index);
    }
}

void setLabelText(QLabel* label, const QString& text)
{
    if (label->text() != text) {
        label->setText(text);
    }
}

// Compares with isHidden, the widget's own flag, because isVisible is also false when only a
// parent is hidden.
void syncVisible(QWidget* widget, bool visible)
{
    // A widget never shown or hidden by hand is shown by its layout later: say it explicitly.
    if (!widget->testAttribute(Qt::WA_WState_ExplicitShowHide) || widget->isHidden() == visible) {
        widget->setVisible(visible);
    }
}

} // namespace qm
