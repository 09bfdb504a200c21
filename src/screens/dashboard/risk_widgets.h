#pragma once
// The three risk panels: Risk Guard (live buffers and the rule limits), Risk Protocol (start and
// follow the 3-trade reset) and Discipline Score (the ring with its band and focus line).

#include "engine/account_status.h"
#include "engine/dashboard_status.h"
#include "engine/risk_protocol.h"

#include <QFrame>

#include <array>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace qm::dash {

struct RiskGuardFigures {
    OperationalStatus op;
    std::optional<double> distanceToMaxLoss;
    std::optional<double> dailyLossRemaining;
    std::optional<double> dailyLimit;
    std::optional<double> totalLimit;
    std::optional<double> floor;
};

class RiskGuardWidget : public QFrame
{
    Q_OBJECT
public:
    explicit RiskGuardWidget(QWidget* parent = nullptr);
    void setFigures(const RiskGuardFigures& f);

private:
    QLabel* cap_;
    QLabel* drawdown_;
    QLabel* daily_;
    QLabel* dailyLimit_;
    QLabel* totalLimit_;
    QLabel* floor_;
};

class RiskProtocolWidget : public QFrame
{
    Q_OBJECT
public:
    RiskProtocolWidget(std::function<void()> activate, std::function<void()> cancel, QWidget* parent = nullptr);
    void setProtocol(const RiskProtocol& protocol, const std::optional<std::string>& topViolatedRule);

private:
    QWidget* inactive_;
    QLabel* trigger_;
    QLabel* plan_;
    QWidget* active_;
    QLabel* line1_;
    QLabel* progress_;
    std::array<QLabel*, 3> steps_{};
    QLabel* since_;
};

// The ring: radius 42 in a 100-unit box, stroke 8, filled clockwise from the top.
class ScoreRing : public QWidget
{
    Q_OBJECT
public:
    explicit ScoreRing(QWidget* parent = nullptr);
    void setScore(std::optional<double> score, const QColor& colour);
    QSize sizeHint() const override { return {132, 132}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<double> score_;
    QColor colour_;
};

struct DisciplineFigures {
    std::optional<double> score; // none without trades in scope
    int closedTrades = 0;
    RiskProtocol protocol;
    std::optional<std::string> topViolatedRule;
};

// "Keep next 1 trade at or below 0.5%", "Focus: reduce {rule} breaches" or "Maintain rule adherence".
QString disciplineFocusLine(const DisciplineFigures& f);

class DisciplineScoreWidget : public QFrame
{
    Q_OBJECT
public:
    explicit DisciplineScoreWidget(QWidget* parent = nullptr);
    void setFigures(const DisciplineFigures& f);

private:
    ScoreRing* ring_;
    QLabel* score_;
    QLabel* band_;
    QLabel* basis_;
    QLabel* confidence_;
    QLabel* focus_;
};

} // namespace qm::dash
