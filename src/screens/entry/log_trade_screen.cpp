/*
 * Runs the trade entry form around one set of values. Typing in a field goes through edit, which
 * changes the values and calls render; render recomputes the figures and brings the fields and
 * sections into line with both. Logging runs from submit through fieldsAcceptable and runGate to
 * logTrade. The gate can stop at a dialog and go on from its answer, and gateRunning_ turns away
 * further submits in the meantime. New data from outside arrives through setProps, and a return to
 * the hidden screen starts a fresh form.
 */
#include "screens/entry/log_trade_screen.h"

#include "app/formatting.h"
#include "app/ui/dialogs.h"
#include "app/ui/responsive.h"
#include "app/ui/toasts.h"
#include "app/ui/widgets.h"
#include "engine/format.h"
#include "engine/instruments.h"
#include "model/number_text.h"
#include "screens/entry/log_trade_calculator.h"
#include "screens/entry/log_trade_checklist.h"
#include "screens/entry/log_trade_inputs.h"
#include "screens/entry/log_trade_review.h"
#include "screens/entry/log_trade_steps.h"
#include "screens/entry/log_trade_summary.h"
#include "screens/entry/screenshot_attachment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <array>

namespace qm {

namespace {

// The text form of the opening time in the values. The date field's edits are written with it and
// render parses with it, so the two must keep sharing it.
const QString kOpenedAtFormat = QStringLiteral("yyyy-MM-ddTHH:mm");

QLabel* wrapped(const QString& text, const QString& role)
{
    QLabel* label = ui::makeLabel(text, role);
    label->setWordWrap(true);
    return label;
}

// Qt reports the main key as Key_Return and the one on the number pad as Key_Enter.
bool isEnter(const QKeyEvent* key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

} // namespace

// Creates the sections, then connects them, and renders for the first time at the very end. The
// trade fields are connected before the other sections exist, so nothing in between may change a
// field in a way that emits its change signal: edit and render would then use sections that have
// not been created.
LogTradeScreen::LogTradeScreen(LogTradeActions actions, ScreenServices services, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)), services_(services)
{
    setObjectName(QStringLiteral("logTradeScreen"));
    // Only the stored word "collapsed" folds the section; with any other value it opens expanded.
    screenshotExpanded_ = services_.preferences.value(Preference::LogTradeSections) != "collapsed";

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);
    layout->addWidget(
        new ui::PageHeader(QStringLiteral("Simple Trade Journal"),
                           QStringLiteral("Open the trade. Close it when it is finished."),
                           QStringLiteral("Enter the plan, risk, setup, and entry. Quellmark keeps it active "
                                          "until you close it from the Trades tab.")));
    steps_ = new StepBar;
    layout->addWidget(steps_);

    // Built in the order the keyboard visits them.
    QWidget* tradeSection = buildTradeSection();
    calculator_ = new LogTradeCalculator;
    review_ =
        new LogTradeReview([this](const std::function<void(LogTradeValues&)>& change) { edit(change); });
    checklist_ = new LogTradeChecklist;
    summary_ = new LogTradeSummary;

    auto* form = new QVBoxLayout;
    form->setSpacing(18);
    form->addWidget(tradeSection);
    form->addWidget(calculator_);
    form->addWidget(review_);
    form->addWidget(checklist_);
    // A second way to log at the end of the form, where the trader finishes it.
    auto* submitBottom = new ui::PrimaryButton(QStringLiteral("Log Trade"));
    submitBottom->setObjectName(QStringLiteral("logTradeButtonBottom"));
    submitBottom->setAutoDefault(false);
    connect(submitBottom, &QPushButton::clicked, this, &LogTradeScreen::submit);
    auto* submitRow = new QHBoxLayout;
    submitRow->addStretch(1);
    submitRow->addWidget(submitBottom);
    form->addLayout(submitRow);
    form->addStretch(1);
    auto* columns = new QHBoxLayout;
    columns->setSpacing(18);
    columns->addLayout(form, 1);
    summary_->setFixedWidth(300);
    columns->addWidget(summary_, 0, Qt::AlignTop);
    layout->addLayout(columns, 1);
    // On a narrow window the summary goes below the form rather than squeezing it.
    ui::stackWhenNarrow(columns, this, 900);

