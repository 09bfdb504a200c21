#pragma once
// The colours of the interface and the three themes. Every colour a widget draws goes through
// themed(), so the Dim and High contrast looks reach custom painting and charts as well as the
// style sheet.

#include "model/enums.h"

#include <QColor>
#include <QString>

namespace qm::ui {

// The zinc greys, emerald accents and the signal colours, as named in the design.
namespace colour {
inline const QColor zinc950{0x09, 0x09, 0x0b};
inline const QColor zinc900{0x18, 0x18, 0x1b};
inline const QColor zinc800{0x27, 0x27, 0x2a};
inline const QColor zinc700{0x3f, 0x3f, 0x46};
inline const QColor zinc600{0x52, 0x52, 0x5b};
inline const QColor zinc500{0x71, 0x71, 0x7a};
inline const QColor zinc400{0xa1, 0xa1, 0xaa};
inline const QColor zinc300{0xd4, 0xd4, 0xd8};
inline const QColor zinc100{0xf4, 0xf4, 0xf5};
inline const QColor white{0xff, 0xff, 0xff};
inline const QColor black{0x00, 0x00, 0x00};
inline const QColor emerald300{0x6e, 0xe7, 0xb7};
inline const QColor emerald400{0x34, 0xd3, 0x99};
inline const QColor emerald500{0x10, 0xb9, 0x81};
inline const QColor amber300{0xfc, 0xd3, 0x4d};
inline const QColor amber400{0xfb, 0xbf, 0x24};
inline const QColor yellow400{0xfa, 0xcc, 0x15};
inline const QColor red400{0xf8, 0x71, 0x71};
inline const QColor red300{0xfc, 0xa5, 0xa5};
inline const QColor onEmerald{0x04, 0x12, 0x0b};
} // namespace colour

// The theme the interface is drawn in now (set by applyTheme).
ThemeMode currentTheme();
void setCurrentTheme(ThemeMode mode);

// The colour as the theme draws it: Dark leaves it alone; Dim lowers saturation to 0.82 and
// brightness to 0.92; High contrast raises contrast to 1.14 and brightness to 1.05 and lifts the
// two most muted grey text tones (zinc 500 and 600) to zinc 400 when `isText` is set.
QColor themed(const QColor& colour, ThemeMode mode, bool isText = false);
inline QColor themed(const QColor& colour, bool isText = false)
{
    return themed(colour, currentTheme(), isText);
}

// rgba(r, g, b, a) text for style sheets.
QString cssColour(const QColor& colour);

// The lower-case theme name the root sets on the interface: dark, dim or high_contrast.
QString themeAttribute(ThemeMode mode);

} // namespace qm::ui
