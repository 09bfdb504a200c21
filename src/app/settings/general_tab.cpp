/*
 * Builds a settings page for the daily reset, trading time zone, review reminders and sample
 * trades. Reset and zone changes run through setSettings, which commits a changed copy of the
 * journal and redraws. Reminders bypass the journal: they are one encoded preference that is read,
 * changed in one part and written back whole. Sample trades are added to or removed from the
 * journal by a commit of their own. The constructor only makes and connects the controls; their
 * values arrive with setJournal, and input that would change the journal is ignored until then.
 */
#include "app/settings/general_tab.h"

#include "app/screen_api/app_services.h"
#include "app/formatting.h"
#include "app/ui/dialogs.h"
#include "app/ui/toasts.h"
#include "app/ui/widgets.h"
#include "engine/settings_rules.h"
#include "store/review_reminders.h"
#include "store/sample_data.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <cmath>

namespace qm {

namespace {

// The same text serves as the key of a choice, as the selection set in setJournal and as the input
// to parseEnum, so all three have to come from here or from toString.
QString scheduleKey(DailyResetSchedule schedule)
{
    return ui::qstr(toString(schedule));
}

// A button with its title and a line beneath, side by side with others.
QWidget* actionWithLine(QPushButton* button, const QString& line)
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(button, 0, Qt::AlignLeft);
    layout->addWidget(settings::note(line, QStringLiteral("faint")));
    return box;
}

} // namespace

