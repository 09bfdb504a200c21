#pragma once
// The journal's enumerations. Stored as upper-case strings; a stored value outside a set reads as
// the set's default (its raw text is kept and written back, see raw_json.h).

#include <optional>
#include <string_view>

namespace qm {

enum class AccountType { Personal, Funded, PropChallenge, LargeAccount };
enum class LossUnit { Usd, Percent };
enum class DrawdownType { StaticMaxLoss, EndOfDayTrailing, IntradayTrailing, TrailingToBreakeven };
enum class InstrumentProfile { Stock, Option, Futures, Forex, Metal, Crypto, Cfd };
enum class PositionMode { Usd, Lot, Contract, Unit };
enum class Direction { Long, Short };
enum class Severity { Low, Medium, High, Critical };
enum class ThemeMode { Dark, Dim, HighContrast };
enum class NumberDisplayMode { AutoSafe, Compact };
enum class DailyResetSchedule { NewYork5pm, LocalMidnight, CustomLocal };
enum class RiskMode { Flexible, Guided, Lock, Custom };
enum class Enforcement { Warn, Block };
enum class MainInsightFocus { Auto, Discipline, Risk, Performance, AccountKiller };
// Stored in lower case: "active", "retired".
enum class PlaybookStatus { Active, Retired };
// How a trade fitted its playbook when it was logged: "no_playbook", "good", "needs_review".
enum class SetupFitStatus { NoPlaybook, Good, NeedsReview };
// An option trade's type: "CALL", "PUT".
enum class OptionType { Call, Put };

// Stored text of each value ("PROP_CHALLENGE", "NEW_YORK_5PM", ...).
std::string_view toString(AccountType v);
std::string_view toString(LossUnit v);
std::string_view toString(DrawdownType v);
std::string_view toString(InstrumentProfile v);
std::string_view toString(PositionMode v);
std::string_view toString(Direction v);
std::string_view toString(Severity v);
std::string_view toString(ThemeMode v);
std::string_view toString(NumberDisplayMode v);
std::string_view toString(DailyResetSchedule v);
std::string_view toString(RiskMode v);
std::string_view toString(Enforcement v);
std::string_view toString(MainInsightFocus v);
std::string_view toString(PlaybookStatus v);
std::string_view toString(SetupFitStatus v);
std::string_view toString(OptionType v);

// Exact (case-sensitive) readers; nothing for text outside the set.
template <class E>
std::optional<E> parseEnum(std::string_view text);

template <> std::optional<AccountType> parseEnum<AccountType>(std::string_view);
template <> std::optional<LossUnit> parseEnum<LossUnit>(std::string_view);
template <> std::optional<DrawdownType> parseEnum<DrawdownType>(std::string_view);
template <> std::optional<InstrumentProfile> parseEnum<InstrumentProfile>(std::string_view);
template <> std::optional<PositionMode> parseEnum<PositionMode>(std::string_view);
template <> std::optional<Direction> parseEnum<Direction>(std::string_view);
template <> std::optional<Severity> parseEnum<Severity>(std::string_view);
template <> std::optional<ThemeMode> parseEnum<ThemeMode>(std::string_view);
template <> std::optional<NumberDisplayMode> parseEnum<NumberDisplayMode>(std::string_view);
template <> std::optional<DailyResetSchedule> parseEnum<DailyResetSchedule>(std::string_view);
template <> std::optional<RiskMode> parseEnum<RiskMode>(std::string_view);
template <> std::optional<Enforcement> parseEnum<Enforcement>(std::string_view);
template <> std::optional<MainInsightFocus> parseEnum<MainInsightFocus>(std::string_view);
template <> std::optional<PlaybookStatus> parseEnum<PlaybookStatus>(std::string_view);
template <> std::optional<SetupFitStatus> parseEnum<SetupFitStatus>(std::string_view);
template <> std::optional<OptionType> parseEnum<OptionType>(std::string_view);

// Display names shown by every screen and report.
std::string_view displayName(AccountType v);   // "Personal Account", "Prop Challenge", ...
std::string_view displayName(DrawdownType v);  // "Fixed Drawdown", "EOD Trailing", ...
std::string_view positionModeLabel(PositionMode v); // "USD Margin / Capital Used", "Lots", ...

// Account type display name from stored text: anything unknown is "Account".
std::string_view accountTypeDisplayName(std::string_view storedText);

// Prop accounts are FUNDED and PROP_CHALLENGE.
inline bool isPropAccount(AccountType t) { return t == AccountType::Funded || t == AccountType::PropChallenge; }

// Session codes: "ASIA", "LONDON", "NEW_YORK_AM", "NEW_YORK_PM", "AFTER_HOURS" (and "PREMARKET"
// from imports). The empty string means no session.
std::string_view sessionLabel(std::string_view code);      // "New York AM"; unknown codes as given
std::string_view sessionShortLabel(std::string_view code); // "NY AM"; else the label

} // namespace qm
