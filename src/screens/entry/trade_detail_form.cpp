/*
 * Holds the two forms of the trade detail dialog, one for correcting a logged trade and one for
 * closing an active trade, with the number parsing they share. Values go from a Trade into text
 * boxes and lists through fill, startClose or follow, and come back through read. Each read checks
 * the fields first and returns the first problem found; otherwise it copies the stored trade into
 * a TradeInput and overwrites what the form covers. The edit form must be filled before it is
 * read, because fill sets option_ and builds the setup list.
 */
#include "screens/entry/trade_detail_form.h"

#include "app/formatting.h"
#include "app/ui/date_input.h"
#include "app/ui/widgets.h"
#include "engine/format.h"
#include "engine/text.h"
#include "model/enums.h"
#include "model/number_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace qm {

namespace {

using ui::qstr;

// The number as the form shows it; empty for none.
QString numberText(std::optional<double> value)
{
    // A stored 0 is still a value and is written out; just a missing value leaves the box empty.
    return value ? qstr(jsNumber(*value)) : QString();
}

QLineEdit* input(const QString& name, const QString& placeholder = {})
{
    auto* edit = new ui::TextInput(placeholder);
    edit->setObjectName(name);
    return edit;
}

// Returns the text as UTF-8 with its spaces kept, so callers trim where a blank must be
// recognised.
std::string text(const QLineEdit* edit)
{
    return edit->text().toStdString();
}

bool positive(double value)
{
    return std::isfinite(value) && value > 0;
}

// Blank, or a finite number of 0 or more.
bool validFees(const QString& text)
{
    // The blank test comes first to make the optional case plain. Then "0" and "2.5" pass, while
    // "-1" fails the range test and "abc" fails as NaN.
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        return true;
    }
    const double fees = formNumber(t);
    return std::isfinite(fees) && fees >= 0;
}

// The fee when above 0; missing otherwise, so an emptied box removes the fees.
Loose feesInput(const QString& text)
{
    // Written as !(fees > 0) so that NaN also counts as no fee; fees <= 0 would be false for NaN
    // and let it through. An entered "0" therefore gives a missing fee, just like an empty box.
    const double fees = formNumber(text);
    return text.trimmed().isEmpty() || !(fees > 0) ? Loose() : Loose(fees);
}

// Shared by both forms, so the same mistake gets the same message in each.
const FormProblem kInvalidFees{QStringLiteral("Invalid fees"),
                               QStringLiteral("Fees / commission must be a non-negative number.")};

// Fills the grid row by row and advances the caller's counter, so the order of the calls is the
// order on screen. With 4 columns, at = 5 lands in row 5 / 4 = 1, column 5 % 4 = 1.
void addField(QGridLayout* grid, int& at, const QString& label, QWidget* control, int columns = 4)
{
    grid->addWidget(new ui::LabelledField(label, control), at / columns, at % columns);
    ++at;
}

} // namespace

double formNumber(const QString& raw)
{
    const QString t = raw.trimmed();
    if (t.isEmpty()) {
        return 0;
    }
    bool ok = false;
    const double value = t.toDouble(&ok);
    return ok ? value : std::numeric_limits<double>::quiet_NaN();
}

// ---- Edit ---------------------------------------------------------------------------------------

