#pragma once
// Layouts that give way on a narrow window instead of cutting what they hold or scrolling the
// page sideways: tiles that wrap onto more rows, columns that stack.

#include <QWidget>

#include <functional>
#include <vector>

class QBoxLayout;

namespace qm::ui {

// The width `widget` may take: inside a scroll area, what the area's view leaves for it (the page
// itself never gets narrower than its minimum; the area scrolls instead), else its own width.
int availableWidth(const QWidget* widget);

// Calls `changed` with the width `watched` may take, now and whenever it or the view around it is
// resized, so a layout can give way before the page would scroll sideways.
void onAvailableWidth(QWidget* watched, std::function<void(int)> changed);

// Lays `row` out left to right while `watched` may be at least `minWidth` wide, top to bottom (its
// items stacked in the same order, each taking the whole width) when it is narrower.
void stackWhenNarrow(QBoxLayout* row, QWidget* watched, int minWidth);

// Tiles in rows of as many columns as fit: at most `maxColumns`, fewer when the tiles would be
// narrower than they need.
class FlowGrid : public QWidget
{
    Q_OBJECT
public:
    explicit FlowGrid(int maxColumns, QWidget* parent = nullptr);
    // Appends a tile; hidden tiles take no place.
    void addTile(QWidget* tile);
    void setSpacing(int spacing);
    // Spreads the tiles evenly over the rows they need (six tiles as 3 + 3 rather than 5 + 1).
    void setEvenRows(bool even);
    // Lays the shown tiles out again (after tiles were shown or hidden).
    void relayout();
    int columns() const { return columns_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int columnsFor(int width) const;
    int widestTile() const;
    int tileWidthFor(int width, int columns) const;
    int rowHeight(int tileWidth) const;
    std::vector<QWidget*> shown() const;

    std::vector<QWidget*> tiles_;
    int spacing_ = 10;
    bool evenRows_ = false;
    int maxColumns_;
    int columns_ = 0;
};

} // namespace qm::ui
