#pragma once
// The "Position & Risk Calculator" section of the Log Trade form: how the size is read
// (instrument type, position mode, leverage), the multiplier in use, the Risk Guard tiles, the
// R:R Rule and Risk Budget cards and "Use Suggested Size". It shows the figures it is given and
// reports the trader's edits; the form owns the values.

#include "app/screen_api/screen_props.h"
#include "engine/log_trade_figures.h"
#include "engine/log_trade_values.h"

#include <QFrame>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qm {
namespace ui {
class StatTile;
}

class LogTradeCalculator : public QFrame
{
    Q_OBJECT
public:
    explicit LogTradeCalculator(QWidget* parent = nullptr);

    void render(const LogTradeValues& values, const LogTradeFigures& figures, const LogTradeProps& props);
    void setShown(bool shown);
    bool isShown() const { return shown_; }

    QComboBox* instrumentInput() const { return instrument_; }
    QComboBox* positionModeInput() const { return mode_; }
    QLineEdit* leverageInput() const { return leverage_; }
    QPushButton* suggestedSizeButton() const { return suggested_; }

signals:
    void instrumentChosen(qm::InstrumentProfile profile);
    void positionModeChosen(qm::PositionMode mode);
    void leverageEdited(const QString& text);
    void useSuggestedSize();
    void manageAssumptions();

private:
    bool shown_ = true;
    QPushButton* toggle_;
    QWidget* body_;
    QComboBox* instrument_;
    QComboBox* mode_;
    QLineEdit* leverage_;
    QLabel* multiplierNote_;
    QPushButton* manageLink_;
    QLabel* finePrint_;
    QFrame* guardBox_;
    QLabel* guardLine_;
    QLabel* guardBadge_;
    ui::StatTile* planMaxRisk_;
    ui::StatTile* dailyLossCap_;
    ui::StatTile* minimumReward_;
    ui::StatTile* plannedRisk_;
    ui::StatTile* reward_;
    ui::StatTile* rr_;
    QLabel* rrRule_;
    QLabel* riskBudget_;
    QPushButton* suggested_;
};

// The word an instrument type is shown as.
QString instrumentWord(InstrumentProfile profile);

} // namespace qm
