// quellmark-cli precheck and the Log Trade form judge a trade alike: for each gate case the form
// is driven from the keyboard (every question answered "Log Anyway") and the same journal, clock
// and trade go to the built precheck; both must show the same dialogs in the same order.

#include "app/app_root.h"
#include "model/journal_ops.h"
#include "model/json_codec.h"
#include "screens/entry/log_trade_screen.h"
#include "ui/support/test_app.h"

#include <QCheckBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <functional>

#ifndef QM_CLI_BINARY
// The build is meant to define this as the path of the precheck executable. It has to be a string
// literal, because QStringLiteral takes it below; the fallback lets the file compile without the
// definition.
#define QM_CLI_BINARY ""
#endif

using namespace qm;
using namespace qm::test;

namespace {

struct Shown {
    // The form reader sets one of these two. throughPrecheck also uses "error", which the form
    // cannot produce, so a failed run differs from whatever the form showed.
    QString kind; // "alert" or "confirm"
    QString title;
    QString message;
    QString tone;
    // Compares the four texts member by member, so a difference in wording or tone counts as a
    // disagreement just as a different title does.
    bool operator==(const Shown&) const = default;
};

// Gives one line for each dialog, for the failure message that sets the two lists side by side.
QString describe(const QList<Shown>& dialogs)
{
    QStringList lines;
    for (const Shown& d : dialogs) {
        lines << d.kind + QStringLiteral(" / ") + d.title + QStringLiteral(" / ") + d.tone +
                     QStringLiteral(" / ") + d.message;
    }
    return lines.join(QStringLiteral("\n"));
}

// The trade as typed into the form and as given to precheck.
struct PlannedTrade {
    QString symbol = QStringLiteral("abc");
    QString entry = QStringLiteral("10");
    QString stop = QStringLiteral("9");
    QString target = QStringLiteral("13");
    // Left empty unless a case fills it in. With the entry at 10 and the stop at 9, the size is
    // also the risk in dollars.
    QString size;
    // Ticks the four confirmation boxes in the form, or adds --confirmed for precheck.
    bool confirmed = false;
};

// An empty text sends no keys, so the field keeps what it holds. Cases with blank values therefore
// count on a form that has just been opened.
void type(LogTradeScreen* screen, const char* name, const QString& text)
{
    auto* field = visibleChild<QLineEdit>(screen, QString::fromLatin1(name));
    QVERIFY2(field, name);
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
}

// Fills the form, presses Enter in the size field and answers every question "Log Anyway" until
// an alert ends the attempt or the trade is logged.
QList<Shown> throughTheForm(TestApp& t, const PlannedTrade& p)
{
    t.root().setScreen(Screen::New);
    settle();
    auto* screen = visibleChild<LogTradeScreen>(t.host(), QStringLiteral("logTradeScreen"));
    type(screen, "symbolInput", p.symbol);
    type(screen, "entryInput", p.entry);
    type(screen, "stopInput", p.stop);
    type(screen, "targetInput", p.target);
    type(screen, "sizeInput", p.size);
    if (p.confirmed) {
        for (const char* box :
             {"confirmMatchesPlaybook", "confirmStopPlaced", "confirmNotRevenge", "confirmAcceptLoss"}) {
            // click() toggles a box, so this expects all four to start unticked.
            visibleChild<QCheckBox>(screen, QString::fromLatin1(box))->click();
        }
    }
    QTest::keyClick(visibleChild<QLineEdit>(screen, QStringLiteral("sizeInput")), Qt::Key_Return);
    settle();
    QList<Shown> shown;
    while (QWidget* dialog = topDialog(t.host())) {
        // A visible dialogConfirm button is what marks a question; a dialog without one is an
        // alert.
        QPushButton* confirm = visibleButton(dialog, QStringLiteral("dialogConfirm"));
        // The dialog is recorded before the click, which closes it and may bring up the next one.
        shown.append({confirm ? QStringLiteral("confirm") : QStringLiteral("alert"), dialogTitle(dialog),
                      dialogMessage(dialog), dialog->property("tone").toString()});
        click(confirm ? confirm : visibleButton(dialog, QStringLiteral("dialogButton")));
        // An alert ends the attempt. The count stops the loop after eleven dialogs, so a question
        // that keeps coming back cannot hang the test.
        if (!confirm || shown.size() > 10) {
            break;
        }
    }
    return shown;
}

// Writes the app's present journal to the test home, runs precheck on it and turns the "dialogs"
// array of its JSON output into the same list that throughTheForm returns.
QList<Shown> throughPrecheck(TestApp& t, const PlannedTrade& p, const QStringList& extra)
{
    const QString path = t.home.path() + QStringLiteral("/precheck-journal.json");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return {{QStringLiteral("error"), QStringLiteral("cannot write the journal"), path, QString()}};
    }
    file.write(QByteArray::fromStdString(encodeJournal(*t.root().journal(), JsonStyle::Indented)));
    // Closed before the process starts, so that precheck reads the whole journal and not a part
    // still held in the buffer.
    file.close();
    // The test clock's time is passed along, so rules that depend on how long ago a loss was are
    // judged at the same moment on both sides.
    QStringList args{QStringLiteral("precheck"),
                     QStringLiteral("--journal"),
                     path,
                     QStringLiteral("--now"),
                     QString::fromStdString(toIso(t.clock.now())),
                     QStringLiteral("--symbol"),
                     p.symbol,
                     QStringLiteral("--profile"),
                     QStringLiteral("STOCK"),
                     QStringLiteral("--mode"),
                     QStringLiteral("UNIT"),
                     QStringLiteral("--entry"),
                     p.entry};
    // An empty value leaves out the flag altogether, which is the counterpart of a field left
    // blank in the form.
    const auto optional = [&args](const char* flag, const QString& value) {
        if (!value.isEmpty()) {
            args << QString::fromLatin1(flag) << value;
        }
    };
    optional("--stop", p.stop);
    optional("--target", p.target);
    optional("--size", p.size);
    if (p.confirmed) {
        args << QStringLiteral("--confirmed");
    }
    args << extra;
    QProcess cli;
    cli.start(QStringLiteral(QM_CLI_BINARY), args);
    // waitForFinished also returns false when the program could not be started, so that case, a
    // timeout, a crash and a non-zero exit code all end in the error entry.
    if (!cli.waitForFinished(60000) || cli.exitStatus() != QProcess::NormalExit || cli.exitCode() != 0) {
        // Shown as a dialog of its own, so that a precheck that did not run never agrees.
        return {{QStringLiteral("error"), QStringLiteral("precheck failed"),
                 QString::fromUtf8(cli.readAllStandardError()), QString()}};
    }
    const QJsonObject result = QJsonDocument::fromJson(cli.readAllStandardOutput()).object();
    QList<Shown> shown;
    // The order of the array is kept, because the two lists are compared position by position.
    for (const QJsonValue& d : result[QStringLiteral("dialogs")].toArray()) {
        const QJsonObject o = d.toObject();
        shown.append(
            {o["kind"].toString(), o["title"].toString(), o["message"].toString(), o["tone"].toString()});
    }
    return shown;
}

