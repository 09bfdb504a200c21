/*
 * Shows a setup form on a card layer, fills it from a journal and turns the typed values into a
 * new journal that goes to the commit action. Either prefill() or setJournal() must have supplied
 * journal_ before a start button can finish, because the result is built from it. The three
 * buttons meet in begin(), which checks the capital, and go on to complete(), which reads the
 * fields again and commits. Nothing here hides the form: the frame does that once the derived
 * state no longer asks for a setup.
 */
#include "app/account_setup_overlay.h"

#include "app/formatting.h"
#include "app/ui/dialogs.h"
#include "app/ui/widgets.h"
#include "engine/account_setup.h"
#include "engine/text.h"
#include "model/journal_ops.h"
#include "model/number_text.h"
#include "store/sample_data.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace qm {

namespace {

// The typed text as a number the way the form reads it; NaN for blank or unreadable text.
double typedNumber(const QLineEdit* edit)
{
    return looseNumber(Loose(edit->text().toStdString()));
}

// NaN, infinity, zero and negative numbers all fail, so a blank capital field is treated like a
// missing one without a separate test for empty text.
bool positive(double v)
{
    return std::isfinite(v) && v > 0;
}

QString numberText(double v)
{
    return QString::fromStdString(jsNumber(v));
}

} // namespace

