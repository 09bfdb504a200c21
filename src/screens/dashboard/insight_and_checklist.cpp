/*
 * Presents two dashboard cards: the main insight and the setup checklist. The constructors create
 * the widgets and connect the buttons once; setInsight and setItems then only change texts,
 * visibility and style, so they can be called again with new data. Clicks are passed on to the
 * callbacks given at construction, and the cards decide nothing themselves. The checklist also
 * keeps a list of targets in step with its rows, so that a click opens whatever item the row shows
 * at that moment.
 */
#include "screens/dashboard/insight_and_checklist.h"

#include "app/formatting.h"
#include "app/ui/own_style.h"
#include "app/ui/style_sheet.h"
#include "app/ui/widgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm::dash {

// Both callbacks are moved into the click handlers and live as long as those connections. They are
// called without a check, and an empty std::function throws when called, so callers must supply
// real ones.
MainInsightCard::MainInsightCard(std::function<void()> openAnalytics, std::function<void()> logTrade,
                                 QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("mainInsight"));
    setProperty("role", QStringLiteral("card"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(18, 14, 18, 14);
    layout->setSpacing(14);
    icon_ = new QLabel(QStringLiteral("\u25C6"));
    icon_->setFixedWidth(22);
    icon_->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    layout->addWidget(icon_);
    auto* text = new QVBoxLayout;
    text->setSpacing(4);
    caption_ = ui::makeLabel({}, QStringLiteral("caption"));
    caption_->setObjectName(QStringLiteral("mainInsightCaption"));
    headline_ = ui::makeLabel({}, QStringLiteral("value"));
    headline_->setObjectName(QStringLiteral("mainInsightHeadline"));
    headline_->setWordWrap(true);
    detail_ = ui::makeLabel({}, QStringLiteral("muted"));
    detail_->setObjectName(QStringLiteral("mainInsightDetail"));
    detail_->setWordWrap(true);
    text->addWidget(caption_);
    text->addWidget(headline_);
    text->addWidget(detail_);
    auto* links = new QHBoxLayout;
    auto* analytics = ui::makeButton(QStringLiteral("Open trade analytics \u2192"), QStringLiteral("link"));
    analytics->setObjectName(QStringLiteral("openTradeAnalytics"));
    connect(analytics, &QPushButton::clicked, this, [f = std::move(openAnalytics)] { f(); });
    logTrade_ = ui::makeButton(QStringLiteral("Log a trade \u2192"), QStringLiteral("link"));
    logTrade_->setObjectName(QStringLiteral("insightLogTrade"));
    connect(logTrade_, &QPushButton::clicked, this, [f = std::move(logTrade)] { f(); });
    links->addWidget(analytics);
    links->addWidget(logTrade_);
    links->addStretch(1);
    text->addLayout(links);
    layout->addLayout(text, 1);
}

// The caption names the focus only when it is not Auto; a focus labelled "Risk" would read "MAIN
// INSIGHT · RISK FOCUS". `enoughData` drives the rest: while it is false the icon is grey and the
// link for logging a trade is offered, and once it is true the icon turns green and that link
// disappears. The analytics link stays in both cases.
void MainInsightCard::setInsight(const Insight& insight, MainInsightFocus focus)
{
    QString caption = QStringLiteral("MAIN INSIGHT");
    if (focus != MainInsightFocus::Auto) {
        caption +=
            QStringLiteral(" · ") + ui::qstr(insightFocusLabel(focus)).toUpper() + QStringLiteral(" FOCUS");
    }
    caption_->setText(caption);
    headline_->setText(ui::qstr(insight.headline));
    detail_->setText(ui::qstr(insight.detail));
    logTrade_->setVisible(!insight.enoughData);
    ui::setOwnStyleSheet(
        icon_, QStringLiteral("font-size:18px; color:%1;").arg(insight.enoughData ? "#34d399" : "#71717a"));
}

// `open` is kept as a member because all the row buttons share it, while `dismiss` belongs to one
// button and moves into its handler. Neither may be empty.
ChecklistCard::ChecklistCard(std::function<void(std::string_view)> open, std::function<void()> dismiss,
                             QWidget* parent)
    : QFrame(parent), open_(std::move(open))
{
    setObjectName(QStringLiteral("gettingStarted"));
    setProperty("role", QStringLiteral("card"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(10);
    auto* top = new QHBoxLayout;
    auto* heads = new QVBoxLayout;
    heads->addWidget(ui::makeLabel(QStringLiteral("Get set up"), QStringLiteral("heading")));
    progress_ = ui::makeLabel({}, QStringLiteral("muted"));
    progress_->setObjectName(QStringLiteral("checklistProgress"));
    progress_->setWordWrap(true);
    heads->addWidget(progress_);
    top->addLayout(heads, 1);
    auto* dismissButton = ui::makeButton(QStringLiteral("Dismiss"), QStringLiteral("ghost"));
    dismissButton->setObjectName(QStringLiteral("checklistDismiss"));
    connect(dismissButton, &QPushButton::clicked, this, [f = std::move(dismiss)] { f(); });
    top->addWidget(dismissButton, 0, Qt::AlignTop);
    layout->addLayout(top);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(18);
    grid->setVerticalSpacing(10);
    // The rows are built once, without text, and filled by setItems, which stops at the shorter of
    // rows and items; a longer checklist needs this count raised.
    for (int i = 0; i < 13; ++i) {
        auto* cell = new QWidget;
        cell->setObjectName(QStringLiteral("checklistItem"));
        auto* row = new QHBoxLayout(cell);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        Row r{new QLabel(QStringLiteral("\u2713")), new QLabel, ui::makeLabel({}, QStringLiteral("faint")),
              ui::makeButton({}, QStringLiteral("link"))};
        r.mark->setFixedSize(18, 18);
        r.mark->setAlignment(Qt::AlignCenter);
        r.label->setObjectName(QStringLiteral("checklistLabel"));
        r.hint->setWordWrap(true);
        r.action->setObjectName(QStringLiteral("checklistAction"));
        row->addWidget(r.mark, 0, Qt::AlignTop);
        auto* text = new QVBoxLayout;
        text->setSpacing(2);
        text->addWidget(r.label);
        text->addWidget(r.hint);
        text->addWidget(r.action, 0, Qt::AlignLeft);
        text->addStretch(1);
        row->addLayout(text, 1);
        // The handler captures the row number, not a target, because each setItems call replaces
        // the targets. The bounds check covers a click on a row that has no target yet.
        connect(r.action, &QPushButton::clicked, this, [this, i] {
            if (static_cast<std::size_t>(i) < targets_.size()) {
                open_(targets_[static_cast<std::size_t>(i)]);
            }
        });
        // Fills two columns from left to right: item 5 lands in grid row 2, column 1, and item 12
        // stands alone in row 6, column 0.
        grid->addWidget(cell, i / 2, i % 2);
        rows_.push_back(r);
    }
    layout->addLayout(grid);
}

// Expects the items in display order, as item i goes to row i. A finished item keeps only its
// ticked, struck-through label; its hint and action are hidden, and they return if the item is
// open again on a later call.
void ChecklistCard::setItems(const std::vector<ChecklistItem>& items)
{
    const auto progress = checklistProgress(items);
    progress_->setText(
        QStringLiteral("%1 of %2 done · your local journal, risk calculator, and discipline OS - "
                       "playbooks, Active Discipline, templates, reports, and backups included.")
            .arg(progress.done)
            .arg(progress.total));
    // Emptied and refilled together with the rows, so that targets_[i] matches the item shown in
    // rows_[i]. Skipping the clear would leave clicks opening the targets of the first call.
    targets_.clear();
    for (std::size_t i = 0; i < rows_.size() && i < items.size(); ++i) {
        const ChecklistItem& item = items[i];
        const Row& r = rows_[i];
        targets_.push_back(item.target);
        ui::setStyleRole(r.mark, "check", item.done ? QStringLiteral("done") : QStringLiteral("todo"));
        ui::setStyleRole(r.label, "struck", item.done ? QStringLiteral("true") : QStringLiteral("false"));
        r.label->setText(ui::qstr(item.label));
        r.hint->setText(ui::qstr(item.hint));
        r.hint->setVisible(!item.done);
        r.action->setText(ui::qstr(item.action) + QStringLiteral(" \u2192"));
        r.action->setVisible(!item.done);
    }
}

} // namespace qm::dash
