/*
 * Converts the model's enums to and from fixed text codes and supplies display labels for some of
 * them. One constant table per enum holds the pairs of value and code; toString searches it by
 * value through nameOf, and parseEnum searches the same table by text through valueOf, so the two
 * directions cannot drift apart. The label functions are separate switches and comparisons, so
 * their wording can change without touching the codes. No mutable state is involved, and the
 * tables are compile-time constants, so the conversions may be called in any order, even during
 * static initialisation.
 */
#include "model/enums.h"

#include <array>
#include <utility>

namespace qm {
namespace {

// N has to equal the number of rows written. Too many rows fail to compile, but too few compile
// and leave value-initialised rows with an empty name, and valueOf would then match empty text to
// the enumerator with value 0.
template <class E, std::size_t N>
using Table = std::array<std::pair<E, std::string_view>, N>;

// The first row doubles as the fallback of nameOf, so reordering rows changes what a value outside
// the table is written as. Here that fallback is "PERSONAL".
constexpr Table<AccountType, 4> kAccountTypes{{{AccountType::Personal, "PERSONAL"},
                                               {AccountType::Funded, "FUNDED"},
                                               {AccountType::PropChallenge, "PROP_CHALLENGE"},
                                               {AccountType::LargeAccount, "LARGE_ACCOUNT"}}};
// "USD" is also a code in kModes. The tables are separate per enum, so the same text can mean a
// different value in each without a clash.
constexpr Table<LossUnit, 2> kLossUnits{{{LossUnit::Usd, "USD"}, {LossUnit::Percent, "PERCENT"}}};
constexpr Table<DrawdownType, 4> kDrawdownTypes{{{DrawdownType::StaticMaxLoss, "STATIC_MAX_LOSS"},
                                                 {DrawdownType::EndOfDayTrailing, "END_OF_DAY_TRAILING"},
                                                 {DrawdownType::IntradayTrailing, "INTRADAY_TRAILING"},
                                                 {DrawdownType::TrailingToBreakeven, "TRAILING_TO_BREAKEVEN"}}};
constexpr Table<InstrumentProfile, 7> kProfiles{{{InstrumentProfile::Stock, "STOCK"},
                                                 {InstrumentProfile::Option, "OPTION"},
                                                 {InstrumentProfile::Futures, "FUTURES"},
                                                 {InstrumentProfile::Forex, "FOREX"},
                                                 {InstrumentProfile::Metal, "METAL"},
                                                 {InstrumentProfile::Crypto, "CRYPTO"},
                                                 {InstrumentProfile::Cfd, "CFD"}}};
constexpr Table<PositionMode, 4> kModes{{{PositionMode::Usd, "USD"},
                                         {PositionMode::Lot, "LOT"},
                                         {PositionMode::Contract, "CONTRACT"},
                                         {PositionMode::Unit, "UNIT"}}};
constexpr Table<Direction, 2> kDirections{{{Direction::Long, "LONG"}, {Direction::Short, "SHORT"}}};
constexpr Table<Severity, 4> kSeverities{{{Severity::Low, "LOW"},
                                          {Severity::Medium, "MEDIUM"},
                                          {Severity::High, "HIGH"},
                                          {Severity::Critical, "CRITICAL"}}};
constexpr Table<ThemeMode, 3> kThemes{
    {{ThemeMode::Dark, "DARK"}, {ThemeMode::Dim, "DIM"}, {ThemeMode::HighContrast, "HIGH_CONTRAST"}}};
constexpr Table<NumberDisplayMode, 2> kNumberModes{
    {{NumberDisplayMode::AutoSafe, "AUTO_SAFE"}, {NumberDisplayMode::Compact, "COMPACT"}}};
constexpr Table<DailyResetSchedule, 3> kSchedules{{{DailyResetSchedule::NewYork5pm, "NEW_YORK_5PM"},
                                                   {DailyResetSchedule::LocalMidnight, "LOCAL_MIDNIGHT"},
                                                   {DailyResetSchedule::CustomLocal, "CUSTOM_LOCAL"}}};
constexpr Table<RiskMode, 4> kRiskModes{{{RiskMode::Flexible, "FLEXIBLE"},
                                         {RiskMode::Guided, "GUIDED"},
                                         {RiskMode::Lock, "LOCK"},
                                         {RiskMode::Custom, "CUSTOM"}}};
constexpr Table<Enforcement, 2> kEnforcements{{{Enforcement::Warn, "WARN"}, {Enforcement::Block, "BLOCK"}}};
constexpr Table<MainInsightFocus, 5> kFocuses{{{MainInsightFocus::Auto, "AUTO"},
                                               {MainInsightFocus::Discipline, "DISCIPLINE"},
                                               {MainInsightFocus::Risk, "RISK"},
                                               {MainInsightFocus::Performance, "PERFORMANCE"},
                                               {MainInsightFocus::AccountKiller, "ACCOUNT_KILLER"}}};
// These codes are lower case, unlike those of the tables above, and matching is exact: "active"
// parses, "ACTIVE" does not.
constexpr Table<PlaybookStatus, 2> kPlaybookStatuses{{{PlaybookStatus::Active, "active"},
                                                      {PlaybookStatus::Retired, "retired"}}};
constexpr Table<SetupFitStatus, 3> kFitStatuses{{{SetupFitStatus::NoPlaybook, "no_playbook"},
                                                  {SetupFitStatus::Good, "good"},
                                                  {SetupFitStatus::NeedsReview, "needs_review"}}};
constexpr Table<OptionType, 2> kOptionTypes{{{OptionType::Call, "CALL"}, {OptionType::Put, "PUT"}}};

// Linear search by value, which is enough for tables of a few rows. The returned view points at a
// string literal, so callers may keep it for the life of the program.
template <class E, std::size_t N>
std::string_view nameOf(const Table<E, N>& table, E value)
{
    for (const auto& [v, name] : table) {
        if (v == value) {
            return name;
        }
    }
    // Reached only for a value without a row, such as an integer cast to the enum. It yields the
    // first row's code, for example "USD" for a LossUnit, so the result is still text that
    // parseEnum accepts. The table must therefore have at least one row.
    return table[0].second;
}

// Compares whole strings byte by byte, without trimming or case folding: "LONG" gives
// Direction::Long, while "long" and " LONG" give nothing. The caller decides what an unknown code
// means, as no default is chosen here.
template <class E, std::size_t N>
std::optional<E> valueOf(const Table<E, N>& table, std::string_view text)
{
    for (const auto& [v, name] : table) {
        if (name == text) {
            return v;
        }
    }
    return std::nullopt;
}

} // namespace

// The argument's type picks the overload and with it the table. A new enum needs a table, an
// overload here and a parseEnum specialisation below that names the same table; otherwise its text
// would not read back to the same value.
std::string_view toString(AccountType v) { return nameOf(kAccountTypes, v); }
std::string_view toString(LossUnit v) { return nameOf(kLossUnits, v); }
std::string_view toString(DrawdownType v) { return nameOf(kDrawdownTypes, v); }
std::string_view toString(InstrumentProfile v) { return nameOf(kProfiles, v); }
std::string_view toString(PositionMode v) { return nameOf(kModes, v); }
std::string_view toString(Direction v) { return nameOf(kDirections, v); }
std::string_view toString(Severity v) { return nameOf(kSeverities, v); }
std::string_view toString(ThemeMode v) { return nameOf(kThemes, v); }
std::string_view toString(NumberDisplayMode v) { return nameOf(kNumberModes, v); }
std::string_view toString(DailyResetSchedule v) { return nameOf(kSchedules, v); }
std::string_view toString(RiskMode v) { return nameOf(kRiskModes, v); }
std::string_view toString(Enforcement v) { return nameOf(kEnforcements, v); }
std::string_view toString(MainInsightFocus v) { return nameOf(kFocuses, v); }
std::string_view toString(PlaybookStatus v) { return nameOf(kPlaybookStatuses, v); }
std::string_view toString(SetupFitStatus v) { return nameOf(kFitStatuses, v); }
std::string_view toString(OptionType v) { return nameOf(kOptionTypes, v); }

// Text alone cannot tell which enum is wanted, so callers name it: parseEnum<PositionMode>("USD")
// gives PositionMode::Usd, parseEnum<LossUnit>("USD") gives LossUnit::Usd.
template <> std::optional<AccountType> parseEnum<AccountType>(std::string_view t) { return valueOf(kAccountTypes, t); }
template <> std::optional<LossUnit> parseEnum<LossUnit>(std::string_view t) { return valueOf(kLossUnits, t); }
template <> std::optional<DrawdownType> parseEnum<DrawdownType>(std::string_view t) { return valueOf(kDrawdownTypes, t); }
template <> std::optional<InstrumentProfile> parseEnum<InstrumentProfile>(std::string_view t) { return valueOf(kProfiles, t); }
template <> std::optional<PositionMode> parseEnum<PositionMode>(std::string_view t) { return valueOf(kModes, t); }
template <> std::optional<Direction> parseEnum<Direction>(std::string_view t) { return valueOf(kDirections, t); }
template <> std::optional<Severity> parseEnum<Severity>(std::string_view t) { return valueOf(kSeverities, t); }
template <> std::optional<ThemeMode> parseEnum<ThemeMode>(std::string_view t) { return valueOf(kThemes, t); }
template <> std::optional<NumberDisplayMode> parseEnum<NumberDisplayMode>(std::string_view t) { return valueOf(kNumberModes, t); }
template <> std::optional<DailyResetSchedule> parseEnum<DailyResetSchedule>(std::string_view t) { return valueOf(kSchedules, t); }
template <> std::optional<RiskMode> parseEnum<RiskMode>(std::string_view t) { return valueOf(kRiskModes, t); }
template <> std::optional<Enforcement> parseEnum<Enforcement>(std::string_view t) { return valueOf(kEnforcements, t); }
template <> std::optional<MainInsightFocus> parseEnum<MainInsightFocus>(std::string_view t) { return valueOf(kFocuses, t); }
template <> std::optional<PlaybookStatus> parseEnum<PlaybookStatus>(std::string_view t) { return valueOf(kPlaybookStatuses, t); }
template <> std::optional<SetupFitStatus> parseEnum<SetupFitStatus>(std::string_view t) { return valueOf(kFitStatuses, t); }
template <> std::optional<OptionType> parseEnum<OptionType>(std::string_view t) { return valueOf(kOptionTypes, t); }

// The switch has no default, which lets compilers that check enum switches warn when a new
// enumerator lacks a label. A value outside the enum gets the neutral "Account" after it.
std::string_view displayName(AccountType v)
{
    switch (v) {
    case AccountType::Funded: return "Funded Account";
    case AccountType::PropChallenge: return "Prop Challenge";
    case AccountType::LargeAccount: return "Large Account";
    case AccountType::Personal: return "Personal Account";
    }
    return "Account";
}

// Goes through parseEnum, so "FUNDED" becomes "Funded Account", while "funded", empty or unknown
// text becomes plain "Account". Unreadable text is thus not presented as a personal account,
// although Personal is the table's first row.
std::string_view accountTypeDisplayName(std::string_view storedText)
{
    if (auto type = parseEnum<AccountType>(storedText)) {
        return displayName(*type);
    }
    return "Account";
}

std::string_view displayName(DrawdownType v)
{
    switch (v) {
    case DrawdownType::EndOfDayTrailing: return "EOD Trailing";
    case DrawdownType::IntradayTrailing: return "Intraday Trailing";
    case DrawdownType::TrailingToBreakeven: return "Trail to Breakeven";
    // Leaves the switch to share the final return, so a value outside the enum is also labelled
    // "Fixed Drawdown".
    case DrawdownType::StaticMaxLoss: break;
    }
    return "Fixed Drawdown";
}

std::string_view positionModeLabel(PositionMode v)
{
    switch (v) {
    case PositionMode::Usd: return "USD Margin / Capital Used";
    case PositionMode::Lot: return "Lots";
    case PositionMode::Contract: return "Contracts";
    case PositionMode::Unit: return "Units / Shares";
    }
    // A value outside the enum reads the same as PositionMode::Contract.
    return "Contracts";
}

// Sessions are handled as plain text codes with no enum or table here. A known code returns a
// literal, but an unknown one returns the argument's own view, so that result is valid only as
// long as the caller's text; do not keep it after passing a temporary string.
std::string_view sessionLabel(std::string_view code)
{
    if (code == "ASIA") return "Asia";
    if (code == "LONDON") return "London";
    if (code == "NEW_YORK_AM") return "New York AM";
    if (code == "NEW_YORK_PM") return "New York PM";
    if (code == "AFTER_HOURS") return "After Hours";
    if (code == "PREMARKET") return "Premarket";
    return code;
}

// Shortens just the two New York sessions and leaves the rest to sessionLabel: "NEW_YORK_AM" gives
// "NY AM", "LONDON" gives "London". An unknown code comes back unchanged, with the same lifetime
// limit as there.
std::string_view sessionShortLabel(std::string_view code)
{
    if (code == "NEW_YORK_AM") return "NY AM";
    if (code == "NEW_YORK_PM") return "NY PM";
    return sessionLabel(code);
}

} // namespace qm
