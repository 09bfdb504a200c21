/*
 * Turns the Trade Log's stored filters into JSON text and back. Reading decodes the root, then
 * hands the last filters and those of each saved entry to filtersFromJson, which starts from
 * defaults and overwrites them with what it can read. Writing mirrors that path through
 * writeFilters. Both directions walk the text fields with eachTextField, so a member name changed
 * there changes for reading and writing together.
 */
#include "screens/review/trade_log_filters.h"

#include "model/enums.h"
#include "model/ids.h"
#include "model/json_codec.h"
#include "model/json_writer.h"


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

// The text of a string member; empty when missing or not a string.
std::string stringMember(const Extras& object, const char* name)
{
    const std::optional<std::string> value = jsonMember(object, name);
    return value ? decodeJsonString(*value).value_or(std::string()) : std::string();
}

TradeLogFilters filtersFromJson(const std::optional<std::string>& value)
{
    TradeLogFilters f;
    const std::optional<Extras> object = value ? decodeJsonObject(*value) : std::nullopt;
    if (!object) {
        return f;
    }
    eachTextField(f, [&](const char* name, std::string& field) { field = stringMember(*object, name); });
    // Missing text reaches the parser as an empty string; when the parser gives no value, the
    // field takes the default named here and the rest of the object is still read.
    f.violations = parseRuleStatusFilter(stringMember(*object, "violations")).value_or(RuleStatusFilter::Any);
    f.result = parseResultFilter(stringMember(*object, "result")).value_or(ResultFilter::All);
    f.fit = parseFitFilter(stringMember(*object, "fit")).value_or(FitFilter::Any);
    f.instrument = parseEnum<InstrumentProfile>(stringMember(*object, "instrument"));
    return f;
}

// Takes its own copy because eachTextField wants a changeable reference, though nothing is changed
// here.
void writeFilters(JsonWriter& w, TradeLogFilters f)
{
    w.beginObject();
    eachTextField(f, [&](const char* name, std::string& field) { w.key(name).value(field); });
    w.key("violations").value(toString(f.violations));
    w.key("result").value(toString(f.result));
    w.key("fit").value(toString(f.fit));
    w.key("instrument").value(f.instrument ? toString(*f.instrument) : std::string_view());
    w.endObject();
}

} // namespace

StoredTradeFilters parseStoredFilters(std::optional<std::string_view> json)
{
    StoredTradeFilters stored;
    const std::optional<Extras> root = json ? decodeJsonObject(*json) : std::nullopt;
    if (!root) {
        return stored;
    }
    stored.last = filtersFromJson(jsonMember(*root, "last"));
    const std::optional<std::string> saved = jsonMember(*root, "saved");
    const auto entries = saved ? decodeJsonArray(*saved) : std::nullopt;
    // The last filters are already in place at this point, so a missing or broken saved list costs
    // the saved entries alone.
    if (!entries) {
        return stored;
    }
    for (const std::string& entry : *entries) {
        const std::optional<Extras> object = decodeJsonObject(entry);
        if (!object) {
            continue;
        }
        SavedFilter filter;
        const std::string id = stringMember(*object, "id");
        // An entry without an id is kept under a fresh one, which nothing here writes back to
        // storage.
        filter.id = id.empty() ? newId("filter") : id;
        filter.name = filterName(stringMember(*object, "name"));
        filter.filters = filtersFromJson(jsonMember(*object, "filters"));
        if (!filter.name.empty()) {
            stored.saved.push_back(std::move(filter));
        }
        // Skipped entries do not count towards the limit. Testing for equality is enough, as each
        // pass adds at most one entry.
        if (stored.saved.size() == kMaxSavedFilters) {
            break;
        }
    }
    return stored;
}

std::string storedFiltersJson(const StoredTradeFilters& stored)
{
    std::string text;
    JsonWriter w(text, JsonStyle::Compact);
    w.beginObject().key("last");
    writeFilters(w, stored.last);
    w.key("saved").beginArray();
    for (const SavedFilter& filter : stored.saved) {
        w.beginObject().key("id").value(filter.id).key("name").value(filter.name).key("filters");
        writeFilters(w, filter.filters);
        w.endObject();
    }
    w.endArray().endObject();
    return text;
}

} // namespace qm
