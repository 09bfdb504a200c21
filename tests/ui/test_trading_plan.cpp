// The Trading Plan page, the playbook editor and the Setup & Tag Manager driven as a trader would:
// fields stored on each keystroke, the setup add rules, the editor's refusals and what a saved
// playbook does to the plan and to the Log Trade form at once, and rename / merge / retire with
// their questions, refusals and the safety backup.

#include "app/app_frame.h"
#include "app/app_root.h"
#include "app/main_window.h"
#include "app/settings_overlay.h"
#include "engine/trading_plan.h"
#include "model/journal_ops.h"
#include "ui/support/test_app.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <memory>

using namespace qm;
using namespace qm::test;

namespace {

using Names = std::vector<std::string>;

// A set-up journal with the given allowed setups, playbooks and trades.
Journal planJournal(Instant now, Names setups, std::vector<Playbook> playbooks = {}, std::vector<TradePtr> trades = {})
{
    // Starts from the stock set-up journal and replaces only what a test cares about. The setups
    // go into the first plan, so the stock journal must already hold at least one plan.
    Journal j = setUpJournal(now);
    j.plans.front().allowedSetups = std::move(setups);
    j.playbooks = std::move(playbooks);
    j.trades = std::move(trades);
    return j;
}

// Creates a playbook with just an id, a name and a fixed creation and update time; the other
// fields keep their defaults. Tests pass the same name as an allowed setup when they want the two
// to belong together.
Playbook playbook(const std::string& id, const std::string& name)
{
    Playbook p;
    p.id = id;
    p.name = name;
    p.createdAt = p.updatedAt = "2025-03-01T10:00:00.000Z";
    return p;
}

// Makes a trade that carries only what the manager counts and rewrites: its setup and its mistake
// tags. Prices and results stay at their defaults.
TradePtr tradeWithSetup(const std::string& id, const std::string& setup, Names tags = {})
{
    auto t = std::make_shared<Trade>();
    t->id = id;
    t->setup = setup;
    t->mistakeTags = std::move(tags);
    t->openedAt = t->createdAt = t->updatedAt = "2025-03-01T10:00:00.000Z";
    return t;
}

// Looks the plan up again on each call, so a check made after a commit reads the new journal. The
// result refers into that journal: use it at once and don't keep it across an edit. A journal
// without an active plan would be a null dereference here.
const Plan& plan(TestApp& t)
{
    return *activePlan(*t.root().journal());
}

// Replaces a field's text through real key events, so the page sees each intermediate text as it
// would from a trader. A failed check in here ends only this helper; the test is marked failed,
// but its slot carries on.
void typeInto(QWidget* field, const QString& text)
{
    QVERIFY(field);
    field->setFocus();
    // Selecting the old text first makes the first key typed replace it, so the result is the
    // given text and not an addition to it.
    if (auto* line = qobject_cast<QLineEdit*>(field)) {
        line->selectAll();
    } else if (auto* area = qobject_cast<QPlainTextEdit*>(field)) {
        area->selectAll();
    }
    // With no characters to type, nothing would overwrite the selection, so Delete clears it.
    if (text.isEmpty()) {
        QTest::keyClick(field, Qt::Key_Delete);
        return;
    }
    // Return is pressed between lines, not after the last. "HTF aligned\n\nLevel marked" splits
    // into three parts with an empty middle one, so two Returns follow each other and leave a
    // blank line in the field.
    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            QTest::keyClick(field, Qt::Key_Return);
        }
        QTest::keyClicks(field, lines[i]);
    }
}

// Opens the settings over whatever screen is showing and goes to the setup and tag tab. Events are
// settled after each step, so the panel is in place before a tab is asked for, and the tab's
// content before the caller searches it.
void openSetupTags(TestApp& t)
{
    t.root().openSettings();
    settle();
    t.app().window().frame()->settings()->showTab("tags");
    settle();
}

// Presses a button, by object name, in the topmost dialog. Plain alerts are closed with
// "dialogButton" and questions are accepted with "dialogConfirm"; a dialog must already be open.
void answer(TestApp& t, const char* button)
{
    QWidget* dialog = topDialog(t.host());
    QVERIFY(dialog);
    click(visibleButton(dialog, QString::fromLatin1(button)));
}

