/*
 * Shows one stored trade as figures, text lines, rule checks, notes, a picture and dates. The
 * constructor builds the cards, tiles and labels, and show() then passes the trade to one filler
 * per section. Setup, context and history draw their lines from a pool: lines are requested in
 * display order, then finish() hides the leftovers and rewinds. Because the widgets carry over
 * from the previous trade, a filler has to set visibility in both directions and replace old
 * content, or parts of the last trade stay on screen.
 */
#include "screens/entry/trade_detail_view.h"

#include "app/formatting.h"
#include "app/ui/style_sheet.h"
#include "app/ui/responsive.h"
#include "app/ui/widgets.h"
#include "engine/format.h"
#include "engine/display_format.h"
#include "engine/rule_checks.h"
#include "engine/text.h"
#include "engine/trade_builder.h"
#include "model/enums.h"
#include "model/number_text.h"
#include "screens/entry/trade_image.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace qm {

namespace {

using ui::qstr;

QString twoDecimals(std::optional<double> value)
{
    return qstr(ratio(value, 2));
}

// Starts empty because most callers set the text later, some of them once per trade. Plain text
// format matters for what the trader typed: with QLabel's automatic detection, a note containing
// "<b>" could be rendered as markup instead of being shown as written.
QLabel* wrapped(const QString& role, const QString& name)
{
    auto* label = ui::makeLabel({}, role);
    label->setWordWrap(true);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Turns the stored source code into the words shown after the multiplier. An absent source and an
// unrecognised one both end at "fixed", so a new source value needs its own branch here to be told
// apart.
QString multiplierSource(const std::optional<std::string>& source)
{
    const std::string s = source.value_or("");
    if (s == "user") {
        return QStringLiteral("user-entered");
    }
    if (s == "fallback") {
        return QStringLiteral("fallback x1");
    }
    if (s == "built_in") {
        return QStringLiteral("built-in");
    }
    return QStringLiteral("fixed");
}

// The position in this array is the tile's identity: showFigures() picks the value by index and
// hides tiles 11 (Fees) and 12 (Net After Fees) by number. Inserting or reordering a name means
// renumbering the cases there; index 13, Reward $, is served by the default case.
const char* const kTileNames[] = {"Entry",          "Stop Loss", "Take Profit",   "Planned R:R",
                                  "Risk $",         "Risk %",    "Position Size", "Effective Leverage",
                                  "Exit",           "P&L",       "R-Multiple",    "Fees",
                                  "Net After Fees", "Reward $"};

} // namespace

std::string tradeSetupsText(const Trade& t)
{
    // A list with a single entry is not used; the text then comes from the setup field, or from
    // the strategy when that is empty.
    if (t.setups && t.setups->size() > 1) {
        std::string joined;
        for (const std::string& s : *t.setups) {
            // The separator depends on the text built so far, so the first name gets none:
            // "Breakout" and "Retest" give "Breakout + Retest".
            joined += (joined.empty() ? "" : " + ") + s;
        }
        return joined;
    }
    return !t.setup.empty() ? t.setup : t.strategy;
}

// Answers from the record alone, without opening anything. A file name counts as an image even if
// the file is gone, which is how showScreenshot() can tell a missing picture from a trade that
// never had one.
bool tradeHasImage(const Trade& t)
{
    return (t.screenshotFile && !t.screenshotFile->empty()) || t.screenshotUrl.starts_with("data:image/");
}

// ---- DetailLine ---------------------------------------------------------------------------------

DetailLine::DetailLine(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 2, 0, 2);
    label_ = ui::makeLabel({}, QStringLiteral("muted"));
    label_->setTextFormat(Qt::PlainText);
    value_ = ui::makeLabel({}, QStringLiteral("value"));
    value_->setObjectName(QStringLiteral("rowValue"));
    value_->setTextFormat(Qt::PlainText);
    value_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value_->setWordWrap(true);
    // Stretch 0 against 1 leaves the label at its natural width and gives the remaining width to
    // the right-aligned value.
    layout->addWidget(label_, 0);
    layout->addWidget(value_, 1);
}