    // Choosing an instrument also replaces the position mode with that instrument's default, even
    // when another mode had been picked. Choosing a mode afterwards leaves the instrument as it
    // is.
    connect(calculator_, &LogTradeCalculator::instrumentChosen, this, [this](InstrumentProfile p) {
        edit([p](LogTradeValues& v) {
            v.instrumentProfile = p;
            v.positionMode = defaultPositionMode(p);
        });
    });
    connect(calculator_, &LogTradeCalculator::positionModeChosen, this,
            [this](PositionMode m) { edit([m](LogTradeValues& v) { v.positionMode = m; }); });
    connect(calculator_, &LogTradeCalculator::leverageEdited, this,
            [this](const QString& t) { edit([&](LogTradeValues& v) { v.leverage = t.toStdString(); }); });
    connect(calculator_, &LogTradeCalculator::useSuggestedSize, this, [this] {
        const double suggested = figures_.math.suggestedPositionInput;
        // Works from the figures of the latest computation. A suggestion of zero or less is
        // ignored, so the size already typed stays. The number is turned into text because the
        // values keep the size as the field's text.
        if (suggested > 0) {
            edit([suggested](LogTradeValues& v) { v.positionInput = jsNumber(suggested); });
        }
    });
    connect(calculator_, &LogTradeCalculator::manageAssumptions, this, [this] {
        if (actions_.manageAssumptions) {
            actions_.manageAssumptions();
        }
    });
    connect(
        checklist_, &LogTradeChecklist::confirmationsChanged, this,
        [this](const PreTradeConfirmations& c) { edit([&](LogTradeValues& v) { v.confirmations = c; }); });
    connect(review_, &LogTradeReview::chooseScreenshot, this, &LogTradeScreen::chooseScreenshot);
    connect(review_, &LogTradeReview::screenshotSectionToggled, this,
            &LogTradeScreen::toggleScreenshotSection);
    connect(review_, &LogTradeReview::createPlaybook, this, [this] {
        if (actions_.createPlaybook) {
            actions_.createPlaybook();
        }
    });
    connect(summary_, &LogTradeSummary::applyTemplate, this, [this](const std::string& id) {
        // The id is looked up in the current props, and one that is no longer there does nothing.
        // The toast still reads t after the edit, which works because edit changes the values and
        // not props_.
        for (const TradeTemplate& t : props_.templates) {
            if (t.id == id) {
                edit([&](LogTradeValues& v) { applyTemplate(v, t); });
                services_.toasts.success(
                    QStringLiteral("Template \"%1\" applied.").arg(QString::fromStdString(t.name)));
                return;
            }
        }
    });
    connect(summary_, &LogTradeSummary::deleteTemplate, this, [this](const std::string& id) {
        if (actions_.deleteTemplate) {
            actions_.deleteTemplate(id);
        }
    });
    connect(summary_, &LogTradeSummary::saveTemplate, this, &LogTradeScreen::saveTemplate);
    connect(summary_, &LogTradeSummary::duplicatePrevious, this, [this] {
        // Without a previous trade the request does nothing and the form keeps what was typed.
        if (const TradePtr previous = props_.previousTrade) {
            edit([&](LogTradeValues& v) { duplicateTrade(v, *previous); });
        }
    });
    connect(summary_, &LogTradeSummary::submit, this, &LogTradeScreen::submit);

    // Enter logs the trade from any one-line field of the form, as a form's fields do; in the notes
    // it starts a new line and Ctrl+Enter logs.
    QList<QWidget*> submitOnEnter{symbol_,
                                  direction_,
                                  entry_,
                                  stop_,
                                  target_,
                                  size_,
                                  openedAt_,
                                  calculator_->instrumentInput(),
                                  calculator_->positionModeInput(),
                                  calculator_->leverageInput(),
                                  review_->feesInput(),
                                  review_->optionTypeInput(),
                                  review_->optionExpiryInput(),
                                  review_->optionNotesInput(),
                                  review_->notesInput()};
    for (QLineEdit* input : review_->optionNumberInputs()) {
        submitOnEnter << input;
    }
    for (QWidget* w : submitOnEnter) {
        w->installEventFilter(this);
    }

