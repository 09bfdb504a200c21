// The My Account page: accounts side by side (new, switch, archive with its refusals, reports),
// prop tracking with the challenge replacement, and the active account's editor.

#include "app/app_frame.h"
#include "app/app_root.h"
#include "app/main_window.h"
#include "model/journal_ops.h"
#include "ui/support/test_app.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cstdlib>
#include <ctime>

using namespace qm;
using namespace qm::test;

namespace {

// The page puts these ids at the end of its object names, such as accountRow_ and accountArchive_,
// so fixed ids let the tests look up a given account's row and buttons directly.
const std::string kMain = "acct_00000000-0000-4000-8000-0000000000a1";
const std::string kApex = "acct_00000000-0000-4000-8000-0000000000b2";

// "Main Trading Account" (personal, active, one closed trade) and "Apex 50K" (prop challenge).
Journal twoAccounts(Instant now)
{
    // The starting balance from setUpJournal is 50,000 here. With the 250 trade added below, Main
    // Trading Account stands at 50,250, the figure the summary and editor tests expect.
    Journal journal = setUpJournal(now);
    // The active account is held in three places: its list entry, activeAccountId and the working
    // copy journal.account. The id goes into the list entry first, so that the copy taken
    // afterwards carries it too.
    journal.accounts.front().id = kMain;
    journal.activeAccountId = kMain;
    journal.account = journal.accounts.front();
    // Apex starts as a copy of the main account and so has the same starting balance and currency.
    // Its id must be replaced before it joins the list, or both rows would answer to kMain.
    Account prop = journal.account;
    prop.id = kApex;
    prop.name = "Apex 50K";
    prop.accountType = AccountType::PropChallenge;
    prop.broker = "Tradovate";
    journal.accounts.push_back(prop);
    journal = withTrade(std::move(journal), closedTrade("trade_m1", kMain, 250, now - std::chrono::hours(2)));
    return journal;
}

// Types as a user would, through key events, so the page reacts to the edits themselves and no
// test has to press Enter or leave the field. It returns void because QVERIFY does a plain return
// on failure; that return leaves this helper, not the test that called it.
void typeInto(QLineEdit* field, const QString& text)
{
    QVERIFY(field);
    field->setFocus();
    // Selecting and deleting first means the new text replaces the old. It also makes an empty
    // text useful: the field is simply cleared, which is how the tests remove a balance, a date or
    // a rule.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    if (!text.isEmpty()) {
        QTest::keyClicks(field, text);
    }
}

// Finds an account's entry in the list, as distinct from the working copy in journal.account. The
// result points into j and must not outlive it; it is null when no entry has the id. An entry
// without an id is passed over before the optional is read.
const Account* listed(const Journal& j, const std::string& id)
{
    for (const Account& a : j.accounts) {
        if (a.id && *a.id == id) {
            return &a;
        }
    }
    return nullptr;
}

} // namespace

// Each test slot builds its own TestApp and journal, so no test depends on what another one did.
// The helpers sit outside the slots section because Qt Test runs private slots as tests.
class MyAccount : public QObject
{
    Q_OBJECT

private:
    // Brings up the app on the given journal and moves to the Account screen. The journal must be
    // complete before this call, since the tests change it afterwards through the page.
    static void open(TestApp& t, const Journal& journal)
    {
        t.start({}, journal, true);
        t.root().setScreen(Screen::Account);
        settle();
    }
    // Searches from the host, so it finds fields of the page and of the new account dialog alike.
    // The tests look a field up again for each use instead of keeping the pointer while dialogs
    // open and close.
    static QLineEdit* field(TestApp& t, const char* name)
    {
        return visibleChild<QLineEdit>(t.host(), QString::fromLatin1(name));
    }
    // Checks the title and the warning tone before pressing the button, so a wrong dialog is not
    // clicked away unnoticed. Alerts are answered with dialogButton and questions with
    // dialogConfirm. A test that also checks the message must read it before calling this, because
    // the click closes the dialog.
    static void answerDialog(TestApp& t, const QString& expectedTitle, const char* button)
    {
        QWidget* dialog = topDialog(t.host());
        QVERIFY(dialog);
        QCOMPARE(dialogTitle(dialog), expectedTitle);
        QCOMPARE(dialog->property("tone").toString(), QStringLiteral("warning"));
        click(visibleButton(dialog, QString::fromLatin1(button)));
    }

private slots:
    void initTestCase()
    {
        // The challenge start is a local date at noon: read it in a zone of our choosing.
        qputenv("TZ", "America/New_York");
        // tzset makes the C library take up the new TZ value. In this zone noon on 2025-03-01 is
        // five hours behind UTC, which gives the 17:00 expected by
        // propTilesAndChallengeStartAtNoon.
        tzset();
    }

