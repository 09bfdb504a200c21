// Any text through the import: detection, parsing, auto-mapping, row checking and the grouping of
// fills into trades, once with the automatic mapping and once with every field mapped to some
// column, so that every reader sees every kind of cell; then the text read as each known export
// layout. Nothing may crash, and what the parser promises must hold.
#include "engine/csv_import.h"
#include "engine/import_fills.h"
#include "engine/import_presets.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)qm::recognizeImportPreset(text);
    for (const qm::ImportPreset& preset : qm::importPresets()) {
        const qm::ImportTable read = qm::readPresetTable(text, preset);
        if (read.status == qm::ImportTextStatus::Ok) {
            (void)qm::checkImportRows(read.rows, qm::presetMapping(preset, read.headers), "UTC");
        }
    }
    const qm::ImportTable table = qm::readImportTable(text);
    if (table.status != qm::ImportTextStatus::Ok) {
        return 0;
    }
    for (const qm::CsvRecord& record : table.rows) {
        if (record.empty()) {
            std::abort(); // the parser never yields a record without fields
        }
    }

    std::string_view zone = "America/New_York";
    const qm::ColumnMapping automatic = qm::autoMapColumns(table.headers);
    qm::ColumnMapping everyField;
    const std::size_t width = table.headers.empty() ? 1 : table.headers.size();
    for (std::size_t i = 0; i < qm::kImportFieldCount; ++i) {
        everyField.columns[i] = (i * 7 + size) % (width + 1); // one past the end now and then
    }
    for (const qm::ColumnMapping* mapping :
         {&automatic, static_cast<const qm::ColumnMapping*>(&everyField)}) {
        const std::vector<qm::ImportRow> rows = qm::checkImportRows(table.rows, *mapping, zone);
        for (const qm::ImportRow& row : rows) {
            if (row.fingerprint != qm::importRowFingerprint(row) || (row.pnlEstimated && !row.pnl)) {
                std::abort();
            }
        }
        // The same rows as fills, read day first: every grouped trade is flat to flat.
        const qm::ImportRules rules = qm::importRules(table.headers, *mapping, zone, qm::DateOrder::DayFirst);
        const qm::FillGrouping grouped = qm::groupFills(table.rows, *mapping, rules);
        if (grouped.rows.size() != grouped.fills.size()) {
            std::abort();
        }
        for (std::size_t i = 0; i < grouped.rows.size(); ++i) {
            const qm::ImportRow& row = grouped.rows[i];
            if (row.errors.empty() && (grouped.fills[i].empty() || !row.quantity || !(*row.quantity > 0))) {
                std::abort();
            }
        }
        zone = "Asia/Kolkata";
    }
    return 0;
}
