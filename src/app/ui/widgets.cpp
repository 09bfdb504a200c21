/*
 * Builds the small widgets the screens are put together from: labels, buttons, a switch, a page
 * header, stat tiles and rows for values and rule checks. Most of the look comes from dynamic
 * properties that the style sheet matches. New widgets get them directly, while labels whose tone
 * or status changes later go through setStyleRole(). Switch, ResultPill and RuleCheckRow also
 * paint themselves from their current state, passing their colours through themed(). Child labels
 * are mostly made without a parent and get one when a layout takes them in.
 */
#include "app/ui/widgets.h"

#include "app/ui/palette.h"
#include "app/ui/style_sheet.h"
#include "engine/rule_checks.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace qm::ui {

// The strings are values the style sheet matches, so both sides have to change together. Neutral
// leaves the switch and shares the final return, which also covers a value outside the enum.
QString toneName(Tone tone)
{
    switch (tone) {
    case Tone::Positive:
        return QStringLiteral("positive");
    case Tone::Negative:
        return QStringLiteral("negative");
    case Tone::Warning:
        return QStringLiteral("warning");
    case Tone::Neutral:
        break;
    }
    return QStringLiteral("neutral");
}

QLabel* makeLabel(const QString& text, const QString& role, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Without this QLabel guesses the format, and a text that looks like HTML would be rendered
    // instead of shown as typed.
    label->setTextFormat(Qt::PlainText);
    if (!role.isEmpty()) {
        // A plain setProperty() is enough here, since the label is new and has not been polished
        // yet. An empty role leaves the property unset.
        label->setProperty("role", role);
    }
    return label;
}

// The capitals are made once, from the text given here; a later setText() on the label has to
// bring its own. The letter spacing sits in the font, 1.2 px between letters.
QLabel* makeCaption(const QString& text, const QString& role, QWidget* parent)
{
    QLabel* label = makeLabel(text.toUpper(), role, parent);
    QFont font = label->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    label->setFont(font);
    return label;
}

QFrame* makeSurface(const QString& role, QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setProperty("role", role);
    return frame;
}

// ---- Switch ------------------------------------------------------------------------------------

Switch::Switch(QWidget* parent) : QAbstractButton(parent)
{
    // QAbstractButton then does the toggling by mouse and space bar; this class adds only the
    // drawing.
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(44, 24);
    setAccessibleDescription(QStringLiteral("switch"));
}

QSize Switch::sizeHint() const
{
    return {44, 24};
}

