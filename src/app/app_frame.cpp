/*
 * Brings the widgets in line with the root's state each time the root reports a change. The change
 * mask arrives in render(), which marks pages as stale, updates the banners, switches the page,
 * gives the current screen its props and finally settles the overlays. Stack pages, page layouts
 * and stale flags share one index, the position of the screen in kScreens. Screens and overlays
 * built late are reached through accessors that create them when needed, so either a render or the
 * background chain started by the first paint may build a part, whichever comes first.
 */
#include "app/app_frame.h"

#include "app/account_setup_overlay.h"
#include "app/app_root.h"
#include "app/disclaimer_overlay.h"
#include "app/guard_banner.h"
#include "app/review_prompt.h"
#include "app/root_props.h"
#include "app/settings_overlay.h"
#include "app/sidebar.h"
#include "app/ui/dialogs.h"
#include "app/ui/palette.h"
#include "app/ui/style_sheet.h"
#include "app/ui/widgets.h"
#include "screens/account/my_account_screen.h"
#include "screens/dashboard/dashboard_screen.h"
#include "screens/entry/log_trade_screen.h"
#include "screens/entry/setup_tags_tab.h"
#include "screens/entry/trade_detail_dialog.h"
#include "screens/entry/trading_plan_screen.h"
#include "screens/review/review_screen.h"
#include "screens/review/trade_log_screen.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace qm {

namespace {

// Whether an overlay has been built and is shown.
bool shown(const QWidget* layer)
{
    // Null counts as not shown, which lets callers test overlays that are not built yet.
    // isHidden() tells whether the layer itself was hidden, so the answer does not depend on the
    // window being visible.
    return layer != nullptr && !layer->isHidden();
}

// The index is used for the stack, pageLayouts_ and stale_ alike. A screen missing from kScreens
// falls back to 0, the first page.
std::size_t indexOf(Screen screen)
{
    for (std::size_t i = 0; i < kScreens.size(); ++i) {
        if (kScreens[i] == screen) {
            return i;
        }
    }
    return 0;
}

} // namespace

// Builds the permanent parts and connects to the root last, so no change can reach render() while
// members are still unset. The frame keeps references to the root, in root_ and in the banner
// callbacks, so the root must outlive it.
AppFrame::AppFrame(AppRoot& root, QWidget* host) : QWidget(host), root_(root), host_(host)
{
    setObjectName(QStringLiteral("appFrame"));
    AppServices& services = root.services();

    sidebar_ = new Sidebar(root, this);

    dashboard_ = new DashboardScreen(dashboardActions(root), services);

    dashboardBanner_ = new GuardBanner(GuardBanner::Place::Dashboard, [&root] { root.openReviewPrompt(); });
    logTradeBanner_ = new GuardBanner(GuardBanner::Place::LogTrade, [&root] { root.openReviewPrompt(); });
    auto* logTradeTop = new QWidget;
    auto* logTradeTopLayout = new QVBoxLayout(logTradeTop);
    logTradeTopLayout->setContentsMargins(0, 0, 0, 0);
    logTradeTopLayout->setSpacing(12);
    auto* badgeRow = new QHBoxLayout;
    loggingTo_ = ui::makeLabel({}, QStringLiteral("badge"));
    loggingTo_->setObjectName(QStringLiteral("loggingToBadge"));
    badgeRow->addWidget(loggingTo_);
    badgeRow->addStretch(1);
    logTradeTopLayout->addLayout(badgeRow);
    logTradeTopLayout->addWidget(logTradeBanner_);

    // The pages in the order of kScreens, each given its screen when that is built.
    stack_ = new QStackedWidget;
    stack_->setObjectName(QStringLiteral("screens"));
    // page() appends one layout per call and the stack one page, so this loop is what keeps both
    // in the order of kScreens. Adding a page anywhere else would shift the indexes.
    for (const Screen screen : kScreens) {
        stack_->addWidget(page(screen == Screen::Dashboard ? dashboardBanner_
                               : screen == Screen::New     ? logTradeTop
                                                           : nullptr));
    }
    // Has to follow the loop, because place() looks up the layout that page() recorded for this
    // screen.
    place(Screen::Dashboard, dashboard_);

    auto* main = new QWidget;
    main->setObjectName(QStringLiteral("mainArea"));
    main->setAttribute(Qt::WA_StyledBackground);
    auto* mainLayout = new QVBoxLayout(main);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->addWidget(stack_);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(sidebar_);
    layout->addWidget(main, 1);

    // These two may be asked for at the start.
    setup_ = new AccountSetupOverlay(host, accountSetupActions(root), services);
    disclaimer_ = new DisclaimerOverlay(host, [&root] { root.acknowledgeDisclaimer(); });

    // Everything starts stale, so each screen gets its props the first time it is shown. The array
    // has six flags, so kScreens must not grow beyond six entries without it.
    stale_.fill(true);
    connect(&root, &AppRoot::changed, this, &AppFrame::render);
}

