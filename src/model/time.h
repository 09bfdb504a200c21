#pragma once
// Instants and their ISO-8601 text, as every stored time is written: 2025-03-04T14:30:00.000Z.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace qm {

using Instant = std::chrono::sys_time<std::chrono::milliseconds>;

// The current instant, to the millisecond. Only the edges of the program call this; everything
// below them takes `now` as an argument.
Instant systemNow();

// yyyy-MM-ddTHH:mm:ss.sssZ in UTC.
std::string toIso(Instant t);

// Reads the date-time texts a stored journal may hold: an ISO date-time with an optional
// fraction and a `Z` or a numeric offset, or a bare date (midnight UTC). A date-time without
// zone designator is read as UTC. Nothing for anything else.
std::optional<Instant> parseIso(std::string_view text);

} // namespace qm
