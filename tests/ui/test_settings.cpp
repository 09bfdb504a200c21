// The Settings panel typed through: every tab's rules that decide something, the keyboard, and the
// Data & Backups tab's backups and exports (restores from a file and from the automatic backups,
// the CSV, the screenshot health report, the safety backup before a reset).

#include "app/app_frame.h"
#include "app/app_root.h"
#include "app/main_window.h"
#include "app/root_props.h"
#include "app/settings/data_tab.h"
#include "app/settings_overlay.h"
#include "app/ui/widgets.h"
#include "engine/settings_rules.h"
#include "store/csv_export.h"
#include "store/restore.h"
#include "ui/support/test_app.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>

using namespace qm;
using namespace qm::test;

namespace {

// Opens the Settings panel through the root, lets the window settle, then picks up the panel from
// the frame. With `tab` null no tab button is clicked, so the caller sees the tab the panel chose
// for itself; with "data" the button clicked is settingsTab_data.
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

// Answers a dialog that is already open, with `button` as the object name of the button to press.
// The button is looked up inside the dialog, so one of the same name elsewhere in the window
// cannot be hit. A failed QVERIFY returns from this helper only, and the calling test carries on
// to its next line.
void answer(QWidget* host, const char* button)
{
    QWidget* dialog = topDialog(host);
    QVERIFY(dialog);
    click(visibleButton(dialog, QString::fromLatin1(button)));
}

// A missing label gives a text that names it instead of a null pointer, so the QCOMPARE in the
// calling test fails with the name of the label it could not find.
QString labelText(QWidget* host, const char* name)
{
    auto* label = visibleChild<QLabel>(host, QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<no label %1>").arg(QLatin1String(name));
}

// Replaces the field's text with real key events, so whatever the field does on input runs as it
// would for a user. An empty `text` just clears the field. Return is not pressed: a test whose
// field is stored on Return sends that key itself.
void type(QWidget* host, const char* field, const QString& text)
{
    auto* edit = visibleChild<QLineEdit>(host, QString::fromLatin1(field));
    QVERIFY(edit);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// The cast is not checked at run time, so it relies on the page registered as "data" being a
// DataTab. Tests need the real type to call waitForBackgroundWork().
DataTab* dataTab(SettingsOverlay* panel)
{
    return static_cast<DataTab*>(panel->page("data"));
}

// Clicks the button that asks a question in a local event loop, answering it with `button` and
// keeping the question's title and message.
void clickAndAnswer(QWidget* host, QPushButton* asking, const char* button, QString* title, QString* message)
{
    // The answer has to be queued before the click, because the click does not return while the
    // question is open. The zero timer fires inside the question's own event loop, when the dialog
    // is already on top. `title` and `message` must stay alive until then, which they do as locals
    // of the test waiting in click().
    QTimer::singleShot(0, [host, button, title, message] {
        QWidget* dialog = topDialog(host);
        QVERIFY(dialog);
        *title = dialogTitle(dialog);
        *message = dialogMessage(dialog);
        // Title and message are read before this click, since the dialog may be gone once it is
        // answered.
        click(visibleButton(dialog, QString::fromLatin1(button)));
    });
    // Returns only after the question has been answered and the work behind the button has run, so
    // the caller can check the outcome on its next line.
    click(asking);
}

// Builds in memory what the file picker would hand back, so no file is written to disk. A test
// puts it in `nextChosenFile` before it clicks the button that asks for a file.
ChosenFile chosenFile(const std::string& name, const std::string& text)
{
    ChosenFile file;
    file.name = name;
    file.content.assign(text.begin(), text.end());
    return file;
}

// Works on its own copy, so the journal passed in keeps its trades. Tests commit the result after
// making a backup, so that a restore has something to bring back.
Journal withoutTrades(Journal journal)
{
    journal.trades.clear();
    return journal;
}

// A journal whose list was not set reads as an empty one; the static `none` gives that case
// something lasting to refer to. The reference points into the journal current at the time of the
// call, so tests call this again after each save instead of keeping the result.
const std::vector<InstrumentAssumption>& assumptions(TestApp& t)
{
    static const std::vector<InstrumentAssumption> none;
    const auto& list = t.root().journal()->instrumentAssumptions;
    return list ? *list : none;
}

} // namespace

// Each test builds its own TestApp and journal, so none depends on what another one stored. What
// they share is the process time zone set in initTestCase().
class Settings_ : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A fixed zone keeps dates and file names the same on every machine. tzset() makes the C
        // library take up the changed variable, and both happen before the first TestApp exists.
        qputenv("TZ", "UTC");
        tzset();
    }

