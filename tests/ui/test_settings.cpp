// The Settings panel typed through: every tab's rules that decide something, the keyboard, and the
// Data & Backups tab's backups (the safety backup before a reset among them).

#include "app/app_frame.h"
#include "app/app_root.h"
#include "app/main_window.h"
#include "app/settings/data_tab.h"
#include "app/settings_overlay.h"
#include "app/ui/widgets.h"
#include "engine/settings_rules.h"
#include "store/restore.h"
#include "ui/support/test_app.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace qm;
using namespace qm::test;

namespace {

SettingsOverlay* openPanel(TestApp& t, const char* tab = nullptr)
{
    t.root().openSettings();
    settle();
    SettingsOverlay* panel = t.app().window().frame()->settings();
    if (tab) {
        click(visibleButton(t.host(), QStringLiteral("settingsTab_") + QLatin1String(tab)));
    }
    return panel;
}

void answer(QWidget* host, const char* button)
{
    QWidget* dialog = topDialog(host);
    QVERIFY(dialog);
    click(visibleButton(dialog, QString::fromLatin1(button)));
}

QString labelText(QWidget* host, const char* name)
{
    auto* label = visibleChild<QLabel>(host, QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<no label %1>").arg(QLatin1String(name));
}

void type(QWidget* host, const char* field, const QString& text)
{
    auto* edit = visibleChild<QLineEdit>(host, QString::fromLatin1(field));
    QVERIFY(edit);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

const std::vector<InstrumentAssumption>& assumptions(TestApp& t)
{
    static const std::vector<InstrumentAssumption> none;
    const auto& list = t.root().journal()->instrumentAssumptions;
    return list ? *list : none;
}

} // namespace

class Settings_ : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qputenv("TZ", "UTC");
        tzset();
    }

