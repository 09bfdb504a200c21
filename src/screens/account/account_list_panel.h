#pragma once
// "Your Accounts": one row per account with its chips, its line of type, broker and trade count,
// and its buttons. The panel only shows the rows and reports the button pressed.

#include "engine/account_book.h"

#include <QFrame>

#include <functional>
#include <string>
#include <vector>

class QBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace qm {

class AccountListPanel : public QFrame
{
    Q_OBJECT
public:
    struct Handlers {
        std::function<void()> toggleArchived;
        std::function<void()> newAccount;
        std::function<void(const std::string& id)> setActive;
        std::function<void(const std::string& id, bool archive)> archive;
        std::function<void(const std::string& id, bool pdf)> report;
    };

    explicit AccountListPanel(Handlers handlers, QWidget* parent = nullptr);
    // `archivedCount` drives the toggle, shown only while some account is archived.
    void setRows(const std::vector<AccountRow>& rows, int archivedCount, bool showingArchived);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* makeRow(const AccountRow& row);
    // A row's buttons go under its text when the panel is narrow.
    void arrangeRows();

    Handlers handlers_;
    QPushButton* toggle_;
    QVBoxLayout* rows_;
    std::vector<QBoxLayout*> rowLayouts_;
};

} // namespace qm
