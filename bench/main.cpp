// The benchmarks run with the process set up as the application sets up its own, so that the
// figures are the ones a trader gets.

#include "store/process_start.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    qm::tuneMemoryAllocator(argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
