/*
 * Builds the About page and the disclaimer dialog that opens from it. The page is put together
 * once in its constructor and shows nothing from the journal. Its link buttons go through
 * openLink, which hands the address to the desktop service and reports a failure as a toast. The
 * disclaimer button creates a new LegalDialog on the settings host at each click, and that dialog
 * deletes itself when closed. Inside the dialog, the two buttons, Escape and a click beside the
 * card all end in close(), while resizeEvent keeps the card sized and centred.
 */
#include "app/settings/about_tab.h"

#include "app/screen_api/app_services.h"
#include "app/formatting.h"
#include "app/legal_text.h"
#include "app/ui/toasts.h"
#include "app/ui/widgets.h"
#include "shell/desktop_services.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace qm {

namespace {

// QM_VERSION has to be defined as a string literal by the build, because QStringLiteral works on
// literals only.
const QString kVersion = QStringLiteral(QM_VERSION);

QLabel* bodyText(const QString& text)
{
    return settings::note(text, QStringLiteral("soft"));
}

} // namespace

AboutTab::AboutTab(SettingsContext& context) : SettingsPage(context)
{
    QVBoxLayout* layout = pageLayout();

    QVBoxLayout* about = nullptr;
    // block() sets the layout pointer it is given, so this call must come before anything is added
    // to `about`.
    layout->addWidget(settings::block(about));
    about->addWidget(settings::caption(QStringLiteral("About Quellmark")));
    QLabel* product = ui::makeLabel(QStringLiteral("Quellmark ") + kVersion, QStringLiteral("heading"));
    product->setObjectName(QStringLiteral("aboutProduct"));
    about->addWidget(product);
    about->addWidget(bodyText(QStringLiteral("Windows desktop app")));
    about->addWidget(bodyText(QStringLiteral("Local-first journal storage")));
    about->addWidget(bodyText(QStringLiteral("The signed installer is available from ") + ui::qstr(kProductWebsite) +
                              QStringLiteral(".")));
    auto* links = new QHBoxLayout;
    QPushButton* changelog = ui::makeButton(QStringLiteral("View changelog"), QStringLiteral("link"));
    changelog->setObjectName(QStringLiteral("viewChangelog"));
    QPushButton* support = ui::makeButton(QStringLiteral("View support"), QStringLiteral("link"));
    support->setObjectName(QStringLiteral("viewSupport"));
    links->addWidget(changelog);
    links->addWidget(support);
    links->addStretch(1);
    about->addLayout(links);
    // With `this` as the context object, Qt drops the connection when the tab is destroyed, so the
    // lambda cannot run on a dead tab.
    connect(changelog, &QPushButton::clicked, this, [this] { openLink("/changelog.html"); });
    connect(support, &QPushButton::clicked, this, [this] { openLink("/support"); });

    QVBoxLayout* legal = nullptr;
    layout->addWidget(settings::block(legal));
    legal->addWidget(settings::caption(QStringLiteral("Legal & Privacy")));
    legal->addWidget(bodyText(QStringLiteral("How Quellmark should be used, and how your data is handled.")));
    legal->addWidget(ui::makeLabel(QStringLiteral("Version ") + kVersion, QStringLiteral("muted")));
    QPushButton* disclaimer = ui::makeButton(QStringLiteral("View full disclaimer"), QStringLiteral("secondary"));
    disclaimer->setObjectName(QStringLiteral("viewDisclaimer"));
    legal->addWidget(disclaimer, 0, Qt::AlignLeft);
    legal->addWidget(bodyText(QStringLiteral("Local-first: your trades, notes, screenshots, and backups stay on this "
                                             "computer. You control your data - export or back it up any time.")));
    connect(disclaimer, &QPushButton::clicked, this, [this] {
        // Its parent is the host, not this tab, so it can cover more than the page. No pointer is
        // kept, as the dialog frees itself on closing.
        auto* dialog = new LegalDialog(context_.host);
        dialog->showLayer();
        // Gives the dialog the keyboard, so that Escape arrives at its keyPressEvent.
        dialog->setFocus(Qt::OtherFocusReason);
    });
    layout->addStretch(1);
}

