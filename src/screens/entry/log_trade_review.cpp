/*
 * Builds the "Reason / Review" card and keeps it in step with the form's values. User input leaves
 * through edit_, which is handed a small function that changes LogTradeValues, or through signals
 * for actions the form carries out. render brings the values back into the widgets, with signals
 * blocked where a write would otherwise count as an edit. Most widgets are created once in the
 * constructor; the setup chips and the playbook panel are rebuilt, but only when what they show
 * has changed. For that purpose the class remembers what it last rendered.
 */
#include "screens/entry/log_trade_review.h"

#include "app/formatting.h"
#include "app/ui/date_input.h"
#include "app/ui/style_sheet.h"
#include "app/ui/widgets.h"
#include "model/number_text.h"
#include "screens/entry/log_trade_inputs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace qm {

namespace {

QLabel* wrapped(const QString& text, const QString& role)
{
    QLabel* label = ui::makeLabel(text, role);
    label->setWordWrap(true);
    return label;
}

// Empties a layout for rebuilding, including nested layouts. An inner layout is itself the layout
// item, so deleting the item frees it once its own contents are gone; spacers are simply deleted.
void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Hidden at once because deletion waits for the event loop, and until then the old
            // widget would still be drawn among the new ones.
            w->hide();
            w->deleteLater(); // the click being handled may come from it
        } else if (QLayout* inner = item->layout()) {
            clearLayout(inner);
        }
        delete item;
    }
}

QString joined(const std::vector<std::string>& items)
{
    QStringList list;
    for (const std::string& s : items) {
        list << QString::fromStdString(s);
    }
    return list.join(QStringLiteral(", "));
}

} // namespace

