#pragma once
// The trade detail dialog over the current screen: one trade in full (figures, rule checks,
// notes, screenshot, history), with Edit Trade, Close Active Trade and Delete. The dialog reads
// the trader's change into a TradeInput; the root rebuilds the trade from it and hands it back.

#include "app/screen_api/app_services.h"
#include "app/screen_api/screen_props.h"
#include "app/ui/card_layer.h"

class QLabel;
class QScrollArea;
class QPushButton;
class QVBoxLayout;

namespace qm {

class TradeCloseForm;
class TradeDetailView;
class TradeEditForm;

class TradeDetailDialog : public ui::CardLayer
{
    Q_OBJECT
public:
    TradeDetailDialog(QWidget* host, TradeDetailActions actions, ScreenServices services);
    void setProps(const TradeDetailProps& props);

    bool editing() const { return editing_; }
    void setEditing(bool editing);
    void saveEdit();
    void saveClose();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Escape closes the dialog, as it does every other one.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fitScroll();
    void render();
    void renderHeader(const Trade& t);
    std::string zone() const;

    TradeDetailActions actions_;
    ScreenServices services_;
    TradeDetailProps props_;
    bool editing_ = false;

    QLabel* title_;
    QLabel* pill_;
    QLabel* setupLine_;
    QLabel* datesLine_;
    QLabel* planBadge_;
    QLabel* violationsBadge_;
    QPushButton* editButton_;
    QPushButton* closeTradeButton_;
    QLabel* activeNote_;
    QWidget* editSection_;
    TradeEditForm* editForm_;
    QWidget* closeSection_;
    TradeCloseForm* closeForm_;
    TradeDetailView* body_;
    QScrollArea* scroll_ = nullptr;
    QWidget* scrolled_ = nullptr;
};

} // namespace qm