GeneralTab::GeneralTab(SettingsContext& context) : SettingsPage(context)
{
    QVBoxLayout* layout = pageLayout();

    // ---- Time & Sessions
    QVBoxLayout* time = nullptr;
    layout->addWidget(settings::block(time));
    time->addWidget(settings::caption(QStringLiteral("Time & Sessions")));
    resetRow_ = new settings::ReadOnlyRow(QStringLiteral("Daily Reset"));
    resetRow_->setObjectName(QStringLiteral("dailyResetLabel"));
    time->addWidget(resetRow_);
    schedule_ = new settings::ChoiceRow({{scheduleKey(DailyResetSchedule::NewYork5pm), QStringLiteral("5 PM New York")},
                                         {scheduleKey(DailyResetSchedule::LocalMidnight), QStringLiteral("Midnight Local")},
                                         {scheduleKey(DailyResetSchedule::CustomLocal), QStringLiteral("Custom Time")}});
    schedule_->setObjectName(QStringLiteral("dailyResetChoice"));
    time->addWidget(schedule_);
    connect(schedule_, &settings::ChoiceRow::chosen, this, [this](const QString& key) {
        // A key that does not parse back to a schedule is dropped, as is a choice made before a
        // journal has arrived.
        const auto schedule = parseEnum<DailyResetSchedule>(key.toStdString());
        if (!journal_ || !schedule) {
            return;
        }
        Settings next = journal_->settings;
        next.dailyResetSchedule = *schedule;
        setSettings(std::move(next), "dailyResetSchedule");
    });
    customTime_ = new QTimeEdit;
    customTime_->setObjectName(QStringLiteral("customResetTime"));
    customTime_->setDisplayFormat(QStringLiteral("HH:mm"));
    customTime_->setMaximumWidth(140);
    customTimeField_ = settings::labelled(QStringLiteral("Custom reset time (24-hour)"), customTime_);
    time->addWidget(customTimeField_);
    // Qt sends editingFinished on Enter and on loss of focus, even when nothing was changed. The
    // comparison below keeps a mere visit to the field from committing: with "09:30" stored and
    // 09:30 still shown, the handler returns.
    connect(customTime_, &QTimeEdit::editingFinished, this, [this] {
        if (!journal_) {
            return;
        }
        // The format pads to two digits, so five past nine becomes "09:05", the same form that
        // setJournal parses.
        const std::string typed = customTime_->time().toString(QStringLiteral("HH:mm")).toStdString();
        if (!isResetTime(typed) || typed == journal_->settings.customDailyResetTime) {
            return;
        }
        Settings next = journal_->settings;
        next.customDailyResetTime = typed;
        setSettings(std::move(next), "customDailyResetTime");
    });

    timezone_ = new QComboBox;
    timezone_->setObjectName(QStringLiteral("tradingTimezone"));
    for (const TimezoneChoice& choice : kTimezoneChoices) {
        // The label is what the user sees; the value travels as item data and is what gets stored
        // and searched for.
        timezone_->addItem(ui::qstr(choice.label), ui::qstr(choice.value));
    }
    timezone_->setMaximumWidth(280);
    time->addWidget(settings::labelled(QStringLiteral("Trading Timezone"), timezone_));
    // The activated signal comes only from the user's own pick, not from setCurrentIndex, so the
    // redraw in setJournal does not start another commit.
    connect(timezone_, &QComboBox::activated, this, [this](int index) {
        if (!journal_) {
            return;
        }
        const std::string zone = timezone_->itemData(index).toString().toStdString();
        // Picking the entry that is already selected also sends the signal, and this test stops it
        // from causing a commit.
        if (zone == journal_->settings.tradingTimezone) {
            return;
        }
        Settings next = journal_->settings;
        next.tradingTimezone = zone;
        setSettings(std::move(next), "tradingTimezone");
    });
    time->addWidget(settings::note(
        QStringLiteral("Preferences are saved locally and applied automatically when Quellmark opens."),
        QStringLiteral("faint")));

    // ---- Review Reminders
    QVBoxLayout* reminders = nullptr;
    layout->addWidget(settings::block(reminders));
    reminders->addWidget(settings::caption(QStringLiteral("Review Reminders")));
    reminders->addWidget(
        settings::note(QStringLiteral("Local preferences only - stay consistent with periodic reviews.")));
    weekly_ = new settings::SwitchRow(QStringLiteral("Weekly Review"), {});
    weekly_->setObjectName(QStringLiteral("weeklyReviewReminder"));
    monthly_ = new settings::SwitchRow(QStringLiteral("Monthly Review"), {});
    monthly_->setObjectName(QStringLiteral("monthlyReviewReminder"));
    reminders->addWidget(weekly_);
    reminders->addWidget(monthly_);
    connect(weekly_, &settings::SwitchRow::toggledByUser, this, [this](bool on) {
        // The preference is read again at each change because all three values are written
        // together; the two that were not touched are carried over from what is stored now.
        const ReviewReminders r = parseReviewReminders(context_.services.preferences.stored(Preference::ReviewReminders));
        writeReminders(on, r.monthlyEnabled, r.streakGoalWeeks);
    });
    connect(monthly_, &settings::SwitchRow::toggledByUser, this, [this](bool on) {
        const ReviewReminders r = parseReviewReminders(context_.services.preferences.stored(Preference::ReviewReminders));
        writeReminders(r.weeklyEnabled, on, r.streakGoalWeeks);
    });
    streak_ = new settings::ChoiceRow({{QStringLiteral("2"), QStringLiteral("2 weeks")},
                                       {QStringLiteral("4"), QStringLiteral("4 weeks")},
                                       {QStringLiteral("8"), QStringLiteral("8 weeks")},
                                       {QStringLiteral("12"), QStringLiteral("12 weeks")}});
    streak_->setObjectName(QStringLiteral("streakGoal"));
    reminders->addWidget(settings::labelled(QStringLiteral("Streak Goal"), streak_));
    connect(streak_, &settings::ChoiceRow::chosen, this, [this](const QString& key) {
        const ReviewReminders r = parseReviewReminders(context_.services.preferences.stored(Preference::ReviewReminders));
        // The keys are plain whole numbers, so "4" becomes 4.0 here, and showReminders turns 4.0
        // back into "4" to find the same choice.
        writeReminders(r.weeklyEnabled, r.monthlyEnabled, key.toDouble());
    });
    reminders->addWidget(
        settings::note(QStringLiteral("Local prompts only - these do not send notifications."), QStringLiteral("faint")));

    // ---- Demo Data
    QVBoxLayout* demo = nullptr;
    layout->addWidget(settings::block(demo));
    demo->addWidget(settings::caption(QStringLiteral("Demo Data")));
    demo->addWidget(settings::note(QStringLiteral("Load or clear demo trades for testing the dashboard and charts.")));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(16);
    QPushButton* load = ui::makeButton(QStringLiteral("Load Sample Data"), QStringLiteral("secondary"));
    load->setObjectName(QStringLiteral("loadSampleData"));
    QPushButton* clear = ui::makeButton(QStringLiteral("Clear Sample Data"), QStringLiteral("secondary"));
    clear->setObjectName(QStringLiteral("clearSampleData"));
    buttons->addWidget(actionWithLine(load, QStringLiteral("Demo trades for testing dashboard and charts")));
    buttons->addWidget(actionWithLine(clear, QStringLiteral("Removes only demo trades. Your real trades stay.")));
    buttons->addStretch(1);
    demo->addLayout(buttons);
    demo->addWidget(settings::note(QStringLiteral("Sample trades affect analytics until cleared."), QStringLiteral("faint")));
    connect(load, &QPushButton::clicked, this, [this] { loadSampleData(); });
    connect(clear, &QPushButton::clicked, this, [this] { clearSampleData(); });
    layout->addStretch(1);
}