    void rowsShowTheAccountsSideBySide()
    {
        TestApp t;
        open(t, twoAccounts(t.clock.now()));
        QWidget* main =
            visibleWidget(t.host(), QStringLiteral("accountRow_") + QString::fromStdString(kMain));
        QWidget* apex =
            visibleWidget(t.host(), QStringLiteral("accountRow_") + QString::fromStdString(kApex));
        // Both rows are needed as search roots below. Looking inside a row, not the whole host, is
        // what ties a chip or a button to one account.
        QVERIFY(main && apex);
        // The detail line leaves out the broker when there is none to show, and the count takes
        // the singular for one trade: compare "1 trade" here with "0 trades" for Apex.
        QCOMPARE(visibleChild<QLabel>(main, QStringLiteral("accountRowDetail"))->text(),
                 QStringLiteral("Personal Account · 1 trade"));
        QCOMPARE(visibleChild<QLabel>(apex, QStringLiteral("accountRowDetail"))->text(),
                 QStringLiteral("Prop Challenge · Tradovate · 0 trades"));
        QVERIFY(visibleWidget(main, QStringLiteral("activeChip")));
        QVERIFY(!visibleWidget(apex, QStringLiteral("activeChip")));
        // Report only with trades, Set Active only for another account.
        QVERIFY(visibleButton(main, QStringLiteral("accountReport_") + QString::fromStdString(kMain)));
        QVERIFY(!visibleButton(apex, QStringLiteral("accountReport_") + QString::fromStdString(kApex)));
        QVERIFY(!visibleButton(main, QStringLiteral("accountSetActive_") + QString::fromStdString(kMain)));
        QVERIFY(visibleButton(apex, QStringLiteral("accountSetActive_") + QString::fromStdString(kApex)));
        // Nothing archived: no toggle. A personal account has no prop section.
        QVERIFY(!visibleButton(t.host(), QStringLiteral("toggleArchivedAccounts")));
        QVERIFY(!visibleWidget(t.host(), QStringLiteral("propTrackingPanel")));
        QVERIFY(!visibleWidget(t.host(), QStringLiteral("propModeBanner")));
        // 50,000 to start with plus the 250 won by trade_m1.
        QCOMPARE(visibleChild<QLabel>(t.host(), QStringLiteral("summaryBalance"))->text(),
                 QStringLiteral("$50,250.00"));
    }

    void setActiveSwitchesWithAToast()
    {
        TestApp t;
        open(t, twoAccounts(t.clock.now()));
        click(visibleButton(t.host(), QStringLiteral("accountSetActive_") + QString::fromStdString(kApex)));
        const Journal& j = *t.root().journal();
        // A switch has to move both the id and the working copy. If just one of them changed, the
        // page would edit one account while the journal named another as active.
        QCOMPARE(j.activeAccountId, kApex);
        QCOMPARE(QString::fromStdString(j.account.name), QStringLiteral("Apex 50K"));
        QCOMPARE(toastText(t.host()), QStringLiteral("Switched to Apex 50K."));
        // The page now edits the prop account and tracks it.
        QCOMPARE(visibleChild<QLabel>(t.host(), QStringLiteral("summaryName"))->text(),
                 QStringLiteral("Apex 50K"));
        QVERIFY(visibleWidget(t.host(), QStringLiteral("propTrackingPanel")));
        QVERIFY(visibleWidget(t.host(), QStringLiteral("propModeBanner")));
        // twoAccounts enters no limits for Apex, so there is nothing to measure against yet.
        // propTilesAndChallengeStartAtNoon enters a total loss limit and a profit target and gets
        // "Within entered limits".
        QCOMPARE(visibleChild<QLabel>(t.host(), QStringLiteral("propStatusChip"))->text(),
                 QStringLiteral("Tracking incomplete"));
    }

