#pragma once
// The questions a screen asks before it changes a logged trade, and the checks of the figures the
// trader typed for a one-step close. The root's operations change the trade once asked.

#include "app/ui/dialogs.h"
#include "model/records.h"

#include <optional>

namespace qm {

// Asked by the Trade Log and the trade detail dialog before a delete.
ui::ConfirmOptions deleteTradeQuestion();

// Asked by the Trade Log's Quick Close: "Close {symbol}?" at that exit price.
ui::ConfirmOptions closeTradeQuestion(const Trade& trade, double exitPrice);

// Why the Quick Close figures cannot be used (an exit price not above 0, fees below 0), or
// nothing when they can.
std::optional<ui::AlertOptions> quickCloseProblem(double exitPrice, std::optional<double> fees);

} // namespace qm
