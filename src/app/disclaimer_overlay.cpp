/*
 * Fills a card layer over the host with a heading, introductory paragraphs, a panel of bulleted
 * points and an agree button. Everything is built once in the constructor, and the button's click
 * runs the accept callback. Nothing here closes the overlay, so taking it down is left to that
 * callback or to the overlay's owner.
 */
#include "app/disclaimer_overlay.h"

#include "app/formatting.h"
#include "app/legal_text.h"
#include "app/ui/widgets.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace qm {

DisclaimerOverlay::DisclaimerOverlay(QWidget* host, std::function<void()> accept)
    : CardLayer(host, ui::LayerRank::Disclaimer, QColor(0, 0, 0, 215), 640)
{
    setObjectName(QStringLiteral("disclaimerOverlay"));
    auto* layout = cardLayout();
    layout->addWidget(ui::makeCaption(QStringLiteral("Before you begin"), QStringLiteral("eyebrow")));
    auto* title = ui::makeLabel(QStringLiteral("How to use Quellmark"), QStringLiteral("title"));
    title->setObjectName(QStringLiteral("disclaimerTitle"));
    layout->addWidget(title);
    for (std::string_view paragraph : {kDisclaimerParagraph1, kDisclaimerParagraph2}) {
        auto* text = ui::makeLabel(ui::qstr(paragraph), QStringLiteral("soft"));
        text->setWordWrap(true);
        layout->addWidget(text);
    }
    auto* points = ui::makeSurface(QStringLiteral("panel"));
    // Giving the panel to the layout installs it there, so the labels in the rows added below
    // become the panel's children.
    auto* pointsLayout = new QVBoxLayout(points);
    pointsLayout->setContentsMargins(16, 12, 16, 12);
    pointsLayout->setSpacing(6);
    for (std::string_view point : kDisclaimerPoints) {
        auto* row = new QHBoxLayout;
        auto* bullet = ui::makeLabel(QStringLiteral("•"));
        bullet->setProperty("tone", QStringLiteral("positive"));
        // The bullet keeps its own width and stays level with the first line, while the text
        // beside it takes the remaining width and wraps.
        row->addWidget(bullet, 0, Qt::AlignTop);
        auto* text = ui::makeLabel(ui::qstr(point), QStringLiteral("soft"));
        text->setWordWrap(true);
        row->addWidget(text, 1);
        pointsLayout->addLayout(row);
    }
    layout->addWidget(points);
    layout->addSpacing(6);
    auto* agree = new ui::PrimaryButton(QStringLiteral("I understand and agree"));
    agree->setObjectName(QStringLiteral("acceptDisclaimer"));
    // Focus given to the overlay lands on this button, so Space presses it without a Tab first.
    setFocusProxy(agree);
    // The callback moves into the connection and lives as long as it does. It must hold a
    // function, since calling an empty std::function throws.
    connect(agree, &QPushButton::clicked, this, [accept = std::move(accept)] { accept(); });
    layout->addWidget(agree);
    auto* note = ui::makeLabel(QStringLiteral("You can review this anytime under Settings > Legal & Privacy."),
                               QStringLiteral("muted"));
    note->setAlignment(Qt::AlignCenter);
    layout->addWidget(note);
}

} // namespace qm
