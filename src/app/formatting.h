#pragma once
// The formatters as the screens call them: money and compact money default to the currency and
// number display mode of the last journal that was saved successfully (the local mirror's), USD
// and auto-safe before the first one.

#include "model/enums.h"
#include "model/records.h"

#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace qm::ui {

struct FormatDefaults {
    std::string currency = "USD";
    NumberDisplayMode numberDisplayMode = NumberDisplayMode::AutoSafe;
};

const FormatDefaults& formatDefaults();
// Called by the root after every successful save (and at start) with the saved journal.
void setFormatDefaults(const Journal& saved);

QString money(std::optional<double> amount);
QString money(std::optional<double> amount, std::string_view currency);
QString compactMoney(std::optional<double> amount);
QString compactMoney(std::optional<double> amount, std::string_view currency);

inline QString qstr(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace qm::ui