// The alpha of 250 out of 255 leaves the application behind the card barely visible. The fields
// start without usable values; prefill() writes them before the card is shown.
AccountSetupOverlay::AccountSetupOverlay(QWidget* host, AccountSetupActions actions, ScreenServices services)
    : CardLayer(host, ui::LayerRank::AccountSetup, QColor(0x09, 0x09, 0x0b, 250), 760),
      actions_(std::move(actions)), services_(services)
{
    setObjectName(QStringLiteral("accountSetupOverlay"));
    auto* layout = cardLayout();
    layout->addWidget(ui::makeCaption(QStringLiteral("Welcome to Quellmark"), QStringLiteral("eyebrow")));
    auto* title = ui::makeLabel(QStringLiteral("Set up your trading journal."), QStringLiteral("title"));
    title->setObjectName(QStringLiteral("setupTitle"));
    layout->addWidget(title);
    auto* intro = ui::makeLabel(
        QStringLiteral(
            "Quellmark needs your starting account capital before it can calculate risk, R:R, and "
            "performance properly. Everything you enter stays local on this computer — no account, no "
            "upload, no cloud."),
        QStringLiteral("subtitle"));
    intro->setWordWrap(true);
    layout->addWidget(intro);

    name_ = new ui::TextInput(QStringLiteral("Main Trading Account"));
    name_->setObjectName(QStringLiteral("setupAccountName"));
    type_ = new QComboBox;
    type_->setObjectName(QStringLiteral("setupAccountType"));
    // The item data carries the enum value as an int: prefill() finds the entry by it and
    // complete() casts it back. The visible labels can be reworded without touching either, but an
    // entry without data would be read back as 0.
    type_->addItem(QStringLiteral("Personal"), static_cast<int>(AccountType::Personal));
    type_->addItem(QStringLiteral("Funded"), static_cast<int>(AccountType::Funded));
    type_->addItem(QStringLiteral("Prop Challenge"), static_cast<int>(AccountType::PropChallenge));
    type_->addItem(QStringLiteral("Large Account"), static_cast<int>(AccountType::LargeAccount));
    capital_ = new ui::TextInput(QStringLiteral("Example: 50000"));
    capital_->setObjectName(QStringLiteral("setupCapital"));
    currency_ = new QComboBox;
    currency_->setObjectName(QStringLiteral("setupCurrency"));
    // The data is the bare code that is stored in the account, while the label is only for
    // reading. prefill() compares this data with the stored currency, so the two must match
    // exactly.
    currency_->addItem(QStringLiteral("USD - US Dollar"), QStringLiteral("USD"));
    currency_->addItem(QStringLiteral("USDC - USD Coin"), QStringLiteral("USDC"));
    currency_->addItem(QStringLiteral("USDT - Tether"), QStringLiteral("USDT"));

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(12);
    grid->addWidget(new ui::LabelledField(QStringLiteral("Account Name"), name_), 0, 0);
    grid->addWidget(new ui::LabelledField(QStringLiteral("Account Type"), type_), 0, 1);
    grid->addWidget(new ui::LabelledField(QStringLiteral("Starting Account Capital (required)"), capital_), 1,
                    0);
    grid->addWidget(new ui::LabelledField(QStringLiteral("Currency"), currency_), 1, 1);
    layout->addLayout(grid);

    auto* guardrails = ui::makeSurface(QStringLiteral("panel"));
    auto* guardLayout = new QVBoxLayout(guardrails);
    guardLayout->setContentsMargins(18, 16, 18, 16);
    guardLayout->setSpacing(10);
    guardLayout->addWidget(
        ui::makeLabel(QStringLiteral("Risk guardrails (recommended)"), QStringLiteral("value")));
    auto* guardNote = ui::makeLabel(
        QStringLiteral("These become your trading plan rules. You can change them anytime in Trading Plan."),
        QStringLiteral("muted"));
    guardNote->setWordWrap(true);
    guardLayout->addWidget(guardNote);
    // These three fields need no placeholder, since prefill() puts a number into each of them.
    // Unlike the capital, they are not checked before the setup is completed.
    maxRisk_ = new ui::TextInput;
    maxRisk_->setObjectName(QStringLiteral("setupMaxRisk"));
    dailyLoss_ = new ui::TextInput;
    dailyLoss_->setObjectName(QStringLiteral("setupDailyLoss"));
    minRR_ = new ui::TextInput;
    minRR_->setObjectName(QStringLiteral("setupMinRR"));
    auto* guardRow = new QHBoxLayout;
    guardRow->setSpacing(12);
    guardRow->addWidget(new ui::LabelledField(QStringLiteral("Max risk per trade %"), maxRisk_));
    guardRow->addWidget(new ui::LabelledField(QStringLiteral("Daily loss limit %"), dailyLoss_));
    guardRow->addWidget(new ui::LabelledField(QStringLiteral("Minimum R:R"), minRR_));
    guardLayout->addLayout(guardRow);
    layout->addWidget(guardrails);

    layout->addWidget(ui::makeLabel(QStringLiteral("How would you like to start?"), QStringLiteral("value")));
    auto* empty = new ui::PrimaryButton(QStringLiteral("Start with empty journal"));
    empty->setObjectName(QStringLiteral("setupStartEmpty"));
    auto* import = ui::makeButton(QStringLiteral("Import trades from file"), QStringLiteral("secondary"));
    import->setObjectName(QStringLiteral("setupImport"));
    auto* demo = ui::makeButton(QStringLiteral("Explore with demo data"), QStringLiteral("ghost"));
    demo->setObjectName(QStringLiteral("setupDemo"));
    auto* startRow = new QHBoxLayout;
    startRow->setSpacing(10);
    startRow->addWidget(empty, 1);
    startRow->addWidget(import, 1);
    startRow->addWidget(demo, 1);
    layout->addLayout(startRow);
    // The capital is what the trader must type: the cursor starts there.
    setFocusProxy(capital_);
    // All three buttons go through begin(), so none of them can get round the capital check.
    connect(empty, &QPushButton::clicked, this, [this] { begin(Start::Empty); });
    connect(import, &QPushButton::clicked, this, [this] { begin(Start::Import); });
    connect(demo, &QPushButton::clicked, this, [this] { begin(Start::Demo); });

    auto* footer =
        ui::makeLabel(QStringLiteral("Your journal stays on this computer. You can edit account details "
                                     "later in My Account."),
                      QStringLiteral("faint"));
    footer->setAlignment(Qt::AlignCenter);
    footer->setWordWrap(true);
    layout->addWidget(footer);
}

