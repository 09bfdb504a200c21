// Every screen and dialog laid out at the smallest window (980 x 720) and at the first one
// (1280 x 820): no page scrolls sideways and no control is cut at its right edge. A failure names
// the place and the widget.

#include "app/app_root.h"
#include "app/main_window.h"
#include "app/screen_api/navigation.h"
#include "app/ui/dialogs.h"
#include "journal_generator.h"
#include "model/journal_ops.h"
#include "screens/import/import_wizard.h"
#include "ui/support/test_app.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QFile>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>

using namespace qm;
using namespace qm::test;

namespace {

// Builds the name a failure shows for a widget: class, object name, the first 40 characters of a
// label's or button's text, then the nearest named ancestor. A button named "save" inside
// "tradeForm" reads like QPushButton#save "Save" in tradeForm.
QString describe(const QWidget* w)
{
    QString text = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty()) {
        text += QLatin1Char('#') + w->objectName();
    }
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        text += QStringLiteral(" \"%1\"").arg(label->text().left(40));
    } else if (const auto* button = qobject_cast<const QPushButton*>(w)) {
        text += QStringLiteral(" \"%1\"").arg(button->text().left(40));
    }
    // The loop stops before the top-level widget, whose name would not narrow anything down. Names
    // starting with "qt_" are Qt's own internals, such as a scroll area's viewport, so the search
    // goes past them to a name this program gave.
    for (const QWidget* p = w->parentWidget(); p && p->parentWidget(); p = p->parentWidget()) {
        if (!p->objectName().isEmpty() && !p->objectName().startsWith(QLatin1String("qt_"))) {
            text += QStringLiteral(" in ") + p->objectName();
            break;
        }
    }
    return text;
}

// Parts whose insides belong to Qt or scroll on purpose: table cells, text areas, a drop-down's
// own line.
bool insideOwnScroller(const QWidget* w)
{
    // Starts at the parent, so a table or text box is itself still checked against its place; only
    // what lies inside it is left out.
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        if (qobject_cast<const QAbstractItemView*>(p) || qobject_cast<const QComboBox*>(p) ||
            qobject_cast<const QPlainTextEdit*>(p) || qobject_cast<const QTextEdit*>(p)) {
            return true;
        }
    }
    return false;
}

// True when the widget is the visible pane of a scroll area. Null is accepted and gives false, as
// does a widget with no parent.
bool isViewport(const QWidget* w)
{
    const auto* area = w ? qobject_cast<const QAbstractScrollArea*>(w->parentWidget()) : nullptr;
    return area && area->viewport() == w;
}

// The widest things inside a page that is too wide, to find what holds it open.
QString widestInside(const QWidget* page, int room)
{
    QStringList found;
    for (const QWidget* w : page->findChildren<QWidget*>()) {
        // Size hints are compared, not current widths: a wide page stretches its children, so
        // their widths would not show which of them needs the space.
        if (w->isVisible() && !insideOwnScroller(w) && w->minimumSizeHint().width() > room &&
            !w->objectName().startsWith(QLatin1String("qt_"))) {
            // A container asks for at least what its contents ask for, so a whole chain of
            // ancestors would qualify. Only the innermost widget of such a chain is listed, the
            // one with no visible direct child that is also too wide.
            bool childToo = false;
            for (const QWidget* c : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                childToo = childToo || (c->isVisible() && c->minimumSizeHint().width() > room);
            }
            if (!childToo) {
                found << describe(w) + QStringLiteral(" needs %1").arg(w->minimumSizeHint().width());
            }
        }
    }
    return found.join(QStringLiteral("; "));
}

