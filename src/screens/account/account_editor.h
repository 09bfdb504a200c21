#pragma once
// The active account's editor: the summary bar, the prop banner, "Account Setup" (name, type,
// starting balance, equity adjustment, currency) and the "Risk Rules Engine" (targets, loss
// limits, equity floor, drawdown type). Every change hands the edited account to `commit`, except
// the equity adjustment, which waits for "Save Account Setup". A prop account also shows the prop
// firm's rules that its tracking reads: trailing drawdown, consistency, minimum trading days,
// maximum contracts and news trading.

#include "model/records.h"

#include <QWidget>

#include <functional>
#include <span>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qm {

class AccountEditor : public QWidget
{
    Q_OBJECT
public:
    // Commits the journal's working account replaced by the one given; false when the save failed.
    using CommitAccount = std::function<bool(Account)>;

    explicit AccountEditor(CommitAccount commit, QWidget* parent = nullptr);
    // The active account and the P&L of its closed trades.
    void showAccount(const Account& account, double closedPnl);

private:
    void edit(const std::function<void(Account&)>& change);
    void bindOptionalNumber(QLineEdit* edit, std::optional<double> Account::*member);
    void saveSetup();
    void resetAdjustment();
    void refreshBalances();
    QWidget* makeSummary();
    QWidget* makeSetup();
    QWidget* makeRules();
    QWidget* makePropRules();
    QWidget* unitSwitch(const QString& name, bool daily);

    CommitAccount commit_;
    Account account_;
    double closedPnl_ = 0;

    QLabel* summaryName_;
    QLabel* summaryType_;
    QLabel* summaryBalance_;
    QLabel* summaryStart_;
    QLabel* setupChip_;
    QWidget* banner_;

    QLineEdit* name_;
    QComboBox* type_;
    QLineEdit* startingBalance_;
    QLineEdit* adjustment_;
    QLineEdit* currentBalance_;
    QComboBox* currency_;

    QLabel* rulesIntro_;
    QLineEdit* profitTarget_;
    QLineEdit* maxDailyLoss_;
    QLabel* dailyHint_;
    QPushButton* dailyUsd_;
    QPushButton* dailyPct_;
    QLineEdit* maxTotalLoss_;
    QPushButton* totalUsd_;
    QPushButton* totalPct_;
    QLineEdit* minEquity_;
    std::vector<QPushButton*> drawdownCards_;
    // The prop firm's own rules, for prop accounts.
    QWidget* propRules_;
    QLineEdit* trailingDrawdown_;
    QLineEdit* consistencyPct_;
    QLineEdit* minTradingDays_;
    QLineEdit* maxContracts_;
    QPushButton* newsAllowed_;
    QPushButton* newsNotAllowed_;
};

} // namespace qm
