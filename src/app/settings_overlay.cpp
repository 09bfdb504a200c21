#include "app/settings_overlay.h"

#include "app/formatting.h"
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
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace qm {

namespace {
constexpr int kMaxWidth = 1180;
constexpr int kMaxHeight = 860;
} // namespace

SettingsOverlay::SettingsOverlay(QWidget* host, SettingsActions actions)
    : Layer(host, ui::LayerRank::Settings, QColor(0, 0, 0, 178)), actions_(std::move(actions))
{
    setObjectName(QStringLiteral("settingsOverlay"));
    setFocusPolicy(Qt::StrongFocus);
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
    connect(close, &QPushButton::clicked, this, [this] { actions_.close(); });
    header->addWidget(close);

    auto* tabs = new QFrame;
    tabs->setObjectName(QStringLiteral("settingsTabs"));
    tabs->setFixedWidth(220);
    auto* tabLayout = new QVBoxLayout(tabs);
    tabLayout->setContentsMargins(0, 12, 0, 12);
    tabLayout->setSpacing(2);
    pages_ = new QStackedWidget;
    pages_->setObjectName(QStringLiteral("settingsPages"));
    for (std::size_t i = 0; i < kSettingsTabs.size(); ++i) {
        const SettingsTab& tab = kSettingsTabs[i];
        auto* button = ui::makeButton(ui::qstr(tab.label), QStringLiteral("settingsTab"));
        button->setObjectName(QStringLiteral("settingsTab_") + ui::qstr(tab.key));
        connect(button, &QPushButton::clicked, this, [this, key = tab.key] { showTab(key); });
        tabButtons_[i] = button;
        tabLayout->addWidget(button);

        // Until a tab has content of its own it shows its name.
        auto* page = new QWidget;
        auto* pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        pageLayout->addWidget(ui::makeCaption(ui::qstr(tab.label), QStringLiteral("sectionCaption")));
        pageLayout->addStretch(1);
        pages_->addWidget(page);
    }
    tabLayout->addStretch(1);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("settingsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* scrollBody = new QWidget;
    auto* scrollLayout = new QVBoxLayout(scrollBody);
    scrollLayout->setContentsMargins(28, 20, 28, 20);
    scrollLayout->addWidget(pages_);
    scrollLayout->addStretch(1);
    scroll->setWidget(scrollBody);

    auto* divider = ui::makeSurface(QStringLiteral("divider"));
    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(tabs);
    body->addWidget(scroll, 1);

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(24, 14, 24, 18);
    footer->addStretch(1);
    auto* done = new ui::PrimaryButton(QStringLiteral("Done"));
    done->setObjectName(QStringLiteral("settingsDone"));
    connect(done, &QPushButton::clicked, this, [this] { actions_.close(); });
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
    showTab(kSettingsTabs.front().key);
}

void SettingsOverlay::openPanel()
{
    showTab(kSettingsTabs.front().key);
    showLayer();
    setFocus(Qt::OtherFocusReason);
}

void SettingsOverlay::setProps(const JournalProps& props)
{
    props_ = props;
}

void SettingsOverlay::showTab(std::string_view key)
{
    for (std::size_t i = 0; i < kSettingsTabs.size(); ++i) {
        const bool active = kSettingsTabs[i].key == key;
        ui::setStyleRole(tabButtons_[i], "active", active ? QStringLiteral("true") : QStringLiteral("false"));
        if (active) {
            current_ = static_cast<int>(i);
            pages_->setCurrentIndex(current_);
        }
    }
}

QString SettingsOverlay::currentTab() const
{
    return ui::qstr(kSettingsTabs[static_cast<std::size_t>(current_)].key);
}

void SettingsOverlay::setTabContent(std::string_view key, QWidget* content)
{
    for (std::size_t i = 0; i < kSettingsTabs.size(); ++i) {
        if (kSettingsTabs[i].key == key) {
            QWidget* old = pages_->widget(static_cast<int>(i));
            pages_->insertWidget(static_cast<int>(i), content);
            pages_->removeWidget(old);
            old->deleteLater();
            pages_->setCurrentIndex(current_);
            return;
        }
    }
}

void SettingsOverlay::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        actions_.close();
        return;
    }
    Layer::keyPressEvent(event);
}

void SettingsOverlay::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void SettingsOverlay::resizeEvent(QResizeEvent* event)
{
    Layer::resizeEvent(event);
    const int width = std::min(kMaxWidth, std::max(0, this->width() - 48));
    const int height = std::min(kMaxHeight, static_cast<int>(this->height() * 0.9));
    panel_->setGeometry((this->width() - width) / 2, (this->height() - height) / 2, width, height);
}

} // namespace qm
