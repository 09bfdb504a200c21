#include "screens/review/trade_log_filters.h"

#include "engine/rule_checks.h"
#include "engine/stats.h"
#include "engine/text.h"
#include "engine/trading_time.h"
#include "model/enums.h"
#include "model/ids.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <array>
#include <set>

namespace qm {

namespace {

constexpr std::array<std::string_view, 7> kProfiles{"STOCK", "OPTION", "FUTURES", "FOREX",
                                                    "METAL", "CRYPTO", "CFD"};

// The nine fields by name, for reading and writing them alike.
template <class F> void eachField(TradeLogFilters& f, F&& visit)
{
    visit("from", f.from);
    visit("to", f.to);
    visit("setup", f.setup);
    visit("tag", f.tag);
    visit("violations", f.violations);
    visit("result", f.result);
    visit("rule", f.rule);
    visit("fit", f.fit);
    visit("instrument", f.instrument);
}

TradeLogFilters filtersFromJson(const QJsonValue& value)
{
    TradeLogFilters f;
    if (!value.isObject()) {
        return f;
    }
    const QJsonObject object = value.toObject();
    eachField(f, [&](const char* name, std::string& field) {
        const QJsonValue v = object.value(QLatin1String(name));
        if (v.isString()) {
            field = v.toString().toStdString();
        }
    });
    if (f.violations != "violations" && f.violations != "clean") {
        f.violations = "any";
    }
    if (f.result != "win" && f.result != "loss") {
        f.result = "all";
    }
    if (f.fit != "needs_review") {
        f.fit.clear();
    }
    if (std::find(kProfiles.begin(), kProfiles.end(), f.instrument) == kProfiles.end()) {
        f.instrument.clear();
    }
    return f;
}

QJsonObject filtersToJson(TradeLogFilters f)
{
    QJsonObject object;
    eachField(f, [&](const char* name, std::string& field) {
        object.insert(QLatin1String(name), QString::fromStdString(field));
    });
    return object;
}

// At most that many characters (not bytes), so a name never ends inside a character.
std::string cutName(std::string_view text)
{
    const QString name = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    return name.left(kMaxFilterNameLength).toStdString();
}

std::string setupLabelWithoutFallback(const Trade& t)
{
    const std::string_view setup = trimmed(t.setup);
    return std::string(setup.empty() ? trimmed(t.strategy) : setup);
}

bool needsReview(const Trade& t)
{
    return (t.setupFitStatus && *t.setupFitStatus == kFitNeedsReview) ||
           (t.setupFitWarnings && !t.setupFitWarnings->empty());
}

std::string twoDigits(unsigned n)
{
    return (n < 10 ? "0" : "") + std::to_string(n);
}

} // namespace

bool isFilterActive(const TradeLogFilters& f)
{
    return !f.from.empty() || !f.to.empty() || !f.setup.empty() || !f.tag.empty() || !f.rule.empty() ||
           !f.fit.empty() || !f.instrument.empty() || f.violations != "any" || f.result != "all";
}

StoredTradeFilters parseStoredFilters(std::optional<std::string_view> json)
{
    StoredTradeFilters stored;
    if (!json) {
        return stored;
    }
    QJsonParseError error{};
    const QJsonDocument doc =
        QJsonDocument::fromJson(QByteArray(json->data(), static_cast<qsizetype>(json->size())), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        return stored;
    }
    const QJsonObject root = doc.object();
    stored.last = filtersFromJson(root.value(QLatin1String("last")));
    const QJsonValue saved = root.value(QLatin1String("saved"));
    if (!saved.isArray()) {
        return stored;
    }
    for (const QJsonValue& entry : saved.toArray()) {
        if (!entry.isObject()) {
            continue;
        }
        const QJsonObject object = entry.toObject();
        SavedFilter filter;
        const QJsonValue id = object.value(QLatin1String("id"));
        filter.id = id.isString() && !id.toString().isEmpty() ? id.toString().toStdString() : newId("filter");
        const QJsonValue name = object.value(QLatin1String("name"));
        if (name.isString()) {
            filter.name = cutName(name.toString().toStdString());
        }
        filter.filters = filtersFromJson(object.value(QLatin1String("filters")));
        if (!filter.name.empty()) {
            stored.saved.push_back(std::move(filter));
        }
        if (stored.saved.size() == kMaxSavedFilters) {
            break;
        }
    }
    return stored;
}

std::string storedFiltersJson(const StoredTradeFilters& stored)
{
    QJsonArray saved;
    for (const SavedFilter& filter : stored.saved) {
        QJsonObject object;
        object.insert(QLatin1String("id"), QString::fromStdString(filter.id));
        object.insert(QLatin1String("name"), QString::fromStdString(filter.name));
        object.insert(QLatin1String("filters"), filtersToJson(filter.filters));
        saved.append(object);
    }
    QJsonObject root;
    root.insert(QLatin1String("last"), filtersToJson(stored.last));
    root.insert(QLatin1String("saved"), saved);
    return QJsonDocument(root).toJson(QJsonDocument::Compact).toStdString();
}

bool passesFilters(const Trade& t, const TradeLogFilters& f)
{
    if (!f.from.empty() || !f.to.empty()) {
        const std::string_view day = utcDayKey(t);
        if ((!f.from.empty() && day < f.from) || (!f.to.empty() && day > f.to)) {
            return false;
        }
    }
    if (!f.setup.empty()) {
        const std::string_view setup = trimmed(t.setup);
        if ((setup.empty() ? trimmed(t.strategy) : setup) != f.setup) {
            return false;
        }
    }
    if (!f.tag.empty() &&
        std::find(t.mistakeTags.begin(), t.mistakeTags.end(), f.tag) == t.mistakeTags.end()) {
        return false;
    }
    if (f.violations == "violations" && !isRuleBreaking(t)) {
        return false;
    }
    if (f.violations == "clean" && isRuleBreaking(t)) {
        return false;
    }
    if (!f.rule.empty() && std::none_of(t.ruleChecks.begin(), t.ruleChecks.end(), [&](const RuleCheck& c) {
            return !c.passed && c.ruleName == f.rule && !isExcludedFromViolations(c.ruleName);
        })) {
        return false;
    }
    if (f.fit == "needs_review" && !needsReview(t)) {
        return false;
    }
    if (!f.instrument.empty() && toString(t.instrumentProfile) != f.instrument) {
        return false;
    }
    const double pnl = t.pnl.value_or(0);
    if ((f.result == "win" && !(pnl > 0)) || (f.result == "loss" && !(pnl < 0))) {
        return false;
    }
    return true;
}

std::vector<TradePtr> narrowTrades(std::span<const TradePtr> searched, const std::string& dayFilter,
                                   const TradeLogFilters& filters)
{
    const bool active = isFilterActive(filters);
    std::vector<TradePtr> result;
    if (dayFilter.empty() && !active) {
        return {searched.begin(), searched.end()};
    }
    for (const TradePtr& trade : searched) {
        if (!dayFilter.empty() && localDayKey(*trade) != dayFilter) {
            continue;
        }
        if (active && !passesFilters(*trade, filters)) {
            continue;
        }
        result.push_back(trade);
    }
    return result;
}

std::optional<std::string> saveFilter(std::vector<SavedFilter>& saved, std::string_view name,
                                      const TradeLogFilters& filters)
{
    const std::string cut = cutName(trimmed(name));
    if (cut.empty() || !isFilterActive(filters)) {
        return std::nullopt;
    }
    const QString folded = QString::fromStdString(cut).toCaseFolded();
    std::erase_if(
        saved, [&](const SavedFilter& s) { return QString::fromStdString(s.name).toCaseFolded() == folded; });
    saved.push_back({newId("filter"), cut, filters});
    if (saved.size() > kMaxSavedFilters) {
        saved.erase(saved.begin(), saved.end() - static_cast<std::ptrdiff_t>(kMaxSavedFilters));
    }
    return cut;
}

TradeLogFilters quickFilter(QuickFilter which, Instant now)
{
    TradeLogFilters f;
    switch (which) {
    case QuickFilter::NeedsReview:
        f.fit = "needs_review";
        break;
    case QuickFilter::RuleBreakingLosses:
        f.violations = "violations";
        f.result = "loss";
        break;
    case QuickFilter::ThisMonth: {
        const std::string today = localDateKey(now);
        f.from = today.substr(0, 8) + "01";
        f.to = today;
        break;
    }
    case QuickFilter::OptionsTrades:
        f.instrument = "OPTION";
        break;
    }
    return f;
}

DrillDown drillDown(std::string_view dimension, std::string_view label)
{
    DrillDown d;
    TradeLogFilters& f = d.filters;
    if (dimension == "setup") {
        f.setup = label;
    } else if (dimension == "instrument") {
        f.instrument = label;
    } else if (dimension == "mistakeTag") {
        f.tag = label;
    } else if (dimension == "ruleViolation") {
        if (label == "No violations") {
            f.violations = "clean";
        } else {
            f.violations = "violations";
            f.rule = label;
        }
    } else if (dimension == "month") {
        static constexpr std::array<std::string_view, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        const auto space = label.find(' ');
        if (space == std::string_view::npos) {
            return d;
        }
        const auto month = std::find(kMonths.begin(), kMonths.end(), label.substr(0, space));
        const std::string_view yearText = label.substr(space + 1);
        if (month == kMonths.end() || yearText.size() != 4 ||
            !std::all_of(yearText.begin(), yearText.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            return d;
        }
        const int year = std::stoi(std::string(yearText));
        const unsigned m = static_cast<unsigned>(month - kMonths.begin()) + 1;
        const auto last = std::chrono::year_month_day_last(
            std::chrono::year(year), std::chrono::month_day_last(std::chrono::month(m)));
        const std::string prefix = std::string(yearText) + "-" + twoDigits(m) + "-";
        f.from = prefix + "01";
        f.to = prefix + twoDigits(static_cast<unsigned>(last.day()));
    } else {
        d.searchText = std::string(label);
    }
    return d;
}

FilterChoices filterChoices(std::span<const TradePtr> accountTrades)
{
    std::set<std::string> setups;
    std::set<std::string> tags;
    std::set<std::string> rules;
    for (const TradePtr& trade : accountTrades) {
        std::string label = setupLabelWithoutFallback(*trade);
        if (!label.empty()) {
            setups.insert(std::move(label));
        }
        for (const std::string& tag : trade->mistakeTags) {
            if (!tag.empty()) {
                tags.insert(tag);
            }
        }
        for (const RuleCheck* check : violations(*trade)) {
            rules.insert(check->ruleName);
        }
    }
    return {{setups.begin(), setups.end()}, {tags.begin(), tags.end()}, {rules.begin(), rules.end()}};
}

} // namespace qm