// The journal must not be null. Each control is set from it, including the custom time while its
// field is hidden, so the field is already right when the custom schedule is chosen.
void GeneralTab::setJournal(const JournalPtr& journal)
{
    journal_ = journal;
    const Settings& s = journal->settings;
    resetRow_->setValue(ui::qstr(dailyResetLabel(s)));
    schedule_->setCurrent(scheduleKey(s.dailyResetSchedule));
    customTimeField_->setVisible(s.dailyResetSchedule == DailyResetSchedule::CustomLocal);
    // Both an empty time and one that does not parse show as 17:00: "25:00" gives an invalid QTime
    // and takes the fallback on the next line but one. Only the display changes; nothing is
    // written back.
    const QString stored = ui::qstr(s.customDailyResetTime.empty() ? "17:00" : s.customDailyResetTime);
    const QTime time = QTime::fromString(stored, QStringLiteral("HH:mm"));
    customTime_->setTime(time.isValid() ? time : QTime(17, 0));

    // A stored zone the panel does not offer stays shown as it is.
    const QString zone = ui::qstr(s.tradingTimezone.empty() ? "AUTO" : s.tradingTimezone);
    // findData gives -1 for a zone that is not in the list. Entries past the offered ones are then
    // removed before the new one is added, so at most one extra exists. With ten offered zones and
    // an old extra, the count goes from 11 to 10 and back to 11, and the new zone gets index 10.
    int index = timezone_->findData(zone);
    if (index < 0) {
        while (timezone_->count() > static_cast<int>(kTimezoneChoices.size())) {
            timezone_->removeItem(timezone_->count() - 1);
        }
        timezone_->addItem(zone, zone);
        index = timezone_->count() - 1;
    }
    timezone_->setCurrentIndex(index);
    showReminders();
}

// The callers check journal_ first, since it is dereferenced here without a test. The key names
// the one setting that was changed and is handed to afterSettingChanged with the new settings, so
// the two must agree.
void GeneralTab::setSettings(Settings next, std::string_view key)
{
    Journal j = *journal_;
    j.settings = afterSettingChanged(std::move(next), key);
    commit(std::move(j));
    // On failure the store has explained; the next journal handed down redraws, else redraw now.
    setJournal(journal_);
}

void GeneralTab::showReminders()
{
    const ReviewReminders r = parseReviewReminders(context_.services.preferences.stored(Preference::ReviewReminders));
    weekly_->setOn(r.weeklyEnabled);
    monthly_->setOn(r.monthlyEnabled);
    // A whole number prints without decimals, 8.0 as "8", which is what the choice keys need. A
    // stored value such as 2.5 would match none of them.
    streak_->setCurrent(QString::number(r.streakGoalWeeks));
}

void GeneralTab::writeReminders(bool weekly, bool monthly, double streakWeeks)
{
    // A preference that cannot be written is left as it was.
    context_.services.preferences.set(Preference::ReviewReminders, encodeReviewReminders({weekly, monthly, streakWeeks}));
    // Reading the preference back returns the switches to the stored state when the write did not
    // take effect.
    showReminders();
}

// Asks before adding anything. The work is done in the callback, so a cancelled dialog leaves the
// journal untouched.
void GeneralTab::loadSampleData()
{
    if (!journal_) {
        return;
    }
    context_.services.dialogs.confirm(
        {QStringLiteral("Load sample data?"),
         QStringLiteral("Sample trades will be added to your real local journal and will affect analytics until "
                        "cleared. Continue?"),
         QStringLiteral("Load Samples"), QStringLiteral("Cancel"), ui::DialogTone::Warning},
        [this](bool yes) {
            // The journal is tested and copied when the answer comes, so changes made to journal_
            // since the question was asked are kept. The tests run left to right, and the message
            // appears only if the commit succeeded.
            if (yes && journal_ && commit(withSampleData(*journal_, context_.services.clock.now()))) {
                context_.services.toasts.success(QStringLiteral("Sample data loaded."));
            }
        });
}

void GeneralTab::clearSampleData()
{
    if (!journal_) {
        return;
    }
    // With nothing to remove, the user is told so and no commit is made.
    if (!hasSampleTrades(*journal_)) {
        context_.services.toasts.success(QStringLiteral("No sample trades to clear."));
        return;
    }
    // Runs without a question, unlike loading. The success message depends on the commit, so a
    // failed one is not reported as cleared.
    if (commit(withoutSampleData(*journal_))) {
        context_.services.toasts.success(QStringLiteral("Sample data cleared."));
    }
}

} // namespace qm
