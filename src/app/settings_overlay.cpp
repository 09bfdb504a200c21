/*
 * Lays a dimmed layer over the window with a panel in its middle and switches between tab pages
 * inside it. Buttons, pages, outside content and stale marks are arrays indexed by a tab's
 * position in kSettingsTabs, so one index reaches everything about a tab. setProps() marks the
 * tabs stale and feeds only the page on show; showTab() makes a missing page, feeds it if it is
 * stale and then brings it forward. Closing is asked of the owner through actions.close(), not
 * done here directly.
 */
#include "app/settings_overlay.h"

#include "app/formatting.h"
#include "app/settings/settings_pages.h"
#include "app/ui/icons.h"
#include "app/ui/style_sheet.h"
#include "app/ui/widgets.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace qm {

namespace {
constexpr int kMaxWidth = 1180;
constexpr int kMaxHeight = 860;

} // namespace

namespace settings {

// The tab pages, one shown at a time in a box layout that leaves the hidden ones out, so that the
// stack is as tall as the page shown. (A QStackedWidget is as tall as its tallest page for the
// width it gets, so a short tab would scroll on into emptiness after a long one had been shown.)
class PageStack final : public QWidget
{
public:
    PageStack()
    {
        layout_ = new QVBoxLayout(this);
        layout_->setContentsMargins(0, 0, 0, 0);
        layout_->setSpacing(0);
    }

    int count() const { return static_cast<int>(pages_.size()); }
    QWidget* widget(int index) const { return pages_.at(static_cast<std::size_t>(index)); }

    void addWidget(QWidget* page)
    {
        pages_.push_back(page);
        layout_->addWidget(page);
        // count() - 1 is the index this page has just been given, so with current_ at 0 the first
        // page added is visible and the later ones are hidden.
        page->setVisible(count() - 1 == current_);
    }

    // Puts `page` in the place of the one at `index`, which is returned (hidden, still a child).
    QWidget* replaceWidget(int index, QWidget* page)
    {
        QWidget* old = widget(index);
        // QLayout::replaceWidget() hands back the layout item that held the old widget, and the
        // caller owns it. The delete frees that item only; the old widget lives on.
        delete layout_->replaceWidget(old, page);
        pages_[static_cast<std::size_t>(index)] = page;
        old->hide();
        page->setVisible(index == current_);
        return old;
    }

    // Hides the other pages before showing the chosen one, so that two pages never add up in the
    // stack's height. An index out of range leaves every page hidden.
    void setCurrentIndex(int index)
    {
        current_ = index;
        for (int i = 0; i < count(); ++i) {
            if (i != index) {
                widget(i)->hide();
            }
        }
        if (index >= 0 && index < count()) {
            widget(index)->show();
        }
    }

private:
    QVBoxLayout* layout_;
    std::vector<QWidget*> pages_;
    int current_ = 0;
};

} // namespace settings

