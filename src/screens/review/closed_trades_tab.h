#pragma once
// The Trade Log's Closed Trades tab: the searched trades narrowed by the day filter and the
// filters, the filter panel, the saved filters (kept in the interface preferences, never in the
// journal), the paged table and delete.

#include "app/screen_api/app_services.h"
#include "app/screen_api/derived_state.h"
#include "screens/review/trade_log_filters.h"

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace qm {

class TradeTableModel;

class ClosedTradesTab : public QWidget
{
    Q_OBJECT
public:
    struct Actions {
        std::function<void(std::string)> setSearchText;
        std::function<void(const TradePtr&)> selectTrade;
        std::function<bool(const std::string&)> deleteTrade;
    };

    ClosedTradesTab(Actions actions, ScreenServices services, QWidget* parent = nullptr);

    // A new visit: filters and saved filters read again, no day filter, panel closed, 100 rows.
    void startVisit();
    // The lists and search text from the root. The account trades feed the panel's choices.
    void setTrades(TradeListPtr searched, TradeListPtr accountTrades, const std::string& searchText);

    void setDayFilter(const std::string& dayKey);
    // Resets every filter, the day filter and the search text, then sets these filters and opens
    // the panel (quick filters, drill-downs).
    void applyFresh(const TradeLogFilters& filters, const std::string& searchText = {});
    void applySaved(const std::string& savedId);
    void deleteSaved(const std::string& savedId);
    void saveCurrent(const QString& name);
    void setFilters(const TradeLogFilters& filters);
    void setPanelOpen(bool open);
    void clearAll();
    void showMore();
    void showAll();

    const TradeLogFilters& filters() const { return filters_; }
    const std::vector<SavedFilter>& savedFilters() const { return saved_; }
    const std::string& dayFilter() const { return dayFilter_; }
    TradeTableModel* model() const { return model_; }
    QTableView* view() const { return view_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void narrow();
    void render();
    void renderChips();
    void renderChoices();
    void syncPanel();
    void persist();
    void filtersChanged();

    Actions actions_;
    ScreenServices services_;
    TradeListPtr searched_;
    TradeListPtr accountTrades_;
    TradeListPtr choicesFrom_;
    std::string searchText_;

    TradeLogFilters filters_;
    std::vector<SavedFilter> saved_;
    std::string dayFilter_;
    bool panelOpen_ = false;
    int rowsShown_;

    QLabel* count_;
    QLineEdit* search_;
    QGridLayout* chips_;
    QPushButton* toggle_;
    QPushButton* clearAll_;
    QWidget* panel_;
    QDateEdit* from_;
    QDateEdit* to_;
    QComboBox* setup_;
    QComboBox* tag_;
    QComboBox* violations_;
    QComboBox* rule_;
    QComboBox* result_;
    QComboBox* instrument_;
    QLineEdit* saveName_;
    QPushButton* saveButton_;
    QWidget* dayChip_;
    QLabel* dayLabel_;
    QLabel* empty_;
    QTableView* view_;
    TradeTableModel* model_;
    QWidget* footer_;
    QLabel* footerText_;
    QPushButton* more_;
};

} // namespace qm