    void opensOnGeneralEveryTimeAndTheTabListIsReachedByKeyboard()
    {
        TestApp t;
        t.start({}, setUpJournal(t.clock.now()), true);
        // Starts on a tab other than General, so that finding General after the panel is closed
        // and opened again shows that the last tab was not remembered.
        SettingsOverlay* panel = openPanel(t, "instruments");
        QCOMPARE(panel->currentTab(), QStringLiteral("instruments"));
        click(visibleButton(t.host(), QStringLiteral("settingsDone")));
        QVERIFY(!panel->isVisible());
        openPanel(t);
        QCOMPARE(panel->currentTab(), QStringLiteral("general"));

        // Down and Up move through the list from a focused tab button, showing each tab.
        QPushButton* general = visibleButton(t.host(), QStringLiteral("settingsTab_general"));
        // The arrow keys are handled from a tab button, so one must have the focus first. After
        // each move the focus sits on the newly shown tab's button, which is why the later keys go
        // to focusWidget().
        general->setFocus();
        QTest::keyClick(general, Qt::Key_Down);
        settle();
        QCOMPARE(panel->currentTab(), QStringLiteral("accounts"));
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("settingsTab_accounts"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        // Two steps up from Accounts: the first lands on General, the second wraps round from the
        // top of the list to About.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        settle();
        QCOMPARE(panel->currentTab(), QStringLiteral("about"));
        QCOMPARE(QApplication::focusWidget()->accessibleName(), QStringLiteral("About"));

        // Escape from a field inside a tab closes the panel.
        click(visibleButton(t.host(), QStringLiteral("settingsTab_instruments")));
        auto* symbol = visibleChild<QLineEdit>(t.host(), QStringLiteral("assumptionSymbol"));
        QCOMPARE(symbol->accessibleName(), QStringLiteral("Symbol"));
        symbol->setFocus();
        // The key goes to the line edit and not to the panel, so this also shows that the field
        // does not swallow Escape.
        QTest::keyClick(symbol, Qt::Key_Escape);
        settle();
        QVERIFY(!t.root().state().settingsOpen);
    }

    // Each tab scrolls as far as its own content: a short tab shown after a long one has nothing
    // below it to scroll to.
    void aShortTabScrollsOnlyAsFarAsItsOwnContent()
    {
        TestApp t;
        t.start({}, setUpJournal(t.clock.now()), true);
        // Whether a tab overflows depends on the window's height, so the size is fixed before the
        // scroll ranges are compared.
        t.app().window().resize(1280, 820);
        openPanel(t, "data");
        auto* scroll = visibleChild<QScrollArea>(t.host(), QStringLiteral("settingsScroll"));
        QVERIFY(scroll);
        QVERIFY(scroll->verticalScrollBar()->maximum() > 0); // Data & Backups is longer than the panel
        click(visibleButton(t.host(), QStringLiteral("settingsTab_plan")));
        QCOMPARE(scroll->verticalScrollBar()->maximum(), 0);
        // Going back to the long tab checks the other direction: the range must grow again and not
        // stay at the short tab's zero.
        click(visibleButton(t.host(), QStringLiteral("settingsTab_data")));
        QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
    }

    // Starts from the Guided preset, changes two of its rules by hand and applies the preset
    // again. The mode, the chip and the note under it are all read after each save, because they
    // have to change together with the rule.
    void anEnforcementRuleTurnsTheModeCustomInTheSameSaveAndThePresetRestoresIt()
    {
        TestApp t;
        t.start({}, setUpJournal(t.clock.now()), true);
        openPanel(t, "risk");
        click(visibleButton(t.host(), QStringLiteral("presetGuided")));
        QVERIFY(t.root().journal()->settings.riskMode == RiskMode::Guided);
        QCOMPARE(labelText(t.host(), "disciplineModeChip"), QStringLiteral("Guided"));
        QVERIFY(!visibleWidget(t.host(), QStringLiteral("customModeNote")));

        // Kept to compare with the journal after the click: a different pointer shows that the
        // change went through a commit that put a new journal in place.
        const JournalPtr before = t.root().journal();
        auto* row = visibleWidget(t.host(), QStringLiteral("switch_requireNoteAfterViolation"));
        QVERIFY(row);
        // The object name belongs to the whole row, so the switch is found by its type within it.
        // Guided has this rule on, so one click turns it off.
        QTest::mouseClick(row->findChild<ui::Switch*>(), Qt::LeftButton);
        settle();
        // Refers into the journal as it is after this save. Later checks fetch the settings
        // afresh, because the next save puts another journal in place.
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
        // Index 1 is the second button of the choice, Block; the stored value is checked below.
        // The mode is already Custom here, so only the rule itself is compared.
        QTest::mouseClick(block, Qt::LeftButton);
        settle();
        QVERIFY(t.root().journal()->settings.minRREnforcement == Enforcement::Block);

        // Only minRREnforcement and requireNoteAfterViolation were changed by hand, but all six
        // rules are compared, since the preset has to set every one of them and not just the two
        // that differ.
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

    // Follows one rule from its switch to the stored account: switching it on stores the default
    // count, an entry that is too low is dropped, and a valid one is saved.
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
        // Nothing has been typed yet, so 5 is the count the switch itself stores when it turns the
        // rule on.
        QCOMPARE(rules->dailyMaxTrades->count, std::optional<double>(5));
        // Below the minimum the field goes back to the stored value.
        type(t.host(), "dailyMaxTrades_Max trades", QStringLiteral("0"));
        // Return makes the field take its text. 0 is refused and the field shows 5 again; 7, typed
        // next in the same way, is stored.
        QTest::keyClick(visibleChild<QLineEdit>(t.host(), QStringLiteral("dailyMaxTrades_Max trades")), Qt::Key_Return);
        settle();
        QCOMPARE(visibleChild<QLineEdit>(t.host(), QStringLiteral("dailyMaxTrades_Max trades"))->text(), QStringLiteral("5"));
        type(t.host(), "dailyMaxTrades_Max trades", QStringLiteral("7"));
        QTest::keyClick(visibleChild<QLineEdit>(t.host(), QStringLiteral("dailyMaxTrades_Max trades")), Qt::Key_Return);
        settle();
        // Read from the root again and not through `rules`, which refers into the journal from
        // before this save.
        QCOMPARE(t.root().journal()->account.behaviorRules->dailyMaxTrades->count, std::optional<double>(7));
        // Stored on the working account and, through the commit, on its entry in the list.
        QCOMPARE(t.root().journal()->accounts.front().behaviorRules->dailyMaxTrades->count, std::optional<double>(7));
    }

    // The journal from setUpJournal() has a personal account, so the tab shows an explanation in
    // place of tracking figures. Its button must both close the panel and switch the screen behind
    // it to Account.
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
        // Checked before the form is submitted: the upper case is applied while typing, not only
        // when the assumption is saved.
        QCOMPARE(visibleChild<QLineEdit>(t.host(), QStringLiteral("assumptionSymbol"))->text(), QStringLiteral("MES"));
        type(t.host(), "assumptionMultiplier", QStringLiteral("5"));
        click(visibleButton(t.host(), QStringLiteral("assumptionSubmit")));
        QCOMPARE(assumptions(t).size(), std::size_t(1));
        QCOMPARE(assumptions(t)[0].symbol, std::string("MES"));
        QCOMPARE(toastText(t.host()), QStringLiteral("Assumption for MES saved."));
        QCOMPARE(visibleChild<QLineEdit>(t.host(), QStringLiteral("assumptionSymbol"))->text(), QString());
        // Copied as a string because the next save replaces the list it comes from. It is used to
        // find the row's label and, later, to show that the second save changed the same entry.
        const std::string id = assumptions(t)[0].id;
        QCOMPARE(labelText(t.host(), ("assumption_" + id + "_detail").c_str()), QStringLiteral("×5 per point"));

        type(t.host(), "assumptionSymbol", QStringLiteral("MES"));
        type(t.host(), "assumptionMultiplier", QStringLiteral("6"));
        click(visibleButton(t.host(), QStringLiteral("assumptionSubmit")));
        // This question does not hold up the click that raised it, so the dialog can be looked at
        // and answered afterwards. The restore question does hold it up and needs
        // clickAndAnswer().
        QWidget* dialog = topDialog(t.host());
        QVERIFY(dialog);
        QCOMPARE(dialogTitle(dialog), QStringLiteral("Change this assumption?"));
        QCOMPARE(visibleButton(dialog, QStringLiteral("dialogConfirm"))->text(), QStringLiteral("Save Assumption"));
        answer(t.host(), "dialogConfirm");
        // Still one entry with the same id: the confirmed save changed the multiplier from 5 to 6
        // in place and added no second MES.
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
        // A typed 0 and an empty field are different input: 0 is a value and gets refused, while
        // empty means that no tick size was given.
        type(t.host(), "assumptionTickSize", QStringLiteral("0"));
        click(visibleButton(t.host(), QStringLiteral("assumptionSubmit")));
        QCOMPARE(dialogTitle(topDialog(t.host())), QStringLiteral("Invalid tick values"));
        answer(t.host(), "dialogButton");
        QVERIFY(assumptions(t).empty());
        // Only the tick size is changed before the second submit. The save succeeds, so the
        // refused form must have kept FDAX and 25.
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

        // Moving the clock does not redraw the tab by itself. Leaving it and coming back makes it
        // work out the health line again from the current time.
        const auto reshow = [&t] {
            click(visibleButton(t.host(), QStringLiteral("settingsTab_general")));
            click(visibleButton(t.host(), QStringLiteral("settingsTab_data")));
        };
        // Tests both sides of the limit. At 8 days less 1 ms the backup still counts as recent;
        // one more millisecond makes its age exactly 8 days and the line changes.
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
        // Waits for the worker to finish. Its result still has to reach the tab through the event
        // loop, so the button's text is polled for below instead of being compared once.
        static_cast<DataTab*>(panel->page("data"))->waitForBackgroundWork();
        QTRY_COMPARE(check->text(), QStringLiteral("Refresh"));
        QWidget* lines = visibleWidget(t.host(), QStringLiteral("storageCheckLines"));
        QVERIFY(lines);
        QVERIFY(lines->findChildren<QLabel*>().first()->text().startsWith(QStringLiteral("Journal file: ")));
    }

