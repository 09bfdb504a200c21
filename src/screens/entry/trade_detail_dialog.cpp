#include "screens/entry/trade_detail_dialog.h"

#include "app/ui/widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm {

TradeDetailDialog::TradeDetailDialog(QWidget* host, TradeDetailActions actions, AppServices& services)
    : CardLayer(host, ui::LayerRank::TradeDetail, QColor(0, 0, 0, 191), 720), actions_(std::move(actions)),
      services_(services)
{
    setObjectName(QStringLiteral("tradeDetail"));
    title_ = ui::makeLabel({}, QStringLiteral("title"));
    title_->setObjectName(QStringLiteral("tradeDetailTitle"));
    cardLayout()->addWidget(title_);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* close = ui::makeButton(QStringLiteral("Close"), QStringLiteral("ghost"));
    close->setObjectName(QStringLiteral("tradeDetailClose"));
    connect(close, &QPushButton::clicked, this, [this] { actions_.close(); });
    setFocusProxy(close);
    row->addWidget(close);
    cardLayout()->addLayout(row);
}

void TradeDetailDialog::setProps(const TradeDetailProps& props)
{
    props_ = props;
    if (props_.selectedTrade) {
        title_->setText(QString::fromStdString(props_.selectedTrade->symbol));
    }
}

} // namespace qm
