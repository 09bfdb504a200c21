/*
 * Lets the user pick a discipline preset or change single rules, and writes each change back
 * through the journal. Two constant tables tie a settings key, its texts and a Settings member
 * together; the constructor turns each table entry into a control and setJournal reads the same
 * entries to paint it. A click copies the current settings, changes the copy, commits it and then
 * repaints from journal_, so the controls follow the stored data and not the click. The
 * behaviour-rule editor at the bottom gets the same journal.
 */
#include "app/settings/risk_tab.h"

#include "app/formatting.h"
#include "app/settings/behavior_rules_editor.h"
#include "app/ui/style_sheet.h"
#include "app/ui/widgets.h"
#include "engine/settings_rules.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm {

namespace {

// One on/off rule. The pointer to member lets a single loop read and write any of the bool
// settings, with no branch per rule.
struct SwitchSetting {
    const char* key;
    const char* title;
    const char* description;
    bool Settings::*field;
};
// The order here is the order on screen, and the index also selects the row in switches_. That
// array has a fixed size of 4 in the header, so both sizes must change together.
const std::array<SwitchSetting, 4> kSwitches{{
    {"showDisciplineConfirmations", "Show discipline confirmation checklist",
     "Shows the four manual confirmation rows (setup matches plan, stop discipline, not revenge, accept loss) on "
     "Log Trade. Off by default for a faster flow; they always appear while 'Require checklist before saving' is on.",
     &Settings::showDisciplineConfirmations},
    {"requireChecklistBeforeSave", "Require checklist before saving",
     "If enabled, the Pre-Trade Checklist on Log Trade must be completed before a trade can be saved.",
     &Settings::requireChecklistBeforeSave},
    {"requireNoteAfterViolation", "Require note after rule violation",
     "Blocks Log Trade until notes explain a risk or R:R rule issue.", &Settings::requireNoteAfterViolation},
    {"requirePlanBreakReview", "Require plan-break review",
     "Requires a note when 'I followed my trading plan' is unchecked.", &Settings::requirePlanBreakReview},
}};

// Same idea as SwitchSetting, but for members that hold Warn or Block. The key names the setting
// for afterSettingChanged, while field is what reads and writes it, so both must refer to the same
// setting.
struct ChoiceSetting {
    const char* key;
    const char* title;
    const char* description;
    Enforcement Settings::*field;
};
// Runs parallel to warnings_, which has a fixed size of 3 in the header. An entry added here
// without enlarging that array would make the constructor write past its end.
const std::array<ChoiceSetting, 3> kChoices{{
    {"maxRiskEnforcement", "Max Risk Per Trade",
     "Warn: shows a warning you can override. Block: prevents logging trades over your max risk.",
     &Settings::maxRiskEnforcement},
    {"minRREnforcement", "Minimum R:R",
     "Warn: shows a warning you can override. Block: prevents logging trades below your minimum R:R.",
     &Settings::minRREnforcement},
    {"dailyLossEnforcement", "Daily Loss Limit",
     "Warn: only the existing hard stop blocks. Block: also blocks new trades once your daily buffer is critically "
     "low.",
     &Settings::dailyLossEnforcement},
}};

// The button key is the enum's own text form, so the chosen handler can turn it back into a
// RiskMode with parseEnum.
QString modeKey(RiskMode mode)
{
    return ui::qstr(toString(mode));
}

} // namespace