    void archiveRefusalsAndTheArchivedToggle()
    {
        TestApp t;
        open(t, twoAccounts(t.clock.now()));
        // Kept to compare with the journal after the refusal: the same pointer means that the page
        // did not put a changed journal in its place.
        const JournalPtr before = t.root().journal();
        click(visibleButton(t.host(), QStringLiteral("accountArchive_") + QString::fromStdString(kMain)));
        QCOMPARE(
            dialogMessage(topDialog(t.host())),
            QStringLiteral("Set another account active before archiving this one. Archived accounts keep all "
                           "their trades and stay in backups."));
        answerDialog(t, QStringLiteral("Switch accounts first"), "dialogButton");
        QCOMPARE(t.root().journal(), before);

        // Apex is not the active account and Main stays unarchived, so neither refusal applies and
        // the archive goes through without a question.
        click(visibleButton(t.host(), QStringLiteral("accountArchive_") + QString::fromStdString(kApex)));
        // An unset flag reads as false here, so the check passes only when true was really stored.
        QVERIFY(listed(*t.root().journal(), kApex)->archived.value_or(false));
        QVERIFY(!visibleWidget(t.host(), QStringLiteral("accountRow_") + QString::fromStdString(kApex)));
        // The toggle appears with the first archived account and its label counts them. The same
        // button is kept and read again after the click, when its label offers the opposite
        // action.
        QPushButton* toggle = visibleButton(t.host(), QStringLiteral("toggleArchivedAccounts"));
        QCOMPARE(toggle->text(), QStringLiteral("Archived (1)"));
        click(toggle);
        QCOMPARE(toggle->text(), QStringLiteral("Hide archived"));
        // The row was hidden a moment ago, so it is looked up anew once the toggle has brought it
        // back.
        QWidget* apex =
            visibleWidget(t.host(), QStringLiteral("accountRow_") + QString::fromStdString(kApex));
        QVERIFY(visibleWidget(apex, QStringLiteral("archivedChip")));
        QVERIFY(!visibleButton(apex, QStringLiteral("accountSetActive_") + QString::fromStdString(kApex)));
        // Archive and Unarchive share one object name; only the text tells which of the two the
        // button will do.
        QPushButton* unarchive =
            visibleButton(apex, QStringLiteral("accountArchive_") + QString::fromStdString(kApex));
        QCOMPARE(unarchive->text(), QStringLiteral("Unarchive"));
        click(unarchive);
        // The default is turned round here: value_or(true) makes an unset flag fail, so
        // unarchiving must store an explicit false.
        QVERIFY(!listed(*t.root().journal(), kApex)->archived.value_or(true));
    }

    void archivingTheLastUnarchivedAccountIsRefused()
    {
        // An older journal whose active account was archived: the other one is the last left.
        TestApp t;
        Journal journal = twoAccounts(t.clock.now());
        // The flag goes into the working copy and the list entry alike, so the two agree when the
        // app starts. Main stays the active account although it is archived.
        journal.account.archived = true;
        journal.accounts.front().archived = true;
        open(t, journal);
        const JournalPtr before = t.root().journal();
        // Apex is not active, so the "Switch accounts first" refusal cannot be the one that
        // answers. What stops the archive is that no unarchived account would remain.
        click(visibleButton(t.host(), QStringLiteral("accountArchive_") + QString::fromStdString(kApex)));
        QCOMPARE(
            dialogMessage(topDialog(t.host())),
            QStringLiteral("At least one active account is required. Create or unarchive another account "
                           "before archiving this one."));
        answerDialog(t, QStringLiteral("Create another account first"), "dialogButton");
        QCOMPARE(t.root().journal(), before);
    }

