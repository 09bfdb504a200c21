/*
 * Declares two dashboard cards that are handed their callbacks at construction and their content
 * later through a setter. One has labels for a single insight plus a button, and the other keeps a
 * list of checklist rows, each with its own labels and action button.
 */
#pragma once
// The main insight card and the getting-started checklist card.

#include "engine/getting_started.h"
#include "engine/main_insight.h"

#include <QFrame>

#include <functional>
#include <string_view>
#include <vector>

class QLabel;
class QPushButton;

namespace qm::dash {

class MainInsightCard : public QFrame
{
    Q_OBJECT
public:
    MainInsightCard(std::function<void()> openAnalytics, std::function<void()> logTrade, QWidget* parent = nullptr);
    void setInsight(const Insight& insight, MainInsightFocus focus);

private:
    QLabel* icon_;
    QLabel* caption_;
    QLabel* headline_;
    QLabel* detail_;
    QPushButton* logTrade_;
};

class ChecklistCard : public QFrame
{
    Q_OBJECT
public:
    // `open` gets the item's target page; `dismiss` stores the dismissal.
    ChecklistCard(std::function<void(std::string_view target)> open, std::function<void()> dismiss,
                  QWidget* parent = nullptr);
    void setItems(const std::vector<ChecklistItem>& items);

private:
    struct Row {
        QLabel* mark;
        QLabel* label;
        QLabel* hint;
        QPushButton* action;
    };
    std::function<void(std::string_view)> open_;
    QLabel* progress_;
    std::vector<Row> rows_;
    // These views don't own their characters, so the text behind each target must outlive its
    // entry here.
    std::vector<std::string_view> targets_;
};

} // namespace qm::dash
