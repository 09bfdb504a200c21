// Grouping single executions into trades, flat to flat, per account and contract.
#include "engine/import_fills.h"
#include "engine/csv_import_detail.h"
#include "engine/instruments.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace qm {

using namespace import_detail;

namespace {

// Lower case, runs of blanks, "_" and "-" as one blank, trimmed.
std::string sideWords(std::string_view cell)
{
    // A separator only sets a flag, and the blank is written when the next ordinary character
    // arrives. Leading and trailing separators therefore leave nothing behind, and "SELL_-_To
    // Open" becomes "sell to open".
    std::string text;
    bool blank = false;
    for (const char c : trimCell(cell)) {
        if (isAsciiSpace(c) || c == '_' || c == '-') {
            blank = !text.empty();
            continue;
        }
        if (blank) {
            text.push_back(' ');
            blank = false;
        }
        text.push_back(lowerAscii(c));
    }
    return text;
}

template <std::size_t N> bool isOneOf(std::string_view text, const std::array<std::string_view, N>& words)
{
    // Compares the whole text, so the caller must normalise it first and the table must hold words
    // in that same form.
    return std::find(words.begin(), words.end(), text) != words.end();
}

bool containsWord(std::string_view text, std::string_view word)
{
    // A hit inside a longer word doesn't end the search: in "coffee fee" the first "fee" fails the
    // start test at index 3, and the retry from the next index finds the real word at 7.
    std::size_t at = text.find(word);
    while (at != std::string_view::npos) {
        const bool startOk = at == 0 || text[at - 1] == ' ';
        const std::size_t end = at + word.size();
        // "dividends", "fees": a plural counts as the word.
        const bool endOk = end == text.size() || text[end] == ' ' || (text[end] == 's' && (end + 1 == text.size() || text[end + 1] == ' '));
        if (startOk && endOk) {
            return true;
        }
        at = text.find(word, at + 1);
    }
    return false;
}

// The opening quote follows the prefix directly, so a prefix has to bring its own trailing blank.
std::string quoted(std::string_view prefix, std::string_view cell)
{
    std::string message(prefix);
    message.push_back('"');
    message.append(cell);
    message.append("\".");
    return message;
}

// One accepted execution. The quantity is stored without its sign and isn't zero, because rows of
// quantity 0 are skipped earlier; groupFills divides by it when it splits fees. `side` is what the
// fill bought or sold, not whether it opened or closed anything.
struct Fill {
    int rowNumber = 0;
    std::string account;
    std::string symbol;
    Direction side = Direction::Long;
    double quantity = 0;
    double price = 0;
    double fees = 0;
    std::string iso;
    std::string orderId;
    InstrumentProfile profile = InstrumentProfile::Stock;
};

// The running state of one account and symbol between two flat points. An empty `rows` means no
// position has begun, and assigning a fresh Position is how groupFills starts the next one.
struct Position {
    Direction direction = Direction::Long;
    double openQuantity = 0;
    // Sums of quantity times price, not prices. tradeRow divides them by the matching quantity to
    // get the weighted entry and exit.
    double openCost = 0;
    double closeQuantity = 0;
    double closeCost = 0;
    double held = 0;
    // The peak of `held`, used as the trade's size. Buying 2, selling 1, buying 2 and selling 3
    // takes `held` through 2, 1, 3, 0: the peak is 3, although openQuantity sums to 4.
    double largest = 0;
    double fees = 0;
    std::string firstIso;
    std::string lastIso;
    std::vector<int> rows;
    std::string orderId;
    InstrumentProfile profile = InstrumentProfile::Stock;