    void opensOnGeneralEveryTimeAndTheTabListIsReachedByKeyboard()
    {
        TestApp t;
        t.start({}, setUpJournal(t.clock.now()), true);
        SettingsOverlay* panel = openPanel(t, "instruments");
        QCOMPARE(panel->currentTab(), QStringLiteral("instruments"));
        click(visibleButton(t.host(), QStringLiteral("settingsDone")));
        QVERIFY(!panel->isVisible());
        openPanel(t);
        QCOMPARE(panel->currentTab(), QStringLiteral("general"));

        // Down and Up move through the list from a focused tab button, showing each tab.
        QPushButton* general = visibleButton(t.host(), QStringLiteral("settingsTab_general"));
        general->setFocus();
        QTest::keyClick(general, Qt::Key_Down);
        settle();
        QCOMPARE(panel->currentTab(), QStringLiteral("accounts"));
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("settingsTab_accounts"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        settle();
        QCOMPARE(panel->currentTab(), QStringLiteral("about"));
        QCOMPARE(QApplication::focusWidget()->accessibleName(), QStringLiteral("About"));

        // Escape from a field inside a tab closes the panel.
        click(visibleButton(t.host(), QStringLiteral("settingsTab_instruments")));
        auto* symbol = visibleChild<QLineEdit>(t.host(), QStringLiteral("assumptionSymbol"));
        QCOMPARE(symbol->accessibleName(), QStringLiteral("Symbol"));
        symbol->setFocus();
        QTest::keyClick(symbol, Qt::Key_Escape);
        settle();
        QVERIFY(!t.root().state().settingsOpen);
    }

    void anEnforcementRuleTurnsTheModeCustomInTheSameSaveAndThePresetRestoresIt()
    {
        TestApp t;
        t.start({}, setUpJournal(t.clock.now()), true);
        openPanel(t, "risk");
        click(visibleButton(t.host(), QStringLiteral("presetGuided")));
        QVERIFY(t.root().journal()->settings.riskMode == RiskMode::Guided);
        QCOMPARE(labelText(t.host(), "disciplineModeChip"), QStringLiteral("Guided"));
        QVERIFY(!visibleWidget(t.host(), QStringLiteral("customModeNote")));

        const JournalPtr before = t.root().journal();
        auto* row = visibleWidget(t.host(), QStringLiteral("switch_requireNoteAfterViolation"));
        QVERIFY(row);
        QTest::mouseClick(row->findChild<ui::Switch*>(), Qt::LeftButton);
        settle();
        const Settings& after = t.root().journal()->settings;
        QVERIFY(t.root().journal() != before);
        QVERIFY(after.riskMode == RiskMode::Custom);
        QCOMPARE(after.requireNoteAfterViolation, false);
        QCOMPARE(labelText(t.host(), "disciplineModeChip"), QStringLiteral("Custom"));
        QVERIFY(visibleWidget(t.host(), QStringLiteral("customModeNote")));

        // A Warn/Block choice is one of the six as well.
        auto* block = visibleWidget(t.host(), QStringLiteral("choice_minRREnforcement"))
                          ->findChildren<QPushButton*>()
                          .at(1);
        QTest::mouseClick(block, Qt::LeftButton);
        settle();
        QVERIFY(t.root().journal()->settings.minRREnforcement == Enforcement::Block);

        click(visibleButton(t.host(), QStringLiteral("presetGuided")));
        const Settings& restored = t.root().journal()->settings;
        QVERIFY(restored.riskMode == RiskMode::Guided);
        QVERIFY(restored.maxRiskEnforcement == Enforcement::Warn);
        QVERIFY(restored.minRREnforcement == Enforcement::Warn);
        QVERIFY(restored.dailyLossEnforcement == Enforcement::Warn);
        QCOMPARE(restored.requireNoteAfterViolation, true);
        QCOMPARE(restored.requireChecklistBeforeSave, false);
        QCOMPARE(restored.requirePlanBreakReview, true);
    }

    void aBehaviourRuleIsStoredOnTheActiveAccount()
    {
        TestApp t;
        t.start({}, setUpJournal(t.clock.now()), true);
        openPanel(t, "risk");
        QWidget* card = visibleWidget(t.host(), QStringLiteral("rule_dailyMaxTrades"));
        QVERIFY(card);
        QTest::mouseClick(card->findChild<ui::Switch*>(), Qt::LeftButton);
        settle();
        const auto& rules = t.root().journal()->account.behaviorRules;
        QVERIFY(rules && rules->dailyMaxTrades);
        QCOMPARE(rules->dailyMaxTrades->count, std::optional<double>(5));
        // Below the minimum the field goes back to the stored value.
        type(t.host(), "dailyMaxTrades_Max trades", QStringLiteral("0"));
        QTest::keyClick(visibleChild<QLineEdit>(t.host(), QStringLiteral("dailyMaxTrades_Max trades")), Qt::Key_Return);
        settle();
        QCOMPARE(visibleChild<QLineEdit>(t.host(), QStringLiteral("dailyMaxTrades_Max trades"))->text(), QStringLiteral("5"));
        type(t.host(), "dailyMaxTrades_Max trades", QStringLiteral("7"));
        QTest::keyClick(visibleChild<QLineEdit>(t.host(), QStringLiteral("dailyMaxTrades_Max trades")), Qt::Key_Return);
        settle();
        QCOMPARE(t.root().journal()->account.behaviorRules->dailyMaxTrades->count, std::optional<double>(7));
        // Stored on the working account and, through the commit, on its entry in the list.
        QCOMPARE(t.root().journal()->accounts.front().behaviorRules->dailyMaxTrades->count, std::optional<double>(7));
    }

    void thePropTabExplainsAPersonalAccount()
    {
        TestApp t;
        t.start({}, setUpJournal(t.clock.now()), true);
        openPanel(t, "prop");
        QCOMPARE(labelText(t.host(), "propNotPropAccount"),
                 QStringLiteral("The active account is a Personal Account account. Create or switch to a Prop "
                                "Challenge or Funded account to track entered prop-firm rules - profit target, "
                                "drawdown, consistency, and trading days."));
        QCOMPARE(labelText(t.host(), "propCaption"), QStringLiteral("PROP TRACKING - MAIN TRADING ACCOUNT"));
        click(visibleButton(t.host(), QStringLiteral("propOpenMyAccount")));
        QVERIFY(!t.root().state().settingsOpen);
        QCOMPARE(t.root().state().screen, Screen::Account);
    }

    void anAssumptionIsStoredInUpperCaseAndASecondOneReplacesItAfterTheQuestion()
    {
        TestApp t;
        t.start({}, setUpJournal(t.clock.now()), true);
        openPanel(t, "instruments");
        type(t.host(), "assumptionSymbol", QStringLiteral("mes"));
        QCOMPARE(visibleChild<QLineEdit>(t.host(), QStringLiteral("assumptionSymbol"))->text(), QStringLiteral("MES"));
        type(t.host(), "assumptionMultiplier", QStringLiteral("5"));
        click(visibleButton(t.host(), QStringLiteral("assumptionSubmit")));
        QCOMPARE(assumptions(t).size(), std::size_t(1));
        QCOMPARE(assumptions(t)[0].symbol, std::string("MES"));
        QCOMPARE(toastText(t.host()), QStringLiteral("Assumption for MES saved."));
        QCOMPARE(visibleChild<QLineEdit>(t.host(), QStringLiteral("assumptionSymbol"))->text(), QString());
        const std::string id = assumptions(t)[0].id;
        QCOMPARE(labelText(t.host(), ("assumption_" + id + "_detail").c_str()), QStringLiteral("×5 per point"));

        type(t.host(), "assumptionSymbol", QStringLiteral("MES"));
        type(t.host(), "assumptionMultiplier", QStringLiteral("6"));
        click(visibleButton(t.host(), QStringLiteral("assumptionSubmit")));
        QWidget* dialog = topDialog(t.host());
        QVERIFY(dialog);
        QCOMPARE(dialogTitle(dialog), QStringLiteral("Change this assumption?"));
        QCOMPARE(visibleButton(dialog, QStringLiteral("dialogConfirm"))->text(), QStringLiteral("Save Assumption"));
        answer(t.host(), "dialogConfirm");
        QCOMPARE(assumptions(t).size(), std::size_t(1));
        QCOMPARE(assumptions(t)[0].id, id);
        QCOMPARE(assumptions(t)[0].multiplier, 6.0);
    }

    void aTickSizeOfZeroIsRefusedAndABlankOneIsNotSet()
    {
        TestApp t;
        t.start({}, setUpJournal(t.clock.now()), true);
        openPanel(t, "instruments");
        type(t.host(), "assumptionSymbol", QStringLiteral("FDAX"));
        type(t.host(), "assumptionMultiplier", QStringLiteral("25"));
        type(t.host(), "assumptionTickSize", QStringLiteral("0"));
        click(visibleButton(t.host(), QStringLiteral("assumptionSubmit")));
        QCOMPARE(dialogTitle(topDialog(t.host())), QStringLiteral("Invalid tick values"));
        answer(t.host(), "dialogButton");
        QVERIFY(assumptions(t).empty());
        type(t.host(), "assumptionTickSize", QString());
        click(visibleButton(t.host(), QStringLiteral("assumptionSubmit")));
        QCOMPARE(assumptions(t).size(), std::size_t(1));
        QCOMPARE(assumptions(t)[0].tickSize, std::optional<double>());
    }

    void backupHealthTurnsOldAtEightDays()
    {
        TestApp t;
        t.start({}, setUpJournal(t.clock.now()), true);
        openPanel(t, "data");
        click(visibleButton(t.host(), QStringLiteral("createBackupNow")));
        QCOMPARE(toastText(t.host()), QStringLiteral("Backup created."));
        QCOMPARE(labelText(t.host(), "backupHealthLine"), QStringLiteral("Backup health: Good - a recent local backup exists."));

        const auto reshow = [&t] {
            click(visibleButton(t.host(), QStringLiteral("settingsTab_general")));
            click(visibleButton(t.host(), QStringLiteral("settingsTab_data")));
        };
        t.clock.advance(std::chrono::days(8) - std::chrono::milliseconds(1));
        reshow();
        QCOMPARE(labelText(t.host(), "backupHealthLine"), QStringLiteral("Backup health: Good - a recent local backup exists."));
        t.clock.advance(std::chrono::milliseconds(1));
        reshow();
        QCOMPARE(labelText(t.host(), "backupHealthLine"), QStringLiteral("Backup health: Last backup is over a week old."));
        QCOMPARE(visibleChild<QLabel>(t.host(), QStringLiteral("backupHealthLine"))->property("tone").toString(),
                 QStringLiteral("warning"));
    }

    void theStorageCheckRunsAwayFromTheWindow()
    {
        TestApp t;
        t.start({}, setUpJournal(t.clock.now()), true);
        SettingsOverlay* panel = openPanel(t, "data");
        QPushButton* check = visibleButton(t.host(), QStringLiteral("checkBackupHealth"));
        QCOMPARE(check->text(), QStringLiteral("Check Backup Health"));
        click(check);
        static_cast<DataTab*>(panel->page("data"))->waitForBackgroundWork();
        QTRY_COMPARE(check->text(), QStringLiteral("Refresh"));
        QWidget* lines = visibleWidget(t.host(), QStringLiteral("storageCheckLines"));
        QVERIFY(lines);
        QVERIFY(lines->findChildren<QLabel*>().first()->text().startsWith(QStringLiteral("Journal file: ")));
    }

    void resetIsEnabledOnlyForTheWord()
    {
        TestApp t;
        t.start({}, setUpJournal(t.clock.now()), true);
        openPanel(t, "data");
        QPushButton* reset = visibleButton(t.host(), QStringLiteral("resetJournal"));
        QVERIFY(!reset->isEnabled());
        for (const char* typed : {"reset", "RESET!", "RESETX", "RESE"}) {
            type(t.host(), "resetField", QString::fromLatin1(typed));
            QVERIFY2(!reset->isEnabled(), typed);
        }
        type(t.host(), "resetField", QStringLiteral("  RESET  "));
        QVERIFY(reset->isEnabled());
    }

    void aResetFirstKeepsTheJournalItReplaces()
    {
        TestApp t;
        Journal journal = setUpJournal(t.clock.now());
        journal = withTrade(journal, closedTrade("trade_one", journal.activeAccountId, 120, t.clock.now()));
        t.start({}, journal, true);
        openPanel(t, "data");
        type(t.host(), "resetField", QStringLiteral("RESET"));
        click(visibleButton(t.host(), QStringLiteral("resetJournal")));
        QCOMPARE(toastText(t.host()), QStringLiteral("Fresh start complete."));
        QVERIFY(t.root().journal()->trades.empty());
        QCOMPARE(visibleChild<QLineEdit>(t.host(), QStringLiteral("resetField"))->text(), QString());

        // The automatic backup list offers the journal as it was, labelled pre-reset.
        int preReset = 0;
        for (const AutomaticBackup& backup : listAutomaticBackups(t.app().store())) {
            const std::optional<std::string> text = t.app().store().readBackup(backup.name);
            if (text && text->find("\"pre-reset\"") != std::string::npos) {
                ++preReset;
                QCOMPARE(backup.tradeCount, std::size_t(1));
            }
        }
        QCOMPARE(preReset, 1);
    }

    void noResetWhenTheSafetyBackupCannotBeWritten()
    {
        TestApp t;
        Journal journal = setUpJournal(t.clock.now());
        journal = withTrade(journal, closedTrade("trade_one", journal.activeAccountId, 120, t.clock.now()));
        t.start({}, journal, true);
        // The backups folder is replaced by a file: no backup can be written there.
        const QString backups = t.home.path() + QStringLiteral("/data/Quellmark/backups");
        QVERIFY(QDir(backups).removeRecursively());
        QFile blocker(backups);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        openPanel(t, "data");
        type(t.host(), "resetField", QStringLiteral("RESET"));
        click(visibleButton(t.host(), QStringLiteral("resetJournal")));
        QWidget* dialog = topDialog(t.host());
        QVERIFY(dialog);
        QCOMPARE(dialogTitle(dialog), QStringLiteral("Reset stopped"));
        QVERIFY(dialogMessage(dialog).startsWith(
            QStringLiteral("Quellmark could not save a safety backup of your current journal, so nothing was reset.")));
        answer(t.host(), "dialogButton");
        QCOMPARE(t.root().journal()->trades.size(), std::size_t(1));
        QCOMPARE(visibleChild<QLineEdit>(t.host(), QStringLiteral("resetField"))->text(), QStringLiteral("RESET"));
    }
};

QTEST_MAIN(Settings_)
#include "test_settings.moc"
