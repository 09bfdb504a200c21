// Readers that turn one import cell into a value: numbers, directions, instrument types, sessions
// and dates.
#include "engine/csv_import.h"
#include "engine/csv_import_detail.h"
#include "engine/trading_time.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>

namespace qm {

using namespace import_detail;

namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i])) {
            return false;
        }
    }
    return true;
}

template <std::size_t N> bool isOneOf(std::string_view text, const std::array<std::string_view, N>& words)
{
    for (const std::string_view word : words) {
        if (text == word) {
            return true;
        }
    }
    return false;
}

} // namespace

std::optional<double> readImportNumber(std::string_view cell)
{
    std::string_view s = trimCell(cell);
    if (s.empty() || equalsIgnoringCase(s, "n/a") || equalsIgnoringCase(s, "na") ||
        equalsIgnoringCase(s, "null") || s == "--" || s == "-" || s == "\xE2\x80\x94") {
        return std::nullopt;
    }
    bool negative = false;
    if (s.size() >= 2 && s.front() == '(' && s.back() == ')') {
        negative = true;
        s = trimCell(s.substr(1, s.size() - 2));
    }

    // Currency signs, blanks, letters and the like go; what a number is made of stays.
    std::string kept;
    kept.reserve(s.size());
    for (const char c : s) {
        if (isDigit(c) || c == '.' || c == ',' || c == '-' || c == '%') {
            kept.push_back(c);
        }
    }
    if (!kept.empty() && kept.front() == '-') {
        negative = true;
        kept.erase(0, 1);
    }
    if (!kept.empty() && kept.back() == '%') {
        kept.pop_back(); // a percentage stays in percent
    }
    if (kept.empty()) {
        return std::nullopt;
    }

    const std::size_t lastComma = kept.rfind(',');
    const std::size_t lastDot = kept.rfind('.');
    if (lastComma != std::string::npos && lastDot != std::string::npos) {
        if (lastComma > lastDot) {
            std::erase(kept, '.');
            kept[kept.find(',')] = '.';
        } else {
            std::erase(kept, ',');
        }
    } else if (lastComma != std::string::npos) {
        const std::size_t firstComma = kept.find(',');
        const bool decimalComma =
            firstComma == lastComma && kept.size() - lastComma - 1 >= 1 && kept.size() - lastComma - 1 <= 2;
        if (decimalComma) {
            kept[lastComma] = '.';
        } else {
            std::erase(kept, ',');
        }
    }

    double value = 0;
    const char* first = kept.data();
    const char* last = first + kept.size();
    const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::fixed);
    if (kept.empty() || ec != std::errc() || ptr != last || !std::isfinite(value)) {
        return std::nullopt;
    }
    return negative ? -std::abs(value) : value;
}

std::optional<Direction> readImportDirection(std::string_view cell)
{
    static constexpr std::array<std::string_view, 5> kLong{"long", "buy", "bought", "bot", "b"};
    static constexpr std::array<std::string_view, 5> kShort{"short", "sell", "sold", "sld", "s"};
    const std::string text = lowerCopy(trimCell(cell));
    if (isOneOf(text, kLong)) {
        return Direction::Long;
    }
    if (isOneOf(text, kShort)) {
        return Direction::Short;
    }
    return std::nullopt;
}

InstrumentProfile readImportInstrument(std::string_view cell)
{
    struct Entry {
        std::string_view word;
        InstrumentProfile profile;
    };
    static constexpr std::array<Entry, 20> kWords{{
        {"STOCK", InstrumentProfile::Stock},           {"STOCKS", InstrumentProfile::Stock},
        {"EQUITY", InstrumentProfile::Stock},          {"EQUITIES", InstrumentProfile::Stock},
        {"SHARE", InstrumentProfile::Stock},           {"SHARES", InstrumentProfile::Stock},
        {"OPTION", InstrumentProfile::Option},         {"OPTIONS", InstrumentProfile::Option},
        {"FUTURE", InstrumentProfile::Futures},        {"FUTURES", InstrumentProfile::Futures},
        {"FOREX", InstrumentProfile::Forex},           {"FX", InstrumentProfile::Forex},
        {"CURRENCY", InstrumentProfile::Forex},        {"METAL", InstrumentProfile::Metal},
        {"METALS", InstrumentProfile::Metal},          {"GOLD", InstrumentProfile::Metal},
        {"SILVER", InstrumentProfile::Metal},          {"CRYPTO", InstrumentProfile::Crypto},
        {"CRYPTOCURRENCY", InstrumentProfile::Crypto}, {"CFD", InstrumentProfile::Cfd},
    }};
    const std::string text = upperCopy(trimCell(cell));
    for (const Entry& entry : kWords) {
        if (entry.word == text) {
            return entry.profile;
        }
    }
    return InstrumentProfile::Stock;
}

