/*
 * Draws the SVG icons in a requested colour. Each public drawing function ends in iconPixmap(),
 * which rasterises the shape through a cached renderer and then tints it; makeIcon() gathers such
 * pixmaps into a QIcon, and paintIcon() draws one directly. The colour is fixed in the pixels, so
 * a finished icon does not follow a later theme change.
 */
#include "app/ui/icons.h"

#include "app/ui/palette.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QSvgRenderer>

#include <algorithm>

// The resources live in a static library, so they are registered by hand before the first use.
static void registerIconResources()
{
    // The static's initialiser runs once, however often this is called. Q_INIT_RESOURCE cannot be
    // used inside a namespace, so this function must stay outside qm::ui.
    static const bool registered = [] {
        Q_INIT_RESOURCE(icons);
        return true;
    }();
    (void)registered;
}

namespace qm::ui {

namespace {

QSvgRenderer& renderer(Icon icon)
{
    registerIconResources();
    static QHash<int, QSvgRenderer*> renderers;
    // For a new icon, operator[] inserts a null pointer; the reference lets the assignment below
    // fill that same slot.
    QSvgRenderer*& r = renderers[static_cast<int>(icon)];
    if (!r) {
        r = new QSvgRenderer(iconPath(icon)); // kept for the life of the program
    }
    return *r;
}

} // namespace

QString iconPath(Icon icon)
{
    switch (icon) {
    case Icon::Calendar:
        return QStringLiteral(":/icons/calendar.svg");
    case Icon::Close:
        return QStringLiteral(":/icons/close.svg");
    case Icon::Flag:
        return QStringLiteral(":/icons/flag.svg");
    case Icon::Image:
        return QStringLiteral(":/icons/image.svg");
    case Icon::Note:
        return QStringLiteral(":/icons/note.svg");
    case Icon::Settings:
        return QStringLiteral(":/icons/settings.svg");
    case Icon::Trash:
        return QStringLiteral(":/icons/trash.svg");
    }
    return {};
}

QPixmap iconPixmap(Icon icon, QSize size, const QColor& colour, qreal devicePixelRatio)
{
    const QSize pixels = (QSizeF(size) * devicePixelRatio).toSize();
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is moved from.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        renderer(icon).render(&p, QRectF(QPointF(0, 0), QSizeF(pixels)));
        // The drawing's own colour is ignored: its shape is filled with the colour asked for.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        // SourceIn multiplies the fill by the alpha already drawn, so soft edges stay soft.
        p.fillRect(image.rect(), colour);
    }
    QPixmap pixmap = QPixmap::fromImage(std::move(image));
    // A size of 16 at ratio 2 gives 32 pixels, which this marks as 16 logical ones.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

QIcon makeIcon(Icon icon, const QColor& colour, const QColor& activeColour, QSize size)
{
    QIcon result;
    for (const qreal ratio : {1.0, 2.0}) {
        result.addPixmap(iconPixmap(icon, size, colour, ratio), QIcon::Normal);
        result.addPixmap(iconPixmap(icon, size, activeColour, ratio), QIcon::Active);
        result.addPixmap(iconPixmap(icon, size, themed(colour::zinc600, true), ratio), QIcon::Disabled);
    }
    return result;
}

void paintIcon(QPainter* painter, Icon icon, const QRectF& target, const QColor& colour)
{
    const qreal side = std::min(target.width(), target.height());
    // A 40 by 24 target at the origin gives side 24 and top left (8, 0).
    const QRectF square(target.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QSize size(qRound(side), qRound(side));
    painter->drawPixmap(square.topLeft(), iconPixmap(icon, size, colour, ratio));
}

void setButtonIcon(QPushButton* button, Icon icon, QSize size)
{
    button->setText(QString());
    button->setIcon(makeIcon(icon, themed(colour::zinc400, true), themed(colour::emerald400, true), size));
    button->setIconSize(size);
}

} // namespace qm::ui