    // Tab goes from the size to the opening time and only then to the size guide link, although
    // the link sits directly below the size field.
    setTabOrder(size_, openedAt_);
    setTabOrder(openedAt_, sizeGuideToggle_);

    // The expanded state is not one of the form's values, so render does not pass it on. The
    // section is told here and again at each toggle.
    review_->setScreenshotExpanded(screenshotExpanded_);
    // The first render, possible only now that the sections and their connections exist.
    startFresh();
}

LogTradeScreen::~LogTradeScreen() = default;

// Creates and connects the core trade fields and returns their card without a parent; adding it to
// the form's layout gives it one.
QWidget* LogTradeScreen::buildTradeSection()
{
    QFrame* section = ui::makeSurface(QStringLiteral("card"));
    section->setObjectName(QStringLiteral("tradeSection"));
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(20, 18, 20, 18);
    layout->setSpacing(14);
    layout->addWidget(ui::makeLabel(QStringLiteral("Trade"), QStringLiteral("heading")));

    symbol_ = makeSymbolInput(QStringLiteral("symbolInput"), QStringLiteral("AAPL, NQ, BTC, XAU/USD"));
    direction_ =
        makeChoice(QStringLiteral("directionInput"), {QStringLiteral("LONG"), QStringLiteral("SHORT")});
    entry_ = makeNumberInput(QStringLiteral("entryInput"));
    stop_ = makeNumberInput(QStringLiteral("stopInput"));
    target_ = makeNumberInput(QStringLiteral("targetInput"));
    size_ = makeNumberInput(QStringLiteral("sizeInput"));
    openedAt_ = new QDateTimeEdit;
    openedAt_->setObjectName(QStringLiteral("openedAtInput"));
    // The wall clock as typed: the trading time zone is applied when the trade is handed on.
    openedAt_->setTimeSpec(Qt::UTC);
    openedAt_->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
    openedAt_->setButtonSymbols(QAbstractSpinBox::NoButtons);

    // textEdited fires for the user's typing but not for setText, so text written by code does not
    // come back as an edit. Typing "aapl" stores "AAPL", and the render that follows passes the
    // upper-case text to the field.
    connect(symbol_, &QLineEdit::textEdited, this, [this](const QString& t) {
        edit([&](LogTradeValues& v) { v.symbol = t.toUpper().toStdString(); });
    });
    // The numbers follow the order of the choices above: 1 is SHORT, and any other index,
    // including Qt's -1 for no selection, counts as long. render uses the same mapping in reverse.
    // Unlike textEdited, this signal also fires when code changes the index.
    connect(direction_, &QComboBox::currentIndexChanged, this, [this](int i) {
        edit([i](LogTradeValues& v) { v.direction = i == 1 ? Direction::Short : Direction::Long; });
    });
    // Ties a number field to the member of the values that holds its text. The text is stored as
    // typed, without parsing, so half-entered numbers are allowed until submit has the fields
    // checked.
    auto bind = [this](QLineEdit* input, std::string LogTradeValues::*field) {
        connect(input, &QLineEdit::textEdited, this, [this, field](const QString& t) {
            edit([&](LogTradeValues& v) { v.*field = t.toStdString(); });
        });
    };
    bind(entry_, &LogTradeValues::entryPrice);
    bind(stop_, &LogTradeValues::stopLoss);
    bind(target_, &LogTradeValues::takeProfit);
    bind(size_, &LogTradeValues::positionInput);
    // Fires for setDateTime as well as for typing, which is why render blocks the signal when it
    // writes this field.
    connect(openedAt_, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime& when) {
        edit([&](LogTradeValues& v) { v.openedAt = when.toString(kOpenedAtFormat).toStdString(); });
    });

    sizeGuideToggle_ = ui::makeButton(QStringLiteral("Position size guide"), QStringLiteral("link"));
    sizeGuideToggle_->setObjectName(QStringLiteral("sizeGuideToggle"));
    sizeGuide_ =
        wrapped(QStringLiteral("\"Shares\" = stocks or ETFs\n\"Contracts\" = options or futures\n\"Lots\" = "
                               "forex\n\"Units\" = crypto or CFDs\n\"Capital\" = dollar amount committed to "
                               "the trade"),
                QStringLiteral("faint"));
    sizeGuide_->setObjectName(QStringLiteral("sizeGuide"));
    sizeGuide_->hide();
    // isHidden reads the guide's own flag, whatever the state of the widgets around it, so clicks
    // alternate between showing and hiding. The first click shows it.
    connect(sizeGuideToggle_, &QPushButton::clicked, this,
            [this] { sizeGuide_->setVisible(sizeGuide_->isHidden()); });
    auto* sizeBox = new QWidget;
    auto* sizeLayout = new QVBoxLayout(sizeBox);
    sizeLayout->setContentsMargins(0, 0, 0, 0);
    sizeLayout->setSpacing(4);
    sizeLayout->addWidget(new ui::LabelledField(QStringLiteral("Position Size"), size_));
    sizeLayout->addWidget(sizeGuideToggle_, 0, Qt::AlignLeft);
    sizeLayout->addWidget(sizeGuide_);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(12);
    grid->addWidget(new ui::LabelledField(QStringLiteral("Symbol / Ticker"), symbol_), 0, 0, Qt::AlignTop);
    grid->addWidget(new ui::LabelledField(QStringLiteral("Direction"), direction_), 0, 1, Qt::AlignTop);
    grid->addWidget(new ui::LabelledField(QStringLiteral("Entry Price"), entry_), 0, 2, Qt::AlignTop);
    grid->addWidget(new ui::LabelledField(QStringLiteral("Stop Loss / Risk Level"), stop_), 1, 0,
                    Qt::AlignTop);
    grid->addWidget(new ui::LabelledField(QStringLiteral("Target / Take Profit"), target_), 1, 1,
                    Qt::AlignTop);
    grid->addWidget(sizeBox, 1, 2, Qt::AlignTop);
    grid->addWidget(new ui::LabelledField(QStringLiteral("Opened At"), openedAt_), 2, 0, Qt::AlignTop);
    for (int c = 0; c < 3; ++c) {
        grid->setColumnStretch(c, 1);
    }
    layout->addLayout(grid);

    QFrame* flow = ui::makeSurface(QStringLiteral("panel"));
    auto* flowLayout = new QVBoxLayout(flow);
    flowLayout->setContentsMargins(14, 12, 14, 12);
    flowLayout->setSpacing(4);
    flowLayout->addWidget(ui::makeCaption(QStringLiteral("Active Trade Flow")));
    flowLayout->addWidget(
        wrapped(QStringLiteral("This trade will be saved as Active. When the trade is finished, use "
                               "Quick Close on its Active Trades row for a fast exit, or open the "
                               "trade for the full close workflow."),
                QStringLiteral("muted")));
    layout->addWidget(flow);
    return section;
}

