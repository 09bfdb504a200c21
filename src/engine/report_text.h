#pragma once
// Text rules of the printable reports: HTML escaping, the report's own money format and
// truncation with an ellipsis.

#include <string>
#include <string_view>

namespace qm {

// &, <, > and the double quote as entities; the single quote stays.
std::string escapeHtml(std::string_view text);
void appendEscaped(std::string& out, std::string_view text);

// "$1,234.50" and "-$1,234.50" whatever the account's currency; a non-finite amount is 0.
std::string reportMoney(double amount);

// Trimmed; longer than `limit` characters, the first limit - 1 of them and "…". Characters are
// code points, so a cut never splits one.
std::string truncateText(std::string_view text, std::size_t limit);

// The account name as a file name part: every run of characters other than ASCII letters,
// digits, "-" and "_" becomes one "-", cut to 30 characters; "account" for an empty name.
std::string fileNamePart(std::string_view accountName);

} // namespace qm
