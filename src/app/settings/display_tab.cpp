/*
 * Builds a settings page that writes to two places: the theme and number format go into the
 * journal's settings, while the widget switches edit a dashboard layout held in the preferences. A
 * choice copies the current journal, changes one setting, passes it through afterSettingChanged
 * and commits the copy, then sets the controls again from journal_. A switch rewrites the layout
 * list stored for the journal's account and reads it back. The input handlers do nothing until
 * setJournal has supplied a journal.
 */
#include "app/settings/display_tab.h"

#include "app/screen_api/app_services.h"
#include "app/formatting.h"
#include "app/ui/widgets.h"
#include "engine/settings_rules.h"
#include "screens/dashboard/dashboard_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace qm {

namespace {

// The id is the text looked for in the stored layout and also the end of the row's object name, so
// changing it loses touch with saved layouts.
struct WidgetSwitch {
    const char* id;
    const char* title;
};
// An entry's position is also its index in widgets_, which has room for three in the header. Both
// sizes have to change together.
const std::array<WidgetSwitch, 3> kWidgetSwitches{{
    {"currentBalance", "Current Balance"},
    {"dailyLossRemaining", "Daily Loss Remaining"},
    {"disciplineScore", "Discipline Score"},
}};

} // namespace

DisplayTab::DisplayTab(SettingsContext& context) : SettingsPage(context)
{
    QVBoxLayout* layout = pageLayout();

    // The block call fills this pointer in, so it must come before the first use of theme.
    QVBoxLayout* theme = nullptr;
    layout->addWidget(settings::block(theme));
    theme->addWidget(settings::caption(QStringLiteral("Theme")));
    theme_ = new settings::ChoiceRow({{ui::qstr(toString(ThemeMode::Dark)), QStringLiteral("Dark")},
                                      {ui::qstr(toString(ThemeMode::Dim)), QStringLiteral("Dim")},
                                      {ui::qstr(toString(ThemeMode::HighContrast)), QStringLiteral("High")}},
                                     true);
    theme_->setObjectName(QStringLiteral("themeChoice"));
    theme->addWidget(theme_);
    connect(theme_, &settings::ChoiceRow::chosen, this, [this](const QString& key) {
        const auto mode = parseEnum<ThemeMode>(key.toStdString());
        if (!journal_ || !mode) {
            return;
        }
        // The change is made on a copy, so journal_ still holds the old value if the commit fails.
        Journal next = *journal_;
        next.settings.themeMode = *mode;
        next.settings = afterSettingChanged(std::move(next.settings), "themeMode");
        commit(std::move(next));
        // Redraws from journal_ whatever the commit returned, so a choice that was not stored does
        // not stay selected.
        setJournal(journal_);
    });

    QVBoxLayout* widgets = nullptr;
    layout->addWidget(settings::block(widgets));
    widgets->addWidget(settings::caption(QStringLiteral("Dashboard Widgets")));
    widgets->addWidget(settings::note(QStringLiteral("Show or hide key widgets on the dashboard.")));
    for (std::size_t i = 0; i < kWidgetSwitches.size(); ++i) {
        auto* row = new settings::SwitchRow(QString::fromUtf8(kWidgetSwitches[i].title), {});
        row->setObjectName(QStringLiteral("widget_") + QLatin1String(kWidgetSwitches[i].id));
        widgets_[i] = row;
        widgets->addWidget(row);
        // The index is captured by value because the handler runs long after the loop has ended.
        connect(row, &settings::SwitchRow::toggledByUser, this, [this, i](bool on) { setWidgetShown(i, on); });
    }
    widgets->addWidget(settings::note(QStringLiteral("Use Customize on the Dashboard for more widgets and layout presets."),
                                      QStringLiteral("faint")));

    QVBoxLayout* numbers = nullptr;
    layout->addWidget(settings::block(numbers));
    numbers->addWidget(settings::caption(QStringLiteral("Number Display")));
    numbers->addWidget(settings::note(QStringLiteral("How values are displayed.")));
    numbers_ = new settings::ChoiceRow({{ui::qstr(toString(NumberDisplayMode::AutoSafe)), QStringLiteral("Auto-safe")},
                                        {ui::qstr(toString(NumberDisplayMode::Compact)), QStringLiteral("Compact")}},
                                       true);
    numbers_->setObjectName(QStringLiteral("numberDisplayChoice"));
    numbers->addWidget(numbers_);
    connect(numbers_, &settings::ChoiceRow::chosen, this, [this](const QString& key) {
        const auto mode = parseEnum<NumberDisplayMode>(key.toStdString());
        if (!journal_ || !mode) {
            return;
        }
        Journal next = *journal_;
        next.settings.numberDisplayMode = *mode;
        next.settings = afterSettingChanged(std::move(next.settings), "numberDisplayMode");
        commit(std::move(next));
        setJournal(journal_);
    });
    auto* sample = new QHBoxLayout;
    sample->setSpacing(10);
    sample->addWidget(ui::makeLabel(QStringLiteral("$1.25M"), QStringLiteral("value")));
    sample->addWidget(ui::makeLabel(QStringLiteral("->"), QStringLiteral("muted")));
    sample->addWidget(ui::makeLabel(QStringLiteral("$52.7K"), QStringLiteral("value")));
    sample->addSpacing(12);
    sample->addWidget(ui::makeLabel(QStringLiteral("Large values stay overflow-safe"), QStringLiteral("faint")));
    sample->addStretch(1);
    numbers->addLayout(sample);
    layout->addStretch(1);
}

// The journal must not be null, as its settings are read at once. It is stored first because
// showWidgets takes the account name from journal_.
void DisplayTab::setJournal(const JournalPtr& journal)
{
    journal_ = journal;
    theme_->setCurrent(ui::qstr(toString(journal->settings.themeMode)));
    numbers_->setCurrent(ui::qstr(toString(journal->settings.numberDisplayMode)));
    showWidgets();
}

void DisplayTab::showWidgets()
{
    const QStringList shown = readDashboardLayout(context_.services.preferences, dashboardLayoutKey(journal_->account.name));
    for (std::size_t i = 0; i < kWidgetSwitches.size(); ++i) {
        widgets_[i]->setOn(shown.contains(QLatin1String(kWidgetSwitches[i].id)));
    }
}

// Takes every copy of the id out before adding one at the end, so switching on twice leaves one
// entry. With a layout of disciplineScore, x, disciplineScore, switching disciplineScore on gives
// x, disciplineScore. Other ids keep their order.
void DisplayTab::setWidgetShown(std::size_t index, bool shown)
{
    if (!journal_) {
        return;
    }
    const QString key = dashboardLayoutKey(journal_->account.name);
    QStringList widgets = readDashboardLayout(context_.services.preferences, key);
    const QString id = QLatin1String(kWidgetSwitches[index].id);
    widgets.removeAll(id);
    if (shown) {
        widgets.append(id);
    }
    writeDashboardLayout(context_.services.preferences, key, widgets);
    // The layout is read back, so the switches show what the preferences hold and not what was
    // asked for.
    showWidgets();
}

} // namespace qm
