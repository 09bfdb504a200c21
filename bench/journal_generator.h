#pragma once
// Realistic synthetic journals for benchmarks and screenshots, reproducible from a seed: several
// accounts, every instrument profile, open and closed trades with rule checks, notes of varied
// length and fields this version does not know.

#include "model/records.h"
#include "model/time.h"

#include <cstdint>

namespace qm::bench {

struct GeneratorOptions {
    std::size_t trades = 1000;
    std::uint64_t seed = 42;
    std::size_t accounts = 3;
    double openShare = 0.04;     // share of trades still open
    Instant newest = *parseIso("2026-12-14T21:00:00.000Z");
};

Journal generateJournal(const GeneratorOptions& options);

} // namespace qm::bench
