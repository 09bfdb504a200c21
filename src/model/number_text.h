#pragma once
// Numbers as text, exactly as JavaScript's Number#toString writes them: the shortest digits that
// read back as the same double, plain notation from 1e-7 up to 1e21 (500, 0.2, 12500000,
// 0.000001), exponent notation outside it (1e+21, 1e-7, 1.5e-10). NaN and the infinities have no
// JSON form; they are written as null by the JSON writer and as "NaN"/"Infinity" here.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qm {

std::string jsNumber(double value);
void appendJsNumber(std::string& out, double value);

// Writes the text at `out`, which must have room for kMaxJsNumberSize bytes; returns its end.
constexpr std::size_t kMaxJsNumberSize = 32;
char* writeJsNumber(char* out, double value);

// Reads a JSON number token (or the same text with surrounding blanks) exactly as strtod would;
// nothing for anything else.
std::optional<double> parseJsonNumber(std::string_view text);

} // namespace qm
