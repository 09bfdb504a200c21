// The import's text layer: header normalisation, the delimiter guess, the quote-aware parser and
// the automatic column mapping.
#include "engine/csv_import.h"
#include "engine/csv_import_detail.h"

#include <simdjson.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace qm {
namespace import_detail {

namespace {

// Length of the Unicode white-space character encoded at the front of `s` (0 when none).
std::size_t leadingSpaceLength(std::string_view s)
{
    if (s.empty()) {
        return 0;
    }
    // Plain char may be signed, so the byte goes through unsigned char before it is compared with
    // values such as 0x80 or 0xC2. The size checks below come before each look at a later byte, so
    // a character cut off at the end of the text yields 0 and nothing is read past the view.
    const auto b0 = static_cast<unsigned char>(s[0]);
    if (b0 < 0x80) {
        return isAsciiSpace(s[0]) ? 1 : 0;
    }
    // The two-byte cases are the no-break space (C2 A0) and the next-line control (C2 85).
    if (s.size() >= 2 && b0 == 0xC2 &&
        (static_cast<unsigned char>(s[1]) == 0xA0 || static_cast<unsigned char>(s[1]) == 0x85)) {
        return 2;
    }
    if (s.size() >= 3) {
        const auto b1 = static_cast<unsigned char>(s[1]);
        const auto b2 = static_cast<unsigned char>(s[2]);
        if (b0 == 0xEF && b1 == 0xBB && b2 == 0xBF) {
            return 3; // byte-order mark
        }
        if (b0 == 0xE1 && b1 == 0x9A && b2 == 0x80) {
            return 3; // ogham space mark
        }
        if (b0 == 0xE2 && b1 == 0x80 &&
            ((b2 >= 0x80 && b2 <= 0x8A) || b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF)) {
            return 3; // en/em spaces, line and paragraph separators, narrow no-break space
        }
        if (b0 == 0xE2 && b1 == 0x81 && b2 == 0x9F) {
            return 3; // medium mathematical space
        }
        if (b0 == 0xE3 && b1 == 0x80 && b2 == 0x80) {
            return 3; // ideographic space
        }
    }
    return 0;
}

// Mirror of leadingSpaceLength for the back of the text. UTF-8 cannot be told apart by its last
// byte alone, so the last two and then the last three bytes are tried as a character of their own.
std::size_t trailingSpaceLength(std::string_view s)
{
    if (s.empty()) {
        return 0;
    }
    const auto last = static_cast<unsigned char>(s.back());
    if (last < 0x80) {
        return isAsciiSpace(s.back()) ? 1 : 0;
    }
    for (std::size_t len : {std::size_t{2}, std::size_t{3}}) {
        // The length must match exactly. For the tail bytes 20 A0 leadingSpaceLength answers 1,
        // for the blank in front, and accepting that would cut bytes that are not one white-space
        // character.
        if (s.size() >= len && leadingSpaceLength(s.substr(s.size() - len)) == len) {
            return len;
        }
    }
    return 0;
}

} // namespace

// Strips one character per turn from each end until none is left, so mixed runs of ASCII and
// Unicode blanks go too, as does a byte-order mark. The result is a view into the caller's buffer
// and must not outlive it; a text of blanks alone comes back empty.
std::string_view trimCell(std::string_view text)
{
    while (const std::size_t n = leadingSpaceLength(text)) {
        text.remove_prefix(n);
    }
    while (const std::size_t n = trailingSpaceLength(text)) {
        text.remove_suffix(n);
    }
    return text;
}

// Works byte by byte through lowerAscii on a copy, so the result has as many bytes as the input
// and the caller's text stays as it is.
std::string lowerCopy(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        c = lowerAscii(c);
    }
    return out;
}

std::string upperCopy(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        c = upperAscii(c);
    }
    return out;
}

} // namespace import_detail

using namespace import_detail;

