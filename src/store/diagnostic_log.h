#pragma once
// The diagnostic log: one line per failure of background work, each beginning "Quellmark".

#include <functional>
#include <string>
#include <string_view>

namespace qm {

// Writes the line to the standard error stream (or to the sink a test installed).
void logDiagnostic(std::string_view line);

// Replaces where log lines go; an empty sink restores the standard error stream. Returns the
// previous sink.
using DiagnosticSink = std::function<void(const std::string& line)>;
DiagnosticSink setDiagnosticSink(DiagnosticSink sink);

} // namespace qm
