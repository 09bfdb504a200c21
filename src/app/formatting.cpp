/*
 * Formats amounts as QStrings through the engine's formatters, filling in what the caller leaves
 * out from one shared set of defaults.
 */
#include "app/formatting.h"

#include "engine/format.h"

namespace qm::ui {

namespace {
// There is no lock around this, so setting and reading it belong on one thread.
FormatDefaults gDefaults;
} // namespace

const FormatDefaults& formatDefaults() { return gDefaults; }

void setFormatDefaults(const Journal& saved)
{
    gDefaults.currency = saved.account.currency.empty() ? std::string("USD") : saved.account.currency;
    gDefaults.numberDisplayMode = saved.settings.numberDisplayMode;
}

QString money(std::optional<double> amount) { return qstr(qm::money(amount, gDefaults.currency)); }

QString money(std::optional<double> amount, std::string_view currency) { return qstr(qm::money(amount, currency)); }

QString compactMoney(std::optional<double> amount)
{
    return qstr(qm::compactMoney(amount, gDefaults.currency, gDefaults.numberDisplayMode));
}

// The given currency replaces only the default currency; the number display mode still comes from
// the shared defaults.
QString compactMoney(std::optional<double> amount, std::string_view currency)
{
    return qstr(qm::compactMoney(amount, currency, gDefaults.numberDisplayMode));
}

} // namespace qm::ui