// Builds the frame with empty widgets where the pages will go. Pages hold a reference to context_,
// so it has to be a member and not a local.
SettingsOverlay::SettingsOverlay(QWidget* host, SettingsActions actions, AppServices& services)
    : Layer(host, ui::LayerRank::Settings, QColor(0, 0, 0, 178)), context_{std::move(actions), services, host}
{
    setObjectName(QStringLiteral("settingsOverlay"));
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Settings"));
    panel_ = new QFrame(this);
    panel_->setObjectName(QStringLiteral("settingsPanel"));

    auto* header = new QHBoxLayout;
    header->setContentsMargins(24, 18, 18, 18);
    header->setSpacing(10);
    auto* title = ui::makeLabel(QStringLiteral("Settings"), QStringLiteral("heading"));
    title->setObjectName(QStringLiteral("settingsTitle"));
    header->addWidget(title);
    auto* brand = ui::makeCaption(QStringLiteral("Quellmark"), QString());
    brand->setObjectName(QStringLiteral("settingsBrand"));
    header->addWidget(brand, 0, Qt::AlignVCenter);
    header->addStretch(1);
    auto* close = ui::makeButton({}, QStringLiteral("icon"));
    ui::setButtonIcon(close, ui::Icon::Close);
    close->setObjectName(QStringLiteral("closeSettings"));
    close->setAccessibleName(QStringLiteral("Close settings"));
    close->setToolTip(QStringLiteral("Close settings"));
    close->setFixedSize(32, 32);
    connect(close, &QPushButton::clicked, this, [this] { context_.actions.close(); });
    header->addWidget(close);

    auto* tabs = new QFrame;
    tabs->setObjectName(QStringLiteral("settingsTabs"));
    tabs->setAccessibleName(QStringLiteral("Settings sections"));
    tabs->setFixedWidth(220);
    auto* tabLayout = new QVBoxLayout(tabs);
    tabLayout->setContentsMargins(0, 12, 0, 12);
    tabLayout->setSpacing(2);
    pages_ = new settings::PageStack;
    pages_->setObjectName(QStringLiteral("settingsPages"));
    // Button i, page slot i and kSettingsTabs[i] must stay in step, so each pass adds one button
    // and one slot, even for a tab whose content comes from outside.
    for (std::size_t i = 0; i < kSettingsTabs.size(); ++i) {
        const SettingsTab& tab = kSettingsTabs[i];
        auto* button = ui::makeButton(ui::qstr(tab.label), QStringLiteral("settingsTab"));
        button->setObjectName(QStringLiteral("settingsTab_") + ui::qstr(tab.key));
        button->setAccessibleName(ui::qstr(tab.label));
        button->installEventFilter(this);
        // The lambda copies the key as a string_view, which stays valid because the table's
        // strings are literals.
        connect(button, &QPushButton::clicked, this, [this, key = tab.key] { showTab(key); });
        tabButtons_[i] = button;
        tabLayout->addWidget(button);
        // The page is made when the tab is first shown.
        pages_->addWidget(new QWidget);
    }
    tabLayout->addStretch(1);

    scroll_ = new QScrollArea;
    scroll_->setObjectName(QStringLiteral("settingsScroll"));
    // The body follows the viewport's width, so wrapped text reflows when the panel is resized.
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    auto* scrollBody = new QWidget;
    auto* scrollLayout = new QVBoxLayout(scrollBody);
    scrollLayout->setContentsMargins(28, 20, 28, 20);
    scrollLayout->addWidget(pages_);
    // The stretch takes the height a short page leaves over, which keeps the page at the top.
    scrollLayout->addStretch(1);
    scroll_->setWidget(scrollBody);

    auto* divider = ui::makeSurface(QStringLiteral("divider"));
    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(tabs);
    body->addWidget(scroll_, 1);

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(24, 14, 24, 18);
    footer->addStretch(1);
    auto* done = new ui::PrimaryButton(QStringLiteral("Done"));
    done->setObjectName(QStringLiteral("settingsDone"));
    connect(done, &QPushButton::clicked, this, [this] { context_.actions.close(); });
    footer->addWidget(done);

    auto* layout = new QVBoxLayout(panel_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(header);
    layout->addWidget(divider);
    layout->addLayout(body, 1);
    auto* divider2 = ui::makeSurface(QStringLiteral("divider"));
    layout->addWidget(divider2);
    layout->addLayout(footer);
    stale_.fill(true);
}

// Resets only the pages made so far. The tab is chosen before the layer is shown, so the tab of
// the last visit does not appear first.
void SettingsOverlay::openPanel()
{
    for (SettingsPage* page : tabPages_) {
        if (page) {
            page->reset();
        }
    }
    showTab(kSettingsTabs.front().key);
    showLayer();
    // The overlay itself takes the focus, so that Escape reaches keyPressEvent() straight away.
    setFocus(Qt::OtherFocusReason);
}

void SettingsOverlay::setProps(const JournalProps& props)
{
    props_ = props;
    stale_.fill(true);
    // While the panel is hidden, or the current tab has no page of the panel's own, nothing is fed
    // here; the marks stay set until showTab() reaches a page.
    if (!isHidden() && tabPages_[static_cast<std::size_t>(current_)]) {
        tabPages_[static_cast<std::size_t>(current_)]->setJournal(props_.journal);
        stale_[static_cast<std::size_t>(current_)] = false;
    }
}

// Returns the tab's page, making it on first use. Null means that the slot holds outside content
// or, as with "tags" before its content arrives, still the empty widget.
SettingsPage* SettingsOverlay::ensurePage(std::size_t index)
{
    if (!tabPages_[index] && !external_[index]) {
        SettingsPage* page = createSettingsPage(kSettingsTabs[index].key, context_);
        if (!page) {
            return nullptr;
        }
        page->setObjectName(QStringLiteral("settingsPage_") + ui::qstr(kSettingsTabs[index].key));
        pages_->replaceWidget(static_cast<int>(index), page)->deleteLater();
        tabPages_[index] = page;
        // A new page has been handed nothing yet, so it must count as stale for showTab() to feed
        // it.
        stale_[index] = true;
    }
    return tabPages_[index];
}

void SettingsOverlay::showTab(std::string_view key)
{
    // The loop does not stop at the match, because the buttons after it still need their highlight
    // cleared.
    for (std::size_t i = 0; i < kSettingsTabs.size(); ++i) {
        const bool active = kSettingsTabs[i].key == key;
        ui::setStyleRole(tabButtons_[i], "active", active ? QStringLiteral("true") : QStringLiteral("false"));
        tabButtons_[i]->setAccessibleDescription(active ? QStringLiteral("current") : QString());
        if (!active) {
            continue;
        }
        current_ = static_cast<int>(i);
        SettingsPage* page = ensurePage(i);
        // The journal goes in before the page comes forward, so the page does not appear with old
        // values. Without a journal the mark stays set and a later call feeds the page.
        if (page && stale_[i] && props_.journal) {
            page->setJournal(props_.journal);
            stale_[i] = false;
        }
        pages_->setCurrentIndex(current_);
        scroll_->verticalScrollBar()->setValue(0);
    }
}

QString SettingsOverlay::currentTab() const
{
    return ui::qstr(kSettingsTabs[static_cast<std::size_t>(current_)].key);
}

SettingsPage* SettingsOverlay::page(std::string_view key) const
{
    for (std::size_t i = 0; i < kSettingsTabs.size(); ++i) {
        if (kSettingsTabs[i].key == key) {
            return tabPages_[i];
        }
    }
    return nullptr;
}

void SettingsOverlay::setTabContent(std::string_view key, QWidget* content)
{
    for (std::size_t i = 0; i < kSettingsTabs.size(); ++i) {
        if (kSettingsTabs[i].key != key) {
            continue;
        }
        pages_->replaceWidget(static_cast<int>(i), content)->deleteLater();
        // A page of the panel's own is the very widget queued for deletion above; deleting it now
        // also drops that queued deletion. For a slot without such a page this deletes null, which
        // does nothing.
        delete tabPages_[i];
        tabPages_[i] = nullptr;
        // From here on ensurePage() makes no page for this slot, and page() returns null for it.
        external_[i] = content;
        pages_->setCurrentIndex(current_);
        return;
    }
}

void SettingsOverlay::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        context_.actions.close();
        return;
    }
    Layer::keyPressEvent(event);
}

