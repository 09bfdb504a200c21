#include "app/ui/responsive.h"

#include <QBoxLayout>
#include <QEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace qm::ui {

namespace {

// Follows the width a widget may take. A page inside a scroll area is never narrower than its own
// minimum (the area scrolls instead), so its own width cannot tell that the window became narrow:
// the area's viewport can.
class WidthWatcher final : public QObject
{
public:
    WidthWatcher(QWidget* watched, std::function<void(int)> changed)
        : QObject(watched), watched_(watched), changed_(std::move(changed))
    {
        watched->installEventFilter(this);
        followScrollArea();
        report();
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (object == watched_ && (type == QEvent::Show || type == QEvent::ParentChange)) {
            followScrollArea();
        }
        if (type == QEvent::Resize || type == QEvent::Show) {
            report();
        }
        return false;
    }

private:
    void followScrollArea()
    {
        QScrollArea* area = nullptr;
        for (QWidget* w = watched_->parentWidget(); w; w = w->parentWidget()) {
            if (auto* a = qobject_cast<QScrollArea*>(w); a && a->widget() && a->widget()->isAncestorOf(watched_)) {
                area = a;
                break;
            }
        }
        if (area == area_) {
            return;
        }
        if (area_ && area_->viewport()) {
            area_->viewport()->removeEventFilter(this);
        }
        area_ = area;
        if (area_) {
            area_->viewport()->installEventFilter(this);
        }
    }

    void report()
    {
        if (watched_) {
            changed_(availableWidth(watched_));
        }
    }

    QPointer<QWidget> watched_;
    QPointer<QScrollArea> area_;
    std::function<void(int)> changed_;
};

class StackWhenNarrow final
{
public:
    StackWhenNarrow(QBoxLayout* row, int minWidth) : row_(row), minWidth_(minWidth) {}

    void apply(int width)
    {
        if (!row_) {
            return;
        }
        const auto direction = width >= minWidth_ ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
        if (row_->direction() == direction) {
            return;
        }
        if (sideBySide_.empty()) {
            for (int i = 0; i < row_->count(); ++i) {
                QLayoutItem* item = row_->itemAt(i);
                sideBySide_.push_back({item->alignment(), item->widget() ? item->widget()->maximumWidth() : 0});
            }
        }
        // Beside another column an item may be held to its size hint (top alignment) or to a fixed
        // width. Stacked, it takes the whole width: the layout asks every item for its height at
        // that width, so an item kept narrower would need more height than it is given and the
        // rows inside it would be cut.
        const bool stacked = direction == QBoxLayout::TopToBottom;
        for (int i = 0; i < row_->count() && i < int(sideBySide_.size()); ++i) {
            QLayoutItem* item = row_->itemAt(i);
            const SideBySide& was = sideBySide_[std::size_t(i)];
            item->setAlignment(stacked ? Qt::Alignment() : was.alignment);
            if (QWidget* widget = item->widget()) {
                widget->setMaximumWidth(stacked ? QWIDGETSIZE_MAX : was.maximumWidth);
            }
        }
        row_->setDirection(direction);
        row_->invalidate();
    }

private:
    struct SideBySide {
        Qt::Alignment alignment;
        int maximumWidth;
    };
    QPointer<QBoxLayout> row_;
    int minWidth_;
    std::vector<SideBySide> sideBySide_; // each item as laid out side by side
};

} // namespace

int availableWidth(const QWidget* widget)
{
    for (const QWidget* w = widget->parentWidget(); w; w = w->parentWidget()) {
        const auto* area = qobject_cast<const QScrollArea*>(w);
        if (area && area->widget() && area->widget()->isAncestorOf(widget)) {
            // What the viewport leaves once the margins on both sides of the widget are taken.
            const int inset = widget->mapTo(area->widget(), QPoint(0, 0)).x();
            return std::min(widget->width(), area->viewport()->width() - 2 * std::max(0, inset));
        }
    }
    return widget->width();
}

void onAvailableWidth(QWidget* watched, std::function<void(int)> changed)
{
    new WidthWatcher(watched, std::move(changed));
}

void stackWhenNarrow(QBoxLayout* row, QWidget* watched, int minWidth)
{
    auto stack = std::make_shared<StackWhenNarrow>(row, minWidth);
    onAvailableWidth(watched, [stack](int width) { stack->apply(width); });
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

int FlowGrid::tileWidthFor(int width, int columns) const
{
    return std::max(1, (width - (columns - 1) * spacing_) / columns);
}

int FlowGrid::rowHeight(int tileWidth) const
{
    // The tallest tile at the width it gets: a tile holding wrapped text needs more height when narrow.
    int height = 0;
    for (QWidget* tile : shown()) {
        int h = std::max(tile->sizeHint().height(), tile->minimumSize().height());
        if (tile->hasHeightForWidth()) {
            h = std::max(h, tile->heightForWidth(tileWidth));
        }
        height = std::max(height, h);
    }
    return height;
}

void FlowGrid::relayout()
{
    const std::vector<QWidget*> list = shown();
    columns_ = columnsFor(width());
    const int tileWidth = tileWidthFor(width(), columns_);
    const int height = rowHeight(tileWidth);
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
    return rows * rowHeight(tileWidthFor(width, columns)) + (rows - 1) * spacing_;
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
