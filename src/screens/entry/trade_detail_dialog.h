#pragma once
// The trade detail dialog over the current screen. For now: the trade's symbol and a way out.

#include "app/app_services.h"
#include "app/screen_props.h"
#include "app/ui/card_layer.h"

class QLabel;

namespace qm {

class TradeDetailDialog : public ui::CardLayer
{
    Q_OBJECT
public:
    TradeDetailDialog(QWidget* host, TradeDetailActions actions, AppServices& services);
    void setProps(const TradeDetailProps& props);

private:
    TradeDetailActions actions_;
    AppServices& services_;
    TradeDetailProps props_;
    QLabel* title_;
};

} // namespace qm