// Sideways scrolling pages and widgets that do not fit their place, under `root`.
QStringList problemsUnder(QWidget* root)
{
    // Tests every visible descendant against its direct parent only. An overflow is thus reported
    // at the level where it happens, and the widgets nested inside it add nothing unless they
    // overflow their own parents too.
    QStringList problems;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        // A child that is a window of its own is placed on the desktop, not inside its parent, so
        // its geometry can't be compared with the parent's.
        if (!w->isVisible() || w->isWindow() || insideOwnScroller(w) || qobject_cast<QScrollBar*>(w)) {
            continue;
        }
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w); area && !qobject_cast<QAbstractItemView*>(w) &&
                                                              !qobject_cast<QPlainTextEdit*>(w) &&
                                                              !qobject_cast<QTextEdit*>(w)) {
            // A scroll bar's maximum is the distance the content can move, so any value above 0
            // means content wider than the view.
            if (area->horizontalScrollBar()->maximum() > 0) {
                problems << QStringLiteral("scrolls sideways by %1 px: %2")
                                .arg(area->horizontalScrollBar()->maximum())
                                .arg(describe(w));
            }
        }
        const QWidget* parent = w->parentWidget();
        if (!parent) {
            continue;
        }
        // A scroll area's page may be larger than its view and moves to negative positions when
        // scrolled, so the edge test further down does not apply to it. Only its width is compared
        // here.
        if (isViewport(parent)) {
            // The page itself: wider than its view is cut when the view does not scroll sideways.
            if (w->width() > parent->width()) {
                // The search for the culprit uses a limit 64 px below the view's width, so that
                // widgets which fit alone but overflow once margins are added are named too. For a
                // view 700 px wide, everything needing more than 636 px is listed.
                problems << QStringLiteral("page %1 px wider than its view: %2 (held by %3)")
                                .arg(w->width() - parent->width())
                                .arg(describe(w), widestInside(w, parent->width() - 64));
            }
            continue;
        }
        if (isViewport(w)) {
            continue;
        }
        // QRect::right() is the last pixel inside the widget, x + width - 1, hence the -1 on the
        // parent's side. In a parent 300 px wide, a widget at x 200 with width 110 ends at pixel
        // 309; 309 > 299, and the reported excess is 309 - 300 + 1 = 10 px.
        if (w->x() < 0 || w->geometry().right() > parent->width() - 1) {
            problems << QStringLiteral("sticks out of %1 by %2 px: %3")
                            .arg(describe(parent))
                            .arg(std::max(-w->x(), w->geometry().right() - parent->width() + 1))
                            .arg(describe(w));
        }
        // Says only that the widget shows text on unwrapped lines, so its minimum size hint is
        // what the text needs; the cut itself is tested below. Wrapped labels have their own test,
        // and labels with a picture or no text have nothing to cut.
        const bool textCut =
            (qobject_cast<QLabel*>(w) && !static_cast<QLabel*>(w)->wordWrap() &&
             !static_cast<QLabel*>(w)->text().isEmpty() && static_cast<QLabel*>(w)->pixmap().isNull()) ||
            (qobject_cast<QPushButton*>(w) && !static_cast<QPushButton*>(w)->text().isEmpty());
        // One pixel of shortfall is let through for rounding. With a hint of 100, a width of 99
        // passes (99 + 1 < 100 is false) and 98 is reported as cut by 2 px.
        if (textCut && w->width() + 1 < w->minimumSizeHint().width()) {
            problems << QStringLiteral("text cut by %1 px: %2")
                            .arg(w->minimumSizeHint().width() - w->width())
                            .arg(describe(w));
        }
        // Wrapped text given fewer lines than it needs at its width: the last lines are cut.
        if (auto* label = qobject_cast<QLabel*>(w); label && label->wordWrap() && !label->text().isEmpty() &&
                                                   w->height() + 1 < w->heightForWidth(w->width())) {
            problems << QStringLiteral("wrapped text cut by %1 px in height: %2")
                            .arg(w->heightForWidth(w->width()) - w->height())
                            .arg(describe(w));
        }
        // Squeezed from above and below: lines drawn over one another.
        if (textCut && w->height() + 1 < w->minimumSizeHint().height()) {
            problems << QStringLiteral("squeezed by %1 px in height: %2")
                            .arg(w->minimumSizeHint().height() - w->height())
                            .arg(describe(w));
        }
    }
    return problems;
}

// The import wizard's own tables and boxes: none scrolls sideways (the paste box, which shows the
// file's lines unwrapped, aside), and on the upload step what the file was read as is in view.
QStringList wizardProblems(ImportWizard* wizard)
{
    QStringList problems;
    for (QAbstractScrollArea* area : wizard->findChildren<QAbstractScrollArea*>()) {
        // Unlike problemsUnder, this includes item views, so a preview or mapping table whose
        // columns run past its edge counts as a problem.
        if (area->isVisible() && !qobject_cast<QPlainTextEdit*>(area) && area->horizontalScrollBar()->maximum() > 0) {
            problems << QStringLiteral("scrolls sideways by %1 px: %2")
                            .arg(area->horizontalScrollBar()->maximum())
                            .arg(describe(area));
        }
    }
    if (wizard->step() == ImportWizard::Step::Upload) {
        auto* scroll = wizard->findChild<QScrollArea*>();
        // A name that is not found or not visible is passed over, since these widgets depend on
        // what was read.
        for (const char* name : {"importDetected", "importPresetLine", "importUploadContinue"}) {
            auto* w = wizard->findChild<QWidget*>(QString::fromLatin1(name));
            // Maps the widget's bottom edge into the view at its current scroll position. In a
            // view 500 px high, a widget at y 480 with height 30 ends at 510 and is reported.
            // mapTo needs the viewport to be an ancestor of the widget.
            if (scroll && w && w->isVisible() &&
                w->mapTo(scroll->viewport(), QPoint(0, w->height())).y() > scroll->viewport()->height()) {
                problems << QStringLiteral("below the fold: %1").arg(describe(w));
            }
        }
    }
    return problems;
}

