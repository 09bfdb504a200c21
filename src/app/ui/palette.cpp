/*
 * Holds the current theme and works out how a base colour looks in each theme. themed() returns
 * Dark colours untouched and sends the others through the filter steps, clamping after each one,
 * so the order of the steps affects the result. The theme is one global for the whole program.
 */
#include "app/ui/palette.h"

#include <algorithm>
#include <array>

namespace qm::ui {
namespace {

ThemeMode gTheme = ThemeMode::Dark;

using Rgb = std::array<double, 3>;

double clamp01(double v)
{
    return std::clamp(v, 0.0, 1.0);
}

// The filter functions of the web platform, each clamped as a filter step is.
Rgb saturate(const Rgb& c, double s)
{
    // The weights in each row add up to 1 for every s, so greys keep their value and only tinted
    // colours move.
    const double r = (0.213 + 0.787 * s) * c[0] + (0.715 - 0.715 * s) * c[1] + (0.072 - 0.072 * s) * c[2];
    const double g = (0.213 - 0.213 * s) * c[0] + (0.715 + 0.285 * s) * c[1] + (0.072 - 0.072 * s) * c[2];
    const double b = (0.213 - 0.213 * s) * c[0] + (0.715 - 0.715 * s) * c[1] + (0.072 + 0.928 * s) * c[2];
    return {clamp01(r), clamp01(g), clamp01(b)};
}

Rgb brightness(const Rgb& c, double k)
{
    return {clamp01(c[0] * k), clamp01(c[1] * k), clamp01(c[2] * k)};
}

Rgb contrast(const Rgb& c, double k)
{
    // 0.5 is the fixed point: with k = 1.14, 0.5 stays 0.5, while 0 becomes -0.07 and is clamped
    // to 0.
    auto f = [k](double v) { return clamp01((v - 0.5) * k + 0.5); };
    return {f(c[0]), f(c[1]), f(c[2])};
}

} // namespace

ThemeMode currentTheme()
{
    return gTheme;
}
void setCurrentTheme(ThemeMode mode)
{
    gTheme = mode;
}

QColor themed(const QColor& colour, ThemeMode mode, bool isText)
{
    if (mode == ThemeMode::Dark) {
        return colour;
    }
    QColor source = colour;
    if (mode == ThemeMode::HighContrast && isText &&
        (colour.rgb() == colour::zinc500.rgb() || colour.rgb() == colour::zinc600.rgb())) {
        // The comparison above ignores alpha, so the caller's alpha is carried over to the
        // replacement.
        source =
            QColor(colour::zinc400.red(), colour::zinc400.green(), colour::zinc400.blue(), colour.alpha());
    }
    Rgb c{source.redF(), source.greenF(), source.blueF()};
    if (mode == ThemeMode::Dim) {
        c = brightness(saturate(c, 0.82), 0.92);
    } else {
        c = brightness(contrast(c, 1.14), 1.05);
    }
    QColor out;
    out.setRgbF(static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]),
                source.alphaF());
    return out;
}

QString cssColour(const QColor& colour)
{
    // Alpha is written as a fraction: 20 of 255 becomes 0.078.
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(QString::number(colour.alphaF(), 'f', 3));
}

QString themeAttribute(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::Dim:
        return QStringLiteral("dim");
    case ThemeMode::HighContrast:
        return QStringLiteral("high_contrast");
    case ThemeMode::Dark:
        break;
    }
    return QStringLiteral("dark");
}

} // namespace qm::ui