TradeEditForm::TradeEditForm(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tradeEditForm"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    symbol_ = input(QStringLiteral("editSymbol"));
    direction_ = new QComboBox;
    direction_->setObjectName(QStringLiteral("editDirection"));
    // fill selects by position, 0 for Long and 1 for Short, so the order of these two items
    // matters. The second argument is the value read puts into the input.
    direction_->addItem(QStringLiteral("Long"), QStringLiteral("LONG"));
    direction_->addItem(QStringLiteral("Short"), QStringLiteral("SHORT"));
    entry_ = input(QStringLiteral("editEntryPrice"));
    exit_ = input(QStringLiteral("editExitPrice"), QStringLiteral("Blank = active trade"));
    stop_ = input(QStringLiteral("editStopLoss"));
    target_ = input(QStringLiteral("editTakeProfit"));
    size_ = input(QStringLiteral("editPositionSize"));
    leverage_ = input(QStringLiteral("editLeverage"));
    openedAt_ = input(QStringLiteral("editOpenedAt"), QStringLiteral("yyyy-mm-ddThh:mm"));
    closedAt_ = input(QStringLiteral("editClosedAt"), QStringLiteral("yyyy-mm-ddThh:mm"));
    setup_ = new QComboBox;
    setup_->setObjectName(QStringLiteral("editSetup"));
    session_ = new QComboBox;
    session_->setObjectName(QStringLiteral("editSession"));
    // The empty data marks "no session". It has to stay first, because fill falls back to index 0
    // when it finds no match.
    session_->addItem(QStringLiteral("No session"), QString());
    for (const char* code : {"ASIA", "LONDON", "NEW_YORK_AM", "NEW_YORK_PM", "AFTER_HOURS"}) {
        session_->addItem(qstr(sessionLabel(code)), QString::fromLatin1(code));
    }
    timeframe_ = input(QStringLiteral("editTimeframe"), QStringLiteral("5m, 15m, 1h, Daily..."));
    emotion_ = input(QStringLiteral("editEmotionalState"), QStringLiteral("Calm, rushed, patient..."));
    confidence_ = new QComboBox;
    confidence_->setObjectName(QStringLiteral("editConfidence"));
    // A blank first item stands for no score; read turns its empty data into null.
    confidence_->addItem(QString(), QString());
    for (int i = 1; i <= 10; ++i) {
        confidence_->addItem(QString::number(i), QString::number(i));
    }
    fees_ = input(QStringLiteral("editFees"), QStringLiteral("Optional broker fees"));

    int at = 0;
    addField(grid, at, QStringLiteral("Symbol"), symbol_);
    addField(grid, at, QStringLiteral("Direction"), direction_);
    addField(grid, at, QStringLiteral("Entry Price"), entry_);
    addField(grid, at, QStringLiteral("Exit Price"), exit_);
    addField(grid, at, QStringLiteral("Stop Loss"), stop_);
    addField(grid, at, QStringLiteral("Take Profit"), target_);
    addField(grid, at, QStringLiteral("Position Size"), size_);
    addField(grid, at, QStringLiteral("Leverage"), leverage_);
    addField(grid, at, QStringLiteral("Opened At"), openedAt_);
    addField(grid, at, QStringLiteral("Closed At"), closedAt_);
    addField(grid, at, QStringLiteral("Setup / Strategy"), setup_);
    addField(grid, at, QStringLiteral("Session"), session_);
    addField(grid, at, QStringLiteral("Timeframe"), timeframe_);
    addField(grid, at, QStringLiteral("Emotional State"), emotion_);
    addField(grid, at, QStringLiteral("Confidence 1-10"), confidence_);
    addField(grid, at, QStringLiteral("Fees / Commission"), fees_);
    layout->addLayout(grid);

    // The option fields sit in a widget of their own so that fill can show or hide them together.
    optionFields_ = new QWidget;
    auto* optionGrid = new QGridLayout(optionFields_);
    optionGrid->setContentsMargins(0, 0, 0, 0);
    optionGrid->setHorizontalSpacing(12);
    optionGrid->setVerticalSpacing(10);
    optionType_ = new QComboBox;
    optionType_->setObjectName(QStringLiteral("editOptionType"));
    // The order matters here too: fill picks index 1 for a put and 0 otherwise.
    optionType_->addItem(QStringLiteral("Call"), qstr(toString(OptionType::Call)));
    optionType_->addItem(QStringLiteral("Put"), qstr(toString(OptionType::Put)));
    strike_ = input(QStringLiteral("editStrike"), QStringLiteral("Optional"));
    expiry_ = new ui::DateInput(QStringLiteral("yyyy-mm-dd")); // as on the Log Trade form
    expiry_->setObjectName(QStringLiteral("editExpiry"));
    premium_ = input(QStringLiteral("editPremium"), QStringLiteral("Optional"));
    contracts_ = input(QStringLiteral("editContracts"), QStringLiteral("Optional"));
    optionNotes_ = input(QStringLiteral("editOptionNotes"), QStringLiteral("Optional"));
    int optionAt = 0;
    addField(optionGrid, optionAt, QStringLiteral("Call / Put"), optionType_);
    addField(optionGrid, optionAt, QStringLiteral("Strike"), strike_);
    addField(optionGrid, optionAt, QStringLiteral("Expiry"), expiry_);
    addField(optionGrid, optionAt, QStringLiteral("Premium"), premium_);
    addField(optionGrid, optionAt, QStringLiteral("Contracts"), contracts_);
    addField(optionGrid, optionAt, QStringLiteral("Assignment / Exercise Notes"), optionNotes_);
    layout->addWidget(optionFields_);

    notes_ = new QPlainTextEdit;
    notes_->setObjectName(QStringLiteral("editNotes"));
    notes_->setFixedHeight(90);
    layout->addWidget(new ui::LabelledField(QStringLiteral("Notes"), notes_));
    followed_ = new QCheckBox(QStringLiteral("I followed my trading plan"));
    followed_->setObjectName(QStringLiteral("editFollowedPlan"));
    layout->addWidget(followed_);
}