QByteArray importFixture(const char* name)
{
    // A file that can't be opened gives an empty array and no failure at this point.
    QFile file(QStringLiteral(QM_TEST_DATA_DIR "/import/") + QString::fromLatin1(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A trades export with wide cells: long symbols, large prices, losses in parentheses, a refused
// row whose notes run long, and more rows than the preview lists.
std::string wideExport()
{
    std::string text = "Trade ID,Symbol,Side,Qty,Entry Price,Exit Price,Open Time,Close Time,P&L,Commission,Notes\n";
    for (int i = 0; i < 30; ++i) {
        // Numbers 10 to 39 keep the IDs at two digits, and their first digit, 1 to 3, makes the
        // day: row 0 gets 03/11/2025 and row 29 gets 03/31/2025. Each date is therefore a real one
        // in March.
        const std::string n = std::to_string(i + 10);
        text += "ID-2025-" + n + (i % 3 == 0 ? ",XAUUSD,Sell,0.25,2755.40,2761.90," : ",MNQH5,Buy,12,21000.25,21010.50,") +
                "03/" + n.substr(0, 1) + "1/2025 09:31:05 AM,03/" + n.substr(0, 1) + "1/2025 11:48:40 AM,$(1,625.00),$14.20," +
                "Faded the opening drive after the second push failed at the prior day's high\n";
    }
    // The row meant to be refused: an entry price of 0, an exit price that is no number, and a
    // time with month 13, day 45 and hour 25.
    text += "ID-2025-99,ESH5,Buy to Open,1,0,abc,13/45/2025 25:00,,,\n";
    return text;
}

// Carries one window size through the places visited and gathers the problems of all of them, so
// that a single run lists everything instead of stopping at the first bad screen. The members are
// filled by position, as in Walk{t, size, {}}, so their order matters.
struct Walk {
    TestApp& t;
    QSize size;
    QStringList problems;

    void check(const QString& where)
    {
        // Layouts that give way take a few rounds of posted layout requests.
        for (int round = 0; round < 4; ++round) {
            settle();
        }
        for (const QString& p : problemsUnder(t.host())) {
            // The place and the problem go in through one arg() call, which replaces both markers
            // in a single pass. Widget text that happens to contain "%4" is then left as it is.
            problems << QStringLiteral("%1x%2 %3: %4").arg(size.width()).arg(size.height()).arg(where, p);
        }
    }
    void click(const QString& name)
    {
        QPushButton* button = visibleButton(t.host(), name);
        // QVERIFY2 returns from this method only. It keeps a null button from being clicked, but
        // the caller carries on with its next line.
        QVERIFY2(button, qPrintable(name));
        // Qualified because this method's own name hides the helper.
        qm::test::click(button);
    }
    // The wizard's step after its worker is done, with its own checks.
    void checkWizard(ImportWizard* wizard, const QString& step)
    {
        // Runs the event loop until the worker finishes or the wait times out. Checking earlier
        // would measure the busy state and not the finished step.
        QTRY_VERIFY(!wizard->busy());
        check(QStringLiteral("Import / ") + step);
        for (const QString& p : wizardProblems(wizard)) {
            problems << QStringLiteral("%1x%2 Import / %3: %4").arg(size.width()).arg(size.height()).arg(step, p);
        }
    }
};

// Every step of the import wizard, on a wide trades export and on a recognised statement of fills.
void walkImportWizard(Walk& walk)
{
    // The wizard must already be open; the caller opens it from the Trades screen.
    auto* wizard = walk.t.app().window().findChild<ImportWizard*>();
    QVERIFY(wizard && wizard->isVisible());
    // Hands over text and file name directly, so no file dialog is needed.
    wizard->processText(wideExport(), std::string("trades.csv"));
    walk.checkWizard(wizard, QStringLiteral("Upload"));
    walk.click(QStringLiteral("importUploadContinue"));
    // Fills are picked only to measure that choice's layout; the walk then switches to closed
    // trades, which is what the export holds.
    walk.click(QStringLiteral("importTypeFills"));
    walk.checkWizard(wizard, QStringLiteral("Type (fills)"));
    walk.click(QStringLiteral("importTypeClosed"));
    walk.click(QStringLiteral("importTypeContinue"));
    walk.checkWizard(wizard, QStringLiteral("Map"));
    walk.click(QStringLiteral("importPreview"));
    walk.checkWizard(wizard, QStringLiteral("Preview"));
    walk.click(QStringLiteral("importValid"));
    walk.checkWizard(wizard, QStringLiteral("Done"));

    // Reuses the same wizard for a second import, so a layout left over from the first one would
    // show up as well.
    walk.click(QStringLiteral("importMore"));
    const QByteArray statement = importFixture("ibkr_activity_statement.csv");
    wizard->processText(statement.toStdString(), std::string("U1234567_20250128.csv"));
    walk.checkWizard(wizard, QStringLiteral("Upload (recognised)"));
    // Makes sure the statement was recognised; otherwise the steps below would be measured in the
    // ordinary layout under the wrong label.
    QVERIFY(wizard->preset());
    walk.click(QStringLiteral("importUploadContinue"));
    // No type is clicked on this pass, unlike the first.
    walk.click(QStringLiteral("importTypeContinue"));
    walk.checkWizard(wizard, QStringLiteral("Map (fills)"));
    walk.click(QStringLiteral("importPreview"));
    walk.checkWizard(wizard, QStringLiteral("Preview (fills)"));
    // Closed so that it does not stay over the screens visited next.
    wizard->close();
    settle();
}

// A small journal with awkward content: five more accounts with long names for the switcher, a
// large loss, a large gain and one trade still open with a long note.
Journal walkJournal(Instant now)
{
    Journal journal = setUpJournal(now);
    for (int i = 0; i < 5; ++i) {
        Account extra = journal.account;
        extra.id = "acct_00000000-0000-4000-8000-00000000000" + std::to_string(i);
        extra.name = "Funded Challenge Account Number " + std::to_string(i + 1);
        extra.accountType = AccountType::PropChallenge;
        journal.accounts.push_back(extra);
    }
    // Copied out first, because the calls below move the journal while their other arguments are
    // still being built, and the order of that is not fixed.
    const std::string account = journal.activeAccountId;
    journal = withTrade(std::move(journal), closedTrade("trade_00000000-0000-4000-8000-0000000000a1", account,
                                                        -4000.25, now - std::chrono::hours(30), -8));
    journal = withTrade(std::move(journal), closedTrade("trade_00000000-0000-4000-8000-0000000000a2", account,
                                                        23456.75, now - std::chrono::hours(5), 12.5));
    TradePtr open = closedTrade("trade_00000000-0000-4000-8000-0000000000a3", account, 0, now);
    // Trades are shared as const, so the open one is made by copying a closed trade and clearing
    // what only a closed trade has: exit price, closing time, result and R multiple.
    Trade active = *open;
    active.exitPrice.reset();
    active.closedAt.reset();
    active.pnl.reset();
    active.rMultiple.reset();
    active.notes = "Held through the open; the plan said to scale out at the first target, which I did not.";
    journal = withTrade(std::move(journal), std::make_shared<const Trade>(std::move(active)));
    return syncActiveAccount(std::move(journal), now);
}

// Every problem on a line of its own (a failure message alone would be cut short).
void report(const QStringList& problems)
{
    // Call this last in a test: it holds the check that turns the gathered problems into a
    // failure.
    for (const QString& problem : problems) {
        qWarning().noquote() << problem;
    }
    QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("%1 layout problems").arg(problems.size())));
}

} // namespace