// Builds the fixed parts and connects them; no values are shown until the first render. The
// functions passed to edit_ capture locals by reference, so edit_ has to run them before it
// returns and must not store them for later.
LogTradeReview::LogTradeReview(FormEdit edit, QWidget* parent) : QFrame(parent), edit_(std::move(edit))
{
    setObjectName(QStringLiteral("reviewSection"));
    setProperty("role", QStringLiteral("card"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 18);
    layout->setSpacing(12);
    layout->addWidget(ui::makeLabel(QStringLiteral("Reason / Review"), QStringLiteral("heading")));

    // Setups
    layout->addWidget(ui::makeLabel(QStringLiteral("Setup / Strategy"), QStringLiteral("fieldLabel")));
    // Left empty here and filled by renderChips, since the setups on offer are known only at
    // render time.
    chips_ = new QHBoxLayout;
    chips_->setSpacing(8);
    layout->addLayout(chips_);
    noSetups_ =
        ui::makeLabel(QStringLiteral("Create setups in Trading Plan first."), QStringLiteral("muted"));
    noSetups_->setObjectName(QStringLiteral("noSetupsHint"));
    layout->addWidget(noSetups_);
    chipHint_ = wrapped({}, QStringLiteral("faint"));
    chipHint_->setObjectName(QStringLiteral("setupHint"));
    layout->addWidget(chipHint_);

    // Fees
    fees_ = makeNumberInput(QStringLiteral("feesInput"), QStringLiteral("Optional — e.g. 4.50"));
    // textEdited fires for typing but not for setText, so filling the field from render does not
    // count as an edit.
    connect(fees_, &QLineEdit::textEdited, this,
            [this](const QString& t) { edit_([&](LogTradeValues& v) { v.fees = t.toStdString(); }); });
    layout->addWidget(new ui::LabelledField(QStringLiteral("Fees / Commission (USD)"), fees_));
    feesHint_ = wrapped({}, QStringLiteral("faint"));
    feesHint_->setObjectName(QStringLiteral("feesHint"));
    layout->addWidget(feesHint_);

    // Options
    options_ = ui::makeSurface(QStringLiteral("panel"));
    options_->setObjectName(QStringLiteral("optionsBox"));
    auto* opt = new QGridLayout(options_);
    opt->setContentsMargins(16, 14, 16, 14);
    opt->setHorizontalSpacing(12);
    opt->setVerticalSpacing(10);
    opt->addWidget(ui::makeLabel(QStringLiteral("Options Details"), QStringLiteral("value")), 0, 0, 1, 3);
    opt->addWidget(
        wrapped(QStringLiteral("Optional options details for your records. Quellmark does not price "
                               "options."),
                QStringLiteral("muted")),
        1, 0, 1, 3);
    // The order matters: the handler below and render both use index 0 for not set, 1 for Call and
    // 2 for Put.
    optionType_ = makeChoice(QStringLiteral("optionTypeInput"),
                             {QStringLiteral("Not set"), QStringLiteral("Call"), QStringLiteral("Put")});
    // This signal also fires on changes made by code, so render has to go through syncIndex, which
    // blocks it.
    connect(optionType_, &QComboBox::currentIndexChanged, this, [this](int i) {
        edit_([&](LogTradeValues& v) {
            v.optionType = i == 1 ? toString(OptionType::Call) : i == 2 ? toString(OptionType::Put) : "";
        });
    });
    optionStrike_ = makeNumberInput(QStringLiteral("optionStrikeInput"), QStringLiteral("Optional"));
    optionPremium_ = makeNumberInput(QStringLiteral("optionPremiumInput"), QStringLiteral("Optional"));
    optionContracts_ = makeNumberInput(QStringLiteral("optionContractsInput"), QStringLiteral("Optional"));
    optionExpiry_ = new ui::DateInput(QStringLiteral("YYYY-MM-DD"));
    optionExpiry_->setObjectName(QStringLiteral("optionExpiryInput"));
    optionNotes_ =
        new ui::TextInput(QStringLiteral("Optional - e.g. expired worthless, assigned, exercised early"));
    optionNotes_->setObjectName(QStringLiteral("optionNotesInput"));
    // Ties a line edit to one string field of LogTradeValues through a member pointer. The field
    // is captured by value because the connection outlives this constructor.
    auto bind = [this](QLineEdit* input, std::string LogTradeValues::*field) {
        connect(input, &QLineEdit::textEdited, this, [this, field](const QString& t) {
            edit_([&](LogTradeValues& v) { v.*field = t.toStdString(); });
        });
    };
    bind(optionStrike_, &LogTradeValues::optionStrike);
    bind(optionPremium_, &LogTradeValues::optionPremium);
    bind(optionContracts_, &LogTradeValues::optionContracts);
    bind(optionExpiry_, &LogTradeValues::optionExpiry);
    bind(optionNotes_, &LogTradeValues::optionNotes);
    opt->addWidget(new ui::LabelledField(QStringLiteral("Call / Put"), optionType_), 2, 0);
    opt->addWidget(new ui::LabelledField(QStringLiteral("Strike"), optionStrike_), 2, 1);
    opt->addWidget(new ui::LabelledField(QStringLiteral("Expiry"), optionExpiry_), 2, 2);
    opt->addWidget(new ui::LabelledField(QStringLiteral("Premium"), optionPremium_), 3, 0);
    opt->addWidget(new ui::LabelledField(QStringLiteral("Contracts"), optionContracts_), 3, 1);
    opt->addWidget(new ui::LabelledField(QStringLiteral("Assignment / Exercise Notes"), optionNotes_), 4, 0,
                   1, 3);
    expiryLine_ = ui::makeLabel({}, QStringLiteral("muted"));
    expiryLine_->setObjectName(QStringLiteral("daysToExpiry"));
    opt->addWidget(expiryLine_, 5, 0, 1, 3);
    layout->addWidget(options_);

    // Playbook
    playbookBox_ = ui::makeSurface(QStringLiteral("panel"));
    playbookBox_->setObjectName(QStringLiteral("playbookBox"));
    // Filled and emptied by renderPlaybook. Widgets added to it elsewhere would be deleted at the
    // next rebuild.
    playbookLayout_ = new QVBoxLayout(playbookBox_);
    playbookLayout_->setContentsMargins(16, 14, 16, 14);
    playbookLayout_->setSpacing(6);
    layout->addWidget(playbookBox_);
    noPlaybook_ = new QWidget;
    noPlaybook_->setObjectName(QStringLiteral("noPlaybook"));
    auto* np = new QVBoxLayout(noPlaybook_);
    np->setContentsMargins(0, 0, 0, 0);
    np->addWidget(
        wrapped(QStringLiteral("This setup does not have a playbook yet. Create one to track rules, "
                               "checklists, and setup performance."),
                QStringLiteral("muted")));
    auto* create = ui::makeButton(QStringLiteral("Create a playbook for this setup"), QStringLiteral("link"));
    create->setObjectName(QStringLiteral("createPlaybookLink"));
    connect(create, &QPushButton::clicked, this, &LogTradeReview::createPlaybook);
    np->addWidget(create, 0, Qt::AlignLeft);
    layout->addWidget(noPlaybook_);

    // Notes
    notes_ = new QPlainTextEdit;
    notes_->setObjectName(QStringLiteral("notesInput"));
    notes_->setPlaceholderText(QStringLiteral("Why did you take this trade? What was the thesis? What would "
                                              "invalidate it? What did you learn?"));
    // Tab moves on to the next field instead of inserting a tab character, so the form can be
    // walked through by keyboard.
    notes_->setTabChangesFocus(true);
    notes_->setMinimumHeight(96);
    // QPlainTextEdit has no signal for typing alone; textChanged also fires on setPlainText. That
    // is why render blocks signals when it writes the notes.
    connect(notes_, &QPlainTextEdit::textChanged, this, [this] {
        const std::string text = notes_->toPlainText().toStdString();
        edit_([&](LogTradeValues& v) { v.notes = text; });
    });
    layout->addWidget(new ui::LabelledField(QStringLiteral("Reason for Trade / Notes"), notes_));
    followedPlan_ = new QCheckBox(QStringLiteral("I followed my trading plan"));
    followedPlan_->setObjectName(QStringLiteral("followedPlanBox"));
    connect(followedPlan_, &QCheckBox::toggled, this,
            [this](bool on) { edit_([&](LogTradeValues& v) { v.followedPlan = on; }); });
    layout->addWidget(followedPlan_);
    layout->addWidget(
        wrapped(QStringLiteral("Uncheck this if the trade broke your own rules, thesis, risk plan, or "
                               "process."),
                QStringLiteral("faint")));

    // Screenshot
    QFrame* shot = ui::makeSurface(QStringLiteral("panel"));
    shot->setObjectName(QStringLiteral("screenshotBox"));
    auto* sl = new QVBoxLayout(shot);
    sl->setContentsMargins(16, 14, 16, 14);
    sl->setSpacing(8);
    auto* shotHead = new QHBoxLayout;
    shotHead->addWidget(ui::makeLabel(QStringLiteral("Screenshot / Chart Image"), QStringLiteral("value")),
                        1);
    screenshotToggle_ = ui::makeButton(QStringLiteral("Collapse"), QStringLiteral("ghost"));
    screenshotToggle_->setObjectName(QStringLiteral("screenshotToggle"));
    // The click is only reported. The section folds when the form calls setScreenshotExpanded.
    connect(screenshotToggle_, &QPushButton::clicked, this, &LogTradeReview::screenshotSectionToggled);
    shotHead->addWidget(screenshotToggle_);
    sl->addLayout(shotHead);
    screenshotBody_ = new QWidget;
    auto* body = new QVBoxLayout(screenshotBody_);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(8);
    body->addWidget(
        ui::makeLabel(QStringLiteral("Optional. Attach a chart, setup image, or trade screenshot."),
                      QStringLiteral("muted")));
    attach_ = ui::makeButton(QStringLiteral("Choose Image..."), QStringLiteral("secondary"));
    attach_->setObjectName(QStringLiteral("attachScreenshotButton"));
    connect(attach_, &QPushButton::clicked, this, &LogTradeReview::chooseScreenshot);
    body->addWidget(attach_, 0, Qt::AlignLeft);
    attached_ = new QWidget;
    auto* al = new QVBoxLayout(attached_);
    al->setContentsMargins(0, 0, 0, 0);
    al->addWidget(ui::makeLabel(QStringLiteral("Screenshot Attached"), QStringLiteral("value")));
    attachedName_ = ui::makeLabel({}, QStringLiteral("muted"));
    attachedName_->setObjectName(QStringLiteral("screenshotName"));
    al->addWidget(attachedName_);
    preview_ = new QLabel;
    preview_->setObjectName(QStringLiteral("screenshotPreview"));
    preview_->setAccessibleName(QStringLiteral("Uploaded trade screenshot preview"));
    al->addWidget(preview_);
    body->addWidget(attached_);
    sl->addWidget(screenshotBody_);
    layout->addWidget(shot);
}

QList<QLineEdit*> LogTradeReview::optionNumberInputs() const
{
    return {optionStrike_, optionPremium_, optionContracts_};
}

// The button names what the next click will do, so an expanded section reads "Collapse".
void LogTradeReview::setScreenshotExpanded(bool expanded)
{
    screenshotToggle_->setText(expanded ? QStringLiteral("Collapse") : QStringLiteral("Expand"));
    syncVisible(screenshotBody_, expanded);
}

// Brings every widget in line with the given values and can be called after each change. now is
// used only for the days-to-expiry line.
void LogTradeReview::render(const LogTradeValues& values, const LogTradeFigures& f,
                            const LogTradeProps& props, Instant now)
{
    renderChips(values, props);
    setLabelText(
        chipHint_,
        values.setups.size() > 1
            ? QStringLiteral("First selected is the primary setup used for plan checks, playbook "
                             "fit, and grouping.")
            : QStringLiteral("Setups come from your Trading Plan. Select every setup that applies."));

    syncText(fees_, values.fees);
    // A fee above zero is repeated back in the hint, so the trader can see how the text was read.
    // Typing 4.50 adds the "Recorded fee" sentence; a blank, zero or unreadable fee gets the
    // general one.
    const std::optional<double> fee = typedNumber(values.fees);
    QString hint = QStringLiteral("Enter total commission/fees in dollars.");
    if (fee && *fee > 0) {
        hint += QStringLiteral(" Recorded fee: %1 — shown as \"Net After Fees\" once the trade is closed.")
                    .arg(ui::money(*fee));
    } else {
        hint += QStringLiteral(" Shown as \"Net After Fees\" on the closed trade.");
    }
    setLabelText(feesHint_, hint);

    // The option fields are hidden for other instruments but still synced, and their values are
    // not cleared here, so switching back to Option shows what was typed before.
    const bool option = values.instrumentProfile == InstrumentProfile::Option;
    syncVisible(options_, option);
    // Text that is not a known option type, including an empty string, falls back to "Not set".
    const std::optional<OptionType> optionType = parseEnum<OptionType>(values.optionType);
    syncIndex(optionType_, !optionType ? 0 : *optionType == OptionType::Call ? 1 : 2);
    syncText(optionStrike_, values.optionStrike);
    syncText(optionExpiry_, values.optionExpiry);
    syncText(optionPremium_, values.optionPremium);
    syncText(optionContracts_, values.optionContracts);
    syncText(optionNotes_, values.optionNotes);
    // Empty for anything but an option, and an empty line is hidden so that it leaves no gap in
    // the grid.
    const QString expiry = option ? ui::qstr(daysToExpiryLine(values.optionExpiry, now)) : QString();
    setLabelText(expiryLine_, expiry);
    syncVisible(expiryLine_, !expiry.isEmpty());

    renderPlaybook(values, f);

    // setPlainText resets the cursor and the undo history, so it must not run while the box
    // already holds the same text, as it does after each keystroke. The blocker keeps the write
    // from returning as an edit.
    if (notes_->toPlainText().toStdString() != values.notes) {
        const QSignalBlocker block(notes_);
        notes_->setPlainText(QString::fromStdString(values.notes));
    }
    syncChecked(followedPlan_, values.followedPlan);

    const bool hasImage = !values.screenshotName.empty();
    syncVisible(attached_, hasImage);
    setLabelText(attachedName_, QString::fromStdString(values.screenshotName));
    // Decoding and scaling an image is costly, so it is done only when the URL differs from the
    // one last shown.
    if (shownImage_ != values.screenshotUrl) {
        shownImage_ = values.screenshotUrl;
        QPixmap image;
        const auto comma = shownImage_.find(',');
        // The URL is expected to carry the image itself, as base64 after the first comma. Without
        // a comma, or with data that does not load, the image stays null and the preview is
        // cleared and hidden.
        if (comma != std::string::npos) {
            image.loadFromData(
                QByteArray::fromBase64(QByteArray::fromStdString(shownImage_.substr(comma + 1))));
        }
        // Fits the image into 360 by 200 and keeps its proportions: 1440 by 900 becomes 320 by
        // 200. Smaller images are enlarged to the same box.
        preview_->setPixmap(image.isNull()
                                ? QPixmap()
                                : image.scaled(360, 200, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        syncVisible(preview_, !image.isNull());
    }
}

// Rebuilds the row of setup chips when the offered setups or the selection have changed. The order
// of the selection counts, because the first selected setup is the primary one.
void LogTradeReview::renderChips(const LogTradeValues& values, const LogTradeProps& props)
{
    const std::vector<std::string> offered = offeredSetups(values, props);
    syncVisible(noSetups_, offered.empty());
    // Rebuilding destroys the buttons, so it is skipped when nothing differs. chipsRendered_ lets
    // the first call through even when both lists are empty and would compare equal.
    if (chipsRendered_ && offered == shownChips_ && values.setups == shownSelection_) {
        return;
    }
    // Read before clearLayout, since hiding the old chips takes their focus away. The chip is
    // remembered by its setup name because the button itself will not survive.
    const bool hadFocus = focusWidget() && focusWidget()->property("setupChip").isValid();
    const QString focusedSetup = hadFocus ? focusWidget()->property("setupChip").toString() : QString();
    chipsRendered_ = true;
    shownChips_ = offered;
    shownSelection_ = values.setups;
    clearLayout(chips_);
    QWidget* previous = nullptr;
    for (const std::string& setup : offered) {
        const auto at = std::find(values.setups.begin(), values.setups.end(), setup);
        const bool selected = at != values.setups.end();
        QString text = QString::fromStdString(setup);
        // The mark appears only when there is something to tell apart. With Breakout and then
        // Pullback selected, the first reads "Breakout · primary"; with Breakout alone there is no
        // suffix.
        if (selected && at == values.setups.begin() && values.setups.size() > 1) {
            text += QStringLiteral(" · primary");
        }
        QPushButton* chip = ui::makeButton(text, QStringLiteral("choice"));
        chip->setObjectName(QStringLiteral("setupChip"));
        chip->setProperty("setupChip", QString::fromStdString(setup));
        chip->setProperty("active", selected);
        // A click must not flip the button by itself. The selected look comes from the "active"
        // property, set from the values at each rebuild.
        chip->setCheckable(false);
        // The setup is captured by value because the offered list is gone when this function
        // returns.
        connect(chip, &QPushButton::clicked, this,
                [this, setup] { edit_([&](LogTradeValues& v) { toggleSetup(v, setup); }); });
        chips_->addWidget(chip);
        // New widgets join the end of the focus chain, behind the rest of the form. Linking each
        // chip to the one before, and the last to the fee field below, keeps Tab in visual order.
        if (previous) {
            setTabOrder(previous, chip);
        }
        previous = chip;
        if (hadFocus && focusedSetup == QString::fromStdString(setup)) {
            chip->setFocus(Qt::OtherFocusReason);
        }
    }
    if (previous) {
        setTabOrder(previous, fees_);
    }
    // Pushes the chips to the left. clearLayout removes this stretch with the chips, so it is
    // added again at each rebuild.
    chips_->addStretch(1);
}

// Shows one of three states: nothing without a primary setup, the playbook panel when the setup
// has one, and otherwise the offer to create one. The panel's contents are rebuilt only when the
// playbook changes, while the fit and the ticks are refreshed on every call.
void LogTradeReview::renderPlaybook(const LogTradeValues& values, const LogTradeFigures& f)
{
    // A primary setup made only of whitespace counts as none.
    const bool hasSetup = !QString::fromStdString(values.primarySetup()).trimmed().isEmpty();
    syncVisible(playbookBox_, hasSetup && f.playbook);
    syncVisible(noPlaybook_, hasSetup && !f.playbook);
    const std::optional<Playbook> current = f.playbook ? std::optional<Playbook>(*f.playbook) : std::nullopt;
    // Compares the whole playbook, not just its name, so an edited rule also causes a rebuild. The
    // flag covers the first call, when no playbook would equal the empty initial state.
    if (!playbookRendered_ || current != shownPlaybook_) {
        playbookRendered_ = true;
        shownPlaybook_ = current;
        clearLayout(playbookLayout_);
        // These pointers refer to widgets that clearLayout has just scheduled for deletion. They
        // are dropped here so that the refresh at the end of this function cannot reach them when
        // the new state has no playbook.
        setupTicks_.clear();
        fitBadge_ = nullptr;
        fitWarnings_ = nullptr;
        if (current) {
            const Playbook& p = *current;
            auto* head = new QHBoxLayout;
            head->addWidget(
                ui::makeLabel(QStringLiteral("Playbook Rules · ") + QString::fromStdString(p.name),
                              QStringLiteral("value")),
                1);
            fitBadge_ = ui::makeLabel({}, QStringLiteral("checkBadge"));
            fitBadge_->setObjectName(QStringLiteral("setupFitBadge"));
            head->addWidget(fitBadge_);
            playbookLayout_->addLayout(head);
            fitWarnings_ = wrapped({}, QStringLiteral("muted"));
            fitWarnings_->setObjectName(QStringLiteral("setupFitWarnings"));
            fitWarnings_->setProperty("tone", QStringLiteral("warning"));
            playbookLayout_->addWidget(fitWarnings_);
            if (p.minimumRR && *p.minimumRR > 0) {
                playbookLayout_->addWidget(
                    ui::makeLabel(QStringLiteral("Minimum R:R: ") + ui::qstr(jsNumber(*p.minimumRR)),
                                  QStringLiteral("soft")));
            }
            // Each list gets a single line, with its entries joined by commas. An empty list gets
            // no line at all.
            for (auto [label, list] : {std::pair{QStringLiteral("Sessions: "), &p.preferredSessions},
                                       std::pair{QStringLiteral("Timeframes: "), &p.preferredTimeframes},
                                       std::pair{QStringLiteral("Symbols: "), &p.allowedSymbols}}) {
                if (!list->empty()) {
                    playbookLayout_->addWidget(wrapped(label + joined(*list), QStringLiteral("soft")));
                }
            }
            for (auto [heading, list] : {std::pair{QStringLiteral("Your Entry Rules"), &p.entryRules},
                                         std::pair{QStringLiteral("Invalidation"), &p.invalidationRules}}) {
                if (list->empty()) {
                    continue;
                }
                playbookLayout_->addWidget(ui::makeCaption(heading));
                for (const std::string& rule : *list) {
                    playbookLayout_->addWidget(
                        wrapped(QStringLiteral("• ") + QString::fromStdString(rule), QStringLiteral("soft")));
                }
            }
            if (!p.checklistItems.empty()) {
                playbookLayout_->addWidget(ui::makeCaption(QStringLiteral("Setup Checklist")));
                for (const std::string& item : p.checklistItems) {
                    auto* box = new QCheckBox(ui::buttonText(QString::fromStdString(item)));
                    box->setObjectName(QStringLiteral("setupChecklistItem"));
                    // The unaltered item text is kept as a property because the label has passed
                    // through buttonText and may differ. It is the key into setupChecklistTicks,
                    // so two items with the same text share one tick.
                    box->setProperty("item", QString::fromStdString(item));
                    connect(box, &QCheckBox::toggled, this, [this, item](bool on) {
                        edit_([&](LogTradeValues& v) { v.setupChecklistTicks[item] = on; });
                    });
                    setupTicks_.push_back(box);
                    playbookLayout_->addWidget(box);
                }
            }
            playbookLayout_->addWidget(
                wrapped(QStringLiteral("Setup fit is based on your rules only. It never "
                                       "blocks saving. Not trading advice."),
                        QStringLiteral("faint")));
        }
    }
    // Done outside the rebuild because the fit can change while the playbook stays the same. The
    // badge is null when no playbook is shown.
    if (fitBadge_) {
        // Any status other than Good is shown as "Needs review".
        const bool good = f.fit.status == SetupFitStatus::Good;
        setLabelText(fitBadge_, good ? QStringLiteral("Good fit") : QStringLiteral("Needs review"));
        ui::setStyleRole(fitBadge_, "status", good ? QStringLiteral("pass") : QStringLiteral("warn"));
        QStringList warnings;
        for (const std::string& w : f.fit.warnings) {
            warnings << QString::fromStdString(w);
        }
        setLabelText(fitWarnings_, warnings.join(QLatin1Char('\n')));
        syncVisible(fitWarnings_, !warnings.isEmpty());
    }
    // The values own the ticks and the boxes only mirror them. An item without an entry counts as
    // unticked, so a newly shown playbook needs no setup in the map.
    for (QCheckBox* box : setupTicks_) {
        const auto it = values.setupChecklistTicks.find(box->property("item").toString().toStdString());
        syncChecked(box, it != values.setupChecklistTicks.end() && it->second);
    }
}

} // namespace qm