// The row of the manager (or playbook list) that shows `name`.
QWidget* rowOf(TestApp& t, const QString& rowName, const QString& labelName, const QString& name)
{
    for (QWidget* row : t.host()->findChildren<QWidget*>(rowName)) {
        auto* label = row->findChild<QLabel*>(labelName);
        // Hidden rows are passed over, so a null result means "not on show", even if such a widget
        // still exists. Tests rely on that both to find a row and to prove that one has gone.
        if (row->isVisible() && label && label->text() == name) {
            return row;
        }
    }
    return nullptr;
}

QWidget* managerRow(TestApp& t, const QString& name)
{
    return rowOf(t, QStringLiteral("managerRow"), QStringLiteral("managerRowName"), name);
}

} // namespace

// Qt Test runs each private slot as a test of its own. Every slot builds its own TestApp and
// journal, so none depends on what another left behind or on their order.
class TradingPlanTest : public QObject
{
    Q_OBJECT

private slots:
    void fieldsAreStoredOnEachKeystroke()
    {
        TestApp t;
        t.start({}, planJournal(t.clock.now(), {"Liquidity Sweep"}), true);
        // Time moves on after the journal is made, so the updatedAt check below can match only a
        // stamp written by the edits, not one left from the start.
        t.clock.advance(std::chrono::minutes(5));
        t.root().setScreen(Screen::Plans);
        settle();
        QWidget* page = t.app().window().frame()->screenWidget(Screen::Plans);
        auto* maxRisk = visibleChild<QLineEdit>(page, QStringLiteral("planMaxRiskInput"));
        QCOMPARE(maxRisk->text(), QStringLiteral("1"));

        typeInto(visibleChild<QLineEdit>(page, QStringLiteral("planNameInput")), QStringLiteral("Morning Plan"));
        QCOMPARE(plan(t).name, "Morning Plan");
        typeInto(visibleChild<QLineEdit>(page, QStringLiteral("planMinRRInput")), QStringLiteral("2.75"));
        QCOMPARE(plan(t).minRiskRewardRatio, 2.75);
        // "0." is what the box holds halfway through typing 0.5. It reads as 0, so 0 is stored,
        // but rewriting the box as "0" would lose the dot and the next key would give "05".
        typeInto(maxRisk, QStringLiteral("0."));
        QCOMPARE(plan(t).maxRiskPerTradePct, 0.0);
        QCOMPARE(maxRisk->text(), QStringLiteral("0.")); // what was typed stays while it reads the same
        typeInto(maxRisk, QStringLiteral("0.5"));
        QCOMPARE(plan(t).maxRiskPerTradePct, 0.5);
        QCOMPARE(plan(t).updatedAt, toIso(t.clock.now()));

        // An emptied box stores 0, and the Log Trade form then asks for the plan's risk.
        typeInto(maxRisk, QString());
        // The box must stay blank although the stored value is 0; putting "0" back would stop the
        // trader from clearing it.
        QCOMPARE(maxRisk->text(), QString());
        QCOMPARE(plan(t).maxRiskPerTradePct, 0.0);
        t.root().setScreen(Screen::New);
        settle();
        QWidget* form = t.app().window().frame()->screenWidget(Screen::New);
        QWidget* tile = visibleWidget(form, QStringLiteral("tilePlanMaxRisk"));
        QVERIFY(tile);
        // All label texts are gathered so that the check doesn't depend on which label holds the
        // hint, and a failure prints what the tile did show.
        QStringList texts;
        for (QLabel* label : tile->findChildren<QLabel*>()) {
            texts << label->text();
        }
        QVERIFY2(texts.contains(QStringLiteral("Set in Trading Plan")), qPrintable(texts.join(u'|')));
    }

