#pragma once
// The trading status strip: the operational verdict in a wide tinted bar, the next trade's risk
// cap, the recovery progress, what triggered the restriction, and the protocol button.

#include "engine/dashboard_status.h"
#include "engine/risk_protocol.h"

#include <QFrame>

#include <functional>

class QLabel;
class QPushButton;
class QWidget;

namespace qm::dash {

// "N/A"; "0.50% = $50.00"; the money alone without a percent.
QString riskCapText(const OperationalStatus& op, const char* joiner);

class StatusStrip : public QFrame
{
    Q_OBJECT
public:
    StatusStrip(std::function<void()> continueProtocol, std::function<void()> activateProtocol,
                QWidget* parent = nullptr);
    void setStatus(const OperationalStatus& op, const RiskProtocol& protocol);

private:
    QLabel* word_;
    QLabel* mode_;
    QLabel* cap_;
    QWidget* recoveryBox_;
    QLabel* recovery_;
    QWidget* triggerBox_;
    QLabel* trigger_;
    QPushButton* continue_;
    QPushButton* activate_;
};

} // namespace qm::dash