// Undoes everything setNote() changes (wrapping, role, hidden value), since the same pooled line
// may have been a note for the previous trade. The object name follows the label, so the "Symbol"
// line is found as "row_Symbol".
void DetailLine::setRow(const QString& label, const QString& value)
{
    setObjectName(QStringLiteral("row_") + label);
    label_->setWordWrap(false);
    ui::setStyleRole(label_, "role", QStringLiteral("muted"));
    label_->setText(label);
    value_->setText(value);
    value_->show();
}

// The label carries the note and wraps across the panel. The value label is hidden but not
// cleared, so value() still returns the text of the last setRow() call.
void DetailLine::setNote(const QString& text)
{
    setObjectName(QStringLiteral("detailNote"));
    label_->setWordWrap(true);
    ui::setStyleRole(label_, "role", QStringLiteral("faint"));
    label_->setText(text);
    value_->hide();
}

QString DetailLine::value() const
{
    return value_->text();
}

// Takes the next pooled line, creating one only when the pool has run out. The layout must already
// have been set by detailSection(); adding the line to it also gives the parentless widget its Qt
// parent, so the pool's pointers do not own anything.
void TradeDetailView::Lines::row(const QString& label, const QString& value)
{
    if (used == pool.size()) {
        pool.push_back(new DetailLine);
        layout->addWidget(pool.back());
    }
    pool[used]->setRow(label, value);
    // The line may have been hidden by an earlier finish(), so it is shown explicitly before the
    // index moves on.
    pool[used++]->show();
}

void TradeDetailView::Lines::note(const QString& text)
{
    if (used == pool.size()) {
        pool.push_back(new DetailLine);
        layout->addWidget(pool.back());
    }
    pool[used]->setNote(text);
    pool[used++]->show();
}

void TradeDetailView::Lines::finish()
{
    for (std::size_t i = used; i < pool.size(); ++i) {
        pool[i]->hide();
    }
    used = 0;
}

// ---- The view -----------------------------------------------------------------------------------

