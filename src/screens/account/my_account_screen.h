#pragma once
// The My Account page (screen `account`): the accounts side by side, the new-account dialog, prop
// tracking for a prop-challenge or funded account, and the active account's editor. The page
// shows the engine's figures and asks; every change goes through the root's commit.

#include "app/screen_api/app_services.h"
#include "app/screen_api/screen_props.h"
#include "engine/account_book.h"
#include "engine/prop_review.h"
#include "engine/prop_tracking.h"

#include <QWidget>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qm {

class AccountEditor;
class AccountListPanel;
class NewAccountDialog;
class PropTrackingPanel;

class MyAccountScreen : public QWidget
{
    Q_OBJECT
public:
    // `host` is the window's top widget, over which the new-account dialog opens.
    MyAccountScreen(MyAccountActions actions, ScreenServices services, QWidget* host,
                    QWidget* parent = nullptr);
    void setProps(const JournalProps& props);

private:
    void render();
    bool commit(Journal next);
    void setActive(const std::string& id);
    void archive(const std::string& id, bool archive);
    void report(const std::string& id, bool pdf);
    void exportPropSummary(bool pdf);
    void setChallengeStart(const QString& date);
    void archiveAndRestart();
    bool createAccount(const NewAccountValues& values);

    MyAccountActions actions_;
    ScreenServices services_;
    JournalProps props_;
    bool showArchived_ = false;
    // The prop challenge that the account being created replaces; archived in the same commit.
    std::optional<std::string> replacedChallenge_;
    // What the page reads of the trades, kept while a commit leaves every trade as it was (most
    // changes on this page touch only accounts): the trades by account, and per account the
    // closed P&L, the prop tracking's summary and the prop rule events with the account they
    // were reviewed for.
    struct AccountFigures {
        double closedPnl = 0;
        std::optional<PropTradeSummary> prop;
        std::optional<std::vector<PropRuleEvent>> events;
        Account reviewedFor;
    };
    bool sameTradesAsBefore(const Journal& j) const;
    AccountFigures& figuresOf(const std::string& accountId);
    JournalPtr tradesFrom_; // the journal whose trades the figures below were made from
    AccountTradeLists tradeLists_;
    std::map<std::string, AccountFigures, std::less<>> figures_;

    AccountListPanel* list_;
    PropTrackingPanel* prop_;
    AccountEditor* editor_;
    NewAccountDialog* dialog_;
};

} // namespace qm
