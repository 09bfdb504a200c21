/*
 * Edits the active trading plan: its name, three numeric limits and the list of allowed setups.
 * Edits build a changed journal from the one in props_ and hand it to commit(); the screen does
 * not alter its own copy. What is shown follows setProps(), which stores the new props and calls
 * render(). A refused commit leaves the stored plan in force, and a refused field edit also puts
 * the stored value back in its box.
 */
#include "screens/entry/trading_plan_screen.h"

#include "app/formatting.h"
#include "app/ui/chip.h"
#include "app/ui/widgets.h"
#include "model/journal_ops.h"
#include "model/number_text.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm {

namespace {

constexpr int kChipsPerRow = 4;

// The name is not a number and yields 0 here; render() deals with it before calling this.
double storedValue(const Plan& plan, PlanField field)
{
    switch (field) {
    case PlanField::MaxRiskPerTradePct:
        return plan.maxRiskPerTradePct;
    case PlanField::MinRiskRewardRatio:
        return plan.minRiskRewardRatio;
    case PlanField::MaxDailyLossPct:
        return plan.maxDailyLossPct;
    case PlanField::Name:
        break;
    }
    return 0;
}

} // namespace

// Builds the widgets without filling them; the plan's values and the choice between the form and
// the "no plan" message come with the first setProps().
TradingPlanScreen::TradingPlanScreen(JournalActions actions, ScreenServices services, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)), services_(services)
{
    setObjectName(QStringLiteral("tradingPlanScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);
    layout->addWidget(new ui::PageHeader(
        QStringLiteral("Trading Plan Builder"), QStringLiteral("Define the rules before the trade."),
        QStringLiteral(
            "Quellmark scores trades against your own risk, R:R, session, setup, and behavior rules.")));

    auto* card = ui::makeSurface(QStringLiteral("card"));
    card->setObjectName(QStringLiteral("activePlanSection"));
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(24, 20, 24, 22);
    cardLayout->setSpacing(14);
    cardLayout->addWidget(ui::makeLabel(QStringLiteral("Active Trading Plan"), QStringLiteral("heading")));
    noPlan_ = ui::makeLabel(QStringLiteral("No trading plan yet."), QStringLiteral("muted"));
    noPlan_->setObjectName(QStringLiteral("noPlan"));
    cardLayout->addWidget(noPlan_);

    body_ = new QWidget;
    auto* bodyLayout = new QVBoxLayout(body_);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(16);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(12);
    struct Spec {
        PlanField field;
        const char* label;
        const char* name;
    };
    const std::array<Spec, 4> specs{{
        {PlanField::Name, "Plan Name", "planNameInput"},
        {PlanField::MaxRiskPerTradePct, "Max Risk Per Trade %", "planMaxRiskInput"},
        {PlanField::MinRiskRewardRatio, "Minimum R:R", "planMinRRInput"},
        {PlanField::MaxDailyLossPct, "Max Daily Loss %", "planMaxDailyLossInput"},
    }};
    for (std::size_t i = 0; i < specs.size(); ++i) {
        auto* box = new ui::TextInput;
        box->setObjectName(QString::fromLatin1(specs[i].name));
        if (specs[i].field != PlanField::Name) {
            box->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        }
        fields_[i] = {specs[i].field, box};
        // textEdited fires for the trader's typing but not for setText(), so render() can rewrite
        // a box without triggering another store. The field is captured by value because specs is
        // local to the constructor.
        connect(box, &QLineEdit::textEdited, this,
                [this, field = specs[i].field](const QString& text) { storeField(field, text); });
        // Two fields per row: index 2, the minimum R:R, goes to row 1, column 0.
        grid->addWidget(new ui::LabelledField(QString::fromLatin1(specs[i].label), box), static_cast<int>(i / 2),
                        static_cast<int>(i % 2));
    }
    bodyLayout->addLayout(grid);

    bodyLayout->addWidget(ui::makeLabel(QStringLiteral("Allowed Setups"), QStringLiteral("fieldLabel")));
    auto* addRow = new QHBoxLayout;
    addRow->setSpacing(10);
    setupInput_ = new ui::TextInput(QStringLiteral("Example: Breakout Retest"));
    setupInput_->setObjectName(QStringLiteral("setupInput"));
    connect(setupInput_, &QLineEdit::returnPressed, this, &TradingPlanScreen::addSetup);
    addRow->addWidget(setupInput_, 1);
    auto* add = ui::makeButton(QStringLiteral("Add Setup"), QStringLiteral("secondary"));
    add->setObjectName(QStringLiteral("addSetupButton"));
    connect(add, &QPushButton::clicked, this, &TradingPlanScreen::addSetup);
    addRow->addWidget(add);
    bodyLayout->addLayout(addRow);
    auto* hint = ui::makeLabel(QStringLiteral("Add every setup your plan allows you to trade. These become "
                                              "setup choices when logging a trade."),
                               QStringLiteral("faint"));
    hint->setWordWrap(true);
    bodyLayout->addWidget(hint);
    chips_ = new QWidget;
    chips_->setObjectName(QStringLiteral("setupChips"));
    chipGrid_ = new QGridLayout(chips_);
    chipGrid_->setContentsMargins(0, 0, 0, 0);
    chipGrid_->setHorizontalSpacing(8);
    chipGrid_->setVerticalSpacing(8);
    bodyLayout->addWidget(chips_);
    noSetups_ = ui::makeLabel(QStringLiteral("No setups added yet"), QStringLiteral("muted"));
    noSetups_->setObjectName(QStringLiteral("noSetups"));
    bodyLayout->addWidget(noSetups_);
    cardLayout->addWidget(body_);

    layout->addWidget(card);
    layout->addStretch(1);
}

void TradingPlanScreen::setProps(const JournalProps& props)
{
    props_ = props;
    render();
}

// Looked up afresh on each use. The pointer belongs to the journal in props_, so it should not be
// kept across a commit, which may lead to new props.
const Plan* TradingPlanScreen::plan() const
{
    return props_.journal ? activePlan(*props_.journal) : nullptr;
}

void TradingPlanScreen::render()
{
    const Plan* p = plan();
    noPlan_->setVisible(p == nullptr);
    body_->setVisible(p != nullptr);
    // Leaves the boxes and chips untouched while they are hidden. shownSetups_ still describes the
    // chips, so the comparison further down stays correct when a plan returns.
    if (p == nullptr) {
        return;
    }
    // A box keeps what the trader typed while it reads as the stored value ("1." for 1, empty for
    // 0), so the cursor and a half-typed number survive the store of each keystroke.
    for (const FieldBox& f : fields_) {
        if (f.field == PlanField::Name) {
            // Setting the text moves the cursor to the end, so an unchanged name is left alone
            // while the trader types in its middle.
            if (f.box->text() != ui::qstr(p->name)) {
                f.box->setText(ui::qstr(p->name));
            }
            continue;
        }
        const double stored = storedValue(*p, f.field);
        const auto shown = planNumberFromText(f.box->text().toStdString());
        // Compares numbers, not text. Unreadable text has no number and is replaced by the stored
        // value.
        if (!shown || *shown != stored) {
            f.box->setText(ui::qstr(jsNumber(stored)));
        }
    }

    chips_->setVisible(!p->allowedSetups.empty());
    noSetups_->setVisible(p->allowedSetups.empty());
    // Each keystroke in a field can bring a render, so the chips are rebuilt only when the list
    // differs. This return skips the rest of the method; anything needed on each render has to go
    // above it.
    if (shownSetups_ == p->allowedSetups) {
        return;
    }
    shownSetups_ = p->allowedSetups;
    for (ui::Chip* chip : chips_->findChildren<ui::Chip*>(Qt::FindDirectChildrenOnly)) {
        // Removal may start from a chip's own signal, and if the commit leads straight back to
        // render(), deleting that chip here would destroy it while it is still emitting. Hiding
        // takes it off screen at once, and deletion waits for the event loop.
        chip->hide();
        chip->deleteLater();
    }
    int i = 0;
    for (const std::string& setup : p->allowedSetups) {
        auto* chip = new ui::Chip(ui::qstr(setup), QStringLiteral("Remove ") + ui::qstr(setup), chips_);
        chip->setObjectName(QStringLiteral("planSetupChip"));
        // The name is copied into the handler, as the plan's string may be gone by the time the
        // chip is clicked.
        connect(chip, &ui::Chip::removeClicked, this, [this, setup] { removeSetup(setup); });
        // With four chips per row, the sixth (i = 5) goes to row 1, column 1.
        chipGrid_->addWidget(chip, i / kChipsPerRow, i % kChipsPerRow, Qt::AlignLeft);
        ++i;
    }
    for (int c = 0; c < kChipsPerRow; ++c) {
        chipGrid_->setColumnStretch(c, 0);
    }
    // The column after the last chip column takes the spare width, keeping the chips packed to the
    // left.
    chipGrid_->setColumnStretch(kChipsPerRow, 1);
}

// Runs on each edit of a box. On success nothing is redrawn here; that is left to the next
// setProps().
void TradingPlanScreen::storeField(PlanField field, const QString& text)
{
    if (!props_.journal || plan() == nullptr) {
        return;
    }
    Journal next = setPlanField(*props_.journal, field, text.toStdString(), services_.clock.now());
    if (!actions_.commit(std::move(next))) {
        render(); // the box goes back to what is stored
    }
}

void TradingPlanScreen::addSetup()
{
    const Plan* p = plan();
    if (p == nullptr) {
        return;
    }
    SetupAddResult result = addAllowedSetup(p->allowedSetups, setupInput_->text().toStdString());
    // Adding and clearing are separate answers: a name that was not added can still have its box
    // cleared, without a commit.
    if (result.added) {
        if (!actions_.commit(setAllowedSetups(*props_.journal, std::move(result.setups), services_.clock.now()))) {
            return; // the name stays in the box
        }
    }
    if (result.clearBox) {
        setupInput_->clear();
    }
}

// The chip stays until render() sees a shorter list, so a refused commit needs no undoing here.
void TradingPlanScreen::removeSetup(const std::string& name)
{
    const Plan* p = plan();
    if (p == nullptr) {
        return;
    }
    actions_.commit(
        setAllowedSetups(*props_.journal, removeAllowedSetup(p->allowedSetups, name), services_.clock.now()));
}

} // namespace qm
