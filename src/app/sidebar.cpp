/*
 * Builds the sidebar column: brand, navigation, active account card and storage footer. The
 * constructor creates the fixed widgets once; refresh() then copies the root's state, journal and
 * derived values into them, and only the account list is torn down and made anew. Clicks do not
 * change these widgets themselves but call root_, so the new state shows once refresh() runs
 * again. Storage status is also polled by a timer, apart from those refreshes.
 */
#include "app/sidebar.h"

#include "app/app_root.h"
#include "app/formatting.h"
#include "app/ui/palette.h"
#include "app/ui/icons.h"
#include "app/ui/style_sheet.h"
#include "app/ui/widgets.h"
#include "engine/text.h"
#include "model/number_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace qm {

namespace {

// Gives the flag as text, the form in which the "active" role and property are set throughout this
// code.
QString activeFlag(bool on)
{
    return on ? QStringLiteral("true") : QStringLiteral("false");
}

// The product mark: an emerald tile with a rising line, drawn so it follows the theme.
class Logo : public QWidget
{
public:
    explicit Logo(QWidget* parent = nullptr) : QWidget(parent) { setFixedSize(36, 36); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The colours are looked up at each paint and not kept, so a repaint after a theme change
        // picks up the new ones.
        QLinearGradient fill(0, 0, width(), height());
        fill.setColorAt(0, ui::themed(ui::colour::emerald400));
        fill.setColorAt(1, ui::themed(ui::colour::emerald500));
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(rect(), 10, 10);
        // The points are pixels within the fixed 36 x 36 tile. Since y grows downwards, going from
        // 25 to 11 makes the line rise, with a small dip at (20, 22).
        QPainterPath line;
        line.moveTo(8, 25);
        line.lineTo(15, 18);
        line.lineTo(20, 22);
        line.lineTo(28, 11);
        p.setPen(QPen(ui::themed(ui::colour::onEmerald), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(line);
    }
};

} // namespace

// Creates every widget that refresh() writes to, then calls it once at the end. The root must
// already hold a journal, because refresh() dereferences it without a check.
Sidebar::Sidebar(AppRoot& root, QWidget* parent) : QFrame(parent), root_(root)
{
    setObjectName(QStringLiteral("sidebar"));
    // The fixed width is also what rebuildSwitcher() starts from when it works out how much room
    // an account name has.
    setFixedWidth(268);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 20, 18, 16);
    layout->setSpacing(6);

    // Header
    auto* brandRow = new QHBoxLayout;
    brandRow->setSpacing(10);
    brandRow->addWidget(new Logo);
    auto* brandTexts = new QVBoxLayout;
    brandTexts->setSpacing(0);
    auto* name = ui::makeLabel(QStringLiteral("Quellmark"));
    name->setObjectName(QStringLiteral("sidebarProductName"));
    brandTexts->addWidget(name);
    brandTexts->addWidget(
        ui::makeLabel(QStringLiteral("Private trading discipline OS"), QStringLiteral("muted")));
    brandRow->addLayout(brandTexts, 1);
    layout->addLayout(brandRow);
    auto* badgeRow = new QHBoxLayout;
    auto* badge = ui::makeLabel(QStringLiteral("Local-First"), QStringLiteral("badge"));
    badge->setObjectName(QStringLiteral("localFirstBadge"));
    badgeRow->addWidget(badge);
    badgeRow->addStretch(1);
    layout->addSpacing(4);
    layout->addLayout(badgeRow);
    auto* claim = ui::makeLabel(QStringLiteral("Built for risk control, rule adherence, and consistency."),
                                QStringLiteral("faint"));
    claim->setWordWrap(true);
    layout->addWidget(claim);
    layout->addSpacing(14);

