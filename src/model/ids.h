#pragma once
#include <string>
#include <string_view>

namespace qm {

// A new identifier: the prefix ("trade", "acct", ...), an underscore and a random version-4 UUID
// in lower-case hyphenated form.
std::string newId(std::string_view prefix);

} // namespace qm
