#pragma once
// The "Pre-Trade Checklist" section of the Log Trade form: five rows checked automatically from
// the figures, and the four confirmations the trader ticks when the settings ask for them.

#include "app/screen_api/screen_props.h"
#include "engine/log_trade_figures.h"
#include "engine/log_trade_values.h"

#include <QFrame>

#include <array>

class QCheckBox;
class QLabel;

namespace qm {
namespace ui {
class RuleCheckRow;
}

class LogTradeChecklist : public QFrame
{
    Q_OBJECT
public:
    explicit LogTradeChecklist(QWidget* parent = nullptr);
    void render(const LogTradeValues& values, const LogTradeFigures& figures, const LogTradeProps& props);
    const std::array<QCheckBox*, 4>& confirmationBoxes() const { return boxes_; }

signals:
    void confirmationsChanged(const qm::PreTradeConfirmations& confirmations);

private:
    QLabel* intro_;
    QLabel* required_;
    std::array<ui::RuleCheckRow*, 5> rows_{};
    std::array<QCheckBox*, 4> boxes_{};
    QWidget* manual_;
};

} // namespace qm
