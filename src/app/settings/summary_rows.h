#pragma once
// A column of read-only rows that can be refilled with a new set.

#include "engine/settings_summary.h"

#include <QWidget>

#include <vector>

class QVBoxLayout;

namespace qm::settings {

class ReadOnlyRow;

class SummaryRows : public QWidget
{
    Q_OBJECT
public:
    explicit SummaryRows(QWidget* parent = nullptr);
    void setRows(const std::vector<SummaryRow>& rows);
    // The value shown for a label; empty when there is no such row.
    QString value(const QString& label) const;

private:
    QVBoxLayout* layout_;
    std::vector<std::pair<QString, ReadOnlyRow*>> rows_;
};

} // namespace qm::settings
