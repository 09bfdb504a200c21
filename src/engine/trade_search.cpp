/*
 * Finds trades by text in one buffer that holds the lower-cased text of each trade, closed by a
 * NUL. trades_ and ends_ run in parallel, so a position in the buffer leads to a trade by a binary
 * search over the ends. One constructor builds the buffer from scratch, the other copies the
 * unchanged front and back of an earlier index, and search only reads the result.
 */
#include "engine/trade_search.h"

#include "engine/text.h"
#include "model/enums.h"

#include <algorithm>
#include <cstring>

namespace qm {

namespace {

// Grows the string once and writes in place. Only A to Z change, so the bytes of other UTF-8
// characters pass through as they are.
void appendLower(std::string& out, std::string_view text)
{
    const std::size_t at = out.size();
    out.resize(at + text.size());
    char* dst = out.data() + at;
    for (char c : text) {
        *dst++ = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
}

// An empty field still gets its separator, so two spaces then stand in a row and a search across
// that gap needs both.
void appendTradeText(std::string& text, const Trade& t)
{
    appendLower(text, t.symbol);
    text.push_back(' ');
    appendLower(text, toString(t.instrumentProfile));
    for (const std::string* field : {&t.setup, &t.strategy, &t.session, &t.notes, &t.emotionalState}) {
        text.push_back(' ');
        appendLower(text, *field);
    }
    text.push_back(' ');
    for (std::size_t i = 0; i < t.mistakeTags.size(); ++i) {
        if (i > 0) {
            text.push_back(' ');
        }
        appendLower(text, t.mistakeTags[i]);
    }
}

// An estimate for reserve only: the instrument name is not measured, and a wrong guess costs no
// more than a reallocation.
std::size_t textSizeOf(const Trade& t)
{
    std::size_t size = t.symbol.size() + t.setup.size() + t.strategy.size() + t.session.size() + t.notes.size() +
                       t.emotionalState.size() + 16;
    for (const std::string& tag : t.mistakeTags) {
        size += tag.size() + 1;
    }
    return size;
}

} // namespace

TradeSearchIndex::TradeSearchIndex(std::span<const TradePtr> trades) : trades_(trades.begin(), trades.end())
{
    std::size_t size = 0;
    for (const TradePtr& trade : trades_) {
        size += textSizeOf(*trade);
    }
    text_.reserve(size);
    ends_.reserve(trades_.size());
    for (const TradePtr& trade : trades_) {
        appendTradeText(text_, *trade);
        // Taken before the NUL is added, so the end is the offset of the NUL itself.
        ends_.push_back(static_cast<std::uint32_t>(text_.size()));
        text_.push_back('\0');
    }
}

TradeSearchIndex::TradeSearchIndex(const TradeSearchIndex& previous, std::span<const TradePtr> trades)
    : trades_(trades.begin(), trades.end())
{
    const std::vector<TradePtr>& old = previous.trades_;
    std::size_t head = 0;
    // Entries that compare equal keep their old text unread, so a changed trade has to arrive as a
    // different TradePtr.
    while (head < old.size() && head < trades_.size() && old[head] == trades_[head]) {
        ++head;
    }
    std::size_t tail = 0;
    // Leaving out the head keeps a record from counting twice: going from [A, A] to [A] gives head
    // 1 and tail 0.
    while (tail < old.size() - head && tail < trades_.size() - head &&
           old[old.size() - 1 - tail] == trades_[trades_.size() - 1 - tail]) {
        ++tail;
    }
    // Each trade's text runs from the end of the one before (past its NUL) to its own end.
    const auto startOf = [&](std::size_t i) -> std::size_t { return i == 0 ? 0 : previous.ends_[i - 1] + 1; };
    const std::size_t headBytes = startOf(head);
    // With no common tail this is the end of the old text, so nothing is copied from it.
    const std::size_t tailFrom = startOf(old.size() - tail);
    std::size_t size = headBytes + (previous.text_.size() - tailFrom);
    for (std::size_t i = head; i < trades_.size() - tail; ++i) {
        size += textSizeOf(*trades_[i]);
    }
    text_.reserve(size);
    ends_.reserve(trades_.size());
    text_.append(previous.text_, 0, headBytes);
    ends_.insert(ends_.end(), previous.ends_.begin(), previous.ends_.begin() + static_cast<std::ptrdiff_t>(head));
    for (std::size_t i = head; i < trades_.size() - tail; ++i) {
        appendTradeText(text_, *trades_[i]);
        ends_.push_back(static_cast<std::uint32_t>(text_.size()));
        text_.push_back('\0');
    }
    // Must be taken before the tail is appended, and signed because the text may shrink. With old
    // ends 3, 9, 14 and a middle text that grows from 5 to 7 bytes, the tail moves from 10 to 12,
    // the shift is 2 and the last end becomes 16.
    const auto shift = static_cast<std::int64_t>(text_.size()) - static_cast<std::int64_t>(tailFrom);
    text_.append(previous.text_, tailFrom, std::string::npos);
    for (std::size_t i = old.size() - tail; i < old.size(); ++i) {
        ends_.push_back(static_cast<std::uint32_t>(static_cast<std::int64_t>(previous.ends_[i]) + shift));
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
        // Goes on after this trade's NUL, so a trade with several hits is listed once. With ends
        // 3, 9, 14 a hit at 5 belongs to index 1 and the scan resumes at 10.
        at = begin + ends_[index] + 1;
    }
    return found;
}

std::vector<TradePtr> searchTrades(std::span<const TradePtr> trades, std::string_view searchText)
{
    // Tested before the index is built, since a blank search needs no trade's text.
    if (trimmed(searchText).empty()) {
        return {trades.begin(), trades.end()};
    }
    return TradeSearchIndex(trades).search(searchText);
}

} // namespace qm
