/*
 * Builds the dashboard's settings drawer and keeps it against the right edge of a dimming layer.
 * Each control reports at once through the matching callback in actions_, and the panel stores no
 * settings itself; the owner passes the resulting state back through setState(), which updates the
 * controls without reporting again. Switches and focus chips are matched to their tables by index.
 * Closing by button, Escape or a click beside the panel only hides the layer and calls neither
 * save nor reset.
 */
#include "screens/dashboard/customize_panel.h"

#include "app/formatting.h"
#include "app/ui/icons.h"
#include "app/ui/style_sheet.h"
#include "app/ui/widgets.h"
#include "engine/main_insight.h"
#include "screens/dashboard/dashboard_layout.h"
#include "screens/dashboard/dashboard_style.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace qm::dash {

namespace {

void addSection(QVBoxLayout* layout, const QString& title, const QString& text)
{
    layout->addSpacing(6);
    layout->addWidget(ui::makeLabel(title, QStringLiteral("value")));
    auto* note = ui::makeLabel(text, QStringLiteral("faint"));
    note->setWordWrap(true);
    layout->addWidget(note);
}

} // namespace

CustomizePanel::CustomizePanel(QWidget* host, CustomizeActions actions)
    : Layer(host, ui::LayerRank::TradeDetail, QColor(0, 0, 0, 178)), actions_(std::move(actions))
{
    setObjectName(QStringLiteral("customizeLayer"));
    // Set on the layer, the style sheet also applies to the panel and everything inside it.
    setStyleSheet(dash::styleSheet());
    panel_ = new QFrame(this);
    panel_->setObjectName(QStringLiteral("customizePanel"));
    auto* outer = new QVBoxLayout(panel_);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* head = new QHBoxLayout;
    head->setContentsMargins(22, 18, 18, 12);
    auto* title = ui::makeLabel(QStringLiteral("Customize Dashboard"), QStringLiteral("heading"));
    title->setObjectName(QStringLiteral("customizeTitle"));
    head->addWidget(title);
    head->addStretch(1);
    auto* close = ui::makeButton({}, QStringLiteral("icon"));
    ui::setButtonIcon(close, ui::Icon::Close);
    close->setAccessibleName(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("customizeClose"));
    // Hiding does not undo anything: changes already reported through actions_ stay with the
    // owner.
    connect(close, &QPushButton::clicked, this, &QWidget::hide);
    head->addWidget(close);
    outer->addLayout(head);

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("customizeBody"));
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(22, 4, 22, 16);
    layout->setSpacing(8);

    addSection(layout, QStringLiteral("1. Visible Widgets"), QStringLiteral("Show or hide widgets on your dashboard."));
    for (std::size_t i = 0; i < kDashboardWidgets.size(); ++i) {
        auto* row = new QHBoxLayout;
        row->addWidget(ui::makeLabel(ui::qstr(kDashboardWidgets[i].name), QStringLiteral("soft")));
        row->addStretch(1);
        auto* sw = new ui::Switch;
        sw->setObjectName(QStringLiteral("widgetSwitch_") + ui::qstr(kDashboardWidgets[i].id));
        // The lambda outlives this loop, so it holds its own copy of the id instead of a reference
        // to a local.
        const QString id = ui::qstr(kDashboardWidgets[i].id);
        connect(sw, &ui::Switch::toggled, this, [this, id](bool on) { actions_.toggleWidget(id, on); });
        // Slot i must belong to widget i, because setState() later looks up the id in
        // kDashboardWidgets by the same index.
        switches_[i] = sw;
        row->addWidget(sw);
        layout->addLayout(row);
    }

    addSection(layout, QStringLiteral("2. Layout Presets"), QStringLiteral("Choose a preset layout to get started."));
    auto* presets = new QGridLayout;
    presets->setSpacing(8);
    int presetSlot = 0;
    for (const auto& preset : layoutPresets()) {
        auto* b = ui::makeButton(ui::qstr(preset.label) + QLatin1Char('\n') + ui::qstr(preset.description),
                                 QStringLiteral("choice"));
        b->setObjectName(QStringLiteral("preset_") + ui::qstr(preset.key));
        // If the preset key is itself a view, only a pointer and a length are kept here, so its
        // characters must live at least as long as the button.
        const std::string_view key = preset.key;
        connect(b, &QPushButton::clicked, this, [this, key] { actions_.applyPreset(key); });
        // Two presets to a row, filled from the left: slot 3 lands in row 1, column 1, counting
        // from 0.
        presets->addWidget(b, presetSlot / 2, presetSlot % 2);
        ++presetSlot;
    }
    layout->addLayout(presets);

    addSection(layout, QStringLiteral("3. Main Insight"),
               QStringLiteral("Show or hide the insight card and choose what it focuses on."));
    auto* insightRow = new QHBoxLayout;
    insightRow->addWidget(ui::makeLabel(QStringLiteral("Show Main Insight"), QStringLiteral("soft")));
    insightRow->addStretch(1);
    insightSwitch_ = new ui::Switch;
    insightSwitch_->setObjectName(QStringLiteral("showMainInsightSwitch"));
    connect(insightSwitch_, &ui::Switch::toggled, this, [this](bool on) { actions_.setShowInsight(on); });
    insightRow->addWidget(insightSwitch_);
    layout->addLayout(insightRow);
    layout->addWidget(ui::makeLabel(QStringLiteral("Insight focus"), QStringLiteral("fieldLabel")));
    auto* chips = new QGridLayout;
    chips->setSpacing(6);
    for (std::size_t i = 0; i < kInsightFocuses.size(); ++i) {
        auto* chip = ui::makeButton(ui::qstr(insightFocusLabel(kInsightFocuses[i])), QStringLiteral("choice"));
        chip->setObjectName(QStringLiteral("focusChip_") + ui::qstr(toString(kInsightFocuses[i])));
        const MainInsightFocus focus = kInsightFocuses[i];
        connect(chip, &QPushButton::clicked, this, [this, focus] { actions_.setFocus(focus); });
        // The chip's index ties it to kInsightFocuses[i], which setState() compares with the
        // current focus.
        focusChips_[i] = chip;
        // Three chips to a row: index 4 lands in row 1, column 1, counting from 0.
        chips->addWidget(chip, static_cast<int>(i) / 3, static_cast<int>(i) % 3);
    }
    layout->addLayout(chips);
    auto* note = ui::makeLabel(QStringLiteral("Auto picks the strongest pattern. A specific focus prefers that pattern "
                                              "and falls back to a neutral summary when there is not enough data for it."),
                               QStringLiteral("faint"));
    note->setWordWrap(true);
    layout->addWidget(note);
    layout->addStretch(1);
    scroll->setWidget(body);
    // The stretch gives spare height to the scroll area alone. The heading above and the buttons
    // below sit outside it, so they stay in view while the sections scroll.
    outer->addWidget(scroll, 1);

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(22, 12, 22, 18);
    auto* reset = ui::makeButton(QStringLiteral("Reset to Default"), QStringLiteral("ghost"));
    reset->setObjectName(QStringLiteral("customizeReset"));
    connect(reset, &QPushButton::clicked, this, [this] { actions_.reset(); });
    auto* save = new ui::PrimaryButton(QStringLiteral("Save Layout"));
    save->setObjectName(QStringLiteral("customizeSave"));
    connect(save, &QPushButton::clicked, this, [this] { actions_.save(); });
    bottom->addWidget(reset);
    bottom->addStretch(1);
    bottom->addWidget(save);
    outer->addLayout(bottom);
    hide();
}

