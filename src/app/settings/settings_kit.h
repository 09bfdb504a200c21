#pragma once
// The pieces every Settings tab is made of: amber section captions, wrapped notes, read-only
// label/value rows, a switch with its title and description, and a row of choice buttons whose
// current one is highlighted. Tabs compose these and the shared widget kit.

#include "app/screen_api/screen_props.h"

#include <QPushButton>
#include <QString>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

class QLabel;
class QVBoxLayout;
class QHBoxLayout;

namespace qm {

struct AppServices;

namespace ui {
class Switch;
}

// What a tab is given: the panel's actions (the root's commit among them) and the shared services.
struct SettingsContext {
    SettingsActions actions;
    AppServices& services;
    QWidget* host = nullptr; // the window's top widget, for the panel's own dialogs
};

// A tab's content. The panel hands it the journal whenever it is shown and whenever the journal
// changes while it is shown.
class SettingsPage : public QWidget
{
    Q_OBJECT
public:
    explicit SettingsPage(SettingsContext& context, QWidget* parent = nullptr);
    virtual void setJournal(const JournalPtr& journal) = 0;
    // The panel was opened again: forget what a previous visit left behind.
    virtual void reset() {}

protected:
    // Commits the journal through the root; false when the save failed.
    bool commit(Journal next) { return context_.actions.commit(std::move(next)); }
    QVBoxLayout* pageLayout() const { return layout_; }

    SettingsContext& context_;

private:
    QVBoxLayout* layout_;
};

namespace settings {

// Small amber capitals.
QLabel* caption(const QString& text);
// A wrapped line of text in a role ("muted", "soft", "faint").
QLabel* note(const QString& text, const QString& role = QStringLiteral("muted"));
// A block of its own: a panel surface with a vertical layout of 12 px spacing.
QWidget* block(QVBoxLayout*& layout);

// A label on the left and a value on the right.
class ReadOnlyRow : public QWidget
{
    Q_OBJECT
public:
    ReadOnlyRow(const QString& label, const QString& value = {}, QWidget* parent = nullptr);
    void setValue(const QString& value);
    QString value() const;

private:
    QLabel* value_;
};

// A switch, its title and a line beneath; the switch is announced with the title.
class SwitchRow : public QWidget
{
    Q_OBJECT
public:
    SwitchRow(const QString& title, const QString& description, QWidget* parent = nullptr);
    ui::Switch* control() const { return switch_; }
    void setOn(bool on);

signals:
    void toggledByUser(bool on);

private:
    ui::Switch* switch_;
};

// Buttons of which one (or none) is current; `amber` highlights it in amber instead of emerald.
class ChoiceRow : public QWidget
{
    Q_OBJECT
public:
    ChoiceRow(const std::vector<std::pair<QString, QString>>& choices, bool amber = false,
              QWidget* parent = nullptr);
    void setCurrent(const QString& key);
    QString current() const { return current_; }
    QPushButton* button(const QString& key) const;

signals:
    void chosen(const QString& key);

private:
    std::vector<std::pair<QString, QPushButton*>> buttons_;
    QString current_;
};

// A label above its control that also names the control for assistive technology.
QWidget* labelled(const QString& label, QWidget* control);

// Drops the panel and moves to a screen of the window ("account", "plans").
void openScreen(SettingsContext& context, std::string_view screen);

} // namespace settings

} // namespace qm