Journal journalWith(double balance, const std::function<void(Journal&)>& change = {})
{
    Journal journal = setUpJournal(defaultStart(), balance);
    // The change is optional, and calling an empty std::function would throw. It runs before
    // syncActiveAccount, so edits made to j.account are in place by then.
    if (change) {
        change(journal);
    }
    return syncActiveAccount(std::move(journal), defaultStart());
}

// Builds a journal with a loss closed five minutes before the start time, for the cooldown rule to
// act on. The mode decides what follows: "block" ends the attempt, while "warn" asks and lets it
// go on.
Journal guarded(const char* mode)
{
    Journal journal = journalWith(10000, [mode](Journal& j) {
        BehaviorRules rules;
        rules.cooldownAfterLoss = CooldownAfterLossRule{true, mode, 15.0, {}};
        j.account.behaviorRules = rules;
    });
    TradePtr loss = closedTrade("trade_00000000-0000-4000-8000-0000000000c3", journal.activeAccountId, -100,
                                defaultStart() - std::chrono::minutes(5));
    return withTrade(std::move(journal), std::move(loss));
}

struct AgreementCase {
    Journal journal;
    PlannedTrade trade;
    bool recoveryMode = false;
    // Agreement alone would also hold if both sides showed nothing, so each case states how many
    // dialogs it must produce.
    int expectedDialogs = 0;
};

} // namespace

