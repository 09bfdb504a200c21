#include "screens/entry/trading_plan_screen.h"

#include "app/ui/widgets.h"

#include <QVBoxLayout>

namespace qm {

TradingPlanScreen::TradingPlanScreen(JournalActions actions, AppServices& services, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)), services_(services)
{
    setObjectName(QStringLiteral("tradingPlanScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ui::PageHeader(QStringLiteral("Trading Plan Builder"), QStringLiteral("Define the rules before the trade."),
                                         QStringLiteral("Quellmark scores trades against your own risk, R:R, session, setup, and behavior rules.")));
    layout->addStretch(1);
}

void TradingPlanScreen::setProps(const JournalProps& props) { props_ = props; }

} // namespace qm