bool SettingsOverlay::eventFilter(QObject* watched, QEvent* event)
{
    // Up and Down move through the tab list and show the tab reached.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            for (std::size_t i = 0; i < tabButtons_.size(); ++i) {
                if (tabButtons_[i] != watched) {
                    continue;
                }
                const std::size_t count = tabButtons_.size();
                // Wraps at both ends: with ten tabs, Down on index 9 gives 10 % 10 = 0 and Up on
                // index 0 gives 9 % 10 = 9. Adding count before subtracting keeps the unsigned
                // value from going below zero.
                const std::size_t next = key == Qt::Key_Down ? (i + 1) % count : (i + count - 1) % count;
                showTab(kSettingsTabs[next].key);
                tabButtons_[next]->setFocus(Qt::TabFocusReason);
                // The key is used up here, so the button does not act on the arrow as well.
                return true;
            }
        }
    }
    return Layer::eventFilter(watched, event);
}

// Takes the press without passing it to the base class or the parent, so a click beside the panel
// neither closes it nor reaches the screen beneath.
void SettingsOverlay::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void SettingsOverlay::resizeEvent(QResizeEvent* event)
{
    Layer::resizeEvent(event);
    // Centres the panel, leaving at least 24 px on each side. A layer of 1000 x 800 gives 952 x
    // 720 at (24, 40); one of 1400 x 1000 meets both limits and gives 1180 x 860 at (110, 70). The
    // inner max() keeps the width from going negative on a layer narrower than 48 px.
    const int width = std::min(kMaxWidth, std::max(0, this->width() - 48));
    const int height = std::min(kMaxHeight, static_cast<int>(this->height() * 0.9));
    panel_->setGeometry((this->width() - width) / 2, (this->height() - height) / 2, width, height);
}

} // namespace qm
