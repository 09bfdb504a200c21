// Switching accounts from the sidebar: the active account is a no-op that writes nothing; another
// account becomes active through the commit.

#include "app/app_root.h"
#include "model/ids.h"
#include "model/journal_ops.h"
#include "ui/support/test_app.h"

#include <QPushButton>

#include <QLabel>
#include <QTest>

using namespace qm;
using namespace qm::test;

// The tests start on a two-account journal and switch through the sidebar's own buttons, then look
// at the root's journal and at the mirror text the app keeps locally.
class SwitchAccount : public QObject
{
    Q_OBJECT

private:
    // The second account is a copy of the first with only its id, name and type changed. The first
    // stays active, since activeAccountId and journal.account are left as they were set up.
    static Journal twoAccounts(Instant now)
    {
        Journal journal = setUpJournal(now);
        Account prop = journal.account;
        prop.id = "acct_00000000-0000-4000-8000-0000000000b2";
        prop.name = "Apex 50K";
        prop.accountType = AccountType::PropChallenge;
        journal.accounts.push_back(prop);
        return journal;
    }

private slots:
    void theActiveAccountWritesNothing()
    {
        TestApp t;
        t.start({}, twoAccounts(t.clock.now()), true);
        const JournalPtr before = t.root().journal();
        const auto savedAt = t.app().store().status().lastSaved;
        const auto mirror = t.app().local().readMirror();
        const std::size_t pendingTimers = t.scheduler.pending();
        // With the clock standing still, a save stamped now would carry the same time as savedAt
        // and go unnoticed; stepping on by a minute makes the two differ.
        t.clock.advance(std::chrono::minutes(1));

        click(visibleButton(t.host(), QStringLiteral("accountSwitcherToggle")));
        const QString activeEntry = QStringLiteral("accountEntry_") + QString::fromStdString(before->activeAccountId);
        click(visibleButton(t.host(), activeEntry));

        // Compares the held pointers, so even a new journal with equal contents would fail here.
        QCOMPARE(t.root().journal(), before);
        QCOMPARE(t.app().store().status().lastSaved, savedAt);
        QCOMPARE(**t.app().local().readMirror(), **mirror);
        QCOMPARE(t.scheduler.pending(), pendingTimers); // no file write was scheduled
    }

    void anotherAccountBecomesActive()
    {
        TestApp t;
        t.start({}, twoAccounts(t.clock.now()), true);
        auto* name = visibleChild<QLabel>(t.host(), QStringLiteral("activeAccountName"));
        QCOMPARE(name->text(), QStringLiteral("Main Trading Account"));

        click(visibleButton(t.host(), QStringLiteral("accountSwitcherToggle")));
        QCOMPARE(visibleButton(t.host(), QStringLiteral("accountSwitcherToggle"))->text(), QStringLiteral("Hide"));
        click(visibleButton(t.host(), QStringLiteral("accountEntry_acct_00000000-0000-4000-8000-0000000000b2")));

        const Journal& j = *t.root().journal();
        QCOMPARE(QString::fromStdString(j.activeAccountId), QStringLiteral("acct_00000000-0000-4000-8000-0000000000b2"));
        QCOMPARE(QString::fromStdString(j.account.name), QStringLiteral("Apex 50K"));
        // The label was looked up before the switch, so it has to be updated in place, not
        // replaced by a new one.
        QCOMPARE(name->text(), QStringLiteral("Apex 50K"));
        QVERIFY(!visibleWidget(t.host(), QStringLiteral("accountSwitcherList")));
        // The search text has no space after the colon, so it matches only while the mirror is
        // written as compact JSON.
        QVERIFY((*t.app().local().readMirror())->find("\"activeAccountId\":\"acct_00000000-0000-4000-8000-0000000000b2\"") !=
                std::string::npos);
    }

    void manageAccountsOpensMyAccount()
    {
        TestApp t;
        t.start({}, twoAccounts(t.clock.now()), true);
        click(visibleButton(t.host(), QStringLiteral("accountSwitcherToggle")));
        click(visibleButton(t.host(), QStringLiteral("manageAccounts")));
        QCOMPARE(t.root().state().screen, Screen::Account);
        QVERIFY(!t.root().state().accountSwitcherOpen);
    }
};

// Supplies main() and runs the private slots. The .moc include below has to stay, because a class
// with Q_OBJECT is defined in this .cpp.
QTEST_MAIN(SwitchAccount)
#include "test_switch_account.moc"