// ---- State --------------------------------------------------------------------------------------

std::string LogTradeScreen::openedAtNow() const
{
    // Depends on the time zone in props_, so the result changes with the props in place at the
    // time of the call. setProps relies on this.
    return zonedInputValue(std::nullopt, props_.settings.tradingTimezone, services_.clock.now());
}

// Drops the values and goes back to the defaults, with the opening time filled in. The "log
// another" box, the template name and the problem message live in the summary and not in the
// values, so they are cleared one by one. The props and the expanded state of the screenshot
// section are kept. render comes last so that it draws the new values.
void LogTradeScreen::startFresh()
{
    values_ = LogTradeValues{};
    values_.openedAt = openedAtNow();
    calculator_->setShown(true);
    {
        // The untick is part of the reset and not a choice by the user, so whatever listens to the
        // box is not told of it.
        const QSignalBlocker block(summary_->logAnotherBox());
        summary_->logAnotherBox()->setChecked(false);
    }
    summary_->templateNameInput()->clear();
    summary_->setProblem({});
    render();
}

void LogTradeScreen::setProps(const LogTradeProps& props)
{
    const bool zoneChanged = props.settings.tradingTimezone != props_.settings.tradingTimezone;
    // Must be worked out before props_ is replaced, because openedAtNow has to use the old zone
    // for the comparison. If the value still equals the current time in that zone, it moves with
    // the zone: at 09:30 UTC, a switch to Tokyo turns 09:30 into 18:30. Any other opening time
    // keeps its text.
    const bool untouched = values_.openedAt == openedAtNow();
    props_ = props;
    if (zoneChanged && untouched) {
        values_.openedAt = openedAtNow();
    }
    render();
}