// Brings the switches and chips in line with the owner's state. A widget whose id is missing from
// visible is shown as off, and ids that match no widget are ignored. The preset buttons carry no
// state and are not touched.
void CustomizePanel::setState(const QStringList& visible, bool showInsight, MainInsightFocus focus)
{
    for (std::size_t i = 0; i < switches_.size(); ++i) {
        // setChecked emits toggled when the value changes. Without the blocker, showing the state
        // would call toggleWidget as if the user had flipped the switch. The block ends with each
        // pass of the loop, so later clicks are reported again.
        const QSignalBlocker block(switches_[i]);
        switches_[i]->setChecked(visible.contains(ui::qstr(kDashboardWidgets[i].id)));
    }
    {
        const QSignalBlocker block(insightSwitch_);
        insightSwitch_->setChecked(showInsight);
    }
    for (std::size_t i = 0; i < focusChips_.size(); ++i) {
        ui::setStyleRole(focusChips_[i], "active", kInsightFocuses[i] == focus ? "true" : "false");
        // With the insight hidden the chips cannot be clicked, but the chosen focus stays marked
        // and is still there when the card is switched back on.
        focusChips_[i]->setEnabled(showInsight);
    }
}

// Opening does not refresh the controls: they show what the last setState() call gave them.
void CustomizePanel::open()
{
    showLayer();
    // Showing the layer need not bring a resize event if its size has not changed, so the panel is
    // placed explicitly. The null argument tells resizeEvent() that there is no real event to pass
    // on.
    resizeEvent(nullptr);
    // Key presses go to the widget with focus, so the layer takes it for Escape to work straight
    // after opening.
    setFocus(Qt::OtherFocusReason);
}

void CustomizePanel::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    Layer::keyPressEvent(event);
}

void CustomizePanel::mousePressEvent(QMouseEvent* event)
{
    // The panel is a direct child of the layer, so its geometry and the event position share the
    // same coordinates and need no mapping. Presses that the panel's own widgets ignore also
    // arrive here, and the test keeps those from closing it.
    if (!panel_->geometry().contains(event->position().toPoint())) {
        hide();
        return;
    }
    Layer::mousePressEvent(event);
}

void CustomizePanel::resizeEvent(QResizeEvent* event)
{
    // open() calls this with null, which the base class must not be given.
    if (event) {
        Layer::resizeEvent(event);
    }
    // The panel is 460 wide at most and shrinks with a narrower layer. At a width of 1200 it
    // starts at x = 740; at 400 it starts at 0 and fills the whole width.
    const int w = std::min(460, width());
    panel_->setGeometry(width() - w, 0, w, height());
}

} // namespace qm::dash
