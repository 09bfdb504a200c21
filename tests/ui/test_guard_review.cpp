// The behaviour guard banner on the dashboard, its 30-second re-evaluation while a cooldown runs,
// and the review prompt it opens: fields, validation and save.

#include "app/app_root.h"
#include "model/journal_ops.h"
#include "ui/support/test_app.h"

#include <QPushButton>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

using namespace qm;
using namespace qm::test;
using namespace std::chrono_literals;

namespace {
// Tests the guard banner and the review prompt against one known loss. This instant is the origin
// of time: each TestApp starts its clock a chosen offset after it, so 5 minutes falls inside the
// 15-minute cooldown and 20 minutes falls after it, when only the review rule is left.
// journalWithLoss() builds the journal with the rules and the loss, reasons() reads the lines the
// banner shows, and the tests then advance the scheduler or work the prompt and compare the
// journal.
const Instant kLossClosed = *parseIso("2025-03-04T15:00:00.000Z");
// Fixed, so that the saved review can be compared with the trade that caused it.
const std::string kLossId = "trade_00000000-0000-4000-8000-00000000aaaa";
} // namespace

class GuardAndReview : public QObject
{
    Q_OBJECT

private:
    // A -2.4 R loss closed at kLossClosed, a 15-minute cooldown after losses and a review after
    // losses of 2 R or more.
    static Journal journalWithLoss()
    {
        Journal journal = setUpJournal(kLossClosed);
        BehaviorRules rules;
        // While this rule applies, the banner's title reads Active; once only the review rule is
        // left, it reads Heads up.
        rules.cooldownAfterLoss = CooldownAfterLossRule{true, "block", 15.0, {}};
        RequireReviewAfterLargeLossRule large;
        large.enabled = true;
        // The loss of 2.4 R is beyond this threshold of 2 R, so the review rule applies from the
        // start.
        large.thresholdR = 2.0;
        rules.requireReviewAfterLargeLoss = large;
        journal.account.behaviorRules = rules;
        // The account is held both as journal.account and in the list of accounts. The rules were
        // set on the first only, so the two are brought together before the trade is added.
        journal = syncActiveAccount(std::move(journal), kLossClosed);
        // Built before the next line moves the journal away, because it reads the active account's
        // id from it. A result of -1200 at -2.4 R makes 1 R worth 500.
        TradePtr loss = closedTrade(kLossId, journal.activeAccountId, -1200, kLossClosed, -2.4);
        return withTrade(std::move(journal), std::move(loss));
    }

    // Settles first, so that changes still waiting in the event loop have reached the banner.
    // Without a visible banner the list is empty.
    static QStringList reasons(QWidget* host)
    {
        settle();
        QStringList lines;
        QWidget* banner = visibleWidget(host, QStringLiteral("guardBanner"));
        if (!banner) {
            return lines;
        }
        // findChildren also returns labels that are hidden, so those are left out; otherwise a
        // reason that no longer applies could still be counted.
        for (QLabel* label : banner->findChildren<QLabel*>(QStringLiteral("guardReason"))) {
            if (!label->isHidden()) {
                lines << label->text();
            }
        }
        return lines;
    }

private slots:
    void theCooldownCountsDownEveryThirtySecondsAndEnds()
    {
        // Five minutes into the 15-minute cooldown, which leaves the 10 minutes expected below.
        TestApp t(kLossClosed + 5min);
        t.start({}, journalWithLoss(), true);
        auto* title = visibleChild<QLabel>(t.host(), QStringLiteral("guardBannerTitle"));
        QVERIFY(title);
        QCOMPARE(title->text(), QStringLiteral("Behavior Guard - Active"));
        QCOMPARE(
            reasons(t.host()),
            QStringList(
                {QStringLiteral("Cooldown active after a losing trade - 10 min left (your rule: 15 min)"),
                 QStringLiteral("Review required after a loss beyond your threshold (your rule)")}));

        t.scheduler.advance(30s); // 9.5 minutes left still reads 10
        QVERIFY(reasons(t.host()).first().contains(QStringLiteral("10 min left")));
        // One minute has passed in all, so exactly 9 are left. Part minutes are rounded up, which
        // is why the step before still read 10.
        t.scheduler.advance(30s);
        QVERIFY(reasons(t.host()).first().contains(QStringLiteral("9 min left")));

        // 5 + 1 + 9 = 15 minutes after the loss. Reaching the full length already counts as the
        // end of the cooldown.
        t.scheduler.advance(9min); // the cooldown's end has passed
        QCOMPARE(
            reasons(t.host()),
            QStringList({QStringLiteral("Review required after a loss beyond your threshold (your rule)")}));
        QCOMPARE(title->text(), QStringLiteral("Behavior Guard - Heads up"));
    }

