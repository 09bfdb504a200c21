/*
 * Passes each line to the installed sink, or to standard error when none is set, with one mutex
 * guarding both paths.
 */
#include "store/diagnostic_log.h"

#include <cstdio>
#include <mutex>

namespace qm {
namespace {

std::mutex& sinkMutex()
{
    static std::mutex mutex;
    return mutex;
}

DiagnosticSink& currentSink()
{
    static DiagnosticSink sink;
    return sink;
}

} // namespace

void logDiagnostic(std::string_view line)
{
    // Lines come from the interface thread and the file writer alike.
    std::lock_guard lock(sinkMutex());
    if (auto& sink = currentSink()) {
        // Runs under the lock, so a sink must not call back into this log: the mutex is not
        // recursive.
        sink(std::string(line));
        return;
    }
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

DiagnosticSink setDiagnosticSink(DiagnosticSink sink)
{
    std::lock_guard lock(sinkMutex());
    DiagnosticSink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}

} // namespace qm