    void allowedSetupsAddAndRemove()
    {
        TestApp t;
        t.start({}, planJournal(t.clock.now(), {"Liquidity Sweep", "Breakout Retest"}), true);
        t.root().setScreen(Screen::Plans);
        settle();
        QWidget* page = t.app().window().frame()->screenWidget(Screen::Plans);
        auto* box = visibleChild<QLineEdit>(page, QStringLiteral("setupInput"));
        // The journal before the refused add; comparing with it afterwards shows that the
        // duplicate led to no commit at all, not just to an unchanged list.
        const auto before = t.root().journal();

        // Differs from "Breakout Retest" only in case, which is enough to count as a duplicate.
        // The box is emptied all the same.
        typeInto(box, QStringLiteral("breakout retest"));
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(box->text(), QString());
        QCOMPARE(t.root().journal(), before); // nothing added, nothing committed

        // The spaces around the name are dropped, so "Trend" is stored. This time the button is
        // used and not Return, which covers both ways to add.
        typeInto(box, QStringLiteral("  Trend  "));
        click(visibleButton(page, QStringLiteral("addSetupButton")));
        settle();
        QCOMPARE(plan(t).allowedSetups, (Names{"Liquidity Sweep", "Breakout Retest", "Trend"}));
        QCOMPARE(box->text(), QString());
        // Adding here writes no playbook.
        QVERIFY(t.root().journal()->playbooks->empty());

        // Each chip's remove button has the same object name, so the right one is picked by its
        // accessible name, which includes the setup.
        QPushButton* remove = nullptr;
        for (QPushButton* b : page->findChildren<QPushButton*>(QStringLiteral("chipRemove"))) {
            if (b->isVisible() && b->accessibleName() == QStringLiteral("Remove Liquidity Sweep")) {
                remove = b;
            }
        }
        QVERIFY(remove);
        click(remove);
        settle();
        QCOMPARE(plan(t).allowedSetups, (Names{"Breakout Retest", "Trend"}));

        // The last two setups are removed by committing straight to the journal, not through the
        // page. Each pass copies the current journal afresh, or the second commit would bring back
        // the first setup. The empty notice then shows that the page follows changes made
        // elsewhere.
        for (const char* setup : {"Breakout Retest", "Trend"}) {
            Journal next = *t.root().journal();
            next.plans.front().allowedSetups = removeAllowedSetup(next.plans.front().allowedSetups, setup);
            QVERIFY(t.root().commit(std::move(next)));
        }
        settle();
        QVERIFY(visibleChild<QLabel>(page, QStringLiteral("noSetups")));
    }