    // Navigation
    for (std::size_t i = 0; i < kScreens.size(); ++i) {
        const Screen screen = kScreens[i];
        auto* button = ui::makeButton(ui::qstr(screenLabel(screen)), QStringLiteral("nav"));
        button->setObjectName(QStringLiteral("nav_") + ui::qstr(screenKey(screen)));
        // The screen is captured by value, since the loop variable is gone by the time of a click.
        connect(button, &QPushButton::clicked, this, [this, screen] { root_.setScreen(screen); });
        // The button is stored at the index of its screen in kScreens; refresh() relies on that to
        // highlight the right one.
        screenButtons_[i] = button;
        layout->addWidget(button);
    }
    settingsEntry_ = ui::makeButton(QStringLiteral("Settings"), QStringLiteral("nav"));
    settingsEntry_->setObjectName(QStringLiteral("nav_settings"));
    connect(settingsEntry_, &QPushButton::clicked, this, [this] { root_.openSettings(); });
    layout->addWidget(settingsEntry_);
    layout->addSpacing(14);

    // Active account card
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("activeAccountCard"));
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(14, 12, 14, 12);
    cardLayout->setSpacing(4);
    auto* cardTop = new QHBoxLayout;
    cardTop->addWidget(ui::makeCaption(QStringLiteral("Active Account")), 1);
    switcherToggle_ = ui::makeButton(QStringLiteral("Switch"), QStringLiteral("link"));
    switcherToggle_->setObjectName(QStringLiteral("accountSwitcherToggle"));
    // Reads the flag at the moment of the click and asks the root for the opposite. The button's
    // own text is left to refresh().
    connect(switcherToggle_, &QPushButton::clicked, this,
            [this] { root_.setAccountSwitcherOpen(!root_.state().accountSwitcherOpen); });
    cardTop->addWidget(switcherToggle_);
    cardLayout->addLayout(cardTop);
    accountName_ = ui::makeLabel({}, QStringLiteral("value"));
    accountName_->setObjectName(QStringLiteral("activeAccountName"));
    accountName_->setWordWrap(true);
    cardLayout->addWidget(accountName_);
    accountType_ = ui::makeLabel({}, QStringLiteral("muted"));
    accountType_->setObjectName(QStringLiteral("activeAccountType"));
    accountType_->setWordWrap(true);
    cardLayout->addWidget(accountType_);
    switcher_ = new QWidget;
    switcher_->setObjectName(QStringLiteral("accountSwitcherList"));
    switcherLayout_ = new QVBoxLayout(switcher_);
    switcherLayout_->setContentsMargins(0, 6, 0, 6);
    switcherLayout_->setSpacing(2);
    // A long list scrolls within the card instead of squeezing its entries on a short window.
    switcherScroll_ = new QScrollArea;
    switcherScroll_->setObjectName(QStringLiteral("accountSwitcherScroll"));
    // Lets the list take the width of the scroll area, which matters because horizontal scrolling
    // is switched off below.
    switcherScroll_->setWidgetResizable(true);
    switcherScroll_->setFrameShape(QFrame::NoFrame);
    switcherScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without a filled viewport the card's own background shows behind the entries.
    switcherScroll_->viewport()->setAutoFillBackground(false);
    // Keeps part of the list visible when the window is short; the rest is reached by scrolling.
    switcherScroll_->setMinimumHeight(96);
    switcherScroll_->setWidget(switcher_);
    cardLayout->addWidget(switcherScroll_, 1);
    riskLine_ = ui::makeLabel({}, QStringLiteral("faint"));
    riskLine_->setObjectName(QStringLiteral("activeAccountRiskLine"));
    cardLayout->addWidget(riskLine_);
    // The stretch gives the spare height to the card's place in the column, which pushes the
    // footer to the bottom, while AlignTop keeps the card itself at the top instead of stretching
    // it.
    layout->addWidget(card, 1, Qt::AlignTop);