// Overwrites the fields with the trade's values, so calling it during an edit discards typing. The
// setup list is rebuilt on each call, while values added to the session and confidence lists stay
// there for later trades.
void TradeEditForm::fill(const Trade& t, const std::vector<std::string>& allowedSetups,
                         const std::string& zone, Instant now)
{
    // Remembered for read, which checks and writes the option fields just for an option trade.
    option_ = t.instrumentProfile == InstrumentProfile::Option;
    symbol_->setText(qstr(t.symbol));
    direction_->setCurrentIndex(t.direction == Direction::Short ? 1 : 0);
    entry_->setText(numberText(t.entryPrice));
    exit_->setText(numberText(t.exitPrice));
    stop_->setText(numberText(t.stopLoss));
    target_->setText(numberText(t.takeProfit));
    size_->setText(numberText(t.positionInput));
    leverage_->setText(numberText(t.leverage));
    openedAt_->setText(qstr(zonedInputValue(t.openedAt, zone, now)));
    closedAt_->setText(t.closedAt && !t.closedAt->empty() ? qstr(zonedInputValue(*t.closedAt, zone, now))
                                                          : QString());

    // The setup comes first and the strategy fills in when it is empty. read later writes the
    // chosen value to both.
    const std::string current = t.setup.empty() ? t.strategy : t.setup;
    setup_->clear();
    setup_->addItem(allowedSetups.empty() ? QStringLiteral("No setups created")
                                          : QStringLiteral("Choose setup..."),
                    QString());
    for (const std::string& s : allowedSetups) {
        setup_->addItem(qstr(s), qstr(s));
    }
    // A setup the plan no longer lists stays on the trade unless the trader picks another.
    if (!current.empty() && setup_->findData(qstr(current)) < 0) {
        setup_->addItem(qstr(current), qstr(current));
    }
    // findData gives -1 for no match, and max turns that into the prompt at index 0. With a plan
    // of two setups and a third one on the trade, the prompt is at 0, the plan's setups at 1 and
    // 2, and the trade's own is added and selected at 3.
    setup_->setCurrentIndex(std::max(0, setup_->findData(qstr(current))));
    const int session = session_->findData(qstr(t.session));
    // A session code outside the fixed list is added under its raw text, so that saving does not
    // silently replace it with "No session".
    if (session < 0 && !t.session.empty()) {
        session_->addItem(qstr(t.session), qstr(t.session));
    }
    session_->setCurrentIndex(std::max(0, session_->findData(qstr(t.session))));
    timeframe_->setText(qstr(t.timeframe));
    emotion_->setText(qstr(t.emotionalState));
    const QString confidence = numberText(t.confidenceScore);
    // The lookup compares text, so a score must be spelled as in the list. One that is not among 1
    // to 10, such as 7.5, gets an item of its own instead of falling back to blank.
    if (!confidence.isEmpty() && confidence_->findData(confidence) < 0) {
        confidence_->addItem(confidence, confidence);
    }
    confidence_->setCurrentIndex(std::max(0, confidence_->findData(confidence)));
    fees_->setText(numberText(t.fees));

    optionFields_->setVisible(option_);
    // A missing type, or one that does not parse as a put, shows as Call.
    optionType_->setCurrentIndex(t.optionType && parseEnum<OptionType>(*t.optionType) == OptionType::Put ? 1 : 0);
    strike_->setText(numberText(t.optionStrike));
    expiry_->setText(qstr(t.optionExpiry.value_or("")));
    premium_->setText(numberText(t.optionPremium));
    contracts_->setText(numberText(t.optionContracts));
    optionNotes_->setText(qstr(t.optionNotes.value_or("")));
    notes_->setPlainText(qstr(t.notes));
    followed_->setChecked(t.followedPlan);
}

