/*
 * Reads loosely typed trade values as numbers, texts or flags, largely by JavaScript's rules, and
 * turns a stored trade back into such an input. A value that cannot be read yields NaN, no text or
 * the caller's fallback instead of an error, so callers check the result. Two tables tie field
 * names to members, and the lookups by name give out pointers into the caller's own input.
 */
#include "engine/trade_input.h"

#include "engine/text.h"
#include "model/number_text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

namespace qm {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Reads the whole trimmed text or gives NaN. For "-12.5" the sign is noted and cut off, 12.5 is
// parsed, and the sign is put back at the end.
double numberFromText(std::string_view text)
{
    text = trimmed(text);
    // Blank text is NaN and not 0, so an empty entry can be told from a typed zero.
    if (text.empty()) {
        return kNaN;
    }
    bool negative = false;
    // from_chars takes no leading plus, so the sign is handled here. Only one is removed: "--5"
    // still starts with a minus afterwards and ends as NaN.
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Matched in this exact spelling only; "infinity" or "INF" falls through to the digit test and
    // gives NaN.
    if (text == "Infinity") {
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    }
    // Only plain decimal text: from_chars would also take "inf" and "nan", which are not numbers
    // to JavaScript.
    if (text.empty() || !((text.front() >= '0' && text.front() <= '9') || text.front() == '.')) {
        return kNaN;
    }
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Anything left over rejects the whole text, so "12abc" and "1,000" are NaN, not 12 and 1. An
    // out-of-range number passes, as from_chars still reports the end of the text it matched.
    if (end != text.data() + text.size()) {
        return kNaN;
    }
    if (ec == std::errc::result_out_of_range) {
        // Too large is an infinity, too small is 0, as JavaScript reads such text.
        const bool tiny = text.find("e-") != std::string_view::npos ||
                          text.find("E-") != std::string_view::npos || text.front() == '.' ||
                          text.starts_with("0.");
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (ec != std::errc{}) {
        return kNaN;
    }
    return negative ? -value : value;
}

// The names are matched exactly, letter case included. A field left out of this table can't be
// reached through looseField, and each member must be a Loose; lists have their own table.
constexpr std::pair<std::string_view, Loose TradeInput::*> kScalarFields[] = {
    {"id", &TradeInput::id},
    {"accountId", &TradeInput::accountId},
    {"tradingPlanId", &TradeInput::tradingPlanId},
    {"symbol", &TradeInput::symbol},
    {"instrumentProfile", &TradeInput::instrumentProfile},
    {"positionMode", &TradeInput::positionMode},
    {"direction", &TradeInput::direction},
    {"entryPrice", &TradeInput::entryPrice},
    {"stopLoss", &TradeInput::stopLoss},
    {"takeProfit", &TradeInput::takeProfit},
    {"exitPrice", &TradeInput::exitPrice},
    {"positionInput", &TradeInput::positionInput},
    {"accountSize", &TradeInput::accountSize},
    {"riskPercent", &TradeInput::riskPercent},
    {"leverage", &TradeInput::leverage},
    {"leverageCap", &TradeInput::leverageCap},
    {"fees", &TradeInput::fees},
    {"contractMultiplierUsed", &TradeInput::contractMultiplierUsed},
    {"contractMultiplierSource", &TradeInput::contractMultiplierSource},
    {"contractAssumptionLabel", &TradeInput::contractAssumptionLabel},
    {"optionType", &TradeInput::optionType},
    {"optionStrike", &TradeInput::optionStrike},
    {"optionExpiry", &TradeInput::optionExpiry},
    {"optionPremium", &TradeInput::optionPremium},
    {"optionContracts", &TradeInput::optionContracts},
    {"optionNotes", &TradeInput::optionNotes},
    {"openedAt", &TradeInput::openedAt},
    {"closedAt", &TradeInput::closedAt},
    {"createdAt", &TradeInput::createdAt},
    {"setup", &TradeInput::setup},
    {"strategy", &TradeInput::strategy},
    {"session", &TradeInput::session},
    {"timeframe", &TradeInput::timeframe},
    {"emotionalState", &TradeInput::emotionalState},
    {"confidenceScore", &TradeInput::confidenceScore},
    {"notes", &TradeInput::notes},
    {"screenshotUrl", &TradeInput::screenshotUrl},
    {"screenshotFile", &TradeInput::screenshotFile},
    {"isNewsTrade", &TradeInput::isNewsTrade},
    {"followedPlan", &TradeInput::followedPlan},
    {"setupFitStatus", &TradeInput::setupFitStatus},
    {"manualViolation", &TradeInput::manualViolation},
    {"pnlOverride", &TradeInput::pnlOverride},
};

constexpr std::pair<std::string_view, LooseList TradeInput::*> kListFields[] = {
    {"setups", &TradeInput::setups},
    {"mistakeTags", &TradeInput::mistakeTags},
    {"setupFitWarnings", &TradeInput::setupFitWarnings},
};

// An empty vector gives a list that is present but empty, which differs from the absent list of
// the overload below.
LooseList listOf(const std::vector<std::string>& items)
{
    std::vector<Loose> out;
    out.reserve(items.size());
    for (const auto& s : items) {
        out.emplace_back(s);
    }
    return out;
}

// Keeps "no list" apart from "an empty list" for readers that treat the two differently.
LooseList listOf(const std::optional<std::vector<std::string>>& items)
{
    return items ? listOf(*items) : std::nullopt;
}

} // namespace

// Missing gives NaN, null gives 0, true gives 1, and text goes through numberFromText, so " 7 " is
// 7. A number is passed on as it is, even NaN or an infinity.
double looseNumber(const Loose& v)
{
    return std::visit(
        [](const auto& x) -> double {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return kNaN;
            } else if constexpr (std::is_same_v<T, std::nullptr_t>) {
                // Null counts as zero here, so a caller for whom null means "not given" has to
                // test for it before asking for the number.
                return 0;
            } else if constexpr (std::is_same_v<T, bool>) {
                return x ? 1 : 0;
            } else if constexpr (std::is_same_v<T, double>) {
                return x;
            } else {
                return numberFromText(x);
            }
        },
        v.value);
}