// Lets Qt Test carry the struct in a data column. It has to stand at global scope and before the
// first use in addColumn and QFETCH.
Q_DECLARE_METATYPE(AgreementCase)

class PrecheckAgreement : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Precheck runs as a child process and inherits this variable, so both sides work out days
        // in the same zone.
        qputenv("TZ", "UTC");
        tzset();
    }

    void sameDialogsInTheSameOrder_data()
    {
        QTest::addColumn<AgreementCase>("c");
        const Journal lock = journalWith(
            10000, [](Journal& j) { j.settings = applyDisciplinePreset(j.settings, RiskMode::Lock); });
        PlannedTrade centAbove;
        // The risk is 100.006 x 1 dollars, which rounds to 100.01 and goes over the limit of
        // 100.00. The next case, 100.004, rounds to 100.00 and passes without a dialog.
        centAbove.size = QStringLiteral("100.006");
        centAbove.confirmed = true;
        QTest::newRow("max risk block, a fraction of a cent above")
            << AgreementCase{lock, centAbove, false, 1};
        PlannedTrade sameCent = centAbove;
        sameCent.size = QStringLiteral("100.004");
        QTest::newRow("max risk block, the same cent") << AgreementCase{lock, sameCent, false, 0};

        PlannedTrade eighty;
        eighty.size = QStringLiteral("80");
        QTest::newRow("recovery protocol") << AgreementCase{journalWith(10000), eighty, true, 1};

        Journal stopped = journalWith(10000, [](Journal& j) { j.account.maxDailyLoss = 500.0; });
        // The loss of 600 is more than the daily limit of 500 set above, and it falls one hour
        // before the start time.
        TradePtr bigLoss = closedTrade("trade_00000000-0000-4000-8000-0000000000a1", stopped.activeAccountId,
                                       -600, defaultStart() - std::chrono::hours(1));
        stopped = withTrade(std::move(stopped), std::move(bigLoss));
        PlannedTrade fifty;
        fifty.size = QStringLiteral("50");
        QTest::newRow("stop status") << AgreementCase{stopped, fifty, false, 1};

        PlannedTrade lowRR = fifty;
        // A target of 11 earns 1 for each 1 at risk, against 3 with the default target of 13, and
        // that raises the rule flag.
        lowRR.target = QStringLiteral("11");
        QTest::newRow("rule flag answered Log Anyway") << AgreementCase{journalWith(10000), lowRR, false, 1};

        PlannedTrade bare;
        bare.symbol = QStringLiteral("ES");
        bare.entry = QStringLiteral("5000");
        // Stop and target are cleared and the size was not set, so the trade is incomplete. With a
        // blocking guard the guard's alert comes alone; with a warning guard the completeness
        // alert follows it, which makes two.
        bare.stop.clear();
        bare.target.clear();
        QTest::newRow("blocking guard before completeness")
            << AgreementCase{guarded("block"), bare, false, 1};
        QTest::newRow("warning guard, then the rule flag") << AgreementCase{guarded("warn"), lowRR, false, 2};
        QTest::newRow("warning guard, then completeness") << AgreementCase{guarded("warn"), bare, false, 2};
    }

    void sameDialogsInTheSameOrder()
    {
        QFETCH(AgreementCase, c);
        TestApp t;
        t.start({}, c.journal, true);
        // Recovery mode is switched on in the app for the form and passed as a flag to precheck,
        // since both have to judge under it.
        if (c.recoveryMode) {
            t.root().activateRecoveryMode();
        }
        // Precheck goes first because it takes the journal from the running app. The form may log
        // the trade, and precheck would then judge a journal that already contains it.
        const QList<Shown> cli = throughPrecheck(
            t, c.trade, c.recoveryMode ? QStringList{QStringLiteral("--recovery-mode")} : QStringList{});
        const QList<Shown> form = throughTheForm(t, c.trade);
        // Checked before the comparison, so a wrong number of dialogs is reported even when both
        // sides agree on it.
        QCOMPARE(form.size(), c.expectedDialogs);
        QVERIFY2(form == cli, qPrintable(QStringLiteral("form:\n") + describe(form) +
                                         QStringLiteral("\nprecheck:\n") + describe(cli)));
    }
};

QTEST_MAIN(PrecheckAgreement)
#include "test_precheck_agreement.moc"