// Creates the controls without any values; they are painted when setJournal runs. Until then
// journal_ is null, which is why each handler connected here checks it before reading settings.
RiskTab::RiskTab(SettingsContext& context) : SettingsPage(context)
{
    QVBoxLayout* layout = pageLayout();

    // ---- Discipline Mode
    QVBoxLayout* mode = nullptr;
    layout->addWidget(settings::block(mode));
    auto* modeHeader = new QHBoxLayout;
    modeHeader->addWidget(settings::caption(QStringLiteral("Discipline Mode")));
    modeChip_ = ui::makeLabel({}, QStringLiteral("amberBadge"));
    modeChip_->setObjectName(QStringLiteral("disciplineModeChip"));
    modeHeader->addWidget(modeChip_);
    modeHeader->addStretch(1);
    mode->addLayout(modeHeader);
    mode->addWidget(settings::note(
        QStringLiteral("A preset sets every rule below at once - changing an individual rule switches this to Custom.")));
    // Each preset button carries its title and, beneath, what it does.
    presets_ = new settings::ChoiceRow(
        {{modeKey(RiskMode::Flexible), QStringLiteral("Flexible\nWarn only. Nothing blocks Log Trade.")},
         {modeKey(RiskMode::Guided), QStringLiteral("Guided\nWarn only, plus a note is required after a violation.")},
         {modeKey(RiskMode::Lock), QStringLiteral("Lock\nBlocks trades that break risk, R:R, or daily loss rules.")}},
        true);
    presets_->setObjectName(QStringLiteral("disciplinePresets"));
    mode->addWidget(presets_);
    // Each mode listed here must also be a choice of presets_ above: button() returns null for an
    // unknown key and the loop uses its result unchecked.
    const std::pair<RiskMode, const char*> presetNames[] = {
        {RiskMode::Flexible, "Flexible"}, {RiskMode::Guided, "Guided"}, {RiskMode::Lock, "Lock"}};
    for (const auto& [preset, name] : presetNames) {
        QPushButton* button = presets_->button(modeKey(preset));
        button->setObjectName(QStringLiteral("preset") + QLatin1String(name));
        // ChoiceRow has set the whole two-line label as the accessible name; this shortens it to
        // the preset's name alone.
        button->setAccessibleName(QLatin1String(name));
        button->setProperty("shape", QStringLiteral("card"));
    }
    connect(presets_, &settings::ChoiceRow::chosen, this, [this](const QString& key) {
        // parseEnum gives an empty result for text it does not recognise, and the click is then
        // ignored rather than stored as some default mode.
        const auto chosen = parseEnum<RiskMode>(key.toStdString());
        if (!journal_ || !chosen) {
            return;
        }
        Journal next = *journal_;
        next.settings = withDisciplinePresetChosen(next.settings, *chosen);
        commit(std::move(next));
        // Repaints from whatever journal_ holds after the commit. The highlight moves only here,
        // since ChoiceRow does not mark a clicked button by itself.
        setJournal(journal_);
    });
    customNote_ = settings::note(
        QStringLiteral("Custom - one or more rules below differ from Flexible, Guided, or Lock."), QStringLiteral("soft"));
    customNote_->setObjectName(QStringLiteral("customModeNote"));
    customNote_->setProperty("tone", QStringLiteral("warning"));
    mode->addWidget(customNote_);

    // ---- Discipline Enforcement
    QVBoxLayout* enforcement = nullptr;
    layout->addWidget(settings::block(enforcement));
    enforcement->addWidget(settings::caption(QStringLiteral("Discipline Enforcement")));
    enforcement->addWidget(settings::note(QStringLiteral("Checklist and rule guards enforced on Log Trade.")));
    for (std::size_t i = 0; i < kSwitches.size(); ++i) {
        const SwitchSetting& s = kSwitches[i];
        auto* row = new settings::SwitchRow(QString::fromUtf8(s.title), QString::fromUtf8(s.description));
        row->setObjectName(QStringLiteral("switch_") + QLatin1String(s.key));
        switches_[i] = row;
        enforcement->addWidget(row);
        // The lambda captures the index and not the loop's reference, and looks the entry up again
        // in the constant table, which outlives the page.
        connect(row, &settings::SwitchRow::toggledByUser, this, [this, i](bool on) {
            if (!journal_) {
                return;
            }
            Settings next = journal_->settings;
            // For example, the third switch has i = 2, so this sets
            // next.requireNoteAfterViolation, and the key sent along is
            // "requireNoteAfterViolation".
            next.*(kSwitches[i].field) = on;
            commitSettings(std::move(next), kSwitches[i].key);
        });
    }

    // ---- Risk Warnings
    QVBoxLayout* warnings = nullptr;
    layout->addWidget(settings::block(warnings));
    warnings->addWidget(settings::caption(QStringLiteral("Risk Warnings")));
    warnings->addWidget(settings::note(QStringLiteral("Live trade enforcement for risk, R:R, and daily loss.")));
    for (std::size_t i = 0; i < kChoices.size(); ++i) {
        const ChoiceSetting& c = kChoices[i];
        auto* row = new QHBoxLayout;
        row->setSpacing(14);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(3);
        texts->addWidget(ui::makeLabel(QString::fromUtf8(c.title), QStringLiteral("value")));
        texts->addWidget(settings::note(QString::fromUtf8(c.description), QStringLiteral("faint")));
        row->addLayout(texts, 1);
        // The labels have no line break, so ChoiceRow lays these two buttons side by side, unlike
        // the presets.
        auto* choice = new settings::ChoiceRow({{QStringLiteral("WARN"), QStringLiteral("Warn")},
                                                {QStringLiteral("BLOCK"), QStringLiteral("Block")}});
        choice->setObjectName(QStringLiteral("choice_") + QLatin1String(c.key));
        // Each of the three rows has a Warn and a Block button, so the rule's title goes in front
        // to tell them apart for a screen reader, as in "Minimum R:R: Block".
        choice->button(QStringLiteral("WARN"))->setAccessibleName(QString::fromUtf8(c.title) + QStringLiteral(": Warn"));
        choice->button(QStringLiteral("BLOCK"))->setAccessibleName(QString::fromUtf8(c.title) + QStringLiteral(": Block"));
        warnings_[i] = choice;
        row->addWidget(choice, 0, Qt::AlignTop);
        warnings->addLayout(row);
        connect(choice, &settings::ChoiceRow::chosen, this, [this, i](const QString& key) {
            if (!journal_) {
                return;
            }
            Settings next = journal_->settings;
            // There are only two buttons, so any key other than BLOCK means Warn.
            next.*(kChoices[i].field) = key == QStringLiteral("BLOCK") ? Enforcement::Block : Enforcement::Warn;
            commitSettings(std::move(next), kChoices[i].key);
        });
    }

    // ---- Active Discipline
    rules_ = new BehaviorRulesEditor(context);
    layout->addWidget(rules_);
    layout->addStretch(1);
}

