#pragma once
// The Trading Plan page (screen `plans`): for now its header.

#include "app/app_services.h"
#include "app/screen_props.h"

#include <QWidget>

namespace qm {

class TradingPlanScreen : public QWidget
{
    Q_OBJECT
public:
    TradingPlanScreen(JournalActions actions, AppServices& services, QWidget* parent = nullptr);
    void setProps(const JournalProps& props);

private:
    JournalActions actions_;
    AppServices& services_;
    JournalProps props_;
};

} // namespace qm