    void newAccountRefusesThenCreatesAndSwitches()
    {
        TestApp t;
        open(t, twoAccounts(t.clock.now()));
        click(visibleButton(t.host(), QStringLiteral("newAccountButton")));
        QVERIFY(visibleWidget(t.host(), QStringLiteral("newAccountDialog")));
        QCOMPARE(field(t, "newAccountCurrency")->text(), QStringLiteral("USD"));
        // Taken once, before the first attempt, so the comparison after the second refusal covers
        // both.
        const JournalPtr before = t.root().journal();
        click(visibleButton(t.host(), QStringLiteral("newAccountCreate")));
        answerDialog(t, QStringLiteral("Name required"), "dialogButton");
        // The spaces around the name check that it is trimmed before it is stored. The name is
        // typed just once: it has to survive the refusal over the balance, because the attempt
        // that succeeds does not type it again.
        typeInto(field(t, "newAccountName"), QStringLiteral("  Topstep 100K "));
        // Text that is not a number is refused as a missing balance; it does not become zero.
        typeInto(field(t, "newAccountBalance"), QStringLiteral("abc"));
        click(visibleButton(t.host(), QStringLiteral("newAccountCreate")));
        answerDialog(t, QStringLiteral("Starting balance required"), "dialogButton");
        QCOMPARE(t.root().journal(), before);

        typeInto(field(t, "newAccountBalance"), QStringLiteral("100000"));
        // Typed in lower case, to be stored as USDC.
        typeInto(field(t, "newAccountCurrency"), QStringLiteral("usdc"));
        auto* type = visibleChild<QComboBox>(t.host(), QStringLiteral("newAccountType"));
        QCOMPARE(type->itemText(1), QStringLiteral("Prop Challenge"));
        // Index 2 goes with the check for AccountType::Funded below, so a change in the order of
        // the list shows up here.
        type->setCurrentIndex(2); // Funded
        click(visibleButton(t.host(), QStringLiteral("newAccountCreate")));
        QCOMPARE(toastText(t.host()), QStringLiteral("Account created and set active."));
        QVERIFY(!visibleWidget(t.host(), QStringLiteral("newAccountDialog")));
        const Journal& j = *t.root().journal();
        QCOMPARE(j.accounts.size(), std::size_t{3});
        QCOMPARE(QString::fromStdString(j.account.name), QStringLiteral("Topstep 100K"));
        QVERIFY(j.account.accountType == AccountType::Funded);
        QCOMPARE(j.account.startingBalance, 100000.0);
        QCOMPARE(QString::fromStdString(j.account.currency), QStringLiteral("USDC"));
        // The app takes its time from the test clock, so the start of the challenge can be
        // compared exactly with the clock's present reading.
        QCOMPARE(j.account.challengeStartedAt, std::optional<std::string>(toIso(t.clock.now())));
        // The new account is added at the end of the list, which is why back() finds it.
        QCOMPARE(j.activeAccountId, *j.accounts.back().id);
        // Nothing was archived; the dialog opens empty next time.
        QVERIFY(!listed(j, kApex)->archived.value_or(false));
        click(visibleButton(t.host(), QStringLiteral("newAccountButton")));
        // The name typed last time is gone, while the currency now reads USDC, as in the account
        // just created, and no longer USD.
        QCOMPARE(field(t, "newAccountName")->text(), QString());
        QCOMPARE(field(t, "newAccountCurrency")->text(), QStringLiteral("USDC"));
    }

