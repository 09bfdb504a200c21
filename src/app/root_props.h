#pragma once
// What the root hands each screen: its props from the root's state and derived values, and its
// actions bound to the root's operations (the table of the application frame).

#include "app/screen_api/screen_props.h"

namespace qm {

class AppRoot;

DashboardProps dashboardProps(const AppRoot& root);
DashboardActions dashboardActions(AppRoot& root);

TradeLogProps tradeLogProps(const AppRoot& root);
TradeLogActions tradeLogActions(AppRoot& root);

LogTradeProps logTradeProps(const AppRoot& root);
LogTradeActions logTradeActions(AppRoot& root);

ReviewProps reviewProps(const AppRoot& root);
ReviewActions reviewActions(AppRoot& root);

JournalProps journalProps(const AppRoot& root);
JournalActions journalActions(AppRoot& root);
MyAccountActions myAccountActions(AppRoot& root);
AccountSetupActions accountSetupActions(AppRoot& root);
SettingsActions settingsActions(AppRoot& root);

TradeDetailProps tradeDetailProps(const AppRoot& root);
TradeDetailActions tradeDetailActions(AppRoot& root);

ReviewPromptProps reviewPromptProps(const AppRoot& root);
ReviewPromptActions reviewPromptActions(AppRoot& root);

} // namespace qm
