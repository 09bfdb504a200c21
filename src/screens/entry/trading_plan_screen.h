#pragma once
// The Trading Plan page (screen `plans`): the active plan's name, risk limits and allowed setups.
// Every keystroke in a field stores it at once through the commit.

#include "app/screen_api/app_services.h"
#include "app/screen_api/screen_props.h"
#include "engine/trading_plan.h"

#include <QWidget>

#include <array>
#include <optional>
#include <string>
#include <vector>

class QGridLayout;
class QLabel;
class QLineEdit;

namespace qm {

class TradingPlanScreen : public QWidget
{
    Q_OBJECT
public:
    TradingPlanScreen(JournalActions actions, ScreenServices services, QWidget* parent = nullptr);
    void setProps(const JournalProps& props);

private:
    struct FieldBox {
        PlanField field;
        QLineEdit* box;
    };
    void render();
    void storeField(PlanField field, const QString& text);
    void addSetup();
    void removeSetup(const std::string& name);
    const Plan* plan() const;

    JournalActions actions_;
    ScreenServices services_;
    JournalProps props_;
    QWidget* body_;
    QLabel* noPlan_;
    std::array<FieldBox, 4> fields_{};
    QLineEdit* setupInput_;
    QWidget* chips_;
    QGridLayout* chipGrid_;
    QLabel* noSetups_;
    std::optional<std::vector<std::string>> shownSetups_; // the chips on screen
};

} // namespace qm