// The path for changes made by the user. The change runs before edit returns, so callers may
// capture their locals by reference. A problem message from an earlier submit is taken down on any
// edit, since it may no longer apply.
void LogTradeScreen::edit(const std::function<void(LogTradeValues&)>& change)
{
    change(values_);
    summary_->setProblem({});
    render();
}

void LogTradeScreen::render()
{
    // Computed first because the step bar and the four sections below read the figures. They also
    // stay in figures_ for later use, such as the suggested size.
    figures_ = computeLogTradeFigures(values_, props_);
    const LogTradeChecks& c = figures_.checks;
    std::vector<StepBar::Step> steps{{QStringLiteral("Trade Details"), c.detailsComplete},
                                     {QStringLiteral("Risk Review"), !c.mathIncomplete}};
    // The step is listed only when confirmations are asked for, so the bar has three or four steps
    // and Submit moves from third to fourth place.
    if (figures_.confirmationsShown) {
        steps.push_back({QStringLiteral("Checklist"), c.confirmationsComplete});
    }
    // Submit is never marked as complete, since the form holds no state for a trade already
    // logged.
    steps.push_back({QStringLiteral("Submit"), false});
    steps_->setSteps(std::move(steps));

    syncText(symbol_, values_.symbol);
    syncIndex(direction_, values_.direction == Direction::Short ? 1 : 0);
    syncText(entry_, values_.entryPrice);
    syncText(stop_, values_.stopLoss);
    syncText(target_, values_.takeProfit);
    syncText(size_, values_.positionInput);
    const QDateTime opened = QDateTime::fromString(QString::fromStdString(values_.openedAt), kOpenedAtFormat);
    // An opening time that does not parse leaves the field showing what it had before.
    if (opened.isValid()) {
        QDateTime utc = opened;
        // fromString yields local time, while the field works in UTC. setTimeSpec keeps the clock
        // reading and only changes its label, so 09:30 stays 09:30, where a conversion would shift
        // it by the computer's offset. The comparison below is between moments in time, so both
        // sides need the same label to match.
        utc.setTimeSpec(Qt::UTC);
        // After the user's own edit the values already hold the field's time, so the field is not
        // rewritten while being typed in.
        if (openedAt_->dateTime() != utc) {
            // Without the block, this write would come back through dateTimeChanged as an edit,
            // which would take down the problem message and start a second render inside this one.
            const QSignalBlocker block(openedAt_);
            openedAt_->setDateTime(utc);
        }
    }
    calculator_->render(values_, figures_, props_);
    review_->render(values_, figures_, props_, services_.clock.now());
    checklist_->render(values_, figures_, props_);
    summary_->render(values_, figures_, props_);
}

// ---- Events -------------------------------------------------------------------------------------

void LogTradeScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, for instance when a minimised window is
    // restored, and must not wipe a half-filled form. The flag is cleared first, so each departure
    // leads to one reset.
    if (startFreshOnShow_ && !event->spontaneous()) {
        startFreshOnShow_ = false;
        startFresh();
    }
}

void LogTradeScreen::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Only notes that a reset is due. As the reset itself waits for the next show, the opening
    // time is that of the return and not that of leaving.
    if (!event->spontaneous()) {
        // Leaving the screen drops what was typed: it starts afresh when shown again.
        startFreshOnShow_ = true;
    }
}