    void newChallengeReplacesTheArchivedOneWithItsTradesKept()
    {
        TestApp t;
        Journal journal = twoAccounts(t.clock.now());
        // The name already has a reset suffix. The dialog must propose "Apex 50K (reset)",
        // replacing that suffix instead of adding a second one.
        journal.accounts[1].name = "Apex 50K (reset 2)";
        journal.accounts[1].startingBalance = 50000;
        journal.activeAccountId = kApex;
        // Copied after the name and balance are set, so the working copy and the list entry start
        // out equal.
        journal.account = journal.accounts[1];
        journal = withTrade(std::move(journal), closedTrade("trade_a1", kApex, -400, t.clock.now()));
        open(t, journal);

        // Cancelling the dialog forgets the account to archive.
        click(visibleButton(t.host(), QStringLiteral("archiveAndRestart")));
        answerDialog(t, QStringLiteral("Archive & start a new challenge?"), "dialogConfirm");
        QCOMPARE(field(t, "newAccountName")->text(), QStringLiteral("Apex 50K (reset)"));
        click(visibleButton(t.host(), QStringLiteral("newAccountCancel")));
        // Escape cancels too, wherever the focus is in the dialog.
        click(visibleButton(t.host(), QStringLiteral("archiveAndRestart")));
        answerDialog(t, QStringLiteral("Archive & start a new challenge?"), "dialogConfirm");
        QVERIFY(visibleWidget(t.host(), QStringLiteral("newAccountDialog")));
        // Escape is pressed here in the balance field and further down in the name field, to cover
        // two places for the focus.
        QTest::keyClick(field(t, "newAccountBalance"), Qt::Key_Escape);
        settle();
        QVERIFY(!visibleWidget(t.host(), QStringLiteral("newAccountDialog")));
        // A plain new account follows the two cancelled restarts. If the dialog still remembered
        // the account to archive, the name would be filled in here, or creating Side account would
        // archive Apex.
        click(visibleButton(t.host(), QStringLiteral("newAccountButton")));
        QCOMPARE(field(t, "newAccountName")->text(), QString());
        QTest::keyClick(field(t, "newAccountName"), Qt::Key_Escape);
        settle();
        QVERIFY(!visibleWidget(t.host(), QStringLiteral("newAccountDialog")));
        click(visibleButton(t.host(), QStringLiteral("newAccountButton")));
        typeInto(field(t, "newAccountName"), QStringLiteral("Side account"));
        typeInto(field(t, "newAccountBalance"), QStringLiteral("1000"));
        click(visibleButton(t.host(), QStringLiteral("newAccountCreate")));
        QVERIFY(!listed(*t.root().journal(), kApex)->archived.value_or(false));
        // Creating Side account made it the active one. Archive and restart works on the active
        // account, so Apex has to be set active again first.
        click(visibleButton(t.host(), QStringLiteral("accountSetActive_") + QString::fromStdString(kApex)));

        // Counted just before the click, because the two restarts cancelled above may have left
        // backups of their own. The new backup must exist once the question is confirmed, before
        // the replacement is created.
        const std::size_t backupsBefore = t.app().store().listBackups().size();
        click(visibleButton(t.host(), QStringLiteral("archiveAndRestart")));
        answerDialog(t, QStringLiteral("Archive & start a new challenge?"), "dialogConfirm");
        QCOMPARE(t.app().store().listBackups().size(), backupsBefore + 1); // the safety backup
        QCOMPARE(field(t, "newAccountName")->text(), QStringLiteral("Apex 50K (reset)"));
        // Balance, broker and type are carried over from the old challenge, so that Create can be
        // pressed without typing anything.
        QCOMPARE(field(t, "newAccountBalance")->text(), QStringLiteral("50000"));
        QCOMPARE(field(t, "newAccountBroker")->text(), QStringLiteral("Tradovate"));
        QCOMPARE(visibleChild<QComboBox>(t.host(), QStringLiteral("newAccountType"))->currentText(),
                 QStringLiteral("Prop Challenge"));
        click(visibleButton(t.host(), QStringLiteral("newAccountCreate")));

        const Journal& j = *t.root().journal();
        QVERIFY(listed(j, kApex)->archived.value_or(false));
        QCOMPARE(QString::fromStdString(j.account.name), QStringLiteral("Apex 50K (reset)"));
        QVERIFY(j.activeAccountId != kApex);
        // The trade stays with the old account's id. The replacement has an id of its own and
        // starts with no trades, so the -400 does not count against the new challenge.
        QCOMPARE(tradesOfAccount(j, kApex).size(), std::size_t{1});
        QCOMPARE(tradesOfAccount(j, j.activeAccountId).size(), std::size_t{0});
    }

