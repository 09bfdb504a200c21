// Times the Review page in a running window over a generated journal (100k trades over two
// accounts by default, so the scope buttons are there): a step of the period navigator, a scope
// switch, and what the page adds to a commit while it is shown. Each figure runs from the change
// to the end of the window's repaint. Prints median and worst.
//
//   QT_QPA_PLATFORM=offscreen quellmark_review_timing [trades]

#include "app/app_frame.h"
#include "app/app_root.h"
#include "app/application.h"
#include "app/main_window.h"
#include "screens/review/review_screen.h"
#include "timing_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace qm;

using namespace qm::timing;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quellmark"));
    const std::size_t trades = argc > 1 ? std::stoul(argv[1]) : 100000;

    const auto started = startGeneratedWindow(trades, 2);
    if (!started) {
        return 1;
    }
    Application& quellmark = *started->app;
    QWidget* window = started->window();
    AppRoot& root = quellmark.root();
    std::printf("%zu trades in %zu accounts\n", root.journal()->trades.size(), root.journal()->accounts.size());

    std::vector<double> visits;
    for (int i = 0; i < 5; ++i) {
        root.setScreen(Screen::Plans);
        settle();
        visits.push_back(timed(window, [&] { root.setScreen(Screen::Review); }));
    }
    report("showing the page", visits);
    auto* page = static_cast<ReviewScreen*>(quellmark.window().frame()->screenWidget(Screen::Review));

    std::vector<double> repaint;
    for (int i = 0; i < 10; ++i) {
        repaint.push_back(timed(window, [] {}));
    }
    report("repainting the window alone (for reference)", repaint);

    for (PeriodKind kind : {PeriodKind::Week, PeriodKind::Month, PeriodKind::Year}) {
        page->setKind(kind);
        settle();
        std::vector<double> steps;
        for (int round = 0; round < 2; ++round) {
            for (int i = 0; i < 8; ++i) {
                steps.push_back(timed(window, [&] { page->previousPeriod(); }));
            }
            for (int i = 0; i < 8; ++i) {
                steps.push_back(timed(window, [&] { page->nextPeriod(); }));
            }
        }
        const std::string what = std::string("period step (") +
                                 (kind == PeriodKind::Week ? "weekly" : kind == PeriodKind::Month ? "monthly" : "yearly") +
                                 ", previous and next)";
        report(what.c_str(), steps);
    }

    page->setKind(PeriodKind::Month);
    settle();
    std::vector<double> scopes;
    for (int i = 0; i < 10; ++i) {
        scopes.push_back(timed(window, [&] { page->setScope(i % 2 == 0 ? ReviewScope::All : ReviewScope::Active); }));
    }
    report("scope switch (active account <-> all accounts)", scopes);

    // A commit with the page shown against the same commit with a page that reads nothing of the
    // trades (the Trading Plan), each to the end of the repaint.
    const auto commits = [&](Screen screen) {
        root.setScreen(screen);
        settle();
        std::vector<double> ms;
        for (std::size_t i = 0; i < 12; ++i) {
            const Journal next = editedJournal(*root.journal(), i);
            ms.push_back(timed(window, [&] { root.commit(next); }));
            settle();
        }
        return ms;
    };
    const std::vector<double> plain = commits(Screen::Plans);
    const std::vector<double> shown = commits(Screen::Review);
    report("commit (one trade edited) with the Trading Plan shown", plain);
    report("commit (one trade edited) with the Review page shown", shown);
    std::printf("%-58s %7.2f ms\n", "  what the Review page adds to the commit (medians)", median(shown) - median(plain));
    return 0;
}
