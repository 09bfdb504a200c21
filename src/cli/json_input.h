#pragma once
// Reading the JSON that scripts hand the CLI on standard input: one object, whose values are
// taken loosely (numbers may come as numeric text, anything may be missing or null), as the
// engine takes them from the application's forms.

#include "engine/trade_input.h"
#include "model/records.h"

#include <simdjson.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm::cli {

// Where a text stops being one JSON document: the offset of the first byte that cannot continue
// it (the text's length when it ends too early); nothing when the syntax is sound.
std::optional<std::size_t> jsonErrorOffset(std::string_view text);
// " (at byte N)" for jsonErrorOffset, or nothing.
std::string atByte(std::string_view text);

// The document as an object; Failure with a one-line reason otherwise. `parser` owns the result.
simdjson::dom::object parseObject(simdjson::dom::parser& parser, const std::string& text,
                                  std::string_view what);

// null, booleans, numbers and text as they are; lists and objects as missing.
Loose looseOf(simdjson::dom::element value);
// A list of scalars; nothing for anything that is not a list.
LooseList looseListOf(simdjson::dom::element value);

// The value as compact JSON text.
std::string rawJson(simdjson::dom::element value);

// A list of records through the model's own decoding; Failure naming `what` when the value is
// not a list or an element is not such a record.
std::vector<InstrumentAssumption> assumptionsOf(simdjson::dom::element value, std::string_view what);
std::vector<TradePtr> tradesOf(simdjson::dom::element value, std::string_view what);

// Fills the input from an object keyed by TradeInput field names. Keys it does not know are
// returned, so that the caller can warn about them.
std::vector<std::string> readTradeInput(simdjson::dom::object object, TradeInput& input);

// One line on standard error per ignored key.
void warnIgnoredKeys(const std::vector<std::string>& keys, std::string_view where);

} // namespace qm::cli
