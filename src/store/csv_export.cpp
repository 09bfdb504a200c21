/*
 * Turns trades into CSV text, one CsvLine per trade, appended to a single growing string.
 * tradesCsv settles each trade's account name and the line breaks, writeTrade fixes the order of
 * the columns, and CsvLine handles commas, quoting and the formula guard. The result is returned
 * as text and is not saved here.
 */
#include "store/csv_export.h"

#include "engine/csv_import.h"
#include "engine/format.h"
#include "model/enums.h"
#include "model/number_text.h"

#include <optional>
#include <unordered_map>

namespace qm {
namespace {

// Values are matched to these names by position alone, so a column added, moved or removed here
// needs the same change in writeTrade.
constexpr std::string_view kHeader =
    "openedAt,closedAt,symbol,direction,entryPrice,exitPrice,stopLoss,takeProfit,positionInput,leverage,pnl,"
    "rMultiple,plannedRR,disciplineScore,setup,session,timeframe,followedPlan,notes,fees,id,"
    "instrumentProfile,"
    "positionMode,strategy,emotionalState,confidenceScore,mistakeTags,plannedRiskPct,plannedRisk,"
    "plannedReward,accountSize,isNewsTrade,manualViolation,failedRules,hasScreenshot,createdAt,updatedAt,"
    "setupFitStatus,setupFitWarnings,accountId,accountName,optionType,optionStrike,optionExpiry,"
    "optionPremium,optionContracts,optionNotes,contractMultiplierUsed,contractMultiplierSource,"
    "contractAssumptionLabel,setups";

// Shared by the failedRules cell and violationRuleNames, so that both leave out the same rule.
bool countsAsViolation(const RuleCheck& check)
{
    return !check.passed && check.ruleName != "Max Consecutive Losses";
}

// Writes one line's values: each quoted with its quotes doubled, joined by commas. A text that a
// spreadsheet would take for a formula (it begins with = + - @, a tab or a carriage return) gets a
// leading apostrophe, which the import reads back off; numbers are written as numbers.
class CsvLine
{
public:
    explicit CsvLine(std::string& out) : out_(out) {}

    void text(std::string_view value)
    {
        open();
        // The apostrophe belongs inside the cell, so it goes in after the opening quote and ahead
        // of the value.
        guardFormula(value);
        std::size_t start = 0;
        // Copies up to and including each quote, then adds a second one. For a"b the first round
        // appends a" and another ", and the rest, b, follows after the loop.
        for (std::size_t quote = value.find('"'); quote != std::string_view::npos;
             quote = value.find('"', quote + 1)) {
            out_.append(value.substr(start, quote + 1 - start));
            out_.push_back('"');
            start = quote + 1;
        }
        out_.append(value.substr(start));
        out_.push_back('"');
    }
    void optionalText(const std::optional<std::string>& value) { value ? text(*value) : empty(); }
    // Skips the formula guard on purpose: -5 comes out as "-5" and stays a number, where text()
    // would put an apostrophe before it.
    void number(double value)
    {
        open();
        appendJsNumber(out_, value);
        out_.push_back('"');
    }
    // A missing value still takes up its column as "", which keeps later columns in place and
    // differs from a real zero, written as "0".
    void number(const std::optional<double>& value) { value ? number(*value) : empty(); }
    void flag(bool value) { text(value ? "true" : "false"); }
    // Items share one cell, so a and b give "a|b" and an empty list gives "". Only the first item
    // can stand at the start of the cell, so it alone is checked for a formula.
    void list(std::span<const std::string> items)
    {
        open();
        if (!items.empty()) {
            guardFormula(items.front());
        }
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (i > 0) {
                out_.push_back('|');
            }
            appendEscaped(items[i]);
        }
        out_.push_back('"');
    }
    void list(std::span<const std::string_view> items)
    {
        open();
        if (!items.empty()) {
            guardFormula(items.front());
        }
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (i > 0) {
                out_.push_back('|');
            }
            appendEscaped(items[i]);
        }
        out_.push_back('"');
    }
    // The rule names of the failed checks that count as violations, joined.
    void violations(std::span<const RuleCheck> checks)
    {
        open();
        // A flag rather than an index, because skipped checks may come before the first name
        // written and must not leave a separator behind.
        bool first = true;
        for (const RuleCheck& check : checks) {
            if (countsAsViolation(check)) {
                if (!first) {
                    out_.push_back('|');
                }
                first = false;
                appendEscaped(check.ruleName);
            }
        }
        out_.push_back('"');
    }
    void empty()
    {
        open();
        out_.push_back('"');
    }

private:
    void guardFormula(std::string_view value)
    {
        if (startsLikeFormula(value)) {
            out_.push_back('\'');
        }
    }
    // Begins a cell; the caller adds the closing quote. Each public method reaches this exactly
    // once per value, which is what keeps the commas right.
    void open()
    {
        if (!first_) {
            out_.push_back(',');
        }
        first_ = false;
        out_.push_back('"');
    }
    void appendEscaped(std::string_view value)
    {
        for (const char c : value) {
            out_.push_back(c);
            if (c == '"') {
                out_.push_back('"');
            }
        }
    }