    void editorRefusalsAndAPlaybookCreated()
    {
        TestApp t;
        // The existing playbook is there for the duplicate-name refusal; it also makes the
        // expected count 1 after each refused save.
        t.start({}, planJournal(t.clock.now(), {"Liquidity Sweep"}, {playbook("pb_sweep", "Liquidity Sweep")}), true);
        openSetupTags(t);
        click(visibleButton(t.host(), QStringLiteral("newPlaybook")));
        QWidget* editor = visibleWidget(t.host(), QStringLiteral("playbookEditor"));
        QVERIFY(editor);
        QCOMPARE(visibleChild<QLabel>(editor, QStringLiteral("playbookEditorTitle"))->text(),
                 QStringLiteral("New Playbook"));
        QVERIFY(!visibleChild<QLabel>(editor, QStringLiteral("playbookRenameNote")));

        struct Refusal {
            QString name;
            QString minimumRR;
            QString title;
        };
        // Each row is built to trigger one refusal. "Trend" is still free, so only the minimum of
        // 0 is wrong; "liquidity sweep" clashes with the existing name although the case differs,
        // and its blank minimum keeps the R:R refusal out of the way.
        for (const Refusal& r : {Refusal{QString(), QString(), QStringLiteral("Name required")},
                                 Refusal{QStringLiteral("Trend"), QStringLiteral("0"),
                                         QStringLiteral("Invalid minimum R:R")},
                                 Refusal{QStringLiteral("liquidity sweep"), QString(),
                                         QStringLiteral("Name already used")}}) {
            typeInto(visibleChild<QLineEdit>(editor, QStringLiteral("playbookName")), r.name);
            typeInto(visibleChild<QLineEdit>(editor, QStringLiteral("playbookMinimumRR")), r.minimumRR);
            click(visibleButton(editor, QStringLiteral("savePlaybook")));
            QWidget* dialog = topDialog(t.host());
            QCOMPARE(dialogTitle(dialog), r.title);
            QCOMPARE(dialog->property("tone").toString(), QStringLiteral("warning"));
            answer(t, "dialogButton");
            // A refusal leaves the editor open with nothing saved, so the next row can type over
            // the same fields.
            QVERIFY(editor->isVisible());
            QCOMPARE(t.root().journal()->playbooks->size(), std::size_t(1));
        }

        // The input is untidy on purpose: the name is trimmed, "es, nq" becomes ES and NQ, and the
        // blank checklist line is dropped, leaving two items. The sessions are clicked with New
        // York PM first, and the saved list keeps that click order.
        typeInto(visibleChild<QLineEdit>(editor, QStringLiteral("playbookName")), QStringLiteral(" Trend "));
        typeInto(visibleChild<QLineEdit>(editor, QStringLiteral("playbookMinimumRR")), QStringLiteral("2.5"));
        typeInto(visibleChild<QLineEdit>(editor, QStringLiteral("playbookSymbols")), QStringLiteral("es, nq"));
        click(visibleButton(editor, QStringLiteral("playbookSession_NEW_YORK_PM")));
        click(visibleButton(editor, QStringLiteral("playbookSession_LONDON")));
        typeInto(visibleChild<QPlainTextEdit>(editor, QStringLiteral("playbookChecklist")),
                 QStringLiteral("HTF aligned\n\nLevel marked"));
        click(visibleButton(editor, QStringLiteral("savePlaybook")));
        settle();
        QVERIFY(!editor->isVisible());
        QCOMPARE(toastText(t.host()), QStringLiteral("Playbook created."));
        // This refers into the journal as it is now, so it is read before the next click commits
        // another one.
        const Playbook& saved = t.root().journal()->playbooks->back();
        QCOMPARE(saved.name, "Trend");
        QCOMPARE(saved.allowedSymbols, (Names{"ES", "NQ"}));
        QCOMPARE(saved.preferredSessions, (Names{"NEW_YORK_PM", "LONDON"}));
        QCOMPARE(saved.checklistItems, (Names{"HTF aligned", "Level marked"}));
        QCOMPARE(saved.minimumRR, std::optional<double>(2.5));
        // Saving a new playbook also adds its name to the plan's allowed setups, at the end. The
        // quick add on the Trading Plan page doesn't work the other way round: it writes no
        // playbook.
        QCOMPARE(plan(t).allowedSetups, (Names{"Liquidity Sweep", "Trend"}));

        // The list: active by name, "Retired (1)" once one is retired, then retired ones after.
        QWidget* row = rowOf(t, QStringLiteral("playbookRow"), QStringLiteral("playbookRowName"), QStringLiteral("Trend"));
        QVERIFY(row);
        QCOMPARE(row->findChild<QLabel*>(QStringLiteral("playbookRowSummary"))->text(),
                 QStringLiteral("0 trades · min 2.5R:R · 2 checklist"));
        // Retiring takes the setup out of the plan and the row out of the list in one step. The
        // playbook itself is kept, which is why the toggle can count it and bring it back.
        click(visibleButton(row, QStringLiteral("retirePlaybook")));
        settle();
        QCOMPARE(toastText(t.host()), QStringLiteral("\"Trend\" retired. Historical trades keep their records."));
        QCOMPARE(plan(t).allowedSetups, Names{"Liquidity Sweep"});
        QVERIFY(!rowOf(t, QStringLiteral("playbookRow"), QStringLiteral("playbookRowName"), QStringLiteral("Trend")));
        QPushButton* toggle = visibleButton(t.host(), QStringLiteral("retiredPlaybooksToggle"));
        QCOMPARE(toggle->text(), QStringLiteral("Retired (1)"));
        click(toggle);
        QCOMPARE(toggle->text(), QStringLiteral("Hide retired"));
        // The row is looked up again, as the earlier pointer was found before the list changed.
        row = rowOf(t, QStringLiteral("playbookRow"), QStringLiteral("playbookRowName"), QStringLiteral("Trend"));
        QVERIFY(row);
        click(visibleButton(row, QStringLiteral("unretirePlaybook")));
        settle();
        QCOMPARE(toastText(t.host()), QStringLiteral("\"Trend\" is active again."));
        // Reactivating puts the name back in the plan, again at the end.
        QCOMPARE(plan(t).allowedSetups, (Names{"Liquidity Sweep", "Trend"}));

        // Renaming in the editor takes the old name out of the plan and puts the new one at the end.
        row = rowOf(t, QStringLiteral("playbookRow"), QStringLiteral("playbookRowName"),
                    QStringLiteral("Liquidity Sweep"));
        // The editor widget found at the start is used again here: saving hides it, and editing
        // shows the same one with another title and the rename note.
        click(visibleButton(row, QStringLiteral("editPlaybook")));
        QCOMPARE(visibleChild<QLabel>(editor, QStringLiteral("playbookEditorTitle"))->text(),
                 QStringLiteral("Edit Playbook"));
        QVERIFY(visibleChild<QLabel>(editor, QStringLiteral("playbookRenameNote")));
        typeInto(visibleChild<QLineEdit>(editor, QStringLiteral("playbookName")), QStringLiteral("Sweep"));
        click(visibleButton(editor, QStringLiteral("savePlaybook")));
        settle();
        QCOMPARE(toastText(t.host()), QStringLiteral("Playbook updated."));
        // {"Liquidity Sweep", "Trend"} loses its first name and gains "Sweep" at the end. A rename
        // in the manager behaves differently and keeps the setup's place in the list.
        QCOMPARE(plan(t).allowedSetups, (Names{"Trend", "Sweep"}));
    }

