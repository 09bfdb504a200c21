/*
 * Builds the form for one trading account and turns what the trader does in it into commits of a
 * whole changed account. The constructor lays out a summary bar, a prop banner, a setup card and a
 * rules card once; showAccount then fills them from the stored account and keeps a copy in
 * account_. A field edit changes a copy of account_, normalises it and hands it to commit_; a
 * refusal redraws the stored state. The equity adjustment differs: its text is only previewed in
 * the balances until a button commits it.
 */
#include "screens/account/account_editor.h"

#include "app/formatting.h"
#include "app/ui/responsive.h"
#include "app/ui/style_sheet.h"
#include "app/ui/widgets.h"
#include "engine/account_book.h"
#include "engine/account_status.h"
#include "model/number_text.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>
#include <cmath>

namespace qm {

namespace {

// One choice of drawdown type: the value stored in the account when its card is clicked, and the
// two texts on the card.
struct DrawdownCard {
    DrawdownType type;
    const char* label;
    const char* description;
};

// The order matters beyond the layout: makeRules creates one button for each entry, and
// showAccount pairs drawdownCards_[i] with entry i of this table.
constexpr std::array<DrawdownCard, 4> kDrawdownCards{{
    {DrawdownType::StaticMaxLoss, "Fixed Drawdown",
     "Floor = starting balance - max loss. Most common for personal accounts."},
    {DrawdownType::EndOfDayTrailing, "EOD Trailing",
     "Floor trails your highest end-of-day balance. Common for funded/prop accounts."},
    {DrawdownType::IntradayTrailing, "Intraday Trailing", "Floor trails intraday peak equity in real time."},
    {DrawdownType::TrailingToBreakeven, "Trail to Breakeven",
     "Floor trails until it locks at your starting balance."},
}};

// An empty figure becomes empty text, while a stored 0 is still written out, so "not set" and
// "zero" look different in the field.
QString numberText(const std::optional<double>& v)
{
    return v ? ui::qstr(jsNumber(*v)) : QString();
}

// Leaves a field the trader is typing in alone while what it reads is already stored, so that a
// commit coming back does not move the cursor or undo a trailing "." or "0".
void showNumber(QLineEdit* edit, const std::optional<double>& stored)
{
    // Both sides are optionals, so text that reads as no number also counts as matching an empty
    // stored value. If the two differ, the text is replaced even under the cursor, which is how a
    // refused edit is undone on screen.
    if (edit->hasFocus() && editorNumber(edit->text().toStdString()) == stored) {
        return;
    }
    const QString text = numberText(stored);
    // setText moves the cursor to the end and drops the undo history, so it is called only for a
    // real change.
    if (edit->text() != text) {
        edit->setText(text);
    }
}

// Two equal columns of labelled fields.
QGridLayout* fieldGrid()
{
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(12);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    return grid;
}

// Stacks a labelled control over an optional hint. A null `hint` makes no hint label and leaves
// `*hintOut` unwritten; a hint that is empty but not null still makes one, for a caller that fills
// it in later.
QWidget* field(const QString& label, QWidget* control, const QString& hint = {}, QLabel** hintOut = nullptr)
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(new ui::LabelledField(label, control));
    if (!hint.isNull()) {
        auto* h = ui::makeLabel(hint, QStringLiteral("faint"));
        h->setWordWrap(true);
        layout->addWidget(h);
        if (hintOut) {
            *hintOut = h;
        }
    }
    return box;
}

// Adds a caption with a blank value label beneath it and returns that label, so that the caller
// can keep it and showAccount can fill it.
QLabel* summaryValue(QVBoxLayout* into, const QString& caption, const QString& name)
{
    into->addWidget(ui::makeCaption(caption));
    auto* value = ui::makeLabel({}, QStringLiteral("value"));
    value->setObjectName(name);
    into->addWidget(value);
    return value;
}

// Each item carries its enum value as data. The choice is read back and looked up by that data and
// not by position, so items can be reordered or reworded without changing what is stored.
QComboBox* accountTypeChoice(const QString& name)
{
    auto* type = new QComboBox;
    type->setObjectName(name);
    type->addItem(QStringLiteral("Personal"), static_cast<int>(AccountType::Personal));
    type->addItem(QStringLiteral("Funded"), static_cast<int>(AccountType::Funded));
    type->addItem(QStringLiteral("Prop Challenge"), static_cast<int>(AccountType::PropChallenge));
    type->addItem(QStringLiteral("Large Account"), static_cast<int>(AccountType::LargeAccount));
    return type;
}

} // namespace