// Each test runs once per window size and builds its own TestApp, so nothing opened or changed at
// one size reaches the next. New places belong in the walk of the first test; the others cover
// journals that it does not use.
class LayoutFit : public QObject
{
    Q_OBJECT

private slots:
    void everyScreenAndDialogFits_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("980x720") << QSize(980, 720);
        QTest::newRow("1280x820") << QSize(1280, 820);
    }

    void everyScreenAndDialogFits()
    {
        QFETCH(QSize, size);
        TestApp t;
        t.start({}, walkJournal(t.clock.now()), true);
        t.app().window().resize(size);
        Walk walk{t, size, {}};
        AppRoot& root = t.root();

        for (Screen screen : kScreens) {
            root.setScreen(screen);
            // The key's length is passed along, so the conversion does not depend on a terminating
            // zero.
            walk.check(QString::fromUtf8(screenKey(screen).data(), qsizetype(screenKey(screen).size())));
        }
        root.setScreen(Screen::Trades);
        settle();
        // The tabs share one object name and are gathered once, before the first click, so they
        // have to outlive a change of tab.
        for (QPushButton* tab : t.host()->findChildren<QPushButton*>(QStringLiteral("tradeLogTab"))) {
            qm::test::click(tab);
            walk.check(QStringLiteral("Trade Log / ") + tab->text());
        }
        walk.click(QStringLiteral("tradeLogImport"));
        walk.check(QStringLiteral("Trade Log / Import Trades"));
        walkImportWizard(walk);

        root.setScreen(Screen::Account);
        settle();
        walk.click(QStringLiteral("newAccountButton"));
        walk.check(QStringLiteral("My Account / New trading account"));
        walk.click(QStringLiteral("newAccountCancel"));

        root.setAccountSwitcherOpen(true);
        walk.check(QStringLiteral("account switcher"));
        // Each overlay is closed before the next place, or its problems would be reported again
        // under another name.
        root.setAccountSwitcherOpen(false);

        for (const TradePtr& trade : t.root().journal()->trades) {
            root.selectTrade(trade);
            // The ID's tail tells the trades apart: for trade_00000000-0000-4000-8000-0000000000a1
            // it is 00000000a1. substr throws if an ID is shorter than 32 characters.
            const QString where = QStringLiteral("trade detail ") + QString::fromStdString(trade->id.substr(32));
            walk.check(where);
            walk.click(QStringLiteral("tradeDetailEdit"));
            walk.check(where + QStringLiteral(" / Edit"));
            // Leaves straight from the edit form, so nothing is saved and the next trade starts
            // from its plain detail view.
            root.clearSelectedTrade();
            settle();
        }

        root.openSettings();
        settle();
        for (QPushButton* tab : t.host()->findChildren<QPushButton*>()) {
            // Settings tabs each have their own name behind a common prefix, so they can't be
            // fetched by one name as the trade log's tabs are.
            if (tab->objectName().startsWith(QLatin1String("settingsTab_")) && tab->isVisible()) {
                qm::test::click(tab);
                walk.check(QStringLiteral("Settings / ") + tab->text());
            }
        }
        root.closeSettings();

        root.openReviewPrompt();
        walk.check(QStringLiteral("review prompt"));
        root.closeReviewPrompt();

        // Comes last because nothing closes this dialog again; a place added after it would be
        // measured with the dialog still open. The answer is ignored.
        t.app().window().dialogs().confirm(
            {QStringLiteral("Delete this trade?"),
             QStringLiteral("This removes the trade from your journal. A backup of the journal is kept."),
             QStringLiteral("Delete"), QStringLiteral("Cancel"), ui::DialogTone::Destructive},
            [](bool) {});
        walk.check(QStringLiteral("confirm dialog"));

        report(walk.problems);
    }

    // A journal in use for years: long names, every dashboard card filled, a tripped guard.
    void generatedJournalFits_data() { everyScreenAndDialogFits_data(); }

    void generatedJournalFits()
    {
        QFETCH(QSize, size);
        TestApp t;
        // The newest trade is dated by the clock of the same TestApp that will show the journal,
        // so TestApp has to exist first.
        Journal journal = bench::generateJournal({.trades = 2000, .newest = t.clock.now()});
        BehaviorRules rules;
        rules.cooldownAfterLoss = CooldownAfterLossRule{true, "block", 30.0, {}};
        // The rules must be on the account before syncActiveAccount takes the journal below.
        journal.account.behaviorRules = rules;
        t.start({}, syncActiveAccount(std::move(journal), t.clock.now()), true);
        t.app().window().resize(size);
        Walk walk{t, size, {}};
        for (Screen screen : kScreens) {
            t.root().setScreen(screen);
            walk.check(QString::fromUtf8(screenKey(screen).data(), qsizetype(screenKey(screen).size())));
        }
        t.root().setScreen(Screen::Trades);
        settle();
        for (QPushButton* tab : t.host()->findChildren<QPushButton*>(QStringLiteral("tradeLogTab"))) {
            qm::test::click(tab);
            walk.check(QStringLiteral("Trade Log / ") + tab->text());
        }
        report(walk.problems);
    }

    void firstStartFits_data() { everyScreenAndDialogFits_data(); }

    // Starts without a journal, so the walk meets the two first-run pages in order: account setup
    // is reached only by acknowledging the disclaimer.
    void firstStartFits()
    {
        QFETCH(QSize, size);
        TestApp t;
        t.start();
        t.app().window().resize(size);
        Walk walk{t, size, {}};
        walk.check(QStringLiteral("disclaimer"));
        t.root().acknowledgeDisclaimer();
        walk.check(QStringLiteral("account setup"));
        report(walk.problems);
    }
};

// The test class is declared in a .cpp file, so the code moc generates for it has to be included
// here, after the class.
QTEST_MAIN(LayoutFit)
#include "test_layout_fit.moc"