    void aPlaybookWrittenInSettingsChangesTheLogTradeFormAtOnce()
    {
        TestApp t;
        t.start({}, planJournal(t.clock.now(), {"Liquidity Sweep"}), true);
        t.root().setScreen(Screen::New);
        settle();
        QWidget* form = t.app().window().frame()->screenWidget(Screen::New);
        // NQ is chosen so that the first version of the playbook, which allows only ES, doesn't
        // fit this trade. The plan has one setup, so there is a single chip to pick.
        typeInto(visibleChild<QLineEdit>(form, QStringLiteral("symbolInput")), QStringLiteral("NQ"));
        QPushButton* chip = visibleButton(form, QStringLiteral("setupChip"));
        QVERIFY(chip);
        click(chip);
        settle();
        // A setup can be allowed by the plan and still have no playbook; the form then shows a
        // notice in place of the playbook box.
        QVERIFY(visibleWidget(form, QStringLiteral("noPlaybook")));
        QVERIFY(!visibleWidget(form, QStringLiteral("playbookBox")));

        // The form isn't left or reopened from here on. Its pointer stays in use below, so every
        // change seen in it comes from the saves made in the settings panel.
        openSetupTags(t);
        click(visibleButton(t.host(), QStringLiteral("newPlaybook")));
        QWidget* editor = visibleWidget(t.host(), QStringLiteral("playbookEditor"));
        typeInto(visibleChild<QLineEdit>(editor, QStringLiteral("playbookName")), QStringLiteral("Liquidity Sweep"));
        typeInto(visibleChild<QLineEdit>(editor, QStringLiteral("playbookSymbols")), QStringLiteral("es"));
        typeInto(visibleChild<QPlainTextEdit>(editor, QStringLiteral("playbookChecklist")),
                 QStringLiteral("Level marked\nRisk sized"));
        click(visibleButton(editor, QStringLiteral("savePlaybook")));
        settle();

        // Under the panel the form already checks the trade against the new playbook.
        QVERIFY(visibleWidget(form, QStringLiteral("playbookBox")));
        QVERIFY(!visibleWidget(form, QStringLiteral("noPlaybook")));
        // Only visible boxes are counted, so leftover hidden ones can't affect the result. The
        // order must match the checklist as it was typed.
        QStringList items;
        for (QCheckBox* box : form->findChildren<QCheckBox*>(QStringLiteral("setupChecklistItem"))) {
            if (box->isVisible()) {
                items << box->text();
            }
        }
        QCOMPARE(items, (QStringList{QStringLiteral("Level marked"), QStringLiteral("Risk sized")}));
        QCOMPARE(visibleChild<QLabel>(form, QStringLiteral("setupFitBadge"))->text(), QStringLiteral("Needs review"));

        // Allowing NQ too makes it a good fit, again at once.
        QWidget* row = rowOf(t, QStringLiteral("playbookRow"), QStringLiteral("playbookRowName"),
                             QStringLiteral("Liquidity Sweep"));
        click(visibleButton(row, QStringLiteral("editPlaybook")));
        typeInto(visibleChild<QLineEdit>(editor, QStringLiteral("playbookSymbols")), QStringLiteral("es, nq"));
        click(visibleButton(editor, QStringLiteral("savePlaybook")));
        settle();
        // No checklist box has been ticked, so the allowed symbols alone turned the badge from
        // "Needs review" to "Good fit".
        QCOMPARE(visibleChild<QLabel>(form, QStringLiteral("setupFitBadge"))->text(), QStringLiteral("Good fit"));
    }

