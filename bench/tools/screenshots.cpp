// quellmark_screenshots OUTDIR [--measure | --measure-logtrade | --measure-dashboard]
//
// Renders every screen and overlay into PNG files for review by eye: once on a fresh journal (the
// first start through the disclaimer and the account setup) and once on a generated journal of
// 2,000 trades. Each scene runs in its own temporary home, so nothing touches the trader's data.
//
// With --measure it instead times the start with a generated journal of 10,000 trades (to the
// dashboard's first paint) and a commit of one changed trade (the longest stall of the event
// loop while it happens), and prints the figures. With --measure-logtrade it times typing into the
// Log Trade form with the same journal loaded. With --measure-dashboard it times the dashboard's
// re-render after a commit on generated journals of 10,000 and 100,000 trades. With
// --measure-settings it times opening the Settings panel and showing each of its tabs on a
// generated journal of 100,000 trades.

#include "app/app_frame.h"
#include "app/app_root.h"
#include "app/application.h"
#include "app/main_window.h"
#include "app/root_props.h"
#include "app/settings/data_tab.h"
#include "app/settings_overlay.h"
#include "app/ui/dialogs.h"
#include "app/ui/palette.h"
#include "app/ui/style_sheet.h"
#include "app/ui/toasts.h"
#include "app/ui/widgets.h"
#include "engine/rule_checks.h"
#include "engine/stats.h"
#include "journal_generator.h"
#include "model/journal_ops.h"
#include "screens/account/my_account_screen.h"
#include "screens/dashboard/dashboard_screen.h"
#include "screens/import/import_wizard.h"
#include "screens/review/active_trades_tab.h"
#include "screens/review/closed_trades_tab.h"
#include "screens/review/review_screen.h"
#include "screens/review/trade_log_screen.h"
#include "screens/review/calendar_tab.h"
#include "screens/review/charts_tab.h"
#include "shell/desktop_services.h"
#include "store/data_folder.h"
#include "store/envelope.h"
#include "store/manual_timing.h"


#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <tuple>
#include <vector>