void AboutTab::openLink(const char* path)
{
    // The two parts are joined as they are, so `path` brings its own leading slash.
    const std::string url = std::string(kProductWebsite) + path;
    if (!context_.services.desktop.openLink(url)) {
        context_.services.toasts.error(QStringLiteral("Could not open the link."));
    }
}

// Drawn just above the Settings panel (the rank of the review prompt, which cannot be open meanwhile).
LegalDialog::LegalDialog(QWidget* host) : Layer(host, ui::LayerRank::ReviewPrompt, QColor(0, 0, 0, 191))
{
    setObjectName(QStringLiteral("legalDialog"));
    // Closing is what frees the dialog. Any new way to dismiss it should call close() too; hiding
    // it would leave the object with its host.
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Legal & Privacy"));
    auto* card = ui::makeSurface(QStringLiteral("overlayCard"), this);
    // Set early because the mouse and resize handlers use it without a null test.
    card_ = card;
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(28, 24, 28, 24);
    layout->setSpacing(12);

    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->addWidget(ui::makeLabel(QStringLiteral("Legal & Privacy"), QStringLiteral("heading")));
    titles->addWidget(ui::makeLabel(QStringLiteral("How Quellmark should be used, and how your data is handled."),
                                    QStringLiteral("muted")));
    titles->addWidget(ui::makeLabel(QStringLiteral("Version ") + kVersion, QStringLiteral("faint")));
    header->addLayout(titles, 1);
    QPushButton* closeIcon = ui::makeButton(QStringLiteral("✕"), QStringLiteral("icon"));
    closeIcon->setObjectName(QStringLiteral("legalCloseIcon"));
    // The button's text is only a symbol, so a screen reader needs this name.
    closeIcon->setAccessibleName(QStringLiteral("Close"));
    closeIcon->setFixedSize(32, 32);
    header->addWidget(closeIcon, 0, Qt::AlignTop);
    layout->addLayout(header);

    auto* text = new QWidget;
    auto* textLayout = new QVBoxLayout(text);
    textLayout->setContentsMargins(0, 0, 0, 0);
    textLayout->setSpacing(10);
    textLayout->addWidget(bodyText(ui::qstr(kDisclaimerParagraph1)));
    textLayout->addWidget(bodyText(ui::qstr(kDisclaimerParagraph2)));
    for (std::string_view point : kDisclaimerPoints) {
        textLayout->addWidget(bodyText(QStringLiteral("•  ") + ui::qstr(point)));
    }
    layout->addWidget(text);
    QPushButton* close = new ui::PrimaryButton(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("legalClose"));
    layout->addWidget(close);
    // Both buttons use QWidget::close directly, which sets off the deletion.
    connect(closeIcon, &QPushButton::clicked, this, &QWidget::close);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
}

void LegalDialog::keyPressEvent(QKeyEvent* event)
{
    // Escape is dealt with here and does not reach the base class; the other keys do.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    Layer::keyPressEvent(event);
}

void LegalDialog::mousePressEvent(QMouseEvent* event)
{
    // The card is a direct child, so its geometry and the event position are both in this dialog's
    // coordinates.
    if (!card_->geometry().contains(event->position().toPoint())) {
        close();
    }
    // Accepted inside and outside the card, so that the click does not travel on to the parent
    // widget. The event can still be used after close(), as Qt defers the deletion to the event
    // loop.
    event->accept();
}

void LegalDialog::resizeEvent(QResizeEvent* event)
{
    Layer::resizeEvent(event);
    // Leaves 24 pixels on each side up to a width of 640: a dialog 500 wide gives a card of 452,
    // one 1000 wide gives 640. The inner max keeps a very narrow dialog from producing a negative
    // width.
    const int width = std::min(640, std::max(0, this->width() - 48));
    card_->setFixedWidth(width);
    // The width has to be fixed first, because the height of wrapped text depends on it and the
    // move below needs the final height.
    card_->adjustSize();
    // Centred, but never higher than 24 from the top: a 500 high card in an 800 high dialog sits
    // at 150. For a card taller than the dialog the minimum keeps the header and its close icon in
    // view.
    card_->move((this->width() - width) / 2, std::max(24, (this->height() - card_->height()) / 2));
}

} // namespace qm
