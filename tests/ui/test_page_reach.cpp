// What the trader needs is within reach: pages and the trade detail open at their top, Escape
// closes the trade detail, Log Trade can be submitted from the end of the form, and prices show
// the places they were typed with.

#include "app/app_root.h"
#include "app/main_window.h"
#include "app/ui/widgets.h"
#include "model/journal_ops.h"
#include "ui/support/test_app.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace qm;
using namespace qm::test;

namespace {

// Returns the scroll bar of the page now on show, or null when there is none. Call it again after
// a change of screen, since the bar belongs to the page that was visible at the time.
QScrollBar* currentPageBar(QWidget* host)
{
    auto* page = visibleChild<QScrollArea>(host, QStringLiteral("screenScroll"));
    return page ? page->verticalScrollBar() : nullptr;
}

Journal twoTrades(Instant now)
{
    Journal journal = setUpJournal(now);
    const std::string account = journal.activeAccountId;
    TradePtr first = closedTrade("trade_00000000-0000-4000-8000-0000000000b1", account, 250, now - std::chrono::hours(3));
    // closedTrade hands out a pointer to a const trade, so the forex trade is changed in a copy
    // and then wrapped as const again.
    Trade forex = *closedTrade("trade_00000000-0000-4000-8000-0000000000b2", account, -80, now - std::chrono::hours(1));
    forex.symbol = "EURUSD";
    forex.instrumentProfile = InstrumentProfile::Forex;
    // The four prices need different numbers of decimals, from one to five, so a fixed number of
    // places would get at least one of them wrong.
    forex.entryPrice = 1.1;
    forex.stopLoss = 1.095;
    forex.takeProfit = 1.11125;
    forex.exitPrice = 1.0992;
    journal = withTrade(std::move(journal), first);
    // Added last, yet found first: withTrade puts this trade at the front of the list, and
    // pricesKeepTheirPlaces relies on that when it selects trades.front().
    journal = withTrade(std::move(journal), std::make_shared<const Trade>(std::move(forex)));
    return syncActiveAccount(std::move(journal), now);
}

QString tile(QWidget* host, const QString& label)
{
    auto* t = visibleChild<ui::StatTile>(host, QStringLiteral("figure_") + label);
    // A missing tile gives a text that no price can equal, so the comparison fails with a readable
    // message.
    return t ? t->value() : QStringLiteral("<none>");
}

} // namespace

class PageReach : public QObject
{
    Q_OBJECT

private slots:
    void aPageOpensAtItsTop()
    {
        TestApp t;
        t.start({}, setUpJournal(t.clock.now()), true);
        // The window is made small so that the form does not fit and has to scroll.
        t.app().window().resize(980, 720);
        t.root().setScreen(Screen::New);
        settle();
        QScrollBar* bar = currentPageBar(t.host());
        // Without something to scroll, the position would be 0 anyway and the last check would
        // prove nothing.
        QVERIFY(bar && bar->maximum() > 0);
        bar->setValue(bar->maximum());
        // The page is left at its bottom and then opened again, because it is the return visit
        // that could keep the old position.
        t.root().setScreen(Screen::Dashboard);
        settle();
        t.root().setScreen(Screen::New);
        settle();
        QCOMPARE(currentPageBar(t.host())->value(), 0);
    }

    void theTradeDetailOpensAtItsTopAndEscapeClosesIt()
    {
        TestApp t;
        t.start({}, twoTrades(t.clock.now()), true);
        t.app().window().resize(980, 720);
        // A copy of the list, so both indexes keep their meaning while the detail opens and
        // closes.
        const auto trades = t.root().journal()->trades;
        t.root().selectTrade(trades[0]);
        settle();
        auto* scroll = visibleChild<QScrollArea>(t.host(), QStringLiteral("tradeDetailScroll"));
        QVERIFY(scroll);
        QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QVERIFY(visibleChild<QWidget>(t.host(), QStringLiteral("tradeDetail")));
        // The key goes to whichever widget has the focus, as from a real keyboard. This also
        // checks that opening the detail leaves the focus where Escape is heard.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        settle();
        QVERIFY(!t.root().state().selectedTrade);
        QVERIFY(!visibleChild<QWidget>(t.host(), QStringLiteral("tradeDetail")));

        t.root().selectTrade(trades[1]);
        settle();
        // The scroll area found for the first trade is used again for the second. It was left at
        // its bottom, so 0 here means that opening a trade moved it back to the top.
        QCOMPARE(scroll->verticalScrollBar()->value(), 0);
        QVERIFY(visibleButton(t.host(), QStringLiteral("tradeDetailEdit")));
    }

    void pricesKeepTheirPlaces()
    {
        TestApp t;
        t.start({}, twoTrades(t.clock.now()), true);
        t.root().selectTrade(t.root().journal()->trades.front());
        settle();
        // At least two places are shown, so 1.1 becomes 1.10, while the longer prices below keep
        // their digits without rounding.
        QCOMPARE(tile(t.host(), QStringLiteral("Entry")), QStringLiteral("1.10"));
        QCOMPARE(tile(t.host(), QStringLiteral("Stop Loss")), QStringLiteral("1.095"));
        QCOMPARE(tile(t.host(), QStringLiteral("Take Profit")), QStringLiteral("1.11125"));
        QCOMPARE(tile(t.host(), QStringLiteral("Exit")), QStringLiteral("1.0992"));
    }

    void logTradeSubmitsFromTheEndOfTheForm()
    {
        TestApp t;
        t.start({}, setUpJournal(t.clock.now(), 10000), true);
        t.root().setScreen(Screen::New);
        settle();
        // Risk is 50 x (10 - 9) = 50 dollars on a balance of 10,000, with a target worth three
        // times the risk, so that no question should stand between the button and the logged
        // trade.
        const std::pair<const char*, const char*> typed[] = {{"symbolInput", "ABC"},
                                                             {"entryInput", "10"},
                                                             {"stopInput", "9.000"},
                                                             {"targetInput", "13"},
                                                             {"sizeInput", "50"}};
        for (const auto& [name, text] : typed) {
            auto* field = visibleChild<QLineEdit>(t.host(), QString::fromLatin1(name));
            // Names the field in the failure message, since one line serves for the whole table.
            QVERIFY2(field, name);
            field->setFocus();
            QTest::keyClicks(field, QString::fromLatin1(text));
        }
        // The summary shows the stop with the places it was typed with.
        QCOMPARE(visibleChild<ui::LabelValueRow>(t.host(), QStringLiteral("summaryStop"))->value(),
                 QStringLiteral("9.000"));
        // Entry was typed as "10" and gets the two usual places, while the stop keeps the three it
        // was typed with.
        QCOMPARE(visibleChild<ui::LabelValueRow>(t.host(), QStringLiteral("summaryEntry"))->value(),
                 QStringLiteral("10.00"));
        click(visibleButton(t.host(), QStringLiteral("logTradeButtonBottom")));
        // An open dialog would mean that the form had asked or refused something.
        QCOMPARE(openDialogCount(t.host()), 0);
        QCOMPARE(t.root().journal()->trades.size(), std::size_t(1));
        QCOMPARE(t.root().journal()->trades.front()->symbol, std::string("ABC"));
    }
};

QTEST_MAIN(PageReach)
#include "test_page_reach.moc"