    void completeReviewOpensThePromptWhichInsistsOnTheTwoAnswers()
    {
        // Past the 15-minute cooldown, so the banner is there for the review rule alone.
        TestApp t(kLossClosed + 20min);
        t.start({}, journalWithLoss(), true);
        click(visibleButton(t.host(), QStringLiteral("completeReviewButton")));
        QVERIFY(visibleWidget(t.host(), QStringLiteral("reviewPrompt")));
        // The prompt is an amber panel: its border is drawn amber, not in the grey of other cards.
        QWidget* card = visibleWidget(t.host(), QStringLiteral("reviewPromptCard"));
        QVERIFY(card);
        // Samples the left edge at half height, well away from the corners.
        const QColor border = drawnColour(card, QPoint(0, card->height() / 2));
        // In a grey the three channels are nearly equal, so a clear lead of red over blue rules it
        // out. The colour's name is printed if the check fails.
        QVERIFY2(border.red() - border.blue() > 60 && border.red() > border.green(),
                 qPrintable(border.name()));
        QVERIFY(visibleChild<QLabel>(t.host(), QStringLiteral("reviewTriggerLine"))
                    ->text()
                    .startsWith(QStringLiteral("Trigger: Large loss · Main Trading Account. ")));

        auto* what = visibleChild<QPlainTextEdit>(t.host(), QStringLiteral("reviewWhatHappened"));
        QTest::keyClicks(what, QStringLiteral("Chased the open."));
        // Only the first of the two required answers has been given, so this save is refused.
        click(visibleButton(t.host(), QStringLiteral("reviewSave")));
        QWidget* dialog = topDialog(t.host());
        QCOMPARE(dialogTitle(dialog), QStringLiteral("A little more detail"));
        QCOMPARE(
            dialogMessage(dialog),
            QStringLiteral(
                "Fill in at least \"What happened?\" and \"What will you do differently?\" - this review "
                "is for your future self."));
        // The list of reviews is optional and stays unset until a first review is saved.
        QVERIFY(!t.root().journal()->disciplineReviews);
        click(visibleButton(dialog, QStringLiteral("dialogButton")));

        QTest::keyClicks(visibleChild<QPlainTextEdit>(t.host(), QStringLiteral("reviewDoDifferently")),
                         QStringLiteral("Wait for the first pullback."));
        QTest::keyClicks(visibleChild<QLineEdit>(t.host(), QStringLiteral("reviewRuleInvolved")),
                         QStringLiteral("  Max Risk Per Trade  "));
        auto* playbook = visibleChild<QComboBox>(t.host(), QStringLiteral("reviewNextInPlaybook"));
        // Chosen by its visible text, but saved as the short value "unsure" that is compared
        // below.
        playbook->setCurrentIndex(playbook->findText(QStringLiteral("Not sure yet")));
        click(visibleButton(t.host(), QStringLiteral("reviewStopYes")));
        click(visibleButton(t.host(), QStringLiteral("reviewSave")));

        QVERIFY(!visibleWidget(t.host(), QStringLiteral("reviewPrompt")));
        QCOMPARE(toastText(t.host()), QStringLiteral("Review saved to your journal."));
        // Read after the save, since the commit puts another journal in place.
        const auto& reviews = t.root().journal()->disciplineReviews;
        QVERIFY(reviews && reviews->size() == 1);
        const DisciplineReview& review = reviews->front();
        QCOMPARE(QString::fromStdString(review.trigger), QStringLiteral("Large loss"));
        QCOMPARE(QString::fromStdString(review.relatedTradeId.value_or("")), QString::fromStdString(kLossId));
        QCOMPARE(QString::fromStdString(review.accountId),
                 QString::fromStdString(t.root().journal()->activeAccountId));
        // The spaces typed around the rule are gone from the saved review.
        QCOMPARE(QString::fromStdString(review.ruleInvolved), QStringLiteral("Max Risk Per Trade"));
        QCOMPARE(QString::fromStdString(review.nextInPlaybook), QStringLiteral("unsure"));
        QCOMPARE(review.stopForDay, std::optional<bool>(true));
        // The review clears the review rule; the banner goes with it.
        QVERIFY(!visibleWidget(t.host(), QStringLiteral("guardBanner")));
    }

    void notNowClosesWithoutSaving()
    {
        TestApp t(kLossClosed + 20min);
        t.start({}, journalWithLoss(), true);
        const JournalPtr before = t.root().journal();
        click(visibleButton(t.host(), QStringLiteral("completeReviewButton")));
        QTest::keyClicks(visibleChild<QPlainTextEdit>(t.host(), QStringLiteral("reviewWhatHappened")),
                         QStringLiteral("Something"));
        click(visibleButton(t.host(), QStringLiteral("reviewNotNow")));
        QVERIFY(!visibleWidget(t.host(), QStringLiteral("reviewPrompt")));
        // The same pointer as before shows that nothing was committed, although one answer had
        // been typed.
        QCOMPARE(t.root().journal(), before);
        // Opened again, it starts empty.
        click(visibleButton(t.host(), QStringLiteral("completeReviewButton")));
        QCOMPARE(visibleChild<QPlainTextEdit>(t.host(), QStringLiteral("reviewWhatHappened"))->toPlainText(),
                 QString());
    }
};

QTEST_MAIN(GuardAndReview)
#include "test_guard_review.moc"
