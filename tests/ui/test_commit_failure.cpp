// A commit the local store refuses for lack of space: "Storage full", the journal as it was, no
// success toast, and the review prompt still open with its answers.

#include "app/app_root.h"
#include "ui/support/test_app.h"

#include <QPushButton>

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

using namespace qm;
using namespace qm::test;

class CommitFailure : public QObject
{
    Q_OBJECT

private slots:
    void fullStorageRefusesTheSaveAndKeepsTheJournal()
    {
        TestApp t;
        t.start(LocalStoreOptions{.maxPageCount = 80}, setUpJournal(t.clock.now()), true);
        // Fill what is left of the quota, down to the last bytes.
        for (std::size_t size : {16000u, 1000u, 100u, 10u, 1u}) {
            for (int i = 0; i < 1000; ++i) {
                const LocalWrite w = t.app().local().set("filler_" + std::to_string(size) + "_" + std::to_string(i),
                                                         std::string(size, 'x'));
                if (!w.ok) {
                    QVERIFY2(w.full, w.error.c_str());
                    break;
                }
            }
        }
        const JournalPtr before = t.root().journal();
        const auto mirrorBefore = t.app().local().readMirror();

        t.root().openReviewPrompt();
        settle();
        auto* what = visibleChild<QPlainTextEdit>(t.host(), QStringLiteral("reviewWhatHappened"));
        auto* differently = visibleChild<QPlainTextEdit>(t.host(), QStringLiteral("reviewDoDifferently"));
        // A long answer: saving it needs room the store no longer has.
        const QString story = QStringLiteral("Moved my stop. ").repeated(400);
        QGuiApplication::clipboard()->setText(story);
        what->setFocus();
        QTest::keyClick(what, Qt::Key_V, Qt::ControlModifier); // pasted
        QTest::keyClicks(differently, QStringLiteral("Leave the stop where the plan put it."));
        click(visibleButton(t.host(), QStringLiteral("reviewSave")));

        QWidget* dialog = topDialog(t.host());
        QCOMPARE(dialogTitle(dialog), QStringLiteral("Storage full"));
        QCOMPARE(dialog->property("tone").toString(), QStringLiteral("destructive"));
        QCOMPARE(t.root().journal(), before);
        QVERIFY(!t.root().journal()->disciplineReviews);
        QCOMPARE(toastText(t.host()), QString());
        QCOMPARE(**t.app().local().readMirror(), **mirrorBefore);
        // The prompt stays open with what was typed.
        QVERIFY(visibleWidget(t.host(), QStringLiteral("reviewPrompt")));
        QCOMPARE(what->toPlainText(), story);

        // Once there is room again the same answers go through.
        for (int i = 0; i < 1000; ++i) {
            (void)t.app().local().remove("filler_16000_" + std::to_string(i));
        }
        click(visibleButton(dialog, QStringLiteral("dialogButton")));
        click(visibleButton(t.host(), QStringLiteral("reviewSave")));
        QVERIFY(t.root().journal()->disciplineReviews);
        QCOMPARE(t.root().journal()->disciplineReviews->size(), std::size_t{1});
        QCOMPARE(toastText(t.host()), QStringLiteral("Review saved to your journal."));
        QCOMPARE(toastKind(t.host()), QStringLiteral("success"));
        QVERIFY(!visibleWidget(t.host(), QStringLiteral("reviewPrompt")));
    }
};

QTEST_MAIN(CommitFailure)
#include "test_commit_failure.moc"