    void propTilesAndChallengeStartAtNoon()
    {
        TestApp t;
        Journal journal = twoAccounts(t.clock.now());
        // A reference, so the limits land in the list entry itself. The assignment to
        // journal.account copies that entry and therefore has to follow the last of them.
        Account& apex = journal.accounts[1];
        apex.maxTotalLoss = 10;
        apex.maxTotalLossUnit = LossUnit::Percent;
        apex.profitTarget = 3000;
        journal.activeAccountId = kApex;
        journal.account = apex;
        journal = withTrade(std::move(journal), closedTrade("trade_a1", kApex, -600, t.clock.now()));
        open(t, journal);
        QCOMPARE(visibleChild<QLabel>(t.host(), QStringLiteral("propStatusChip"))->text(),
                 QStringLiteral("Within entered limits"));
        QWidget* lossUsed = visibleWidget(t.host(), QStringLiteral("propMaxLossUsed"));
        QVERIFY(lossUsed->findChildren<QLabel*>().size() > 1);
        // The tile holds several labels, so the test accepts the figure in whichever one shows it.
        // The limit is 10 percent of the 50,000 starting balance, or 5,000, and the losing trade
        // has used 600 of it.
        bool found = false;
        for (QLabel* l : lossUsed->findChildren<QLabel*>()) {
            found = found || l->text() == QStringLiteral("$600.00 / $5,000.00");
        }
        QVERIFY(found);

        typeInto(field(t, "challengeStartDate"), QStringLiteral("2025-03-01"));
        QCOMPARE(t.root().journal()->account.challengeStartedAt,
                 std::optional<std::string>("2025-03-01T17:00:00.000Z"));
        // An emptied date removes the stored start altogether; it does not fall back to the
        // earlier date or to today.
        typeInto(field(t, "challengeStartDate"), QString());
        QCOMPARE(t.root().journal()->account.challengeStartedAt, std::nullopt);

        click(visibleButton(t.host(), QStringLiteral("exportPropSummary")));
        click(visibleButton(t.host(), QStringLiteral("exportPropSummaryPdf")));
        // Both exports reach the test desktop in the order of the clicks, HTML first. Their names
        // can be written out in full because the time in them comes from the test clock.
        QCOMPARE(t.desktop.delivered.size(), std::size_t{2});
        QCOMPARE(QString::fromStdString(t.desktop.delivered[0]),
                 QStringLiteral("quellmark-prop-summary-2025-03-04-15-00-00.html"));
        QCOMPARE(QString::fromStdString(t.desktop.delivered[1]),
                 QStringLiteral("quellmark-prop-summary-2025-03-04-15-00-00.pdf"));
        QCOMPARE(toastText(t.host()), QStringLiteral("Prop summary exported."));
    }

    void accountReportSavesAsHtmlAndPdf()
    {
        TestApp t;
        open(t, twoAccounts(t.clock.now()));
        click(visibleButton(t.host(), QStringLiteral("accountReport_") + QString::fromStdString(kMain)));
        QCOMPARE(toastText(t.host()), QStringLiteral("Account report exported for Main Trading Account."));
        click(visibleButton(t.host(), QStringLiteral("accountReportPdf_") + QString::fromStdString(kMain)));
        QCOMPARE(t.desktop.delivered.size(), std::size_t{2});
        // The spaces in the account's name become hyphens in the file name.
        QCOMPARE(QString::fromStdString(t.desktop.delivered[0]),
                 QStringLiteral("quellmark-account-Main-Trading-Account-2025-03-04-15-00-00.html"));
        QCOMPARE(QString::fromStdString(t.desktop.delivered[1]),
                 QStringLiteral("quellmark-account-Main-Trading-Account-2025-03-04-15-00-00.pdf"));
    }

