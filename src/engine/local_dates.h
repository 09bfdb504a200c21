#pragma once
// Dates and times as the computer writes them for a reader, in en-US on every machine:
// "1/6/2025" and "1/6/2025, 2:30:05 PM" on the computer's own clock.

#include "model/time.h"

#include <string>
#include <string_view>

namespace qm {

std::string localDateText(Instant t);
std::string localDateTimeText(Instant t);
// The same for a stored time text; empty when it does not read as a time.
std::string localDateOf(std::string_view instantText);
std::string localDateTimeOf(std::string_view instantText);

} // namespace qm
