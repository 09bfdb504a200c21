#pragma once
// The behaviour guard banner drawn by the root above the dashboard (and, in its own words, above
// the Log Trade form) while the guard is not clear.

#include "engine/behavior_guard.h"

#include <QFrame>

#include <functional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace qm {

class GuardBanner : public QFrame
{
    Q_OBJECT
public:
    enum class Place { Dashboard, LogTrade };
    GuardBanner(Place place, std::function<void()> completeReview, QWidget* parent = nullptr);
    // Hidden while the status is clear.
    void setResult(const BehaviorGuardResult& result);

private:
    Place place_;
    QLabel* title_;
    QVBoxLayout* reasons_;
    QPushButton* review_;
};

} // namespace qm