std::string readImportSession(std::string_view cell)
{
    std::string code;
    bool inSpace = false;
    for (const char c : trimCell(cell)) {
        if (isAsciiSpace(c)) {
            if (!inSpace) {
                code.push_back('_');
            }
            inSpace = true;
            continue;
        }
        inSpace = false;
        code.push_back(upperAscii(c));
    }
    static constexpr std::array<std::string_view, 6> kCodes{"PREMARKET", "NEW_YORK_AM", "NEW_YORK_PM",
                                                            "LONDON",    "ASIA",        "AFTER_HOURS"};
    if (isOneOf(code, kCodes)) {
        return code;
    }
    if (code == "NEW_YORK" || code == "NY" || code == "US") {
        return "NEW_YORK_AM";
    }
    if (code == "PRE_MARKET" || code == "PRE") {
        return "PREMARKET";
    }
    if (code == "AH" || code == "POST_MARKET") {
        return "AFTER_HOURS";
    }
    return {};
}

// ---- Dates ---------------------------------------------------------------------------------

namespace {

// A small cursor over the cell text for the hand-written date forms.
struct Cursor {
    std::string_view s;
    std::size_t pos = 0;

    bool atEnd() const { return pos >= s.size(); }
    char peek() const { return atEnd() ? '\0' : s[pos]; }
    bool take(char c)
    {
        if (peek() == c) {
            ++pos;
            return true;
        }
        return false;
    }
    // Exactly `count` digits.
    bool digits(std::size_t count, int& out)
    {
        if (pos + count > s.size()) {
            return false;
        }
        int value = 0;
        for (std::size_t i = 0; i < count; ++i) {
            if (!isDigit(s[pos + i])) {
                return false;
            }
            value = value * 10 + (s[pos + i] - '0');
        }
        out = value;
        pos += count;
        return true;
    }
    // `min` to `max` digits, as many as there are.
    bool digitRun(std::size_t min, std::size_t max, int& out)
    {
        std::size_t n = 0;
        int value = 0;
        while (n < max && pos + n < s.size() && isDigit(s[pos + n])) {
            value = value * 10 + (s[pos + n] - '0');
            ++n;
        }
        if (n < min || (pos + n < s.size() && isDigit(s[pos + n]))) {
            return false;
        }
        out = value;
        pos += n;
        return true;
    }
    std::size_t skipSpaces()
    {
        const std::size_t start = pos;
        while (!atEnd() && isAsciiSpace(s[pos])) {
            ++pos;
        }
        return pos - start;
    }
    std::size_t letters()
    {
        const std::size_t start = pos;
        while (!atEnd() && ((s[pos] >= 'a' && s[pos] <= 'z') || (s[pos] >= 'A' && s[pos] <= 'Z'))) {
            ++pos;
        }
        return pos - start;
    }
};

struct CalendarFields {
    int year = 0;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    bool hasTime = false;
};

// hh:mm with one or two hour digits and optional :ss (seconds are read and dropped).
bool readClock(Cursor& c, CalendarFields& f)
{
    const std::size_t start = c.pos;
    int hour = 0;
    int minute = 0;
    if (!c.digitRun(1, 2, hour) || !c.take(':') || !c.digits(2, minute)) {
        c.pos = start;
        return false;
    }
    const std::size_t beforeSeconds = c.pos;
    int second = 0;
    if (!(c.take(':') && c.digits(2, second))) {
        c.pos = beforeSeconds;
    }
    f.hour = hour;
    f.minute = minute;
    f.hasTime = true;
    return true;
}

// yyyy-MM-dd at the start, then optionally T or a blank and a clock; the rest is ignored.
std::optional<CalendarFields> readIsoLikeDate(std::string_view text)
{
    Cursor c{text};
    CalendarFields f;
    if (!c.digits(4, f.year) || !c.take('-') || !c.digits(2, f.month) || !c.take('-') ||
        !c.digits(2, f.day)) {
        return std::nullopt;
    }
    if (c.peek() == 'T' || c.peek() == ' ') {
        Cursor timeCursor = c;
        ++timeCursor.pos;
        readClock(timeCursor, f);
    }
    return f;
}

// Applies AM/PM to a 12-hour clock.
void applyMeridiem(CalendarFields& f, bool pm)
{
    if (pm && f.hour < 12) {
        f.hour += 12;
    } else if (!pm && f.hour == 12) {
        f.hour = 0;
    }
}

// "AM"/"PM" in any case; true when one was read.
bool readMeridiem(Cursor& c, bool& pm)
{
    if (c.pos + 2 > c.s.size()) {
        return false;
    }
    const char a = upperAscii(c.s[c.pos]);
    const char m = upperAscii(c.s[c.pos + 1]);
    if ((a != 'A' && a != 'P') || m != 'M') {
        return false;
    }
    pm = a == 'P';
    c.pos += 2;
    return true;
}

// M/d/yyyy, the whole text, with an optional clock and AM/PM.
std::optional<CalendarFields> readUsDate(std::string_view text)
{
    Cursor c{text};
    CalendarFields f;
    if (!c.digitRun(1, 2, f.month) || !c.take('/') || !c.digitRun(1, 2, f.day) || !c.take('/') ||
        !c.digits(4, f.year)) {
        return std::nullopt;
    }
    if (c.atEnd()) {
        return f;
    }
    if (c.skipSpaces() == 0 || !readClock(c, f)) {
        return std::nullopt;
    }
    const std::size_t afterClock = c.pos;
    c.skipSpaces();
    bool pm = false;
    if (readMeridiem(c, pm)) {
        applyMeridiem(f, pm);
    } else {
        c.pos = afterClock;
    }
    return c.atEnd() ? std::optional<CalendarFields>(f) : std::nullopt;
}

// The English month a word names: a full name or a prefix of one with at least three letters.
std::optional<int> monthFromWord(std::string_view word)
{
    static constexpr std::array<std::string_view, 12> kMonths{
        "january", "february", "march",     "april",   "may",      "june",
        "july",    "august",   "september", "october", "november", "december"};
    if (word.size() < 3) {
        return std::nullopt;
    }
    const std::string lower = lowerCopy(word);
    for (std::size_t i = 0; i < kMonths.size(); ++i) {
        if (kMonths[i].starts_with(lower)) {
            return static_cast<int>(i) + 1;
        }
    }
    return std::nullopt;
}

// Month name first: "Jul 9, 2026", "July 9 2026 3:05 PM", "Sep. 12, 2026, 14:30:15". The general
// reading knows month names (and their prefixes), a clock with optional seconds, AM/PM and an
// "at" before the clock; it refuses anything else, including zone names it would have to guess.
std::optional<CalendarFields> readMonthNameDate(std::string_view text)
{
    Cursor c{text};
    const std::size_t nameStart = c.pos;
    const std::size_t nameLength = c.letters();
    if (nameLength < 3 || nameLength > 9) {
        return std::nullopt;
    }
    const std::string_view name = text.substr(nameStart, nameLength);
    c.take('.');
    CalendarFields f;
    if (c.skipSpaces() == 0 || !c.digitRun(1, 2, f.day)) {
        return std::nullopt;
    }
    c.take(',');
    if (c.skipSpaces() == 0 || !c.digits(4, f.year)) {
        return std::nullopt;
    }
    // The shape fits; from here the general reading decides.
    const std::optional<int> month = monthFromWord(name);
    if (!month || f.day < 1 || f.day > 31) {
        return std::nullopt;
    }
    f.month = *month;
    c.take(',');
    c.skipSpaces();
    if (c.atEnd()) {
        return f;
    }
    if (c.pos + 2 <= text.size() && lowerAscii(text[c.pos]) == 'a' && lowerAscii(text[c.pos + 1]) == 't') {
        c.pos += 2;
        if (c.skipSpaces() == 0) {
            return std::nullopt;
        }
    }
    if (!readClock(c, f)) {
        return std::nullopt;
    }
    c.skipSpaces();
    bool pm = false;
    if (readMeridiem(c, pm)) {
        if (f.hour < 1 || f.hour > 12) {
            return std::nullopt;
        }
        applyMeridiem(f, pm);
        c.skipSpaces();
    }
    if (!c.atEnd() || f.hour > 23 || f.minute > 59) {
        return std::nullopt;
    }
    return f;
}

// yyyy-MM-dd, T or a blank, and a zone designator at the very end: an exact instant.
bool hasZoneDesignator(std::string_view text)
{
    Cursor c{text};
    int ignored = 0;
    if (!c.digits(4, ignored) || !c.take('-') || !c.digits(2, ignored) || !c.take('-') ||
        !c.digits(2, ignored) || !(c.take('T') || c.take(' '))) {
        return false;
    }
    if (text.back() == 'Z' || text.back() == 'z') {
        return true;
    }
    // A sign with hours and minutes, with or without a colon.
    const auto allDigits = [](std::string_view part) {
        for (const char ch : part) {
            if (!isDigit(ch)) {
                return false;
            }
        }
        return true;
    };
    for (const std::size_t length : {std::size_t{6}, std::size_t{5}}) {
        if (text.size() < length) {
            continue;
        }
        const std::string_view tail = text.substr(text.size() - length);
        if (tail[0] != '+' && tail[0] != '-') {
            continue;
        }
        if (length == 6 && tail[3] == ':' && allDigits(tail.substr(1, 2)) && allDigits(tail.substr(4, 2))) {
            return true;
        }
        if (length == 5 && allDigits(tail.substr(1, 4))) {
            return true;
        }
    }
    return false;
}

// Carries out-of-range fields into the next unit (month 13 is January of the next year, hour 25
// is 01:00 the next day) and writes the wall-clock text the trading-time conversion reads.
struct WallClockBuffer {
    char text[24];
    std::size_t size = 0;
    std::string_view view() const { return {text, size}; }
};

std::optional<WallClockBuffer> carriedWallClockText(const CalendarFields& f)
{
    using namespace std::chrono;
    const long long totalMonths = static_cast<long long>(f.year) * 12 + (f.month - 1);
    const long long carriedYear = totalMonths >= 0 ? totalMonths / 12 : (totalMonths - 11) / 12;
    const int carriedMonth = static_cast<int>(totalMonths - carriedYear * 12) + 1;
    const sys_days firstOfMonth{year{static_cast<int>(carriedYear)} /
                                month{static_cast<unsigned>(carriedMonth)} / day{1}};
    const sys_time<minutes> wall = firstOfMonth + days{f.day - 1} + hours{f.hour} + minutes{f.minute};
    const sys_days date = floor<days>(wall);
    const year_month_day ymd{date};
    const hh_mm_ss<minutes> clock{wall - date};
    const int y = static_cast<int>(ymd.year());
    if (y < 0 || y > 9999) {
        return std::nullopt;
    }
    // yyyy-MM-ddTHH:mm, written by hand: this runs twice for every imported row.
    WallClockBuffer out;
    const auto put = [&](unsigned value, int width) {
        for (int i = width - 1; i >= 0; --i) {
            out.text[out.size + static_cast<std::size_t>(i)] = static_cast<char>('0' + value % 10);
            value /= 10;
        }
        out.size += static_cast<std::size_t>(width);
    };
    put(static_cast<unsigned>(y), 4);
    out.text[out.size++] = '-';
    put(static_cast<unsigned>(ymd.month()), 2);
    out.text[out.size++] = '-';
    put(static_cast<unsigned>(ymd.day()), 2);
    out.text[out.size++] = 'T';
    put(static_cast<unsigned>(clock.hours().count()), 2);
    out.text[out.size++] = ':';
    put(static_cast<unsigned>(clock.minutes().count()), 2);
    return out;
}

} // namespace