// The layout of the body is remembered, not the scroll area, since later steps need it to insert
// the screen and to change the margins. Whatever is passed as `above` goes in first and so stays
// over the screen placed later.
QScrollArea* AppFrame::page(QWidget* above)
{
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("screenScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("screenScrollBody"));
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(32, 28, 32, 32);
    pageLayouts_.push_back(layout);
    layout->setSpacing(18);
    if (above) {
        layout->addWidget(above);
    }
    scroll->setWidget(body);
    return scroll;
}

void AppFrame::place(Screen screen, QWidget* content)
{
    // The cast holds because page() puts nothing but QVBoxLayout objects into pageLayouts_. The
    // stretch of 1 gives the screen the height left under a banner, and adding it to the layout
    // makes it a child of the page, which then owns it.
    static_cast<QVBoxLayout*>(pageLayouts_[indexOf(screen)])->addWidget(content, 1);
}

// Building a screen does not give it any props. One built in the background keeps its stale flag
// and is filled by render() when it is entered; the other screen accessors work the same way.
TradeLogScreen* AppFrame::tradeLog()
{
    if (!tradeLog_) {
        tradeLog_ = new TradeLogScreen(tradeLogActions(root_), root_.services());
        place(Screen::Trades, tradeLog_);
    }
    return tradeLog_;
}

ReviewScreen* AppFrame::review()
{
    if (!review_) {
        review_ = new ReviewScreen(reviewActions(root_), root_.services());
        place(Screen::Review, review_);
    }
    return review_;
}

LogTradeScreen* AppFrame::logTrade()
{
    if (!logTrade_) {
        logTrade_ = new LogTradeScreen(logTradeActions(root_), root_.services());
        place(Screen::New, logTrade_);
    }
    return logTrade_;
}

TradingPlanScreen* AppFrame::plans()
{
    if (!plans_) {
        plans_ = new TradingPlanScreen(journalActions(root_), root_.services());
        place(Screen::Plans, plans_);
    }
    return plans_;
}

MyAccountScreen* AppFrame::account()
{
    if (!account_) {
        account_ = new MyAccountScreen(myAccountActions(root_), root_.services(), host_);
        place(Screen::Account, account_);
    }
    return account_;
}

TradeDetailDialog* AppFrame::tradeDetail()
{
    if (!tradeDetail_) {
        tradeDetail_ = new TradeDetailDialog(host_, tradeDetailActions(root_), root_.services());
    }
    return tradeDetail_;
}

// The panel and its tags tab are built together, so setupTags_ is set whenever settings_ is.
// renderOverlays() relies on that when it gives both their props.
SettingsOverlay* AppFrame::settings()
{
    if (!settings_) {
        settings_ = new SettingsOverlay(host_, settingsActions(root_), root_.services());
        setupTags_ = new SetupTagsTab(host_, journalActions(root_), root_.services());
        settings_->setTabContent("tags", setupTags_);
    }
    return settings_;
}

ReviewPrompt* AppFrame::reviewPrompt()
{
    if (!reviewPrompt_) {
        reviewPrompt_ = new ReviewPrompt(host_, reviewPromptActions(root_), root_.services().dialogs);
    }
    return reviewPrompt_;
}

void AppFrame::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    // Paint events keep coming, and without the flag each of them would start another chain of
    // builds.
    if (!restStarted_) {
        restStarted_ = true;
        buildNextLater();
    }
}

// A zero timer lets pending input and paint events run between two builds, so the window stays
// responsive. With the frame as context object, a pending call is dropped if the frame is
// destroyed.
void AppFrame::buildNextLater()
{
    QTimer::singleShot(0, this, [this] {
        // Each entry yields true only if it had to build its part; the null test comes first, so a
        // part already built on demand is skipped. With the Trade Log built and Log Trade missing,
        // the first entry gives false, the second builds and gives true, and the next turn is
        // requested. When all give false, the chain ends.
        const std::initializer_list<std::function<bool()>> parts{
            [this] { return tradeLog_ == nullptr && tradeLog(); },
            [this] { return logTrade_ == nullptr && logTrade(); },
            [this] { return tradeDetail_ == nullptr && tradeDetail(); },
            [this] { return review_ == nullptr && review(); },
            [this] { return plans_ == nullptr && plans(); },
            [this] { return account_ == nullptr && account(); },
            [this] { return reviewPrompt_ == nullptr && reviewPrompt(); },
            [this] { return settings_ == nullptr && settings(); },
        };
        for (const auto& build : parts) {
            if (build()) {
                buildNextLater();
                return;
            }
        }
    });
}