// Sees the key presses of the watched fields before the fields do. Returning true uses up the
// Enter, so the field does not act on it as well; everything else goes on to the field as usual.
bool LogTradeScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (isEnter(key)) {
            const bool notes = watched == review_->notesInput();
            // Modifiers matter only in the notes. In the one-line fields Shift+Enter submits just
            // like Enter.
            if (!notes || key->modifiers().testFlag(Qt::ControlModifier)) {
                submit();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Templates and screenshot ---------------------------------------------------------------------

void LogTradeScreen::saveTemplate(const QString& name)
{
    if (!actions_.saveTemplate) {
        return;
    }
    // The callback may end with this screen destroyed. The guarded pointer then reads as null, and
    // no member is touched afterwards.
    QPointer<LogTradeScreen> self(this);
    const bool saved =
        actions_.saveTemplate(templateFromForm(values_, name.toStdString(), services_.clock.now()));
    // When saving fails, the name stays in its box so that it can be changed and tried again.
    if (self && saved) {
        summary_->templateNameInput()->clear();
    }
}

void LogTradeScreen::chooseScreenshot()
{
    const ScreenshotResult result = attachScreenshot(services_.desktop.chooseFile(screenshotChooserTypes()));
    // The result replaces the stored name and image in every case, a refusal included, and the
    // form is redrawn before the alert about the refusal is opened.
    edit([&](LogTradeValues& v) {
        v.screenshotName = result.name;
        v.screenshotUrl = result.dataUrl;
    });
    if (result.refusal) {
        services_.dialogs.alert(*result.refusal);
    }
}

void LogTradeScreen::toggleScreenshotSection()
{
    screenshotExpanded_ = !screenshotExpanded_;
    review_->setScreenshotExpanded(screenshotExpanded_);
    // A preference that cannot be written only means the section opens expanded next time.
    (void)services_.preferences.set(Preference::LogTradeSections, screenshotExpanded_ ? "open" : "collapsed");
}

// ---- Logging --------------------------------------------------------------------------------------

void LogTradeScreen::submit()
{
    // The buttons and the Enter key all end up here. While a dialog waits for its answer, a second
    // submit would start another pass through the gate and could log the trade twice.
    if (gateRunning_) {
        return;
    }
    // A field problem ends the attempt before the gate starts. gateRunning_ is not set yet at this
    // point, so there is nothing to undo.
    if (!fieldsAcceptable()) {
        return;
    }
    runGate(GateStep::BehaviorGuard);
}

// Reports one problem at a time: the first one found gets the focus on its field and its text in
// the summary, as label, colon and message. The message stays until the next edit or a fresh
// start. Returns true only when there is no problem.
bool LogTradeScreen::fieldsAcceptable()
{
    const std::optional<FieldProblem> problem = firstFieldProblem(values_);
    if (!problem) {
        return true;
    }
    QWidget* field = nullptr;
    switch (problem->field) {
    case FormField::Symbol:
        field = symbol_;
        break;
    case FormField::EntryPrice:
        field = entry_;
        break;
    case FormField::StopLoss:
        field = stop_;
        break;
    case FormField::TakeProfit:
        field = target_;
        break;
    case FormField::PositionSize:
        field = size_;
        break;
    case FormField::Leverage:
        field = calculator_->leverageInput();
        // Comes before the setFocus below, because a hidden field does not take the keyboard there
        // and then.
        calculator_->setShown(true);
        break;
    case FormField::Fees:
        field = review_->feesInput();
        break;
    case FormField::OptionStrike:
    case FormField::OptionPremium:
    case FormField::OptionContracts:
        // Picks the input by its distance from OptionStrike, which itself gives index 0. This
        // needs the option fields to follow each other in FormField in the order of the list. An
        // index outside the list gives a null pointer, and then only the message is shown.
        field = review_->optionNumberInputs().value(static_cast<int>(problem->field) -
                                                    static_cast<int>(FormField::OptionStrike));
        break;
    }
    if (field) {
        field->setFocus(Qt::OtherFocusReason);
    }
    summary_->setProblem(QString::fromStdString(problem->label + ": " + problem->message));
    return false;
}

namespace {

// Every tone other than destructive is shown as a warning.
ui::DialogTone dialogTone(GateTone tone)
{
    return tone == GateTone::Destructive ? ui::DialogTone::Destructive : ui::DialogTone::Warning;
}

} // namespace

// Walks the steps from the given one up to Submit and then logs the trade. A step that needs the
// user opens one dialog and ends this call; the rest happens in the dialog's callback. A yes calls
// runGate again with the step after the one asked about, so a question at BehaviorGuard is not
// repeated when the walk goes on.
void LogTradeScreen::runGate(GateStep from)
{
    gateRunning_ = true;
    for (GateStep step = from; step != GateStep::Submit; step = nextGateStep(step)) {
        // Judged on what is current now: an answer may have taken a while.
        figures_ = computeLogTradeFigures(values_, props_);
        BehaviorGuardResult guard;
        // The guard is evaluated only for its own step. In the other steps, or when no callback is
        // set, judgeGateStep receives a default result.
        if (step == GateStep::BehaviorGuard && actions_.evaluateGuardForSession) {
            guard = actions_.evaluateGuardForSession(values_.session);
        }
        const std::optional<GateDialog> dialog = judgeGateStep(step, {values_, figures_, props_, guard});
        if (!dialog) {
            continue;
        }
        // The answer may arrive after the screen has been destroyed, so the callbacks hold a
        // guarded pointer and check it first.
        QPointer<LogTradeScreen> self(this);
        const QString title = QString::fromStdString(dialog->title);
        const QString message = QString::fromStdString(dialog->message);
        // An alert offers no way to go on: closing it ends the attempt, and the next submit starts
        // again at the first step.
        if (dialog->kind == GateDialogKind::Alert) {
            if (dialog->reopenCalculator) {
                calculator_->setShown(true);
            }
            // Copied out because dialog belongs to this pass of the loop and no longer exists when
            // the callback runs.
            const bool review = dialog->openReviewPrompt;
            services_.dialogs.alert({title, message, dialogTone(dialog->tone)}, [self, review] {
                if (!self) {
                    return;
                }
                // Released before the review prompt is opened, since that call leaves the screen's
                // hands and self might be null after it.
                self->gateRunning_ = false;
                if (review && self->actions_.openReviewPrompt) {
                    self->actions_.openReviewPrompt();
                }
            });
            // Returns with gateRunning_ still true. It stays so while the alert is open, and the
            // alert's callback clears it.
            return;
        }
        ui::ConfirmOptions question;
        question.title = title;
        question.message = message;
        question.confirmLabel = QString::fromStdString(dialog->confirmLabel);
        question.cancelLabel = QString::fromStdString(dialog->cancelLabel);
        question.tone = dialogTone(dialog->tone);
        const bool reopen = dialog->reopenCalculator;
        services_.dialogs.confirm(question, [self, step, reopen](bool yes) {
            if (!self) {
                return;
            }
            if (yes) {
                // gateRunning_ remains true across the answer, so no other submit can slip in
                // between two steps.
                self->runGate(nextGateStep(step));
                return;
            }
            // A no ends the attempt and keeps what was typed. The calculator is opened first if
            // the dialog asked for that.
            if (reopen) {
                self->calculator_->setShown(true);
            }
            self->gateRunning_ = false;
        });
        return;
    }
    // Reached only when the steps left to walk in this call raised no dialog.
    logTrade();
}

void LogTradeScreen::logTrade()
{
    // Read before addTrade runs, because the screen and its summary may be gone afterwards.
    const bool stay = summary_->logAnotherBox()->isChecked();
    const TradeInput input = logTradeInput(values_, figures_, props_, services_.clock.now());
    QPointer<LogTradeScreen> self(this);
    // A missing callback counts as not logged. The callback is also told whether the user wants to
    // stay on the form.
    const bool logged = actions_.addTrade && actions_.addTrade(input, stay);
    // Once the screen is gone, not even the flag below may be written.
    if (!self) {
        return;
    }
    // Cleared whether or not the trade was accepted, so that a failed attempt can be submitted
    // again with the values still in place.
    gateRunning_ = false;
    // Unlike startFresh, this leaves the "log another" box ticked, so a series of trades can be
    // entered one after the other. Without the tick nothing is reset here; hiding the screen makes
    // the next show start afresh.
    if (logged && stay) {
        resetAfterLogging(values_, openedAtNow());
        render();
        services_.toasts.success(QStringLiteral("Trade logged. Ready for the next one."));
    }
}

} // namespace qm
