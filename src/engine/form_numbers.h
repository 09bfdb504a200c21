#pragma once
// Numbers typed into the panel's fields, read as the JavaScript Number() function reads text:
// surrounding blanks ignored, an empty text is 0, anything that is not a whole decimal number is
// nothing.

#include <optional>
#include <string_view>

namespace qm {

std::optional<double> formNumber(std::string_view typed);

} // namespace qm