// Text comes back untrimmed, and empty text is still a text; only missing and null values give
// none.
std::optional<std::string> looseText(const Loose& v)
{
    if (const auto* s = v.text()) {
        return *s;
    }
    if (const auto* d = std::get_if<double>(&v.value)) {
        return jsNumber(*d);
    }
    if (const auto* b = v.boolean()) {
        return std::string(*b ? "true" : "false");
    }
    return std::nullopt;
}

// The fallback is used only for missing and null values. Blank text is a plain false, whatever the
// fallback says.
bool looseFlag(const Loose& v, bool fallback)
{
    if (const auto* b = v.boolean()) {
        return *b;
    }
    if (const auto* d = std::get_if<double>(&v.value)) {
        // NaN compares unequal to 0, so without the second test it would count as true.
        return *d != 0 && !std::isnan(*d);
    }
    if (const auto* s = v.text()) {
        const std::string_view t = trimmed(*s);
        // " FALSE " and "0" are false once trimmed, but any other text is true, including "no" and
        // "0.0".
        return !t.empty() && !equalsIgnoringCase(t, "false") && t != "0";
    }
    return fallback;
}

// Enums go in as their words, and pnlOverride is not set from the trade, so it keeps its default.
// A field added to both types has to be copied here as well, or it is lost on the way.
TradeInput tradeInputFrom(const Trade& t)
{
    TradeInput in;
    in.id = t.id;
    in.accountId = Loose::optional(t.accountId);
    in.tradingPlanId = Loose::nullable(t.tradingPlanId);
    in.symbol = t.symbol;
    in.instrumentProfile = std::string(toString(t.instrumentProfile));
    in.positionMode = std::string(toString(t.positionMode));
    in.direction = std::string(toString(t.direction));
    in.entryPrice = t.entryPrice;
    in.stopLoss = Loose::nullable(t.stopLoss);
    in.takeProfit = Loose::nullable(t.takeProfit);
    in.exitPrice = Loose::nullable(t.exitPrice);
    in.positionInput = t.positionInput;
    in.accountSize = Loose::nullable(t.accountSize);
    in.riskPercent = Loose::nullable(t.riskPercent);
    in.leverage = t.leverage;
    in.leverageCap = t.leverageCap;
    in.fees = Loose::optional(t.fees);
    in.contractMultiplierUsed = Loose::optional(t.contractMultiplierUsed);
    in.contractMultiplierSource = Loose::optional(t.contractMultiplierSource);
    in.contractAssumptionLabel = Loose::optional(t.contractAssumptionLabel);
    in.optionType = Loose::optional(t.optionType);
    in.optionStrike = Loose::optional(t.optionStrike);
    in.optionExpiry = Loose::optional(t.optionExpiry);
    in.optionPremium = Loose::optional(t.optionPremium);
    in.optionContracts = Loose::optional(t.optionContracts);
    in.optionNotes = Loose::optional(t.optionNotes);
    in.openedAt = t.openedAt;
    in.closedAt = Loose::nullable(t.closedAt);
    in.createdAt = t.createdAt;
    in.setup = t.setup;
    in.setups = listOf(t.setups);
    in.strategy = t.strategy;
    in.session = t.session;
    in.timeframe = t.timeframe;
    in.emotionalState = t.emotionalState;
    in.confidenceScore = Loose::nullable(t.confidenceScore);
    in.mistakeTags = listOf(t.mistakeTags);
    in.notes = t.notes;
    in.screenshotUrl = t.screenshotUrl;
    in.screenshotFile = Loose::optional(t.screenshotFile);
    in.isNewsTrade = t.isNewsTrade;
    in.followedPlan = t.followedPlan;
    // The two checklists are handed over whole, not as loose values, and stand in neither name
    // table, so the lookups below don't find them.
    in.checklist = t.checklist;
    in.setupChecklist = t.setupChecklist;
    in.setupFitStatus = Loose::optional(t.setupFitStatus);
    in.setupFitWarnings = listOf(t.setupFitWarnings);
    in.manualViolation = t.manualViolation;
    return in;
}

// The pointer leads into `input` and lasts only as long as that object. Unknown names and the
// names of list fields give null, so check before writing through it.
Loose* looseField(TradeInput& input, std::string_view name)
{
    for (const auto& [key, member] : kScalarFields) {
        if (key == name) {
            return &(input.*member);
        }
    }
    return nullptr;
}

// A non-null result says that the field exists, not that it holds a list: the LooseList it points
// to may itself be empty of one.
LooseList* looseListField(TradeInput& input, std::string_view name)
{
    for (const auto& [key, member] : kListFields) {
        if (key == name) {
            return &(input.*member);
        }
    }
    return nullptr;
}

} // namespace qm
