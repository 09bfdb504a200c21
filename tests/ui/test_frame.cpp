// The frame around the screens: the window, the sidebar's navigation, the Settings entry and
// panel, and the themes.

#include "app/app_frame.h"
#include "app/app_root.h"
#include "app/main_window.h"
#include "app/settings_overlay.h"
#include "app/ui/palette.h"
#include "store/store_keys.h"
#include "ui/support/test_app.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace qm;
using namespace qm::test;

// Checks what surrounds the screens by acting on the running window and reading back widgets, root
// state and stored preferences. Nearly every test starts a TestApp with a journal that is already
// set up, so no setup overlay covers the sidebar. Navigation and settings are driven by clicks or
// through the root, and both the state and the visible widget are then compared. The geometry test
// stops and restarts one TestApp, so that what one run saves is what the next one reads. The
// colour test calls the theme function directly and needs no application.
class Frame : public QObject
{
    Q_OBJECT

private slots:
    void theWindow()
    {
        TestApp t;
        t.start({}, setUpJournal(t.clock.now()), true);
        MainWindow& window = t.app().window();
        QCOMPARE(window.windowTitle(), QStringLiteral("Quellmark"));
        QCOMPARE(window.objectName(), QStringLiteral("main"));
        QCOMPARE(window.size(), QSize(1280, 820));
        QCOMPARE(window.minimumSize(), QSize(980, 720));
        // Both sides are below the minimum, so Qt holds the window at 980 x 720.
        window.resize(900, 600);
        QCOMPARE(window.size(), QSize(980, 720));
    }

    void theWindowComesBackAsItWasLeft()
    {
        TestApp t;
        t.start({}, setUpJournal(t.clock.now()), true);
        t.app().window().setGeometry(QRect(QPoint(40, 30), QSize(1100, 760)));
        settle();
        // Read back after settling instead of reusing the requested rectangle, since the window
        // system may place the window a little differently.
        const QRect placed = t.app().window().geometry();
        // This run ends with the window closed first and the next one with it still open. The
        // geometry has to be saved both ways.
        t.app().window().close();
        t.stop();

        t.start();
        QCOMPARE(t.app().window().geometry(), placed);
        QVERIFY(!t.app().window().isMaximized());
        t.app().window().showMaximized();
        settle();
        t.stop(); // ended with the window open

        t.start();
        QVERIFY(t.app().window().isMaximized());
        t.app().window().showNormal();
        settle();
        // The normal geometry must survive a run that ended maximized, so that leaving the
        // maximized state returns to the same place.
        QCOMPARE(t.app().window().geometry(), placed);
        t.stop();

        // A window record smaller than the minimum (an older screen, a hand-edited store) still
        // opens at 980 x 720 at least.
        QWidget small;
        // A plain widget is shown at 500 x 400 only to obtain a real saveGeometry() record of that
        // size.
        small.setGeometry(QRect(QPoint(20, 20), QSize(500, 400)));
        small.show();
        settle();
        {
            // The app is stopped at this point, so the test opens the store itself. The block
            // closes it again before t.start() needs it.
            auto local = LocalStore::openDefault();
            QVERIFY(local.ok());
            const QByteArray geometry = small.saveGeometry().toBase64();
            // The record is stored as Base64 text under the key of the window geometry preference.
            // The size is passed along, so the view does not depend on a terminator.
            QVERIFY((*local)->set(preferenceKey(Preference::WindowGeometry), std::string_view(geometry.constData(), geometry.size())).ok);
        }
        t.start();
        QCOMPARE(t.app().window().size(), QSize(980, 720));
    }

