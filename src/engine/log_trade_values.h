#pragma once
// What the Log Trade form holds while the trader types: numbers stay the text as typed (an empty
// text means "not given") and are read only when a figure needs them, so nothing the trader
// typed is ever rewritten behind their back.

#include "model/enums.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qm {

struct PreTradeConfirmations {
    bool matchesPlaybook = false;
    bool stopLossPlacedBeforeEntry = false;
    bool notRevengeTrade = false;
    bool willingToAcceptLoss = false;
    bool all() const
    {
        return matchesPlaybook && stopLossPlacedBeforeEntry && notRevengeTrade && willingToAcceptLoss;
    }
    bool operator==(const PreTradeConfirmations&) const = default;
};

struct LogTradeValues {
    std::string symbol; // upper-cased as typed
    Direction direction = Direction::Long;
    std::string entryPrice;
    std::string stopLoss;
    std::string takeProfit;
    std::string positionInput;
    std::string openedAt; // yyyy-MM-ddTHH:mm, wall clock in the trading time zone
    InstrumentProfile instrumentProfile = InstrumentProfile::Stock;
    PositionMode positionMode = PositionMode::Unit;
    std::string leverage = "1";
    std::vector<std::string> setups; // selection order; the first is the primary setup
    std::string fees;
    std::string optionType; // "" or an OptionType's stored text
    std::string optionStrike;
    std::string optionExpiry; // yyyy-MM-dd
    std::string optionPremium;
    std::string optionContracts;
    std::string optionNotes;
    std::string notes;
    bool followedPlan = true;
    std::string screenshotName;
    std::string screenshotUrl; // a data URL once the image is read
    std::string session;       // carried only by templates and Duplicate Previous Trade
    std::string timeframe;
    PreTradeConfirmations confirmations;
    std::map<std::string, bool> setupChecklistTicks; // by checklist item text
    bool operator==(const LogTradeValues&) const = default;

    const std::string& primarySetup() const
    {
        static const std::string none;
        return setups.empty() ? none : setups.front();
    }
};

// A typed number: none for blank or unreadable text and for infinities (a number field has no
// value then).
std::optional<double> typedNumber(const std::string& text);

} // namespace qm