    std::string& out_;
    // Never goes back to true, so an object serves for one line only; a second line written
    // through it would begin with a comma.
    bool first_ = true;
};

// Adds one line without a line feed. Each branch for a missing value must still write a cell, or
// the values after it would slide under the wrong headers.
void writeTrade(std::string& out, const Trade& t, std::string_view accountName)
{
    CsvLine line(out);
    line.text(t.openedAt);
    line.optionalText(t.closedAt);
    line.text(t.symbol);
    line.text(toString(t.direction));
    line.number(t.entryPrice);
    line.number(t.exitPrice);
    line.number(t.stopLoss);
    line.number(t.takeProfit);
    line.number(t.positionInput);
    line.number(t.leverage);
    line.number(t.pnl);
    line.number(t.rMultiple);
    line.number(t.plannedRR);
    line.number(t.disciplineScore);
    line.text(t.setup);
    line.text(t.session);
    line.text(t.timeframe);
    line.flag(t.followedPlan);
    line.text(t.notes);
    line.number(t.fees);
    line.text(t.id);
    line.text(toString(t.instrumentProfile));
    line.text(toString(t.positionMode));
    line.text(t.strategy);
    line.text(t.emotionalState);
    line.number(t.confidenceScore);
    line.list(t.mistakeTags);
    line.number(t.plannedRiskPct);
    line.number(t.plannedRisk);
    line.number(t.plannedReward);
    line.number(t.accountSize);
    line.flag(t.isNewsTrade);
    line.flag(t.manualViolation);
    line.violations(t.ruleChecks);
    // True when the trade has either an image URL or a non-empty file name; a file name that is
    // present but empty does not count.
    line.flag(!t.screenshotUrl.empty() || (t.screenshotFile && !t.screenshotFile->empty()));
    line.text(t.createdAt);
    line.text(t.updatedAt);
    line.optionalText(t.setupFitStatus);
    if (t.setupFitWarnings) {
        line.list(*t.setupFitWarnings);
    } else {
        line.empty();
    }
    line.optionalText(t.accountId);
    line.text(accountName);
    line.optionalText(t.optionType);
    line.number(t.optionStrike);
    line.optionalText(t.optionExpiry);
    line.number(t.optionPremium);
    line.number(t.optionContracts);
    line.optionalText(t.optionNotes);
    line.number(t.contractMultiplierUsed);
    line.optionalText(t.contractMultiplierSource);
    line.optionalText(t.contractAssumptionLabel);
    // A trade with no list of setups, or an empty one, repeats its single setup here, so the
    // column reads the same way for both kinds of trade.
    if (t.setups && !t.setups->empty()) {
        line.list(*t.setups);
    } else {
        line.text(t.setup);
    }
}

} // namespace

// The views point into the trade's own rule checks, so the trade must outlive the result and stay
// unchanged while it is used.
std::vector<std::string_view> violationRuleNames(const Trade& trade)
{
    std::vector<std::string_view> names;
    for (const RuleCheck& check : trade.ruleChecks) {
        if (countsAsViolation(check)) {
            names.push_back(check.ruleName);
        }
    }
    return names;
}

std::string tradesCsv(std::span<const TradePtr> trades, std::span<const Account> accounts)
{
    // Keys and values are views into `accounts`, which avoids copying and is enough because the
    // map ends with this call.
    std::unordered_map<std::string_view, std::string_view> names;
    for (const Account& account : accounts) {
        if (account.id) {
            names.emplace(*account.id, account.name); // the first account of an id names it
        }
    }
    // front() may not be called on an empty span; with no accounts the name is simply empty.
    const std::string_view fallbackName = accounts.empty() ? std::string_view() : accounts.front().name;

    std::string out;
    // Generous: pages the text never reaches are never touched, while growing would copy it all.
    out.reserve(kHeader.size() + trades.size() * 1536);
    out.append(kHeader);
    for (const TradePtr& trade : trades) {
        // Skipped before the line feed is added, so an empty pointer leaves no blank line.
        if (!trade) {
            continue;
        }
        std::string_view accountName = fallbackName;
        if (trade->accountId) {
            if (const auto found = names.find(*trade->accountId); found != names.end()) {
                accountName = found->second;
            }
        }
        // The line feed goes before each trade, so the text does not end with one and no trades at
        // all gives just the header.
        out.push_back('\n');
        writeTrade(out, *trade, accountName);
    }
    return out;
}

std::string tradesCsvFileName(Instant now)
{
    return "quellmark-trades-" + fileStamp(now) + ".csv";
}

} // namespace qm
