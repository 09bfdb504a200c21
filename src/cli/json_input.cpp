#include "cli/json_input.h"

#include "cli/session.h"
#include "model/json_codec.h"

#include <iostream>
#include <memory>

namespace qm::cli {
namespace {

namespace dom = simdjson::dom;

} // namespace

dom::object parseObject(dom::parser& parser, const std::string& text, std::string_view what)
{
    dom::element root;
    if (const auto error = parser.parse(text).get(root)) {
        throw Failure(std::string(what) + " is not valid JSON: " + simdjson::error_message(error));
    }
    dom::object object;
    if (root.get_object().get(object)) {
        throw Failure(std::string(what) + " must be one JSON object");
    }
    return object;
}

Loose looseOf(dom::element value)
{
    switch (value.type()) {
    case dom::element_type::NULL_VALUE:
        return Loose(nullptr);
    case dom::element_type::BOOL:
        return Loose(value.get_bool().value());
    case dom::element_type::INT64:
        return Loose(static_cast<double>(value.get_int64().value()));
    case dom::element_type::UINT64:
        return Loose(static_cast<double>(value.get_uint64().value()));
    case dom::element_type::DOUBLE:
        return Loose(value.get_double().value());
    case dom::element_type::STRING:
        return Loose(std::string(value.get_string().value()));
    case dom::element_type::ARRAY:
    case dom::element_type::OBJECT:
        break;
    }
    return Loose();
}

LooseList looseListOf(dom::element value)
{
    dom::array array;
    if (value.get_array().get(array)) {
        return std::nullopt;
    }
    std::vector<Loose> items;
    for (dom::element item : array) {
        items.push_back(looseOf(item));
    }
    return items;
}

std::string rawJson(dom::element value)
{
    return simdjson::minify(value);
}

std::vector<InstrumentAssumption> assumptionsOf(dom::element value, std::string_view what)
{
    std::vector<InstrumentAssumption> out;
    if (value.is_null()) {
        return out;
    }
    dom::array array;
    if (value.get_array().get(array)) {
        throw Failure(std::string(what) + " must be a list of instrument assumptions");
    }
    for (dom::element item : array) {
        std::optional<InstrumentAssumption> assumption;
        if (item.is_object()) {
            assumption = decodeAssumption(rawJson(item));
        }
        if (!assumption) {
            throw Failure(std::string(what) + " holds something that is not an instrument assumption");
        }
        out.push_back(std::move(*assumption));
    }
    return out;
}

std::vector<TradePtr> tradesOf(dom::element value, std::string_view what)
{
    std::vector<TradePtr> out;
    if (value.is_null()) {
        return out;
    }
    dom::array array;
    if (value.get_array().get(array)) {
        throw Failure(std::string(what) + " must be a list of trades");
    }
    for (dom::element item : array) {
        std::optional<Trade> trade;
        if (item.is_object()) {
            trade = decodeTrade(rawJson(item));
        }
        if (!trade) {
            throw Failure(std::string(what) + " holds something that is not a trade");
        }
        out.push_back(std::make_shared<const Trade>(std::move(*trade)));
    }
    return out;
}

std::vector<std::string> readTradeInput(dom::object object, TradeInput& input)
{
    std::vector<std::string> ignored;
    for (dom::key_value_pair field : object) {
        const std::string_view key = field.key;
        if (Loose* slot = looseField(input, key)) {
            *slot = looseOf(field.value);
        } else if (LooseList* list = looseListField(input, key)) {
            *list = looseListOf(field.value);
        } else if (key == "checklist" || key == "setupChecklist") {
            // The nested records are read as the journal reads them inside a trade.
            const std::optional<Trade> holder =
                decodeTrade("{\"" + std::string(key) + "\":" + rawJson(field.value) + "}");
            if (holder && key == "checklist") {
                input.checklist = holder->checklist;
            } else if (holder) {
                input.setupChecklist = holder->setupChecklist;
            }
        } else {
            ignored.emplace_back(key);
        }
    }
    return ignored;
}

void warnIgnoredKeys(const std::vector<std::string>& keys, std::string_view where)
{
    for (const std::string& key : keys) {
        std::cerr << "quellmark-cli: ignoring unknown field \"" << key << "\" in " << where << "\n";
    }
}

} // namespace qm::cli
