#include "app/ui/responsive.h"

#include <QBoxLayout>
#include <QEvent>
#include <QPointer>
#include <QResizeEvent>

#include <algorithm>

namespace qm::ui {

namespace {

class StackWhenNarrow final : public QObject
{
public:
    StackWhenNarrow(QBoxLayout* row, QWidget* watched, int minWidth)
        : QObject(watched), row_(row), minWidth_(minWidth)
    {
        watched->installEventFilter(this);
        apply(watched->width());
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize) {
            apply(static_cast<QResizeEvent*>(event)->size().width());
        }
        return false;
    }

private:
    void apply(int width)
    {
        if (!row_) {
            return;
        }
        const auto direction = width >= minWidth_ ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
        if (row_->direction() != direction) {
            row_->setDirection(direction);
        }
    }

    QPointer<QBoxLayout> row_;
    int minWidth_;
};

} // namespace

void stackWhenNarrow(QBoxLayout* row, QWidget* watched, int minWidth)
{
    new StackWhenNarrow(row, watched, minWidth);
}

FlowGrid::FlowGrid(int maxColumns, QWidget* parent) : QWidget(parent), maxColumns_(std::max(1, maxColumns))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void FlowGrid::addTile(QWidget* tile)
{
    tile->setParent(this);
    tile->installEventFilter(this);
    tiles_.push_back(tile);
    relayout();
}

void FlowGrid::setSpacing(int spacing)
{
    spacing_ = spacing;
    relayout();
}

std::vector<QWidget*> FlowGrid::shown() const
{
    std::vector<QWidget*> list;
    for (QWidget* tile : tiles_) {
        if (!tile->isHidden()) {
            list.push_back(tile);
        }
    }
    return list;
}

int FlowGrid::widestTile() const
{
    int widest = 1;
    for (QWidget* tile : shown()) {
        widest = std::max(widest, tile->minimumSizeHint().width());
    }
    return widest;
}

void FlowGrid::setEvenRows(bool even)
{
    evenRows_ = even;
    relayout();
}

int FlowGrid::columnsFor(int width) const
{
    const int fit = (width + spacing_) / (widestTile() + spacing_);
    const int columns = std::clamp(fit, 1, maxColumns_);
    const auto count = static_cast<int>(shown().size());
    if (!evenRows_ || count <= columns) {
        return columns;
    }
    const int rows = (count + columns - 1) / columns;
    return (count + rows - 1) / rows;
}

int FlowGrid::rowHeight() const
{
    int height = 0;
    for (QWidget* tile : shown()) {
        height = std::max(height, tile->sizeHint().height());
    }
    return height;
}

void FlowGrid::relayout()
{
    const std::vector<QWidget*> list = shown();
    columns_ = columnsFor(width());
    const int tileWidth = std::max(1, (width() - (columns_ - 1) * spacing_) / columns_);
    const int height = rowHeight();
    int at = 0;
    for (QWidget* tile : list) {
        const int row = at / columns_;
        const int column = at % columns_;
        tile->setGeometry(column * (tileWidth + spacing_), row * (height + spacing_), tileWidth, height);
        ++at;
    }
    updateGeometry();
}

int FlowGrid::heightForWidth(int width) const
{
    const auto count = static_cast<int>(shown().size());
    if (count == 0) {
        return 0;
    }
    const int columns = columnsFor(width);
    const int rows = (count + columns - 1) / columns;
    return rows * rowHeight() + (rows - 1) * spacing_;
}

QSize FlowGrid::sizeHint() const
{
    const auto count = static_cast<int>(shown().size());
    const int columns = std::clamp(count, 1, maxColumns_);
    int widest = 1;
    for (QWidget* tile : shown()) {
        widest = std::max(widest, tile->sizeHint().width());
    }
    const int width = columns * widest + (columns - 1) * spacing_;
    return {width, heightForWidth(width)};
}

QSize FlowGrid::minimumSizeHint() const
{
    // One column is always possible: as narrow as the widest tile.
    return {widestTile(), heightForWidth(widestTile())};
}

bool FlowGrid::eventFilter(QObject* watched, QEvent* event)
{
    // A tile shown, hidden or grown changes the rows.
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent ||
        event->type() == QEvent::LayoutRequest) {
        relayout();
    }
    return QWidget::eventFilter(watched, event);
}

void FlowGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

} // namespace qm::ui
