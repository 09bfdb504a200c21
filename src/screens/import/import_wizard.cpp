/*
 * Runs the dialog that turns a broker's file or pasted text into trades: it reads a table, maps
 * its columns to trade fields, checks the rows and hands them to the importTrades action. The
 * constructor builds the pages once; setStep shows one of them and redraws it from member state.
 * Data flows from text_ through processText and readTable to table_ and mapping_, through
 * previewImport to rows_ and counts_, and through importValid to summary_. Reading and checking
 * run on a worker that holds its own copies; results reach the members on the interface thread.
 * startJob, reset and the destructor stop and join the previous worker first, so at most one runs.
 */
#include "screens/import/import_wizard.h"

#include "app/formatting.h"
#include "app/ui/icons.h"
#include "app/ui/palette.h"
#include "app/ui/style_sheet.h"
#include "app/ui/widgets.h"
#include "engine/format.h"
#include "engine/trading_time.h"
#include "model/number_text.h"
#include "screens/review/trade_table_view.h"
#include "shell/desktop_services.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>

namespace qm {

namespace {

using ui::qstr;

// Shown where a row has no value, so that a missing figure cannot be taken for zero or for an
// empty text.
const QString kDash = QStringLiteral("\u2014");

// Without `name` the label keeps an empty object name. An empty `role` is passed by callers that
// set a "tone" on the label instead.
QLabel* wrapped(const QString& text, const QString& role, const char* name = nullptr)
{
    QLabel* label = ui::makeLabel(text, role);
    label->setWordWrap(true);
    if (name) {
        label->setObjectName(QString::fromLatin1(name));
    }
    return label;
}

// Returns the button it was given, so that a button can be made, named and stored in one
// expression.
QPushButton* namedButton(QPushButton* button, const char* name)
{
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

// A named button that calls `onClick` when pressed.
QPushButton* actionButton(QPushButton* button, const char* name, QObject* context, std::function<void()> onClick)
{
    // With `context` as the receiver, Qt drops the connection when that object is destroyed, so
    // `onClick` may capture it.
    QObject::connect(button, &QPushButton::clicked, context, std::move(onClick));
    return namedButton(button, name);
}

// A step's page, its content stacked from the top.
QVBoxLayout* stepPage(QWidget*& page, int spacing = 10)
{
    // The page is handed back through the reference and has no parent yet; the constructor gives
    // it one by adding it to the page column.
    page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// The foot of a step: `left` at the start, `right` at the end.
QHBoxLayout* footRow(std::initializer_list<QWidget*> left, std::initializer_list<QWidget*> right)
{
    // The row has no parent either: the caller must add it to a page's layout, which also makes
    // the page the parent of the widgets in it.
    auto* row = new QHBoxLayout;
    for (QWidget* w : left) {
        row->addWidget(w);
    }
    // The stretch pushes the two groups apart. With an empty `left`, as on the last page, the
    // right group still ends up at the right edge.
    row->addStretch(1);
    for (QWidget* w : right) {
        row->addWidget(w);
    }
    return row;
}

// Count tiles side by side, each named.
struct TileSpec {
    // Address of the member that receives the new tile, so that the render methods can set its
    // value later.
    ui::StatTile** tile;
    QString title;
    const char* name;
};
// Creates the tiles itself and writes each pointer back through its spec. The equal stretch of 1
// shares the width evenly between them.
QHBoxLayout* tileRow(std::initializer_list<TileSpec> specs)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    for (const TileSpec& spec : specs) {
        *spec.tile = new ui::StatTile(spec.title);
        (*spec.tile)->setObjectName(QString::fromLatin1(spec.name));
        row->addWidget(*spec.tile, 1);
    }
    return row;
}

// An absent value gives the dash and not "0", because a column that was not mapped and a real zero
// must look different in the preview.
QString number(const std::optional<double>& value)
{
    if (!value) {
        return kDash;
    }
    std::string text;
    appendJsNumber(text, *value);
    return qstr(text);
}

// The common zones a broker writes its times in; any other tz database name may be typed.
const char* const kZones[] = {"UTC",           "America/New_York", "America/Chicago", "America/Los_Angeles",
                              "Europe/London", "Europe/Berlin",    "Europe/Zurich",   "Asia/Tokyo",
                              "Asia/Hong_Kong", "Asia/Singapore",  "Australia/Sydney"};

// Lays three labels out inside a button, whose own text stays empty. Which card is checked is
// decided in setStep from typeChosen_ and fillsChosen_.
void choiceCard(QPushButton* button, const QString& badge, const QString& title, const QString& body)
{
    button->setCheckable(true);
    // A QPushButton takes its size hint from its own text and icon, not from a layout placed
    // inside it, so this minimum is what makes room for the labels.
    button->setMinimumHeight(112);
    auto* layout = new QVBoxLayout(button);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(4);
    QLabel* badgeLabel = ui::makeCaption(badge);
    QLabel* titleLabel = ui::makeLabel(title, QStringLiteral("value"));
    QLabel* bodyLabel = wrapped(body, QStringLiteral("muted"));
    for (QLabel* label : {badgeLabel, titleLabel, bodyLabel}) {
        // Without this the labels would take the mouse events, and a click on the text of the card
        // would not reach the button.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(label);
    }
    layout->addStretch(1);
}

} // namespace

// ---- Building ------------------------------------------------------------------------------

ImportWizard::ImportWizard(QWidget* host, ImportWizardActions actions, ScreenServices services)
    : CardLayer(host, ui::LayerRank::TradeDetail, QColor(0, 0, 0, 191), 1040), actions_(std::move(actions)),
      services_(services)
{
    setObjectName(QStringLiteral("importWizard"));
    card()->setObjectName(QStringLiteral("importWizardCard"));
    // Comes before the pages because it adds to the same card layout, which puts the header, the
    // notice and the progress bar above them.
    buildHeader();

    // The steps' pages in one column, only the current one shown: the card is as tall as that step
    // (a stacked widget would be as tall as its tallest page at the width it gets).
    pages_ = new QWidget;
    pages_->setObjectName(QStringLiteral("importPages"));
    auto* pageColumn = new QVBoxLayout(pages_);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    pageColumn->setSpacing(0);
    // A braced list is evaluated from left to right, so stepPages_ gets the pages in this order.
    // setStep uses the value of Step as an index into it, so a new step has to be put at the same
    // place in both.
    for (QWidget* page : {buildUpload(), buildType(), buildMap(), buildPreview(), buildDone()}) {
        page->hide();
        pageColumn->addWidget(page);
        stepPages_.push_back(page);
    }
    cardLayout()->addWidget(pages_);
    // Has to follow all the build calls: it clears the paste box, resets the mapping controls and
    // ends in setStep, which uses widgets from the header and the pages.
    reset();
    hide();
}

// The worker holds `this`, and destroying a std::thread that is still joinable ends the program,
// so it is joined here while the members and child widgets still exist.
ImportWizard::~ImportWizard()
{
    stopJob();
}

// Builds what stays above the pages: titles, step bar, notice and progress bar. The account line
// and the notice text start empty; open and setNotice fill them.
void ImportWizard::buildHeader()
{
    auto* layout = cardLayout();
    auto* top = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(ui::makeCaption(QStringLiteral("Import Trades"), QStringLiteral("eyebrow")));
    accountLine_ = ui::makeLabel({}, QStringLiteral("faint"));
    accountLine_->setObjectName(QStringLiteral("importAccountLine"));
    titles->addWidget(accountLine_);
    titles->addWidget(ui::makeLabel(QStringLiteral("Import Broker Trades"), QStringLiteral("title")));
    titles->addWidget(wrapped(QStringLiteral("Upload a broker CSV/TSV export or paste tabular trade data. "
                                             "Everything is processed locally."),
                              QStringLiteral("subtitle")));
    top->addLayout(titles, 1);
    auto* closeButton = ui::makeButton({}, QStringLiteral("icon"));
    ui::setButtonIcon(closeButton, ui::Icon::Close);
    closeButton->setObjectName(QStringLiteral("importClose"));
    closeButton->setAccessibleName(QStringLiteral("Close"));
    closeButton->setToolTip(QStringLiteral("Close"));
    closeButton->setFixedSize(32, 32);
    connect(closeButton, &QPushButton::clicked, this, [this] { close(); });
    top->addWidget(closeButton, 0, Qt::AlignTop);
    layout->addLayout(top);

    stepBar_ = new QWidget;
    stepBar_->setObjectName(QStringLiteral("importStepBar"));
    auto* bar = new QHBoxLayout(stepBar_);
    bar->setContentsMargins(0, 4, 0, 0);
    bar->setSpacing(8);
    // Four names for five pages: the closing page has no disc, and setStep hides the whole bar
    // there.
    const QString names[] = {QStringLiteral("Upload / Paste"), QStringLiteral("Import Type"),
                             QStringLiteral("Map Columns"), QStringLiteral("Preview & Import")};
    for (int i = 0; i < 4; ++i) {
        auto* disc = new QLabel(QString::number(i + 1));
        disc->setObjectName(QStringLiteral("importStepDisc"));
        disc->setAlignment(Qt::AlignCenter);
        disc->setFixedSize(24, 24);
        auto* name = ui::makeLabel(names[i], QStringLiteral("fieldLabel"));
        name->setObjectName(QStringLiteral("importStepName"));
        bar->addWidget(disc);
        bar->addWidget(name);
        // A line goes between two steps, so there are three for four names. Their stretch spreads
        // the steps over the width of the card.
        if (i < 3) {
            auto* line = ui::makeSurface(QStringLiteral("divider"));
            line->setMinimumWidth(12);
            bar->addWidget(line, 1);
        }
        stepDiscs_.push_back(disc);
        stepNames_.push_back(name);
    }
    layout->addWidget(stepBar_);
    const QString emerald = ui::cssColour(ui::themed(ui::colour::emerald400));
    const QString grey = ui::cssColour(ui::themed(ui::colour::zinc600));
    // The rules select on a "step" property that renderStepBar sets to done, current or later. A
    // radius of 12 on the 24 by 24 discs makes them round. A finished step's name matches no rule
    // here and keeps its ordinary label colour.
    stepBar_->setStyleSheet(
        QStringLiteral("QLabel#importStepDisc { border-radius: 12px; font-size: 12px; font-weight: 800; }"
                       "QLabel#importStepDisc[step=\"done\"] { background: %1; color: %3; border: 2px solid %1; }"
                       "QLabel#importStepDisc[step=\"current\"] { color: %1; border: 2px solid %1; }"
                       "QLabel#importStepDisc[step=\"later\"] { color: %2; border: 2px solid %2; }"
                       "QLabel#importStepName[step=\"current\"] { color: %1; }"
                       "QLabel#importStepName[step=\"later\"] { color: %2; }")
            .arg(emerald, grey, ui::cssColour(ui::colour::onEmerald)));
    localLine_ = ui::makeLabel(
        QStringLiteral("Import parsing happens locally on your computer. Your file is not uploaded."),
        QStringLiteral("faint"));
    layout->addWidget(localLine_);

    noticeBox_ = ui::makeSurface(QStringLiteral("banner"));
    noticeBox_->setObjectName(QStringLiteral("importNotice"));
    ui::setStyleRole(noticeBox_, "tone", QStringLiteral("warning"));
    auto* noticeLayout = new QHBoxLayout(noticeBox_);
    noticeLayout->setContentsMargins(14, 10, 14, 10);
    noticeText_ = wrapped({}, QString(), "importNoticeText");
    ui::setStyleRole(noticeText_, "tone", QStringLiteral("warning"));
    noticeLayout->addWidget(noticeText_);
    layout->addWidget(noticeBox_);

    progress_ = new QProgressBar;
    progress_->setObjectName(QStringLiteral("importProgress"));
    progress_->setTextVisible(false);
    progress_->setFixedHeight(6);
    // A range from 0 to 0 makes a QProgressBar show that it is busy without a percentage. The
    // first progress report of a job changes the range to 0 to 100, and setBusy puts this one
    // back.
    progress_->setRange(0, 0);
    progress_->hide();
    layout->addWidget(progress_);
}

// Both ways in, the file button and the paste box, end in processText. The lines beside "Continue"
// are filled by renderUpload once the text has been read.
QWidget* ImportWizard::buildUpload()
{
    QWidget* page = nullptr;
    QVBoxLayout* layout = stepPage(page);

    auto* fileBox = ui::makeSurface(QStringLiteral("panel"));
    auto* fileLayout = new QVBoxLayout(fileBox);
    fileLayout->setContentsMargins(16, 14, 16, 14);
    fileLayout->addWidget(ui::makeLabel(QStringLiteral("Upload a CSV, TSV, or TXT export"), QStringLiteral("value")));
    fileLayout->addWidget(
        ui::makeLabel(QStringLiteral("For Excel files, export or save as CSV first."), QStringLiteral("muted")));
    auto* fileRow = new QHBoxLayout;
    auto* choose = actionButton(ui::makeButton(QStringLiteral("Choose File"), QStringLiteral("secondary")),
                                "importChooseFile", this, [this] { chooseFile(); });
    fileRow->addWidget(choose);
    loadedLine_ = wrapped({}, QStringLiteral("soft"), "importLoaded");
    fileRow->addWidget(loadedLine_, 1);
    fileLayout->addLayout(fileRow);
    layout->addWidget(fileBox);

    layout->addWidget(ui::makeLabel(QStringLiteral("Or paste CSV or tab-delimited rows"), QStringLiteral("fieldLabel")));
    paste_ = new QPlainTextEdit;
    paste_->setObjectName(QStringLiteral("importPaste"));
    paste_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    paste_->setPlaceholderText(
        QStringLiteral("symbol,direction,entry,exit,quantity,open_time,close_time,pnl\n"
                       "XAUUSD,LONG,4100,4400,0.02,2026-07-09 09:30,2026-07-09 10:15,600"));
    paste_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // A fixed height: the box would otherwise take all the height the layer offers and push what
    // the text was read as, and "Continue", out of view in a small window.
    paste_->setFixedHeight(132);
    // Tab moves on to the next control instead of typing a tab character. Tabs inside pasted text
    // are still kept.
    paste_->setTabChangesFocus(true);
    // This signal also fires when the code itself fills or clears the box. fillingPaste_ is set
    // around those changes; otherwise loading a file would come back here as a paste and lose its
    // file name.
    connect(paste_, &QPlainTextEdit::textChanged, this, [this] {
        if (!fillingPaste_) {
            processText(paste_->toPlainText().toStdString(), std::nullopt);
        }
    });
    layout->addWidget(paste_);
    layout->addWidget(ui::makeLabel(
        QStringLiteral("You will map columns and preview trades before anything is imported."),
        QStringLiteral("muted")));
    layout->addWidget(ui::makeLabel(QStringLiteral("Your trade data stays on this computer."), QStringLiteral("faint")));
    // What the text was read as stands beside "Continue", so that it is in view with it in a
    // small window.
    auto* parsed = new QWidget;
    auto* parsedLines = new QVBoxLayout(parsed);
    parsedLines->setContentsMargins(0, 0, 0, 0);
    parsedLines->setSpacing(2);
    detectedLine_ = wrapped({}, QStringLiteral("soft"), "importDetected");
    parsedLines->addWidget(detectedLine_);
    presetLine_ = wrapped({}, QStringLiteral("soft"), "importPresetLine");
    ui::setStyleRole(presetLine_, "tone", QStringLiteral("positive"));
    parsedLines->addWidget(presetLine_);
    auto* foot = new QHBoxLayout;
    foot->setSpacing(16);
    foot->addWidget(parsed, 1);
    foot->addWidget(actionButton(new ui::PrimaryButton(QStringLiteral("Continue")), "importUploadContinue", this,
                                 [this] { continueFromUpload(); }),
                    0, Qt::AlignBottom);
    layout->addLayout(foot);
    return page;
}

// The cards only record the choice; the mapping is not touched until "Continue", so that changing
// one's mind between them costs nothing.
QWidget* ImportWizard::buildType()
{
    QWidget* page = nullptr;
    QVBoxLayout* layout = stepPage(page);
    auto* cards = new QHBoxLayout;
    cards->setSpacing(12);
    closedCard_ = namedButton(ui::makeButton({}, QStringLiteral("choice")), "importTypeClosed");
    choiceCard(closedCard_, QStringLiteral("Recommended"), QStringLiteral("A. Closed Trades / Trade History"),
               QStringLiteral("Each row is a completed trade with an entry and exit. This is the safest and most "
                              "accurate import path."));
    fillsCard_ = namedButton(ui::makeButton({}, QStringLiteral("choice")), "importTypeFills");
    choiceCard(fillsCard_, QStringLiteral("Advanced"), QStringLiteral("B. Executions / Fills"),
               QStringLiteral("Each row is an individual buy/sell execution, not a paired trade."));
    // A click on a checkable button toggles it, so a second click on the chosen card would uncheck
    // it. Entering the same step again sets both cards from the flags, and updates the note and
    // "Continue" with them.
    connect(closedCard_, &QPushButton::clicked, this, [this] {
        typeChosen_ = true;
        fillsChosen_ = false;
        setStep(Step::Type);
    });
    connect(fillsCard_, &QPushButton::clicked, this, [this] {
        typeChosen_ = true;
        fillsChosen_ = true;
        setStep(Step::Type);
    });
    cards->addWidget(closedCard_, 1);
    cards->addWidget(fillsCard_, 1);
    layout->addLayout(cards);
    fillsNote_ = wrapped(QStringLiteral("Execution/fill grouping is more complex: fills are grouped into one "
                                        "trade per account and contract, from flat to flat, and positions "
                                        "still open at the end of the file are not imported. For best results, "
                                        "export closed trade history if your broker provides it, then choose "
                                        "Closed Trades / Trade History above."),
                         QString(), "importFillsNote");
    ui::setStyleRole(fillsNote_, "tone", QStringLiteral("warning"));
    layout->addWidget(fillsNote_);
    layout->addStretch(1);
    auto* back = actionButton(ui::makeButton(QStringLiteral("Back"), QStringLiteral("ghost")), "importTypeBack", this,
                              [this] { setStep(Step::Upload); });
    // useMappingKind must run before setStep, because entering the mapping step draws the choices
    // from mapping_.
    typeContinue_ = actionButton(new ui::PrimaryButton(QStringLiteral("Continue")), "importTypeContinue", this, [this] {
        if (typeChosen_) {
            setNotice({});
            useMappingKind();
            setStep(Step::Map);
        }
    });
    layout->addLayout(footRow({back}, {typeContinue_}));
    return page;
}

// Creates one row of controls for every entry of importFields(), whatever the kind of file.
// renderMap later hides the rows that fills do not use and supplies the columns, marks and
// samples.
QWidget* ImportWizard::buildMap()
{
    QWidget* page = nullptr;
    QVBoxLayout* layout = stepPage(page);
    layout->addWidget(wrapped(QStringLiteral("Match each Quellmark field to a column from your file. Optional "
                                             "fields can be left as \"Not imported\"."),
                              QStringLiteral("muted")));

    // A known layout fills in everything below at once.
    presetChoice_ = new QComboBox;
    presetChoice_->setObjectName(QStringLiteral("importPresetChoice"));
    // Stays at index 0 without a key; choosePreset and renderMap both read index 0 as no layout.
    presetChoice_->addItem(QStringLiteral("None \u2014 map the columns by hand"));
    for (const ImportPreset& preset : importPresets()) {
        presetChoice_->addItem(qstr(presetListLabel(preset)), qstr(preset.key));
    }
    // `activated` is sent for a choice made by the user and not for setCurrentIndex, so renderMap
    // can select the current layout without starting another read of the text.
    connect(presetChoice_, &QComboBox::activated, this, [this](int index) { choosePreset(index); });
    layout->addWidget(new ui::LabelledField(QStringLiteral("Known export layout"), presetChoice_));

    // How the file writes its dates, and where its header is.
    auto* options = new QHBoxLayout;
    options->setSpacing(12);
    dateOrder_ = new QComboBox;
    dateOrder_->setObjectName(QStringLiteral("importDateOrder"));
    dateOrder_->addItem(QStringLiteral("Month first (MM/DD/YYYY)"));
    dateOrder_->addItem(QStringLiteral("Day first (DD/MM/YYYY)"));
    // Unlike `activated`, this signal also fires when the index is set by code, which is why reset
    // and readTable block it while they set the order.
    connect(dateOrder_, &QComboBox::currentIndexChanged, this, [this] { refreshDateNote(); });
    zone_ = new QComboBox;
    zone_->setObjectName(QStringLiteral("importZone"));
    zone_->setEditable(true);
    // Text typed by the user stays in the edit field and is not added to the list; fileZone reads
    // it from there.
    zone_->setInsertPolicy(QComboBox::NoInsert);
    headerRow_ = new QSpinBox;
    headerRow_->setObjectName(QStringLiteral("importHeaderRow"));
    // Counted from 1, as a user counts the lines of a file. The first row is also the only setting
    // at which a known layout is looked for.
    headerRow_->setRange(1, 50);
    // A new header row means reading the text again from the start, since headers, rows and
    // mapping all depend on it. Code that sets the value blocks this signal so that it does not
    // start a job.
    connect(headerRow_, &QSpinBox::valueChanged, this, [this] { readTable(); });
    options->addWidget(new ui::LabelledField(QStringLiteral("Date order"), dateOrder_), 1);
    options->addWidget(new ui::LabelledField(QStringLiteral("Times in the file are in"), zone_), 1);
    options->addWidget(new ui::LabelledField(QStringLiteral("Header row"), headerRow_));
    layout->addLayout(options);
    dateNote_ = wrapped({}, QString(), "importDateNote");
    ui::setStyleRole(dateNote_, "tone", QStringLiteral("warning"));
    layout->addWidget(dateNote_);

    auto* grid = new QWidget;
    grid->setObjectName(QStringLiteral("importMapTable"));
    mapGrid_ = new QGridLayout(grid);
    mapGrid_->setContentsMargins(0, 0, 0, 0);
    mapGrid_->setHorizontalSpacing(14);
    mapGrid_->setVerticalSpacing(6);
    mapGrid_->addWidget(ui::makeCaption(QStringLiteral("Quellmark Field")), 0, 0);
    mapGrid_->addWidget(ui::makeCaption(QStringLiteral("Source Column")), 0, 1);
    mapGrid_->addWidget(ui::makeCaption(QStringLiteral("Sample Value")), 0, 2);
    // Row 0 holds the three captions.
    int gridRow = 1;
    // The vectors filled in this loop run in step with importFields(): renderMap uses one index
    // for the field and for its name, mark, choice, sample and row. Leaving a field out of one
    // vector would shift all that follow.
    for (const ImportFieldInfo& info : importFields()) {
        auto* nameCell = new QWidget;
        auto* name = new QHBoxLayout(nameCell);
        name->setContentsMargins(0, 0, 0, 0);
        name->setSpacing(6);
        QLabel* fieldName = ui::makeLabel(qstr(info.label), QStringLiteral("value"));
        name->addWidget(fieldName);
        QLabel* mark = ui::makeLabel({}, QStringLiteral("faint"));
        name->addWidget(mark);
        name->addStretch(1);
        mapGrid_->addWidget(nameCell, gridRow, 0);
        fieldNames_.push_back(fieldName);
        fieldMarks_.push_back(mark);
        auto* choice = new QComboBox;
        choice->setObjectName(QStringLiteral("importMap_") + qstr(info.key));
        choice->setMinimumWidth(180);
        const ImportField field = info.field;
        connect(choice, &QComboBox::activated, this, [this, field, choice](int index) {
            // The item's data is the column number, or -1 for "Not imported". The item's index
            // would be one too high, because "Not imported" comes first.
            const int column = choice->itemData(index).toInt();
            if (column < 0) {
                mapping_[field].reset();
            } else {
                mapping_[field] = static_cast<std::size_t>(column);
            }
            // Redraws the whole step, as a new mapping changes the sample and, for a date column,
            // what is known about the date order.
            renderMap();
        });
        mapGrid_->addWidget(choice, gridRow, 1);
        QLabel* sample = ui::makeLabel({}, QStringLiteral("soft"));
        sample->setObjectName(QStringLiteral("importSample_") + qstr(info.key));
        sample->setMinimumWidth(120);
        mapGrid_->addWidget(sample, gridRow, 2);
        columnChoices_.push_back(choice);
        samples_.push_back(sample);
        fieldRowWidgets_.push_back(nameCell);
        ++gridRow;
    }
    mapGrid_->setColumnStretch(2, 1);
    layout->addWidget(grid);

    auto* back = actionButton(ui::makeButton(QStringLiteral("Back"), QStringLiteral("ghost")), "importMapBack", this,
                              [this] {
                                  setNotice({});
                                  setStep(Step::Type);
                              });
    previewButton_ = actionButton(new ui::PrimaryButton(QStringLiteral("Preview Import")), "importPreview", this,
                                  [this] { previewImport(); });
    layout->addLayout(footRow({back}, {previewButton_}));
    return page;
}

// Creates the result page empty; renderPreview fills it from rows_, counts_ and grouped_ after a
// check.
QWidget* ImportWizard::buildPreview()
{
    QWidget* page = nullptr;
    QVBoxLayout* layout = stepPage(page);
    layout->addLayout(tileRow({{&willImportTile_, QStringLiteral("Will Import"), "importTileWillImport"},
                               {&duplicatesTile_, QStringLiteral("Duplicates"), "importTileDuplicates"},
                               {&errorsTile_, QStringLiteral("Errors"), "importTileErrors"},
                               {&warningsTile_, QStringLiteral("Warnings"), "importTileWarnings"}}));
    showingLine_ = wrapped({}, QStringLiteral("muted"), "importShowing");
    layout->addWidget(showingLine_);
    fillsLine_ = wrapped({}, QStringLiteral("soft"), "importFillsLine");
    layout->addWidget(fillsLine_);

    table_view_ = new QTableWidget;
    table_view_->setObjectName(QStringLiteral("importPreviewTable"));
    // renderPreview writes 11 cells per row in the order of these labels, and both it and
    // fitPreviewColumns refer to columns by number. A column added or moved here has to be changed
    // in those two methods as well.
    table_view_->setColumnCount(11);
    table_view_->setHorizontalHeaderLabels({QStringLiteral("#"), QStringLiteral("Symbol"), QStringLiteral("Dir"),
                                            QStringLiteral("Entry"), QStringLiteral("Exit"), QStringLiteral("Size"),
                                            QStringLiteral("Opened"), QStringLiteral("Closed"), QStringLiteral("P&L"),
                                            QStringLiteral("Status"), QStringLiteral("Notes")});
    table_view_->verticalHeader()->hide();
    table_view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_view_->setSelectionMode(QAbstractItemView::NoSelection);
    table_view_->setFocusPolicy(Qt::NoFocus);
    table_view_->setShowGrid(false);
    table_view_->setWordWrap(false);
    table_view_->setTextElideMode(Qt::ElideRight);
    table_view_->setStyleSheet(tradeTableStyleSheet());
    table_view_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    table_view_->horizontalHeader()->setHighlightSections(false);
    // The columns are fitted to the table's width whenever it or the rows change (fitPreviewColumns),
    // so the table never scrolls sideways.
    table_view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table_view_->horizontalHeader()->setStretchLastSection(false);
    table_view_->horizontalHeader()->setMinimumSectionSize(8);
    // With fixed sections the header neither stretches columns nor lets the user drag them, so the
    // widths set by fitPreviewColumns stay.
    table_view_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The viewport is watched rather than the table, because its width is what the columns must
    // fill; it also changes when the vertical scroll bar appears.
    table_view_->viewport()->installEventFilter(this);
    layout->addWidget(table_view_);
    layout->addWidget(wrapped(QStringLiteral("* P&L estimated from entry, exit, and quantity \u2014 the broker's "
                                             "stated P&L was not provided or not mapped."),
                              QStringLiteral("faint")));

    auto* backup = ui::makeSurface(QStringLiteral("panel"));
    auto* backupLayout = new QHBoxLayout(backup);
    backupLayout->setContentsMargins(14, 10, 14, 10);
    backupLayout->addWidget(
        wrapped(QStringLiteral("Recommended: export a backup before large imports."), QStringLiteral("soft")), 1);
    backupLayout->addWidget(actionButton(ui::makeButton(QStringLiteral("Download Backup First"), QStringLiteral("secondary")),
                                         "importDownloadBackup", this, [this] {
                                             // The action is optional; without it the button does
                                             // nothing.
                                             if (actions_.downloadBackup) {
                                                 actions_.downloadBackup();
                                             }
                                         }));
    layout->addWidget(backup);

    // Going back keeps table_ and mapping_, so the columns are still as the user set them. The
    // rows are checked afresh at the next preview.
    auto* back = actionButton(ui::makeButton(QStringLiteral("Back to Mapping"), QStringLiteral("ghost")),
                              "importBackToMapping", this, [this] { setStep(Step::Map); });
    importButton_ = actionButton(new ui::PrimaryButton(QStringLiteral("Import Valid Trades")), "importValid", this,
                                 [this] { importValid(); });
    layout->addLayout(footRow({back}, {ui::makeLabel(QStringLiteral("This will add valid imported trades to your "
                                                                    "local journal."),
                                                     QStringLiteral("faint")),
                                       importButton_}));
    layout->addStretch(1);
    return page;
}

// The tiles and the line are filled by renderDone, which also tells a failed save from a
// successful one.
QWidget* ImportWizard::buildDone()
{
    QWidget* page = nullptr;
    QVBoxLayout* layout = stepPage(page, 12);
    layout->addWidget(ui::makeLabel(QStringLiteral("Import complete"), QStringLiteral("heading")));
    doneLine_ = wrapped({}, QStringLiteral("soft"), "importDoneLine");
    layout->addWidget(doneLine_);
    layout->addLayout(tileRow({{&importedTile_, QStringLiteral("Imported"), "importTileImported"},
                               {&duplicatesSkippedTile_, QStringLiteral("Duplicates Skipped"), "importTileDuplicatesSkipped"},
                               {&errorsSkippedTile_, QStringLiteral("Errors Skipped"), "importTileErrorsSkipped"},
                               {&doneWarningsTile_, QStringLiteral("Warnings"), "importTileDoneWarnings"}}));
    auto* more = actionButton(ui::makeButton(QStringLiteral("Import More"), QStringLiteral("secondary")), "importMore",
                              this, [this] {
                                  // open assigns props_ from its argument, so it gets a copy and
                                  // not a reference to the member it is about to overwrite.
                                  const ImportWizardProps props = props_;
                                  open(props);
                              });
    auto* done = actionButton(new ui::PrimaryButton(QStringLiteral("Done")), "importDone", this, [this] { close(); });
    layout->addLayout(footRow({}, {more, done}));
    layout->addStretch(1);
    return page;
}

// ---- State -----------------------------------------------------------------------------------

void ImportWizard::open(const ImportWizardProps& props)
{
    props_ = props;
    reset();
    accountLine_->setText(QStringLiteral("Importing into: ") + qstr(props_.accountName));
    const QString tradingZone = qstr(resolveTradingZone(props_.tradingTimezone));
    zone_->clear();
    // This entry carries empty data, which fileZone takes to mean the trading zone from the props.
    // The other entries carry their own name.
    zone_->addItem(QStringLiteral("Trading time zone (") + tradingZone + QStringLiteral(")"), QString());
    for (const char* zone : kZones) {
        zone_->addItem(QString::fromLatin1(zone), QString::fromLatin1(zone));
    }
    zone_->setCurrentIndex(0);
    showLayer();
    paste_->setFocus();
}

// Keeps the step and everything entered so far. The account's trades, the assumptions and the
// trading zone are read from props_ when a preview starts, so a later preview works with the new
// values.
void ImportWizard::setProps(const ImportWizardProps& props)
{
    props_ = props;
    accountLine_->setText(QStringLiteral("Importing into: ") + qstr(props_.accountName));
}

// Clears everything before hiding, so the text and rows of an abandoned import are not kept in
// memory until the next opening.
void ImportWizard::close()
{
    stopJob();
    reset();
    hide();
}

// Puts every input and result back to its starting state and ends on the first step. It needs all
// the widgets, so it can run only after the pages are built.
void ImportWizard::reset()
{
    // First, so that no earlier job can deliver its table or rows into the fields cleared below.
    stopJob();
    text_.clear();
    fileName_.reset();
    fillsChosen_ = false;
    fillsMapping_ = false;
    grouped_ = FillGrouping{};
    typeChosen_ = false;
    preset_ = nullptr;
    presetByHand_ = false;
    handPreset_ = nullptr;
    table_ = ImportTable{};
    mapping_ = ColumnMapping{};
    dateEvidence_ = DateOrderEvidence::NoNumericDates;
    rows_.clear();
    counts_ = {};
    summary_ = {};
    importFailed_ = false;
    // Clearing the box sends textChanged, which would otherwise run processText in the middle of
    // the reset.
    fillingPaste_ = true;
    paste_->clear();
    fillingPaste_ = false;
    // A change back to 1 would otherwise call readTable through the spin box's signal.
    headerRow_->blockSignals(true);
    headerRow_->setValue(1);
    headerRow_->blockSignals(false);
    dateOrder_->blockSignals(true);
    dateOrder_->setCurrentIndex(0);
    dateOrder_->blockSignals(false);
    setNotice({});
    setStep(Step::Upload);
}

// isVisibleTo asks whether the box would show if the wizard did, so the notice is also reported
// while the wizard itself is hidden. A box that was hidden for lack of text gives an empty string.
QString ImportWizard::notice() const
{
    return noticeBox_->isVisibleTo(this) ? noticeText_->text() : QString();
}

// An empty text hides the box, which is how callers clear an earlier message.
void ImportWizard::setNotice(const QString& notice)
{
    noticeText_->setText(notice);
    noticeBox_->setVisible(!notice.isEmpty());
}

// The one place that changes step_. Calling it with the current step is allowed and serves to
// redraw it, as the type cards do.
void ImportWizard::setStep(Step step)
{
    step_ = step;
    for (std::size_t i = 0; i < stepPages_.size(); ++i) {
        // Exactly one page matches the index; the others are hidden, which lets the card shrink to
        // the height of the current step.
        stepPages_[i]->setVisible(i == static_cast<std::size_t>(step));
    }
    const bool done = step == Step::Done;
    stepBar_->setVisible(!done);
    localLine_->setVisible(!done);
    renderStepBar();
    switch (step) {
    case Step::Upload:
        renderUpload();
        break;
    case Step::Type:
        // Neither card is checked until a choice has been made by a click or by a recognised
        // layout, so the default value of fillsChosen_ does not look like an answer.
        closedCard_->setChecked(typeChosen_ && !fillsChosen_);
        fillsCard_->setChecked(typeChosen_ && fillsChosen_);
        fillsNote_->setVisible(typeChosen_ && fillsChosen_);
        typeContinue_->setEnabled(typeChosen_);
        break;
    case Step::Map:
        renderMap();
        break;
    case Step::Preview:
        renderPreview();
        break;
    case Step::Done:
        renderDone();
        break;
    }
}

// Steps before the current one get a tick, and the rest keep their number. On the mapping step,
// index 2, the discs read tick, tick, 3, 4, with the third as current and the fourth as later.
void ImportWizard::renderStepBar()
{
    const int current = static_cast<int>(step_);
    for (int i = 0; i < 4; ++i) {
        const QString state = i < current ? QStringLiteral("done") : i == current ? QStringLiteral("current")
                                                                                 : QStringLiteral("later");
        stepDiscs_[static_cast<std::size_t>(i)]->setText(i < current ? QStringLiteral("\u2713") : QString::number(i + 1));
        ui::setStyleRole(stepDiscs_[static_cast<std::size_t>(i)], "step", state);
        ui::setStyleRole(stepNames_[static_cast<std::size_t>(i)], "step", state);
    }
}

// Shows the outcome of the last read. It is called when a read ends, when the text becomes blank
// and when the step is entered, so it must cope with an empty table_ and no file name.
void ImportWizard::renderUpload()
{
    loadedLine_->setText(fileName_ ? QStringLiteral("Loaded: ") + qstr(*fileName_) : QString());
    loadedLine_->setVisible(fileName_.has_value());
    const bool parsed = table_.status == ImportTextStatus::Ok;
    detectedLine_->setVisible(parsed);
    if (parsed) {
        detectedLine_->setText(qstr(detectedTableText(table_.headers.size(), table_.rows.size(), table_.delimiter)));
    }
    // Only a layout that was recognised is announced here. One the user picked on the mapping step
    // is already known to them.
    presetLine_->setVisible(parsed && preset_ && !presetByHand_);
    if (preset_) {
        presetLine_->setText(QStringLiteral("Recognised: ") + qstr(presetListLabel(*preset_)) +
                             QStringLiteral(". Its columns, dates and kind are filled in; change them on the "
                                            "mapping step."));
    }
}

// Redraws the mapping step from mapping_, table_, preset_ and fillsChosen_; the controls hold no
// state of their own here, apart from date order, zone and header row. It must run after any
// change to the mapping or to the table.
void ImportWizard::renderMap()
{
    // Stays 0, the entry for no layout, when preset_ is null or its key is not in the list.
    int presetIndex = 0;
    for (int i = 1; i < presetChoice_->count(); ++i) {
        if (preset_ && presetChoice_->itemData(i).toString() == qstr(preset_->key)) {
            presetIndex = i;
        }
    }
    presetChoice_->setCurrentIndex(presetIndex);
    for (std::size_t i = 0; i < importFields().size(); ++i) {
        const ImportFieldInfo& info = importFields()[i];
        QComboBox* choice = columnChoices_[i];
        const FillFieldUse use = fillFieldUse(info.field);
        // Closed trades show every field; fills show only those that fillFieldUse marks as used. A
        // hidden field keeps its entry in mapping_.
        const bool shown = !fillsChosen_ || use.used;
        fieldRowWidgets_[i]->setVisible(shown);
        choice->setVisible(shown);
        samples_[i]->setVisible(shown);
        // A field can go by another name for fills. An empty label in `use` means that the usual
        // one applies.
        fieldNames_[i]->setText(fillsChosen_ && !use.label.empty() ? qstr(use.label) : qstr(info.label));
        const bool required = fillsChosen_ ? use.required : info.required;
        const bool recommended = !fillsChosen_ && info.recommended;
        fieldMarks_[i]->setText(required ? QStringLiteral("Required")
                                : recommended ? QStringLiteral("Recommended")
                                              : QString());
        ui::setStyleRole(fieldMarks_[i], "tone", required ? QStringLiteral("negative") : QStringLiteral("positive"));
        choice->blockSignals(true);
        choice->clear();
        choice->addItem(QStringLiteral("Not imported"), -1);
        for (std::size_t column = 0; column < table_.headers.size(); ++column) {
            choice->addItem(qstr(importColumnLabel(table_.headers, column)), static_cast<int>(column));
        }
        const std::optional<std::size_t>& mapped = mapping_[info.field];
        // Index 0 is "Not imported", so column 3 is item 4. A mapped column beyond the present
        // headers is shown as "Not imported" instead of selecting an item that does not exist.
        choice->setCurrentIndex(mapped && *mapped < table_.headers.size() ? static_cast<int>(*mapped) + 1 : 0);
        choice->blockSignals(false);
        QString sample;
        // The sample comes from the first data row, which may be shorter than the header row,
        // hence the check on its own size.
        if (mapped && !table_.rows.empty() && *mapped < table_.rows.front().size()) {
            sample = qstr(table_.rows.front()[*mapped]).trimmed();
        }
        // A mapped column whose first value is missing or blank shows the dash, while an unmapped
        // field shows nothing.
        samples_[i]->setText(sample.isEmpty() && mapped ? kDash : sample);
    }
    refreshDateNote();
}

// Maps the columns again only if the kind differs from the one mapping_ was made for. Going back
// and continuing with the same kind therefore keeps columns that the user changed by hand, whereas
// a change of kind replaces them with an automatic mapping.
void ImportWizard::useMappingKind()
{
    if (fillsMapping_ != fillsChosen_ && !table_.headers.empty()) {
        mapping_ = fillsChosen_ ? autoMapFillColumns(table_.headers) : autoMapColumns(table_.headers);
        fillsMapping_ = fillsChosen_;
    }
}

// From here on the user's choice stands in place of recognition, also when it is "None":
// presetByHand_ is true with a null handPreset_, so readTable reads the text without a layout.
// processText lifts this for a new text.
void ImportWizard::choosePreset(int index)
{
    presetByHand_ = true;
    handPreset_ = index > 0 ? findImportPreset(presetChoice_->itemData(index).toString().toStdString()) : nullptr;
    // The text has to be read again, because a layout can change how the table is read and not
    // only how it is mapped.
    readTable();
}

// An empty zone stands for the trading zone at index 0. A name that is not in the list is added at
// the end and selected, so a layout may name a zone beyond the usual ones.
void ImportWizard::selectZone(std::string_view zone)
{
    if (zone.empty()) {
        zone_->setCurrentIndex(0);
        return;
    }
    const int found = zone_->findData(qstr(zone));
    if (found >= 0) {
        zone_->setCurrentIndex(found);
    } else {
        zone_->addItem(qstr(zone), qstr(zone));
        zone_->setCurrentIndex(zone_->count() - 1);
    }
}

// Depends on the mapped date columns and on the chosen order, so it runs after a change to either.
// The evidence is taken from the rows again each time, because mapping another date column can
// alter it.
void ImportWizard::refreshDateNote()
{
    dateEvidence_ = detectDateOrder(table_.rows, importDateColumns(mapping_));
    const std::string note = dateOrderNotice(dateEvidence_, dateOrder());
    dateNote_->setText(qstr(note));
    dateNote_->setVisible(!note.empty());
}

DateOrder ImportWizard::dateOrder() const
{
    return dateOrder_->currentIndex() == 1 ? DateOrder::DayFirst : DateOrder::MonthFirst;
}

// Gives the zone name to use, or whatever was typed, without checking it; previewImport rejects
// unknown names.
std::string ImportWizard::fileZone() const
{
    const int index = zone_->currentIndex();
    const QString typed = zone_->currentText().trimmed();
    // In an editable box the index can stay on an entry while other text is typed over it. The
    // entry's data therefore counts only while the text still matches. With "Europe/Paris" typed
    // over the first entry, the index may still be 0, but the typed name is used.
    if (index >= 0 && zone_->itemText(index) == typed) {
        const QString data = zone_->itemData(index).toString();
        return data.isEmpty() ? resolveTradingZone(props_.tradingTimezone) : data.toStdString();
    }
    return typed.toStdString();
}

// Draws the result of the last check. The tiles count all rows, while the table holds at most
// kImportPreviewRows of them.
void ImportWizard::renderPreview()
{
    const ImportCounts& c = counts_;
    willImportTile_->setValue(QString::number(c.willImport), ui::Tone::Positive);
    duplicatesTile_->setValue(QString::number(c.duplicates));
    errorsTile_->setValue(QString::number(c.errors), c.errors > 0 ? ui::Tone::Negative : ui::Tone::Neutral);
    warningsTile_->setValue(QString::number(c.warnings), c.warnings > 0 ? ui::Tone::Warning : ui::Tone::Neutral);
    const std::size_t shown = std::min(rows_.size(), kImportPreviewRows);
    showingLine_->setText(qstr(previewShowingText(shown, rows_.size())));
    importButton_->setEnabled(c.willImport > 0);
    fillsLine_->setVisible(fillsChosen_);
    if (fillsChosen_) {
        fillsLine_->setText(qstr(fillGroupingText(grouped_)));
    }

    table_view_->setRowCount(static_cast<int>(shown));
    const QColor emerald = ui::themed(ui::colour::emerald400, true);
    const QColor red = ui::themed(ui::colour::red400, true);
    const QColor dim = ui::themed(ui::colour::zinc600, true);
    for (std::size_t i = 0; i < shown; ++i) {
        const ImportRow& row = rows_[i];
        // Duplicates and rows with errors are dimmed in every cell, which takes precedence over
        // the colours for direction and profit.
        const bool skipped = row.isDuplicate || !row.errors.empty();
        QString pnl = row.pnl ? ui::money(row.pnl) : kDash;
        // The asterisk refers to the footnote under the table about estimated P&L.
        if (row.pnl && row.pnlEstimated) {
            pnl += QStringLiteral(" *");
        }
        // The order must match the header labels. For fills, grouped_.fills runs in step with
        // rows_, so a trade put together from three fills reads like "7 (3 fills)". The size check
        // covers a row that has no entry there.
        const QString cells[] = {
            fillsChosen_ && i < grouped_.fills.size() && !grouped_.fills[i].empty()
                ? QString::number(row.rowNumber) + QStringLiteral(" (") +
                      QString::number(grouped_.fills[i].size()) +
                      (grouped_.fills[i].size() == 1 ? QStringLiteral(" fill)") : QStringLiteral(" fills)"))
                : QString::number(row.rowNumber),
            row.symbol.empty() ? kDash : qstr(row.symbol),
            row.direction ? qstr(toString(*row.direction)) : kDash,
            number(row.entry),
            number(row.exit),
            number(row.quantity),
            row.openIso ? qstr(dateTime(*row.openIso)) : kDash,
            row.closeIso ? qstr(dateTime(*row.closeIso)) : kDash,
            pnl,
            qstr(importRowStatus(row)),
            qstr(importRowNote(row)),
        };
        for (int column = 0; column < 11; ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            if (skipped) {
                item->setForeground(dim);
            } else if (column == 2 && row.direction) {
                item->setForeground(*row.direction == Direction::Long ? emerald : red);
            } else if (column == 8 && row.pnl) {
                // A result of exactly zero takes the colour of a gain.
                item->setForeground(*row.pnl >= 0 ? emerald : red);
            }
            // These are the columns that fitPreviewColumns may cut short, so their full text is
            // kept in a tooltip.
            if (column == 6 || column == 7 || column == 10) {
                item->setToolTip(cells[column]);
            }
            table_view_->setItem(static_cast<int>(i), column, item);
        }
    }
    // As tall as its rows, at most six (the rest scroll), so the buttons below stay in view.
    const int visibleRows = std::clamp(static_cast<int>(shown), 1, 6);
    table_view_->setFixedHeight(table_view_->horizontalHeader()->sizeHint().height() +
                                visibleRows * table_view_->verticalHeader()->defaultSectionSize() +
                                2 * table_view_->frameWidth());
    // The new texts change the size hints, so the widths are worked out again even though the
    // table itself may not have been resized.
    fitPreviewColumns();
}

// The figures as wide as their text; the dates and the notes share the rest, elided when narrow with
// their whole text in the tooltip. In a table too narrow
// even for the figures, every column gives way in proportion.
void ImportWizard::fitPreviewColumns()
{
    QHeaderView* header = table_view_->horizontalHeader();
    const int count = header->count();
    const int available = table_view_->viewport()->width();
    // Before the table has been laid out there is no width to share. The resize that follows calls
    // this method again.
    if (count == 0 || available <= 0) {
        return;
    }
    const auto elastic = [](int column) { return column == 6 || column == 7 || column == 10; };
    constexpr int kElasticMinimum = 48;
    std::vector<int> width(static_cast<std::size_t>(count));
    int fixed = 0;
    const QAbstractItemView* view = table_view_; // its column size hint is public there
    for (int column = 0; column < count; ++column) {
        // The wider of the heading and the cells, so that neither is cut while there is room.
        const int wanted = std::max(header->sectionSizeHint(column), view->sizeHintForColumn(column));
        width[static_cast<std::size_t>(column)] = wanted;
        fixed += elastic(column) ? 0 : wanted;
    }
    // With 900 pixels and figures that need 500, 400 are left. Each date may then take up to 164,
    // which is (400 - 72) / 2. If both need 130, the notes get the remaining 140.
    int rest = available - fixed;
    if (rest < 3 * kElasticMinimum) {
        // With 400 pixels and figures that need 500, nothing would be left, so 3 * 48 = 144 are
        // set aside and the figures are scaled by 256 / 500. Below 144 pixels the scale is 0. The
        // max with 1 avoids a division by zero.
        const double scale = std::max(0, available - 3 * kElasticMinimum) / static_cast<double>(std::max(1, fixed));
        rest = available;
        for (int column = 0; column < count; ++column) {
            if (!elastic(column)) {
                int& w = width[static_cast<std::size_t>(column)];
                w = static_cast<int>(w * scale);
                // Subtracts the rounded widths, so pixels lost to rounding go to the dates and
                // notes and the total still equals the available width.
                rest -= w;
            }
        }
    }
    // The dates before the notes (whose whole text is in their tooltip), the notes kept readable.
    constexpr int kNotesMinimum = 72;
    int& opened = width[6];
    int& closed = width[7];
    // From 216 pixels up, this keeps at least 72 for the notes. Below that the first term is
    // larger, and the dates are limited to a third each, which leaves about a third for the notes.
    const int dateRoom = std::max(rest / 3, (rest - kNotesMinimum) / 2);
    opened = std::min(opened, dateRoom);
    closed = std::min(closed, dateRoom);
    // The notes take whatever the dates do not need, so the columns together fill the viewport.
    width[10] = std::max(0, rest - opened - closed);
    for (int column = 0; column < count; ++column) {
        header->resizeSection(column, width[static_cast<std::size_t>(column)]);
    }
}

// Only reacts to the resize and does not consume it: the event still goes to CardLayer, and the
// viewport handles it as usual.
bool ImportWizard::eventFilter(QObject* watched, QEvent* event)
{
    if (table_view_ && watched == table_view_->viewport() && event->type() == QEvent::Resize) {
        fitPreviewColumns();
    }
    return CardLayer::eventFilter(watched, event);
}

// The figures come from summary_, in which importValid has replaced the expected number of imports
// by the number really created.
void ImportWizard::renderDone()
{
    doneLine_->setText(importFailed_
                           ? QStringLiteral("Nothing was imported: the journal could not be saved, so it is "
                                            "unchanged. Try again, or download a backup first.")
                           : QStringLiteral("Valid trades were added to your local journal."));
    importedTile_->setValue(QString::number(summary_.willImport), ui::Tone::Positive);
    duplicatesSkippedTile_->setValue(QString::number(summary_.duplicates));
    errorsSkippedTile_->setValue(QString::number(summary_.errors));
    doneWarningsTile_->setValue(QString::number(summary_.warnings));
}

// ---- Actions ---------------------------------------------------------------------------------

void ImportWizard::chooseFile()
{
    std::optional<ChosenFile> file = services_.desktop.chooseFile({".csv", ".tsv", ".txt"});
    if (!file) {
        return;
    }
    const std::size_t dot = file->name.rfind('.');
    std::string extension = dot == std::string::npos ? std::string() : file->name.substr(dot + 1);
    // Makes the comparison ignore case, so "Trades.XLSX" counts as xlsx. The unsigned char
    // parameter matters: std::tolower is undefined for negative values, which bytes of non-ASCII
    // names can have as plain char.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Tested before `unreadable`, so a spreadsheet gets the advice to save it as CSV rather than
    // the general reading error.
    if (extension == "xlsx" || extension == "xls") {
        setNotice(QStringLiteral("Excel files aren't supported yet. For Excel files, export or save as CSV first, "
                                 "then upload the CSV."));
        return;
    }
    if (file->unreadable) {
        setNotice(QStringLiteral("Could not read this file. Try exporting again or paste the data instead."));
        return;
    }
    processText(file->text(), file->name);
}

// Entry point for both sources: a file passes its name, the paste box passes nullopt. It replaces
// the current text, drops what was set for the previous one and starts a read.
void ImportWizard::processText(std::string text, std::optional<std::string> fileName)
{
    static constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    // Left in place, the mark would become part of the first header's name, and that column could
    // fail to match.
    if (std::string_view(text).starts_with(kByteOrderMark)) {
        text.erase(0, kByteOrderMark.size());
    }
    const bool fromFile = fileName.has_value();
    text_ = std::move(text);
    fileName_ = std::move(fileName);
    if (fromFile) {
        // The box shows the current text; a very large file is not copied into it.
        fillingPaste_ = true;
        // Text over 200,000 bytes leaves the box empty, but text_ still holds all of it, and that
        // is what gets read. The flag keeps the box's signal from treating this as a paste.
        paste_->setPlainText(text_.size() <= 200000 ? qstr(text_) : QString());
        fillingPaste_ = false;
    }
    // The header row belongs to the previous text. Its signal is blocked because readTable is
    // called once below anyway.
    headerRow_->blockSignals(true);
    headerRow_->setValue(1);
    headerRow_->blockSignals(false);
    // A new text is recognised afresh.
    presetByHand_ = false;
    handPreset_ = nullptr;
    // Blank text ends here without a job. A running one is stopped first, or its result would
    // bring back the table of the text just removed. Only a file gets a message, as an emptied box
    // needs no explanation.
    if (text_.find_first_not_of(" \t\r\n") == std::string::npos) {
        stopJob();
        table_ = ImportTable{};
        mapping_ = ColumnMapping{};
        rows_.clear();
        setNotice(fromFile ? QStringLiteral("This file appears to be empty.") : QString());
        renderUpload();
        return;
    }
    readTable();
}

// Reads the text into headers and rows on the worker, from the chosen header row.
void ImportWizard::readTable()
{
    if (text_.empty()) {
        return;
    }
    // The worker gets its own copy of the text and of the settings below, because the members may
    // change on the interface thread while it runs. The table and the layout come back through
    // shared pointers that both closures hold.
    auto text = std::make_shared<const std::string>(text_);
    auto table = std::make_shared<ImportTable>();
    auto preset = std::make_shared<const ImportPreset*>(nullptr);
    const std::size_t headerRow = static_cast<std::size_t>(headerRow_->value());
    const bool byHand = presetByHand_;
    const ImportPreset* chosen = handPreset_;
    startJob(
        [text, table, preset, headerRow, byHand, chosen](std::atomic<bool>&, const std::function<void(int)>&) {
            // A known layout, chosen or recognised from the header row (as import-check does it).
            *preset = byHand ? chosen : headerRow == 1 ? recognizeImportPreset(*text) : nullptr;
            *table = *preset ? readPresetTable(*text, **preset) : readImportTable(*text, headerRow);
        },
        [this, table, preset] {
            table_ = std::move(*table);
            preset_ = *preset;
            // The checked rows belong to the table being replaced.
            rows_.clear();
            if (table_.status != ImportTextStatus::Ok) {
                // Where a layout was applied, the last warning from reading with it is more
                // specific than the general message.
                const QString why = preset_ && !table_.warnings.empty()
                                        ? qstr(table_.warnings.back())
                                        : QStringLiteral("Could not find a header row and at least one data row. "
                                                         "Check the file format and try again.");
                // continueFromUpload tests for empty headers, so clearing them is what keeps the
                // user from going on with a table that could not be read.
                table_.headers.clear();
                table_.rows.clear();
                mapping_ = ColumnMapping{};
                setNotice(why);
            } else {
                if (preset_) {
                    // A layout settles the kind, the columns and the zone together. Without one,
                    // the kind chosen earlier is kept and picks the automatic mapping, and the
                    // zone is left as it is.
                    fillsChosen_ = preset_->kind == ImportKind::Fills;
                    typeChosen_ = true;
                    mapping_ = presetMapping(*preset_, table_.headers);
                    selectZone(preset_->zone);
                } else {
                    mapping_ = fillsChosen_ ? autoMapFillColumns(table_.headers) : autoMapColumns(table_.headers);
                }
                // Records the kind this mapping was made for, so that useMappingKind does not
                // replace it later without need.
                fillsMapping_ = fillsChosen_;
                setNotice({});
                dateEvidence_ = detectDateOrder(table_.rows, importDateColumns(mapping_));
                // An order stated by the layout takes precedence over one suggested by the dates
                // in the rows.
                const DateOrder order =
                    preset_ && preset_->order ? *preset_->order : suggestedDateOrder(dateEvidence_);
                dateOrder_->blockSignals(true);
                dateOrder_->setCurrentIndex(order == DateOrder::DayFirst ? 1 : 0);
                dateOrder_->blockSignals(false);
            }
            // A read can also be started from the mapping step, by the header row or the layout
            // choice, and must then redraw that step in place.
            if (step_ == Step::Map) {
                renderMap();
            } else {
                renderUpload();
            }
        });
}

// While a read is running, table_ may still be that of the previous text, so the click is ignored
// until the job has ended.
void ImportWizard::continueFromUpload()
{
    if (busy_) {
        return;
    }
    if (text_.find_first_not_of(" \t\r\n") == std::string::npos || table_.headers.empty()) {
        setNotice(QStringLiteral("Upload a file or paste trade data first."));
        return;
    }
    setNotice({});
    setStep(Step::Type);
}

// Checks the mapping and the zone first and stops with a notice at the first problem, so a job is
// started only with complete settings. The step changes once the result is in.
void ImportWizard::previewImport()
{
    if (busy_) {
        return;
    }
    const std::string missing = fillsChosen_ ? missingFillFieldsText(mapping_) : missingRequiredText(mapping_);
    if (!missing.empty()) {
        setNotice(qstr(missing));
        return;
    }
    const std::string zone = fileZone();
    if (!isImportZone(zone)) {
        setNotice(QStringLiteral("Unknown time zone \"") + qstr(zone) +
                  QStringLiteral("\". Choose one from the list, or type a name such as Europe/Berlin or UTC."));
        return;
    }
    setNotice({});
    // Holds copies of the rows, mapping and rules, so the worker reads nothing from the wizard
    // itself.
    auto request = std::make_shared<ImportCheckRequest>();
    request->rows = table_.rows;
    request->mapping = mapping_;
    request->dates = importRules(table_.headers, mapping_, zone, dateOrder());
    if (preset_) {
        // Applied on top of the general rules, so the order of the two calls matters. The
        // assumptions follow last and come from the props in either case.
        applyPresetRules(request->dates, *preset_, table_.headers, mapping_);
    }
    request->dates.assumptions = props_.assumptions;
    // Without the account's trades no known fingerprints are passed, so no row can be matched
    // against trades already in the journal.
    if (props_.accountTrades) {
        request->knownFingerprints = knownImportFingerprints(*props_.accountTrades);
    }
    auto result = std::make_shared<ImportCheckResult>();
    auto grouped = std::make_shared<FillGrouping>();
    const bool fills = fillsChosen_;
    startJob(
        [request, result, grouped, fills](std::atomic<bool>& stop, const std::function<void(int)>& progress) {
            if (fills) {
                // Grouping gets no progress callback, so the bar stays at this one value until the
                // job ends.
                progress(10);
                *grouped = groupFills(request->rows, request->mapping, request->dates);
                // Moves the rows out but leaves the lists of fills in `grouped`, which
                // renderPreview needs next to them.
                result->rows = std::move(grouped->rows);
                markDuplicateRows(result->rows, request->knownFingerprints);
                // Counted after the duplicates have been marked, so that the counts see the marks.
                result->counts = countImportRows(result->rows);
                return;
            }
            *result = checkImportFile(
                *request,
                [&](std::size_t done, std::size_t total) {
                    // 250 of 1000 rows give 25. No rows at all count as finished, which avoids
                    // dividing by zero.
                    progress(total == 0 ? 100 : static_cast<int>(done * 100 / total));
                    // False tells the check to end early once stopJob has raised the flag.
                    return !stop.load();
                },
                &stop);
        },
        [this, result, grouped] {
            rows_ = std::move(result->rows);
            counts_ = result->counts;
            // For closed trades this is an empty grouping, which also clears one left from an
            // earlier preview of fills.
            grouped_ = std::move(*grouped);
            setStep(Step::Preview);
        });
}

// Does nothing during a job, without importable rows or without the action. It runs on the
// interface thread, so the wizard waits until the action returns.
void ImportWizard::importValid()
{
    if (busy_ || counts_.willImport == 0 || !actions_.importTrades) {
        return;
    }
    // Works from all of rows_, not just the ones the preview table had room for.
    const std::vector<TradeInput> inputs = importTradeInputs(rows_);
    const std::vector<TradePtr> created = actions_.importTrades(inputs);
    summary_ = counts_;
    // Takes the number the action really created. If 12 were expected and none came back, the tile
    // shows 0 and importFailed_ selects the message that nothing was imported.
    summary_.willImport = static_cast<int>(created.size());
    importFailed_ = created.empty();
    setStep(Step::Done);
}

// ---- The worker --------------------------------------------------------------------------------

void ImportWizard::startJob(std::function<void(std::atomic<bool>&, const std::function<void(int)>&)> work,
                            std::function<void()> done)
{
    stopJob();
    // Identifies this job. Calls queued by an earlier one carry an older number and are ignored
    // when they arrive.
    const int generation = ++jobGeneration_;
    // Each job has its own flag, shared with its thread, so starting a new job can never clear the
    // stop request of an old one.
    stop_ = std::make_shared<std::atomic<bool>>(false);
    setBusy(true);
    worker_ = std::thread([this, generation, stop = stop_, work = std::move(work), done = std::move(done)] {
        const auto progress = [this, generation](int percent) {
            // Widgets may be used only on the interface thread, so the percentage is queued to it
            // instead of being set from the worker.
            QMetaObject::invokeMethod(
                this,
                [this, generation, percent] {
                    if (generation == jobGeneration_) {
                        progress_->setRange(0, 100);
                        progress_->setValue(percent);
                    }
                },
                Qt::QueuedConnection);
        };
        work(*stop, progress);
        // A stopped job may have left a partial result, so it ends without delivering one.
        if (stop->load()) {
            return;
        }
        QMetaObject::invokeMethod(
            this,
            [this, generation, done] {
                // The stop may come after the worker has queued this call. The flag no longer
                // helps then, but stopJob has raised the generation, so the outdated result is
                // dropped here.
                if (generation != jobGeneration_) {
                    return;
                }
                if (worker_.joinable()) {
                    // Queuing this call was the last thing the thread did, so the join hardly
                    // waits. It leaves worker_ free to take the next thread.
                    worker_.join();
                }
                // Before `done`, so that the wizard is no longer busy when `done` changes the step
                // or redraws it.
                setBusy(false);
                done();
            },
            Qt::QueuedConnection);
    });
}

// Can be called at any time on the interface thread, also with no job running. It returns only
// when the thread has ended, so `work` that does not look at the flag is waited for to its end.
void ImportWizard::stopJob()
{
    // Makes results and progress already queued by the old job out of date before the thread is
    // joined.
    ++jobGeneration_;
    if (stop_) {
        stop_->store(true);
    }
    if (worker_.joinable()) {
        worker_.join();
    }
    setBusy(false);
}

// Puts the bar back to its busy form, so a new job does not start with the last percentage of the
// one before. "Preview Import" is disabled for the duration, and the methods behind the other main
// buttons test busy_ themselves.
void ImportWizard::setBusy(bool busy)
{
    busy_ = busy;
    progress_->setRange(0, 0);
    progress_->setVisible(busy);
    previewButton_->setEnabled(!busy);
}

void ImportWizard::keyPressEvent(QKeyEvent* event)
{
    // Escape works like the close button on every step: a running job is stopped and everything
    // entered is discarded.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    CardLayer::keyPressEvent(event);
}

} // namespace qm