void AppFrame::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A frame 1099 px wide gets side margins of 16, one of 1100 px gets 32. Margins are set only
    // when the side changes, so ordinary resizing does not invalidate every page layout.
    const int side = width() < 1100 ? 16 : 32;
    for (QLayout* layout : pageLayouts_) {
        if (layout->contentsMargins().left() != side) {
            layout->setContentsMargins(side, 28, side, 32);
        }
    }
}

// Asking for a screen builds it if necessary, so the result is not null even before its first
// visit.
QWidget* AppFrame::screenWidget(Screen screen)
{
    switch (screen) {
    case Screen::Trades:
        return tradeLog();
    case Screen::Review:
        return review();
    case Screen::New:
        return logTrade();
    case Screen::Plans:
        return plans();
    case Screen::Account:
        return account();
    case Screen::Dashboard:
        break;
    }
    return dashboard_;
}

void AppFrame::renderAll()
{
    // With every bit set, each test of the mask passes, so nothing is skipped for lack of a
    // reported change.
    render(~0);
}

// The order matters: pages are marked stale before the current one is checked, and overlays come
// last so that focus is settled over the final page.
void AppFrame::render(int changes)
{
    const Journal& journal = *root_.journal();
    const RootState& state = root_.state();
    const DerivedState& derived = root_.derived();

    // A journal change is reported for many reasons, so the theme is reapplied only when the mode
    // really differs.
    if ((changes & AppRoot::JournalChanged) && journal.settings.themeMode != ui::currentTheme()) {
        ui::applyTheme(host_, journal.settings.themeMode);
    }
    sidebar_->refresh();

    // Marks the visible page as well; its flag is cleared further down once it has been redrawn.
    // Changes to the guard, the overlays or the navigation alone leave the flags as they are.
    if (changes & (AppRoot::JournalChanged | AppRoot::StatusChanged | AppRoot::ViewStateChanged)) {
        stale_.fill(true);
    }
    // The banners and the badge belong to the frame, not to a screen, so they are updated even
    // while their page is hidden and need no stale flag.
    if (changes & (AppRoot::JournalChanged | AppRoot::GuardChanged)) {
        dashboardBanner_->setResult(derived.guard);
        logTradeBanner_->setResult(derived.guard);
        loggingTo_->setText(QStringLiteral("Logging to: ") +
                            QString::fromStdString(derived.activeAccountName));
    }
    const std::size_t current = indexOf(state.screen);
    // Must be worked out before the switch. A stack starts at index 0, so opening on the first
    // page does not count as entering; that page is drawn through its stale flag instead.
    const bool entering = stack_->currentIndex() != static_cast<int>(current);
    if (entering) {
        stack_->setCurrentIndex(static_cast<int>(current));
        // A page opens at its top, wherever it was left.
        if (auto* scroll = qobject_cast<QScrollArea*>(stack_->currentWidget())) {
            scroll->verticalScrollBar()->setValue(0);
            scroll->horizontalScrollBar()->setValue(0);
        }
    }
    // The two entering cases come before the stale test, because startVisit() takes the props
    // itself and must run even if the page is up to date. Clearing the flag avoids a second
    // drawing at the next change.
    if (entering && state.screen == Screen::Trades) {
        tradeLog()->startVisit(tradeLogProps(root_)); // the Trade Log starts afresh at every visit
        stale_[current] = false;
    } else if (entering && state.screen == Screen::Review) {
        review()->startVisit(reviewProps(root_)); // so does the Review page: this week, active account
        stale_[current] = false;
    } else if (stale_[current]) {
        // Any other page is redrawn only if something changed since it was last drawn; entering an
        // up-to-date page keeps it as it was.
        renderScreen(state.screen);
        stale_[current] = false;
    }
    renderOverlays(changes);
}