    // Footer
    auto* footer = new QHBoxLayout;
    footer->setSpacing(10);
    storageDot_ = new QLabel;
    storageDot_->setObjectName(QStringLiteral("localModeDot"));
    footer->addWidget(storageDot_, 0, Qt::AlignVCenter);
    auto* footerTexts = new QVBoxLayout;
    footerTexts->setSpacing(0);
    storageTitle_ = ui::makeLabel(QStringLiteral("Local Mode"), QStringLiteral("value"));
    storageTitle_->setObjectName(QStringLiteral("storageTitle"));
    footerTexts->addWidget(storageTitle_);
    storageLine_ = ui::makeLabel(QStringLiteral("All data stored locally"), QStringLiteral("faint"));
    storageLine_->setObjectName(QStringLiteral("storageLine"));
    footerTexts->addWidget(storageLine_);
    storageDetails_ = ui::makeButton(QStringLiteral("Data & Backups"), QStringLiteral("link"));
    storageDetails_->setObjectName(QStringLiteral("storageDetails"));
    // "data" is the key of the Data & Backups tab in kSettingsTabs. The button is visible only
    // while saving fails.
    connect(storageDetails_, &QPushButton::clicked, this, [this] { root_.openSettings("data"); });
    footerTexts->addWidget(storageDetails_, 0, Qt::AlignLeft);
    footer->addLayout(footerTexts, 1);
    auto* gear = ui::makeButton({}, QStringLiteral("icon"));
    ui::setButtonIcon(gear, ui::Icon::Settings, {18, 18});
    gear->setObjectName(QStringLiteral("openSettingsButton"));
    gear->setAccessibleName(QStringLiteral("Open Settings"));
    gear->setToolTip(QStringLiteral("Open Settings"));
    gear->setFixedSize(34, 34);
    connect(gear, &QPushButton::clicked, this, [this] { root_.openSettings(); });
    footer->addWidget(gear);
    layout->addLayout(footer);

    // The journal file is written in the background; its failure shows here without a redraw.
    auto* storagePoll = new QTimer(this);
    storagePoll->setInterval(1000);
    connect(storagePoll, &QTimer::timeout, this, [this] { refreshStorage(); });
    storagePoll->start();
    // Must come after all the widgets are made, since it writes to members set throughout the
    // constructor.
    refresh();
}

// Brings the footer in line with the store's status. Only StorageStatus::Error counts as failing;
// any other status reads as "Local Mode". Both cases set the same properties, so a warning is
// taken back once saving works again.
void Sidebar::refreshStorage()
{
    const StoreStatus status = root_.services().store.status();
    const bool failing = status.status == StorageStatus::Error;
    ui::setStyleRole(storageDot_, "tone", failing ? QStringLiteral("warning") : QString());
    ui::setStyleRole(storageTitle_, "tone", failing ? QStringLiteral("warning") : QString());
    storageTitle_->setText(failing ? QStringLiteral("Storage error") : QStringLiteral("Local Mode"));
    storageLine_->setText(failing ? QStringLiteral("Journal file not saved; changes kept in app storage")
                                  : QStringLiteral("All data stored locally"));
    // The failure text is too long for one line of the narrow column, so it wraps; the normal text
    // stays on a single line.
    storageLine_->setWordWrap(failing);
    storageDetails_->setVisible(failing);
    // The reason appears as a tooltip on both labels; an empty string removes the one left by an
    // earlier failure.
    const QString why = failing ? QString::fromStdString(status.statusError) : QString();
    storageTitle_->setToolTip(why);
    storageLine_->setToolTip(why);
}

// Redraws the sidebar from the root's current state. It can be run at any time after construction,
// as it sets each value afresh and does not build on what was shown before.
void Sidebar::refresh()
{
    refreshStorage();
    const RootState& state = root_.state();
    const Journal& journal = *root_.journal();
    const DerivedState& derived = root_.derived();
    for (std::size_t i = 0; i < kScreens.size(); ++i) {
        ui::setStyleRole(screenButtons_[i], "active", activeFlag(kScreens[i] == state.screen));
    }
    ui::setStyleRole(settingsEntry_, "active", activeFlag(state.settingsOpen));

    // A name that is empty after trimming gets the default title below, so the card is not left
    // without a heading.
    const std::string_view name = trimmed(journal.account.name);
    accountName_->setText(name.empty() ? QStringLiteral("Main Trading Account") : ui::qstr(name));
    accountType_->setText(ui::qstr(displayName(journal.account.accountType)) + QStringLiteral(" · ") +
                          ui::qstr(displayName(journal.account.drawdownType)));

    switcherToggle_->setVisible(derived.multipleAccounts);
    switcherToggle_->setText(state.accountSwitcherOpen ? QStringLiteral("Hide") : QStringLiteral("Switch"));
    // The open flag alone is not enough: if it is still set when multipleAccounts is false, the
    // list stays hidden along with its toggle.
    const bool showSwitcher = derived.multipleAccounts && state.accountSwitcherOpen;
    if (showSwitcher) {
        // Done before the list is made visible, and on each refresh while it is open, so renamed,
        // added or archived accounts show up. A closed list keeps its old entries, unseen, until
        // it is next opened.
        rebuildSwitcher();
    }
    switcherScroll_->setVisible(showSwitcher);

    const auto& plan = derived.activePlan;
    // The two-argument arg() fills both places in one pass, so the first value is not searched for
    // placeholders. The percent sign after %1 is plain text: a first value of "0.5" reads "Max
    // risk 0.5%".
    riskLine_->setText(
        QStringLiteral("Max risk %1% · Min R:R %2")
            .arg(plan ? QString::fromStdString(jsNumber(plan->maxRiskPerTradePct)) : QStringLiteral("N/A"),
                 plan ? QString::fromStdString(jsNumber(plan->minRiskRewardRatio)) : QStringLiteral("N/A")));
}