    void clearingTheStartingBalanceBringsBackTheSetup()
    {
        TestApp t;
        open(t, twoAccounts(t.clock.now()));
        // Shows that the setup is not open to begin with, so its appearance at the end comes from
        // the cleared balance.
        QVERIFY(!visibleWidget(t.host(), QStringLiteral("accountSetupOverlay")));
        typeInto(field(t, "editorStartingBalance"), QStringLiteral("40000"));
        QCOMPARE(t.root().journal()->account.startingBalance, 40000.0);
        typeInto(field(t, "editorStartingBalance"), QString());
        // The starting balance is a plain number, so an empty field is stored as 0. That value
        // brings back the setup overlay checked next.
        QCOMPARE(t.root().journal()->account.startingBalance, 0.0);
        QVERIFY(visibleWidget(t.host(), QStringLiteral("accountSetupOverlay")));
    }

    void equityAdjustmentWaitsForSave()
    {
        TestApp t;
        open(t, twoAccounts(t.clock.now()));
        typeInto(field(t, "editorAdjustment"), QStringLiteral("-2500"));
        // The field previews 50,250 - 2,500 = 47,750 while the journal still holds an adjustment
        // of 0. Of the editor fields tested here, this is the one that needs a save.
        QCOMPARE(field(t, "editorCurrentBalance")->text(), QStringLiteral("47750.00"));
        QCOMPARE(t.root().journal()->account.equityAdjustment, 0.0);
        click(visibleButton(t.host(), QStringLiteral("saveAccountSetup")));
        QCOMPARE(t.root().journal()->account.equityAdjustment, -2500.0);
        // The entry is emptied by the save, while the balance keeps the same figure, now worked
        // out from the stored adjustment. An amount applied twice would show 45,250.
        QCOMPARE(field(t, "editorAdjustment")->text(), QString());
        QCOMPARE(field(t, "editorCurrentBalance")->text(), QStringLiteral("47750.00"));
        // Reset takes effect without a further save and brings the balance back to 50,250.
        click(visibleButton(t.host(), QStringLiteral("resetEquityAdjustment")));
        QCOMPARE(t.root().journal()->account.equityAdjustment, 0.0);
        QCOMPARE(field(t, "editorCurrentBalance")->text(), QStringLiteral("50250.00"));
    }

    void riskRulesCommitAtOnce()
    {
        TestApp t;
        open(t, twoAccounts(t.clock.now()));
        // The number is typed before the unit is chosen, so the click on the percent button must
        // keep the 2 and change just its meaning.
        typeInto(field(t, "ruleMaxDailyLoss"), QStringLiteral("2"));
        click(visibleButton(t.host(), QStringLiteral("ruleDailyUnitPct")));
        const Account& a = t.root().journal()->account;
        QCOMPARE(a.maxDailyLoss, std::optional<double>(2.0));
        QVERIFY(a.maxDailyLossUnit == LossUnit::Percent);
        QCOMPARE(visibleChild<QLabel>(t.host(), QStringLiteral("ruleDailyHint"))->text(),
                 QStringLiteral("% of account equity."));
        // A percentage above 100 reads and is written back as dollars.
        typeInto(field(t, "ruleMaxDailyLoss"), QStringLiteral("500"));
        QVERIFY(t.root().journal()->account.maxDailyLossUnit == LossUnit::Usd);
        QCOMPARE(visibleChild<QLabel>(t.host(), QStringLiteral("ruleDailyHint"))->text(),
                 QStringLiteral("Fixed dollar daily loss limit."));
        // A rule that is not a number is stored as no rule, not as 0.
        typeInto(field(t, "ruleProfitTarget"), QStringLiteral("abc"));
        QCOMPARE(t.root().journal()->account.profitTarget, std::nullopt);
        typeInto(field(t, "ruleMinEquity"), QStringLiteral("45000"));
        QCOMPARE(t.root().journal()->account.minimumAllowedEquity, std::optional<double>(45000.0));
        click(visibleButton(t.host(), QStringLiteral("drawdown_TRAILING_TO_BREAKEVEN")));
        QVERIFY(t.root().journal()->account.drawdownType == DrawdownType::TrailingToBreakeven);
        // The list entry follows the working copy at the commit.
        QCOMPARE(listed(*t.root().journal(), kMain)->minimumAllowedEquity, std::optional<double>(45000.0));
        // A personal account has no prop firm rules to enter.
        QVERIFY(!visibleWidget(t.host(), QStringLiteral("propFirmRules")));
    }