ImportDate readImportDate(std::string_view cell, std::string_view zone)
{
    const std::string_view text = trimCell(cell);
    if (text.empty() || equalsIgnoringCase(text, "n/a") || equalsIgnoringCase(text, "na") || text == "--" ||
        text == "-" || equalsIgnoringCase(text, "none")) {
        return {};
    }
    if (hasZoneDesignator(text)) {
        char buffer[64];
        if (text.size() > sizeof buffer) {
            return {};
        }
        std::copy(text.begin(), text.end(), buffer);
        if (const std::size_t blank = text.find(' '); blank != std::string_view::npos) {
            buffer[blank] = 'T';
        }
        const std::optional<Instant> instant = parseIso(std::string_view(buffer, text.size()));
        if (!instant) {
            return {};
        }
        return {toIso(*instant), false};
    }
    std::optional<CalendarFields> fields = readIsoLikeDate(text);
    if (!fields) {
        fields = readUsDate(text);
    }
    if (!fields) {
        fields = readMonthNameDate(text);
    }
    if (!fields) {
        return {};
    }
    const std::optional<WallClockBuffer> wall = carriedWallClockText(*fields);
    if (!wall) {
        return {};
    }
    ImportDate result;
    result.iso = zonedWallClockToInstant(wall->view(), zone);
    result.timeMissing = result.iso.has_value() && !fields->hasTime;
    return result;
}

} // namespace qm
