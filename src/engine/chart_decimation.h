#pragma once
// Long series thinned for drawing. A chart a thousand pixels wide shows no more than a few
// thousand points; the thinned series keeps the shape (each bucket's extremes) and the tooltips
// still read the full series through the positions returned.

#include <cstddef>
#include <span>
#include <vector>

namespace qm {

// Positions of the points to draw a line through, ascending: the first and the last point, and
// in each of about maxPoints/2 equal buckets its lowest and highest value (the earlier on a tie).
// Every position when the series has no more than maxPoints points.
std::vector<std::size_t> lineDecimation(std::span<const double> values, std::size_t maxPoints);

// Positions of the bars to draw, ascending: one per bucket of equal width, the bar of the largest
// magnitude (the earlier on a tie), so that a spike is never thinned away. Every position when the
// series has no more than maxBars bars.
std::vector<std::size_t> barDecimation(std::span<const double> values, std::size_t maxBars);

} // namespace qm