    void propFirmRulesCommitAndFeedTheTracking()
    {
        TestApp t;
        Journal journal = twoAccounts(t.clock.now());
        journal.accounts[1].startingBalance = 50000;
        journal.activeAccountId = kApex;
        journal.account = journal.accounts[1];
        journal = withTrade(std::move(journal), closedTrade("trade_a1", kApex, -600, t.clock.now()));
        open(t, journal);
        // Reports whether a tile shows exactly this text in one of its labels. A tile that is not
        // visible gives an empty list and so false, which fails the check instead of reading
        // through a null pointer.
        const auto tileHas = [&](const char* tileName, const QString& text) {
            QWidget* tile = visibleWidget(t.host(), QString::fromLatin1(tileName));
            for (QLabel* l : tile ? tile->findChildren<QLabel*>() : QList<QLabel*>{}) {
                if (l->text() == text) {
                    return true;
                }
            }
            return false;
        };
        QVERIFY(visibleWidget(t.host(), QStringLiteral("propFirmRules")));
        QCOMPARE(visibleChild<QLabel>(t.host(), QStringLiteral("propStatusChip"))->text(),
                 QStringLiteral("Tracking incomplete"));

        click(visibleButton(t.host(), QStringLiteral("drawdown_END_OF_DAY_TRAILING")));
        typeInto(field(t, "ruleTrailingDrawdown"), QStringLiteral("2000"));
        typeInto(field(t, "ruleConsistencyPct"), QStringLiteral("30"));
        typeInto(field(t, "ruleMinTradingDays"), QStringLiteral("5"));
        typeInto(field(t, "ruleMaxContracts"), QStringLiteral("3"));
        click(visibleButton(t.host(), QStringLiteral("ruleNewsAllowed")));
        const Account& a = t.root().journal()->account;
        QCOMPARE(a.trailingDrawdown, std::optional<double>(2000.0));
        QCOMPARE(a.consistencyRulePct, std::optional<double>(30.0));
        QCOMPARE(a.minTradingDays, std::optional<double>(5.0));
        QCOMPARE(a.maxContracts, std::optional<double>(3.0));
        QVERIFY(a.newsTradingAllowed);
        QCOMPARE(listed(*t.root().journal(), kApex)->trailingDrawdown, std::optional<double>(2000.0));
        // Floor 48,000 under a balance of 49,400; one trading day of five.
        QCOMPARE(visibleChild<QLabel>(t.host(), QStringLiteral("propStatusChip"))->text(),
                 QStringLiteral("Within entered limits"));
        // The floor is 50,000 - 2,000 = 48,000 and the balance is 50,000 - 600 = 49,400. The loss
        // does not pull the floor down: measured from the present balance it would be 47,400, and
        // the distance 2,000.
        QVERIFY(tileHas("propFloorDistance", QStringLiteral("$1,400.00")));
        QVERIFY(tileHas("propTradingDays", QStringLiteral("1 / 5")));

        // Cleared fields store nothing; "Not allowed" turns news trading off again.
        typeInto(field(t, "ruleTrailingDrawdown"), QString());
        // Text that is not a number counts as a cleared field, so the earlier limit of 3 must not
        // stay behind.
        typeInto(field(t, "ruleMaxContracts"), QStringLiteral("x"));
        click(visibleButton(t.host(), QStringLiteral("ruleNewsNotAllowed")));
        // The journal is read again after the edits; a was taken before them.
        const Account& b = t.root().journal()->account;
        QCOMPARE(b.trailingDrawdown, std::nullopt);
        QCOMPARE(b.maxContracts, std::nullopt);
        QVERIFY(!b.newsTradingAllowed);
        // The consistency rule and the trading days are still entered at this point. Without the
        // trailing drawdown they are not enough for the status to be judged.
        QCOMPARE(visibleChild<QLabel>(t.host(), QStringLiteral("propStatusChip"))->text(),
                 QStringLiteral("Tracking incomplete"));
    }
};

// QTEST_MAIN supplies a main that creates the application and runs the slots. The moc file is
// included because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(MyAccount)
#include "test_my_account.moc"