    void managerRenameUpdatesTradesAndPlan()
    {
        TestApp t;
        // Two trades use "A" and one uses "Other", so a count of 2 shows that the manager counts
        // by setup and not over the whole journal.
        t.start({},
                planJournal(t.clock.now(), {"A", "Other"}, {playbook("pb_a", "A")},
                            {tradeWithSetup("trade_1", "A"), tradeWithSetup("trade_2", "A"),
                             tradeWithSetup("trade_3", "Other")}),
                true);
        openSetupTags(t);
        QWidget* row = managerRow(t, QStringLiteral("A"));
        QVERIFY(row);
        QCOMPARE(row->findChild<QLabel*>(QStringLiteral("managerRowCount"))->text(), QStringLiteral("2 trades"));
        click(visibleButton(row, QStringLiteral("managerRename")));
        // Looked up again after the click, so that the name box and its note are searched for in
        // the row now on show.
        row = managerRow(t, QStringLiteral("A"));
        auto* box = visibleChild<QLineEdit>(row, QStringLiteral("managerNewName"));
        QCOMPARE(box->text(), QStringLiteral("A"));
        QCOMPARE(visibleChild<QLabel>(row, QStringLiteral("managerActionNote"))->text(),
                 QStringLiteral("This will update 2 trades. A backup is saved first."));

        // The same name closes the action; an empty one is refused.
        click(visibleButton(row, QStringLiteral("managerApply")));
        QVERIFY(!visibleWidget(t.host(), QStringLiteral("managerAction")));
        click(visibleButton(managerRow(t, QStringLiteral("A")), QStringLiteral("managerRename")));
        // Two spaces count as an empty name, so the text is trimmed before it is checked.
        typeInto(visibleChild<QLineEdit>(t.host(), QStringLiteral("managerNewName")), QStringLiteral("  "));
        click(visibleButton(t.host(), QStringLiteral("managerApply")));
        QCOMPARE(dialogTitle(topDialog(t.host())), QStringLiteral("Name required"));
        answer(t, "dialogButton");

        // Counted just before the real rename, after the closed and refused attempts, so the later
        // difference of one belongs to this rename alone: one backup, not one per trade.
        const std::size_t backupsBefore = t.app().store().listBackups().size();
        typeInto(visibleChild<QLineEdit>(t.host(), QStringLiteral("managerNewName")), QStringLiteral("B"));
        click(visibleButton(t.host(), QStringLiteral("managerApply")));
        QWidget* question = topDialog(t.host());
        QCOMPARE(dialogTitle(question), QStringLiteral("Rename \"A\" to \"B\"?"));
        QCOMPARE(dialogMessage(question), QStringLiteral("This will update 2 trades. Trade IDs, dates, P&L, and rule "
                                                         "results are not changed. A safety backup is saved first."));
        answer(t, "dialogConfirm");
        settle();
        QCOMPARE(toastText(t.host()), QStringLiteral("Updated 2 trades."));
        // Taken after the commit has settled, so it refers to the renamed journal.
        const Journal& j = *t.root().journal();
        QCOMPARE(j.trades[0]->setup, "B");
        QCOMPARE(j.trades[1]->setup, "B");
        QCOMPARE(j.trades[0]->id, "trade_1");
        // The new name takes the old one's place: {"A", "Other"} becomes {"B", "Other"}. Trades,
        // plan and playbook must change together, or the trades would point to a setup that the
        // plan doesn't list.
        QCOMPARE(plan(t).allowedSetups, (Names{"B", "Other"}));
        QCOMPARE(j.playbooks->front().name, "B");
        QCOMPARE(t.app().store().listBackups().size(), backupsBefore + 1);
        QVERIFY(managerRow(t, QStringLiteral("B")));
        QVERIFY(!managerRow(t, QStringLiteral("A")));
    }