    // Each row gives the object name of a sidebar button, the screen it leads to and the title
    // expected there. The screen travels as an int, which spares the enum a metatype registration.
    void navigationShowsEachScreenWithItsHeader_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("screen");
        QTest::addColumn<QString>("title");
        QTest::newRow("trades") << "nav_trades" << int(Screen::Trades)
                                << "Review trades, days, and patterns.";
        QTest::newRow("review") << "nav_review" << int(Screen::Review)
                                << "Review your trading, period by period.";
        QTest::newRow("new") << "nav_new" << int(Screen::New)
                             << "Open the trade. Close it when it is finished.";
        QTest::newRow("plans") << "nav_plans" << int(Screen::Plans) << "Define the rules before the trade.";
        QTest::newRow("account") << "nav_account" << int(Screen::Account)
                                 << "Account balance and risk rules.";
        QTest::newRow("dashboard") << "nav_dashboard" << int(Screen::Dashboard) << "Dashboard";
    }

    void navigationShowsEachScreenWithItsHeader()
    {
        QFETCH(QString, entry);
        QFETCH(int, screen);
        QFETCH(QString, title);
        TestApp t;
        t.start({}, setUpJournal(t.clock.now()), true);
        // The Dashboard row moves to Review first, so that its click has a change of screen to
        // make.
        if (screen == int(Screen::Dashboard)) {
            t.root().setScreen(Screen::Review);
            settle();
        }
        click(visibleButton(t.host(), entry));
        QCOMPARE(int(t.root().state().screen), screen);
        QWidget* shown = t.app().window().frame()->screenWidget(static_cast<Screen>(screen));
        QVERIFY(shown->isVisible());
        // The title is looked up inside the shown screen, so a title on another screen cannot
        // satisfy the check.
        QCOMPARE(visibleChild<QLabel>(shown, QStringLiteral("pageTitle"))->text(), title);
        QCOMPARE(visibleButton(t.host(), entry)->property("active").toString(), QStringLiteral("true"));
    }

    void settingsOpensThePanelOnTheGeneralTab()
    {
        TestApp t;
        t.start({}, setUpJournal(t.clock.now()), true);
        click(visibleButton(t.host(), QStringLiteral("openSettingsButton")));
        SettingsOverlay* panel = t.app().window().frame()->settings();
        QVERIFY(panel->isVisible());
        QCOMPARE(visibleButton(t.host(), QStringLiteral("nav_settings"))->property("active").toString(),
                 QStringLiteral("true"));
        click(visibleButton(t.host(), QStringLiteral("settingsTab_display")));
        QCOMPARE(panel->currentTab(), QStringLiteral("display"));
        // Escape goes to whichever widget has the focus, so this also needs the focus to be
        // somewhere the panel hears the key.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        settle();
        QVERIFY(!panel->isVisible());
        QVERIFY(!t.root().state().settingsOpen);

        click(visibleButton(t.host(), QStringLiteral("nav_settings")));
        // The panel was left on the display tab, so this shows that opening it again starts from
        // general.
        QCOMPARE(panel->currentTab(), QStringLiteral("general"));
        click(visibleButton(t.host(), QStringLiteral("settingsDone")));
        QVERIFY(!panel->isVisible());

        // Asked for as a screen, "settings" shows the dashboard with the panel over it.
        t.root().setScreen(Screen::Review);
        t.root().navigate("settings");
        settle();
        QCOMPARE(t.root().state().screen, Screen::Dashboard);
        QVERIFY(panel->isVisible());
    }

    void theThemeFollowsTheSettings()
    {
        TestApp t;
        t.start({}, setUpJournal(t.clock.now()), true);
        QCOMPARE(t.host()->property("theme").toString(), QStringLiteral("dark"));
        // Dark comes last because the window already starts with it; at the end of the list it
        // tests the way back from another theme.
        for (auto [mode, name] :
             {std::pair{ThemeMode::Dim, "dim"}, std::pair{ThemeMode::HighContrast, "high_contrast"},
              std::pair{ThemeMode::Dark, "dark"}}) {
            // The change is made on a copy and handed over through commit(), which is what makes
            // the window take up the new theme.
            Journal next = *t.root().journal();
            next.settings.themeMode = mode;
            QVERIFY(t.root().commit(std::move(next)));
            settle();
            QCOMPARE(t.host()->property("theme").toString(), QString::fromLatin1(name));
        }
    }

    void themeColours()
    {
        using namespace ui;
        // Dark is the base palette, so a colour passes through it unchanged.
        QCOMPARE(themed(colour::emerald400, ThemeMode::Dark), colour::emerald400);
        // Grey keeps its hue under Dim and loses 8 % brightness: 255 -> 235.
        QCOMPARE(themed(colour::white, ThemeMode::Dim).red(), 235);
        // High contrast lifts the two most muted text greys to zinc 400 before its filter.
        const QColor lifted = themed(colour::zinc400, ThemeMode::HighContrast, true);
        // The last argument marks the colour as text. With it zinc 500 and zinc 600 end up equal
        // to zinc 400; without it, as the last check shows, zinc 500 does not.
        QCOMPARE(themed(colour::zinc500, ThemeMode::HighContrast, true), lifted);
        QCOMPARE(themed(colour::zinc600, ThemeMode::HighContrast, true), lifted);
        QVERIFY(themed(colour::zinc500, ThemeMode::HighContrast, false) != lifted);
    }
};

QTEST_MAIN(Frame)
#include "test_frame.moc"
