/*
 * Translates between the root and the screens: the props functions copy or share values out of the
 * root's journal, state and derived values, and the actions functions wrap its operations in
 * callbacks. Props are a picture of one moment, so they must be built again after a change to show
 * it. Callbacks work the other way, reaching the live root each time they run. The props functions
 * take the root as const and leave changes to the actions, so a screen alters the journal by
 * asking the root.
 */
#include "app/root_props.h"

#include "app/app_root.h"
#include "app/data_backup_actions.h"
#include "engine/trade_builder.h"

namespace qm {

namespace {

// A list the journal does not have becomes an empty one, so screens need not tell the two apart.
// The result is a copy, independent of the journal.
template <class T> std::vector<T> listOf(const std::optional<std::vector<T>>& list)
{
    return list.value_or(std::vector<T>{});
}

// Counts without copying the list; an absent list counts as 0, the same as an empty one.
template <class T> int countOf(const std::optional<std::vector<T>>& list)
{
    return list ? static_cast<int>(list->size()) : 0;
}

} // namespace

// Needs a root that already holds a journal, which is dereferenced at once; the same goes for the
// trade log, log trade and trade detail props.
DashboardProps dashboardProps(const AppRoot& root)
{
    const Journal& j = *root.journal();
    const DerivedState& d = root.derived();
    DashboardProps p;
    p.figures = d.dashboardFigures;
    p.account = j.account;
    p.scopeTrades = d.scopeTrades;
    p.equitySeries = d.equitySeries;
    // A new shared object on each call, so props from two calls hold different pointers even if
    // nothing has changed between them.
    p.snapshot = std::make_shared<const DashboardSnapshot>(root.dashboardSnapshot());
    p.scope = root.state().scope;
    p.multipleAccounts = d.multipleAccounts;
    p.activeAccountName = d.activeAccountName;
    // The dashboard gets only the sizes of these lists; the screens that need the entries get
    // copies through listOf().
    p.playbookCount = countOf(j.playbooks);
    p.templateCount = countOf(j.tradeTemplates);
    p.assumptionCount = countOf(j.instrumentAssumptions);
    p.showMainInsight = j.settings.showMainInsight;
    p.mainInsightFocus = j.settings.mainInsightFocus;
    p.activePlan = d.activePlan;
    p.recoveryMode = root.state().recoveryMode;
    p.hasBackup = root.backupWritten();
    return p;
}

DashboardActions dashboardActions(AppRoot& root)
{
    // Each callback copies this pointer, here and in the functions below, so the root must stay
    // alive for as long as a screen keeps its actions.
    AppRoot* r = &root;
    DashboardActions a;
    a.setScope = [r](DashboardScope scope) { r->setScope(scope); };
    // Returns the root's answer, unlike setScope above, so the screen can tell how the change
    // went.
    a.setShowMainInsight = [r](bool visible) { return r->setInsightVisible(visible); };
    a.setMainInsightFocus = [r](MainInsightFocus focus) { return r->setInsightFocus(focus); };
    a.activateRecoveryMode = [r] { r->activateRecoveryMode(); };
    a.cancelRecoveryMode = [r] { r->cancelRecoveryMode(); };
    a.logTrade = [r] { r->setScreen(Screen::New); };
    a.openAnalytics = [r] { r->openAnalytics(); };
    a.loadSampleData = [r] { return r->loadSampleData(); };
    a.viewAllTrades = [r] { r->setScreen(Screen::Trades); };
    // Selects first and switches afterwards, so the trade is already chosen when the Trades screen
    // is requested.
    a.selectTrade = [r](const TradePtr& trade) {
        r->selectTrade(trade);
        r->setScreen(Screen::Trades);
    };
    a.navigate = [r](std::string_view key) { r->navigate(key); };
    a.startImport = [r] { r->startImport(); };
    return a;
}

// Hands over trades at three widths: those matching the search, those of the account, and the
// journal's whole list.
TradeLogProps tradeLogProps(const AppRoot& root)
{
    const Journal& j = *root.journal();
    const DerivedState& d = root.derived();
    const RootState& s = root.state();
    TradeLogProps p;
    p.searchText = s.searchText;
    p.searchedTrades = d.searchedTrades;
    p.accountTrades = d.accountTrades;
    p.recoveryMode = s.recoveryMode;
    p.settings = j.settings;
    p.importRequest = s.importRequest;
    p.chartsRequest = s.chartsRequest;
    p.activeAccountName = d.activeAccountName;
    p.playbooks = listOf(j.playbooks);
    // The journal's own list, shared rather than copied.
    p.allTrades = TradeListPtr(root.journal(), &root.journal()->trades);
    p.multipleAccounts = d.multipleAccounts;
    // The whole status record goes along here, while logTradeProps() picks just the balance and
    // the safe-to-trade value from it.
    p.accountFigures = d.status;
    p.accountFees = d.accountFees;
    p.account = j.account;
    return p;
}

TradeLogActions tradeLogActions(AppRoot& root)
{
    AppRoot* r = &root;
    TradeLogActions a;
    // The text arrives by value and is moved on, which spares a second copy of the string.
    a.setSearchText = [r](std::string text) { r->setSearchText(std::move(text)); };
    a.deleteTrade = [r](const std::string& id) { return r->deleteTrade(id); };
    a.logTrade = [r] { r->setScreen(Screen::New); };
    a.selectTrade = [r](const TradePtr& trade) { r->selectTrade(trade); };
    a.importTrades = [r](const TradeInputList& rows) { return r->importTrades(rows); };
    a.downloadBackup = [r] { r->downloadBackup(); };
    // Fees are optional, and an empty value is passed on as it is, so the root can tell "not
    // given" from a fee of 0.
    a.closeTrade = [r](const std::string& id, double exitPrice, std::optional<double> fees) {
        return r->closeTrade(id, exitPrice, fees);
    };
    return a;
}

LogTradeProps logTradeProps(const AppRoot& root)
{
    const Journal& j = *root.journal();
    const DerivedState& d = root.derived();
    LogTradeProps p;
    p.activePlan = d.activePlan;
    p.currentBalance = d.status.currentBalance;
    p.safeToTrade = d.status.safeToTrade;
    p.settings = j.settings;
    p.recoveryMode = root.state().recoveryMode;
    p.playbooks = listOf(j.playbooks);
    // Takes the first entry as the previous trade, so this depends on the order of accountTrades.
    // The check for an empty list is needed because front() on one is undefined; the screen then
    // gets a null pointer.
    p.previousTrade = d.accountTrades->empty() ? TradePtr() : d.accountTrades->front();
    p.templates = listOf(j.tradeTemplates);
    p.instrumentAssumptions = listOf(j.instrumentAssumptions);
    return p;
}

LogTradeActions logTradeActions(AppRoot& root)
{
    AppRoot* r = &root;
    LogTradeActions a;
    // The result is returned and not dropped, so the form can react to how the root dealt with the
    // trade.
    a.addTrade = [r](const TradeInput& input, bool stay) { return r->addTrade(input, stay); };
    a.evaluateGuardForSession = [r](std::string_view session) { return r->evaluateGuardForSession(session); };
    a.openReviewPrompt = [r] { r->openReviewPrompt(); };
    a.saveTemplate = [r](TradeTemplate t) { return r->saveTemplate(std::move(t)); };
    a.deleteTemplate = [r](const std::string& id) { return r->deleteTemplate(id); };
    // Opens Settings just as createPlaybook does below; neither call says which part of Settings
    // is wanted.
    a.manageAssumptions = [r] { r->openSettings(); };
    a.createPlaybook = [r] { r->openSettings(); };
    return a;
}

ReviewProps reviewProps(const AppRoot& root)
{
    // Filled by position, so the order here must follow the order of the fields in ReviewProps.
    return {root.journal(), root.derived().activeAccountId};
}

ReviewActions reviewActions(AppRoot& root)
{
    AppRoot* r = &root;
    ReviewActions a;
    a.logTrade = [r] { r->setScreen(Screen::New); };
    a.startImport = [r] { r->startImport(); };
    return a;
}

JournalProps journalProps(const AppRoot& root)
{
    return {root.journal()};
}

JournalActions journalActions(AppRoot& root)
{
    AppRoot* r = &root;
    // Also filled by position: the commit callback first, the safety backup second. A commit takes
    // a complete next journal by value and moves it on, so the screen passes the whole journal and
    // not just the part it changed.
    return {[r](Journal next) { return r->commit(std::move(next)); }, [r] { return r->writeSafetyBackup(); }};
}

MyAccountActions myAccountActions(AppRoot& root)
{
    AppRoot* r = &root;
    MyAccountActions a;
    a.commit = [r](Journal next) { return r->commit(std::move(next)); };
    // Switching accounts has its own root operation here, apart from the general commit above.
    a.switchAccount = [r](const std::string& id) { return r->switchAccount(id); };
    a.safetyBackup = [r] { return r->writeSafetyBackup(); };
    return a;
}

AccountSetupActions accountSetupActions(AppRoot& root)
{
    AppRoot* r = &root;
    AccountSetupActions a;
    a.commit = [r](Journal next) { return r->commit(std::move(next)); };
    a.startImport = [r] { r->startImport(); };
    return a;
}

// Combines the root's own operations with the separate set for data and backups, which
// dataBackupActions() binds to the same root.
SettingsActions settingsActions(AppRoot& root)
{
    AppRoot* r = &root;
    SettingsActions a;
    a.commit = [r](Journal next) { return r->commit(std::move(next)); };
    a.close = [r] { r->closeSettings(); };
    a.navigate = [r](std::string_view key) { r->navigate(key); };
    a.data = dataBackupActions(root);
    return a;
}

TradeDetailProps tradeDetailProps(const AppRoot& root)
{
    TradeDetailProps p;
    p.selectedTrade = root.state().selectedTrade;
    p.activePlan = root.derived().activePlan;
    // A copy of the settings, so an open trade detail keeps the values it was given until new
    // props are built.
    p.settings = root.journal()->settings;
    return p;
}

TradeDetailActions tradeDetailActions(AppRoot& root)
{
    AppRoot* r = &root;
    TradeDetailActions a;
    a.editTrade = [r](const std::string& id, const TradeInput& input) { return r->editTrade(id, input); };
    a.close = [r] { r->clearSelectedTrade(); };
    a.deleteTrade = [r](const std::string& id) { return r->deleteTrade(id); };
    return a;
}

// Supplies the text for ReviewPrompt::setProps(), taken from the latest guard result among the
// derived values.
ReviewPromptProps reviewPromptProps(const AppRoot& root)
{
    const BehaviorGuardResult& guard = root.derived().guard;
    // Account name first, trigger second. Both are text, so swapping them would still compile and
    // show them in the wrong places. Without a trigger the word "Review" stands in, and the
    // prompt's line for account "Main" starts "Trigger: Review · Main."
    return {root.derived().activeAccountName, guard.reviewTrigger.value_or("Review")};
}

ReviewPromptActions reviewPromptActions(AppRoot& root)
{
    AppRoot* r = &root;
    ReviewPromptActions a;
    // Saving does not close the prompt by this callback alone: ReviewPrompt::save() looks at the
    // result and calls close only on success, which is how a failed save keeps the answers on
    // screen.
    a.saveReview = [r](const ReviewAnswers& answers) { return r->saveReview(answers); };
    a.close = [r] { r->closeReviewPrompt(); };
    return a;
}

} // namespace qm