TradeDetailView::TradeDetailView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tradeDetailBody"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);

    // Five tiles a row, fewer on a narrow window: a figure is never cut.
    tilesGrid_ = new ui::FlowGrid(5);
    tilesGrid_->setObjectName(QStringLiteral("tradeDetailFigures"));
    for (const char* name : kTileNames) {
        auto* tile = new ui::StatTile(QString::fromUtf8(name));
        tile->setObjectName(QStringLiteral("figure_") + QString::fromUtf8(name));
        // Tiles are stored in name order, which is what lets showFigures() use the same index for
        // the tile and its value.
        tiles_.emplace_back(QString::fromUtf8(name), tile);
        tilesGrid_->addTile(tile);
    }
    layout->addWidget(tilesGrid_);

    auto* panels = new QHBoxLayout;
    panels->setSpacing(12);
    // The call does two jobs: it returns the card to place in the row, and it stores the card's
    // body layout in setup_.layout, which Lines needs before its first row. The context and
    // history panels are wired the same way.
    panels->addWidget(
        detailSection(QStringLiteral("tradeSetupPanel"), QStringLiteral("Trade Setup"), setup_.layout), 1,
        Qt::AlignTop);
    panels->addWidget(detailSection(QStringLiteral("executionContextPanel"),
                                    QStringLiteral("Execution Context"), context_.layout),
                      1, Qt::AlignTop);
    QVBoxLayout* checks = nullptr;
    panels->addWidget(
        detailSection(QStringLiteral("ruleChecksPanel"), QStringLiteral("Risk Guard / Rule Checks"), checks),
        1, Qt::AlignTop);
    auto* counts = new QHBoxLayout;
    // The badges are pushed in the order pass, warn, fail, and showChecks() addresses them by that
    // position. The status property is fixed here; only text and visibility change per trade.
    for (const char* status : {"pass", "warn", "fail"}) {
        auto* badge = ui::makeLabel({});
        badge->setObjectName(QStringLiteral("checkCount"));
        badge->setProperty("role", QStringLiteral("checkBadge"));
        badge->setProperty("status", QString::fromLatin1(status));
        checkCounts_.push_back(badge);
        counts->addWidget(badge);
    }
    counts->addStretch(1);
    checks->addLayout(counts);
    noChecks_ = wrapped(QStringLiteral("muted"), QStringLiteral("noRuleChecks"));
    noChecks_->setText(QStringLiteral("No rule checks recorded for this trade."));
    checks->addWidget(noChecks_);
    // A nested layout reserves the place for check rows below the counts and the empty message, so
    // rows created later by showChecks() land there.
    checkRows_ = new QVBoxLayout;
    checkRows_->setSpacing(8);
    checks->addLayout(checkRows_);
    layout->addLayout(panels);

    QVBoxLayout* notes = nullptr;
    layout->addWidget(detailSection(QStringLiteral("userNotesSection"), QStringLiteral("User Notes"), notes));
    nudge_ = wrapped(QStringLiteral("muted"), QStringLiteral("ruleBreakNudge"));
    nudge_->setProperty("tone", QStringLiteral("warning"));
    nudge_->setText(QStringLiteral(
        "This trade broke a rule. Consider adding what happened and what you'll do differently."));
    notes_ = wrapped(QStringLiteral("soft"), QStringLiteral("tradeDetailNotes"));
    notes_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    notes->addWidget(nudge_);
    notes->addWidget(notes_);

    QVBoxLayout* shot = nullptr;
    layout->addWidget(
        detailSection(QStringLiteral("screenshotSection"), QStringLiteral("Screenshot / Chart Image"), shot));
    missingTitle_ = ui::makeLabel(QStringLiteral("Screenshot file missing"), QStringLiteral("value"));
    missingTitle_->setObjectName(QStringLiteral("screenshotMissing"));
    missingTitle_->setProperty("tone", QStringLiteral("warning"));
    missingText_ = wrapped(QStringLiteral("muted"), QStringLiteral("screenshotMissingText"));
    missingText_->setText(QStringLiteral("The image could not be loaded from the screenshots folder."));
    picture_ = new QLabel;
    picture_->setObjectName(QStringLiteral("screenshotImage"));
    reference_ = wrapped(QStringLiteral("soft"), QStringLiteral("screenshotReference"));
    referenceNote_ = wrapped(QStringLiteral("muted"), QStringLiteral("screenshotReferenceNote"));
    referenceNote_->setText(QStringLiteral("Attached, no inline preview available."));
    noScreenshot_ = wrapped(QStringLiteral("muted"), QStringLiteral("noScreenshot"));
    noScreenshot_->setText(QStringLiteral("No screenshot attached."));
    // The six widgets share one section, and showScreenshot() decides which are visible. The casts
    // give the braced list a single element type, as it mixes pointer types.
    for (QWidget* w : {static_cast<QWidget*>(missingTitle_), static_cast<QWidget*>(missingText_),
                       static_cast<QWidget*>(picture_), static_cast<QWidget*>(reference_),
                       static_cast<QWidget*>(referenceNote_), static_cast<QWidget*>(noScreenshot_)}) {
        shot->addWidget(w);
    }

    layout->addWidget(detailSection(QStringLiteral("tradeHistorySection"), QStringLiteral("Trade History"),
                                    history_.layout));
}

// Can be called repeatedly with different trades. The store may be null: a trade whose image is a
// named file is then reported as missing, while an inline image still loads. History is filled
// here directly and, like the other pooled panels, has to end with finish().
void TradeDetailView::show(const Trade& t, ScreenshotStore* screenshots)
{
    showFigures(t);
    showSetup(t);
    showContext(t);
    showChecks(t);
    showNotes(t);
    showScreenshot(t, screenshots);
    history_.row(QStringLiteral("Logged At"), qstr(dateTime(t.createdAt)));
    history_.row(QStringLiteral("Last Updated"), qstr(dateTime(t.updatedAt)));
    history_.row(QStringLiteral("Closed At"),
                 t.closedAt && !t.closedAt->empty() ? qstr(dateTime(*t.closedAt)) : QStringLiteral("N/A"));
    history_.row(QStringLiteral("Trade ID"), qstr(t.id));
    history_.finish();
}

