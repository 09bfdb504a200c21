/*
 * Paints table cells in one of three special forms chosen from the model's roles: a badge when
 * BadgeRole gives a tone, an icon when IconRole is valid, or counts when IndicatorsRole holds
 * exactly three values. They are tried in that order, so a tone wins over an icon and an icon over
 * counts. A cell with none of them goes to the base class. For the others the style draws the
 * cell's ground first and the content goes on top. Badge geometry comes from badgeRect for both
 * painting and sizeHint, so the column width asked for fits the pill drawn.
 */
#include "screens/review/trade_cell_delegate.h"

#include "app/ui/icons.h"
#include "app/ui/palette.h"
#include "screens/review/trade_table_model.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>

namespace qm {

namespace {

constexpr int kPadding = 10; // as the tables' item padding
constexpr int kBadgeHeight = 20;
constexpr int kIconSize = 16;
constexpr int kIndicatorIcon = 14;

struct BadgeColours {
    QColor text;
    QColor fill;
    QColor border;
};

// The chip colours of the dashboard's tables: the colour itself for the text, 12% for the ground,
// 35% for the outline.
BadgeColours badgeColours(const QString& tone)
{
    // Any tone but emerald and red keeps this base, yet only "grey" also gets the fainter 10%
    // ground and 30% outline.
    QColor base = ui::colour::zinc400;
    if (tone == QLatin1String("emerald")) {
        base = ui::colour::emerald400;
    } else if (tone == QLatin1String("red")) {
        base = ui::colour::red400;
    }
    QColor fill = base;
    fill.setAlphaF(tone == QLatin1String("grey") ? 0.10F : 0.12F);
    QColor border = base;
    border.setAlphaF(tone == QLatin1String("grey") ? 0.30F : 0.35F);
    return {ui::themed(base, true), ui::themed(fill), ui::themed(border)};
}

void drawBadge(QPainter* painter, const QRect& rect, const QString& text, const QString& tone, const QFont& font)
{
    const BadgeColours c = badgeColours(tone);
    painter->setPen(c.border);
    painter->setBrush(c.fill);
    // A radius of half the badge height rounds the ends fully, giving the pill shape.
    painter->drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), kBadgeHeight / 2.0,
                             kBadgeHeight / 2.0);
    painter->setFont(font);
    painter->setPen(c.text);
    painter->drawText(rect, Qt::AlignCenter, text);
}

} // namespace

TradeCellDelegate::TradeCellDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QFont TradeCellDelegate::badgeFont(const QFont& base)
{
    QFont font = base;
    font.setPixelSize(11);
    font.setBold(true);
    return font;
}

QRect TradeCellDelegate::badgeRect(const QRect& cell, const QString& text, const QFont& font)
{
    // Measured in the badge font, which is derived here, so callers pass the cell's own font. The
    // 18 px leave 9 on each side of the centred text: a 30 px text gives a 48 px badge.
    const int width = QFontMetrics(badgeFont(font)).horizontalAdvance(text) + 18;
    return {cell.left() + kPadding, cell.top() + (cell.height() - kBadgeHeight) / 2, width, kBadgeHeight};
}

QRect TradeCellDelegate::iconRect(const QRect& cell)
{
    return {cell.left() + kPadding, cell.top() + (cell.height() - kIconSize) / 2, kIconSize, kIconSize};
}

void TradeCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QString tone = index.data(TradeTableModel::BadgeRole).toString();
    const QVariant icon = index.data(TradeTableModel::IconRole);
    const QVariantList indicators = index.data(TradeTableModel::IndicatorsRole).toList();
    // The size test also guards the indexing of the list further down, which is reached only with
    // three entries.
    if (tone.isEmpty() && !icon.isValid() && indicators.size() != 3) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The cell's ground (highlight, bottom rule) as for any other cell, without its text.
    QStyleOptionViewItem ground = option;
    // This fills in the text and icon from the model, so they can be cleared only after it;
    // cleared earlier, they would come back and show beneath the badge.
    initStyleOption(&ground, index);
    ground.text.clear();
    ground.icon = QIcon();
    const QWidget* widget = option.widget;
    // An option may carry no widget, in which case the application's style stands in.
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &ground, painter, widget);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QFont font = badgeFont(option.font);
    if (!tone.isEmpty()) {
        const QString text = index.data(Qt::DisplayRole).toString();
        drawBadge(painter, badgeRect(option.rect, text, option.font), text, tone, font);
    } else if (icon.isValid()) {
        const bool hovered = option.state & QStyle::State_MouseOver;
        ui::paintIcon(painter, static_cast<ui::Icon>(icon.toInt()), iconRect(option.rect),
                      ui::themed(hovered ? ui::colour::red400 : ui::colour::zinc500, true));
    } else {
        // Screenshot and notes counts with their icons, then the violations as a red badge.
        QFont countFont = option.font;
        countFont.setPixelSize(12);
        painter->setFont(countFont);
        const QColor grey = ui::themed(ui::colour::zinc400, true);
        // x runs along the cell as each piece is drawn. With the cell's left at 0, the first icon
        // sits at 10 and its count at 28; a count 7 px wide puts the second icon at 28 + 7 + 12 =
        // 47.
        int x = option.rect.left() + kPadding;
        const int top = option.rect.top() + (option.rect.height() - kIndicatorIcon) / 2;
        const ui::Icon icons[] = {ui::Icon::Image, ui::Icon::Note};
        for (int i = 0; i < 2; ++i) {
            ui::paintIcon(painter, icons[i], QRectF(x, top, kIndicatorIcon, kIndicatorIcon), grey);
            x += kIndicatorIcon + 4;
            const QString count = QString::number(indicators[i].toInt());
            const int width = QFontMetrics(countFont).horizontalAdvance(count);
            painter->setPen(grey);
            painter->drawText(QRect(x, option.rect.top(), width, option.rect.height()), Qt::AlignVCenter, count);
            x += width + 12;
        }
        // A zero here draws no badge, whereas the two counts before it are written even when they
        // are 0.
        if (const int flags = indicators[2].toInt(); flags > 0) {
            const QString text = QString::number(flags);
            QRect rect = badgeRect(option.rect, text, option.font);
            // badgeRect places the pill at the cell's padding; moving its left edge to x keeps the
            // width and the vertical centring.
            rect.moveLeft(x);
            drawBadge(painter, rect, text, QStringLiteral("red"), font);
        }
    }
    painter->restore();
}

QSize TradeCellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    const QString tone = index.data(TradeTableModel::BadgeRole).toString();
    if (!tone.isEmpty()) {
        // The width does not depend on the cell, so an empty rectangle will do. A 48 px badge asks
        // for 48 + 2 * 10 = 68 px; the height stays that of the base class, as does the whole hint
        // for cells without a tone.
        size.setWidth(badgeRect({}, index.data(Qt::DisplayRole).toString(), option.font).width() + 2 * kPadding);
    }
    return size;
}

} // namespace qm
