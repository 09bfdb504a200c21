/*
 * Declares an overlay with one callback per user choice. The page pushes its current choices in
 * through setState, and changes travel back out through CustomizeActions, so the panel needs no
 * access to preferences or layouts.
 */
#pragma once
// "Customize Dashboard": a side panel with a switch per widget, the layout presets and the main
// insight's visibility and focus.

#include "app/ui/layers.h"
#include "model/enums.h"

#include <QStringList>

#include <array>
#include <functional>
#include <string_view>

class QFrame;
class QPushButton;

namespace qm::ui {
class Switch;
}

namespace qm::dash {

struct CustomizeActions {
    std::function<void(const QString& id, bool on)> toggleWidget;
    // Receives the key of a LayoutPreset; the dashboard looks it up by exact comparison, and an
    // unknown key changes nothing.
    std::function<void(std::string_view presetKey)> applyPreset;
    std::function<void(bool)> setShowInsight;
    std::function<void(MainInsightFocus)> setFocus;
    std::function<void()> reset;
    std::function<void()> save;
};

class CustomizePanel : public ui::Layer
{
    Q_OBJECT
public:
    CustomizePanel(QWidget* host, CustomizeActions actions);
    void setState(const QStringList& visible, bool showInsight, MainInsightFocus focus);
    void open();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CustomizeActions actions_;
    QFrame* panel_;
    // The size has to match kDashboardWidgets, which lists eleven widgets.
    std::array<ui::Switch*, 11> switches_{};
    ui::Switch* insightSwitch_;
    std::array<QPushButton*, 5> focusChips_{};
};

} // namespace qm::dash