    void open(const Fill& f, double quantity, double fees)
    {
        if (rows.empty() || rows.back() != f.rowNumber) {
            rows.push_back(f.rowNumber);
        }
        // The first fill alone fixes direction, order id and instrument profile; later fills that
        // add to the position don't change them.
        if (firstIso.empty()) {
            firstIso = f.iso;
            direction = f.side;
            orderId = f.orderId;
            profile = f.profile;
        }
        lastIso = f.iso;
        openQuantity += quantity;
        openCost += quantity * f.price;
        held += quantity;
        largest = std::max(largest, held);
        // `this->` is needed because the parameter hides the member of the same name.
        this->fees += fees;
    }
    // The caller caps `quantity` at `held`, so a close can't turn the position over. Direction
    // stays as it was, and `largest` needs no update because `held` only shrinks here.
    void close(const Fill& f, double quantity, double fees)
    {
        if (rows.empty() || rows.back() != f.rowNumber) {
            rows.push_back(f.rowNumber);
        }
        lastIso = f.iso;
        closeQuantity += quantity;
        closeCost += quantity * f.price;
        held -= quantity;
        this->fees += fees;
    }
    // Fractional quantities seldom cancel exactly: 0.1 + 0.2 - 0.3 leaves about 5.6e-17, which an
    // exact test against zero would keep open. The tolerance grows with the position, to 5e-6 for
    // a peak of 5000, and doesn't drop below 1e-9.
    bool flat() const { return held <= 1e-9 * std::max(1.0, largest); }
};

std::string rowList(const std::vector<int>& rows)
{
    std::string text;
    for (const int row : rows) {
        text += text.empty() ? "" : ", ";
        text += std::to_string(row);
    }
    return text;
}

// Needs a position with at least one opening and one closing fill, since it reads the first row
// and divides by both quantities. groupFills calls it only straight after a close that left the
// position flat.
ImportRow tradeRow(const Position& p, const std::string& account, const std::string& symbol, const ImportRules& rules)
{
    ImportRow row;
    row.rowNumber = p.rows.front();
    row.symbol = symbol;
    row.direction = p.direction;
    row.entry = p.openCost / p.openQuantity;
    row.exit = p.closeCost / p.closeQuantity;
    const double size = importSizeOf(p.largest, symbol, p.profile, rules);
    row.quantity = size;
    row.openIso = p.firstIso;
    row.closeIso = p.lastIso;
    // At flat the opened and closed quantities match, so the difference of the cost sums is the
    // gross result in price times quantity. Buying 2 at 100 and 1 at 103, then selling 3 at 105,
    // gives 315 - 303 = 12, with entry 101 and exit 105. A short swaps the operands so that a
    // falling price is a gain.
    const double move = p.direction == Direction::Long ? p.closeCost - p.openCost : p.openCost - p.closeCost;
    // Priced as the trade builder will price it; fills counted in units are priced per unit.
    const double perUnit = size != p.largest
                               ? 1
                               : contractMultiplier(symbol, p.profile, PositionMode::Unit, rules.assumptions);
    // Fees are already money, so they come off after the multiplier has been applied.
    row.pnl = move * perUnit - p.fees;
    row.pnlEstimated = true;
    // A sum of zero leaves the row's fees unset, so a file without a fees column and one full of
    // zeros give the same row.
    if (p.fees > 0) {
        row.fees = p.fees;
    }
    row.instrumentProfile = p.profile;
    row.brokerId = p.orderId;
    row.notes = "Grouped from " + std::to_string(p.rows.size()) + (p.rows.size() == 1 ? " fill" : " fills") +
                " (row" + (p.rows.size() == 1 ? " " : "s ") + rowList(p.rows) + ").";
    // A differing size means the fills were counted in units and converted, so the note records
    // both figures.
    if (size != p.largest) {
        row.notes += " " + unitsAsLotsNote(p.largest, size);
    }
    std::string imported;
    if (!p.orderId.empty()) {
        imported = "Broker ID: " + p.orderId;
    }
    if (!account.empty()) {
        imported += imported.empty() ? "" : " \xC2\xB7 ";
        imported += "Account: " + account;
    }
    if (!imported.empty()) {
        // The blank after \x94 also ends the hex escape; a hex digit in that place would be read
        // as part of it.
        row.notes += "\n\n[Imported \xE2\x80\x94 " + imported + "]";
    }
    row.warnings.push_back("Missing stop loss \xE2\x80\x94 risk/R multiple may need review.");
    row.warnings.push_back("Missing take profit \xE2\x80\x94 planned R:R may need review.");
    row.warnings.push_back("P&L was not provided \xE2\x80\x94 estimated from entry, exit, and quantity. "
                           "Review before relying on it.");
    // Taken last, so that the fields set above are in place whatever the fingerprint reads.
    row.fingerprint = importRowFingerprint(row);
    return row;
}

} // namespace

