#pragma once
// The Trade Log (screen `trades`): for now its header.

#include "app/app_services.h"
#include "app/screen_props.h"

#include <QWidget>

namespace qm {

class TradeLogScreen : public QWidget
{
    Q_OBJECT
public:
    TradeLogScreen(TradeLogActions actions, AppServices& services, QWidget* parent = nullptr);
    void setProps(const TradeLogProps& props);

private:
    TradeLogActions actions_;
    AppServices& services_;
    TradeLogProps props_;
};

} // namespace qm
