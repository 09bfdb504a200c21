#include "screens/review/trade_log_filters.h"

#include "model/enums.h"
#include "model/ids.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace qm {

namespace {

// The five free-text fields by name, for reading and writing them alike.
template <class F> void eachTextField(TradeLogFilters& f, F&& visit)
{
    visit("from", f.from);
    visit("to", f.to);
    visit("setup", f.setup);
    visit("tag", f.tag);
    visit("rule", f.rule);
}

std::string stringMember(const QJsonObject& object, const char* name)
{
    const QJsonValue v = object.value(QLatin1String(name));
    return v.isString() ? v.toString().toStdString() : std::string();
}

TradeLogFilters filtersFromJson(const QJsonValue& value)
{
    TradeLogFilters f;
    if (!value.isObject()) {
        return f;
    }
    const QJsonObject object = value.toObject();
    eachTextField(f, [&](const char* name, std::string& field) { field = stringMember(object, name); });
    f.violations = parseRuleStatusFilter(stringMember(object, "violations")).value_or(RuleStatusFilter::Any);
    f.result = parseResultFilter(stringMember(object, "result")).value_or(ResultFilter::All);
    f.fit = parseFitFilter(stringMember(object, "fit")).value_or(FitFilter::Any);
    f.instrument = parseEnum<InstrumentProfile>(stringMember(object, "instrument"));
    return f;
}

QJsonObject filtersToJson(TradeLogFilters f)
{
    QJsonObject object;
    eachTextField(f, [&](const char* name, std::string& field) {
        object.insert(QLatin1String(name), QString::fromStdString(field));
    });
    const auto insert = [&object](const char* name, std::string_view text) {
        object.insert(QLatin1String(name),
                      QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    };
    insert("violations", toString(f.violations));
    insert("result", toString(f.result));
    insert("fit", toString(f.fit));
    insert("instrument", f.instrument ? toString(*f.instrument) : std::string_view());
    return object;
}

} // namespace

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
            filter.name = filterName(name.toString().toStdString());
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

} // namespace qm
