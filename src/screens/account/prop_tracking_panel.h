#pragma once
// "Prop Account Tracking" for a prop-challenge or funded account: the status chip, the tiles of
// the engine's tracking figures, the challenge start date, the entered-limit events and the
// buttons to start a new challenge and export the prop summary.

#include "engine/prop_review.h"
#include "engine/prop_tracking.h"

#include <QFrame>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace qm {

namespace ui {
class DateInput;
class StatTile;
} // namespace ui

class PropTrackingPanel : public QFrame
{
    Q_OBJECT
public:
    struct Handlers {
        // The date picked (yyyy-MM-dd), or empty when cleared.
        std::function<void(const QString& date)> setChallengeStart;
        std::function<void()> archiveAndRestart;
        std::function<void(bool pdf)> exportSummary;
    };

    explicit PropTrackingPanel(Handlers handlers, QWidget* parent = nullptr);
    void showAccount(const Account& account, const PropTracking& tracking,
                     const std::vector<PropRuleEvent>& events);

private:
    Handlers handlers_;
    QLabel* chip_;
    ui::StatTile* target_;
    ui::StatTile* lossUsed_;
    ui::StatTile* days_;
    ui::StatTile* floor_;
    ui::StatTile* consistency_;
    ui::StatTile* daily_;
    ui::StatTile* challengeDay_;
    ui::DateInput* start_;
    QPushButton* restart_;
    QWidget* events_;
    QLabel* eventsTitle_;
    QLabel* eventLines_;
};

} // namespace qm