namespace {

using namespace qm;

// The moment that each Scene starts in: its manual clock begins here and its journal file is
// stamped with it, so a scene does not follow the date of the run. parseIso's result is
// dereferenced unchecked before main() runs, so the text has to stay a valid ISO instant.
// measure() and measureLogTrade() run the application without this clock.
const Instant kNow = *parseIso("2026-12-15T12:00:00.000Z");

// Takes the place of the real desktop while a Scene runs: opening a folder or link, copying text
// and delivering a file do nothing and return a default result. No scene can therefore start
// another program or block on a native file dialog that nobody would answer.
class QuietDesktop final : public DesktopServices
{
public:
    Expected<void> openFolder(const std::string&) override { return {}; }
    Expected<void> openLink(const std::string&) override { return {}; }
    Expected<void> copyText(const std::string&) override { return {}; }
    // An empty optional stands for no file chosen, so a scene that needs file contents has to pass
    // them in itself, as importScenesAt() does with pasted text and processText().
    std::optional<ChosenFile> chooseFile(const AcceptedTypes&) override { return std::nullopt; }
    // The bytes are dropped, so an export started in a scene leaves no file behind.
    Expected<void> deliverFile(const std::string&, std::string_view, const std::string&) override
    {
        return {};
    }
};

// Runs the event loop for a few rounds, because handling one event (a layout request, a deferred
// delete, a signal) can post the next. It drains what is pending and does not wait: work on
// another thread or a timer that is due later needs a wait of its own, such as idle() in
// importScenesAt() or waitForBackgroundWork().
void settle(int rounds = 3)
{
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// One scene: a temporary home with the per-user folders pointed into it.
class Home
{
public:
    // The environment belongs to the whole process, so the Home built last is the one in force,
    // and its destructor does not put the earlier values back. Build a Home before anything that
    // looks up the per-user folders, and finish writing and starting one scene before building the
    // next.
    Home()
    {
        qputenv("HOME", dir_.path().toUtf8());
        qputenv("XDG_DATA_HOME", (dir_.path() + QStringLiteral("/data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", (dir_.path() + QStringLiteral("/config")).toUtf8());
        qputenv("XDG_CACHE_HOME", (dir_.path() + QStringLiteral("/cache")).toUtf8());
        qputenv("XDG_STATE_HOME", (dir_.path() + QStringLiteral("/state")).toUtf8());
    }
    // Has to name the same folder that the application derives from XDG_DATA_HOME, or the journal
    // written here would not be found at the start. The last part matches the application name set
    // in main().
    QString dataFolder() const { return dir_.path() + QStringLiteral("/data/Quellmark"); }

    // journal.json as the program writes it, so the start adopts it.
    void writeJournalFile(const Journal& journal, Instant savedAt = kNow) const
    {
        // The temporary home starts out empty, and QFile does not create missing folders, so the
        // path has to be made before the file is opened.
        QDir().mkpath(dataFolder());
        // One instant fills both time fields of the envelope. Scenes use kNow; measure() passes a
        // time one day back so that the file is older than what the application stores during its
        // first start.
        const std::string text = buildEnvelope({QM_VERSION, toIso(savedAt), toIso(savedAt)}, journal, {});
        QFile file(dataFolder() + QStringLiteral("/journal.json"));
        file.open(QIODevice::WriteOnly);
        file.write(text.data(), static_cast<qint64>(text.size()));
    }

    // Call this between building the Home and starting the application: it opens the local store
    // of the current environment, records the answer and lets go of the store when it returns,
    // before the application opens its own. Without it the start stops at the disclaimer, which is
    // what freshScenes() wants.
    void acknowledgeDisclaimer() const
    {
        auto local = LocalStore::openDefault();
        if (local) {
            (void)(*local)->set(preferenceKey(Preference::DisclaimerAcknowledged), "yes");
        }
    }

private:
    // QTemporaryDir deletes the folder with everything in it when it is destroyed, so the Home has
    // to outlive the application that reads and writes there.
    QTemporaryDir dir_;
};

// One application with all it depends on. The order of the members matters: the scheduler refers
// to the clock, and the application is given pointers to clock, scheduler and desktop. Members are
// destroyed in reverse, so the application goes first and the home folder last; moving `app` up
// would leave it with dangling pointers during its shutdown.
struct Scene {
    Home home;
    ManualClock clock{kNow};
    // No scene advances this scheduler or moves the clock. settle() only turns the Qt event loop,
    // which is separate from the time kept here.
    ManualScheduler scheduler{clock};
    QuietDesktop desktop;
    std::unique_ptr<Application> app;

    // Call it once the home holds what the start should find: the journal file and the
    // acknowledged disclaimer, or neither for a first start. Until then `app` is null, and root(),
    // host(), find() and click() must not be used.
    void start()
    {
        ApplicationOptions options;
        options.clock = &clock;
        options.scheduler = &scheduler;
        options.desktop = &desktop;
        app = std::make_unique<Application>(options);
        settle();
    }
    AppRoot& root() { return app->root(); }
    QWidget* host() { return app->window().host(); }
    // Looks a widget up by type and object name among the window's descendants. Several widgets
    // may share a name, for instance the button of each stacked dialog, so only visible ones count
    // and the last match in findChildren order wins. isVisible() is false when an ancestor is
    // hidden, which rules out pages that are not on show. Returns null when nothing matches.
    template <class T> T* find(const char* name)
    {
        T* found = nullptr;
        for (T* w : app->window().findChildren<T*>(QString::fromLatin1(name))) {
            if (w->isVisible()) {
                found = w;
            }
        }
        return found;
    }
    // Presses the button as a user would, except that it needs no mouse position. A missing button
    // is named on standard error and the scene goes on, so the exit code stays 0 and the pictures
    // after it may show the wrong state. QPushButton::click() does nothing on a disabled button.
    // The settle() at the end lets the next lookup see what the click opened.
    void click(const char* name)
    {
        if (auto* button = find<QPushButton>(name)) {
            button->click();
        } else {
            std::fprintf(stderr, "no button %s\n", name);
        }
        settle();
    }
};

class Shooter
{
public:
    // mkpath creates missing parent folders too and accepts a folder that already exists. Pictures
    // of the same name from an earlier run are overwritten.
    explicit Shooter(QString folder) : folder_(std::move(folder)) { QDir().mkpath(folder_); }

    // Writes the window's current state to NAME.png. The path is printed only when the save
    // succeeded, so the lines on standard output list exactly the pictures that were written.
    void shoot(Scene& scene, const QString& name)
    {
        settle();
        // grab() makes the widget render itself into a pixmap instead of copying the screen, so it
        // also works with the offscreen platform and when another window covers this one.
        const QPixmap image = scene.app->window().grab();
        const QString path = folder_ + QStringLiteral("/") + name + QStringLiteral(".png");
        if (image.save(path)) {
            std::printf("%s\n", qPrintable(path));
        }
    }

    // The whole page, however long: the window is made tall enough for the current screen.
    void shootFullPage(Scene& scene, QWidget* page, const QString& name)
    {
        // The page has to be laid out before it is measured: its height depends on its present
        // width, and the window keeps that width while only its height changes.
        settle();
        const QSize before = scene.app->window().size();
        // A page of wrapping rows is taller at this width than its plain size hint says.
        const int pageHeight = page->hasHeightForWidth() ? std::max(page->heightForWidth(page->width()),
                                                                    page->sizeHint().height())
                                                         : page->sizeHint().height();
        // The window grows when needed and never shrinks. In a window 720 high, a page of 1500
        // gives max(720, 1640) = 1640, while a page of 400 gives max(720, 540) = 720.
        const int height = std::max(before.height(), pageHeight + 140);
        scene.app->window().resize(before.width(), height);
        shoot(scene, name);
        // The old size is put back so that the next picture of the same scene starts from the size
        // the scene chose, not from this page's height.
        scene.app->window().resize(before);
        settle();
    }

private:
    QString folder_;
};

// A journal of generated trades whose latest trade is a fresh loss that breaks the plan, with
// behaviour rules that it trips, so the guard banner has something to say.
Journal generatedJournal(std::size_t trades)
{
    // Only the number of trades is set; the other generator options keep their defaults. The rules
    // and the fresh loss are added separately by withGuardTripped(), for the scenes that want the
    // banner.
    Journal journal = bench::generateJournal({.trades = trades});
    return journal;
}

// Works on its own copy of the journal: first it gives the current account two behaviour rules,
// then it puts one made-up loss at the front of the trades, and last it passes the result through
// syncActiveAccount(). If the account has no trade with a result to copy from, the rules are set
// but no loss is added.
Journal withGuardTripped(Journal journal)
{
    for (Account* account : {&journal.account}) {
        BehaviorRules rules;
        rules.cooldownAfterLoss = CooldownAfterLossRule{true, "block", 30.0, {}};
        RequireReviewAfterLargeLossRule large;
        large.enabled = true;
        large.mode = "warn";
        // The threshold is tiny on purpose. The loss built below is at least 250, so it counts as
        // large whatever trade it was copied from.
        large.thresholdAmount = 1.0;
        rules.requireReviewAfterLargeLoss = large;
        account->behaviorRules = rules;
    }
    const std::string active = activeAccountId(journal);
    for (const TradePtr& t : journal.trades) {
        // The first trade with a result in the active account serves as the template. A trade
        // without an account id counts as belonging to the active account.
        if (t->pnl && t->accountId.value_or(active) == active) {
            // Trades are shared as pointers to const, so a change always means a copy. The copy
            // keeps the symbol, size and other fields of a believable trade.
            Trade loss = *t;
            // The copy needs an id of its own, since the template stays in the journal and two
            // trades would otherwise share one id.
            loss.id = "trade_00000000-0000-4000-8000-00000000f00d";
            // The absolute value makes this a loss whether the template won or lost: +120 becomes
            // -370, and -400 becomes -650.
            loss.pnl = -(std::abs(*t->pnl) + 250);
            loss.rMultiple = -2.4;
            // Seen from kNow at 12:00, the trade opens at 11:20 and closes at 11:52, so the loss
            // is still recent when the scene's clock stands at kNow.
            loss.openedAt = toIso(kNow - std::chrono::minutes(40));
            loss.closedAt = toIso(kNow - std::chrono::minutes(8));
            // This came over with the copy and belongs to the template, not to the fields changed
            // above, so it is emptied.
            loss.json = {};
            // Inserting into the vector invalidates the loop's iterators and the reference `t`, so
            // the break has to follow directly. The front is the place of the latest trade.
            journal.trades.insert(journal.trades.begin(), std::make_shared<const Trade>(std::move(loss)));
            break;
        }
    }
    return syncActiveAccount(std::move(journal), kNow);
}

// The shared display elements side by side, in each theme.
void widgetGallery(const QString& folder)
{
    // The gallery needs no journal and no Application, only the QApplication made in main(). Each
    // round builds the whole page again under its theme; the page lives on the stack and takes its
    // child widgets with it at the end of the round.
    for (ThemeMode mode : {ThemeMode::Dark, ThemeMode::Dim, ThemeMode::HighContrast}) {
        QWidget page;
        page.setObjectName(QStringLiteral("appRoot"));
        // A plain QWidget does not reliably draw a background given by a style sheet; this
        // attribute asks Qt to do so, and the picture shows the theme's page colour.
        page.setAttribute(Qt::WA_StyledBackground);
        page.resize(1100, 640);
        ui::applyTheme(&page, mode);
        auto* layout = new QVBoxLayout(&page);
        layout->setContentsMargins(32, 28, 32, 28);
        layout->setSpacing(16);
        auto* header = new ui::PageHeader(
            QStringLiteral("Trade Log"), QStringLiteral("Review trades, days, and patterns."),
            QStringLiteral("Explore performance by day, review closed trades, and identify "
                           "your edge."));
        header->addAction(new ui::PrimaryButton(QStringLiteral("Import Trades")));
        layout->addWidget(header);

        auto* tiles = new QHBoxLayout;
        const std::tuple<const char*, const char*, ui::Tone> tileData[] = {
            {"Total P&L", "$12,480.50", ui::Tone::Positive},
            {"Today P&L", "-$320.00", ui::Tone::Negative},
            {"Win Rate", "54.2%", ui::Tone::Neutral}};
        for (const auto& [label, value, tone] : tileData) {
            auto* tile = new ui::StatTile(QString::fromUtf8(label));
            tile->setValue(QString::fromUtf8(value), tone);
            tiles->addWidget(tile);
        }
        auto* win = new ui::ResultPill;
        win->setResult(QStringLiteral("Result"), QStringLiteral("+2.40R"), true);
        auto* loss = new ui::ResultPill;
        loss->setResult(QStringLiteral("Result"), QStringLiteral("-1.00R"), false);
        tiles->addWidget(win);
        tiles->addWidget(loss);
        layout->addLayout(tiles);

        auto* middle = new QHBoxLayout;
        auto* checks = new QVBoxLayout;
        auto* pass = new ui::RuleCheckRow;
        pass->setCheck(ui::RuleCheckRow::Status::Pass, QStringLiteral("Max Risk Per Trade"),
                       QStringLiteral("Planned risk 0.80% is within your 1% cap."), QStringLiteral("Pass"));
        auto* warn = new ui::RuleCheckRow;
        warn->setCheck(ui::RuleCheckRow::Status::Warn, QStringLiteral("Allowed Session"),
                       QStringLiteral("London is not one of your plan's sessions."), QStringLiteral("Warn"));
        auto* fail = new ui::RuleCheckRow;
        fail->setCheck(ui::RuleCheckRow::Status::Fail, QStringLiteral("Minimum R:R"),
                       QStringLiteral("Planned R:R 1.20 is below your minimum of 2."),
                       QStringLiteral("Fail"));
        for (auto* row : {pass, warn, fail}) {
            checks->addWidget(row);
        }
        middle->addLayout(checks, 3);

        auto* side = ui::makeSurface(QStringLiteral("card"));
        auto* sideLayout = new QVBoxLayout(side);
        sideLayout->setContentsMargins(16, 14, 16, 14);
        sideLayout->addWidget(
            new ui::LabelValueRow(QStringLiteral("Plan"), QStringLiteral("My Quellmark Plan")));
        auto* row = new ui::LabelValueRow(QStringLiteral("Max Risk Per Trade"));
        row->setValue(QStringLiteral("1%"), ui::Tone::Positive);
        sideLayout->addWidget(row);
        auto* switches = new QHBoxLayout;
        auto* on = new ui::Switch;
        on->setChecked(true);
        switches->addWidget(on);
        switches->addWidget(ui::makeLabel(QStringLiteral("Weekly Review"), QStringLiteral("soft")));
        switches->addSpacing(16);
        switches->addWidget(new ui::Switch);
        switches->addWidget(ui::makeLabel(QStringLiteral("Monthly Review"), QStringLiteral("soft")));
        switches->addStretch(1);
        sideLayout->addLayout(switches);
        middle->addWidget(side, 2);
        layout->addLayout(middle);

        auto* fields = new QHBoxLayout;
        fields->addWidget(new ui::LabelledField(QStringLiteral("Symbol / Ticker"),
                                                new ui::TextInput(QStringLiteral("NQ"))));
        auto* typed = new ui::TextInput;
        typed->setText(QStringLiteral("18250.25"));
        fields->addWidget(new ui::LabelledField(QStringLiteral("Entry Price"), typed));
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(ui::makeButton(QStringLiteral("Cancel"), QStringLiteral("ghost")));
        buttons->addWidget(new ui::PrimaryButton(QStringLiteral("Log Trade")));
        fields->addLayout(buttons);
        layout->addLayout(fields);
        layout->addStretch(1);
        page.show();
        // The focus is set after show() so that one field is in its focused state beside the
        // untouched one next to it.
        typed->setFocus();
        settle();
        // The theme is part of the file name; without it the three rounds would overwrite one
        // another.
        const QString name = QStringLiteral("widgets-") + ui::themeAttribute(mode);
        const QString path = folder + QStringLiteral("/") + name + QStringLiteral(".png");
        if (page.grab().save(path)) {
            std::printf("%s\n", qPrintable(path));
        }
    }
}

void freshScenes(Shooter& shooter)
{
    // Neither a journal file nor the acknowledgement is written, so this start meets an empty
    // home. The steps form one chain: each click depends on the state that the one before left
    // behind, and leaving one out shifts every later picture.
    Scene scene;
    scene.start();
    shooter.shoot(scene, QStringLiteral("fresh-01-disclaimer"));
    scene.click("acceptDisclaimer");
    shooter.shoot(scene, QStringLiteral("fresh-02-account-setup"));
    // Pressed while the capital field is still empty, to bring up the refusal that the next
    // picture shows.
    scene.click("setupStartEmpty");
    shooter.shoot(scene, QStringLiteral("fresh-03-setup-capital-required"));
    // The dialog has to be closed before the form can be used again. Looked up by hand instead of
    // through click(), so a missing dialog is passed over without a message.
    if (auto* ok = scene.find<QPushButton>("dialogButton")) {
        ok->click();
    }
    if (auto* capital = scene.find<QLineEdit>("setupCapital")) {
        // setText() emits textChanged but not textEdited, so it is not the same as typing. The Log
        // Trade form needs typeInto() for that reason.
        capital->setText(QStringLiteral("50000"));
    }
    scene.click("setupDemo");
    shooter.shoot(scene, QStringLiteral("fresh-04-demo-data-question"));
    // Turns the demo data down, so the next picture shows the dashboard without trades.
    scene.click("dialogCancel");
    shooter.shoot(scene, QStringLiteral("fresh-05-dashboard-empty"));
}

// The Trading Plan page, the Setup & Tags tab of the Settings panel with an open rename, and the
// playbook editor filled from a generated playbook.
void planScenes(Shooter& shooter)
{
    Scene scene;
    scene.home.writeJournalFile(generatedJournal(2000));
    scene.home.acknowledgeDisclaimer();
    scene.start();
    AppRoot& root = scene.root();
    // The screen set here stays behind the settings panel in the pictures that follow.
    root.setScreen(Screen::Plans);
    shooter.shoot(scene, QStringLiteral("plan-01-trading-plan"));

    root.openSettings();
    scene.click("settingsTab_tags");
    shooter.shoot(scene, QStringLiteral("plan-02-setup-tags"));
    scene.click("managerRename");
    shooter.shoot(scene, QStringLiteral("plan-03-manager-rename"));
    // Each edit is cancelled before the next begins, so the rename and the merge are only shown
    // and the generated tags stay as they were for the later pictures.
    scene.click("managerCancel");
    scene.click("managerMerge");
    shooter.shoot(scene, QStringLiteral("plan-04-manager-merge"));
    scene.click("managerCancel");
    scene.click("managerTagsTab");
    shooter.shoot(scene, QStringLiteral("plan-05-manager-tags"));
    scene.click("editPlaybook");
    shooter.shoot(scene, QStringLiteral("plan-06-playbook-editor"));
    scene.click("closePlaybookEditor");
    scene.click("newPlaybook");
    // Saves a new playbook that has no name yet, to bring up the message in the next picture. The
    // dialog is then closed before the editor is cancelled, and nothing is added to the list.
    scene.click("savePlaybook");
    shooter.shoot(scene, QStringLiteral("plan-07-playbook-name-required"));
    scene.click("dialogButton");
    scene.click("playbookCancel");
    if (auto* scroll = scene.find<QScrollArea>("settingsScroll")) {
        // The playbook list lies below the part that is visible at first, so the panel is scrolled
        // to its end.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    }
    shooter.shoot(scene, QStringLiteral("plan-08-playbook-list"));
    root.closeSettings();
}

void generatedScenes(Shooter& shooter)
{
    // One application runs through all these pictures and its state carries over: overlays are
    // closed again before the next step, while the theme and the window size changed further down
    // stay changed to the end.
    Scene scene;
    scene.home.writeJournalFile(withGuardTripped(generatedJournal(2000)));
    scene.home.acknowledgeDisclaimer();
    scene.start();
    AppRoot& root = scene.root();
    shooter.shoot(scene, QStringLiteral("gen-01-dashboard-guard-banner"));
    for (Screen screen : {Screen::Trades, Screen::Review, Screen::New, Screen::Plans, Screen::Account}) {
        root.setScreen(screen);
        // data() is read as a C string here, so a screen key has to be a view of zero-terminated
        // text, such as a literal. The key also keeps the five file names apart.
        shooter.shoot(scene, QStringLiteral("gen-02-screen-") + QString::fromUtf8(screenKey(screen).data()));
    }
    root.setScreen(Screen::Dashboard);
    root.setAccountSwitcherOpen(true);
    shooter.shoot(scene, QStringLiteral("gen-03-account-switcher"));
    root.setAccountSwitcherOpen(false);

    root.openSettings();
    shooter.shoot(scene, QStringLiteral("gen-04-settings-panel"));
    root.closeSettings();

    root.openReviewPrompt();
    shooter.shoot(scene, QStringLiteral("gen-05-review-prompt"));
    // Saved without filling anything in, to show the answer to an incomplete review. The dialog it
    // raises is closed before the prompt beneath it.
    scene.click("reviewSave");
    shooter.shoot(scene, QStringLiteral("gen-06-review-needs-detail"));
    scene.click("dialogButton");
    root.closeReviewPrompt();

    ui::Dialogs& dialogs = scene.app->window().dialogs();
    // The callback ignores the answer and the picture is followed by Cancel, so no trade is
    // deleted whatever happens to the dialog.
    dialogs.confirm(
        {QStringLiteral("Delete this trade?"),
         QStringLiteral("This permanently removes the trade from your local journal. This cannot be undone."),
         QStringLiteral("Delete Trade"), QStringLiteral("Cancel"), ui::DialogTone::Destructive},
        [](bool) {});
    shooter.shoot(scene, QStringLiteral("gen-07-confirm-destructive"));
    scene.click("dialogCancel");
    // Two alerts are raised one after the other without closing the first, to show how they stack.
    // That is why two clicks on dialogButton follow the picture, one for each.
    dialogs.alert(
        {QStringLiteral("Storage full"),
         QStringLiteral("Quellmark could not save because local storage is full. Remove large trade "
                        "screenshots or export a backup before adding more data."),
         ui::DialogTone::Destructive});
    dialogs.alert({QStringLiteral("Template limit"),
                   QStringLiteral("You can keep up to 20 templates. Delete one first."),
                   ui::DialogTone::Warning});
    shooter.shoot(scene, QStringLiteral("gen-08-stacked-alerts"));
    scene.click("dialogButton");
    scene.click("dialogButton");

    scene.app->window().toasts().success(QStringLiteral("Review saved to your journal."));
    shooter.shoot(scene, QStringLiteral("gen-09-toast-success"));
    scene.app->window().toasts().error(QStringLiteral("Could not open the data folder."));
    shooter.shoot(scene, QStringLiteral("gen-10-toast-error"));

    // front() on an empty vector is undefined, so the picture is skipped for a journal without
    // trades.
    if (!root.journal()->trades.empty()) {
        root.selectTrade(root.journal()->trades.front());
        shooter.shoot(scene, QStringLiteral("gen-11-trade-detail"));
        root.clearSelectedTrade();
    }

    for (ThemeMode mode : {ThemeMode::Dim, ThemeMode::HighContrast}) {
        // The root's journal is not edited in place: a copy is changed and handed to commit(),
        // which is also the way that the application's own edits end.
        Journal next = *root.journal();
        next.settings.themeMode = mode;
        // The mode is not set back after the loop. High contrast comes last, so the gen-13 to
        // gen-15 pictures are taken in that theme.
        root.commit(std::move(next));
        shooter.shoot(scene,
                      QStringLiteral("gen-12-theme-") +
                          (mode == ThemeMode::Dim ? QStringLiteral("dim") : QStringLiteral("high-contrast")));
    }
    // From here on the window stays at this size. shootFullPage() keeps the width of 980 and
    // changes only the height, so the pictures show how each page wraps at the narrowest width.
    scene.app->window().resize(980, 720);
    shooter.shoot(scene, QStringLiteral("gen-13-smallest-window"));
    // Every screen at the smallest window, top to bottom: nothing may need a sideways scroll.
    for (Screen screen : kScreens) {
        root.setScreen(screen);
        shooter.shootFullPage(scene, scene.app->window().frame()->screenWidget(screen),
                              QStringLiteral("gen-14-980-") + QString::fromUtf8(screenKey(screen).data()));
    }
    root.setScreen(Screen::Trades);
    settle();
    // The tabs share one object name, so they are all fetched at once and told apart by their
    // text.
    for (QPushButton* tab : scene.host()->findChildren<QPushButton*>(QStringLiteral("tradeLogTab"))) {
        tab->click();
        // The file name comes from the tab's text in lower case with dashes, so \"Closed Trades\"
        // gives \"closed-trades\". Two tabs with the same text would overwrite each other's
        // picture.
        shooter.shootFullPage(scene, scene.app->window().frame()->screenWidget(Screen::Trades),
                              QStringLiteral("gen-15-980-trades-") + tab->text().toLower().replace(u' ', u'-'));
    }
}

// ---- My Account --------------------------------------------------------------------------------

// The My Account page at the smallest window for a personal account and for a prop challenge with
// entered rules (tracking tiles and events), one account archived, and the new-account dialog.
void accountScenes(Shooter& shooter)
{
    Scene scene;
    Journal journal = generatedJournal(2000);
    // Relies on the generator making at least two accounts by default; only the third is checked
    // for below. The changes go into the journal before it is written, so the application meets
    // them as saved data.
    Account& prop = journal.accounts[1];
    prop.name = "Apex 50K (reset 2)";
    prop.broker = "Tradovate";
    prop.profitTarget = 3000;
    prop.consistencyRulePct = 30;
    prop.minTradingDays = 7;
    prop.maxContracts = 4;
    // The challenge began twelve days before the scene's clock, so there is a span of days for its
    // trading days and events.
    prop.challengeStartedAt = toIso(kNow - std::chrono::hours(24 * 12));
    if (journal.accounts.size() > 2) {
        journal.accounts[2].archived = true;
    }
    scene.home.writeJournalFile(syncActiveAccount(std::move(journal), kNow));
    scene.home.acknowledgeDisclaimer();
    scene.start();
    AppRoot& root = scene.root();
    scene.app->window().resize(980, 720);
    root.setScreen(Screen::Account);
    // Fetched once and used again after the account is switched: the screen's widget stays the
    // same and only its contents change.
    QWidget* page = scene.app->window().frame()->screenWidget(Screen::Account);
    shooter.shoot(scene, QStringLiteral("account-01-personal-top"));
    shooter.shootFullPage(scene, page, QStringLiteral("account-02-personal-full"));
    // Shows the archived account in the list, which the full-page picture below then includes.
    scene.click("toggleArchivedAccounts");
    root.switchAccount(*root.journal()->accounts[1].id);
    shooter.shootFullPage(scene, page, QStringLiteral("account-03-prop-full"));
    scene.click("newAccountButton");
    shooter.shoot(scene, QStringLiteral("account-04-new-account-dialog"));
}

// ---- Log Trade ----------------------------------------------------------------------------------

// Key presses into the widget, as typing does (the form listens to edits, not to set texts).
void typeInto(QWidget* widget, const QString& text)
{
    // Sends one key press for each character straight to the widget, so neither the window system
    // nor the real keyboard focus matters. The key code is 0 because a line edit inserts the
    // event's text; unlike setText(), this emits textEdited. Existing text is not cleared first.
    // Events are processed once, after the last character.
    widget->setFocus();
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &press);
    }
    settle(1);
}

void logTradeScenes(Shooter& shooter)
{
    Scene scene;
    Journal journal = generatedJournal(2000);
    // The journal gets the strict discipline preset, so the attempt to log the trade at the end
    // meets enforced rules and the last picture shows the refusal.
    journal.settings = applyDisciplinePreset(journal.settings, RiskMode::Lock);
    scene.home.writeJournalFile(syncActiveAccount(std::move(journal), kNow));
    scene.home.acknowledgeDisclaimer();
    scene.start();
    scene.root().setScreen(Screen::New);
    shooter.shoot(scene, QStringLiteral("logtrade-01-empty"));

    if (auto* instrument = scene.find<QComboBox>("instrumentInput")) {
        // findText() gives -1 when there is no such entry, and the box would then show no
        // selection. The instrument and direction are chosen before the prices are typed.
        instrument->setCurrentIndex(instrument->findText(QStringLiteral("FUTURES")));
    }
    if (auto* direction = scene.find<QComboBox>("directionInput")) {
        direction->setCurrentIndex(1);
    }
    // The prices describe a short trade: the stop at 18010 lies 10 above the entry at 18000 and
    // the target at 17970 lies 30 below, a reward of 3 to 1. Changing the direction means
    // mirroring the stop and the target too.
    const std::pair<const char*, QString> fields[] = {
        {"symbolInput", QStringLiteral("nq")},  {"entryInput", QStringLiteral("18000")},
        {"stopInput", QStringLiteral("18010")}, {"targetInput", QStringLiteral("17970")},
        {"sizeInput", QStringLiteral("2")},     {"feesInput", QStringLiteral("4.50")},
    };
    for (const auto& [name, text] : fields) {
        if (auto* input = scene.find<QLineEdit>(name)) {
            typeInto(input, text);
        }
    }
    if (auto* chip = scene.find<QPushButton>("setupChip")) {
        chip->click();
    }
    settle();
    shooter.shoot(scene, QStringLiteral("logtrade-02-filled"));
    auto* area = scene.find<QScrollArea>("screenScroll");
    const std::pair<const char*, QString> sections[] = {
        {"calculatorSection", QStringLiteral("logtrade-03-calculator")},
        {"reviewSection", QStringLiteral("logtrade-03-reason-review")},
    };
    // Takes one picture for each section that is on show. A section that is missing is skipped
    // without a message.
    for (const auto& [section, shot] : sections) {
        auto* widget = scene.find<QWidget>(section);
        if (area && widget) {
            // mapTo() gives the section's top in the coordinates of the scrolled page, and 20 less
            // leaves a little space above it: a section at 900 scrolls to 880. The scroll bar
            // clamps values outside its range, so a section near either end is fine.
            area->verticalScrollBar()->setValue(widget->mapTo(area->widget(), QPoint(0, 0)).y() - 20);
            shooter.shoot(scene, shot);
        }
    }
    if (area) {
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    }
    shooter.shoot(scene, QStringLiteral("logtrade-04-filled-lower"));
    // The trade is meant to be refused here; the dialog that says so is closed afterwards.
    scene.click("logTradeButton");
    shooter.shoot(scene, QStringLiteral("logtrade-05-refused"));
    scene.click("dialogButton");
}

// The dashboard from a new user's empty journal to a busy one, with its overlays.
// The busy dashboard at a device pixel ratio of 2 (run with QT_SCALE_FACTOR=2): the picture has
// twice the window's pixels each way, so blurry text or icons drawn at 1x show at once.
void hiDpiScenes(Shooter& shooter)
{
    Scene scene;
    scene.home.writeJournalFile(withGuardTripped(generatedJournal(2000)));
    scene.home.acknowledgeDisclaimer();
    scene.start();
    // Qt reads QT_SCALE_FACTOR when the QApplication is built, so the ratio cannot be set from
    // here. It is printed because the picture is written under the same name at any ratio: a value
    // other than 2.0 means that the run was started without the setting.
    std::printf("device pixel ratio %.1f\n", scene.app->window().devicePixelRatioF());
    shooter.shoot(scene, QStringLiteral("dash-hidpi-2x"));
}

void dashboardScenes(Shooter& shooter)
{
    {
        // The block ends this application and its home before the second scene of the function
        // builds another.
        Scene scene;
        scene.home.acknowledgeDisclaimer();
        Journal fresh = freshJournal(kNow);
        // Marks the account setup as done, so the start leads to the dashboard and not into the
        // setup that freshScenes() shows.
        fresh.account.setupComplete = true;
        fresh.account.startingBalance = 25000;
        fresh.account.maxDailyLoss = 2;
        fresh.account.maxDailyLossUnit = LossUnit::Percent;
        scene.home.writeJournalFile(syncActiveAccount(std::move(fresh), kNow));
        scene.start();
        QWidget* page = scene.app->window().frame()->screenWidget(Screen::Dashboard);
        shooter.shootFullPage(scene, page, QStringLiteral("dash-01-new-user"));
        // Loads the demo data from the empty dashboard, so the second picture shows the same page
        // filled.
        scene.click("exploreDemoData");
        shooter.shootFullPage(scene, page, QStringLiteral("dash-02-demo-data"));
    }
    Scene scene;
    scene.home.writeJournalFile(withGuardTripped(generatedJournal(2000)));
    scene.home.acknowledgeDisclaimer();
    scene.start();
    AppRoot& root = scene.root();
    QWidget* page = scene.app->window().frame()->screenWidget(Screen::Dashboard);
    shooter.shootFullPage(scene, page, QStringLiteral("dash-03-busy-journal"));
    root.activateRecoveryMode();
    shooter.shootFullPage(scene, page, QStringLiteral("dash-04-protocol-active"));
    // Ended again at once, so the pictures after this one show the ordinary dashboard.
    root.cancelRecoveryMode();
    scene.click("dashboardCustomize");
    shooter.shoot(scene, QStringLiteral("dash-05-customize"));
    scene.click("customizeClose");
    scene.click("attentionViewAll");
    shooter.shoot(scene, QStringLiteral("dash-06-needs-attention-modal"));
    scene.click("attentionModalClose");
    // The range and the series are both left set for the pictures below, so the one of all
    // accounts also shows them.
    scene.click("equityRange90D");
    scene.click("equitySeries2");
    shooter.shootFullPage(scene, page, QStringLiteral("dash-07-drawdown-90d"));
    // With a single account there is no wider scope to show, and the picture is left out.
    if (root.derived().multipleAccounts) {
        root.setScope(DashboardScope::All);
        shooter.shootFullPage(scene, page, QStringLiteral("dash-08-all-accounts"));
    }
}

// The broker import wizard at 980 x 720, step by step, on a small futures export.
// The wizard at one window size; `suffix` tells the sizes apart in the file names.
void importScenesAt(Shooter& shooter, int width, int height, const QString& suffix)
{
    // Each size runs the whole wizard in a scene of its own, because a finished import has changed
    // the journal and a second pass would then meet trades it already holds.
    Scene scene;
    Journal journal = freshJournal(kNow);
    journal.account.setupComplete = true;
    journal.account.startingBalance = 50000;
    journal.settings.tradingTimezone = "America/New_York";
    scene.home.writeJournalFile(syncActiveAccount(std::move(journal), kNow));
    scene.home.acknowledgeDisclaimer();
    scene.start();
    scene.app->window().resize(width, height);
    scene.root().setScreen(Screen::Trades);
    settle();
    // The cast is unchecked: it holds as long as the frame keeps a TradeLogScreen for
    // Screen::Trades. The other scenes that drive a page directly rest on the same rule.
    auto* page = static_cast<TradeLogScreen*>(scene.app->window().frame()->screenWidget(Screen::Trades));
    scene.click("tradeLogImport");
    ImportWizard* wizard = page->importWizard();
    // Without a wizard there is nothing to drive, so the scene ends with no pictures of this size.
    if (!wizard) {
        return;
    }
    // Waits while the wizard works, up to 200 rounds of 5 ms sleep, which is about a second plus
    // the event handling. Calling settle() inside the loop matters, since a result from another
    // thread reaches the wizard through the event loop. When the time is up the scene goes on even
    // if the wizard is still busy.
    const auto idle = [wizard] {
        for (int i = 0; i < 200 && wizard->busy(); ++i) {
            QThread::msleep(5);
            settle();
        }
        settle();
    };
    shooter.shoot(scene, QStringLiteral("import-01-upload") + suffix);
    // The rows cover the cases that the preview has to tell apart: 9001 a win, 9002 a loss written
    // in brackets as $(425.00), 9003 twice as an exact duplicate, and 9004 without exit price and
    // result.
    wizard->findChild<QPlainTextEdit*>(QStringLiteral("importPaste"))
        ->setPlainText(QStringLiteral(
            "Trade ID,Symbol,Side,Qty,Entry Price,Exit Price,Open Time,Close Time,P&L,Commission\n"
            "9001,ESH5,Buy,2,5712.25,5718.50,03/03/2025 09:31:05,03/03/2025 09:48:40,$625.00,$4.20\n"
            "9002,NQH5,Sell,1,20110.00,20131.25,03/03/2025 10:02:11,03/03/2025 10:15:02,$(425.00),$2.10\n"
            "9003,ESH5,Buy,1,5705.00,5709.75,03/03/2025 11:20:00,03/03/2025 11:41:30,$237.50,$2.10\n"
            "9003,ESH5,Buy,1,5705.00,5709.75,03/03/2025 11:20:00,03/03/2025 11:41:30,$237.50,$2.10\n"
            "9004,CLJ5,Sell,1,68.42,,03/03/2025 13:05:00,03/03/2025 13:30:00,,$2.40\n"));
    idle();
    shooter.shoot(scene, QStringLiteral("import-02-pasted") + suffix);
    scene.click("importUploadContinue");
    // Chosen only for its picture; the choice goes back to closed trades before the wizard moves
    // on, since these rows are whole trades and not single fills.
    scene.click("importTypeFills");
    shooter.shoot(scene, QStringLiteral("import-03-type-fills") + suffix);
    scene.click("importTypeClosed");
    scene.click("importTypeContinue");
    shooter.shoot(scene, QStringLiteral("import-04-map") + suffix);
    scene.click("importPreview");
    idle();
    shooter.shoot(scene, QStringLiteral("import-05-preview") + suffix);
    scene.click("importValid");
    shooter.shoot(scene, QStringLiteral("import-06-done") + suffix);

    // An orders export of a futures platform: recognised, its fills grouped into trades.
    scene.click("importMore");
    // Handed over as a file's text with its name, without the paste field. The rows hold two round
    // trips: 2 ES bought in 5001 and sold one at a time in 5002 and 5003, and 1 NQ sold in 5005
    // and bought back in 5006. Order 5004 was cancelled with nothing filled. Some values keep a
    // leading space, as such exports have it.
    wizard->processText("orderId,Account,Order ID,B/S,Contract,Product,avgPrice,filledQty,Fill Time,Status\n"
                        "5001,DEMO1234,5001, Buy,ESH5,ES,6050.25,2,03/04/2025 09:31:02, Filled\n"
                        "5002,DEMO1234,5002, Sell,ESH5,ES,6055.00,1,03/04/2025 09:40:11, Filled\n"
                        "5003,DEMO1234,5003, Sell,ESH5,ES,6060.00,1,03/04/2025 09:45:30, Filled\n"
                        "5004,DEMO1234,5004, Buy,ESH5,ES,,0,, Canceled\n"
                        "5005,DEMO1234,5005, Sell,NQH5,NQ,21010.50,1,03/04/2025 10:00:00, Filled\n"
                        "5006,DEMO1234,5006, Buy,NQH5,NQ,21001.00,1,03/04/2025 10:12:40, Filled\n",
                        std::string("Orders.csv"));
    idle();
    shooter.shoot(scene, QStringLiteral("import-07-recognised") + suffix);
    scene.click("importUploadContinue");
    scene.click("importTypeContinue");
    shooter.shoot(scene, QStringLiteral("import-08-fills-map") + suffix);
    scene.click("importPreview");
    idle();
    shooter.shoot(scene, QStringLiteral("import-09-fills-preview") + suffix);
}

void importScenes(Shooter& shooter)
{
    // The first size has no suffix, so its files are named import-01-upload.png and so on, while
    // the second size gives import-01-upload-1280.png. Two sizes with one suffix would overwrite
    // each other.
    importScenesAt(shooter, 980, 720, QString());
    importScenesAt(shooter, 1280, 820, QStringLiteral("-1280"));
}

// The Trade Log and the trade detail dialog in their states.
void tradeLogScenes(Shooter& shooter)
{
    {
        Scene empty;
        Journal journal = freshJournal(kNow);
        journal.account.setupComplete = true;
        journal.account.startingBalance = 50000;
        empty.home.writeJournalFile(syncActiveAccount(std::move(journal), kNow));
        empty.home.acknowledgeDisclaimer();
        empty.start();
        empty.root().setScreen(Screen::Trades);
        shooter.shoot(empty, QStringLiteral("tl-01-no-trades-yet"));
    }
    Scene scene;
    scene.home.writeJournalFile(generatedJournal(2000));
    scene.home.acknowledgeDisclaimer();
    scene.start();
    AppRoot& root = scene.root();
    root.setScreen(Screen::Trades);
    auto* page = static_cast<TradeLogScreen*>(scene.app->window().frame()->screenWidget(Screen::Trades));
    shooter.shoot(scene, QStringLiteral("tl-02-active-trades"));
    // Opens the closing row of the first open trade. When the account has none, the next picture
    // shows the tab without that row.
    for (const TradePtr& t : *root.derived().accountTrades) {
        if (t->isOpen()) {
            page->activeTab()->openQuickClose(t->id);
            break;
        }
    }
    shooter.shoot(scene, QStringLiteral("tl-03-quick-close-row"));
    page->setTab(TradeLogScreen::Tab::Closed);
    shooter.shoot(scene, QStringLiteral("tl-04-closed-trades"));
    // Both conditions apply together: losing trades that also broke a rule. Saving them under a
    // name makes the chip that the picture shows beside the filter panel.
    TradeLogFilters losses;
    losses.violations = RuleStatusFilter::Violations;
    losses.result = ResultFilter::Loss;
    page->closedTab()->applyFresh(losses);
    page->closedTab()->saveCurrent(QStringLiteral("Rule-breaking losers"));
    shooter.shoot(scene, QStringLiteral("tl-05-filter-panel-saved-chip"));
    // A text that no generated trade contains, to reach the state without matches.
    root.setSearchText("zzzz-no-such-trade");
    shooter.shoot(scene, QStringLiteral("tl-06-no-matches"));
    // The search text and the filters both narrow the list, so both are cleared before the day
    // filter; otherwise the chosen day could come out empty.
    root.setSearchText("");
    page->closedTab()->clearAll();
    // Takes the day of the account's first trade, so the filter is sure to match something.
    // front() needs the account to have at least one trade.
    page->setDayFilter(localDayKey(*root.derived().accountTrades->front()));
    shooter.shoot(scene, QStringLiteral("tl-07-day-filter"));
    page->setTab(TradeLogScreen::Tab::Calendar);
    shooter.shoot(scene, QStringLiteral("tl-08-calendar"));

    // The iterators found below point into the list that the root derived from the journal.
    // Nothing may be committed while they are in use, since a commit makes the root derive its
    // figures again; the edit further down is cancelled for that reason as well.
    const auto& trades = *root.derived().accountTrades;
    // Looks for a closed trade that has notes and at least one rule violation, so the detail
    // dialog has something to show in those parts.
    const auto closed = std::find_if(trades.begin(), trades.end(), [](const TradePtr& t) {
        return !t->isOpen() && !t->notes.empty() && violationCount(*t) > 0;
    });
    const auto open =
        std::find_if(trades.begin(), trades.end(), [](const TradePtr& t) { return t->isOpen(); });
    if (closed != trades.end()) {
        root.selectTrade(*closed);
        shooter.shoot(scene, QStringLiteral("tl-09-detail-closed"));
        scene.click("tradeDetailEdit");
        shooter.shoot(scene, QStringLiteral("tl-10-detail-editing"));
        // Leaves the editing state without saving before the selection is cleared.
        scene.click("cancelEditTrade");
        root.clearSelectedTrade();
    }
    if (open != trades.end()) {
        root.selectTrade(*open);
        shooter.shoot(scene, QStringLiteral("tl-11-detail-active"));
        root.clearSelectedTrade();
    }
}

// The Trade Log's Calendar with Day Detail and its Charts tab, at the default size, whole, and in
// the smallest window.
void reviewTabScenes(Shooter& shooter)
{
    Scene scene;
    scene.home.writeJournalFile(generatedJournal(2000));
    scene.home.acknowledgeDisclaimer();
    scene.start();
    AppRoot& root = scene.root();
    root.setScreen(Screen::Trades);
    auto* page = static_cast<TradeLogScreen*>(scene.app->window().frame()->screenWidget(Screen::Trades));
    QWidget* screen = page;
    page->setTab(TradeLogScreen::Tab::Calendar);
    const auto& trades = *root.derived().accountTrades;
    const auto closed = std::find_if(trades.begin(), trades.end(), [](const TradePtr& t) { return !t->isOpen(); });
    if (closed != trades.end()) {
        // The day key starts with the year and holds the month from its sixth character:
        // 2026-12-14 gives 2026 and 12. stoi reads decimal, so a month written 08 comes out as 8.
        const std::string day = localDayKey(**closed);
        page->calendarTab()->setMonth({std::stoi(day.substr(0, 4)), static_cast<unsigned>(std::stoi(day.substr(5, 2)))});
        shooter.shootFullPage(scene, screen, QStringLiteral("rt-01-calendar"));
        page->calendarTab()->openDay(day);
        shooter.shoot(scene, QStringLiteral("rt-02-day-detail"));
        // The day detail is closed again so that it does not lie over the pictures that follow.
        page->calendarTab()->closeDay();
    }
    // A month long before the scene's clock, chosen to show the calendar without any trades.
    page->calendarTab()->setMonth({2001, 1});
    shooter.shoot(scene, QStringLiteral("rt-03-calendar-empty-month"));
    page->setTab(TradeLogScreen::Tab::Charts);
    shooter.shootFullPage(scene, screen, QStringLiteral("rt-04-charts"));
    page->chartsTab()->setDimension(BreakdownDimension::MistakeTag);
    page->chartsTab()->setScope(ReviewScope::All);
    shooter.shootFullPage(scene, screen, QStringLiteral("rt-05-charts-all-mistake-tags"));

    scene.app->window().resize(980, 720);
    // Only the scope goes back to the active account. The breakdown by mistake tag set above stays
    // for the two pictures at this size.
    page->chartsTab()->setScope(ReviewScope::Active);
    shooter.shoot(scene, QStringLiteral("rt-06-charts-980"));
    shooter.shootFullPage(scene, screen, QStringLiteral("rt-07-charts-980-whole"));
    page->setTab(TradeLogScreen::Tab::Calendar);
    if (closed != trades.end()) {
        const std::string day = localDayKey(**closed);
        page->calendarTab()->setMonth({std::stoi(day.substr(0, 4)), static_cast<unsigned>(std::stoi(day.substr(5, 2)))});
        shooter.shootFullPage(scene, screen, QStringLiteral("rt-08-calendar-980"));
        page->calendarTab()->openDay(day);
        shooter.shoot(scene, QStringLiteral("rt-09-day-detail-980"));
        page->calendarTab()->closeDay();
    }

    // Fewer than five closed trades: the placeholder.
    Scene few;
    // Building the second scene has just pointed the environment at its own home, while the first
    // application is still alive. The first scene must not be used from here on.
    Journal journal = generatedJournal(2000);
    std::vector<TradePtr> kept;
    // Keeps the first four trades that have a result, one below the five that the charts ask for.
    // Open trades are dropped altogether.
    for (const TradePtr& t : journal.trades) {
        if (t->pnl && kept.size() < 4) {
            kept.push_back(t);
        }
    }
    journal.trades = kept;
    few.home.writeJournalFile(syncActiveAccount(std::move(journal), kNow));
    few.home.acknowledgeDisclaimer();
    few.start();
    few.root().setScreen(Screen::Trades);
    auto* fewPage = static_cast<TradeLogScreen*>(few.app->window().frame()->screenWidget(Screen::Trades));
    fewPage->setTab(TradeLogScreen::Tab::Charts);
    shooter.shootFullPage(few, fewPage, QStringLiteral("rt-10-charts-placeholder"));
}

// ---- Measurements -------------------------------------------------------------------------------

class PaintWatch : public QObject
{
public:
    // Has to be set before the filter is installed, because the first paint event reads it without
    // a check. The timer must outlive the watch.
    QElapsedTimer* clock = nullptr;
    // -1 means not painted yet. 0 would not do, since it is a valid reading of the timer.
    qint64 firstPaint = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Notes only the first paint of the watched widget, at the moment when the event arrives
        // and before the widget has drawn anything. The event is passed on, so the painting itself
        // goes ahead.
        if (event->type() == QEvent::Paint && firstPaint < 0) {
            firstPaint = clock->elapsed();
        }
        return QObject::eventFilter(watched, event);
    }
};

// Uses the application's default options apart from onStep, and so its ordinary clock and
// scheduler instead of the manual ones of a Scene. The delayed file write therefore really happens
// during the measurement.
int measure()
{
    const Journal big = bench::generateJournal({.trades = 10000});
    Home home;
    // Saved a day ago by the clock the application runs on, so that the second start finds the
    // mirror newer than the file, as it is after any ordinary session.
    home.writeJournalFile(big, systemNow() - std::chrono::hours(24));
    home.acknowledgeDisclaimer();

    for (const char* round :
         {"first start (journal.json adopted, mirror written)", "second start (mirror and file)"}) {
        QElapsedTimer elapsed;
        elapsed.start();
        PaintWatch watch;
        watch.clock = &elapsed;
        ApplicationOptions options;
        std::string steps;
        qint64 last = 0;
        // Reports each step's own duration by subtracting the time of the step before: steps that
        // end at 120 and 200 ms are listed as 120 ms and 80 ms. It captures locals by reference,
        // so these have to live as long as the application does.
        options.onStep = [&](const char* step) {
            const qint64 at = elapsed.elapsed();
            steps += std::string(steps.empty() ? "" : ", ") + step + " " + std::to_string(at - last) + " ms";
            last = at;
        };
        auto app = std::make_unique<Application>(options);
        const qint64 built = elapsed.elapsed();
        QWidget* dashboard = app->window().frame()->screenWidget(Screen::Dashboard);
        dashboard->installEventFilter(&watch);
        // The paint comes through the event loop, so the loop is turned here in slices of at most
        // 5 ms. After 20 seconds it gives up, and the first paint is then printed as -1.
        while (watch.firstPaint < 0 && elapsed.elapsed() < 20000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        std::printf("%s: %zu trades; steps: %s; all ready %lld ms, dashboard first paint %lld ms\n", round,
                    app->root().journal()->trades.size(), steps.c_str(), static_cast<long long>(built),
                    static_cast<long long>(watch.firstPaint));
        dashboard->removeEventFilter(&watch);

        // Only the second start goes on to the commits, since it stands for an ordinary session.
        if (std::string(round).starts_with("second")) {
            // The longest gap between 2 ms ticks while one changed trade is committed and the
            // window redraws, and for two seconds after (the file write runs on its worker).
            AppRoot& root = app->root();
            qint64 longest = 0;
            QElapsedTimer gap;
            QTimer ticker;
            ticker.setTimerType(Qt::PreciseTimer);
            ticker.setInterval(2);
            // restart() returns the time since the last tick and begins the next interval. With a
            // free loop that is about 2 ms; when something holds the interface thread for 40 ms,
            // the next tick comes late and records about 40.
            QObject::connect(&ticker, &QTimer::timeout, [&] { longest = std::max(longest, gap.restart()); });
            auto runFor = [](int ms) {
                QElapsedTimer run;
                run.start();
                while (run.elapsed() < ms) {
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                }
            };
            // Lets the work left over from the start run out before the ticker begins, so it is
            // not counted as a stall.
            runFor(500);
            gap.start();
            ticker.start();
            runFor(2500); // idle: what the machine itself costs
            const qint64 idleLongest = longest;
            // Cleared so that the figure printed for the commits does not include a stall from the
            // idle phase.
            longest = 0;
            std::vector<qint64> commitMs;
            for (int i = 0; i < 5; ++i) {
                // The five commits are due at 10, 1010, 2010, 3010 and 4010 ms. The callbacks
                // refer to locals of this block, so all of them have to fire before it ends; the
                // run of 6500 ms below leaves about two and a half seconds after the last.
                QTimer::singleShot(10 + i * 1000, [&] {
                    // The commit itself (what every edit ends in), without opening the trade's
                    // detail as the detail dialog's own update does.
                    Trade changed = *root.derived().accountTrades->front();
                    // The notes grow by one remark with each commit, so every commit really
                    // changes the trade.
                    changed.notes += " (reviewed)";
                    changed.json = {};
                    Journal next = *root.journal();
                    for (TradePtr& t : next.trades) {
                        if (t->id == changed.id) {
                            // Only this pointer is replaced; the other trades stay shared between
                            // the old and the new journal.
                            t = std::make_shared<const Trade>(changed);
                            break;
                        }
                    }
                    // Started after the copy of the journal has been made, so the printed commit
                    // times leave the copying out. The event-loop stall does include it, because
                    // the whole callback runs between two ticks.
                    QElapsedTimer commitTime;
                    commitTime.start();
                    root.commit(std::move(next));
                    commitMs.push_back(commitTime.elapsed());
                });
            }
            runFor(6500); // each commit, the redraw, and the file write 800 ms later on its worker
            ticker.stop();
            // Sorted for the median and the longest: with five values, index 5 / 2 = 2 is the
            // middle one.
            std::sort(commitMs.begin(), commitMs.end());
            std::printf("idle event loop: longest stall %lld ms\n", static_cast<long long>(idleLongest));
            std::printf(
                "5 commits of one changed trade: %lld ms median, %lld ms longest in the commit itself; "
                "longest event-loop stall %lld ms\n",
                static_cast<long long>(commitMs[commitMs.size() / 2]),
                static_cast<long long>(commitMs.back()), static_cast<long long>(longest));
        }
        // The application is shut down before the next round opens the same home, and before the
        // timer and the step text it refers to go away.
        app.reset();
    }
    return 0;
}

// Typing into the Log Trade form with a generated journal of 10,000 trades loaded: the time from a
// key press to the updated figures, and to the next painted frame.
int measureLogTrade()
{
    Home home;
    home.writeJournalFile(bench::generateJournal({.trades = 10000}));
    home.acknowledgeDisclaimer();
    ApplicationOptions options;
    // Runs without a Scene, on the application's own clock and scheduler, which is why the lookup
    // of visible fields is repeated below.
    auto app = std::make_unique<Application>(options);
    settle(10);
    app->root().setScreen(Screen::New);
    settle(10);
    auto find = [&](const char* name) {
        QLineEdit* found = nullptr;
        for (QLineEdit* w : app->window().findChildren<QLineEdit*>(QString::fromLatin1(name))) {
            if (w->isVisible()) {
                found = w;
            }
        }
        return found;
    };
    // The other fields are filled first so that each key in the entry field leads to real figures.
    // The entry itself is left out, as it is the field that is measured.
    const std::pair<const char*, QString> fields[] = {{"symbolInput", QStringLiteral("NQ")},
                                                      {"stopInput", QStringLiteral("18010")},
                                                      {"targetInput", QStringLiteral("17970")},
                                                      {"sizeInput", QStringLiteral("2")}};
    for (const auto& [name, text] : fields) {
        if (QLineEdit* input = find(name)) {
            typeInto(input, text);
        }
    }
    QLineEdit* entry = find("entryInput");
    if (!entry) {
        std::fprintf(stderr, "no entry field\n");
        return 1;
    }
    entry->setFocus();
    // Wall time, and the interface thread's own CPU time (which other programs on a busy machine
    // do not inflate).
    auto threadMs = [] {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
    };
    std::vector<double> figures;
    std::vector<double> frames;
    std::vector<double> figuresCpu;
    std::vector<double> framesCpu;
    const QString digits = QStringLiteral("18000.25");
    for (int round = 0; round < 40; ++round) {
        // \"18000.25\" has 8 characters, so a round is 16 presses: the first 8 type the price and
        // the next 8 erase it. The field is empty again for the next round, and 40 rounds give 640
        // samples.
        for (int i = 0; i < digits.size() * 2; ++i) {
            const bool erase = i >= digits.size();
            // digits[i] is evaluated only while typing, so the index stays within the text
            // although i runs to twice its length.
            QKeyEvent press(QEvent::KeyPress, erase ? Qt::Key_Backspace : 0, Qt::NoModifier,
                            erase ? QString() : QString(digits[i]));
            QElapsedTimer timer;
            timer.start();
            const double cpuStart = threadMs();
            QCoreApplication::sendEvent(entry, &press);
            // sendEvent() returns after the form's directly connected handlers have run, so this
            // is the time until the figures are up to date and before anything is painted.
            figures.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
            figuresCpu.push_back(threadMs() - cpuStart);
            // The repaint of what changed, as the next frame draws it.
            QCoreApplication::processEvents();
            // The timer is not restarted, so this value contains the one above; the painting alone
            // is the difference of the two.
            frames.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
            framesCpu.push_back(threadMs() - cpuStart);
        }
    }
    // Takes the samples by value because it sorts them. With 640 samples the median is at index
    // 320 and the 99th percentile at 640 * 99 / 100 = 633.
    auto report = [](const char* what, std::vector<double> ms) {
        std::sort(ms.begin(), ms.end());
        std::printf("%s: %zu key presses, median %.2f ms, 99th percentile %.2f ms, longest %.2f ms\n", what,
                    ms.size(), ms[ms.size() / 2], ms[ms.size() * 99 / 100], ms.back());
    };
    std::printf("Log Trade with %zu trades loaded\n", app->root().journal()->trades.size());
    report("key press to updated figures", figures);
    report("key press to painted window", frames);
    report("key press to updated figures, thread CPU time", figuresCpu);
    report("key press to painted window, thread CPU time", framesCpu);
    return 0;
}

// How long the dashboard takes to show a commit on a long journal: the page's own re-render
// (figures and widgets, from the props the root hands it) and the whole commit (root recompute,
// mirror write, every redraw).
int measureDashboard()
{
    // Each size gets its own scene, which is destroyed before the larger journal is generated.
    for (const std::size_t trades : {std::size_t(10000), std::size_t(100000)}) {
        Scene scene;
        scene.home.writeJournalFile(generatedJournal(trades));
        scene.home.acknowledgeDisclaimer();
        scene.start();
        AppRoot& root = scene.root();
        auto* page =
            static_cast<DashboardScreen*>(scene.app->window().frame()->screenWidget(Screen::Dashboard));
        settle();
        for (const DashboardScope scope : {DashboardScope::Active, DashboardScope::All}) {
            root.setScope(scope);
            settle();
            std::vector<double> pageMs;
            std::vector<double> commitMs;
            // Seven rounds, so the median is the fourth value after sorting, and one slow round
            // does not shift it much.
            for (int i = 0; i < 7; ++i) {
                Journal next = *root.journal();
                Trade changed = *next.trades.front();
                // Each round adds to the notes, so no commit hands the root an unchanged trade.
                changed.notes += " (reviewed)";
                changed.json = {};
                next.trades.front() = std::make_shared<const Trade>(std::move(changed));
                QElapsedTimer commitTime;
                commitTime.start();
                root.commit(std::move(next));
                commitMs.push_back(static_cast<double>(commitTime.nsecsElapsed()) / 1e6);
                // The redraw that the commit caused is finished here, outside both timers, so it
                // does not leak into the time of the page.
                settle();
                // The props are built before the timer starts: the page figure covers setProps()
                // alone and leaves out the work of collecting them.
                const DashboardProps props = dashboardProps(root);
                QElapsedTimer pageTime;
                pageTime.start();
                page->setProps(props);
                pageMs.push_back(static_cast<double>(pageTime.nsecsElapsed()) / 1e6);
                settle();
            }
            std::sort(pageMs.begin(), pageMs.end());
            std::sort(commitMs.begin(), commitMs.end());
            std::printf(
                "%zu trades, %s scope (%zu trades in scope): dashboard re-render %.1f ms median (%.1f ms "
                "longest); whole commit %.1f ms median (%.1f ms longest)\n",
                trades, scope == DashboardScope::All ? "all-accounts" : "active-account",
                root.derived().scopeTrades->size(), pageMs[pageMs.size() / 2], pageMs.back(),
                commitMs[commitMs.size() / 2], commitMs.back());
        }
    }
    return 0;
}


// My Account on the 100k journal over three accounts: the page's re-render after a commit (on the
// personal and on the prop account) and Set Active including the root's recompute.
int measureAccount()
{
    Scene scene;
    scene.home.writeJournalFile(generatedJournal(100000));
    scene.home.acknowledgeDisclaimer();
    scene.start();
    AppRoot& root = scene.root();
    root.setScreen(Screen::Account);
    settle();
    auto* page = static_cast<MyAccountScreen*>(scene.app->window().frame()->screenWidget(Screen::Account));
    // Takes a copy to sort and returns the middle value; for an even count that is the upper of
    // the two. The list must not be empty.
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    for (std::size_t accountIndex : {std::size_t(0), std::size_t(1)}) {
        root.switchAccount(*root.journal()->accounts[accountIndex].id);
        settle();
        std::vector<double> pageMs;
        for (int i = 0; i < 7; ++i) {
            Journal next = *root.journal();
            // The name gets one more mark in each round, so the commit always changes the account.
            next.account.name += "'";
            root.commit(std::move(next));
            settle();
            QElapsedTimer time;
            time.start();
            // Here the props are built inside the timed part, unlike in measureDashboard(), so the
            // two figures are not directly comparable.
            page->setProps(journalProps(root));
            pageMs.push_back(static_cast<double>(time.nsecsElapsed()) / 1e6);
            settle();
        }
        std::printf("100000 trades, %s account (%zu trades): My Account re-render %.1f ms median\n",
                    std::string(toString(root.journal()->account.accountType)).c_str(),
                    root.derived().accountTrades->size(), median(pageMs));
        // A commit that edited one of the account's trades: the page goes from the version before
        // to the one after (and back, between the runs), each a change of one trade.
        std::vector<double> editMs;
        const std::string activeId = *root.journal()->account.id;
        for (int i = 0; i < 7; ++i) {
            // Taken before the commit, so the page can be put back to this version and then timed
            // on the way to the new one.
            const JournalProps before = journalProps(root);
            Journal next = *root.journal();
            // The search starts 977 trades further on in each run (0, 977, 1954 and so on up to
            // 5862), which spreads the edits over the journal instead of changing its first trade
            // each time. The first trade found with a result in the active account is the one
            // edited.
            for (std::size_t k = static_cast<std::size_t>(i) * 977; k < next.trades.size(); ++k) {
                const TradePtr& t = next.trades[k];
                if (t && t->pnl && t->accountId.value_or("") == activeId) {
                    Trade edited = *t;
                    edited.pnl = *edited.pnl + 1;
                    next.trades[k] = std::make_shared<const Trade>(std::move(edited));
                    break;
                }
            }
            root.commit(std::move(next));
            settle();
            const JournalProps after = journalProps(root);
            // The page already shows the new version through the commit, so it is first set back,
            // untimed. The timed call then carries exactly the change of one trade.
            page->setProps(before);
            QElapsedTimer time;
            time.start();
            page->setProps(after);
            editMs.push_back(static_cast<double>(time.nsecsElapsed()) / 1e6);
            settle();
        }
        std::printf("100000 trades, %s account: My Account re-render after a commit editing one trade %.1f ms median\n",
                    std::string(toString(root.journal()->account.accountType)).c_str(), median(editMs));
    }
    std::vector<double> switchMs;
    for (int i = 0; i < 6; ++i) {
        // The loop above ended on account 1, and this one goes 0, 1, 0, 1, so each call is a real
        // switch. The id is copied because the journal it comes from is replaced by the switch.
        const std::string id = *root.journal()->accounts[static_cast<std::size_t>(i % 2)].id;
        QElapsedTimer time;
        time.start();
        root.switchAccount(id);
        // Still inside the timed part, so that the redraw caused by the switch is counted.
        QCoreApplication::processEvents();
        switchMs.push_back(static_cast<double>(time.nsecsElapsed()) / 1e6);
        settle();
    }
    std::printf("100000 trades: Set Active with the recompute and the page %.1f ms median\n", median(switchMs));
    return 0;
}

// ---- Settings panel -------------------------------------------------------------------------------

// Every tab of the Settings panel, and the states worth a look: the Custom mode with a behaviour rule
// switched on, the instruments list with the built-in table shown, a storage check, the automatic
// backup list, the Legal & Privacy dialog and a prop account's rules.
void settingsScenes(Shooter& shooter)
{
    Scene scene;
    Journal journal = generatedJournal(2000);
    InstrumentAssumption fdax;
    fdax.id = "assume_00000000-0000-4000-8000-0000000000aa";
    fdax.symbol = "FDAX";
    // An instrument of the user's own with each field filled. The numbers fit together: 0.5 points
    // a tick at a multiplier of 25 gives the tick value of 12.5.
    fdax.instrumentProfile = InstrumentProfile::Cfd;
    fdax.multiplier = 25;
    fdax.multiplierLabel = "per index point";
    fdax.tickSize = 0.5;
    fdax.tickValue = 12.5;
    fdax.notes = "broker CFD on DAX";
    fdax.createdAt = fdax.updatedAt = toIso(kNow);
    // Starts as a copy of the other entry, so every field that should differ has to be set or
    // cleared. Its optional fields are emptied and it is archived, to show the plainest kind of
    // row beside the full one.
    InstrumentAssumption mes = fdax;
    mes.id = "assume_00000000-0000-4000-8000-0000000000bb";
    mes.symbol = "MES";
    mes.instrumentProfile = InstrumentProfile::Futures;
    mes.multiplier = 5;
    mes.multiplierLabel.reset();
    mes.tickSize.reset();
    mes.tickValue.reset();
    mes.notes.reset();
    mes.archived = true;
    journal.instrumentAssumptions = std::vector<InstrumentAssumption>{mes, fdax};
    scene.home.writeJournalFile(syncActiveAccount(std::move(journal), kNow));
    scene.home.acknowledgeDisclaimer();
    scene.start();
    AppRoot& root = scene.root();
    SettingsOverlay* panel = scene.app->window().frame()->settings();
    root.openSettings();
    settle();
    int n = 1;
    // Each call takes the next number, giving names such as settings-01- followed by the tab's
    // key. A picture added in the middle therefore renames all that come after it.
    const auto name = [&n](const char* what) {
        return QStringLiteral("settings-%1-%2").arg(n++, 2, 10, QLatin1Char('0')).arg(QLatin1String(what));
    };
    for (const SettingsTab& tab : kSettingsTabs) {
        panel->showTab(tab.key);
        shooter.shoot(scene, name(tab.key.data()));
    }

    panel->showTab("risk");
    scene.click("presetGuided");
    // The object name is on the whole row, and the switch itself is looked up inside it.
    if (auto* row = scene.find<QWidget>("switch_requireNoteAfterViolation")) {
        if (auto* control = row->findChild<ui::Switch*>()) {
            // Changing a single setting after picking the Guided preset is what turns the mode to
            // Custom, which the picture is meant to show.
            control->click();
            settle();
        }
    }
    if (auto* card = scene.find<QWidget>("rule_cooldownAfterLoss")) {
        if (auto* control = card->findChild<ui::Switch*>()) {
            control->click();
            settle();
        }
    }
    shooter.shoot(scene, name("risk-custom-and-rule-on"));
    if (auto* scroll = scene.find<QScrollArea>("settingsScroll")) {
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    }
    shooter.shoot(scene, name("risk-active-discipline"));

    panel->showTab("instruments");
    scene.click("builtInToggle");
    if (auto* scroll = scene.find<QScrollArea>("settingsScroll")) {
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    }
    shooter.shoot(scene, name("instruments-built-ins"));
    panel->showTab("instruments");
    if (auto* symbol = scene.find<QLineEdit>("assumptionSymbol")) {
        symbol->setText(QStringLiteral("MNQ"));
    }
    if (auto* multiplier = scene.find<QLineEdit>("assumptionMultiplier")) {
        // A multiplier of zero is entered to make the form refuse the entry; the message is closed
        // after the picture.
        multiplier->setText(QStringLiteral("0"));
    }
    scene.click("assumptionSubmit");
    shooter.shoot(scene, name("instruments-invalid"));
    scene.click("dialogButton");

    panel->showTab("data");
    scene.click("createBackupNow");
    scene.click("checkBackupHealth");
    // The backup and the check finish in the background, so the page is asked to wait for them,
    // and settle() then shows their results. The cast gives null when the page is of another type,
    // and the wait is then skipped.
    if (auto* page = dynamic_cast<DataTab*>(panel->page("data"))) {
        page->waitForBackgroundWork();
    }
    settle();
    shooter.shoot(scene, name("data-storage-check"));
    scene.click("automaticBackupsToggle");
    if (auto* page = dynamic_cast<DataTab*>(panel->page("data"))) {
        page->waitForBackgroundWork();
    }
    settle();
    if (auto* scroll = scene.find<QScrollArea>("settingsScroll")) {
        // Scrolls on from where the panel stands, so the position depends on the steps before it;
        // the scroll bar clamps the value at the end.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->value() + 420);
    }
    shooter.shoot(scene, name("data-automatic-backups"));
    if (auto* scroll = scene.find<QScrollArea>("settingsScroll")) {
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    }
    if (auto* field = scene.find<QLineEdit>("resetField")) {
        // Only fills the field in, to show the section ready for use. The button is not pressed,
        // so the journal stays for the pictures below.
        field->setText(QStringLiteral("RESET"));
    }
    shooter.shoot(scene, name("data-danger-zone"));

    panel->showTab("about");
    scene.click("viewDisclaimer");
    shooter.shoot(scene, name("legal-dialog"));
    scene.click("legalClose");

    Journal prop = *root.journal();
    // Committed after the general pictures, so the first round over the tabs shows a personal
    // account and only the later ones show the prop rules.
    prop.account.accountType = AccountType::PropChallenge;
    prop.account.profitTarget = 3000;
    prop.account.maxDailyLoss = 2;
    prop.account.maxDailyLossUnit = LossUnit::Percent;
    prop.account.maxTotalLoss = 2500;
    prop.account.maxTotalLossUnit = LossUnit::Usd;
    prop.account.trailingDrawdown = 2500;
    prop.account.drawdownType = DrawdownType::EndOfDayTrailing;
    prop.account.challengeStartedAt = toIso(kNow - std::chrono::hours(24 * 20));
    root.commit(std::move(prop));
    panel->showTab("prop");
    shooter.shoot(scene, name("prop-challenge"));

    // The screenshot health check after a scan, with its export buttons.
    panel->showTab("data");
    scene.click("scanScreenshotHealth");
    if (auto* page = dynamic_cast<DataTab*>(panel->page("data"))) {
        page->waitForBackgroundWork();
    }
    settle();
    if (auto* health = scene.find<QWidget>("scanScreenshotHealth")) {
        if (auto* scroll = scene.find<QScrollArea>("settingsScroll")) {
            // Scrolls just as far as needed to bring the scan button into view with 200 pixels
            // around it above and below, which leaves room for the results.
            scroll->ensureWidgetVisible(health, 0, 200);
        }
    }
    shooter.shoot(scene, name("data-screenshot-health"));

    // Every tab at the smallest window, page by page down its scrolling content; a tab that
    // scrolls sideways there is named on standard error.
    scene.app->window().resize(980, 720);
    settle();
    for (const SettingsTab& tab : kSettingsTabs) {
        panel->showTab(tab.key);
        settle();
        auto* scroll = scene.find<QScrollArea>("settingsScroll");
        if (scroll == nullptr) {
            // A tab without the scroll area is passed over, and no small picture is made of it.
            continue;
        }
        QScrollBar* bar = scroll->verticalScrollBar();
        if (scroll->horizontalScrollBar()->maximum() > 0) {
            std::fprintf(stderr, "settings tab %s scrolls sideways at 980x720 (%d px)\n", tab.key.data(),
                         scroll->horizontalScrollBar()->maximum());
        }
        // Moves down one visible height at a time. With a maximum of 900 and a page step of 600,
        // top runs 0, 600, 1200; the bar clamps the last to 900, so the third picture shows the
        // end and the loop stops. A tab that fits gives one picture. The page step has to be above
        // zero, or the loop would not end.
        for (int part = 1, top = 0;; ++part, top += bar->pageStep()) {
            bar->setValue(top);
            shooter.shoot(scene, QStringLiteral("settings-small-%1-%2").arg(QLatin1String(tab.key.data())).arg(part));
            if (top >= bar->maximum()) {
                break;
            }
        }
        bar->setValue(0);
    }
    root.closeSettings();
}

// How long the Settings panel takes to show itself and each tab, painted, on a journal of 100,000
// trades: the first visit of a tab makes its page, a second visit only shows it again.
int measureSettings()
{
    Scene scene;
    scene.home.writeJournalFile(generatedJournal(100000));
    scene.home.acknowledgeDisclaimer();
    scene.start();
    AppRoot& root = scene.root();
    SettingsOverlay* panel = scene.app->window().frame()->settings();
    QWidget& window = scene.app->window();
    // Wall time, and the interface thread's own CPU time (which other programs on a busy machine
    // do not inflate).
    struct Figure {
        double wall = 0;
        double cpu = 0;
    };
    const auto threadMs = [] {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
    };
    // Times one action up to the finished picture. repaint() draws at once instead of queueing an
    // update, and the posted events go first so that new pages are laid out before they are drawn.
    // The whole window is painted each time, so every figure carries that cost.
    const auto painted = [&window, &threadMs](const std::function<void()>& step) {
        QElapsedTimer timer;
        const double cpuStart = threadMs();
        timer.start();
        step();
        QCoreApplication::sendPostedEvents();
        window.repaint();
        return Figure{static_cast<double>(timer.nsecsElapsed()) / 1e6, threadMs() - cpuStart};
    };
    std::printf("Settings panel on %zu trades, to the painted window (wall / interface thread CPU):\n",
                root.journal()->trades.size());
    // The two maxima are kept separately, so the slowest wall time and the slowest CPU time may
    // come from different tabs.
    Figure worst;
    // The panel is closed between the two visits but not destroyed, so the second visit shows the
    // cost without making the pages.
    for (int visit = 1; visit <= 2; ++visit) {
        const Figure open = painted([&root] { root.openSettings(); });
        std::printf("  visit %d: open (General) %6.1f / %6.1f ms\n", visit, open.wall, open.cpu);
        worst = {std::max(worst.wall, open.wall), std::max(worst.cpu, open.cpu)};
        for (const SettingsTab& tab : kSettingsTabs) {
            const Figure shown = painted([panel, &tab] { panel->showTab(tab.key); });
            std::printf("  visit %d: %-15s %6.1f / %6.1f ms\n", visit, tab.label.data(), shown.wall, shown.cpu);
            worst = {std::max(worst.wall, shown.wall), std::max(worst.cpu, shown.cpu)};
        }
        root.closeSettings();
        settle();
    }
    std::printf("  slowest open or tab switch %.1f / %.1f ms\n", worst.wall, worst.cpu);
    // A change made on the panel: the commit and the redraw of the tab that made it.
    panel->showTab("display");
    root.openSettings();
    settle();
    // The copy of the journal is made inside the timed step, so this figure includes it, unlike
    // the commit times of the other measurements.
    const Figure commit = painted([&root] {
        Journal next = *root.journal();
        next.settings.numberDisplayMode = NumberDisplayMode::Compact;
        root.commit(std::move(next));
    });
    std::printf("  a setting changed (commit and redraw) %.1f / %.1f ms\n", commit.wall, commit.cpu);
    return 0;
}
} // namespace

// The Review page: empty, with data in one account and in several, and at the smallest window.
void reviewScenes(Shooter& shooter)
{
    {
        Scene empty;
        Journal journal = freshJournal(kNow);
        journal.account.setupComplete = true;
        journal.account.startingBalance = 50000;
        empty.home.writeJournalFile(syncActiveAccount(std::move(journal), kNow));
        empty.home.acknowledgeDisclaimer();
        empty.start();
        empty.root().setScreen(Screen::Review);
        shooter.shoot(empty, QStringLiteral("review-01-no-trades"));
    }
    {
        Scene single;
        // Calls the generator directly because generatedJournal() does not set the number of
        // accounts. With one account the page has no choice of scope to offer.
        single.home.writeJournalFile(bench::generateJournal({.trades = 1500, .accounts = 1}));
        single.home.acknowledgeDisclaimer();
        single.start();
        single.root().setScreen(Screen::Review);
        QWidget* page = single.app->window().frame()->screenWidget(Screen::Review);
        shooter.shootFullPage(single, page, QStringLiteral("review-02-one-account-week"));
    }
    Scene scene;
    scene.home.writeJournalFile(generatedJournal(2000));
    scene.home.acknowledgeDisclaimer();
    scene.start();
    scene.root().setScreen(Screen::Review);
    auto* page = static_cast<ReviewScreen*>(scene.app->window().frame()->screenWidget(Screen::Review));
    page->setKind(PeriodKind::Month);
    shooter.shootFullPage(scene, page, QStringLiteral("review-03-accounts-month"));
    // The scope and the period are set one after the other without a picture between them;
    // shootFullPage() settles before it measures the page.
    page->setScope(ReviewScope::All);
    page->setKind(PeriodKind::Year);
    shooter.shootFullPage(scene, page, QStringLiteral("review-04-all-accounts-year"));
    page->setScope(ReviewScope::Active);
    page->setKind(PeriodKind::Week);
    // Goes back week by week, at most 60, until the page shows its note for a period without
    // trades. If every one of them has trades, the picture shows the last week reached.
    for (int i = 0; i < 60; ++i) {
        page->previousPeriod(); // a quiet week
        settle();
        // isHidden() asks for the widget's own state and not whether its ancestors are on show.
        // The widget has to exist, since the result of findChild() is used without a check.
        if (!page->findChild<QWidget*>(QStringLiteral("reviewNoPeriodTrades"))->isHidden()) {
            break;
        }
    }
    shooter.shoot(scene, QStringLiteral("review-05-empty-period"));
    page->setKind(PeriodKind::Month);
    scene.app->window().resize(980, 720);
    shooter.shoot(scene, QStringLiteral("review-06-smallest-window"));
    shooter.shootFullPage(scene, page, QStringLiteral("review-07-smallest-window-full"));
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Set before any Home or Application is used, because the data folder's path contains this
    // name.
    QApplication::setApplicationName(QStringLiteral("Quellmark"));
    // OUTDIR is required even by the measuring modes, which do not use it, because the mode is
    // read from the second argument.
    if (argc < 2) {
        std::fprintf(
            stderr,
            "usage: quellmark_screenshots OUTDIR [--measure | --measure-logtrade | --measure-dashboard | "
            "--measure-settings | --measure-account | --trade-log | --hidpi | --plan | --review-tabs | --account | "
            "--review | --import | --settings]\n");
        return 2;
    }
    // The measuring modes return before the Shooter is built, so they do not create OUTDIR. Only
    // one mode is read; further arguments are ignored.
    if (argc > 2 && std::string(argv[2]) == "--measure") {
        return measure();
    }
    if (argc > 2 && std::string(argv[2]) == "--measure-logtrade") {
        return measureLogTrade();
    }
    if (argc > 2 && std::string(argv[2]) == "--measure-dashboard") {
        return measureDashboard();
    }
    if (argc > 2 && std::string(argv[2]) == "--measure-account") {
        return measureAccount();
    }
    if (argc > 2 && std::string(argv[2]) == "--measure-settings") {
        return measureSettings();
    }
    // Creates OUTDIR, and the modes below each draw one group of pictures into it.
    Shooter shooter(QString::fromLocal8Bit(argv[1]));
    if (argc > 2 && std::string(argv[2]) == "--trade-log") {
        tradeLogScenes(shooter);
        return 0;
    }
    if (argc > 2 && std::string(argv[2]) == "--hidpi") {
        hiDpiScenes(shooter);
        return 0;
    }
    if (argc > 2 && std::string(argv[2]) == "--account") {
        accountScenes(shooter);
        return 0;
    }
    if (argc > 2 && std::string(argv[2]) == "--review") {
        reviewScenes(shooter);
        return 0;
    }
    if (argc > 2 && std::string(argv[2]) == "--plan") {
        planScenes(shooter);
        return 0;
    }
    if (argc > 2 && std::string(argv[2]) == "--settings") {
        settingsScenes(shooter);
        return 0;
    }
    if (argc > 2 && std::string(argv[2]) == "--review-tabs") {
        reviewTabScenes(shooter);
        return 0;
    }
    if (argc > 2 && std::string(argv[2]) == "--import") {
        importScenes(shooter);
        return 0;
    }
    // Reached without a mode, and also with one that is not known. Draws all groups except the one
    // for high pixel density, which needs its own environment setting. Each group builds its own
    // scenes, so the order here is free.
    widgetGallery(QString::fromLocal8Bit(argv[1]));
    freshScenes(shooter);
    generatedScenes(shooter);
    planScenes(shooter);
    logTradeScenes(shooter);
    dashboardScenes(shooter);
    tradeLogScenes(shooter);
    reviewTabScenes(shooter);
    reviewScenes(shooter);
    importScenes(shooter);
    settingsScenes(shooter);
    accountScenes(shooter);
    return 0;
}