namespace {

// The rows must stand in the numeric order of ImportField, because importFieldInfo uses the enum
// value as the index. A row put in the wrong place would hand out another field's key and label
// without any error.
constexpr std::array<ImportFieldInfo, kImportFieldCount> kFields{{
    {ImportField::Symbol, "symbol", "Symbol", true, false},
    {ImportField::Direction, "direction", "Direction", true, false},
    {ImportField::Entry, "entry", "Entry Price", true, false},
    {ImportField::Exit, "exit", "Exit Price", true, false},
    {ImportField::Quantity, "quantity", "Quantity / Position Size", true, false},
    {ImportField::OpenTime, "openTime", "Open Date/Time", true, false},
    {ImportField::CloseTime, "closeTime", "Close Date/Time", true, false},
    {ImportField::OpenClock, "openClock", "Open Time (separate column)", false, false},
    {ImportField::CloseClock, "closeClock", "Close Time (separate column)", false, false},
    {ImportField::Pnl, "pnl", "P&L", false, true},
    {ImportField::Instrument, "instrument", "Instrument", false, false},
    {ImportField::StopLoss, "stopLoss", "Stop Loss", false, false},
    {ImportField::TakeProfit, "takeProfit", "Take Profit", false, false},
    {ImportField::Fees, "fees", "Fees / Commission", false, false},
    {ImportField::Setup, "setup", "Setup", false, false},
    {ImportField::Session, "session", "Session", false, false},
    {ImportField::Notes, "notes", "Notes", false, false},
    {ImportField::Tags, "tags", "Tags", false, false},
    {ImportField::BrokerId, "brokerId", "Broker Trade ID", false, false},
    {ImportField::Status, "status", "Status", false, false},
    {ImportField::Account, "account", "Account", false, false},
    {ImportField::Strategy, "strategy", "Strategy", false, false},
}};

// Aliases are compared whole with headers that have been through normaliseHeader. They must
// therefore be written in its output form: lower case, single blanks, no underscores or dashes. An
// alias such as "stop-loss" could never match.
struct AliasEntry {
    ImportField field;
    std::vector<std::string_view> aliases;
};

// In the order fields take their columns: a header "Instrument" goes to the symbol and a header
// "Strategy" to the setup, because those fields come first.
const std::vector<AliasEntry>& aliasTable()
{
    // Built once, on first use. Open time and open clock share names on purpose: with the headers
    // "Entry Date" and "Entry Time" the first column goes to the open time, and the second is
    // still there when the open clock takes its turn. Instrument and Strategy have no entry, so
    // the automatic mapping leaves them unset.
    static const std::vector<AliasEntry> table{
        {ImportField::Symbol, {"symbol", "ticker", "instrument", "market", "pair", "product", "contract"}},
        {ImportField::Direction,
         {"side", "direction", "buy/sell", "type", "action", "transaction", "position"}},
        {ImportField::Entry,
         {"entry", "entry price", "open price", "avg entry", "average entry", "price in", "fill price",
          "avg price", "open"}},
        {ImportField::Exit,
         {"exit", "exit price", "close price", "avg exit", "average exit", "price out", "close"}},
        {ImportField::Quantity,
         {"qty", "quantity", "size", "contracts", "shares", "units", "position size", "amount", "volume"}},
        {ImportField::OpenTime,
         {"open time", "opened", "entry time", "date open", "open date", "entry date", "time in", "opened at",
          "entry datetime"}},
        {ImportField::CloseTime,
         {"close time", "closed", "exit time", "date close", "close date", "exit date", "time out",
          "closed at", "exit datetime"}},
        {ImportField::OpenClock, {"open time", "entry time", "time in", "time open", "time opened"}},
        {ImportField::CloseClock, {"close time", "exit time", "time out", "time close", "time closed"}},
        {ImportField::Pnl,
         {"pnl", "p&l", "p/l", "profit", "profit/loss", "realized pnl", "realized p/l", "net pnl",
          "net profit", "gross pnl"}},
        {ImportField::StopLoss, {"stop", "stop loss", "sl", "stop price"}},
        {ImportField::TakeProfit, {"target", "take profit", "tp", "target price"}},
        {ImportField::Fees, {"fee", "fees", "commission", "commissions", "cost", "costs"}},
        {ImportField::Setup, {"setup", "strategy", "playbook", "pattern"}},
        {ImportField::Session, {"session", "market session", "trading session"}},
        {ImportField::Notes, {"notes", "note", "comment", "comments", "description"}},
        {ImportField::Status, {"status", "open/closed", "trade status"}},
        {ImportField::BrokerId, {"id", "trade id", "order id", "execution id", "broker id", "position id"}},
        {ImportField::Tags, {"tags", "tag"}},
        {ImportField::Account, {"account", "account name", "trading account"}},
    };
    return table;
}

// Splits at CR LF, CR or LF and keeps the first `limit` lines that are not blank.
std::vector<std::string_view> firstNonBlankLines(std::string_view text, std::size_t limit)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    // A text that ends in a line break brings start to text.size(). That last turn sees an empty
    // line, skips it as blank and leaves through the break below.
    while (start <= text.size() && lines.size() < limit) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view line = text.substr(start, end - start);
        if (!trimCell(line).empty()) {
            lines.push_back(line);
        }
        if (end == text.size()) {
            break;
        }
        // CR LF counts as one break, so it is stepped over by two characters and does not produce
        // an empty line between the two.
        start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
    return lines;
}

