#pragma once
// The broker import wizard over the window: upload or paste, import type, column mapping, preview
// and import, done. Reading a text and checking its rows run on a worker thread with a progress
// bar; everything it shows comes from the engine's import functions, and the trades are handed to
// the root's import operation in one piece.

#include "app/screen_api/app_services.h"
#include "app/screen_api/derived_state.h"
#include "app/ui/card_layer.h"
#include "engine/csv_import.h"
#include "engine/import_fills.h"
#include "engine/import_presets.h"
#include "engine/import_preview.h"
#include "engine/trade_input.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class QComboBox;
class QFrame;
class QGridLayout;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace qm {

namespace ui {
class StatTile;
}

struct ImportWizardProps {
    TradeListPtr accountTrades;  // the active account's, for duplicates
    std::string tradingTimezone; // the setting ("AUTO" or a zone name)
    std::string accountName;
    std::vector<InstrumentAssumption> assumptions; // the trader's own symbols
};
struct ImportWizardActions {
    // The root's import operation: the trades it created, none when the commit failed.
    std::function<std::vector<TradePtr>(const std::vector<TradeInput>&)> importTrades;
    std::function<void()> downloadBackup;
};

class ImportWizard : public ui::CardLayer
{
    Q_OBJECT
public:
    enum class Step { Upload, Type, Map, Preview, Done };

    ImportWizard(QWidget* host, ImportWizardActions actions, ScreenServices services);
    ~ImportWizard() override;

    // Opens fresh: every earlier state is discarded.
    void open(const ImportWizardProps& props);
    // New values from the root (after an import, the account's trades include it) without a reset.
    void setProps(const ImportWizardProps& props);
    void close();

    Step step() const { return step_; }
    QString notice() const;
    // Whether a worker is reading or checking.
    bool busy() const { return busy_; }
    // The checked rows of the last preview.
    const std::vector<ImportRow>& rows() const { return rows_; }
    // The known layout the file is read as, or none.
    const ImportPreset* preset() const { return preset_; }
    bool fillsChosen() const { return fillsChosen_; }

    // Processes a text as a paste (no file name) or as the content of a file.
    void processText(std::string text, std::optional<std::string> fileName);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildHeader();
    QWidget* buildUpload();
    QWidget* buildType();
    QWidget* buildMap();
    QWidget* buildPreview();
    QWidget* buildDone();

    void reset();
    void setStep(Step step);
    void setNotice(const QString& notice);
    void renderStepBar();
    void renderUpload();
    void renderMap();
    void renderPreview();
    void fitPreviewColumns();
    void renderDone();

    void chooseFile();
    void readTable();
    void continueFromUpload();
    void previewImport();
    void importValid();
    void refreshDateNote();
    void useMappingKind();
    void choosePreset(int index);
    void selectZone(std::string_view zone);
    std::string fileZone() const;
    DateOrder dateOrder() const;

    // Runs `work` on the worker thread, then `done` back on this one unless a newer job began.
    void startJob(std::function<void(std::atomic<bool>& stop, const std::function<void(int)>& progress)> work,
                  std::function<void()> done);
    void stopJob();
    void setBusy(bool busy);

    ImportWizardActions actions_;
    ScreenServices services_;
    ImportWizardProps props_;
    Step step_ = Step::Upload;

    // The wizard's state.
    std::string text_;
    std::optional<std::string> fileName_;
    bool fillsChosen_ = false;
    bool fillsMapping_ = false; // whether mapping_ was made for a fill file
    FillGrouping grouped_;      // the last preview's grouping, in fills mode
    bool typeChosen_ = false;
    const ImportPreset* preset_ = nullptr; // the layout the table was read as
    bool presetByHand_ = false;           // chosen on the map step (none included), not recognised
    const ImportPreset* handPreset_ = nullptr;
    ImportTable table_;
    ColumnMapping mapping_;
    DateOrderEvidence dateEvidence_ = DateOrderEvidence::NoNumericDates;
    std::vector<ImportRow> rows_;
    ImportCounts counts_;
    ImportCounts summary_;
    bool importFailed_ = false;
    bool fillingPaste_ = false;

    // The worker.
    std::thread worker_;
    std::shared_ptr<std::atomic<bool>> stop_;
    int jobGeneration_ = 0;
    bool busy_ = false;

    // Header and frame.
    QLabel* accountLine_;
    QWidget* stepBar_;
    std::vector<QLabel*> stepDiscs_;
    std::vector<QLabel*> stepNames_;
    QLabel* localLine_;
    QFrame* noticeBox_;
    QLabel* noticeText_;
    QProgressBar* progress_;
    QWidget* pages_;
    std::vector<QWidget*> stepPages_; // in step order

    // Upload.
    QLabel* loadedLine_;
    QPlainTextEdit* paste_;
    QLabel* detectedLine_;
    QLabel* presetLine_;

    // Type.
    QPushButton* closedCard_;
    QPushButton* fillsCard_;
    QLabel* fillsNote_;
    QPushButton* typeContinue_;

    // Map.
    QComboBox* presetChoice_;
    QComboBox* dateOrder_;
    QComboBox* zone_;
    QSpinBox* headerRow_;
    QLabel* dateNote_;
    QGridLayout* mapGrid_;
    std::vector<QComboBox*> columnChoices_;
    std::vector<QLabel*> samples_;
    std::vector<QLabel*> fieldNames_;
    std::vector<QLabel*> fieldMarks_;
    std::vector<QWidget*> fieldRowWidgets_;
    QLabel* fillsLine_;
    QPushButton* previewButton_;

    // Preview.
    ui::StatTile* willImportTile_;
    ui::StatTile* duplicatesTile_;
    ui::StatTile* errorsTile_;
    ui::StatTile* warningsTile_;
    QLabel* showingLine_;
    QTableWidget* table_view_ = nullptr;
    QPushButton* importButton_;

    // Done.
    QLabel* doneLine_;
    ui::StatTile* importedTile_;
    ui::StatTile* duplicatesSkippedTile_;
    ui::StatTile* errorsSkippedTile_;
    ui::StatTile* doneWarningsTile_;
};

} // namespace qm