std::optional<Direction> readFillSide(std::string_view cell)
{
    // The array size must equal the number of words. A larger size would pad the table with empty
    // views, and an empty cell would then match as a buy; the same holds for the sell table.
    static constexpr std::array<std::string_view, 14> kBuy{
        "buy",         "b",          "bot",          "bought",       "long",   "bto",  "btc",
        "bc",          "buy to open", "buy to close", "buy to cover", "cover", "buy open", "buy close"};
    static constexpr std::array<std::string_view, 15> kSell{
        "sell",          "s",            "sld",        "sold",       "short",       "stc",        "sto", "ss",
        "sell to open", "sell to close", "sell short", "short sell", "sell open",   "sell close", "sell short exempt"};
    // The result is the side traded, not its effect: "BTC" and "Buy to Cover" read as Long just
    // like "Buy to Open". Whether a fill opens or closes is decided in groupFills from the
    // position held at that moment.
    const std::string text = sideWords(cell);
    if (isOneOf(text, kBuy)) {
        return Direction::Long;
    }
    if (isOneOf(text, kSell)) {
        return Direction::Short;
    }
    return std::nullopt;
}

FillSkipReason fillSkipReason(std::string_view statusCell, std::string_view sideCell, std::optional<double> quantity)
{
    // Status is tested first, so a cancelled order is passed over even with a valid side and a
    // full quantity.
    const std::string status = sideWords(statusCell);
    for (const std::string_view word : {"cancel", "cancelled", "canceled", "rejected", "reject", "expired", "unfilled"}) {
        if (containsWord(status, word)) {
            return FillSkipReason::NotFilled;
        }
    }
    const std::string side = sideWords(sideCell);
    // The words for other bookings count only when the side isn't a trade word: a "Buy" row whose
    // status mentions a credit is still a fill. An empty side also gets here, which lets the
    // status alone mark the row.
    if (!readFillSide(sideCell)) {
        for (const std::string_view word : {"dividend", "interest", "deposit", "withdrawal", "withdraw", "balance",
                                            "transfer", "credit", "debit", "fee", "adjustment", "funding", "tax",
                                            "journal", "rebate", "commission"}) {
            if (containsWord(side, word) || containsWord(status, word)) {
                return FillSkipReason::NotATrade;
            }
        }
    }
    // Only a quantity that was read as 0 is skipped. An unreadable one arrives as nullopt and
    // passes, so that groupFills can report it as an error.
    if (quantity && *quantity == 0) {
        return FillSkipReason::NotFilled;
    }
    return FillSkipReason::None;
}

ColumnMapping autoMapFillColumns(std::span<const std::string> headers)
{
    struct Aliases {
        ImportField field;
        std::vector<std::string_view> names;
    };
    // Order matters twice. Earlier fields claim columns first, and within a field an earlier name
    // beats a later one wherever the columns stand: with "Type" before "Side" in the file, Side
    // still becomes the direction.
    static const std::vector<Aliases> kAliases{
        {ImportField::Symbol, {"symbol", "ticker", "instrument", "contract", "product", "market", "pair", "underlying"}},
        {ImportField::Direction, {"side", "b/s", "buy/sell", "action", "direction", "type", "transaction", "bs"}},
        {ImportField::Quantity, {"qty", "quantity", "filled qty", "filled quantity", "filled", "fill qty", "size", "shares", "contracts", "volume", "amount", "lots", "units"}},
        {ImportField::Entry, {"price", "fill price", "avg price", "avg fill price", "average price", "execution price", "exec price", "trade price", "t price", "avgprice"}},
        {ImportField::OpenTime, {"time", "date/time", "datetime", "date time", "fill time", "execution time", "exec time", "trade time", "timestamp", "transaction time", "filled time", "date"}},
        {ImportField::Fees, {"fee", "fees", "commission", "commissions", "comm", "comm/fee", "commission fees"}},
        {ImportField::Account, {"account", "account name", "account id", "trading account"}},
        {ImportField::BrokerId, {"order id", "orderid", "execution id", "exec id", "fill id", "trade id", "id", "order"}},
        {ImportField::Status, {"status", "order status", "state"}},
        {ImportField::Instrument, {"asset class", "asset category", "security type", "sec type", "instrument type"}},
    };
    std::vector<std::string> normalised;
    for (const std::string& header : headers) {
        normalised.push_back(normaliseHeader(header));
    }
    // A column feeds at most one field in this pass; once claimed, later aliases pass over it.
    std::vector<bool> taken(headers.size(), false);
    ColumnMapping mapping;
    for (const Aliases& entry : kAliases) {
        for (const std::string_view alias : entry.names) {
            bool found = false;
            // Among columns with the same header the leftmost free one wins.
            for (std::size_t column = 0; column < normalised.size() && !found; ++column) {
                if (!taken[column] && normalised[column] == alias) {
                    mapping[entry.field] = column;
                    taken[column] = true;
                    found = true;
                }
            }
            if (found) {
                break;
            }
        }
    }
    // "Date" and "Time" in two columns: the date is the fill's date, the time its clock.
    if (const std::optional<std::size_t> timeColumn = mapping[ImportField::OpenTime];
        timeColumn && normalised[*timeColumn].find("date") == std::string::npos) {
        // With headers "Date" and "Time", the alias order has given OpenTime the Time column. This
        // search finds the unclaimed Date column and swaps the roles: Date becomes OpenTime and
        // Time becomes OpenClock. A header naming both, such as "date/time", isn't taken as the
        // date half.
        for (std::size_t column = 0; column < normalised.size(); ++column) {
            const std::string& name = normalised[column];
            if (!taken[column] && name.find("date") != std::string::npos && name.find("time") == std::string::npos) {
                // `timeColumn` is a copy, so it still names the clock column after OpenTime is
                // overwritten.
                mapping[ImportField::OpenClock] = timeColumn;
                mapping[ImportField::OpenTime] = column;
                break;
            }
        }
    }
    return mapping;
}