void TradeDetailView::showFigures(const Trade& t)
{
    const bool open = t.isOpen();
    // An open trade has no result to colour. For a closed one, zero and an absent P&L both count
    // as positive, because the test is "at least 0" on a value defaulting to 0.
    const ui::Tone resultTone =
        open ? ui::Tone::Neutral : (t.pnl.value_or(0) >= 0 ? ui::Tone::Positive : ui::Tone::Negative);
    // Absent and zero fees are treated alike: both fee tiles disappear.
    const bool hasFees = t.fees && *t.fees > 0;
    const std::optional<double> net = netAfterFees(t);
    // Maps a tile index to its text and tone, in the order of kTileNames. It is called only for
    // tiles that will be shown, so case 12 runs only when a net figure exists.
    const auto value = [&](std::size_t i) -> std::pair<QString, ui::Tone> {
        switch (i) {
        case 0:
            return {qstr(price(t.entryPrice)), ui::Tone::Neutral};
        case 1:
            return {qstr(price(t.stopLoss)), ui::Tone::Neutral};
        case 2:
            return {qstr(price(t.takeProfit)), ui::Tone::Neutral};
        case 3:
            return {twoDecimals(t.plannedRR), ui::Tone::Neutral};
        case 4:
            return {ui::money(t.plannedRisk), ui::Tone::Neutral};
        case 5:
            return {qstr(percent(t.plannedRiskPct, 1)), ui::Tone::Neutral};
        case 6:
            return {twoDecimals(t.positionInput), ui::Tone::Neutral};
        case 7:
            return {twoDecimals(t.effectiveLeverage) + QStringLiteral("x"), ui::Tone::Neutral};
        case 8:
            return {open ? QStringLiteral("Open") : qstr(price(t.exitPrice)), ui::Tone::Neutral};
        case 9:
            return {open ? QStringLiteral("Open") : ui::money(t.pnl), resultTone};
        case 10:
            return {
                open ? QStringLiteral("Pending close")
                     : (t.rMultiple ? twoDecimals(t.rMultiple) + QStringLiteral("R") : QStringLiteral("N/A")),
                resultTone};
        case 11:
            return {ui::money(t.fees), ui::Tone::Neutral};
        case 12:
            return {ui::money(net), net.value_or(0) >= 0 ? ui::Tone::Positive : ui::Tone::Negative};
        default:
            return {ui::money(t.plannedReward), ui::Tone::Neutral};
        }
    };
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        ui::StatTile* tile = tiles_[i].second;
        // With fees of 5 and a net figure, both fee tiles appear. With fees but no net figure only
        // Fees does, and with no fees neither does. The other twelve are shown for each trade.
        const bool shown = (i != 11 || hasFees) && (i != 12 || (hasFees && net));
        tile->setVisible(shown);
        if (!shown) {
            continue;
        }
        const auto [text, tone] = value(i);
        tile->setValue(text, tone);
    }
    // Placed after the loop because the set of visible tiles may have changed with this trade.
    tilesGrid_->relayout();
}

