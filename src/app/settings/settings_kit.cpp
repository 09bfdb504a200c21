/*
 * Supplies the shared building blocks of the settings pages: a base page with a spaced vertical
 * layout, panels, captions, notes, and rows for values, switches and choices. The rows hold no
 * settings. They report a user's click by signal, and the owning page stores the change and sets
 * the new state with setOn or setCurrent.
 */
#include "app/settings/settings_kit.h"

#include "app/screen_api/app_services.h"
#include "app/formatting.h"
#include "app/ui/style_sheet.h"
#include "app/ui/widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace qm {

// Sets no margins, so the page lies flush with its container; the inner spacing comes from
// block().
SettingsPage::SettingsPage(SettingsContext& context, QWidget* parent) : QWidget(parent), context_(context)
{
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(18);
}

namespace settings {

QLabel* caption(const QString& text)
{
    return ui::makeCaption(text, QStringLiteral("sectionCaption"));
}

QLabel* note(const QString& text, const QString& role)
{
    QLabel* label = ui::makeLabel(text, role);
    label->setWordWrap(true);
    return label;
}

// Returns the panel and hands back its layout through the reference, replacing whatever the
// caller's pointer held. The frame has no parent set here, so the caller should add it to a
// layout, which gives it one.
QWidget* block(QVBoxLayout*& layout)
{
    QFrame* frame = ui::makeSurface(QStringLiteral("panel"));
    layout = new QVBoxLayout(frame);
    layout->setContentsMargins(18, 16, 18, 16);
    layout->setSpacing(12);
    return frame;
}

ReadOnlyRow::ReadOnlyRow(const QString& label, const QString& value, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(12);
    QLabel* name = ui::makeLabel(label, QStringLiteral("muted"));
    row->addWidget(name);
    row->addStretch(1);
    value_ = ui::makeLabel(value, QStringLiteral("value"));
    value_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The value is read out under the row's label, since its text alone would not say what it
    // belongs to.
    value_->setAccessibleName(label);
    row->addWidget(value_);
}

void ReadOnlyRow::setValue(const QString& value)
{
    value_->setText(value);
}

QString ReadOnlyRow::value() const
{
    return value_->text();
}

SwitchRow::SwitchRow(const QString& title, const QString& description, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(14);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    QLabel* heading = ui::makeLabel(title, QStringLiteral("value"));
    heading->setWordWrap(true);
    texts->addWidget(heading);
    if (!description.isEmpty()) {
        texts->addWidget(note(description, QStringLiteral("faint")));
    }
    row->addLayout(texts, 1);
    switch_ = new ui::Switch;
    switch_->setAccessibleName(title);
    row->addWidget(switch_, 0, Qt::AlignTop);
    // Listens to clicked and not toggled: Qt sends clicked for user action but not for setChecked.
    // A page can therefore call setOn while repainting without the change coming back as a new
    // edit.
    connect(switch_, &QAbstractButton::clicked, this, [this](bool on) { emit toggledByUser(on); });
}

void SwitchRow::setOn(bool on)
{
    switch_->setChecked(on);
}

// Creates one button per key and label pair. A single label with a line break is enough to stack
// the whole row vertically.
ChoiceRow::ChoiceRow(const std::vector<std::pair<QString, QString>>& choices, bool amber, QWidget* parent)
    : QWidget(parent)
{
    // Choices that carry a description under their name stack as full-width cards, so that the row
    // never makes the panel wider than the window.
    const bool described = std::any_of(choices.begin(), choices.end(),
                                       [](const auto& choice) { return choice.second.contains(QLatin1Char('\n')); });
    auto* row = new QBoxLayout(described ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    for (const auto& [key, label] : choices) {
        QPushButton* button = ui::makeButton(label, amber ? QStringLiteral("amberChoice") : QStringLiteral("choice"));
        button->setAccessibleName(label);
        // Only reports the key, even if that choice is already current. The highlight does not
        // change until the owner calls setCurrent.
        connect(button, &QPushButton::clicked, this, [this, key] { emit chosen(key); });
        buttons_.emplace_back(key, button);
        row->addWidget(button);
    }
    // Keeps side-by-side buttons at the left; stacked cards get no stretch.
    if (!described) {
        row->addStretch(1);
    }
}

// Marks the button with this key and unmarks all others. A key that no button has leaves the row
// without a selection, which RiskTab uses for its Custom mode.
void ChoiceRow::setCurrent(const QString& key)
{
    current_ = key;
    for (const auto& [k, button] : buttons_) {
        ui::setStyleRole(button, "active", k == key ? QStringLiteral("true") : QStringLiteral("false"));
        button->setAccessibleDescription(k == key ? QStringLiteral("selected") : QString());
    }
}

// Returns null for an unknown key. The button still belongs to the row, so callers may adjust it
// but must not delete it.
QPushButton* ChoiceRow::button(const QString& key) const
{
    for (const auto& [k, button] : buttons_) {
        if (k == key) {
            return button;
        }
    }
    return nullptr;
}

QWidget* labelled(const QString& label, QWidget* control)
{
    auto* field = new ui::LabelledField(label, control);
    // Makes the label's shortcut key, if it has one, move the focus to the control.
    field->label()->setBuddy(control);
    control->setAccessibleName(label);
    return field;
}

// Closes the settings before navigating, in that order. The screen name is passed on unchecked;
// PlanTab uses "plans" and PropTab "account".
void openScreen(SettingsContext& context, std::string_view screen)
{
    context.actions.close();
    context.actions.navigate(screen);
}

} // namespace settings

} // namespace qm
