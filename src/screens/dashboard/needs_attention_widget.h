#pragma once
// Needs Attention: the status signals and the grouped rule violations, with their counts, and the
// modal listing every violation one by one.

#include "app/ui/layers.h"
#include "engine/needs_attention.h"

#include <QAbstractListModel>
#include <QFrame>

#include <functional>
#include <vector>

class QLabel;
class QListView;
class QPushButton;
class QVBoxLayout;

namespace qm::dash {

class AttentionListWidget : public QFrame
{
    Q_OBJECT
public:
    explicit AttentionListWidget(std::function<void()> openAll, QWidget* parent = nullptr);
    void setList(const NeedsAttention& list);

private:
    std::function<void()> openAll_;
    QLabel* counts_;
    QPushButton* viewAll_;
    QVBoxLayout* itemsLayout_;
    QWidget* emptyBox_;
    QPushButton* review_;
    std::vector<QWidget*> rows_;
    std::vector<std::string> shownKeys_; // key + texts of the rows drawn, to skip identical redraws
};

// One row per violation not yet opened.
class ViolationRowsModel : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void setRows(std::vector<ViolationRow> rows);
    const ViolationRow* rowAt(int row) const;
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<ViolationRow> rows_;
};

struct AttentionModalContent {
    SafeToTrade safeToTrade = SafeToTrade::Safe;
    int openTrades = 0;
    std::vector<ViolationRow> rows;
    int opened = 0;
    int total = 0;
};

class AttentionModal : public ui::Layer
{
    Q_OBJECT
public:
    AttentionModal(QWidget* host, std::function<void(const ViolationRow&)> openRow);
    void setContent(AttentionModalContent content);
    void open();
    ViolationRowsModel* model() const { return model_; }
    // Acts as a click on that row.
    void activateRow(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::function<void(const ViolationRow&)> openRow_;
    QFrame* card_;
    QWidget* statusBox_;
    QLabel* statusText_;
    QWidget* openBox_;
    QLabel* openText_;
    QListView* list_;
    ViolationRowsModel* model_;
    QLabel* resolved_;
    QLabel* footer_;
};

} // namespace qm::dash