// The result carries either an input or a problem, so the caller must test the problem before
// using the input. The checks stop at the first failure and run before any input is built.
FormResult TradeEditForm::read(const Trade& stored, const std::string& zone) const
{
    const auto refuse = [](QString title, QString message) {
        return FormResult{std::nullopt, FormProblem{std::move(title), std::move(message)}};
    };
    const std::string symbol = std::string(trimmed(text(symbol_)));
    if (symbol.empty()) {
        return refuse(QStringLiteral("Symbol required"), QStringLiteral("Symbol is required."));
    }
    // A blank box reads as 0 and is refused together with negative and unreadable prices.
    const double entry = formNumber(entry_->text());
    if (!positive(entry)) {
        return refuse(QStringLiteral("Invalid entry price"), QStringLiteral("Enter a valid entry price."));
    }
    const double size = formNumber(size_->text());
    if (!positive(size)) {
        return refuse(QStringLiteral("Invalid position size"),
                      QStringLiteral("Enter a valid position size."));
    }
    // Blank means 1. The text is tested first because formNumber would return 0 for it, which the
    // next check refuses.
    const double leverage = leverage_->text().trimmed().isEmpty() ? 1 : formNumber(leverage_->text());
    if (!positive(leverage)) {
        return refuse(QStringLiteral("Invalid leverage"), QStringLiteral("Leverage must be at least 1."));
    }
    if (!validFees(fees_->text())) {
        return {std::nullopt, kInvalidFees};
    }
    // For other trades these fields are hidden, and text left in them must not block the save.
    if (option_) {
        for (const QLineEdit* field : {strike_, premium_, contracts_}) {
            // Blank is allowed, so it is ruled out before the number test, which would refuse its
            // 0.
            if (!field->text().trimmed().isEmpty() && !positive(formNumber(field->text()))) {
                return refuse(
                    QStringLiteral("Invalid options details"),
                    QStringLiteral("Strike, premium, and contracts must be positive numbers (or left "
                                   "blank)."));
            }
        }
    }

    // Starting from the stored trade carries over what this form has no field for, and for a trade
    // that is not an option it leaves the option values as tradeInputFrom set them.
    TradeInput in = tradeInputFrom(stored);
    if (option_) {
        in.optionType = optionType_->currentData().toString().toStdString();
        // A blank option field becomes a missing value, not 0. Whatever is typed here has already
        // passed the positive check above.
        const auto optionalNumber = [](const QLineEdit* field) {
            return field->text().trimmed().isEmpty() ? Loose() : Loose(formNumber(field->text()));
        };
        in.optionStrike = optionalNumber(strike_);
        in.optionPremium = optionalNumber(premium_);
        in.optionContracts = optionalNumber(contracts_);
        const std::string expiry = std::string(trimmed(text(expiry_)));
        in.optionExpiry = expiry.empty() ? Loose() : Loose(expiry);
        const std::string notes = std::string(trimmed(text(optionNotes_)));
        in.optionNotes = notes.empty() ? Loose() : Loose(notes);
    }
    // The symbol was trimmed above, so " aapl " is saved as "AAPL".
    in.symbol = asciiUpper(symbol);
    in.direction = direction_->currentData().toString().toStdString();
    in.entryPrice = entry;
    // Unlike the option figures, a blank price here becomes an explicit null. That is how clearing
    // the exit price removes it from the trade.
    const auto nullableNumber = [](const QLineEdit* field) {
        return field->text().trimmed().isEmpty() ? Loose(nullptr) : Loose(formNumber(field->text()));
    };
    in.stopLoss = nullableNumber(stop_);
    in.takeProfit = nullableNumber(target_);
    in.exitPrice = nullableNumber(exit_);
    in.positionInput = size;
    in.leverage = leverage;
    // Text that does not convert to an instant leaves the opening time that came from the stored
    // trade.
    if (const auto opened = zonedInputToInstant(text(openedAt_), zone)) {
        in.openedAt = *opened;
    }
    // Three outcomes: a blank box clears the close time, a readable one replaces it, and text that
    // does not convert keeps the stored one.
    if (closedAt_->text().trimmed().isEmpty()) {
        in.closedAt = nullptr;
    } else if (const auto closed = zonedInputToInstant(text(closedAt_), zone)) {
        in.closedAt = *closed;
    }
    const std::string setup = setup_->currentData().toString().toStdString();
    // Both fields get the same value, so fill finds it again whichever of them it reads. The
    // prompt item has empty data and clears both.
    in.setup = setup;
    in.strategy = setup;
    in.session = session_->currentData().toString().toStdString();
    in.timeframe = text(timeframe_);
    in.emotionalState = text(emotion_);
    const QString confidence = confidence_->currentData().toString();
    // The blank item becomes null; without this test formNumber would turn it into a score of 0.
    in.confidenceScore = confidence.isEmpty() ? Loose(nullptr) : Loose(formNumber(confidence));
    in.fees = feesInput(fees_->text());
    in.notes = notes_->toPlainText().toStdString();
    in.followedPlan = followed_->isChecked();
    return {std::move(in), std::nullopt};
}

