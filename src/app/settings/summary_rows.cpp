/*
 * Shows label/value pairs as a column of read-only rows and keeps each row widget beside its
 * label, so that a refill can reuse it.
 */
#include "app/settings/summary_rows.h"

#include "app/formatting.h"
#include "app/settings/settings_kit.h"

#include <QVBoxLayout>

namespace qm::settings {

SummaryRows::SummaryRows(QWidget* parent) : QWidget(parent)
{
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(4);
}

void SummaryRows::setRows(const std::vector<SummaryRow>& rows)
{
    // Rows with the same labels as before only change their values.
    bool same = rows.size() == rows_.size();
    // Testing `same` first stops the loop at the first difference and, when the sizes differ,
    // keeps rows_[i] from being read past its end.
    for (std::size_t i = 0; same && i < rows.size(); ++i) {
        same = rows_[i].first == ui::qstr(rows[i].label);
    }
    if (!same) {
        for (auto& [label, row] : rows_) {
            row->hide();
            row->deleteLater();
        }
        rows_.clear();
        for (const SummaryRow& r : rows) {
            auto* row = new ReadOnlyRow(ui::qstr(r.label));
            layout_->addWidget(row);
            rows_.emplace_back(ui::qstr(r.label), row);
        }
    }
    // Both paths arrive here with rows_ matching rows in length and order, so one index fits both.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows_[i].second->setValue(ui::qstr(rows[i].value));
    }
}

QString SummaryRows::value(const QString& label) const
{
    for (const auto& [l, row] : rows_) {
        if (l == label) {
            return row->value();
        }
    }
    return {};
}

} // namespace qm::settings
