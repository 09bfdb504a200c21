/*
 * Chooses which positions of a long series to draw. The series is cut into nearly equal runs of
 * neighbours, and each run is represented by its extremes: lowest and highest for a line, largest
 * magnitude for bars. Short series keep every position.
 */
#include "engine/chart_decimation.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace qm {
namespace {

std::vector<std::size_t> everyPosition(std::size_t n)
{
    std::vector<std::size_t> all(n);
    std::iota(all.begin(), all.end(), std::size_t{0});
    return all;
}

// Start of bucket b of `buckets` over n positions.
std::size_t bucketStart(std::size_t b, std::size_t buckets, std::size_t n)
{
    // Multiplying before dividing makes each bucket end where the next starts: 10 positions in 3
    // buckets start at 0, 3 and 6 and end at 10.
    return b * n / buckets;
}

} // namespace

std::vector<std::size_t> lineDecimation(std::span<const double> values, std::size_t maxPoints)
{
    const std::size_t n = values.size();
    if (n <= std::max<std::size_t>(maxPoints, 2)) {
        return everyPosition(n);
    }
    // Two places go to the end points and each bucket may add two: a limit of 10 gives 4 buckets.
    // With a limit of 2 or 3 the one-bucket minimum can return four positions.
    const std::size_t buckets = std::max<std::size_t>(1, (maxPoints - 2) / 2);
    std::vector<std::size_t> kept;
    kept.reserve(2 * buckets + 2);
    kept.push_back(0);
    for (std::size_t b = 0; b < buckets; ++b) {
        const std::size_t from = bucketStart(b, buckets, n);
        const std::size_t to = bucketStart(b + 1, buckets, n);
        if (from >= to) {
            continue;
        }
        std::size_t low = from;
        std::size_t high = from;
        double lowest = values[from];
        double highest = lowest;
        for (std::size_t i = from + 1; i < to; ++i) {
            const double v = values[i];
            if (v < lowest) {
                lowest = v;
                low = i;
            }
            if (v > highest) {
                highest = v;
                high = i;
            }
        }
        kept.push_back(std::min(low, high));
        kept.push_back(std::max(low, high));
    }
    kept.push_back(n - 1);
    std::sort(kept.begin(), kept.end());
    // A flat bucket adds the same position twice, and an end point may also be an extreme. Sorting
    // first brings repeats together, as unique only drops neighbours.
    kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
    return kept;
}

std::vector<std::size_t> barDecimation(std::span<const double> values, std::size_t maxBars)
{
    const std::size_t n = values.size();
    if (n <= std::max<std::size_t>(maxBars, 1)) {
        return everyPosition(n);
    }
    std::vector<std::size_t> kept;
    kept.reserve(maxBars);
    for (std::size_t b = 0; b < maxBars; ++b) {
        const std::size_t from = bucketStart(b, maxBars, n);
        const std::size_t to = bucketStart(b + 1, maxBars, n);
        if (from >= to) {
            continue;
        }
        std::size_t best = from;
        for (std::size_t i = from + 1; i < to; ++i) {
            // The sign is ignored, so -50 wins over 30.
            if (std::fabs(values[i]) > std::fabs(values[best])) {
                best = i;
            }
        }
        kept.push_back(best);
    }
    return kept;
}

} // namespace qm
