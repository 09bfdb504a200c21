#pragma once
// The Log Trade form (screen `new`): for now its header. The root draws the "Logging to" badge
// and the behaviour guard banner above it.

#include "app/app_services.h"
#include "app/screen_props.h"

#include <QWidget>

namespace qm {

class LogTradeScreen : public QWidget
{
    Q_OBJECT
public:
    LogTradeScreen(LogTradeActions actions, AppServices& services, QWidget* parent = nullptr);
    void setProps(const LogTradeProps& props);

private:
    LogTradeActions actions_;
    AppServices& services_;
    LogTradeProps props_;
};

} // namespace qm