    // Export Full Backup, then Restore Backup with that file: a file that is not JSON is refused
    // with its toast, a cancelled question changes nothing, a confirmed one brings the trade back.
    void aDownloadedBackupIsRestoredFromItsFileAfterTheQuestion()
    {
        TestApp t;
        Journal journal = setUpJournal(t.clock.now());
        journal = withTrade(journal, closedTrade("trade_one", journal.activeAccountId, 120, t.clock.now()));
        t.start({}, journal, true);
        openPanel(t, "data");
        click(visibleButton(t.host(), QStringLiteral("exportFullBackup")));
        QCOMPARE(toastText(t.host()), QStringLiteral("Backup downloaded."));
        QCOMPARE(t.desktop.delivered.size(), std::size_t(1));
        QVERIFY(QString::fromStdString(t.desktop.delivered[0]).startsWith(QStringLiteral("quellmark-backup-")));
        const std::string backup = t.desktop.deliveredContent[0];
        // The trade is taken out after the export, so the journal and the backup differ. From here
        // an empty list means that nothing was restored, and one trade means that the backup was.
        QVERIFY(t.root().commit(withoutTrades(*t.root().journal())));

        QPushButton* restore = visibleButton(t.host(), QStringLiteral("restoreBackup"));
        t.desktop.nextChosenFile = chosenFile("notes.json", "{ not json");
        click(restore);
        // Built from pointer and length, so the comparison does not depend on the constant ending
        // in a null character.
        QCOMPARE(toastText(t.host()), QString::fromUtf8(kRestoreNotJson.data(), kRestoreNotJson.size()));
        QVERIFY(t.root().journal()->trades.empty());

        QString title;
        QString message;
        t.desktop.nextChosenFile = chosenFile("backup.json", backup);
        clickAndAnswer(t.host(), restore, "dialogCancel", &title, &message);
        QCOMPARE(title, QStringLiteral("Restore this backup?"));
        // The current journal has no trades at this point, so the "1 trade" in the question can
        // only have been counted from the chosen file.
        QVERIFY2(message.startsWith(QStringLiteral("This Quellmark backup contains: 1 trade · account ")), qPrintable(message));
        QVERIFY2(message.endsWith(QStringLiteral(" A backup of your current data will be saved to the backups folder first.")),
                 qPrintable(message));
        QVERIFY(t.root().journal()->trades.empty());

        // The file is chosen afresh for this click; the cancelled attempt above is not continued.
        t.desktop.nextChosenFile = chosenFile("backup.json", backup);
        clickAndAnswer(t.host(), restore, "dialogConfirm", &title, &message);
        QCOMPARE(toastText(t.host()), QStringLiteral("Backup restored."));
        QCOMPARE(t.root().journal()->trades.size(), std::size_t(1));
        QCOMPARE(t.root().journal()->trades.front()->id, std::string("trade_one"));
    }

