#pragma once
// The small display elements every screen composes. They hold what they show and nothing else:
// screens pass the figures in (already formatted) whenever the root hands down new values.

#include "model/records.h"

#include <QAbstractButton>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QString>

class QLabel;
class QHBoxLayout;
class QVBoxLayout;

namespace qm::ui {

enum class Tone { Neutral, Positive, Negative, Warning };
QString toneName(Tone tone); // "neutral", "positive", "negative", "warning"

// A label with a style role ("eyebrow", "title", "muted", ...; see style_sheet.h).
QLabel* makeLabel(const QString& text, const QString& role = {}, QWidget* parent = nullptr);
// Small capitals are written in upper case here, since style sheets cannot transform text.
QLabel* makeCaption(const QString& text, const QString& role = QStringLiteral("caption"),
                    QWidget* parent = nullptr);
// A frame with a surface role ("card", "panel", ...).
QFrame* makeSurface(const QString& role, QWidget* parent = nullptr);

// On/off control, 44 x 24: emerald with the knob right when on, dark grey with the knob left when
// off. Clicking or Space toggles it and emits toggled(bool).
class Switch : public QAbstractButton
{
    Q_OBJECT
public:
    explicit Switch(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// dark text on an emerald gradient, rounded, bold, lifting slightly on hover.
class PrimaryButton : public QPushButton
{
    Q_OBJECT
public:
    explicit PrimaryButton(const QString& text, QWidget* parent = nullptr);
};

// Button texts are shown as written: "&" is not a shortcut marker here ("Risk & Rules").
QString buttonText(QString text);

// A button in one of the other looks: "ghost", "secondary", "link", "choice", "icon", ...
QPushButton* makeButton(const QString& text, const QString& variant, QWidget* parent = nullptr);

// White text on a near-black field with a faint border that turns emerald on hover and focus.
class TextInput : public QLineEdit
{
    Q_OBJECT
public:
    explicit TextInput(const QString& placeholder = {}, QWidget* parent = nullptr);
};

// A small grey label above its control.
class LabelledField : public QWidget
{
    Q_OBJECT
public:
    LabelledField(const QString& label, QWidget* control, QWidget* parent = nullptr);
    QWidget* control() const { return control_; }
    QLabel* label() const { return label_; }

private:
    QLabel* label_;
    QWidget* control_;
};

// An eyebrow line (small, uppercase, emerald), a title and a subtitle, with room on the right for
// the page's own buttons.
class PageHeader : public QWidget
{
    Q_OBJECT
public:
    PageHeader(const QString& eyebrow, const QString& title, const QString& subtitle, QWidget* parent = nullptr);
    void setTitle(const QString& title);
    void setSubtitle(const QString& subtitle);
    // Places a widget in the header's right-hand area.
    void addAction(QWidget* widget);

private:
    QLabel* eyebrow_;
    QLabel* title_;
    QLabel* subtitle_;
    QHBoxLayout* actions_;
};

// A small uppercase label over a large value; the value is emerald for a positive tone, red for a
// negative one, white otherwise.
class StatTile : public QFrame
{
    Q_OBJECT
public:
    explicit StatTile(const QString& label, QWidget* parent = nullptr);
    void setValue(const QString& value, Tone tone = Tone::Neutral);
    void setNote(const QString& note); // an optional small line under the value
    QString value() const;

private:
    QLabel* label_;
    QLabel* value_;
    QLabel* note_;
};

// A label over a value on an emerald ground when positive, a red ground otherwise.
class ResultPill : public QFrame
{
    Q_OBJECT
public:
    explicit ResultPill(QWidget* parent = nullptr);
    void setResult(const QString& label, const QString& value, bool positive);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* label_;
    QLabel* value_;
    bool positive_ = true;
};

// Label left, value right.
class LabelValueRow : public QWidget
{
    Q_OBJECT
public:
    LabelValueRow(const QString& label, const QString& value = {}, QWidget* parent = nullptr);
    void setValue(const QString& value, Tone tone = Tone::Neutral);
    QString value() const;

private:
    QLabel* label_;
    QLabel* value_;
};

// A rule check as a row: icon, label, optional message and a badge. Pass is emerald with a check
// mark, warn amber with an alert sign, fail red with a cross.
class RuleCheckRow : public QFrame
{
    Q_OBJECT
public:
    enum class Status { Pass, Warn, Fail };
    explicit RuleCheckRow(QWidget* parent = nullptr);
    void setCheck(Status status, const QString& label, const QString& message, const QString& badge);
    // A stored check: passed gives pass; a failed LOW or MEDIUM check warn; anything else fail.
    void setCheck(const RuleCheck& check);
    Status status() const { return status_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Status status_ = Status::Pass;
    QLabel* icon_;
    QLabel* label_;
    QLabel* message_;
    QLabel* badge_;
};

} // namespace qm::ui
