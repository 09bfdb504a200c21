#include "screens/review/trade_log_screen.h"

#include "app/ui/widgets.h"

#include <QVBoxLayout>

namespace qm {

TradeLogScreen::TradeLogScreen(TradeLogActions actions, AppServices& services, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)), services_(services)
{
    setObjectName(QStringLiteral("tradeLogScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ui::PageHeader(QStringLiteral("Trade Log"), QStringLiteral("Review trades, days, and patterns."),
                                         QStringLiteral("Explore performance by day, review closed trades, and identify your edge.")));
    layout->addStretch(1);
}

void TradeLogScreen::setProps(const TradeLogProps& props) { props_ = props; }

} // namespace qm