    void managerMergeRetiresTheSecondPlaybook()
    {
        TestApp t;
        t.start({},
                planJournal(t.clock.now(), {"A", "B"}, {playbook("pb_a", "A"), playbook("pb_b", "B")},
                            {tradeWithSetup("trade_1", "A", {"Late"}), tradeWithSetup("trade_2", "B", {"FOMO"})}),
                true);
        openSetupTags(t);
        click(visibleButton(managerRow(t, QStringLiteral("A")), QStringLiteral("managerMerge")));
        auto* into = visibleChild<QComboBox>(t.host(), QStringLiteral("managerMergeInto"));
        QCOMPARE(into->itemText(0), QStringLiteral("Merge into..."));
        // The two entries are the prompt and "B"; the setup being merged isn't offered as its own
        // target.
        QCOMPARE(into->count(), 2);
        into->setCurrentIndex(into->findText(QStringLiteral("B")));
        click(visibleButton(t.host(), QStringLiteral("managerApply")));
        QCOMPARE(dialogTitle(topDialog(t.host())), QStringLiteral("Merge \"A\" into \"B\"?"));
        QCOMPARE(visibleButton(topDialog(t.host()), QStringLiteral("dialogConfirm"))->text(), QStringLiteral("Merge"));
        answer(t, "dialogConfirm");
        settle();
        const Journal& j = *t.root().journal();
        // The trade moves to "B", while A's playbook keeps its name and is only retired, so its
        // rules are not lost. The plan already had "B", so it ends with that one entry and no
        // duplicate.
        QCOMPARE(j.trades[0]->setup, "B");
        QCOMPARE(j.playbooks->at(0).status, "retired");
        QCOMPARE(j.playbooks->at(0).name, "A");
        QCOMPARE(j.playbooks->at(1).status, "active");
        QCOMPARE(plan(t).allowedSetups, Names{"B"});
        QCOMPARE(toastText(t.host()), QStringLiteral("Updated 1 trade."));

        // Mistake tags: their own tab, no Retire.
        click(visibleButton(t.host(), QStringLiteral("managerTagsTab")));
        QWidget* late = managerRow(t, QStringLiteral("Late"));
        QVERIFY(late);
        QVERIFY(!visibleButton(late, QStringLiteral("managerRetire")));
        click(visibleButton(late, QStringLiteral("managerRename")));
        // "FOMO" is already used by the other trade, so this rename joins two existing tags. It
        // asks for confirmation like a setup change.
        typeInto(visibleChild<QLineEdit>(t.host(), QStringLiteral("managerNewName")), QStringLiteral("FOMO"));
        click(visibleButton(t.host(), QStringLiteral("managerApply")));
        answer(t, "dialogConfirm");
        settle();
        QCOMPARE(t.root().journal()->trades[0]->mistakeTags, Names{"FOMO"});
    }

