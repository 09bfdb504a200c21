#pragma once
// The read-only part of the trade detail dialog: figure tiles, the three panels, notes, screenshot
// and history. Its widgets are made once and filled again for each trade, so opening a trade
// costs a few text changes rather than building a hundred widgets.

#include "model/records.h"

#include <QWidget>

#include <map>
#include <vector>

class QFrame;
class QLabel;
class QVBoxLayout;

namespace qm {

class ScreenshotStore;

// A titled card of the trade detail; its body layout is returned through `body`.
QFrame* detailSection(const QString& name, const QString& title, QVBoxLayout*& body);
namespace ui {
class RuleCheckRow;
class FlowGrid;
class StatTile;
} // namespace ui

// "A + B" for several setups, else the setup, else the strategy; empty when all are empty.
std::string tradeSetupsText(const Trade& trade);
// A stored image file or an inline data:image URL.
bool tradeHasImage(const Trade& trade);

// Label and value on one line, or (without a value) a note across the panel; reused in place.
class DetailLine : public QWidget
{
    Q_OBJECT
public:
    explicit DetailLine(QWidget* parent = nullptr);
    void setRow(const QString& label, const QString& value);
    void setNote(const QString& text);
    QString value() const;

private:
    QLabel* label_;
    QLabel* value_;
};

class TradeDetailView : public QWidget
{
    Q_OBJECT
public:
    explicit TradeDetailView(QWidget* parent = nullptr);
    void show(const Trade& trade, ScreenshotStore* screenshots);

private:
    // The lines of one panel, taken from its pool in order; the rest are hidden by finish().
    struct Lines {
        QVBoxLayout* layout = nullptr;
        std::vector<DetailLine*> pool;
        std::size_t used = 0;
        void row(const QString& label, const QString& value);
        void note(const QString& text);
        void finish();
    };

    void showFigures(const Trade& t);
    void showSetup(const Trade& t);
    void showContext(const Trade& t);
    void showChecks(const Trade& t);
    void showNotes(const Trade& t);
    void showScreenshot(const Trade& t, ScreenshotStore* screenshots);

    ui::FlowGrid* tilesGrid_;
    std::vector<std::pair<QString, ui::StatTile*>> tiles_;
    Lines setup_;
    Lines context_;
    Lines history_;
    std::vector<QLabel*> checkCounts_;
    QLabel* noChecks_;
    QVBoxLayout* checkRows_;
    std::vector<ui::RuleCheckRow*> checkPool_;
    QLabel* nudge_;
    QLabel* notes_;
    QLabel* missingTitle_;
    QLabel* missingText_;
    QLabel* picture_;
    QLabel* reference_;
    QLabel* referenceNote_;
    QLabel* noScreenshot_;
};

} // namespace qm
