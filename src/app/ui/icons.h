#pragma once
// The application's own icons: SVG files compiled into the program through Qt's resource system
// (icons/icons.qrc), drawn in whatever colour the caller asks for. Nothing depends on the fonts or
// icon themes installed on the computer.

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QRectF>
#include <QSize>
#include <QString>

class QPainter;
class QPushButton;

namespace qm::ui {

enum class Icon { Calendar, Close, Flag, Image, Note, Settings, Trash };

// The resource path of the icon's SVG (":/icons/trash.svg").
QString iconPath(Icon icon);

// The icon drawn in `colour` at `size` logical pixels and the given device pixel ratio.
QPixmap iconPixmap(Icon icon, QSize size, const QColor& colour, qreal devicePixelRatio = 1);
// A QIcon for buttons: the normal look in `colour`, the hovered/active look in `activeColour`.
QIcon makeIcon(Icon icon, const QColor& colour, const QColor& activeColour, QSize size = {16, 16});
// Paints the icon into `target` (kept square and centred) in `colour`.
void paintIcon(QPainter* painter, Icon icon, const QRectF& target, const QColor& colour);

// Gives an "icon" button its picture instead of a text glyph.
void setButtonIcon(QPushButton* button, Icon icon, QSize size = {16, 16});

} // namespace qm::ui