// Counts the delimiters outside quotes and adds one, without building the cells. The line
// a,"b,c",d has three fields for a comma, and an empty line has one.
std::size_t countLineFields(std::string_view line, char delimiter)
{
    std::size_t fields = 1;
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"') {
                // A doubled quote inside a quoted cell is a literal quote. Both characters are
                // passed over and the cell stays quoted; treating the first as the end would count
                // the delimiters that follow in the cell.
                if (i + 1 < line.size() && line[i + 1] == '"') {
                    ++i;
                } else {
                    quoted = false;
                }
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == delimiter) {
            ++fields;
        }
    }
    return fields;
}

// Characters that interrupt an unquoted stretch of the parser.
struct StopTable {
    // One flag for each possible byte value, so the parser tests a character with a single lookup.
    // Indexes must be cast to unsigned char first, as a negative char would reach outside the
    // array.
    bool stop[256] = {};
    explicit StopTable(char delimiter)
    {
        stop[static_cast<unsigned char>(delimiter)] = true;
        stop[static_cast<unsigned char>('"')] = true;
        stop[static_cast<unsigned char>('\r')] = true;
        stop[static_cast<unsigned char>('\n')] = true;
    }
};

} // namespace

const std::array<ImportFieldInfo, kImportFieldCount>& importFields()
{
    return kFields;
}

const ImportFieldInfo& importFieldInfo(ImportField field)
{
    // Relies on kFields standing in enum order. There is no bounds check, so the value has to be a
    // real field.
    return kFields[static_cast<std::size_t>(field)];
}

std::vector<ImportField> unmappedRequiredFields(const ColumnMapping& mapping)
{
    // The result follows the order of kFields and is empty once each required field has a column.
    std::vector<ImportField> missing;
    for (const ImportFieldInfo& info : kFields) {
        if (info.required && !mapping[info.field]) {
            missing.push_back(info.field);
        }
    }
    return missing;
}

// Works in two passes: the first lowers the letters and filters the characters, the second tidies
// the blanks. " Entry__Price ($) " becomes "entry price " after the first pass and "entry price"
// after the second. A header made only of other characters, for instance non-Latin letters, comes
// out empty.
std::string normaliseHeader(std::string_view header)
{
    const std::string_view trimmed = trimCell(header);
    std::string kept;
    kept.reserve(trimmed.size());
    bool inDashRun = false;
    for (const char raw : trimmed) {
        const char c = lowerAscii(raw);
        if (c == '_' || c == '-') {
            // A run of underscores and dashes gives one blank, so "stop_-_loss" turns into "stop
            // loss".
            if (!inDashRun) {
                kept.push_back(' ');
            }
            inDashRun = true;
            continue;
        }
        inDashRun = false;
        if ((c >= 'a' && c <= 'z') || isDigit(c) || c == ' ' || c == '/' || c == '&') {
            kept.push_back(c);
        }
    }
    // Collapse blank runs and trim.
    std::string out;
    out.reserve(kept.size());
    for (const char c : kept) {
        // Skips a blank at the very start and any blank that follows another. At most one can then
        // remain at the end, which is why a single pop_back is enough.
        if (c == ' ' && (out.empty() || out.back() == ' ')) {
            continue;
        }
        out.push_back(c);
    }
    if (!out.empty() && out.back() == ' ') {
        out.pop_back();
    }
    return out;
}

