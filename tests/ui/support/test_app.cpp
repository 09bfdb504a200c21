/*
 * Runs the application for interface tests and gives them ways to look at it. TestApp::start()
 * writes any wanted state through a local store of its own, then builds the application on the
 * test's clock, scheduler and desktop services. The free functions build journals and trades, find
 * dialogs and toasts by object name and visibility, and read colours. Interface changes can wait
 * on posted events, so start(), click() and drawnColour() call settle().
 */
#include "ui/support/test_app.h"

#include "app/app_root.h"
#include "app/main_window.h"
#include "model/journal_ops.h"
#include "store/data_folder.h"
#include "store/store_keys.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <cstdlib>
#include <utility>

namespace qm::test {

TemporaryHome::TemporaryHome() : oldHome_(qgetenv("HOME")), oldData_(qgetenv("XDG_DATA_HOME"))
{
    qputenv("HOME", dir_.path().toUtf8());
    qputenv("XDG_DATA_HOME", (dir_.path() + QStringLiteral("/data")).toUtf8());
}

TemporaryHome::~TemporaryHome()
{
    qputenv("HOME", oldHome_);
    // An unset variable reads as null and is unset again, since empty text would not be the state
    // found.
    if (oldData_.isNull()) {
        qunsetenv("XDG_DATA_HOME");
    } else {
        qputenv("XDG_DATA_HOME", oldData_);
    }
}

Expected<void> RecordingDesktop::openFolder(const std::string&)
{
    return {};
}
Expected<void> RecordingDesktop::openLink(const std::string&)
{
    return {};
}

Expected<void> RecordingDesktop::copyText(const std::string& text)
{
    copied.push_back(text);
    return {};
}

std::optional<ChosenFile> RecordingDesktop::chooseFile(const AcceptedTypes&)
{
    // The file is handed over whatever types were asked for, and the slot is emptied for the next
    // chooser.
    return std::exchange(nextChosenFile, std::nullopt);
}

Expected<void> RecordingDesktop::deliverFile(const std::string& name, std::string_view content,
                                             const std::string& type)
{
    // The three lists grow together, so one index finds the name, content and type of the same
    // delivery.
    delivered.push_back(name);
    deliveredContent.emplace_back(content);
    deliveredTypes.push_back(type);
    return {};
}

Instant defaultStart()
{
    return *parseIso("2025-03-04T15:00:00.000Z");
}

TestApp::TestApp(Instant start) : clock(start) {}

TestApp::~TestApp()
{
    app_.reset();
}

void TestApp::start(LocalStoreOptions local, std::optional<Journal> journal, bool acknowledged)
{
    if (journal || acknowledged) {
        // This store lives only inside the block, so it is closed before the application opens its
        // own.
        auto store = LocalStore::openDefault(local);
        QVERIFY2(store.ok(), store.error().c_str());
        if (journal) {
            QVERIFY((*store)->writeMirror(*journal).ok);
        }
        if (acknowledged) {
            QVERIFY((*store)->set(preferenceKey(Preference::DisclaimerAcknowledged), "yes").ok);
        }
    }
    ApplicationOptions options;
    options.local = local;
    options.clock = &clock;
    options.scheduler = &scheduler;
    options.desktop = desktopInUse ? desktopInUse : &desktop;
    // A second start() needs stop() first, because the new application is built before the
    // assignment destroys the old one.
    app_ = std::make_unique<Application>(options);
    QVERIFY(app_->started());
    app_->window().activateWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&app_->window()));
    settle();
}

AppRoot& TestApp::root()
{
    return app_->root();
}
QWidget* TestApp::host()
{
    return app_->window().host();
}

Journal setUpJournal(Instant now, double startingBalance)
{
    Journal journal = freshJournal(now);
    journal.account.setupComplete = true;
    journal.account.startingBalance = startingBalance;
    return syncActiveAccount(std::move(journal), now);
}