// The accessors build a missing screen here, so a page visited before the background chain reached
// it is not left empty.
void AppFrame::renderScreen(Screen screen)
{
    switch (screen) {
    case Screen::Dashboard:
        dashboard_->setProps(dashboardProps(root_));
        break;
    case Screen::Trades:
        tradeLog()->setProps(tradeLogProps(root_));
        break;
    case Screen::Review:
        review()->setProps(reviewProps(root_));
        break;
    case Screen::New:
        logTrade()->setProps(logTradeProps(root_));
        break;
    case Screen::Plans:
        plans()->setProps(journalProps(root_));
        break;
    case Screen::Account:
        account()->setProps(journalProps(root_));
        break;
    }
}

// Compares what the state asks for with what is on screen, overlay by overlay, and acts on the
// difference. Running it again with the same state therefore neither reopens nor closes anything.
void AppFrame::renderOverlays(int changes)
{
    const RootState& state = root_.state();
    const DerivedState& derived = root_.derived();

    const bool detail = static_cast<bool>(state.selectedTrade);
    if (detail && (changes & (AppRoot::OverlaysChanged | AppRoot::JournalChanged))) {
        tradeDetail()->setProps(tradeDetailProps(root_));
    }
    // The hide branch can use the pointer directly: it is reached only if shown() was true, which
    // rules out null.
    if (detail != shown(tradeDetail_)) {
        detail ? tradeDetail()->showLayer() : tradeDetail_->hide();
    }

    // Props are renewed when the panel is about to open or the journal changed. This also builds
    // the panel, so the code below can use settings_ without the accessor.
    if (state.settingsOpen && (changes & AppRoot::JournalChanged || !shown(settings_))) {
        settings()->setProps(journalProps(root_));
        setupTags_->setProps(journalProps(root_));
    }
    if (state.settingsOpen && !shown(settings_)) {
        settings_->openPanel();
        if (!state.settingsTab.empty()) {
            settings_->showTab(state.settingsTab);
        }
    } else if (state.settingsOpen && !state.settingsTab.empty() && (changes & AppRoot::NavigationChanged)) {
        settings_->showTab(state.settingsTab); // asked for a tab while the panel was open
    } else if (!state.settingsOpen && shown(settings_)) {
        // The dashboard reloads its layout once, as the panel closes, and not at each change made
        // while it is open.
        settings_->hide();
        dashboard_->reloadLayout();
    }

    if (state.reviewPromptOpen && !shown(reviewPrompt_)) {
        // The reset comes before the props and only on opening. Later journal or guard changes
        // renew the props alone, so they do not reset a prompt in use.
        reviewPrompt()->reset();
        reviewPrompt_->setProps(reviewPromptProps(root_));
        reviewPrompt_->showLayer();
    } else if (state.reviewPromptOpen && (changes & (AppRoot::JournalChanged | AppRoot::GuardChanged))) {
        reviewPrompt_->setProps(reviewPromptProps(root_));
    } else if (!state.reviewPromptOpen && shown(reviewPrompt_)) {
        reviewPrompt_->hide();
    }

    if (derived.needsAccountSetup && setup_->isHidden()) {
        // Filled only on the way from hidden to shown, because prefill() would overwrite typed
        // values.
        setup_->prefill(root_.journal());
        setup_->showLayer();
    } else if (derived.needsAccountSetup && (changes & AppRoot::JournalChanged)) {
        // Keep what the trader typed; only the journal the setup completes moves on.
        setup_->setJournal(root_.journal());
    } else if (!derived.needsAccountSetup && !setup_->isHidden()) {
        setup_->hide();
    }

    if (state.disclaimerShown && disclaimer_->isHidden()) {
        disclaimer_->showLayer();
    } else if (!state.disclaimerShown && !disclaimer_->isHidden()) {
        disclaimer_->hide();
    }
    focusTopOverlay();
}

void AppFrame::focusTopOverlay()
{
    // The keyboard belongs to the overlay on top (unless a dialog is open over it), never to
    // what lies underneath.
    if (root_.services().dialogs.openCount() > 0) {
        return;
    }
    // Listed from the top layer down: the first one shown decides and the loop stops there.
    // Overlays not built yet are null and are passed over by shown().
    for (QWidget* layer :
         std::initializer_list<QWidget*>{disclaimer_, setup_, reviewPrompt_, settings_, tradeDetail_}) {
        if (!shown(layer)) {
            continue;
        }
        // Focus already inside the layer is left alone, so a redraw does not pull the cursor out
        // of a field being typed in. Otherwise the layer passes focus on to its proxy if it has
        // one, which for the account setup is the capital field.
        QWidget* focused = QApplication::focusWidget();
        if (!focused || !layer->isAncestorOf(focused)) {
            layer->setFocus(Qt::OtherFocusReason);
        }
        return;
    }
}

} // namespace qm
