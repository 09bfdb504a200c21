/*
 * Builds a page with a title header and keeps the actions, services and latest props it is given.
 * The services are held by reference, so they must outlive the page.
 */
#include "screens/dashboard/my_account_screen.h"

#include "app/ui/widgets.h"

#include <QVBoxLayout>

namespace qm {

MyAccountScreen::MyAccountScreen(JournalActions actions, AppServices& services, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)), services_(services)
{
    setObjectName(QStringLiteral("myAccountScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ui::PageHeader(QStringLiteral("My Account"), QStringLiteral("Account balance and risk rules."),
                                         QStringLiteral("Quellmark uses this to calculate balance, daily loss buffer, drawdown distance, and safe-to-trade status.")));
    // The stretch takes the spare height and keeps the header at the top.
    layout->addStretch(1);
}

void MyAccountScreen::setProps(const JournalProps& props) { props_ = props; }

} // namespace qm