    void managerRetireAndItsRefusal()
    {
        TestApp t;
        // "Old Setup" appears on a trade but in neither the plan nor a playbook. The manager still
        // lists it, which lets the refusal be reached from its row.
        t.start({},
                planJournal(t.clock.now(), {"A"}, {playbook("pb_a", "A")},
                            {tradeWithSetup("trade_1", "Old Setup"), tradeWithSetup("trade_2", "A")}),
                true);
        openSetupTags(t);
        const auto before = t.root().journal();
        click(visibleButton(managerRow(t, QStringLiteral("Old Setup")), QStringLiteral("managerRetire")));
        QWidget* alert = topDialog(t.host());
        QCOMPARE(dialogTitle(alert), QStringLiteral("Not in your plan"));
        QCOMPARE(dialogMessage(alert),
                 QStringLiteral("\"Old Setup\" only exists on historical trades and is not in any plan's setup list, "
                                "so there is nothing to retire. Historical trades always keep their records."));
        QCOMPARE(alert->property("tone").toString(), QStringLiteral("warning"));
        answer(t, "dialogButton");
        // The refusal is only an alert: closing it leaves the same journal in place.
        QCOMPARE(t.root().journal(), before);

        click(visibleButton(managerRow(t, QStringLiteral("A")), QStringLiteral("managerRetire")));
        QCOMPARE(dialogTitle(topDialog(t.host())), QStringLiteral("Retire \"A\"?"));
        answer(t, "dialogConfirm");
        settle();
        QCOMPARE(toastText(t.host()), QStringLiteral("\"A\" retired from plan setup lists."));
        // Retiring empties the plan's list and retires the matching playbook, but the trade keeps
        // its setup "A", so past records still read as they were logged.
        QVERIFY(plan(t).allowedSetups.empty());
        QCOMPARE(t.root().journal()->playbooks->front().status, "retired");
        QCOMPARE(t.root().journal()->trades[1]->setup, "A");
    }

    void aBackupThatCannotBeWrittenChangesNothing()
    {
        TestApp t;
        t.start({}, planJournal(t.clock.now(), {"A"}, {}, {tradeWithSetup("trade_1", "A")}), true);
        // Storage must be working at the start, so that the failure further down comes from the
        // blocked folder and not from a store that was never active.
        QCOMPARE(t.app().store().status().status, StorageStatus::Active);
        // The backups folder cannot take a file: a plain file stands where it was.
        const std::filesystem::path folder =
            std::filesystem::path(t.home.path().toStdString()) / "data" / "Quellmark" / "backups";
        // Checked before anything is deleted: if the path were wrong, the file put there would
        // block nothing and the test would prove nothing.
        QVERIFY(std::filesystem::is_directory(folder));
        std::filesystem::remove_all(folder);
        // Opening for writing creates an empty file under the folder's name. While it stands
        // there, the folder can't be created again and no backup can be written inside it.
        QFile blocker(QString::fromStdString(folder.string()));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        openSetupTags(t);
        const auto before = t.root().journal();
        click(visibleButton(managerRow(t, QStringLiteral("A")), QStringLiteral("managerRename")));
        typeInto(visibleChild<QLineEdit>(t.host(), QStringLiteral("managerNewName")), QStringLiteral("B"));
        click(visibleButton(t.host(), QStringLiteral("managerApply")));
        // The question is accepted as usual; the failure shows only afterwards, when the backup is
        // attempted ahead of the change.
        answer(t, "dialogConfirm");
        settle();
        QWidget* alert = topDialog(t.host());
        QCOMPARE(dialogTitle(alert), QStringLiteral("Backup failed"));
        QCOMPARE(dialogMessage(alert),
                 QStringLiteral("A safety backup could not be created, so no changes were made. Check that Quellmark "
                                "can write to its data folder, then try again."));
        QCOMPARE(alert->property("tone").toString(), QStringLiteral("destructive"));
        // The backup is a condition for the rename, not an extra: without it the journal stays as
        // it was, and no success toast appears next to the alert.
        QCOMPARE(t.root().journal(), before);
        QCOMPARE(toastText(t.host()), QString());
    }
};

// Supplies main() with the Qt application that widget tests need. The class is declared in this
// .cpp, so the moc output has to be included below it for its signals and slots to link.
QTEST_MAIN(TradingPlanTest)
#include "test_trading_plan.moc"
