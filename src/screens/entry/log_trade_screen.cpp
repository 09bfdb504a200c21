#include "screens/entry/log_trade_screen.h"

#include "app/ui/widgets.h"

#include <QVBoxLayout>

namespace qm {

LogTradeScreen::LogTradeScreen(LogTradeActions actions, AppServices& services, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)), services_(services)
{
    setObjectName(QStringLiteral("logTradeScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ui::PageHeader(QStringLiteral("Simple Trade Journal"), QStringLiteral("Open the trade. Close it when it is finished."),
                                         QStringLiteral("Enter the plan, risk, setup, and entry. Quellmark keeps it active until you close it from the Trades tab.")));
    layout->addStretch(1);
}

void LogTradeScreen::setProps(const LogTradeProps& props) { props_ = props; }

} // namespace qm