void TradeDetailView::showSetup(const Trade& t)
{
    Lines& l = setup_;
    const auto orNa = [](const std::string& s) { return s.empty() ? QStringLiteral("N/A") : qstr(s); };
    l.row(QStringLiteral("Symbol"), qstr(t.symbol));
    l.row(QStringLiteral("Instrument"), qstr(toString(t.instrumentProfile)));
    l.row(QStringLiteral("Position Mode"), qstr(toString(t.positionMode)));
    l.row(QStringLiteral("Direction"), qstr(toString(t.direction)));
    l.row(QStringLiteral("Timeframe"), orNa(t.timeframe));
    l.row(QStringLiteral("Session"),
          t.session.empty() ? QStringLiteral("N/A") : qstr(sessionLabel(t.session)));
    const std::string setups = tradeSetupsText(t);
    // The joined text is empty only when there is nothing to name, and the row then says so rather
    // than disappearing.
    l.row(QStringLiteral("Setup / Strategy"),
          setups.empty() ? QStringLiteral("No setup recorded") : qstr(setups));
    if (t.contractMultiplierUsed) {
        l.row(QStringLiteral("Contract Multiplier"), qstr(jsNumber(*t.contractMultiplierUsed)) +
                                                         QStringLiteral(" · ") +
                                                         multiplierSource(t.contractMultiplierSource));
    }
    // These rows exist only for options, so switching between an option and another instrument
    // changes the line count; the pool absorbs that.
    if (t.instrumentProfile == InstrumentProfile::Option) {
        const auto orNotSet = [](const QString& s) { return s.isEmpty() ? QStringLiteral("Not set") : s; };
        // A missing number becomes an empty string, which orNotSet() turns into "Not set". A
        // stored 0 is still a number and is displayed as one.
        const auto num = [](const std::optional<double>& v) { return v ? qstr(jsNumber(*v)) : QString(); };
        l.row(QStringLiteral("Call / Put"), orNotSet(qstr(t.optionType.value_or(""))));
        l.row(QStringLiteral("Strike"), orNotSet(num(t.optionStrike)));
        l.row(QStringLiteral("Expiry"), orNotSet(qstr(t.optionExpiry.value_or(""))));
        // Derived from the expiry and the opening time rather than today's date, so the figure
        // stays the same whenever the trade is viewed. No result gives "N/A"; 1 reads "1 day",
        // while 0 reads "0 days".
        const auto dte = dteAtEntry(t.optionExpiry.value_or(""), t.openedAt);
        l.row(QStringLiteral("DTE at Entry"),
              !dte ? QStringLiteral("N/A")
                   : QStringLiteral("%1 %2").arg(*dte).arg(*dte == 1 ? "day" : "days"));
        l.row(QStringLiteral("Premium"),
              t.optionPremium ? ui::money(t.optionPremium) : QStringLiteral("Not set"));
        l.row(QStringLiteral("Contracts"), orNotSet(num(t.optionContracts)));
        if (t.optionNotes && !t.optionNotes->empty()) {
            l.row(QStringLiteral("Assignment / Exercise"), qstr(*t.optionNotes));
        }
        l.note(QStringLiteral(
            "Logged trade details only. Quellmark does not price options - DTE is display-only, "
            "derived from your entered expiry."));
    }
    // The note explains the multiplier row above, so it needs both the multiplier and a non-empty
    // label.
    if (t.contractMultiplierUsed && t.contractAssumptionLabel && !t.contractAssumptionLabel->empty()) {
        l.note(QStringLiteral(
                   "%1. Assumption snapshot from logging time - historical trades are not recalculated "
                   "when assumptions change.")
                   .arg(qstr(*t.contractAssumptionLabel)));
    }
    l.finish();
}

void TradeDetailView::showContext(const Trade& t)
{
    Lines& l = context_;
    l.row(QStringLiteral("Emotional State"),
          t.emotionalState.empty() ? QStringLiteral("Not recorded") : qstr(t.emotionalState));
    l.row(QStringLiteral("Confidence"), t.confidenceScore
                                            ? QStringLiteral("%1/10").arg(qstr(jsNumber(*t.confidenceScore)))
                                            : QStringLiteral("N/A"));
    l.row(QStringLiteral("Plan Followed"), t.followedPlan ? QStringLiteral("Yes") : QStringLiteral("No"));
    // Reports only whether notes exist; the text itself is in the notes section. Notes made of
    // nothing but whitespace count as "None".
    l.row(QStringLiteral("Notes"),
          trimmed(t.notes).empty() ? QStringLiteral("None") : QStringLiteral("Added"));
    l.row(QStringLiteral("Screenshot"), tradeHasImage(t)           ? QStringLiteral("Attached")
                                        : !t.screenshotUrl.empty() ? QStringLiteral("Reference only")
                                                                   : QStringLiteral("None"));
    QStringList tags;
    for (const std::string& tag : t.mistakeTags) {
        tags << qstr(tag);
    }
    l.row(QStringLiteral("Mistake Tags"),
          tags.isEmpty() ? QStringLiteral("No mistake tags") : tags.join(QStringLiteral(", ")));
    if (t.checklist) {
        const PreTradeChecklist& c = *t.checklist;
        // The total in the row is taken from this array's size, so a new checklist item only has
        // to be added here. Five true flags out of the present seven read "5/7 confirmed".
        const bool flags[] = {c.entryTriggerConfirmed, c.stopLossPlacedBeforeEntry, c.positionSizeMatchesRisk,
                              c.rrMeetsMinimum,        c.matchesPlaybook,           c.notRevengeTrade,
                              c.willingToAcceptLoss};
        int ticked = 0;
        for (bool f : flags) {
            ticked += f ? 1 : 0;
        }
        l.row(QStringLiteral("Pre-Trade Checklist"),
              QStringLiteral("%1/%2 confirmed").arg(ticked).arg(std::size(flags)));
    }
    l.finish();
}