// Overwrites all seven fields, including anything typed so far. It therefore belongs to the moment
// the form opens; a journal that changes while the form is up goes through setJournal() instead.
void AccountSetupOverlay::prefill(const JournalPtr& journal)
{
    journal_ = journal;
    const Account& account = journal->account;
    const std::string_view name = trimmed(account.name);
    // A name of nothing but blanks counts as empty too. The fallback is real text and not a
    // placeholder, so it is saved as the account name if left alone.
    name_->setText(name.empty() ? QStringLiteral("Main Trading Account")
                                : QString::fromStdString(std::string(name)));
    // findData() gives -1 for a value not in the list, and index -1 would leave the box with no
    // selection. The max() turns that into entry 0; for a stored currency "EUR", for example,
    // max(0, -1) selects USD, and completing the setup then passes USD on.
    type_->setCurrentIndex(std::max(0, type_->findData(static_cast<int>(account.accountType))));
    // A balance of 0 leaves the field empty, so the example placeholder shows and the trader has
    // to type a figure.
    capital_->setText(positive(account.startingBalance) ? numberText(account.startingBalance) : QString());
    currency_->setCurrentIndex(std::max(0, currency_->findData(QString::fromStdString(account.currency))));
    // Without an active plan the guardrails start at 1 % risk, 3 % daily loss and a ratio of 2.
    // They are written as text, so they count as entered values when left unchanged.
    const Plan* plan = activePlan(*journal);
    maxRisk_->setText(numberText(plan ? plan->maxRiskPerTradePct : 1));
    dailyLoss_->setText(numberText(plan ? plan->maxDailyLossPct : 3));
    minRR_->setText(numberText(plan ? plan->minRiskRewardRatio : 2));
}

// Checks the capital before anything else, so that the demo question is never asked about a form
// that could not be completed.
void AccountSetupOverlay::begin(Start how)
{
    if (!positive(typedNumber(capital_))) {
        services_.dialogs.alert(
            {QStringLiteral("Starting capital required"),
             QStringLiteral("Enter your real starting account capital before using the journal. "
                            "Quellmark needs it to calculate risk and performance properly."),
             ui::DialogTone::Warning});
        return;
    }
    switch (how) {
    case Start::Empty:
        complete(false);
        return;
    case Start::Import:
        // The import starts only after the setup has been committed. If the commit is refused, the
        // form stays as it is and no import begins on top of an unfinished account.
        if (complete(false)) {
            actions_.startImport();
        }
        return;
    case Start::Demo: {
        // The setup is completed in the callback, so the fields are read when the answer arrives
        // and not when the button was pressed.
        ui::ConfirmOptions question;
        question.title = QStringLiteral("Load demo data?");
        question.message =
            QStringLiteral("Sample trades will be added to your real local journal and will affect "
                           "analytics until cleared. Continue?");
        question.confirmLabel = QStringLiteral("Load Demo Data");
        question.cancelLabel = QStringLiteral("Cancel");
        question.tone = ui::DialogTone::Warning;
        // Cancelling still completes the setup, only without the sample trades.
        services_.dialogs.confirm(question, [this](bool yes) { complete(yes); });
        return;
    }
    }
}

// Returns true only once the new journal has been committed. With no journal, an unusable capital
// or a refused commit it returns false and leaves the preferences unwritten.
bool AccountSetupOverlay::complete(bool addSamples)
{
    if (!journal_) {
        return false;
    }
    // Read and tested again, because the demo path gets here only after a dialog has been
    // answered.
    const double capital = typedNumber(capital_);
    if (!positive(capital)) {
        return false;
    }
    // One instant serves both the setup and the sample trades, so the two steps agree on what
    // "now" is.
    const Instant now = services_.clock.now();
    AccountSetupValues values;
    values.name = name_->text().toStdString();
    values.accountType = static_cast<AccountType>(type_->currentData().toInt());
    values.startingCapital = capital;
    values.currency = currency_->currentData().toString().toStdString();
    // Blank or unreadable guardrails are passed on as NaN; it is left to completeAccountSetup() to
    // deal with them.
    values.maxRiskPerTradePct = typedNumber(maxRisk_);
    values.maxDailyLossPct = typedNumber(dailyLoss_);
    values.minRiskRewardRatio = typedNumber(minRR_);
    // The result is a separate journal. journal_ itself is not replaced here, so a refused commit
    // can be tried again from the same starting point.
    Journal next = completeAccountSetup(*journal_, values, now);
    if (addSamples) {
        next = withSampleData(std::move(next), now);
    }
    if (!actions_.commit(std::move(next))) {
        return false;
    }
    // Write failures only lose two informational keys.
    (void)services_.preferences.set(Preference::AccountSetupComplete, "yes");
    (void)services_.preferences.set(Preference::OnboardingSeen, "yes");
    return true;
}

} // namespace qm