    // The automatic backup list (read on the worker) offers "Create Backup Now"'s backup with its
    // counts; its Restore asks, restores, and closes the list.
    void anAutomaticBackupIsRestoredFromTheList()
    {
        TestApp t;
        Journal journal = setUpJournal(t.clock.now());
        journal = withTrade(journal, closedTrade("trade_one", journal.activeAccountId, 120, t.clock.now()));
        t.start({}, journal, true);
        SettingsOverlay* panel = openPanel(t, "data");
        click(visibleButton(t.host(), QStringLiteral("createBackupNow")));
        // Committed after the backup was made, so the trade now exists only in the backup.
        QVERIFY(t.root().commit(withoutTrades(*t.root().journal())));

        QPushButton* toggle = visibleButton(t.host(), QStringLiteral("automaticBackupsToggle"));
        QCOMPARE(toggle->text(), QStringLiteral("Restore from Automatic Backup"));
        click(toggle);
        QCOMPARE(toggle->text(), QStringLiteral("Hide automatic backups"));
        dataTab(panel)->waitForBackgroundWork();
        QWidget* list = visibleWidget(t.host(), QStringLiteral("automaticBackupList"));
        QVERIFY(list);
        // The list widget appears at once, but its rows come from the worker's result, so the
        // first row is polled for.
        QTRY_VERIFY(visibleWidget(list, QStringLiteral("automaticBackup_0")));
        // The backup just made holds the trade; the list is newest first.
        QWidget* row = visibleWidget(list, QStringLiteral("automaticBackup_0"));
        QStringList texts;
        // The counts are looked for among all the labels of the row, so the test does not depend
        // on their order; on failure the texts found are printed.
        for (QLabel* label : row->findChildren<QLabel*>()) {
            texts << label->text();
        }
        QVERIFY2(texts.contains(QStringLiteral("1 trade · 1 account")), qPrintable(texts.join(u'|')));

        QString title;
        QString message;
        clickAndAnswer(t.host(), visibleButton(row, QStringLiteral("restoreAutomatic_0")), "dialogConfirm", &title,
                       &message);
        QCOMPARE(title, QStringLiteral("Restore this backup?"));
        QCOMPARE(toastText(t.host()), QStringLiteral("Backup restored."));
        QCOMPARE(t.root().journal()->trades.size(), std::size_t(1));
        QCOMPARE(toggle->text(), QStringLiteral("Restore from Automatic Backup"));
        QVERIFY(!visibleWidget(t.host(), QStringLiteral("automaticBackupList")));
    }