// `commit` must hold a callable, because it is called without a check, and its result says whether
// the account was accepted. The fields stay blank until the first showAccount, which has to come
// before the trader can edit: every change starts from account_.
AccountEditor::AccountEditor(CommitAccount commit, QWidget* parent)
    : QWidget(parent), commit_(std::move(commit))
{
    setObjectName(QStringLiteral("accountEditor"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);
    layout->addWidget(makeSummary());

    // Built for every account type and then shown or hidden by showAccount, since the type can
    // change while the page is open.
    banner_ = ui::makeSurface(QStringLiteral("banner"));
    banner_->setObjectName(QStringLiteral("propModeBanner"));
    ui::setStyleRole(banner_, "tone", QStringLiteral("warning"));
    auto* bannerLayout = new QHBoxLayout(banner_);
    bannerLayout->setContentsMargins(16, 12, 16, 12);
    bannerLayout->setSpacing(12);
    bannerLayout->addWidget(ui::makeLabel(QStringLiteral("Prop / Funded Mode"), QStringLiteral("value")));
    auto* na = ui::makeLabel(QStringLiteral("N/A"), QStringLiteral("badge"));
    bannerLayout->addWidget(na);
    auto* bannerText =
        ui::makeLabel(QStringLiteral("Daily loss buffer logic applies prop-firm rules. Daily closed "
                                     "profit can increase your daily buffer."),
                      QStringLiteral("muted"));
    bannerText->setWordWrap(true);
    bannerLayout->addWidget(bannerText, 1);
    layout->addWidget(banner_);

    layout->addWidget(makeSetup());
    layout->addWidget(makeRules());
}

// Makes the row of five tiles at the top. The labels are created empty and kept in members;
// showAccount and refreshBalances write them.
QWidget* AccountEditor::makeSummary()
{
    auto* bar = ui::makeSurface(QStringLiteral("card"));
    bar->setObjectName(QStringLiteral("accountSummaryBar"));
    auto* layout = new QVBoxLayout(bar);
    layout->setContentsMargins(20, 14, 20, 14);
    auto* grid = new ui::FlowGrid(5);
    grid->setSpacing(14);
    // Wraps one caption and value in a box of its own, so that the grid moves them together as one
    // tile.
    const auto item = [&](const QString& caption, const QString& name) {
        auto* box = new QWidget;
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        QLabel* value = summaryValue(column, caption, name);
        grid->addTile(box);
        return value;
    };
    summaryName_ = item(QStringLiteral("Account Name"), QStringLiteral("summaryName"));
    summaryType_ = item(QStringLiteral("Account Type"), QStringLiteral("summaryType"));
    summaryBalance_ = item(QStringLiteral("Current Balance"), QStringLiteral("summaryBalance"));
    summaryStart_ = item(QStringLiteral("Starting Balance"), QStringLiteral("summaryStart"));
    // The setup chip has no caption, so its tile is put together by hand instead of through
    // `item`. Its text and tone come from showAccount.
    auto* chipBox = new QWidget;
    auto* chipLayout = new QVBoxLayout(chipBox);
    chipLayout->setContentsMargins(0, 0, 0, 0);
    setupChip_ = ui::makeLabel({}, QStringLiteral("badge"));
    setupChip_->setObjectName(QStringLiteral("setupChip"));
    chipLayout->addWidget(setupChip_, 0, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addTile(chipBox);
    layout->addWidget(grid);
    return bar;
}

// Makes the card for name, type, balances and currency. Name, type, starting balance and currency
// commit as soon as they are edited, so the save button matters only for the equity adjustment and
// for marking the setup complete.
QWidget* AccountEditor::makeSetup()
{
    auto* card = ui::makeSurface(QStringLiteral("card"));
    card->setObjectName(QStringLiteral("accountSetupCard"));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(20, 18, 20, 18);
    layout->setSpacing(12);
    layout->addWidget(ui::makeLabel(QStringLiteral("Account Setup"), QStringLiteral("heading")));
    auto* intro = ui::makeLabel(
        QStringLiteral(
            "Set your account's starting capital and currency. These values drive all risk calculations."),
        QStringLiteral("muted"));
    intro->setWordWrap(true);
    layout->addWidget(intro);

    name_ = new ui::TextInput(QStringLiteral("Main account, Apex 50k, Coinbase, etc."));
    name_->setObjectName(QStringLiteral("editorName"));
    type_ = accountTypeChoice(QStringLiteral("editorType"));
    startingBalance_ = new ui::TextInput(QStringLiteral("Example: 50000"));
    startingBalance_->setObjectName(QStringLiteral("editorStartingBalance"));
    adjustment_ = new ui::TextInput(QStringLiteral("Example: 5000 or -2500"));
    adjustment_->setObjectName(QStringLiteral("editorAdjustment"));
    currentBalance_ = new ui::TextInput;
    currentBalance_->setObjectName(QStringLiteral("editorCurrentBalance"));
    // This figure is derived: refreshBalances overwrites it, so typing here could have no effect.
    currentBalance_->setReadOnly(true);
    currency_ = new QComboBox;
    currency_->setObjectName(QStringLiteral("editorCurrency"));
    // The item data is the code stored in Account::currency; the longer label is for display only.
    currency_->addItem(QStringLiteral("USD - US Dollar"), QStringLiteral("USD"));
    currency_->addItem(QStringLiteral("USDC - USD Coin"), QStringLiteral("USDC"));
    currency_->addItem(QStringLiteral("USDT - Tether"), QStringLiteral("USDT"));

    auto* grid = fieldGrid();
    grid->addWidget(field(QStringLiteral("Account Name"), name_), 0, 0, Qt::AlignTop);
    grid->addWidget(field(QStringLiteral("Account Type"), type_), 0, 1, Qt::AlignTop);
    grid->addWidget(field(QStringLiteral("Starting Balance"), startingBalance_), 1, 0, Qt::AlignTop);
    grid->addWidget(field(QStringLiteral("Adjust Account Equity"), adjustment_,
                          QStringLiteral("Use for deposits, withdrawals, account resets, or added capital.")),
                    1, 1, Qt::AlignTop);
    grid->addWidget(
        field(QStringLiteral("Current Balance"), currentBalance_,
              QStringLiteral("Auto-calculated from starting balance + equity adjustment + closed P&L.")),
        2, 0, Qt::AlignTop);
    grid->addWidget(field(QStringLiteral("Currency"), currency_), 2, 1, Qt::AlignTop);
    layout->addLayout(grid);

    auto* buttons = new QHBoxLayout;
    auto* save = new ui::PrimaryButton(QStringLiteral("Save Account Setup"));
    save->setObjectName(QStringLiteral("saveAccountSetup"));
    auto* reset = ui::makeButton(QStringLiteral("Reset Equity Adjustment"), QStringLiteral("ghost"));
    reset->setObjectName(QStringLiteral("resetEquityAdjustment"));
    buttons->addWidget(save);
    buttons->addWidget(reset);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    // textEdited fires for typing but not for setText. With textChanged, each refill by
    // showAccount would start another commit. The same holds for the other text fields bound in
    // this class.
    connect(name_, &QLineEdit::textEdited, this,
            [this](const QString& text) { edit([&](Account& a) { a.name = text.toStdString(); }); });
    // activated, not currentIndexChanged, for the same reason: showAccount sets the index in code,
    // and that must not count as a choice by the trader.
    connect(type_, &QComboBox::activated, this, [this] {
        const auto type = static_cast<AccountType>(type_->currentData().toInt());
        edit([&](Account& a) { a.accountType = type; });
    });
    connect(startingBalance_, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Text that is not a number counts as 0, which brings back the initial setup.
        const double value = editorNumber(text.toStdString()).value_or(0);
        edit([&](Account& a) { a.startingBalance = value; });
    });
    connect(currency_, &QComboBox::activated, this, [this] {
        const std::string currency = currency_->currentData().toString().toStdString();
        edit([&](Account& a) { a.currency = currency; });
    });
    // Typing an adjustment commits nothing; it only previews the balance. A half-typed figure such
    // as the 2 of 2500 therefore never reaches the stored account.
    connect(adjustment_, &QLineEdit::textEdited, this, [this] { refreshBalances(); });
    connect(save, &QPushButton::clicked, this, [this] { saveSetup(); });
    connect(reset, &QPushButton::clicked, this, [this] { resetAdjustment(); });
    return card;
}

// Makes the USD / % pair for one of the two loss limits. `daily` selects both the account member
// that is written and the pair of button members that is set. showAccount uses both pairs
// unchecked, so this has to run once with true and once with false.
QWidget* AccountEditor::unitSwitch(const QString& name, bool daily)
{
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto* usd = ui::makeButton(QStringLiteral("USD"), QStringLiteral("choice"));
    usd->setObjectName(name + QStringLiteral("Usd"));
    auto* pct = ui::makeButton(QStringLiteral("%"), QStringLiteral("choice"));
    pct->setObjectName(name + QStringLiteral("Pct"));
    row->addWidget(usd);
    row->addWidget(pct);
    // Captures `this` and `daily` by value because the copies held by the two connections live on
    // after this function returns.
    const auto choose = [this, daily](LossUnit unit) {
        // Only the unit changes here; the figure beside it is not converted, so 500 in USD is
        // passed on as 500 in percent.
        edit([&](Account& a) { (daily ? a.maxDailyLossUnit : a.maxTotalLossUnit) = unit; });
    };
    connect(usd, &QPushButton::clicked, this, [choose] { choose(LossUnit::Usd); });
    connect(pct, &QPushButton::clicked, this, [choose] { choose(LossUnit::Percent); });
    if (daily) {
        dailyUsd_ = usd;
        dailyPct_ = pct;
    } else {
        totalUsd_ = usd;
        totalPct_ = pct;
    }
    return box;
}

// Makes the rules card. Inputs are created first, then placed in the grid, then bound to their
// account members, because binding needs the finished widget. The drawdown cards at the end are
// also recorded in drawdownCards_ for showAccount.
QWidget* AccountEditor::makeRules()
{
    auto* card = ui::makeSurface(QStringLiteral("card"));
    card->setObjectName(QStringLiteral("riskRulesCard"));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(20, 18, 20, 18);
    layout->setSpacing(12);
    layout->addWidget(ui::makeLabel(QStringLiteral("Risk Rules Engine"), QStringLiteral("heading")));
    rulesIntro_ = ui::makeLabel({}, QStringLiteral("muted"));
    rulesIntro_->setObjectName(QStringLiteral("riskRulesIntro"));
    rulesIntro_->setWordWrap(true);
    layout->addWidget(rulesIntro_);

    profitTarget_ = new ui::TextInput(QStringLiteral("Optional"));
    profitTarget_->setObjectName(QStringLiteral("ruleProfitTarget"));
    maxDailyLoss_ = new ui::TextInput(QStringLiteral("Optional"));
    maxDailyLoss_->setObjectName(QStringLiteral("ruleMaxDailyLoss"));
    maxTotalLoss_ = new ui::TextInput(QStringLiteral("Optional"));
    maxTotalLoss_->setObjectName(QStringLiteral("ruleMaxTotalLoss"));
    minEquity_ = new ui::TextInput(QStringLiteral("Auto from max loss"));
    minEquity_->setObjectName(QStringLiteral("ruleMinEquity"));

    // Puts a loss input and its unit switch into one box, so that field() can treat the pair as a
    // single control. The parameter `edit` hides the method of that name inside this lambda.
    const auto withUnit = [&](QLineEdit* edit, const QString& name, bool daily) {
        auto* box = new QWidget;
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        row->addWidget(edit, 1);
        row->addWidget(unitSwitch(name, daily));
        return box;
    };
    auto* grid = fieldGrid();
    grid->addWidget(field(QStringLiteral("Profit Target"), profitTarget_,
                          QStringLiteral("Stop trading when balance reaches this level.")),
                    0, 0, Qt::AlignTop);
    // The hint label is handed back through dailyHint_ because its wording depends on the unit and
    // is set by showAccount.
    grid->addWidget(field(QStringLiteral("Max Daily Loss"),
                          withUnit(maxDailyLoss_, QStringLiteral("ruleDailyUnit"), true), QStringLiteral(""),
                          &dailyHint_),
                    0, 1, Qt::AlignTop);
    // Valid only after the field() call above, which is what sets dailyHint_.
    dailyHint_->setObjectName(QStringLiteral("ruleDailyHint"));
    grid->addWidget(field(QStringLiteral("Max Total Loss / Drawdown"),
                          withUnit(maxTotalLoss_, QStringLiteral("ruleTotalUnit"), false),
                          QStringLiteral("Maximum total loss allowed before account is paused.")),
                    1, 0, Qt::AlignTop);
    grid->addWidget(field(QStringLiteral("Minimum Equity Floor"), minEquity_,
                          QStringLiteral("Trading is paused if equity falls to or below this amount. "
                                         "Auto-calculated if left blank.")),
                    1, 1, Qt::AlignTop);
    layout->addLayout(grid);

    bindOptionalNumber(profitTarget_, &Account::profitTarget);
    bindOptionalNumber(maxDailyLoss_, &Account::maxDailyLoss);
    bindOptionalNumber(maxTotalLoss_, &Account::maxTotalLoss);
    bindOptionalNumber(minEquity_, &Account::minimumAllowedEquity);

    // Has to be called even for personal accounts: it creates propRules_ and the inputs inside it,
    // which showAccount fills whatever the type.
    layout->addWidget(makePropRules());

    layout->addWidget(ui::makeLabel(QStringLiteral("Drawdown Type"), QStringLiteral("fieldLabel")));
    auto* ddIntro =
        ui::makeLabel(QStringLiteral("Determines how the max total loss floor is calculated. Match this "
                                     "to your prop firm or broker's drawdown rules."),
                      QStringLiteral("muted"));
    ddIntro->setWordWrap(true);
    layout->addWidget(ddIntro);
    auto* cards = new ui::FlowGrid(2);
    // Each card is a button without text of its own that holds two labels. Clicking one stores its
    // type; which card looks active is decided by showAccount, not by the click.
    for (const DrawdownCard& c : kDrawdownCards) {
        auto* button = new QPushButton;
        ui::setStyleRole(button, "variant", QStringLiteral("choice"));
        button->setObjectName(QStringLiteral("drawdown_") + ui::qstr(toString(c.type)));
        // The visible words sit in child labels, so the button itself has no text for a screen
        // reader to announce.
        button->setAccessibleName(QString::fromUtf8(c.label));
        auto* inner = new QVBoxLayout(button);
        inner->setContentsMargins(14, 10, 14, 10);
        inner->setSpacing(4);
        auto* title = ui::makeLabel(QString::fromUtf8(c.label), QStringLiteral("value"));
        title->setObjectName(QStringLiteral("drawdownCardTitle"));
        auto* text = ui::makeLabel(QString::fromUtf8(c.description), QStringLiteral("muted"));
        text->setWordWrap(true);
        for (QLabel* l : {title, text}) {
            // Lets clicks on the words fall through to the button; otherwise the labels would
            // cover much of the card's clickable area.
            l->setAttribute(Qt::WA_TransparentForMouseEvents);
            inner->addWidget(l);
        }
        // QPushButton works out its size hint from its own text and icon, not from a layout inside
        // it, so room for the two labels has to be asked for here.
        button->setMinimumSize(240, 74);
        const DrawdownType type = c.type;
        connect(button, &QPushButton::clicked, this,
                [this, type] { edit([&](Account& a) { a.drawdownType = type; }); });
        drawdownCards_.push_back(button);
        cards->addTile(button);
    }
    layout->addWidget(cards);
    layout->addWidget(
        ui::makeLabel(QStringLiteral("All daily limits reset automatically at 5:00 PM America/New_York."),
                      QStringLiteral("faint")));
    return card;
}

// Gathers the prop firm fields under one widget, so that showAccount can show or hide them with
// one call. Hiding clears nothing: the fields are still filled and keep their stored values when
// the type is switched.
QWidget* AccountEditor::makePropRules()
{
    propRules_ = new QWidget;
    propRules_->setObjectName(QStringLiteral("propFirmRules"));
    auto* layout = new QVBoxLayout(propRules_);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(ui::makeLabel(QStringLiteral("Prop Firm Rules"), QStringLiteral("fieldLabel")));
    auto* intro =
        ui::makeLabel(QStringLiteral("As your prop firm states them. Prop Account Tracking and the "
                                     "entered-limit events read these; leave blank what does not apply."),
                      QStringLiteral("muted"));
    intro->setWordWrap(true);
    layout->addWidget(intro);

    trailingDrawdown_ = new ui::TextInput(QStringLiteral("Optional"));
    trailingDrawdown_->setObjectName(QStringLiteral("ruleTrailingDrawdown"));
    consistencyPct_ = new ui::TextInput(QStringLiteral("Optional"));
    consistencyPct_->setObjectName(QStringLiteral("ruleConsistencyPct"));
    minTradingDays_ = new ui::TextInput(QStringLiteral("Optional"));
    minTradingDays_->setObjectName(QStringLiteral("ruleMinTradingDays"));
    maxContracts_ = new ui::TextInput(QStringLiteral("Optional"));
    maxContracts_->setObjectName(QStringLiteral("ruleMaxContracts"));

    auto* newsBox = new QWidget;
    auto* newsRow = new QHBoxLayout(newsBox);
    newsRow->setContentsMargins(0, 0, 0, 0);
    newsRow->setSpacing(4);
    newsAllowed_ = ui::makeButton(QStringLiteral("Allowed"), QStringLiteral("choice"));
    newsAllowed_->setObjectName(QStringLiteral("ruleNewsAllowed"));
    newsNotAllowed_ = ui::makeButton(QStringLiteral("Not allowed"), QStringLiteral("choice"));
    newsNotAllowed_->setObjectName(QStringLiteral("ruleNewsNotAllowed"));
    newsRow->addWidget(newsAllowed_);
    newsRow->addWidget(newsNotAllowed_);
    newsRow->addStretch(1);
    // Two buttons stand for one flag, and each sets a fixed value instead of toggling, so clicking
    // the active one again leaves the flag as it is.
    connect(newsAllowed_, &QPushButton::clicked, this,
            [this] { edit([](Account& a) { a.newsTradingAllowed = true; }); });
    connect(newsNotAllowed_, &QPushButton::clicked, this,
            [this] { edit([](Account& a) { a.newsTradingAllowed = false; }); });

    auto* grid = fieldGrid();
    grid->addWidget(
        field(QStringLiteral("Trailing Drawdown"), trailingDrawdown_,
              QStringLiteral("Amount the floor trails below the peak, for the trailing drawdown types.")),
        0, 0, Qt::AlignTop);
    grid->addWidget(field(QStringLiteral("Consistency Rule %"), consistencyPct_,
                          QStringLiteral("Largest share of the total profit the best day may have.")),
                    0, 1, Qt::AlignTop);
    grid->addWidget(field(QStringLiteral("Min Trading Days"), minTradingDays_), 1, 0, Qt::AlignTop);
    grid->addWidget(field(QStringLiteral("Max Contracts / Lots"), maxContracts_,
                          QStringLiteral("Largest allowed position size.")),
                    1, 1, Qt::AlignTop);
    grid->addWidget(field(QStringLiteral("News Trading"), newsBox,
                          QStringLiteral("Whether trades flagged as news trades are allowed.")),
                    2, 0, Qt::AlignTop);
    layout->addLayout(grid);

    bindOptionalNumber(trailingDrawdown_, &Account::trailingDrawdown);
    bindOptionalNumber(consistencyPct_, &Account::consistencyRulePct);
    bindOptionalNumber(minTradingDays_, &Account::minTradingDays);
    bindOptionalNumber(maxContracts_, &Account::maxContracts);
    return propRules_;
}

// An optional figure of the account: each edit of the text commits it, and a blank text clears it.
void AccountEditor::bindOptionalNumber(QLineEdit* edit, std::optional<double> Account::*member)
{
    connect(edit, &QLineEdit::textEdited, this, [this, member](const QString& text) {
        // Text that yields no number stores an empty optional, not 0, which keeps "no limit
        // entered" apart from a limit of zero.
        const std::optional<double> value = editorNumber(text.toStdString());
        // `this->` is needed because the parameter `edit` hides the method of the same name.
        this->edit([&](Account& a) { a.*member = value; });
    });
}

// Makes `account` the stored state that later edits start from and redraws the page from it. edit
// passes account_ itself when a commit is refused, so `account` may be that very member: do not
// alter account_ here before the last read of `account`. The adjustment field is left alone, so a
// figure waiting there survives a refresh.
void AccountEditor::showAccount(const Account& account, double closedPnl)
{
    account_ = account;
    closedPnl_ = closedPnl;
    const bool prop = isPropAccount(account.accountType);

    const std::string_view name = account.name;
    // The fallback name appears only in the summary; the name field below stays blank when the
    // stored name is blank.
    summaryName_->setText(name.empty() ? QStringLiteral("Main Trading Account") : ui::qstr(name));
    summaryType_->setText(ui::qstr(displayName(account.accountType)));
    summaryStart_->setText(ui::money(account.startingBalance, account.currency));
    setupChip_->setText(account.setupComplete ? QStringLiteral("Setup Complete")
                                              : QStringLiteral("Setup Required"));
    ui::setStyleRole(setupChip_, "tone",
                     account.setupComplete ? QStringLiteral("positive") : QStringLiteral("warning"));
    banner_->setVisible(prop);

    // Same rule as showNumber, applied to text: a focused field is skipped while it already holds
    // the stored name, and is overwritten when it does not, as after a refused edit.
    if (!(name_->hasFocus() && name_->text().toStdString() == account.name)) {
        if (name_->text() != ui::qstr(account.name)) {
            name_->setText(ui::qstr(account.name));
        }
    }
    // findData gives -1 for a value the list does not hold, and index -1 would leave the box
    // blank; max turns that into the first item.
    type_->setCurrentIndex(std::max(0, type_->findData(static_cast<int>(account.accountType))));
    // A starting balance of 0 reads as an empty field; what is being typed stays while it reads
    // as the stored value (blank and unreadable text count as 0).
    if (!(startingBalance_->hasFocus() &&
          editorNumber(startingBalance_->text().toStdString()).value_or(0) == account.startingBalance)) {
        const QString text =
            account.startingBalance > 0 ? ui::qstr(jsNumber(account.startingBalance)) : QString();
        if (startingBalance_->text() != text) {
            startingBalance_->setText(text);
        }
    }
    // A currency outside the list, say EUR, shows as the first item, USD. This is display only:
    // account_ keeps EUR until the trader picks an entry.
    currency_->setCurrentIndex(std::max(0, currency_->findData(ui::qstr(account.currency))));

    rulesIntro_->setText(
        QStringLiteral("These rules determine your Safe to Trade status, drawdown distance, and warnings.") +
        (prop ? QStringLiteral(" Prop / funded accounts use stricter breach-style enforcement.")
              : QString()));
    showNumber(profitTarget_, account.profitTarget);
    showNumber(maxDailyLoss_, account.maxDailyLoss);
    showNumber(maxTotalLoss_, account.maxTotalLoss);
    showNumber(minEquity_, account.minimumAllowedEquity);
    // The daily buttons and hint follow a unit worked out from the figure and the stored unit
    // together, so they can differ from maxDailyLossUnit. The total-loss buttons below read the
    // stored unit directly.
    const LossUnit dailyUnit = displayedDailyLossUnit(account.maxDailyLoss, account.maxDailyLossUnit);
    dailyHint_->setText(ui::qstr(dailyLossUnitHint(dailyUnit)));
    ui::setStyleRole(dailyUsd_, "active",
                     dailyUnit == LossUnit::Usd ? QStringLiteral("true") : QStringLiteral("false"));
    ui::setStyleRole(dailyPct_, "active",
                     dailyUnit == LossUnit::Percent ? QStringLiteral("true") : QStringLiteral("false"));
    ui::setStyleRole(totalUsd_, "active",
                     account.maxTotalLossUnit == LossUnit::Usd ? QStringLiteral("true")
                                                               : QStringLiteral("false"));
    ui::setStyleRole(totalPct_, "active",
                     account.maxTotalLossUnit == LossUnit::Percent ? QStringLiteral("true")
                                                                   : QStringLiteral("false"));
    propRules_->setVisible(prop);
    showNumber(trailingDrawdown_, account.trailingDrawdown);
    showNumber(consistencyPct_, account.consistencyRulePct);
    showNumber(minTradingDays_, account.minTradingDays);
    showNumber(maxContracts_, account.maxContracts);
    ui::setStyleRole(newsAllowed_, "active",
                     account.newsTradingAllowed ? QStringLiteral("true") : QStringLiteral("false"));
    ui::setStyleRole(newsNotAllowed_, "active",
                     account.newsTradingAllowed ? QStringLiteral("false") : QStringLiteral("true"));
    // Relies on the buttons having been added in table order, so that index i means the same
    // drawdown type in both.
    for (std::size_t i = 0; i < drawdownCards_.size(); ++i) {
        const bool current = kDrawdownCards[i].type == account.drawdownType;
        ui::setStyleRole(drawdownCards_[i], "active",
                         current ? QStringLiteral("true") : QStringLiteral("false"));
        // All the card titles share one object name. Searching from the button itself, not from
        // the page, is what finds the right one.
        auto* title = drawdownCards_[i]->findChild<QLabel*>(QStringLiteral("drawdownCardTitle"));
        // The title is rebuilt from the table each time, so the tick neither piles up nor stays
        // behind on a card that is no longer current.
        title->setText((current ? QStringLiteral("✓ ") : QString()) +
                       QString::fromUtf8(kDrawdownCards[i].label));
    }
    // Comes last because it reads account_ and closedPnl_, which must already hold the new values.
    refreshBalances();
}

// Works out the balance once and writes it to the summary and to the read-only field, so the two
// cannot disagree. The adjustment still being typed is included; text that is not a number counts
// as 0.
void AccountEditor::refreshBalances()
{
    const double pending = editorNumber(adjustment_->text().toStdString()).value_or(0);
    const double balance = accountCurrentBalance(account_, closedPnl_, pending);
    summaryBalance_->setText(ui::money(balance, account_.currency));
    // Plain text with two decimals and no currency, so 1234.5 shows as 1234.50.
    currentBalance_->setText(QString::number(balance, 'f', 2));
}

// Commits one change to the stored account. account_ is not updated here on success; only
// showAccount does that. The owner therefore has to call showAccount with the accepted account, or
// the next edit would start from the old one: a new name followed by a new currency would commit
// the old name again.
void AccountEditor::edit(const std::function<void(Account&)>& change)
{
    // Works on a copy, so account_ still holds the stored state if the commit is refused.
    Account next = account_;
    change(next);
    if (!commit_(normalisedForSave(std::move(next)))) {
        // The page goes back to what is stored.
        showAccount(account_, closedPnl_);
    }
}

// Adds the typed adjustment to the stored one and marks the setup complete. An empty or unreadable
// field adds 0, so pressing the button again does not apply an earlier adjustment twice.
void AccountEditor::saveSetup()
{
    const double pending = editorNumber(adjustment_->text().toStdString()).value_or(0);
    Account next = account_;
    // The typed figure is a change, not a new total: 1000 stored and -2500 typed gives -1500. A
    // stored NaN or infinity is taken as 0, since it would otherwise swallow every later
    // adjustment.
    next.equityAdjustment = (std::isfinite(next.equityAdjustment) ? next.equityAdjustment : 0) + pending;
    next.setupComplete = true;
    // The field is cleared only once the adjustment is stored; left in place, it would be counted
    // a second time as pending. clear() does not emit textEdited, so the balances are refreshed by
    // hand. After a refusal the typed text stays for another try.
    if (commit_(normalisedForSave(std::move(next)))) {
        adjustment_->clear();
        refreshBalances();
    }
}

// Sets the stored adjustment to exactly 0 instead of adding to it, and leaves setupComplete
// unchanged. On success, a figure still waiting in the field is dropped too, so the balance shown
// no longer includes either.
void AccountEditor::resetAdjustment()
{
    Account next = account_;
    next.equityAdjustment = 0;
    if (commit_(normalisedForSave(std::move(next)))) {
        adjustment_->clear();
        refreshBalances();
    }
}

} // namespace qm
