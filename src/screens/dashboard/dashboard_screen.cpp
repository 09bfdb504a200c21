#include "screens/dashboard/dashboard_screen.h"

#include "app/formatting.h"
#include "app/ui/widgets.h"

#include <QGridLayout>
#include <QVBoxLayout>

namespace qm {

DashboardScreen::DashboardScreen(DashboardActions actions, AppServices& services, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)), services_(services)
{
    setObjectName(QStringLiteral("dashboardScreen"));
    header_ = new ui::PageHeader({}, QStringLiteral("Dashboard"), QStringLiteral("Operational risk desk. Know if you can trade."));
    auto* logTrade = new ui::PrimaryButton(QStringLiteral("Log Trade"));
    logTrade->setObjectName(QStringLiteral("dashboardLogTrade"));
    connect(logTrade, &QPushButton::clicked, this, [this] { actions_.logTrade(); });
    header_->addAction(logTrade);

    const QString labels[] = {QStringLiteral("Starting Balance"), QStringLiteral("Current Balance"),
                              QStringLiteral("Account Change"),   QStringLiteral("Today P&L"),
                              QStringLiteral("Daily Loss Rem."),  QStringLiteral("Max Loss Rem."),
                              QStringLiteral("Trading Status")};
    auto* grid = new QGridLayout;
    grid->setSpacing(12);
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        tiles_[i] = new ui::StatTile(labels[i]);
        grid->addWidget(tiles_[i], static_cast<int>(i) / 3, static_cast<int>(i) % 3);
    }
    tiles_[6]->setObjectName(QStringLiteral("tradingStatusTile"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(20);
    layout->addWidget(header_);
    layout->addLayout(grid);
    layout->addStretch(1);
}

void DashboardScreen::setProps(const DashboardProps& props)
{
    const AccountStatus& f = props.figures;
    header_->setSubtitle(props.scopeTrades && props.scopeTrades->empty()
                             ? QStringLiteral("Track performance. Manage risk. Build consistency.")
                             : QStringLiteral("Operational risk desk. Know if you can trade."));
    auto tone = [](double v) { return v > 0 ? ui::Tone::Positive : v < 0 ? ui::Tone::Negative : ui::Tone::Neutral; };
    tiles_[0]->setValue(ui::compactMoney(props.account.startingBalance));
    tiles_[1]->setValue(ui::compactMoney(f.currentBalance));
    tiles_[2]->setValue(ui::compactMoney(f.accountPnl), tone(f.accountPnl));
    tiles_[3]->setValue(ui::compactMoney(f.todayPnl), tone(f.todayPnl));
    tiles_[4]->setValue(ui::compactMoney(f.dailyLossRemaining));
    tiles_[5]->setValue(ui::compactMoney(f.distanceToMaxLoss));
    if (f.safeToTrade == "Stop") {
        tiles_[6]->setValue(QStringLiteral("LOCKED"), ui::Tone::Negative);
        tiles_[6]->setNote(QStringLiteral("Limit reached"));
    } else if (f.safeToTrade == "Caution") {
        tiles_[6]->setValue(QStringLiteral("LIMITED"), ui::Tone::Warning);
        tiles_[6]->setNote(QStringLiteral("Daily buffer low"));
    } else {
        tiles_[6]->setValue(QStringLiteral("SAFE"), ui::Tone::Positive);
        tiles_[6]->setNote(QStringLiteral("Within risk limits"));
    }
}

} // namespace qm