    // Every trade of every account, delivered as the CSV file.
    void theTradesCsvHoldsEveryAccountsTrades()
    {
        TestApp t;
        Journal journal = setUpJournal(t.clock.now());
        Account other = journal.account;
        // The second account is a copy of the first, so it needs an id of its own for trade_two to
        // belong to it. It is not made active, which is the point: its trade must be exported all
        // the same.
        other.id = "acct_00000000-0000-4000-8000-0000000000b2";
        other.name = "Apex 50K";
        journal.accounts.push_back(other);
        journal = withTrade(journal, closedTrade("trade_one", journal.activeAccountId, 120, t.clock.now()));
        journal = withTrade(journal, closedTrade("trade_two", *other.id, -40, t.clock.now()));
        t.start({}, journal, true);
        openPanel(t, "data");
        click(visibleButton(t.host(), QStringLiteral("exportTradesCsv")));
        QCOMPARE(toastText(t.host()), QStringLiteral("CSV exported."));
        QCOMPARE(t.desktop.delivered.size(), std::size_t(1));
        QCOMPARE(t.desktop.delivered[0], tradesCsvFileName(t.clock.now()));
        QCOMPARE(t.desktop.deliveredTypes[0], std::string(kTradesCsvContentType));
        const Journal& now = *t.root().journal();
        // Compares with what the exporter gives for the current journal. That alone would still
        // hold if the exporter left a trade out, so both ids are looked for as well.
        QCOMPARE(t.desktop.deliveredContent[0], tradesCsv(now.trades, now.accounts));
        QVERIFY(t.desktop.deliveredContent[0].find("trade_one") != std::string::npos);
        QVERIFY(t.desktop.deliveredContent[0].find("trade_two") != std::string::npos);
    }