// Splits a single line. Unlike parseDelimited it does not end records at line breaks and does not
// take off a leading apostrophe. The result has at least one field: an empty line gives one empty
// cell, and a trailing delimiter gives an empty last cell.
std::vector<std::string> splitDelimitedLine(std::string_view line, char delimiter)
{
    std::vector<std::string> fields;
    std::string field;
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"') {
                if (i + 1 < line.size() && line[i + 1] == '"') {
                    field.push_back('"');
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field.push_back(c);
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == delimiter) {
            fields.push_back(std::move(field));
            // A moved-from string is valid but its content is unspecified, so it is cleared before
            // the next cell is collected.
            field.clear();
        } else {
            field.push_back(c);
        }
    }
    fields.push_back(std::move(field));
    return fields;
}

// Scores each candidate by its widest line, with 1000 added when all sampled lines have the same
// width. For the lines a;b;c and 1,5;2;3 the comma counts 1 and 2 and scores 2, while the
// semicolon counts 3 and 3 and scores 1003, so the semicolon wins despite the decimal comma.
char detectDelimiter(std::string_view text)
{
    const std::vector<std::string_view> lines = firstNonBlankLines(text, 5);
    char best = ',';
    std::size_t bestScore = 0;
    bool found = false;
    for (const char candidate : {',', '\t', ';', '|'}) {
        std::size_t widest = 0;
        std::vector<std::size_t> counts;
        counts.reserve(lines.size());
        for (const std::string_view line : lines) {
            counts.push_back(countLineFields(line, candidate));
            widest = std::max(widest, counts.back());
        }
        // A candidate that splits no line has to drop out here. Its counts would all be 1, so it
        // would earn the bonus for evenness and, with 1001, beat a real but uneven delimiter.
        if (widest <= 1) {
            continue;
        }
        const bool even =
            std::all_of(counts.begin(), counts.end(), [&](std::size_t n) { return n == widest; });
        const std::size_t score = widest + (even ? 1000 : 0);
        // Only a higher score replaces the current best, so on a tie the earlier candidate stays:
        // comma, tab, semicolon, then pipe. When no candidate splits a line, the comma is
        // returned.
        if (!found || score > bestScore) {
            best = candidate;
            bestScore = score;
            found = true;
        }
    }
    return best;
}

// These are the leading characters that can make a spreadsheet treat a cell as a formula. An empty
// text is tested first because front() needs at least one character.
bool startsLikeFormula(std::string_view text)
{
    return !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
}