// The exit price follows from the result, but rMultiple does not. A pnl of -500 gives 5000 - 10 =
// 4990, the stop, and fits the default of -1 with a planned risk of 500. For 1000 the exit is
// 5020, the target, and the caller has to pass 2.
TradePtr closedTrade(const std::string& id, const std::string& accountId, double pnl, Instant closedAt,
                     double rMultiple)
{
    Trade t;
    t.id = id;
    t.accountId = accountId;
    t.symbol = "ES";
    t.entryPrice = 5000;
    t.stopLoss = 4990;
    t.takeProfit = 5020;
    t.exitPrice = 5000 + pnl / 50;
    t.positionInput = 1;
    t.plannedRisk = 500;
    t.pnl = pnl;
    t.rMultiple = rMultiple;
    t.openedAt = toIso(closedAt - std::chrono::hours(1));
    t.closedAt = toIso(closedAt);
    t.createdAt = t.openedAt;
    t.updatedAt = *t.closedAt;
    return std::make_shared<const Trade>(std::move(t));
}

Journal withTrade(Journal journal, TradePtr trade)
{
    journal.trades.insert(journal.trades.begin(), std::move(trade));
    return journal;
}

QWidget* visibleWidget(QWidget* parent, const QString& name)
{
    return visibleChild<QWidget>(parent, name);
}
QPushButton* visibleButton(QWidget* parent, const QString& name)
{
    return visibleChild<QPushButton>(parent, name);
}

QColor textColour(QWidget* widget)
{
    widget->ensurePolished();
    return widget->palette().color(widget->foregroundRole());
}

QColor drawnColour(QWidget* widget, QPoint at)
{
    settle();
    QWidget* top = widget->window();
    const QImage image = top->grab().toImage();
    // The image is in device pixels and mapTo() gives logical ones: at a ratio of 2, window point
    // (10, 5) is read at (20, 10).
    return image.pixelColor(widget->mapTo(top, at) * image.devicePixelRatio());
}

// Looks only at direct children of the host. Hidden dialogs are skipped, so an earlier one counts
// as top once the later is hidden.
QWidget* topDialog(QWidget* host)
{
    QWidget* top = nullptr;
    for (QObject* child : host->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (w && w->objectName() == QLatin1String("dialogLayer") && w->isVisible()) {
            top = w; // children are kept in stacking order, the top last
        }
    }
    return top;
}

QString dialogTitle(QWidget* dialog)
{
    auto* label = dialog ? dialog->findChild<QLabel*>(QStringLiteral("dialogTitle")) : nullptr;
    return label ? label->text() : QString();
}

QString dialogMessage(QWidget* dialog)
{
    auto* label = dialog ? dialog->findChild<QLabel*>(QStringLiteral("dialogMessage")) : nullptr;
    return label ? label->text() : QString();
}

int openDialogCount(QWidget* host)
{
    int n = 0;
    for (QObject* child : host->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (w && w->objectName() == QLatin1String("dialogLayer") && w->isVisible()) {
            ++n;
        }
    }
    return n;
}

namespace {
// Both toast readers use this, so text and kind come from the same, first visible toast.
QWidget* visibleToast(QWidget* host)
{
    for (QObject* child : host->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (w && w->objectName() == QLatin1String("toast") && w->isVisible()) {
            return w;
        }
    }
    return nullptr;
}
} // namespace

QString toastText(QWidget* host)
{
    QWidget* toast = visibleToast(host);
    return toast ? toast->property("text").toString() : QString();
}

QString toastKind(QWidget* host)
{
    QWidget* toast = visibleToast(host);
    return toast ? toast->property("kind").toString() : QString();
}

void click(QPushButton* button)
{
    // A failed check returns before the click, so a null from visibleButton() is reported and not
    // dereferenced.
    QVERIFY(button);
    QVERIFY(button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    settle();
}

void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    // Objects given to deleteLater() need this explicit call, as processEvents() does not delete
    // them outside a running event loop. The manual scheduler is not advanced here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace qm::test
