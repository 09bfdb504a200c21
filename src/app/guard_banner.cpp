/*
 * Builds a warning strip with a title, a list of reasons, a fixed note and a review button, worded
 * for one of two places. The constructor lays out the lasting parts and leaves the strip hidden.
 * After that setResult drives it: each guard result hides it, or rewrites the title and reasons
 * and shows it.
 */
#include "app/guard_banner.h"

#include "app/ui/style_sheet.h"
#include "app/ui/widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm {

GuardBanner::GuardBanner(Place place, std::function<void()> completeReview, QWidget* parent)
    : QFrame(parent), place_(place)
{
    setObjectName(place == Place::Dashboard ? QStringLiteral("guardBanner")
                                            : QStringLiteral("logTradeGuardBanner"));
    setProperty("role", QStringLiteral("banner"));
    setProperty("tone", QStringLiteral("warning"));

    title_ = ui::makeLabel({}, QString());
    title_->setObjectName(QStringLiteral("guardBannerTitle"));
    title_->setProperty("tone", QStringLiteral("warning"));
    reasons_ = new QVBoxLayout;
    reasons_->setSpacing(4);
    auto* note =
        ui::makeLabel(place == Place::Dashboard
                          ? QStringLiteral("Based on your Active Discipline settings and logged trades.")
                          : QStringLiteral("Based on your Active Discipline settings. Adjust them any time "
                                           "in Settings."),
                      QStringLiteral("muted"));
    note->setObjectName(QStringLiteral("guardBannerNote"));
    note->setWordWrap(true);
    review_ = ui::makeButton(QStringLiteral("Complete Review"), QStringLiteral("warning"));
    review_->setObjectName(QStringLiteral("completeReviewButton"));
    // The callback is kept inside the connection and must hold a function, because an empty
    // std::function throws when called.
    connect(review_, &QPushButton::clicked, this,
            [completeReview = std::move(completeReview)] { completeReview(); });

    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    texts->addWidget(title_);
    texts->addLayout(reasons_);
    texts->addWidget(note);
    // This layout belongs to the banner, so adding the nested layouts to it makes the title, note
    // and later reason labels children of the banner.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(18, 14, 18, 14);
    layout->setSpacing(16);
    layout->addLayout(texts, 1);
    layout->addWidget(review_, 0, Qt::AlignVCenter);
    // An explicit hide also keeps the banner out of sight when its parent is shown, until
    // setResult calls show().
    hide();
}

void GuardBanner::setResult(const BehaviorGuardResult& result)
{
    // The old title and reasons stay in place while hidden; the next result that is not clear
    // replaces both before the banner shows again.
    if (result.status == GuardStatus::Clear) {
        hide();
        return;
    }
    // Any status other than Clear and Block gets the milder heads-up title.
    const bool block = result.status == GuardStatus::Block;
    if (place_ == Place::Dashboard) {
        title_->setText(block ? QStringLiteral("Behavior Guard - Active")
                              : QStringLiteral("Behavior Guard - Heads up"));
    } else {
        title_->setText(block ? QStringLiteral("Behavior Guard - blocking new trades")
                              : QStringLiteral("Behavior Guard - heads up"));
    }
    // Taking item 0 shifts the rest down, so the loop empties the layout and stops when takeAt
    // returns null. Each item taken is ours to delete, and deleting it does not delete its widget,
    // which is why the widget is handled separately.
    while (QLayoutItem* item = reasons_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Later: the widget may be the button whose click is being handled.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    for (const GuardReason& reason : result.reasons) {
        auto* line = ui::makeLabel(QString::fromStdString(reason.message), QStringLiteral("reason"));
        line->setObjectName(QStringLiteral("guardReason"));
        line->setWordWrap(true);
        reasons_->addWidget(line);
    }
    // The button depends on the result, not on the status, so a banner can list reasons without
    // offering a review.
    review_->setVisible(result.reviewRequired);
    show();
}

} // namespace qm