std::vector<ImportField> unmappedFillFields(const ColumnMapping& mapping)
{
    std::vector<ImportField> missing;
    for (const ImportField field : {ImportField::Symbol, ImportField::Direction, ImportField::Entry,
                                    ImportField::Quantity, ImportField::OpenTime}) {
        // A mapped quantity stands in for the side, because its sign can give the direction. With
        // neither mapped, both are listed.
        if (!mapping[field] && !(field == ImportField::Direction && mapping[ImportField::Quantity])) {
            missing.push_back(field);
        }
    }
    return missing;
}

// Works in stages: each row is skipped, refused with its errors or kept as a Fill; the fills are
// split into books by account and symbol; each book is walked in time order through one Position
// at a time; finally the closed trades and the refused rows are put into the result.
FillGrouping groupFills(std::span<const CsvRecord> rows, const ColumnMapping& mapping, const ImportRules& dates)
{
    FillGrouping result;
    std::vector<Fill> fills;
    std::vector<ImportRow> refused;
    const std::string_view zone = dates.openZone.empty() ? std::string_view(dates.zone) : std::string_view(dates.openZone);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const CsvRecord& cells = rows[i];
        const auto cell = [&](ImportField field) -> std::string_view {
            const std::optional<std::size_t>& column = mapping[field];
            // A row shorter than the mapped column reads as an empty cell, so it ends in a
            // "Missing ..." error instead of an access past its end.
            return column && *column < cells.size() ? trimCell(cells[*column]) : std::string_view();
        };
        const int rowNumber = static_cast<int>(i) + 1;
        const std::string_view sideCell = cell(ImportField::Direction);
        const std::string_view quantityCell = cell(ImportField::Quantity);
        const std::optional<double> signedQuantity = readImportNumber(quantityCell);
        // Decided before the checks below, so a cancelled order without a price counts as skipped
        // rather than as an error.
        const FillSkipReason skip = fillSkipReason(cell(ImportField::Status), sideCell, signedQuantity);
        if (skip != FillSkipReason::None) {
            ++result.skipped;
            continue;
        }
        ImportRow row;
        row.rowNumber = rowNumber;
        row.raw = cells;
        auto& errors = row.errors;
        Fill fill;
        fill.rowNumber = rowNumber;
        // Upper case makes "esz5" and "ESZ5" share a book. The account keeps its spelling, so
        // accounts differing only in case are grouped apart.
        fill.symbol = upperCopy(cell(ImportField::Symbol));
        fill.account = std::string(cell(ImportField::Account));
        fill.orderId = std::string(cell(ImportField::BrokerId));
        const std::string_view instrumentCell = cell(ImportField::Instrument);
        fill.profile = instrumentCell.empty() ? importInstrumentOfSymbol(fill.symbol, dates.assumptions)
                                              : readImportInstrument(instrumentCell);
        row.symbol = fill.symbol;
        if (fill.symbol.empty()) {
            errors.emplace_back("Missing symbol.");
        }
        std::optional<Direction> side;
        // The sign is consulted only when the side cell is empty; a side that is present but
        // unreadable is an error even beside a signed quantity. Without a side, -3 reads as
        // selling 3.
        if (!sideCell.empty()) {
            side = readFillSide(sideCell);
            if (!side) {
                errors.push_back(quoted("Unrecognized direction ", sideCell));
            }
        } else if (signedQuantity && *signedQuantity != 0) {
            side = *signedQuantity > 0 ? Direction::Long : Direction::Short;
        } else {
            errors.emplace_back("Missing direction.");
        }
        row.direction = side;
        const std::string_view priceCell = cell(ImportField::Entry);
        const std::optional<double> price = readImportNumber(priceCell);
        if (priceCell.empty()) {
            errors.emplace_back("Missing price.");
        } else if (!price || !(*price > 0)) {
            // Written as !(price > 0) so that a NaN is refused along with zero and negative
            // prices.
            errors.push_back(quoted("Invalid price ", priceCell));
        }
        row.entry = price;
        if (quantityCell.empty()) {
            errors.emplace_back("Missing quantity.");
        } else if (!signedQuantity) {
            errors.push_back(quoted("Invalid quantity ", quantityCell));
        }
        row.quantity = signedQuantity ? std::optional<double>(std::abs(*signedQuantity)) : std::nullopt;
        // Held in a named string because timeCell below is only a view and must not outlive the
        // joined text.
        const std::string joinedTime = mapping[ImportField::OpenClock]
                                           ? joinDateAndClock(cell(ImportField::OpenTime), cell(ImportField::OpenClock))
                                           : std::string();
        const std::string_view timeCell =
            mapping[ImportField::OpenClock] ? std::string_view(joinedTime) : cell(ImportField::OpenTime);
        ImportDate when;
        if (timeCell.empty()) {
            errors.emplace_back("Missing date/time.");
        } else {
            when = readImportDate(timeCell, zone, dates.order);
            if (!when.iso) {
                errors.push_back(quoted("Could not parse date ", timeCell));
            }
        }
        row.openIso = when.iso;
        // The checks above all run before this point, so a refused row carries every problem found
        // in it, not just the first.
        if (!errors.empty()) {
            row.fingerprint = importRowFingerprint(row);
            refused.push_back(std::move(row));
            continue;
        }
        // From here on the side, quantity, price and time are known to be present, which the plain
        // dereferences below rely on.
        ++result.fillCount;
        fill.side = *side;
        fill.quantity = std::abs(*signedQuantity);
        fill.price = *price;
        fill.fees = importRowFees(cells, mapping, dates).value_or(0);
        fill.iso = *when.iso;
        fills.push_back(std::move(fill));
    }

    // Per account and exact contract, in time order; equal times keep the file's order.
    std::map<std::pair<std::string, std::string>, std::vector<const Fill*>> books;
    // The books hold pointers into `fills`, so nothing may be added to that vector from here on.
    for (const Fill& fill : fills) {
        books[{fill.account, fill.symbol}].push_back(&fill);
    }
    struct Closed {
        std::string closeIso;
        int firstRow;
        ImportRow row;
        std::vector<int> rows;
    };
    std::vector<Closed> closed;
    for (auto& [key, book] : books) {
        // Times are compared as text, which matches time order only while the iso strings share
        // one format and zone.
        std::stable_sort(book.begin(), book.end(), [](const Fill* a, const Fill* b) { return a->iso < b->iso; });
        Position position;
        for (const Fill* fill : book) {
            // The first fill opens a position on whichever side it trades. Later fills on that
            // side add to it, even after a partial close.
            if (position.rows.empty() || fill->side == position.direction) {
                position.open(*fill, fill->quantity, fill->fees);
                continue;
            }
            // A sell of 5 against 3 held long closes 3 and leaves 2. A fee of 1 is split the same
            // way, 0.6 to the closing trade and 0.4 to the new short. Anything left over means
            // `held` was closed in full, so the flat branch below is certain to handle it.
            const double closing = std::min(fill->quantity, position.held);
            const double rest = fill->quantity - closing;
            position.close(*fill, closing, fill->fees * closing / fill->quantity);
            if (position.flat()) {
                closed.push_back({position.lastIso, position.rows.front(), tradeRow(position, key.first, key.second, dates),
                                  position.rows});
                // The reset has to come after tradeRow has read the position and before the
                // remainder opens, because open() takes direction and start time only while
                // firstIso is empty.
                position = Position{};
                // Relative to the fill's size, so a rounding remainder doesn't start a tiny
                // position of its own.
                if (rest > 1e-9 * fill->quantity) {
                    position.open(*fill, rest, fill->fees * rest / fill->quantity);
                }
            }
        }
        // A position that never got back to flat yields no trade, even for the part already
        // closed: buying 5 and selling 2 is reported only as 3 still open.
        if (!position.rows.empty()) {
            result.open.push_back({key.first, key.second, position.direction, position.held, position.rows});
        }
    }
    // The order is by the row number of each trade's first fill, not by closing time: a trade
    // running from row 2 to row 9 comes before one from row 3 to row 4.
    std::stable_sort(closed.begin(), closed.end(), [](const Closed& a, const Closed& b) {
        return a.firstRow < b.firstRow;
    });
    // `rows` and `fills` are parallel, so each push to one needs a push to the other.
    for (Closed& trade : closed) {
        result.rows.push_back(std::move(trade.row));
        result.fills.push_back(std::move(trade.rows));
    }
    for (ImportRow& row : refused) {
        result.rows.push_back(std::move(row));
        // The empty list keeps the indexes aligned and is also how fillGroupingText tells a
        // refused row from a trade.
        result.fills.emplace_back();
    }
    return result;
}

