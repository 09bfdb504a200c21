#pragma once
// Small text helpers shared by the import's source files.

#include "engine/csv_import.h"

#include <span>
#include <string>
#include <string_view>

namespace qm::import_detail {

// Removes the white space a trader's text may carry around a cell: ASCII white space, no-break
// spaces, the byte-order mark and the other Unicode spaces (as UTF-8).
std::string_view trimCell(std::string_view text);

inline char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
inline char upperAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string lowerCopy(std::string_view text);
std::string upperCopy(std::string_view text);

inline bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
inline bool isAsciiSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// When a date field took a header that names only a time and its clock field one that names only
// a date, the two are swapped. `normalised` holds the headers as the mapping compared them.
void pairDateAndClockColumns(ColumnMapping& mapping, std::span<const std::string> normalised, ImportField date,
                             ImportField clock);

// "20000 units read as 0.2 lots.": what a row's notes say of a quantity turned into lots.
std::string unitsAsLotsNote(double units, double lots);

} // namespace qm::import_detail
