#pragma once
// Executions into trades: rows that are single fills (symbol, side, quantity, price, time;
// optionally fees, account, order id, status) grouped per account and contract into one trade per
// flat-to-flat position.

#include "engine/csv_import.h"

#include <span>
#include <string>
#include <vector>

namespace qm {

// Buy and sell words of brokers' fill exports, any case: Buy/Sell, B/S, BOT/SLD, Long/Short,
// BTO/STC/STO/BTC, SS/BC, "Buy to Open", "Sell Short", ...
std::optional<Direction> readFillSide(std::string_view cell);

// Why a fill row is passed over without an error.
enum class FillSkipReason {
    None,
    NotFilled, // cancelled, rejected or expired orders, and fills of quantity 0
    NotATrade, // dividends, interest, deposits, withdrawals, balances and the like
};
FillSkipReason fillSkipReason(std::string_view statusCell, std::string_view sideCell, std::optional<double> quantity);

// A position still open when the file ends: listed, not imported.
struct OpenFillPosition {
    std::string account;
    std::string symbol;
    Direction direction = Direction::Long;
    double quantity = 0;
    std::vector<int> fills; // row numbers
};

struct FillGrouping {
    // The grouped trades as import rows (in the order they closed), then the fill rows that were
    // refused with their errors (in file order). A trade's rowNumber is its first fill's.
    std::vector<ImportRow> rows;
    std::vector<std::vector<int>> fills; // per row: the fills' row numbers (empty for a refused row)
    int fillCount = 0;                   // rows read as fills
    int skipped = 0;                     // not filled, or not a trade
    std::vector<OpenFillPosition> open;
};

// The fields a fill file maps: symbol, direction (the side), quantity, entry (the price), open
// time (the time), and optionally fees, account, broker id (the order id) and status. A signed
// quantity gives the side when no side column is mapped or its cell is empty. Fills are walked in
// time order (ties in file order) per account and exact symbol; entry and exit are the
// quantity-weighted prices of the opening and closing fills, the quantity the largest position
// held, fees summed; a fill that crosses zero closes the position and opens the other side with
// the rest.
FillGrouping groupFills(std::span<const CsvRecord> rows, const ColumnMapping& mapping, const ImportRules& dates);

// The automatic mapping of a fill file's headers ("Price", "Time", "Order ID", "Commission").
ColumnMapping autoMapFillColumns(std::span<const std::string> headers);

// The fields a fill file needs mapped, in field order (the side may come from a signed quantity).
std::vector<ImportField> unmappedFillFields(const ColumnMapping& mapping);

// How the mapping table shows a field for a fill file: whether it is used, its label there (empty
// for the field's own) and whether it is required.
struct FillFieldUse {
    bool used = false;
    std::string_view label;
    bool required = false;
};
FillFieldUse fillFieldUse(ImportField field);

// "Map all required fields before continuing: Price." for a fill file; empty when all are mapped.
std::string missingFillFieldsText(const ColumnMapping& mapping);

// "12 fills grouped into 5 trades. 2 rows skipped (cancelled, unfilled or not trades). 1 position
// still open at the end of the file is not imported."
std::string fillGroupingText(const FillGrouping& grouping);

} // namespace qm