void TradeDetailView::showChecks(const Trade& t)
{
    const std::vector<const RuleCheck*> checks = countedChecks(t);
    int counts[3] = {0, 0, 0};
    for (const RuleCheck* c : checks) {
        // The status is used directly as an index, so its numeric values have to stay 0, 1, 2 in
        // the order Pass, Warn, Fail, matching both the names below and the badges made in the
        // constructor.
        ++counts[static_cast<int>(checkStatus(*c))];
    }
    const char* names[] = {"Pass", "Warn", "Fail"};
    for (int i = 0; i < 3; ++i) {
        checkCounts_[static_cast<std::size_t>(i)]->setVisible(counts[i] > 0);
        checkCounts_[static_cast<std::size_t>(i)]->setText(
            QStringLiteral("%1 %2").arg(counts[i]).arg(names[i]));
    }
    noChecks_->setVisible(checks.empty());
    // The pool grows to the largest number of checks seen and never shrinks. After a trade with 6
    // checks, one with 4 reuses the first four rows and hides the other two.
    while (checkPool_.size() < checks.size()) {
        auto* row = new ui::RuleCheckRow;
        row->setObjectName(QStringLiteral("tradeRuleCheck"));
        checkRows_->addWidget(row);
        checkPool_.push_back(row);
    }
    for (std::size_t i = 0; i < checkPool_.size(); ++i) {
        if (i < checks.size()) {
            checkPool_[i]->setCheck(*checks[i]);
        }
        checkPool_[i]->setVisible(i < checks.size());
    }
}

void TradeDetailView::showNotes(const Trade& t)
{
    // The prompt waits until the trade is closed, even if a rule is already broken while it is
    // open.
    nudge_->setVisible(!t.isOpen() && violationCount(t) > 0);
    notes_->setText(t.notes.empty() ? QStringLiteral("No notes added.") : qstr(t.notes));
}

// Ends in one of four states: picture, missing file, reference text, or nothing attached. Having
// an image rules out the last two, so a trade with a stored file does not show its URL as a
// reference even when it has one.
void TradeDetailView::showScreenshot(const Trade& t, ScreenshotStore* screenshots)
{
    const bool image = tradeHasImage(t);
    QImage loaded;
    if (image) {
        // Loaded once and tested below through isNull(), which covers a missing store, an
        // unreadable file and undecodable data alike.
        loaded = loadTradeImage(t, screenshots);
    }
    missingTitle_->setVisible(image && loaded.isNull());
    missingText_->setVisible(image && loaded.isNull());
    picture_->setVisible(image && !loaded.isNull());
    if (image && !loaded.isNull()) {
        picture_->setAccessibleName(QStringLiteral("%1 trade screenshot").arg(qstr(t.symbol)));
        // Only wider images are reduced, keeping their proportions: 1920 x 1080 becomes 960 x 540,
        // while an 800-wide image keeps its size instead of being blown up.
        picture_->setPixmap(QPixmap::fromImage(
            loaded.width() > 960 ? loaded.scaledToWidth(960, Qt::SmoothTransformation) : loaded));
    } else {
        // Drops the previous trade's pixmap, which the hidden label would otherwise keep in
        // memory.
        picture_->clear();
    }
    const bool reference = !image && !t.screenshotUrl.empty();
    reference_->setVisible(reference);
    referenceNote_->setVisible(reference);
    if (reference) {
        reference_->setText(qstr(t.screenshotUrl));
    }
    noScreenshot_->setVisible(!image && t.screenshotUrl.empty());
}

// The heading is the body's first item, so whatever the caller adds lands below it. The returned
// card has no parent yet; placing it in a layout gives it an owner.
QFrame* detailSection(const QString& name, const QString& title, QVBoxLayout*& body)
{
    auto* card = ui::makeSurface(QStringLiteral("panel"));
    card->setObjectName(name);
    body = new QVBoxLayout(card);
    body->setContentsMargins(18, 16, 18, 16);
    body->setSpacing(8);
    body->addWidget(ui::makeLabel(title, QStringLiteral("heading")));
    return card;
}

} // namespace qm