// Walks the text with one pointer and two states, inside and outside quotes, and copies whole
// stretches instead of single characters. Records may differ in width; nothing is padded or cut
// here. Pass nullptr for unclosed when the report on an open quote is not wanted.
std::vector<CsvRecord> parseDelimited(std::string_view text, char delimiter,
                                      std::optional<UnclosedQuote>* unclosed)
{
    const StopTable table(delimiter);
    std::vector<CsvRecord> records;
    CsvRecord record;
    std::string field;
    std::size_t expectedWidth = 0;
    std::size_t quoteOpenedAt = 0;

    const auto pushField = [&] {
        // Takes off the apostrophe that keeps a spreadsheet from running a cell as a formula: '=A1
        // becomes =A1, while 'tis keeps its apostrophe. Quotes have been removed by this point, so
        // quoted and unquoted cells are treated alike.
        if (field.size() > 1 && field.front() == '\'' &&
            startsLikeFormula(std::string_view(field).substr(1))) {
            field.erase(0, 1);
        }
        record.push_back(std::move(field));
    };
    const auto endRecord = [&] {
        pushField();
        field.clear();
        // Only a record with a single blank cell counts as an empty line. A line such as ,, has
        // three cells and is kept.
        const bool blank = record.size() == 1 && trimCell(record.front()).empty();
        if (!blank) {
            expectedWidth = std::max(expectedWidth, record.size());
            records.push_back(std::move(record));
        }
        // The record may have been moved away, so it is cleared before reuse. Reserving the widest
        // size met so far spares regrowth on tables of even width.
        record.clear();
        record.reserve(expectedWidth);
    };

    const char* p = text.data();
    const char* const end = p + text.size();
    bool quoted = false;
    while (p < end) {
        if (quoted) {
            // Inside quotes only another quote matters, so the search jumps straight to it.
            // Delimiters and line breaks on the way are copied as part of the cell.
            const char* q = static_cast<const char*>(std::memchr(p, '"', static_cast<std::size_t>(end - p)));
            if (q == nullptr) {
                field.append(p, end);
                p = end;
                break;
            }
            field.append(p, q);
            // Two quotes in a row stand for one literal quote and the cell stays open. A quote at
            // the very end of the text has no neighbour to check and closes the cell.
            if (q + 1 < end && q[1] == '"') {
                field.push_back('"');
                p = q + 2;
            } else {
                quoted = false;
                p = q + 1;
            }
            continue;
        }
        const char* q = p;
        while (q < end && !table.stop[static_cast<unsigned char>(*q)]) {
            ++q;
        }
        field.append(p, q);
        if (q == end) {
            p = end;
            break;
        }
        const char c = *q;
        p = q + 1;
        if (c == '"') {
            quoted = true;
            // Remembers where the latest quote opened. The position is used only if the text runs
            // out before that quote is closed.
            quoteOpenedAt = static_cast<std::size_t>(q - text.data());
        } else if (c == delimiter) {
            pushField();
            field.clear();
        } else if (c == '\n') {
            endRecord();
        }
        // A carriage return outside quotes is dropped.
    }
    if (unclosed != nullptr) {
        // Clears what an earlier call may have left in the caller's variable, so a value
        // afterwards always refers to this text.
        unclosed->reset();
        if (quoted) {
            const auto before = text.substr(0, quoteOpenedAt);
            *unclosed = UnclosedQuote{
                records.size(), static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n')) + 1};
        }
    }
    // Keeps a last line that has no line break. After a final line break both field and record are
    // empty, so no extra record appears.
    if (!field.empty() || !record.empty()) {
        endRecord();
    }
    return records;
}

// Copies well-formed sequences and puts U+FFFD in place of each byte that does not start one. Only
// that one byte is skipped, so the next character survives: the bytes E9 61 become the replacement
// character followed by "a".
std::string replaceInvalidUtf8(std::string_view text)
{
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(text.size());
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // The bounds check comes first, so a sequence cut off by the end of the text fails here. The
    // later byte(i + 1) tests run only after it has succeeded.
    const auto continuation = [&](std::size_t i) { return i < text.size() && (byte(i) & 0xC0) == 0x80; };
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char b = byte(i);
        std::size_t length = 0;
        // Length stays 0 for lead bytes that no branch accepts: stray continuation bytes, C0 and
        // C1, and F5 upward.
        if (b < 0x80) {
            length = 1;
        } else if (b >= 0xC2 && b <= 0xDF) {
            length = continuation(i + 1) ? 2 : 0;
        } else if (b >= 0xE0 && b <= 0xEF) {
            const bool ok = continuation(i + 1) && continuation(i + 2) &&
                            !(b == 0xE0 && byte(i + 1) < 0xA0) &&
                            !(b == 0xED && byte(i + 1) > 0x9F); // overlong forms, surrogates
            length = ok ? 3 : 0;
        } else if (b >= 0xF0 && b <= 0xF4) {
            // F0 needs a second byte of at least 0x90, or the form is overlong. F4 allows at most
            // 0x8F, since anything higher lies beyond U+10FFFF.
            const bool ok = continuation(i + 1) && continuation(i + 2) && continuation(i + 3) &&
                            !(b == 0xF0 && byte(i + 1) < 0x90) && !(b == 0xF4 && byte(i + 1) > 0x8F);
            length = ok ? 4 : 0;
        }
        if (length == 0) {
            out += kReplacement;
            ++i;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return out;
}

ImportTable readImportTable(std::string_view text)
{
    return readImportTable(text, 1);
}

// headerRow counts from 1 over the parsed records, so blank lines do not count and a quoted cell
// with line breaks is still one row. Zero is treated like 1.
ImportTable readImportTable(std::string_view text, std::size_t headerRow)
{
    static constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.starts_with(kByteOrderMark)) {
        text.remove_prefix(kByteOrderMark.size());
    }
    // Declared outside the block because text becomes a view of it and is read until the end of
    // the function.
    std::string repaired;
    if (!simdjson::validate_utf8(text.data(), text.size())) {
        repaired = replaceInvalidUtf8(text);
        text = repaired;
    }
    ImportTable table;
    if (trimCell(text).empty()) {
        table.status = ImportTextStatus::Blank;
        return table;
    }
    table.delimiter = detectDelimiter(text);
    std::vector<CsvRecord> records = parseDelimited(text, table.delimiter, &table.unclosedQuote);
    if (const auto& open = table.unclosedQuote) {
        const std::string where =
            open->record == 0 ? std::string("the header row") : "row " + std::to_string(open->record);
        table.warnings.push_back("A quote that opens in " + where + " (line " + std::to_string(open->line) +
                                 ") is never closed, so everything after it was read into one cell.");
    }
    // Title lines above the header row go.
    const std::size_t skipped = std::min(headerRow > 0 ? headerRow - 1 : 0, records.size());
    records.erase(records.begin(), records.begin() + static_cast<std::ptrdiff_t>(skipped));
    if (records.size() < 2) {
        table.status = ImportTextStatus::NoHeaderAndRow;
        return table;
    }
    table.status = ImportTextStatus::Ok;
    table.headers.reserve(records.front().size());
    // Only the header cells are trimmed. Data cells keep their outer blanks, so whoever reads a
    // row has to trim.
    for (const std::string& cell : records.front()) {
        table.headers.emplace_back(trimCell(cell));
    }
    table.rows.assign(std::make_move_iterator(records.begin() + 1), std::make_move_iterator(records.end()));
    return table;
}

namespace {

// The normalised header, without the zone it names: "Open Time (UTC)" maps as "open time".
std::string withoutZoneWords(const std::string& header)
{
    // The zone words are removed only when importZoneOfHeader finds a zone; otherwise a word such
    // as "et" or "ct" stays part of the name.
    std::string normalised = normaliseHeader(header);
    if (importZoneOfHeader(header).empty()) {
        return normalised;
    }
    static constexpr std::array<std::string_view, 26> kZoneWords{
        "utc", "gmt",  "ut",  "est", "edt",  "cst", "cdt", "mst", "mdt",  "pst",  "pdt",  "wet", "west",
        "bst", "cet", "cest", "eet", "eest", "jst", "hkt", "sgt", "aest", "aedt", "et",   "ct",  "pt"};
    const auto isZoneWord = [](std::string_view word) {
        // normaliseHeader drops the plus sign, so "UTC+5" arrives as "utc5". The prefix followed
        // by digits alone is therefore a zone word too, while plain "utc" is found in the list.
        for (const std::string_view prefix : {std::string_view("utc"), std::string_view("gmt")}) {
            if (word.starts_with(prefix) && word.size() > prefix.size() &&
                std::all_of(word.begin() + static_cast<std::ptrdiff_t>(prefix.size()), word.end(),
                            [](char c) { return c >= '0' && c <= '9'; })) {
                return true;
            }
        }
        return std::find(kZoneWords.begin(), kZoneWords.end(), word) != kZoneWords.end();
    };
    std::string kept;
    std::size_t start = 0;
    while (start < normalised.size()) {
        std::size_t end = normalised.find(' ', start);
        if (end == std::string::npos) {
            end = normalised.size();
        }
        const std::string_view word = std::string_view(normalised).substr(start, end - start);
        if (!isZoneWord(word)) {
            kept.append(kept.empty() ? "" : " ");
            kept.append(word);
        }
        start = end + 1;
    }
    return kept;
}

} // namespace

// Trims both parts and puts a blank between them only if both have content: "2024-01-02" and
// "09:30" give "2024-01-02 09:30". If one is empty the other is returned alone.
std::string joinDateAndClock(std::string_view date, std::string_view clock)
{
    date = trimCell(date);
    clock = trimCell(clock);
    std::string text(date);
    if (!clock.empty()) {
        text.append(date.empty() ? "" : " ");
        text.append(clock);
    }
    return text;
}

namespace {

// A header that names a time of day without a date ("Entry Time", "Time").
bool namesClockOnly(std::string_view normalised)
{
    // Looks for substrings, so "entry datetime" contains both words and does not count as a clock.
    return normalised.find("time") != std::string_view::npos && normalised.find("date") == std::string_view::npos;
}

} // namespace

void import_detail::pairDateAndClockColumns(ColumnMapping& mapping, std::span<const std::string> normalised,
                                            ImportField date, ImportField clock)
{
    // "Entry Time" left of "Entry Date": the date field took the time column. The date column is
    // the one named the same with "date" for "time"; the time column becomes its clock.
    const std::optional<std::size_t> dateColumn = mapping[date];
    // Nothing is changed unless the date field has a column, the clock is still free and the
    // header names only a time. A pair that autoMapColumns already got right is thus left alone.
    if (!dateColumn || mapping[clock] || !namesClockOnly(normalised[*dateColumn])) {
        return;
    }
    std::string wanted = normalised[*dateColumn];
    // The search cannot fail here, since namesClockOnly has just found "time" in this header.
    wanted.replace(wanted.find("time"), 4, "date");
    for (std::size_t column = 0; column < normalised.size(); ++column) {
        const bool free = std::none_of(mapping.columns.begin(), mapping.columns.end(),
                                       [&](const std::optional<std::size_t>& c) { return c == column; });
        // For "Entry Time", "Entry Date" the wanted name is "entry date" and column 1 has it, so
        // the date moves to column 1 and the clock gets column 0. Columns in use by another field
        // are passed over. Without a match the mapping stays as it was.
        if (free && normalised[column] == wanted) {
            mapping[date] = column;
            mapping[clock] = dateColumn;
            return;
        }
    }
}

// Goes through the fields in table order and gives each the leftmost free column whose name is
// among its aliases. Column order decides, not the order of the aliases. A column serves one field
// at most, and a field without a match stays unset.
ColumnMapping autoMapColumns(std::span<const std::string> headers)
{
    std::vector<std::string> normalised;
    normalised.reserve(headers.size());
    for (const std::string& header : headers) {
        normalised.push_back(withoutZoneWords(header));
    }
    std::vector<bool> taken(headers.size(), false);
    ColumnMapping mapping;
    for (const AliasEntry& entry : aliasTable()) {
        for (std::size_t column = 0; column < normalised.size(); ++column) {
            if (taken[column]) {
                continue;
            }
            const bool matches = std::find(entry.aliases.begin(), entry.aliases.end(), normalised[column]) !=
                                 entry.aliases.end();
            if (matches) {
                mapping[entry.field] = column;
                taken[column] = true;
                break;
            }
        }
    }
    // The pairing has to wait until all fields have chosen, because it may only take a column that
    // nobody uses.
    pairDateAndClockColumns(mapping, normalised, ImportField::OpenTime, ImportField::OpenClock);
    pairDateAndClockColumns(mapping, normalised, ImportField::CloseTime, ImportField::CloseClock);
    return mapping;
}

} // namespace qm