void Switch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool on = isChecked();
    p.setPen(QPen(themed(on ? colour::emerald500 : colour::zinc600), 1));
    p.setBrush(themed(on ? colour::emerald400 : colour::zinc700));
    p.drawRoundedRect(track, 12, 12);
    // The focus ring runs along the same outline and covers the border drawn before it.
    if (hasFocus()) {
        p.setPen(QPen(themed(QColor(255, 255, 255, 160)), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(track, 12, 12);
    }
    const double knob = 18;
    // Switched on, the knob starts at 44 - 18 - 3 = 23 and ends at 41; switched off, it spans 3 to
    // 21. Both leave a 3 px gap, as do top and bottom: 3 + 18 + 3 = 24.
    const double x = on ? width() - knob - 3 : 3;
    p.setPen(Qt::NoPen);
    p.setBrush(themed(on ? colour::white : colour::zinc300));
    p.drawEllipse(QRectF(x, 3, knob, knob));
}

// ---- Buttons and inputs ------------------------------------------------------------------------

QString buttonText(QString text)
{
    // A button takes a single & as the mark of a shortcut letter and hides it. Doubled, "Risk &
    // Rules" shows as written.
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

PrimaryButton::PrimaryButton(const QString& text, QWidget* parent) : QPushButton(buttonText(text), parent)
{
    setProperty("variant", QStringLiteral("primary"));
    setCursor(Qt::PointingHandCursor);
}

QPushButton* makeButton(const QString& text, const QString& variant, QWidget* parent)
{
    auto* button = new QPushButton(buttonText(text), parent);
    button->setProperty("variant", variant);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

TextInput::TextInput(const QString& placeholder, QWidget* parent) : QLineEdit(parent)
{
    setPlaceholderText(placeholder);
}

// Adding the control to the layout makes it a child of this widget, which then deletes it along
// with itself.
LabelledField::LabelledField(const QString& label, QWidget* control, QWidget* parent)
    : QWidget(parent), label_(makeLabel(label, QStringLiteral("fieldLabel"))), control_(control)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(label_);
    layout->addWidget(control_);
}

// ---- Page header -------------------------------------------------------------------------------

PageHeader::PageHeader(const QString& eyebrow, const QString& title, const QString& subtitle, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pageHeader"));
    eyebrow_ = makeCaption(eyebrow, QStringLiteral("eyebrow"));
    eyebrow_->setObjectName(QStringLiteral("pageEyebrow"));
    title_ = makeLabel(title, QStringLiteral("title"));
    title_->setObjectName(QStringLiteral("pageTitle"));
    title_->setWordWrap(true);
    subtitle_ = makeLabel(subtitle, QStringLiteral("subtitle"));
    subtitle_->setObjectName(QStringLiteral("pageSubtitle"));
    subtitle_->setWordWrap(true);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    texts->addWidget(eyebrow_);
    texts->addWidget(title_);
    texts->addWidget(subtitle_);

    actions_ = new QHBoxLayout;
    actions_->setSpacing(10);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The stretch of 1 gives the texts all the spare width, while the actions keep the width they
    // ask for.
    layout->addLayout(texts, 1);
    layout->addLayout(actions_);
    // Done only after the layout has taken the labels in: showing a label that has no parent would
    // open it as a window of its own. A hidden label takes no room in the layout.
    subtitle_->setVisible(!subtitle.isEmpty());
    eyebrow_->setVisible(!eyebrow.isEmpty());
}

void PageHeader::setTitle(const QString& title)
{
    title_->setText(title);
}

void PageHeader::setSubtitle(const QString& subtitle)
{
    subtitle_->setText(subtitle);
    subtitle_->setVisible(!subtitle.isEmpty());
}

// Actions line up in the order they are added, level with the bottom of the header. The header
// becomes the parent of the widget.
void PageHeader::addAction(QWidget* widget)
{
    actions_->addWidget(widget, 0, Qt::AlignBottom);
}

// ---- Stat tile ---------------------------------------------------------------------------------

StatTile::StatTile(const QString& label, QWidget* parent) : QFrame(parent)
{
    setProperty("role", QStringLiteral("card"));
    label_ = makeCaption(label);
    // The dash stands until the first setValue().
    value_ = makeLabel(QStringLiteral("-"), QStringLiteral("bigValue"));
    value_->setObjectName(QStringLiteral("statValue"));
    note_ = makeLabel({}, QStringLiteral("muted"));
    note_->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(6);
    layout->addWidget(label_);
    layout->addWidget(value_);
    layout->addWidget(note_);
    // Takes up extra height below the texts, so they stay at the top when the tile is stretched.
    layout->addStretch(1);
}

// The tone is set anew on each call, so a Neutral value clears the colour of the one before.
void StatTile::setValue(const QString& value, Tone tone)
{
    value_->setText(value);
    setStyleRole(value_, "tone", toneName(tone));
}

// An empty note hides its label, so the tile keeps no gap for it.
void StatTile::setNote(const QString& note)
{
    note_->setText(note);
    note_->setVisible(!note.isEmpty());
}

QString StatTile::value() const
{
    return value_->text();
}

// ---- Result pill -------------------------------------------------------------------------------

ResultPill::ResultPill(QWidget* parent) : QFrame(parent)
{
    label_ = makeLabel({}, QStringLiteral("pillLabel"));
    value_ = makeLabel({}, QStringLiteral("pillValue"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 8, 14, 8);
    layout->setSpacing(2);
    layout->addWidget(label_);
    layout->addWidget(value_);
    // Gives both labels a status from the start, so the pill has a defined look before its first
    // real result.
    setResult({}, {}, true);
}

// The status reaches the pill by two ways: the labels get it as a style property, the ground
// through positive_, which paintEvent() reads. The label is put in capitals, the value stays as
// given.
void ResultPill::setResult(const QString& label, const QString& value, bool positive)
{
    positive_ = positive;
    label_->setText(label.toUpper());
    value_->setText(value);
    const QString status = positive ? QStringLiteral("positive") : QStringLiteral("negative");
    setStyleRole(label_, "status", status);
    setStyleRole(value_, "status", status);
    // Restyling the labels does not promise a repaint of the pill behind them, so it is asked for
    // here.
    update();
}

void ResultPill::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ground = positive_ ? QColor(16, 185, 129, 46) : QColor(248, 113, 113, 46);
    const QColor border = positive_ ? QColor(52, 211, 153, 110) : QColor(248, 113, 113, 110);
    p.setPen(QPen(themed(border), 1));
    p.setBrush(themed(ground));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

// ---- Label-value row ---------------------------------------------------------------------------

namespace {

constexpr QChar kWordJoiner(0x2060); // no line break on either side

// A sign stays on the line of the amount it belongs to: "US30 -$231.00" wraps before "-$231.00",
// never after its minus. value() gives the text as it was set.
QString keepSignsWithAmounts(const QString& text)
{
    // Matches a sign at the start or after white space, when neither a digit nor a space follows.
    // "-$231.00" matches; "-5", "a - b" and the hyphen in "re-entry" do not.
    static const QRegularExpression sign(QStringLiteral("(^|\\s)([-+])(?=[^\\s\\d])"));
    QString shown = text;
    // Puts the joiner right behind the sign, between "-" and "$". The character after the sign is
    // only looked at, not part of the match, so it stays in place.
    shown.replace(sign, QStringLiteral("\\1\\2") + kWordJoiner);
    return shown;
}

} // namespace

LabelValueRow::LabelValueRow(const QString& label, const QString& value, QWidget* parent) : QWidget(parent)
{
    label_ = makeLabel(label, QStringLiteral("muted"));
    value_ = makeLabel(keepSignsWithAmounts(value), QStringLiteral("value"));
    value_->setAlignment(Qt::AlignRight | Qt::AlignTop);
    // A long value (notes, a setup list) wraps onto more lines instead of widening the page.
    value_->setWordWrap(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(12);
    layout->addWidget(label_, 0, Qt::AlignTop);
    // The value gets all the width the label leaves and wraps within it.
    layout->addWidget(value_, 1);
}

void LabelValueRow::setValue(const QString& value, Tone tone)
{
    value_->setText(keepSignsWithAmounts(value));
    setStyleRole(value_, "tone", toneName(tone));
}

QString LabelValueRow::value() const
{
    // Takes out the joiners added for display, so callers can compare the result with plain text
    // such as "-$231.00".
    return QString(value_->text()).remove(kWordJoiner);
}

// ---- Rule-check row ----------------------------------------------------------------------------

RuleCheckRow::RuleCheckRow(QWidget* parent) : QFrame(parent)
{
    icon_ = makeLabel({}, QStringLiteral("checkIcon"), this);
    // A fixed width keeps the texts of rows under each other aligned, whichever mark is shown.
    icon_->setFixedWidth(18);
    icon_->setAlignment(Qt::AlignCenter);
    label_ = makeLabel({}, QStringLiteral("value"));
    message_ = makeLabel({}, QStringLiteral("muted"));
    message_->setWordWrap(true);
    badge_ = makeLabel({}, QStringLiteral("checkBadge"), this);
    badge_->setAlignment(Qt::AlignCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(label_);
    texts->addWidget(message_);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(10);
    layout->addWidget(icon_, 0, Qt::AlignTop);
    layout->addLayout(texts, 1);
    layout->addWidget(badge_, 0, Qt::AlignTop);
}

// Stores the status for paintEvent() and hands the same status to the icon and badge as a style
// key. Whatever is neither Pass nor Warn counts as Fail, here and in paintEvent(), so a new status
// would look like a failure until all these choices know it.
void RuleCheckRow::setCheck(Status status, const QString& label, const QString& message, const QString& badge)
{
    status_ = status;
    const QString key = status == Status::Pass   ? QStringLiteral("pass")
                        : status == Status::Warn ? QStringLiteral("warn")
                                                 : QStringLiteral("fail");
    icon_->setText(status == Status::Pass   ? QStringLiteral("✓")
                   : status == Status::Warn ? QStringLiteral("!")
                                            : QStringLiteral("✕"));
    setStyleRole(icon_, "status", key);
    setStyleRole(badge_, "status", key);
    setProperty("status", key);
    label_->setText(label);
    message_->setText(message);
    message_->setVisible(!message.isEmpty());
    badge_->setText(badge);
    update();
}

// Translates an engine check into the row's own status and texts, then leaves the display to the
// other overload. The engine's strings are read as UTF-8.
void RuleCheckRow::setCheck(const RuleCheck& check)
{
    const CheckStatus engineStatus = checkStatus(check);
    const Status status = engineStatus == CheckStatus::Pass   ? Status::Pass
                          : engineStatus == CheckStatus::Warn ? Status::Warn
                                                              : Status::Fail;
    // The badge text is passed with its length, so it need not end in a zero byte.
    setCheck(status, QString::fromStdString(check.ruleName), QString::fromStdString(check.message),
             QString::fromUtf8(checkStatusBadge(engineStatus).data(),
                               static_cast<qsizetype>(checkStatusBadge(engineStatus).size())));
}

void RuleCheckRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor tint = status_ == Status::Pass   ? colour::emerald400
                  : status_ == Status::Warn ? colour::amber400
                                            : colour::red400;
    // Copied before the alpha is set, so ground and border share one hue: the ground at 16 of 255,
    // about 6 %, the border at 60, about 24 %.
    QColor ground = tint;
    ground.setAlpha(16);
    tint.setAlpha(60);
    p.setPen(QPen(themed(tint), 1));
    p.setBrush(themed(ground));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

} // namespace qm::ui
