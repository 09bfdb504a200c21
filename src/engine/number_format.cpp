/*
 * Writes a double as text through Decimal's plain form.
 */
#include "engine/number_format.h"

#include "engine/decimal.h"

namespace qm {

std::string plainNumber(double value)
{
    return Decimal::fromDouble(value).toPlainString();
}

} // namespace qm
