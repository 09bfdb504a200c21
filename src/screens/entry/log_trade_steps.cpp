/*
 * Paints a row of numbered steps by hand, left to right, from the list last given to setSteps.
 * setSteps stores the list, refreshes the accessible description and asks for a repaint;
 * paintEvent then reads the stored list and works out the positions afresh on each paint.
 */
#include "screens/entry/log_trade_steps.h"

#include "app/ui/palette.h"

#include <QPainter>

namespace qm {

namespace {
constexpr int kDisc = 24;
constexpr int kGap = 14;
} // namespace

StepBar::StepBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("logTradeSteps"));
    setMinimumHeight(kDisc + 8);
}

void StepBar::setSteps(std::vector<Step> steps)
{
    // An unchanged list stops here, so a caller may pass the same steps repeatedly without causing
    // a new layout pass or repaint.
    if (steps == steps_) {
        return;
    }
    steps_ = std::move(steps);
    QStringList names;
    for (const Step& s : steps_) {
        names << s.label + (s.done ? QStringLiteral(" (done)") : QString());
    }
    setAccessibleDescription(names.join(QStringLiteral(", ")));
    updateGeometry();
    update();
}

QSize StepBar::sizeHint() const
{
    return {600, kDisc + 8};
}

void StepBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font = p.font();
    font.setPixelSize(13);
    font.setWeight(QFont::DemiBold);
    p.setFont(font);
    const QFontMetrics metrics(font);
    // x is the running left edge. With a 50 px label a step takes 24 + 8 + 50 + 14 = 96, the
    // connector adds 28 + 14 = 42, and the next disc starts at 138.
    int x = 0;
    const int y = (height() - kDisc) / 2;
    for (std::size_t i = 0; i < steps_.size(); ++i) {
        const Step& s = steps_[i];
        // The half-pixel offset runs the ring's outline through pixel centres instead of along
        // their edges.
        const QRectF disc(x + 0.5, y + 0.5, kDisc - 1, kDisc - 1);
        if (s.done) {
            p.setPen(Qt::NoPen);
            p.setBrush(ui::themed(ui::colour::emerald400));
            p.drawEllipse(disc);
            p.setPen(ui::themed(ui::colour::onEmerald, true));
            p.drawText(disc, Qt::AlignCenter, QStringLiteral("✓"));
        } else {
            p.setPen(QPen(ui::themed(ui::colour::zinc600), 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(disc);
            p.setPen(ui::themed(ui::colour::zinc400, true));
            p.drawText(disc, Qt::AlignCenter, QString::number(i + 1));
        }
        x += kDisc + 8;
        p.setPen(ui::themed(s.done ? ui::colour::emerald400 : ui::colour::zinc400, true));
        const int w = metrics.horizontalAdvance(s.label);
        p.drawText(QRect(x, 0, w + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, s.label);
        x += w + kGap;
        if (i + 1 < steps_.size()) {
            p.setPen(QPen(ui::themed(ui::colour::zinc700), 1));
            p.drawLine(x, height() / 2, x + 28, height() / 2);
            x += 28 + kGap;
        }
    }
}

} // namespace qm
