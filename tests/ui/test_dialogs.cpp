// Alert and confirm dialogs (keys, focus, clicks beside the card, stacking, awaiting them) and the
// one-at-a-time toast.

#include "app/app_root.h"
#include "app/main_window.h"
#include "app/ui/dialogs.h"
#include "app/ui/toasts.h"
#include "ui/support/test_app.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace qm;
using namespace qm::test;

class Dialogs : public QObject
{
    Q_OBJECT

private:
    // The fields go by position: title, text, confirm label, cancel label, tone.
    static ui::ConfirmOptions question()
    {
        return {QStringLiteral("Move unused screenshots?"), QStringLiteral("Move 2 files?"),
                QStringLiteral("Move Files"), QStringLiteral("Cancel"), ui::DialogTone::Warning};
    }
    // Sends the key to whichever widget has the focus, as a keyboard would, so a dialog that
    // didn't take the focus shows up as a failure. It settles afterwards because closing a dialog
    // and handing on the focus may need the event loop. A failed check here ends only this helper.
    static void press(int key)
    {
        QWidget* target = QApplication::focusWidget();
        QVERIFY(target);
        QTest::keyClick(target, static_cast<Qt::Key>(key));
        settle();
    }

private slots:
    // Qt Test runs the slot of the same name once for each row. Return and the keypad's Enter are
    // separate key codes in Qt, so each needs its own row.
    void keysAnswerAConfirm_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("answer");
        QTest::newRow("Enter confirms") << int(Qt::Key_Return) << true;
        QTest::newRow("keypad Enter confirms") << int(Qt::Key_Enter) << true;
        QTest::newRow("Escape cancels") << int(Qt::Key_Escape) << false;
    }

    void keysAnswerAConfirm()
    {
        QFETCH(int, key);
        QFETCH(bool, answer);
        TestApp t;
        t.start({}, setUpJournal(t.clock.now()), true);
        // Empty until the callback runs, which tells an unanswered question from one answered
        // "no".
        std::optional<bool> result;
        t.app().window().dialogs().confirm(question(), [&](bool yes) { result = yes; });
        settle();
        QWidget* dialog = topDialog(t.host());
        QCOMPARE(dialog->property("tone").toString(), QStringLiteral("warning"));
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("dialogConfirm"));
        press(key);
        QCOMPARE(result, std::optional<bool>(answer));
        QCOMPARE(openDialogCount(t.host()), 0);
    }

    void enterOnTheFocusedCancelCancels()
    {
        TestApp t;
        t.start({}, setUpJournal(t.clock.now()), true);
        std::optional<bool> result;
        t.app().window().dialogs().confirm(question(), [&](bool yes) { result = yes; });
        settle();
        press(Qt::Key_Backtab); // focus stays inside the dialog: to Cancel
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("dialogCancel"));
        // Two steps forward from Cancel lead over Confirm and back to Cancel, which shows that the
        // focus wraps around inside the dialog. Return then presses the focused button and doesn't
        // confirm regardless of it.
        press(Qt::Key_Tab);
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("dialogCancel"));
        press(Qt::Key_Return);
        QCOMPARE(result, std::optional<bool>(false));
    }

    void clicksBesideTheCard()
    {
        TestApp t;
        t.start({}, setUpJournal(t.clock.now()), true);
        ui::Dialogs& dialogs = t.app().window().dialogs();
        bool alertClosed = false;
        dialogs.alert({QStringLiteral("Template limit"), QStringLiteral("You can keep up to 20 templates."),
                       ui::DialogTone::Warning},
                      [&] { alertClosed = true; });
        settle();
        // The point counts from the corner of the dialog's widget, which is larger than the card
        // drawn in it, so (5, 5) lands beside the card.
        QTest::mouseClick(topDialog(t.host()), Qt::LeftButton, {}, QPoint(5, 5));
        settle();
        QVERIFY(!alertClosed); // an alert ignores it
        press(Qt::Key_Return); // and Enter closes it
        QVERIFY(alertClosed);

        std::optional<bool> result;
        dialogs.confirm(question(), [&](bool yes) { result = yes; });
        settle();
        QTest::mouseClick(topDialog(t.host()), Qt::LeftButton, {}, QPoint(5, 5));
        settle();
        QCOMPARE(result, std::optional<bool>(false)); // a question takes it for "no"
    }

    void stackedDialogsCloseOneAtATime()
    {
        TestApp t;
        t.start({}, setUpJournal(t.clock.now()), true);
        ui::Dialogs& dialogs = t.app().window().dialogs();
        bool firstClosed = false;
        std::optional<bool> second;
        dialogs.alert({QStringLiteral("Storage full"), QStringLiteral("Quellmark could not save."),
                       ui::DialogTone::Destructive},
                      [&] { firstClosed = true; });
        // Opened while the alert is still up. Neither call waits for an answer, so both dialogs
        // are open at once and the later one is on top.
        dialogs.confirm(question(), [&](bool yes) { second = yes; });
        settle();
        QCOMPARE(openDialogCount(t.host()), 2);
        QCOMPARE(dialogTitle(topDialog(t.host())), QStringLiteral("Move unused screenshots?"));
        // A toast shown now stays below the dialogs.
        t.app().window().toasts().success(QStringLiteral("Folder path copied."));
        settle();
        QCOMPARE(dialogTitle(topDialog(t.host())), QStringLiteral("Move unused screenshots?"));

        // Only the top dialog may take the key: the question is answered "no", the alert stays
        // open and its button gets the focus, so that the next Escape reaches it.
        press(Qt::Key_Escape);
        QCOMPARE(second, std::optional<bool>(false));
        QVERIFY(!firstClosed);
        QCOMPARE(dialogTitle(topDialog(t.host())), QStringLiteral("Storage full"));
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("dialogButton"));
        press(Qt::Key_Escape);
        QVERIFY(firstClosed);
        QCOMPARE(openDialogCount(t.host()), 0);
    }

    void askWaitsForTheAnswer()
    {
        TestApp t;
        t.start({}, setUpJournal(t.clock.now()), true);
        // ask() returns only once it has an answer, so the key press has to be queued beforehand.
        // The timer fires in the event loop that runs while ask() waits.
        QTimer::singleShot(0, [] { press(Qt::Key_Return); });
        QVERIFY(t.app().window().dialogs().ask(question()));
        QTimer::singleShot(0, [] { press(Qt::Key_Escape); });
        QVERIFY(!t.app().window().dialogs().ask(question()));
    }

    void deletingATradeAsksFirst()
    {
        TestApp t;
        Journal journal = setUpJournal(t.clock.now());
        const std::string accountId = journal.activeAccountId;
        journal =
            withTrade(std::move(journal), closedTrade("trade_00000000-0000-4000-8000-0000000000d1", accountId,
                                                      120, t.clock.now() - std::chrono::hours(2)));
        t.start({}, journal, true);
        QWidget* host = t.host();
        t.root().selectTrade(t.root().journal()->trades.front());
        settle();
        QString asked;
        // The click below doesn't return until the question is answered, so the title must be read
        // and the key pressed from this queued call. By the time the click returns, the dialog is
        // gone and only the copied title can be checked.
        QTimer::singleShot(0, [&] {
            asked = dialogTitle(topDialog(host));
            press(Qt::Key_Escape);
        });
        click(visibleButton(host, QStringLiteral("tradeDetailDelete")));
        QCOMPARE(asked, QStringLiteral("Delete this trade?"));
        // Escape must leave both the trade and its selection in place, so that the second attempt
        // can start from the same open detail view.
        QCOMPARE(t.root().journal()->trades.size(), std::size_t{1});
        QVERIFY(t.root().state().selectedTrade);

        QTimer::singleShot(0, [&] {
            QCOMPARE(visibleButton(topDialog(host), QStringLiteral("dialogConfirm"))->text(),
                     QStringLiteral("Delete Trade"));
            press(Qt::Key_Return);
        });
        click(visibleButton(host, QStringLiteral("tradeDetailDelete")));
        QVERIFY(t.root().journal()->trades.empty());
        QVERIFY(!t.root().state().selectedTrade); // the dialog closed with its trade
        // The root's delete itself asks nothing; an unknown id changes nothing.
        QVERIFY(!t.root().deleteTrade("trade_00000000-0000-4000-8000-0000000000d1"));
        QCOMPARE(openDialogCount(host), 0);
    }

    void aSecondToastReplacesTheFirst()
    {
        TestApp t;
        t.start({}, setUpJournal(t.clock.now()), true);
        ui::Toasts& toasts = t.app().window().toasts();
        toasts.success(QStringLiteral("Backup created."));
        settle();
        QCOMPARE(toastKind(t.host()), QStringLiteral("success"));
        toasts.error(QStringLiteral("Could not open the data folder."));
        settle();
        QCOMPARE(toastText(t.host()), QStringLiteral("Could not open the data folder."));
        QCOMPARE(toastKind(t.host()), QStringLiteral("error"));
        int shown = 0;
        // Looks at the direct children of the host and counts only visible ones, as a replaced
        // toast may still exist as a hidden widget.
        for (QObject* child : t.host()->children()) {
            auto* w = qobject_cast<QWidget*>(child);
            shown += (w && w->objectName() == QLatin1String("toast") && w->isVisible()) ? 1 : 0;
        }
        QCOMPARE(shown, 1);
        // Bottom right, 24 px from the edges.
        QWidget* toast = toasts.current();
        // QRect::right() and bottom() give the last pixel inside the rectangle, hence the + 1. In
        // a host 1200 wide the toast's right edge would be at 1176.
        QCOMPARE(toast->geometry().right() + 1, t.host()->width() - 24);
        QCOMPARE(toast->geometry().bottom() + 1, t.host()->height() - 24);
    }
};

QTEST_MAIN(Dialogs)
#include "test_dialogs.moc"