    // After a scan the health report goes out as text and as a PDF, both named with the stamp.
    void theScreenshotHealthReportIsExportedAsTextAndPdf()
    {
        TestApp t;
        t.start({}, setUpJournal(t.clock.now()), true);
        SettingsOverlay* panel = openPanel(t, "data");
        // There is no report to export before a scan, so the button must not be there yet. Its
        // appearance after the scan is then the sign that the result has arrived.
        QVERIFY(!visibleButton(t.host(), QStringLiteral("exportHealthReportPdf")));
        click(visibleButton(t.host(), QStringLiteral("scanScreenshotHealth")));
        dataTab(panel)->waitForBackgroundWork();
        QTRY_VERIFY(visibleButton(t.host(), QStringLiteral("exportHealthReportPdf")));
        QCOMPARE(visibleButton(t.host(), QStringLiteral("scanScreenshotHealth"))->text(),
                 QStringLiteral("Rescan Screenshot Health"));

        click(visibleButton(t.host(), QStringLiteral("exportHealthReport")));
        QCOMPARE(toastText(t.host()), QStringLiteral("Screenshot health report exported."));
        click(visibleButton(t.host(), QStringLiteral("exportHealthReportPdf")));
        QCOMPARE(toastText(t.host()), QStringLiteral("Screenshot health report exported as PDF."));
        QCOMPARE(t.desktop.delivered.size(), std::size_t(2));
        QCOMPARE(t.desktop.delivered[0], screenshotHealthReportFileName(t.clock.now()));
        QCOMPARE(t.desktop.delivered[1], screenshotHealthReportPdfFileName(t.clock.now()));
        // The deliveries are kept in click order: index 0 is the text report and index 1 the PDF,
        // which is recognised by the "%PDF-" every PDF file begins with.
        QVERIFY(t.desktop.deliveredContent[0].starts_with("Quellmark Screenshot Health Report\n"));
        QVERIFY(t.desktop.deliveredContent[1].starts_with("%PDF-"));
        QCOMPARE(t.desktop.deliveredTypes[1], std::string("application/pdf"));
    }