// Empties the list and fills it again from the journal, with one entry for each account that is
// not archived and the "Manage accounts" link last, which is there even when no account is listed.
void Sidebar::rebuildSwitcher()
{
    // takeAt() hands over the layout item but not its widget, so the two are disposed of
    // separately. The loop ends when the layout is empty and takeAt() returns null.
    while (QLayoutItem* item = switcherLayout_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Later: the widget may be the button whose click is being handled.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const Journal& journal = *root_.journal();
    const std::string& activeId = root_.derived().activeAccountId;
    for (const Account& account : journal.accounts) {
        // The archived flag is optional, and an account without it counts as not archived.
        if (account.archived.value_or(false)) {
            continue;
        }
        const std::string_view accountName = trimmed(account.name);
        const QString shownName = accountName.empty() ? QStringLiteral("Unnamed account") : ui::qstr(accountName);
        // The parent is given at creation, so the style rules that depend on where the entry sits
        // apply before its font is measured.
        auto* entry = ui::makeButton({}, QStringLiteral("accountEntry"), switcher_);
        // A long name is cut short with "…" to the card's width; the whole name is its tooltip.
        entry->ensurePolished();
        // Taken only after the polish, because the style sheet may change the font and the text
        // would otherwise be cut to the wrong width.
        const QFontMetrics metrics(entry->font());
        // The sidebar less its margins, the card's and the entry's own padding.
        const int room = width() - 2 * 18 - 2 * 14 - 2 * 9 - 8;
        // Name and account type are cut separately, so a long name does not use up the room of the
        // second line.
        entry->setText(ui::buttonText(metrics.elidedText(shownName, Qt::ElideRight, room) + QStringLiteral("\n") +
                                      metrics.elidedText(ui::qstr(displayName(account.accountType)),
                                                         Qt::ElideRight, room)));
        entry->setToolTip(shownName);
        // A copy and not a reference, because the lambda below runs later, when this journal's
        // accounts may have been replaced. A missing id becomes an empty string.
        const std::string id = account.id.value_or("");
        entry->setObjectName(QStringLiteral("accountEntry_") + QString::fromStdString(id));
        entry->setProperty("active", activeFlag(id == activeId));
        // Asks for the list to be closed first and then switches the account, using the lambda's
        // own copy of the id.
        connect(entry, &QPushButton::clicked, this, [this, id] {
            root_.setAccountSwitcherOpen(false);
            root_.switchAccount(id);
        });
        switcherLayout_->addWidget(entry);
    }
    auto* manage = ui::makeButton(QStringLiteral("Manage accounts"), QStringLiteral("link"));
    manage->setObjectName(QStringLiteral("manageAccounts"));
    // Closes the list before leaving for the Account screen, so it is not still open afterwards.
    connect(manage, &QPushButton::clicked, this, [this] {
        root_.setAccountSwitcherOpen(false);
        root_.setScreen(Screen::Account);
    });
    switcherLayout_->addWidget(manage, 0, Qt::AlignLeft);
}

} // namespace qm
