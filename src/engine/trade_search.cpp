#include "engine/trade_search.h"

#include "engine/text.h"
#include "model/enums.h"

#include <algorithm>
#include <cstring>

namespace qm {

namespace {

void appendLower(std::string& out, std::string_view text)
{
    const std::size_t at = out.size();
    out.resize(at + text.size());
    char* dst = out.data() + at;
    for (char c : text) {
        *dst++ = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
}

} // namespace

TradeSearchIndex::TradeSearchIndex(std::span<const TradePtr> trades) : trades_(trades.begin(), trades.end())
{
    std::size_t size = 0;
    for (const TradePtr& trade : trades_) {
        const Trade& t = *trade;
        size += t.symbol.size() + t.setup.size() + t.strategy.size() + t.session.size() + t.notes.size() +
                t.emotionalState.size() + 16;
        for (const std::string& tag : t.mistakeTags) {
            size += tag.size() + 1;
        }
    }
    text_.reserve(size);
    ends_.reserve(trades_.size());
    for (const TradePtr& trade : trades_) {
        const Trade& t = *trade;
        appendLower(text_, t.symbol);
        text_.push_back(' ');
        appendLower(text_, toString(t.instrumentProfile));
        for (const std::string* field : {&t.setup, &t.strategy, &t.session, &t.notes, &t.emotionalState}) {
            text_.push_back(' ');
            appendLower(text_, *field);
        }
        text_.push_back(' ');
        for (std::size_t i = 0; i < t.mistakeTags.size(); ++i) {
            if (i > 0) {
                text_.push_back(' ');
            }
            appendLower(text_, t.mistakeTags[i]);
        }
        ends_.push_back(static_cast<std::uint32_t>(text_.size()));
        text_.push_back('\0');
    }
}

std::vector<TradePtr> TradeSearchIndex::search(std::string_view searchText) const
{
    const std::string needle = asciiLower(trimmed(searchText));
    if (needle.empty()) {
        return trades_;
    }
    std::vector<TradePtr> found;
    const char* const begin = text_.data();
    const char* const end = begin + text_.size();
    const char* at = begin;
    while (at < end) {
        const void* hit = memmem(at, static_cast<std::size_t>(end - at), needle.data(), needle.size());
        if (!hit) {
            break;
        }
        const auto offset = static_cast<std::uint32_t>(static_cast<const char*>(hit) - begin);
        // The trade whose text holds the hit: the first whose end lies at or after it. A hit
        // that runs over that end (through the NUL) cannot happen: the needle holds no NUL.
        const auto index =
            static_cast<std::size_t>(std::lower_bound(ends_.begin(), ends_.end(), offset) - ends_.begin());
        if (index >= trades_.size()) {
            break;
        }
        found.push_back(trades_[index]);
        at = begin + ends_[index] + 1;
    }
    return found;
}

std::vector<TradePtr> searchTrades(std::span<const TradePtr> trades, std::string_view searchText)
{
    if (trimmed(searchText).empty()) {
        return {trades.begin(), trades.end()};
    }
    return TradeSearchIndex(trades).search(searchText);
}

} // namespace qm