// ---- Close --------------------------------------------------------------------------------------

TradeCloseForm::TradeCloseForm(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tradeCloseForm"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    exit_ = input(QStringLiteral("closeExitPrice"), QStringLiteral("Required"));
    closedAt_ = input(QStringLiteral("closeClosedAt"), QStringLiteral("yyyy-mm-ddThh:mm"));
    fees_ = input(QStringLiteral("closeFees"), QStringLiteral("Optional"));
    followed_ = new QCheckBox(QStringLiteral("Followed plan"));
    followed_->setObjectName(QStringLiteral("closeFollowedPlan"));
    int at = 0;
    addField(grid, at, QStringLiteral("Exit Price"), exit_);
    addField(grid, at, QStringLiteral("Closed At"), closedAt_);
    addField(grid, at, QStringLiteral("Fees / Commission"), fees_);
    // The three fields above take columns 0 to 2 of the first row, and the check box takes the
    // free fourth cell. It is placed at the bottom to line up with the controls rather than their
    // labels.
    grid->addWidget(followed_, 0, 3, Qt::AlignBottom);
    layout->addLayout(grid);
    notes_ = new QPlainTextEdit;
    notes_->setObjectName(QStringLiteral("closeNotes"));
    notes_->setPlaceholderText(QStringLiteral("What happened during the trade? What went right or wrong?"));
    notes_->setFixedHeight(80);
    layout->addWidget(new ui::LabelledField(QStringLiteral("Closing Notes Optional"), notes_));
}

// Used when a different trade is opened: it drops the exit price typed for the previous one and
// proposes the current time, shown in the trader's zone.
void TradeCloseForm::startClose(const Trade& trade, const std::string& zone, Instant now)
{
    exit_->clear();
    closedAt_->setText(qstr(zonedInputValue(toIso(now), zone, now)));
    follow(trade);
}

// Refreshes the fields that mirror the stored trade and leaves the exit price and close time
// untouched, so it can run while the trader is filling in the form.
void TradeCloseForm::follow(const Trade& trade)
{
    fees_->setText(numberText(trade.fees));
    followed_->setChecked(trade.followedPlan);
    notes_->setPlainText(qstr(trade.notes));
}

// The exit price is the one required field: blank, 0, negative and unreadable text are refused
// alike. Everything the form does not show comes from the stored trade.
FormResult TradeCloseForm::read(const Trade& stored, const std::string& zone, Instant now) const
{
    const double exit = formNumber(exit_->text());
    if (!positive(exit)) {
        return {std::nullopt,
                FormProblem{QStringLiteral("Exit price required"),
                            QStringLiteral("Enter a valid exit price to close this active trade.")}};
    }
    if (!validFees(fees_->text())) {
        return {std::nullopt, kInvalidFees};
    }
    TradeInput in = tradeInputFrom(stored);
    in.exitPrice = exit;
    in.fees = feesInput(fees_->text());
    // A close needs a time, so text that does not convert falls back to now. The edit form differs
    // here: it keeps the stored time.
    in.closedAt = zonedInputToInstant(text(closedAt_), zone).value_or(toIso(now));
    in.followedPlan = followed_->isChecked();
    // Replaces the stored notes instead of adding to them. Earlier notes survive because follow
    // has put them in the box for the trader to extend.
    in.notes = notes_->toPlainText().toStdString();
    return {std::move(in), std::nullopt};
}

} // namespace qm
