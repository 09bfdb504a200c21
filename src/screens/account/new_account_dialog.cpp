/*
 * Builds the new-account form once, hidden, and moves values between its fields and
 * NewAccountValues. Both ways of opening go through fill() before the layer is shown, and the
 * create button sends typed() to the create handler, whose answer decides whether the dialog
 * closes. Cancelling and a successful create both hide the dialog and blank the fields, so no
 * entry carries over to the next opening. A NaN starting balance stands for "no number" in both
 * directions.
 */
#include "screens/account/new_account_dialog.h"

#include "app/formatting.h"
#include "app/ui/widgets.h"
#include "model/number_text.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace qm {

NewAccountDialog::NewAccountDialog(QWidget* host, Handlers handlers)
    : CardLayer(host, ui::LayerRank::AccountDialog, QColor(0, 0, 0, 170), 560), handlers_(std::move(handlers))
{
    setObjectName(QStringLiteral("newAccountDialog"));
    auto* layout = cardLayout();
    layout->addWidget(ui::makeLabel(QStringLiteral("New trading account"), QStringLiteral("title")));
    auto* intro = ui::makeLabel(
        QStringLiteral("Prop-firm rules and risk limits can be set after creating, in the account editor."),
        QStringLiteral("muted"));
    intro->setWordWrap(true);
    layout->addWidget(intro);

    name_ = new ui::TextInput(QStringLiteral("Apex 50K Challenge"));
    name_->setObjectName(QStringLiteral("newAccountName"));
    type_ = new QComboBox;
    type_->setObjectName(QStringLiteral("newAccountType"));
    // Each entry carries its enum value as item data, which fill() searches and typed() casts
    // back, so the entries can be reordered or relabelled without changing the type that is read.
    type_->addItem(QStringLiteral("Personal"), static_cast<int>(AccountType::Personal));
    type_->addItem(QStringLiteral("Prop Challenge"), static_cast<int>(AccountType::PropChallenge));
    type_->addItem(QStringLiteral("Funded"), static_cast<int>(AccountType::Funded));
    type_->addItem(QStringLiteral("Large Account"), static_cast<int>(AccountType::LargeAccount));
    balance_ = new ui::TextInput(QStringLiteral("50000"));
    balance_->setObjectName(QStringLiteral("newAccountBalance"));
    broker_ = new ui::TextInput(QStringLiteral("Tradovate, NinjaTrader..."));
    broker_->setObjectName(QStringLiteral("newAccountBroker"));
    currency_ = new ui::TextInput(QStringLiteral("USD"));
    currency_->setObjectName(QStringLiteral("newAccountCurrency"));

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(12);
    grid->addWidget(new ui::LabelledField(QStringLiteral("Account Name"), name_), 0, 0, 1, 2);
    grid->addWidget(new ui::LabelledField(QStringLiteral("Account Type"), type_), 1, 0);
    grid->addWidget(new ui::LabelledField(QStringLiteral("Starting Balance"), balance_), 1, 1);
    grid->addWidget(new ui::LabelledField(QStringLiteral("Broker / Platform (optional)"), broker_), 2, 0);
    grid->addWidget(new ui::LabelledField(QStringLiteral("Currency"), currency_), 2, 1);
    layout->addLayout(grid);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = ui::makeButton(QStringLiteral("Cancel"), QStringLiteral("ghost"));
    cancel->setObjectName(QStringLiteral("newAccountCancel"));
    auto* create = new ui::PrimaryButton(QStringLiteral("Create & Switch"));
    create->setObjectName(QStringLiteral("newAccountCreate"));
    buttons->addWidget(cancel);
    buttons->addWidget(create);
    layout->addLayout(buttons);
    setFocusProxy(name_);

    // The local button named cancel hides the method of the same name here, so the call needs
    // this->.
    connect(cancel, &QPushButton::clicked, this, [this] { this->cancel(); });
    connect(create, &QPushButton::clicked, this, [this] {
        // A false answer leaves the dialog open with the entries intact, so the user can correct
        // them and try again. The create handler is called without a check and has to be set;
        // cancelled may be empty.
        if (handlers_.create(typed())) {
            hide();
            reset();
        }
    });
    hide();
}

// The fields are hidden and blanked before the handler runs, so a handler that opens the dialog
// again does not have its new values wiped afterwards. A successful create does not come through
// here, so cancelled is not called for it.
void NewAccountDialog::cancel()
{
    hide();
    reset();
    if (handlers_.cancelled) {
        handlers_.cancelled();
    }
}

void NewAccountDialog::keyPressEvent(QKeyEvent* event)
{
    // Escape has to go through cancel() rather than a bare hide(), or the owner would not hear
    // that a pending creation was dropped. Accepting the event keeps it from travelling on to the
    // parent widget.
    if (event->key() == Qt::Key_Escape && isVisible()) {
        cancel();
        event->accept();
        return;
    }
    CardLayer::keyPressEvent(event);
}

void NewAccountDialog::openBlank(const QString& currency)
{
    NewAccountValues blank;
    // NaN makes fill() leave the balance field empty; a plain 0 would appear as a typed zero.
    blank.startingBalance = std::nan("");
    blank.currency = currency.toStdString();
    openFor(blank);
}

void NewAccountDialog::openFor(const NewAccountValues& values)
{
    fill(values);
    showLayer();
    name_->setFocus();
}

void NewAccountDialog::fill(const NewAccountValues& values)
{
    name_->setText(ui::qstr(values.name));
    // findData gives -1 for a type that has no entry, and max turns that into index 0, Personal,
    // instead of an empty selection.
    type_->setCurrentIndex(std::max(0, type_->findData(static_cast<int>(values.accountType))));
    balance_->setText(std::isfinite(values.startingBalance) ? ui::qstr(jsNumber(values.startingBalance))
                                                            : QString());
    broker_->setText(ui::qstr(values.broker));
    currency_->setText(ui::qstr(values.currency));
}

void NewAccountDialog::reset()
{
    NewAccountValues blank;
    blank.startingBalance = std::nan("");
    fill(blank);
}

NewAccountValues NewAccountDialog::typed() const
{
    NewAccountValues v;
    v.name = name_->text().toStdString();
    v.accountType = static_cast<AccountType>(type_->currentData().toInt());
    // Text that yields no number becomes NaN rather than 0, so the create handler can tell a
    // missing balance from a real zero and must test for it.
    v.startingBalance = editorNumber(balance_->text().toStdString()).value_or(std::nan(""));
    v.broker = broker_->text().toStdString();
    v.currency = currency_->text().toStdString();
    return v;
}

} // namespace qm