FillFieldUse fillFieldUse(ImportField field)
{
    switch (field) {
    case ImportField::Symbol:
        return {true, {}, true};
    case ImportField::Direction:
        // Not marked required, because a signed quantity can replace it; unmappedFillFields still
        // reports it when the quantity is unmapped too.
        return {true, "Side", false};
    case ImportField::Entry:
        return {true, "Price", true};
    case ImportField::Quantity:
        return {true, "Quantity (signed when there is no side)", true};
    case ImportField::OpenTime:
        return {true, "Date/Time", true};
    case ImportField::OpenClock:
        return {true, "Time (separate column)", false};
    case ImportField::Fees:
    case ImportField::Account:
    case ImportField::Status:
    case ImportField::Instrument:
        return {true, {}, false};
    case ImportField::BrokerId:
        return {true, "Order ID", false};
    default:
        // Fields not named above come back as unused, with no label.
        return {};
    }
}

std::string missingFillFieldsText(const ColumnMapping& mapping)
{
    const std::vector<ImportField> missing = unmappedFillFields(mapping);
    if (missing.empty()) {
        return {};
    }
    std::string text = "Map all required fields before continuing: ";
    for (std::size_t i = 0; i < missing.size(); ++i) {
        const FillFieldUse use = fillFieldUse(missing[i]);
        text += i == 0 ? "" : ", ";
        // An empty label falls back to the field's general one. With side and quantity both
        // unmapped the list reads "Side, Quantity (signed when there is no side)".
        text += use.label.empty() ? importFieldInfo(missing[i]).label : use.label;
    }
    return text + ".";
}

std::string fillGroupingText(const FillGrouping& grouping)
{
    const auto counted = [](std::size_t n, std::string_view one, std::string_view many) {
        return std::to_string(n) + " " + std::string(n == 1 ? one : many);
    };
    std::size_t trades = 0;
    for (const std::vector<int>& fills : grouping.fills) {
        // Counting all result rows would include the refused ones, so only those with fills count
        // as trades.
        trades += fills.empty() ? 0 : 1;
    }
    // The fill count includes fills of positions still open, so a buy, a sell and another buy of
    // equal size read "3 fills grouped into 1 trade." followed by the sentence on one open
    // position.
    std::string text = counted(static_cast<std::size_t>(grouping.fillCount), "fill", "fills") + " grouped into " +
                       counted(trades, "trade", "trades") + ".";
    if (grouping.skipped > 0) {
        text += " " + counted(static_cast<std::size_t>(grouping.skipped), "row", "rows") +
                " skipped (cancelled, unfilled or not trades).";
    }
    if (!grouping.open.empty()) {
        text += " " + counted(grouping.open.size(), "position", "positions") +
                (grouping.open.size() == 1 ? " still open at the end of the file is" : " still open at the end of the file are") +
                " not imported.";
    }
    return text;
}

} // namespace qm
