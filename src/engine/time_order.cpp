/*
 * Turns the text times of trades into milliseconds and orders the trades that have a P&L by them.
 * A text first goes through a strict fixed-width reader; what that refuses goes to parseIso, and
 * what neither can read becomes kUnreadableMillis. The ordering puts each time into a small key
 * and sorts the keys, never the trades.
 */
#include "engine/time_order.h"

#include "model/time.h"

namespace qm {
namespace {

bool twoDigits(const char* p, int& out)
{
    if (p[0] < '0' || p[0] > '9' || p[1] < '0' || p[1] > '9') {
        return false;
    }
    out = (p[0] - '0') * 10 + (p[1] - '0');
    return true;
}

// Days from 1970-01-01 of a proleptic Gregorian date.
constexpr std::int64_t daysFromCivil(int y, unsigned m, unsigned d)
{
    // Years are counted from 1 March, so that the leap day falls at the end of one. For
    // 1970-01-01: y 1969, era 4, yoe 369, doy 306, doe 135080, and 4 * 146097 + 135080 - 719468 =
    // 0.
    y -= m <= 2 ? 1 : 0;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return static_cast<std::int64_t>(era) * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

} // namespace

std::optional<std::int64_t> canonicalMillis(std::string_view s)
{
    // The length test comes first, since it makes every index below valid.
    if (s.size() != 24 || s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' || s[16] != ':' ||
        s[19] != '.' || s[23] != 'Z') {
        return std::nullopt;
    }
    const char* p = s.data();
    int c = 0, yy = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0, ms1 = 0;
    if (!twoDigits(p, c) || !twoDigits(p + 2, yy) || !twoDigits(p + 5, mo) || !twoDigits(p + 8, d) ||
        !twoDigits(p + 11, h) || !twoDigits(p + 14, mi) || !twoDigits(p + 17, sec) ||
        !twoDigits(p + 20, ms1) || p[22] < '0' || p[22] > '9') {
        return std::nullopt;
    }
    const int year = c * 100 + yy;
    if (mo < 1 || mo > 12 || d < 1 || h > 23 || mi > 59 || sec > 59) {
        return std::nullopt;
    }
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (d > kDays[mo - 1] + (mo == 2 && leap ? 1 : 0)) {
        return std::nullopt;
    }
    const int ms = ms1 * 10 + (p[22] - '0');
    const auto days = daysFromCivil(year, static_cast<unsigned>(mo), static_cast<unsigned>(d));
    return ((days * 24 + h) * 60 + mi) * 60'000 + sec * 1000 + ms;
}

std::optional<std::int64_t> isoMillis(std::string_view text)
{
    if (auto fast = canonicalMillis(text)) {
        return fast;
    }
    if (auto t = parseIso(text)) {
        return t->time_since_epoch().count();
    }
    return std::nullopt;
}

std::int64_t resultMillis(const Trade& t)
{
    // Only a missing or empty closedAt gives way to openedAt; an unreadable one does not.
    const std::string_view text =
        t.closedAt && !t.closedAt->empty() ? std::string_view(*t.closedAt) : std::string_view(t.openedAt);
    return isoMillis(text).value_or(kUnreadableMillis);
}

std::vector<std::uint32_t> closedTimeOrder(std::span<const TradePtr> trades)
{
    std::vector<TimedIndex> keyed;
    keyed.reserve(trades.size());
    // The index comes from the address of p, so the lambda must take it by reference. Null
    // entries, which the walk skips, still count in the positions.
    forEachTrade<kTimeFields | kFigureFields>(trades, [&](const TradePtr& p) {
        if (p->pnl) {
            keyed.push_back({resultMillis(*p), static_cast<std::uint32_t>(&p - trades.data())});
        }
    });
    return indicesByTime(std::move(keyed));
}

} // namespace qm