    // A storage check held up on the disk leaves the window working: the tab says it is checking,
    // the event loop runs, and the result arrives from another thread once the disk answers.
    void aSlowStorageCheckNeverHoldsTheWindow()
    {
        TestApp t;
        t.start({}, setUpJournal(t.clock.now()), true);
        // The test builds a tab of its own instead of using the panel's, so that it can swap one
        // action for a version that waits. The other actions stay as the root supplies them.
        SettingsActions actions = settingsActions(t.root());
        // Starts with no permits, so the acquire() in the replaced action blocks until release()
        // is called.
        QSemaphore disk;
        // Written on the worker and read by the test's thread, hence atomic. Null means that the
        // check has not started yet.
        std::atomic<QThread*> checkedOn{nullptr};
        // The original action is copied before it is replaced. The new one keeps that copy and
        // calls it once it is let through, so the tab still gets a real result.
        const auto realUsage = actions.data.storageUsage;
        actions.data.storageUsage = [&disk, &checkedOn, realUsage] {
            checkedOn = QThread::currentThread();
            disk.acquire(); // the disk answers when the test says so
            return realUsage();
        };
        SettingsContext context{actions, t.root().services(), t.host()};
        DataTab tab(context);
        tab.setJournal(t.root().journal());
        tab.resize(900, 700);
        tab.show();
        settle();
        // However the test ends, the disk answers before the tab waits for its work.
        struct Answer {
            QSemaphore& disk;
            // Locals are destroyed in reverse order, so this runs before the destructor of `tab`,
            // even when a failed check returns early. Without it the worker could stay in
            // acquire() for good. After a normal run it adds a second permit that nobody takes.
            ~Answer() { disk.release(); }
        } answerOnExit{disk};
        QPushButton* check = visibleButton(&tab, QStringLiteral("checkBackupHealth"));
        QVERIFY(check);
        click(check);
        QCOMPARE(check->text(), QStringLiteral("Checking..."));
        QVERIFY(!check->isEnabled());
        bool ticked = false;
        // The timer can only fire if the event loop is turning. Had the check run on this thread,
        // acquire() would have blocked the click above and this line would not have been reached.
        QTimer::singleShot(20, [&ticked] { ticked = true; });
        QTRY_VERIFY(ticked); // the event loop runs while the check waits on the disk
        QCOMPARE(check->text(), QStringLiteral("Checking..."));
        // The worker may not have started by now, so the test waits for it to record its thread
        // before comparing that with its own.
        QTRY_VERIFY(checkedOn.load() != nullptr);
        QVERIFY(checkedOn.load() != QThread::currentThread());

        disk.release();
        tab.waitForBackgroundWork();
        QTRY_COMPARE(check->text(), QStringLiteral("Refresh"));
        QVERIFY(visibleWidget(&tab, QStringLiteral("storageCheckLines")));
    }

    void resetIsEnabledOnlyForTheWord()
    {
        TestApp t;
        t.start({}, setUpJournal(t.clock.now()), true);
        openPanel(t, "data");
        QPushButton* reset = visibleButton(t.host(), QStringLiteral("resetJournal"));
        QVERIFY(!reset->isEnabled());
        // Each entry misses the word in one way: wrong case, a sign added, a letter added, a
        // letter short. The typed text is passed as the failure message, so a failure shows which
        // one got through.
        for (const char* typed : {"reset", "RESET!", "RESETX", "RESE"}) {
            type(t.host(), "resetField", QString::fromLatin1(typed));
            QVERIFY2(!reset->isEnabled(), typed);
        }
        // Spaces around the word are ignored; the word itself has to match exactly.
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
        // The word is cleared after a reset, so another one needs it typed again.
        QCOMPARE(visibleChild<QLineEdit>(t.host(), QStringLiteral("resetField"))->text(), QString());

        // The automatic backup list offers the journal as it was, labelled pre-reset.
        int preReset = 0;
        for (const AutomaticBackup& backup : listAutomaticBackups(t.app().store())) {
            const std::optional<std::string> text = t.app().store().readBackup(backup.name);
            // Searches the raw text with the quotes included, so only a complete JSON string
            // counts as the label.
            if (text && text->find("\"pre-reset\"") != std::string::npos) {
                ++preReset;
                // One trade in the backup, while the journal now has none, shows that the backup
                // was written before the journal was emptied.
                QCOMPARE(backup.tradeCount, std::size_t(1));
            }
        }
        // Exactly one: a reset makes a single safety backup, and other backups in the list do not
        // carry the label.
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
        // Done after start(), so the app comes up with its folder in the normal way and loses it
        // only afterwards. The folder has to go first, because a file cannot be created under a
        // name that a folder still has.
        QVERIFY(QDir(backups).removeRecursively());
        QFile blocker(backups);
        // Opening for writing is what creates the file; it stays empty, since only its being in
        // the way matters.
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
        // The refused reset leaves the trade in place, and the word stays in the field, so the
        // user can try again without typing it anew.
        QCOMPARE(t.root().journal()->trades.size(), std::size_t(1));
        QCOMPARE(visibleChild<QLineEdit>(t.host(), QStringLiteral("resetField"))->text(), QStringLiteral("RESET"));
    }
};

// Supplies main() with a QApplication, which the widgets and key events in these tests need.
QTEST_MAIN(Settings_)
#include "test_settings.moc"