// Brings every control in line with the journal, which must not be null. It can run after each
// commit without starting another one, because setOn and setCurrent do not send the signals that
// the handlers listen to.
void RiskTab::setJournal(const JournalPtr& journal)
{
    journal_ = journal;
    const Settings& s = journal->settings;
    modeChip_->setText(ui::qstr(riskModeLabel(s.riskMode)));
    // Custom has no button of its own, so it is given a key that matches none and all three
    // presets lose their highlight; the note below explains the state instead.
    presets_->setCurrent(s.riskMode == RiskMode::Custom ? QString() : modeKey(s.riskMode));
    customNote_->setVisible(s.riskMode == RiskMode::Custom);
    for (std::size_t i = 0; i < kSwitches.size(); ++i) {
        // A row is hidden when settingHoldsItsType reports false for its key. Its switch is still
        // set, so it is up to date if a later journal shows the row again.
        switches_[i]->setVisible(settingHoldsItsType(s, kSwitches[i].key));
        switches_[i]->setOn(s.*(kSwitches[i].field));
    }
    for (std::size_t i = 0; i < kChoices.size(); ++i) {
        warnings_[i]->setCurrent(s.*(kChoices[i].field) == Enforcement::Block ? QStringLiteral("BLOCK")
                                                                               : QStringLiteral("WARN"));
    }
    rules_->setJournal(journal);
}

// Common path for a change to a single rule. Callers must have checked journal_, which is
// dereferenced here without a test. The key tells afterSettingChanged which setting the user
// touched, and the rest of the journal is carried over as a copy.
void RiskTab::commitSettings(Settings next, std::string_view key)
{
    Journal j = *journal_;
    j.settings = afterSettingChanged(std::move(next), key);
    commit(std::move(j));
    setJournal(journal_);
}

} // namespace qm
