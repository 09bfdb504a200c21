#include "screens/review/review_screen.h"

#include "app/ui/widgets.h"

#include <QVBoxLayout>

namespace qm {

ReviewScreen::ReviewScreen(ReviewActions actions, AppServices& services, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)), services_(services)
{
    setObjectName(QStringLiteral("reviewScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ui::PageHeader(QStringLiteral("Review"), QStringLiteral("Review your trading, period by period."),
                                         QStringLiteral("Weekly, monthly, and yearly reviews from your logged trades. Historical only - based on what you actually logged.")));
    layout->addStretch(1);
}

void ReviewScreen::setProps(const ReviewProps& props) { props_ = props; }

} // namespace qm
