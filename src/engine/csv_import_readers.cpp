// Readers that turn one import cell into a value: numbers, directions, instrument types, sessions
// and dates.
#include "engine/csv_import.h"
#include "engine/csv_import_detail.h"
#include "engine/instruments.h"
#include "engine/trading_time.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <utility>

namespace qm {

using namespace import_detail;

namespace {

// Folds ASCII letters only; bytes of other characters must match exactly, and differing lengths
// end the comparison before any character is read.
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

// The comparison is exact, so the caller folds the text to the case of the word list first: lower
// case for directions, upper case for session codes.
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

// Works in stages: placeholder words give none, parentheses are recognised as a minus, everything
// a number is not made of is dropped, the comma and dot are settled into one decimal point, and
// what remains must parse completely. "EUR (1.234,50)" becomes "(1.234,50)", then "1.234,50", then
// "1234.50", and returns -1234.5.
std::optional<double> readImportNumber(std::string_view cell)
{
    std::string_view s = trimCell(cell);
    // The last literal is the em dash in UTF-8, which some tables print for an empty value.
    if (s.empty() || equalsIgnoringCase(s, "n/a") || equalsIgnoringCase(s, "na") ||
        equalsIgnoringCase(s, "null") || s == "--" || s == "-" || s == "\xE2\x80\x94") {
        return std::nullopt;
    }
    // A loss in parentheses, also with a currency sign or code outside them: "(58.50)",
    // "$(58.50)", "(58.50) USD", "EUR (1.234,50)".
    bool negative = false;
    // `core` serves to find the parentheses behind a sign or code at either end. `s` is replaced
    // only when a pair is found; otherwise the filter below works on the whole trimmed cell.
    std::string_view core = s;
    const auto partOfNumber = [](char c) {
        return isDigit(c) || c == '.' || c == ',' || c == '-' || c == '(' || c == ')' || c == '%';
    };
    while (!core.empty() && !partOfNumber(core.front())) {
        core.remove_prefix(1);
    }
    while (!core.empty() && !partOfNumber(core.back())) {
        core.remove_suffix(1);
    }
    if (core.size() >= 2 && core.front() == '(' && core.back() == ')') {
        negative = true;
        s = trimCell(core.substr(1, core.size() - 2));
    }

    // Currency signs, blanks, letters and the like go; what a number is made of stays.
    std::string kept;
    kept.reserve(s.size());
    for (const char c : s) {
        if (isDigit(c) || c == '.' || c == ',' || c == '-' || c == '%') {
            kept.push_back(c);
        }
    }
    // The sign is read after the currency signs are gone, so "-$5" and "$-5" both reach here as
    // "-5". Only this leading minus is taken off; one left further in, as in "5-3", makes the
    // parse below stop early and the cell is refused.
    if (!kept.empty() && kept.front() == '-') {
        negative = true;
        kept.erase(0, 1);
    }
    // Only a trailing sign is dropped: "12.5%" gives 12.5, not 0.125. A percent sign elsewhere
    // stays in the text and makes the parse fail.
    if (!kept.empty() && kept.back() == '%') {
        kept.pop_back(); // a percentage stays in percent
    }
    // Text without any digit or separator, such as "USD", ends up empty here and is no number
    // rather than 0.
    if (kept.empty()) {
        return std::nullopt;
    }

    const std::size_t lastComma = kept.rfind(',');
    const std::size_t lastDot = kept.rfind('.');
    // With both signs present the later one is the decimal sign and the other groups thousands.
    // "1,234.56" loses its comma; "1.234,56" loses its dot and then has its comma turned into a
    // dot. Both give 1234.56.
    if (lastComma != std::string::npos && lastDot != std::string::npos) {
        if (lastComma > lastDot) {
            std::erase(kept, '.');
            // Only the first comma is converted. If several commas follow the last dot, the ones
            // left over make the parse fail instead of yielding a wrong amount.
            kept[kept.find(',')] = '.';
        } else {
            std::erase(kept, ',');
        }
    } else if (lastComma != std::string::npos) {
        const std::size_t firstComma = kept.find(',');
        // With commas alone, a single comma followed by one or two characters is a decimal sign:
        // "12,5" is 12.5. Three after it, or several commas, mean thousands: "1,234" is 1234 and
        // "1,234,567" is 1234567. A lone dot is never regrouped, so "1.234" stays 1.234.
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
    // std::from_chars ignores the locale, so the dot is the decimal sign on every machine, and the
    // fixed format accepts no exponent. `ptr` must reach the end, or a second dot as in "1.2.3"
    // would silently cut the number short.
    const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::fixed);
    // `kept` can be empty again at this point: a cell of two commas passes the earlier check and
    // then loses both as thousands separators.
    if (kept.empty() || ec != std::errc() || ptr != last || !std::isfinite(value)) {
        return std::nullopt;
    }
    // The absolute value keeps two signs from cancelling out: "(-45)" and "--45" both give -45.
    return negative ? -std::abs(value) : value;
}

// The whole cell has to be one of the words, so "buy to open" gives none, not a guess from its
// first word.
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

// The cell must equal one of the words after trimming and upper-casing. The result does not tell a
// cell that says STOCK from one that was not recognised.
InstrumentProfile readImportInstrument(std::string_view cell)
{
    struct Entry {
        std::string_view word;
        InstrumentProfile profile;
    };
    // Words are matched against upper-cased text, so a new entry must be in upper case or it will
    // never match. The array size has to grow with it.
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

namespace {

// The codes compare in upper case only; a lower-case code is not found.
bool isCurrencyCode(std::string_view code)
{
    static constexpr std::array<std::string_view, 30> kCurrencies{
        "USD", "EUR", "GBP", "JPY", "CHF", "CAD", "AUD", "NZD", "SEK", "NOK", "DKK", "HKD", "SGD", "MXN", "ZAR",
        "TRY", "PLN", "CNH", "CNY", "HUF", "CZK", "ILS", "INR", "KRW", "THB", "RUB", "BRL", "TWD", "RON", "ISK"};
    return std::find(kCurrencies.begin(), kCurrencies.end(), code) != kCurrencies.end();
}

bool isMetalCode(std::string_view code)
{
    return code == "XAU" || code == "XAG" || code == "XPT" || code == "XPD";
}

} // namespace

// The checks run from most to least specific and the first hit decides: the trader's own entry
// overrides the built-in futures roots, and those come before the currency pair test, which looks
// at nothing but the letters.
InstrumentProfile importInstrumentOfSymbol(std::string_view symbol, std::span<const InstrumentAssumption> assumptions)
{
    std::string text = normalizeSymbol(symbol);
    if (text.empty()) {
        return InstrumentProfile::Stock;
    }
    // An own entry for the exact symbol settles the type at once, so it can also make a built-in
    // futures root or a currency pair something else.
    if (const InstrumentAssumption* own = findUserAssumption(assumptions, text)) {
        return own->instrumentProfile;
    }
    if (builtInFuturesMultiplier(text)) {
        return InstrumentProfile::Futures;
    }
    // A contract month of a known root ("ESH5", "ES 03-25", "/NQZ24").
    if (const std::string root = futuresContractRoot(text);
        !root.empty() && (builtInFuturesMultiplier(root) || findUserAssumption(assumptions, root))) {
        return InstrumentProfile::Futures;
    }
    // A currency pair, six letters with or without a separator ("EURUSD", "EUR/USD", "XAUUSD").
    std::string letters;
    // Strips just the separators; other characters stay and count towards the length, so a pair
    // with a suffix does not pass the test for six.
    for (const char c : text) {
        if (c != '/' && c != '.' && c != '-' && c != '_') {
            letters.push_back(c);
        }
    }
    // "XAU/USD" becomes "XAUUSD", split into XAU and USD, and is METAL. A metal counts only as the
    // first half and against a currency: "USDXAU" falls through to STOCK.
    if (letters.size() == 6) {
        const std::string_view base = std::string_view(letters).substr(0, 3);
        const std::string_view quote = std::string_view(letters).substr(3);
        if (isMetalCode(base) && isCurrencyCode(quote)) {
            return InstrumentProfile::Metal;
        }
        if (isCurrencyCode(base) && isCurrencyCode(quote)) {
            return InstrumentProfile::Forex;
        }
    }
    return InstrumentProfile::Stock;
}

// Builds the code form of the text and compares it with the session codes: "New  York am" becomes
// "NEW_YORK_AM". Text that is neither a code nor one of the short forms below gives an empty
// string.
std::string readImportSession(std::string_view cell)
{
    std::string code;
    bool inSpace = false;
    // Trimming first matters, since a blank at either end would otherwise become an underscore and
    // spoil the match.
    for (const char c : trimCell(cell)) {
        if (isAsciiSpace(c)) {
            // A run of white space yields one underscore, however long it is.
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
    // New York without a half of the day is taken as the morning session.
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
    // Returns a null character at the end, so callers can compare the next character without
    // checking the length first.
    char peek() const { return atEnd() ? '\0' : s[pos]; }
    // Moves on only when the character matches; a mismatch leaves the position alone, which lets
    // callers use it for optional punctuation and ignore the result.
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
        // `out` and the position change only after all the digits were found, so a failed read can
        // be followed by another attempt at the same place. A further digit after the run is not
        // an error here, unlike in digitRun.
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
        // Cannot overflow with the limits used here: the largest `max` is 9, and 999999999 fits an
        // int.
        while (n < max && pos + n < s.size() && isDigit(s[pos + n])) {
            value = value * 10 + (s[pos + n] - '0');
            ++n;
        }
        // A digit beyond `max` refuses the run instead of splitting it: with a maximum of 2, "123"
        // fails and is not read as 12 with a 3 left over.
        if (n < min || (pos + n < s.size() && isDigit(s[pos + n]))) {
            return false;
        }
        out = value;
        pos += n;
        return true;
    }
    // Returns how many blanks were skipped, so that a caller can insist on at least one between
    // two parts.
    std::size_t skipSpaces()
    {
        const std::size_t start = pos;
        while (!atEnd() && isAsciiSpace(s[pos])) {
            ++pos;
        }
        return pos - start;
    }
    // Returns the length of the word and leaves the position behind it; the caller keeps the start
    // itself to cut the word out.
    std::size_t letters()
    {
        const std::size_t start = pos;
        while (!atEnd() && ((s[pos] >= 'a' && s[pos] <= 'z') || (s[pos] >= 'A' && s[pos] <= 'Z'))) {
            ++pos;
        }
        return pos - start;
    }
};

// What the three date readers fill in. The values are as written and may be out of range, so
// fieldsInRange has to pass before they are converted. `hasTime` tells a written 00:00 from a date
// without a clock.
struct CalendarFields {
    int year = 0;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    bool hasTime = false;
};

// hh:mm with one or two hour digits, optional :ss and an optional fraction of a second (dropped).
bool readClock(Cursor& c, CalendarFields& f)
{
    // On failure the position returns here and `f` is untouched, so a caller may carry on as if no
    // clock had been tried.
    const std::size_t start = c.pos;
    int hour = 0;
    int minute = 0;
    if (!c.digitRun(1, 2, hour) || !c.take(':') || !c.digits(2, minute)) {
        c.pos = start;
        return false;
    }
    const std::size_t beforeSeconds = c.pos;
    int second = 0;
    // Seconds need exactly two digits. In "14:30:5" the clock ends after 14:30 and ":5" is left
    // over, which the readers that demand the end of the text then refuse.
    if (c.take(':') && c.digits(2, second)) {
        const std::size_t beforeFraction = c.pos;
        int ignored = 0;
        // One to nine digits are accepted and dropped. Without a readable fraction the position
        // goes back before the dot, leaving it to the caller.
        if (!(c.take('.') && c.digitRun(1, 9, ignored))) {
            c.pos = beforeFraction;
        }
    } else {
        c.pos = beforeSeconds;
        second = 0;
    }
    f.hour = hour;
    f.minute = minute;
    f.second = second;
    f.hasTime = true;
    return true;
}

// Applies AM/PM to a 12-hour clock.
void applyMeridiem(CalendarFields& f, bool pm)
{
    // 3 PM becomes 15 and 12 AM becomes 0, while 12 PM stays 12. An hour already past 12 is left
    // as it is, so "15:05 PM" remains 15:05.
    if (pm && f.hour < 12) {
        f.hour += 12;
    } else if (!pm && f.hour == 12) {
        f.hour = 0;
    }
}

// "AM"/"PM" in any case; true when one was read.
bool readMeridiem(Cursor& c, bool& pm)
{
    // Looks at two letters and not at what follows them; a caller that cares checks for the end of
    // the text itself.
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

// Optional white space and AM/PM after a clock.
void readOptionalMeridiem(Cursor& c, CalendarFields& f)
{
    // The blanks belong to the marker: if no AM or PM follows them, the position goes back to
    // right after the clock.
    const std::size_t afterClock = c.pos;
    c.skipSpaces();
    bool pm = false;
    if (readMeridiem(c, pm)) {
        applyMeridiem(f, pm);
    } else {
        c.pos = afterClock;
    }
}

bool isDateSeparator(char c)
{
    return c == '-' || c == '/' || c == '.';
}

// yyyy-MM-dd (also yyyy.MM.dd and yyyy/MM/dd) at the start, then optionally T or a blank, a clock
// and AM/PM; the rest is ignored.
std::optional<CalendarFields> readYearFirstDate(std::string_view text)
{
    Cursor c{text};
    CalendarFields f;
    if (!c.digits(4, f.year) || !isDateSeparator(c.peek())) {
        return std::nullopt;
    }
    // The separator found first must also stand between the second and third field, so
    // "2026-03/04" is not a date.
    const char separator = text[c.pos++];
    if (!c.digitRun(1, 2, f.month) || !c.take(separator) || !c.digitRun(1, 2, f.day)) {
        return std::nullopt;
    }
    if (c.peek() == 'T' || c.peek() == ' ') {
        // The clock is tried on a copy. If it cannot be read, the date still counts, with
        // `hasTime` false.
        Cursor timeCursor = c;
        ++timeCursor.pos;
        if (readClock(timeCursor, f)) {
            readOptionalMeridiem(timeCursor, f);
        }
    }
    return f;
}

// Two fields and a four-digit year, the whole text: M/d/yyyy or d/M/yyyy (also with "." or "-"),
// with an optional clock and AM/PM.
std::optional<CalendarFields> readNumericDate(std::string_view text, DateOrder order)
{
    Cursor c{text};
    CalendarFields f;
    int first = 0;
    int second = 0;
    if (!c.digitRun(1, 2, first) || !isDateSeparator(c.peek())) {
        return std::nullopt;
    }
    const char separator = text[c.pos++];
    if (!c.digitRun(1, 2, second) || !c.take(separator) || !c.digits(4, f.year)) {
        return std::nullopt;
    }
    // "09/03/2026" is 3 September when read month first and 9 March when read day first. No range
    // check happens here: "28/01/2026" read month first gives month 28, which fieldsInRange
    // refuses later.
    f.month = order == DateOrder::MonthFirst ? first : second;
    f.day = order == DateOrder::MonthFirst ? second : first;
    if (c.atEnd()) {
        return f;
    }
    // After the year comes either the end of the text or a blank and a clock; anything else
    // refuses the whole cell.
    if (c.skipSpaces() == 0 || !readClock(c, f)) {
        return std::nullopt;
    }
    readOptionalMeridiem(c, f);
    return c.atEnd() ? std::optional<CalendarFields>(f) : std::nullopt;
}

// The English month a word names: a full name or a prefix of one with at least three letters.
std::optional<int> monthFromWord(std::string_view word)
{
    static constexpr std::array<std::string_view, 12> kMonths{
        "january", "february", "march",     "april",   "may",      "june",
        "july",    "august",   "september", "october", "november", "december"};
    // Three letters are the least that tell the months apart: "ju" could be June or July, "ma"
    // March or May.
    if (word.size() < 3) {
        return std::nullopt;
    }
    const std::string lower = lowerCopy(word);
    for (std::size_t i = 0; i < kMonths.size(); ++i) {
        // The month's name has to begin with the word, not the other way round, so "sept" is month
        // 9 and "julys" is none.
        if (kMonths[i].starts_with(lower)) {
            return static_cast<int>(i) + 1;
        }
    }
    return std::nullopt;
}

// Month name first: "Jul 9, 2026", "July 9 2026 3:05 PM", "Sep. 12, 2026, 14:30:15". The general
// reading knows month names (and their prefixes), a clock with optional seconds, AM/PM and an
// "at" before the clock; it refuses anything else.
std::optional<CalendarFields> readMonthNameDate(std::string_view text)
{
    Cursor c{text};
    const std::size_t nameStart = c.pos;
    const std::size_t nameLength = c.letters();
    // Nine letters is the length of "september", the longest month name, so a longer word is
    // refused before it is looked up.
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
    // A blank is required even after a comma: "Jul 9, 2026" is read and "Jul 9,2026" is not.
    if (c.skipSpaces() == 0 || !c.digits(4, f.year)) {
        return std::nullopt;
    }
    const std::optional<int> month = monthFromWord(name);
    if (!month) {
        return std::nullopt;
    }
    f.month = *month;
    c.take(',');
    c.skipSpaces();
    if (c.atEnd()) {
        return f;
    }
    // The length is checked before the two letters are looked at, and the word must be followed by
    // a blank, so "at14:30" is refused.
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
        // Stricter than the other two readers: with AM or PM the hour must be 1 to 12, so "Jul 9,
        // 2026 15:05 PM" is no date. The check has to come before the conversion, which yields
        // hours 0 and 13 to 23.
        if (f.hour < 1 || f.hour > 12) {
            return std::nullopt;
        }
        applyMeridiem(f, pm);
        c.skipSpaces();
    }
    return c.atEnd() ? std::optional<CalendarFields>(f) : std::nullopt;
}

// yyyy-MM-dd, T or a blank, and a zone designator at the very end: an exact instant.
bool hasZoneDesignator(std::string_view text)
{
    // Judges the shape alone, with two-digit month and day and dashes between them; whether the
    // text is a real instant is left to parseIso. Passing this prefix also guarantees that the
    // text is not empty when its last character is read.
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
    // Six characters match an ending like "-04:00", five one like "-0400".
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

// ---- Zones a date names ----

// A zone written after a time or in a column's header: a fixed offset from UTC, or a zone of the
// tz database for names that follow daylight saving ("ET").
struct NamedZone {
    // Minutes east of UTC, so New York in winter is -300. When set, it decides and `zoneName` is
    // not read; 0 is a real value meaning UTC, so test for presence and not for zero.
    std::optional<int> offsetMinutes;
    // A view that owns nothing: it points into the static table below or at the zone text a caller
    // passed in, which must outlive this object.
    std::string_view zoneName;
};

struct ZoneWord {
    std::string_view word; // upper case
    NamedZone zone;
};

// Abbreviations as traders' exports use them; "CST" is the American Central zone here.
constexpr std::array<ZoneWord, 27> kZoneWords{{
    {"Z", {0, {}}},          {"UTC", {0, {}}},        {"GMT", {0, {}}},        {"UT", {0, {}}},
    {"EST", {-300, {}}},     {"EDT", {-240, {}}},     {"CST", {-360, {}}},     {"CDT", {-300, {}}},
    {"MST", {-420, {}}},     {"MDT", {-360, {}}},     {"PST", {-480, {}}},     {"PDT", {-420, {}}},
    {"WET", {0, {}}},        {"WEST", {60, {}}},      {"BST", {60, {}}},       {"CET", {60, {}}},
    {"CEST", {120, {}}},     {"EET", {120, {}}},      {"EEST", {180, {}}},     {"JST", {540, {}}},
    {"HKT", {480, {}}},      {"SGT", {480, {}}},      {"AEST", {600, {}}},     {"AEDT", {660, {}}},
    {"ET", {std::nullopt, "America/New_York"}},       {"CT", {std::nullopt, "America/Chicago"}},
    {"PT", {std::nullopt, "America/Los_Angeles"}},
}};

// A fixed abbreviation keeps its offset whatever the date: "09:30 EST" is 14:30 UTC in July too.
// "ET", "CT" and "PT" carry a zone name instead, so their offset depends on the date.
std::optional<NamedZone> zoneFromWord(std::string_view word)
{
    const std::string upper = upperCopy(word);
    for (const ZoneWord& entry : kZoneWords) {
        if (entry.word == upper) {
            return entry.zone;
        }
    }
    return std::nullopt;
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// "+05:30", "-0400", "-05", and after UTC/GMT also "+2" or "+5:30": minutes east of UTC.
std::optional<int> readOffset(std::string_view text, bool afterUtc)
{
    // The sign is mandatory. "+05:30" gives 330 and "-0400" gives -240; a single hour digit as in
    // "+2" counts only when `afterUtc` is set, because without the word before it too many other
    // texts would fit.
    if (text.size() < 2 || (text[0] != '+' && text[0] != '-')) {
        return std::nullopt;
    }
    const int sign = text[0] == '-' ? -1 : 1;
    const std::string_view body = text.substr(1);
    // Refuses an empty part and anything but digits, so a second sign inside the offset makes it
    // unreadable.
    const auto number = [](std::string_view digits, int& out) {
        out = 0;
        for (const char ch : digits) {
            if (!isDigit(ch)) {
                return false;
            }
            out = out * 10 + (ch - '0');
        }
        return !digits.empty();
    };
    int hours = 0;
    int minutes = 0;
    bool read = false;
    if (const std::size_t colon = body.find(':'); colon != std::string_view::npos) {
        // The body must end two characters after the colon, which rules out "+5:3" and "+05:300".
        read = (colon == 2 || (afterUtc && colon == 1)) && body.size() == colon + 3 &&
               number(body.substr(0, colon), hours) && number(body.substr(colon + 1), minutes);
    } else if (body.size() == 4) {
        read = number(body.substr(0, 2), hours) && number(body.substr(2), minutes);
    } else if (body.size() == 2 || (afterUtc && body.size() == 1)) {
        read = number(body, hours);
    }
    if (!read || hours > 14 || minutes > 59) {
        return std::nullopt;
    }
    // The sign covers hours and minutes together: "-05:30" is -(5 * 60 + 30) = -330.
    return sign * (hours * 60 + minutes);
}

// The text before a zone suffix ends in a clock: a digit of hh:mm, or AM/PM.
bool endsWithClock(std::string_view rest)
{
    // Demanding a colon keeps a plain date from losing its end: in "2026-03-04" the tail "-04"
    // would pass as an offset, but "2026-03" holds no clock.
    if (rest.empty() || rest.find(':') == std::string_view::npos) {
        return false;
    }
    if (isDigit(rest.back())) {
        return true;
    }
    if (rest.size() >= 2) {
        const char a = upperAscii(rest[rest.size() - 2]);
        const char m = upperAscii(rest.back());
        return (a == 'A' || a == 'P') && m == 'M';
    }
    return false;
}

std::string_view trimRight(std::string_view text)
{
    while (!text.empty() && isAsciiSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// A zone written after the time ("3:05 PM EST", "09:30 -04:00", "14:00 UTC+2"): the zone and the
// text before it. Nothing when the text does not end in a zone after a clock.
std::optional<NamedZone> takeZoneSuffix(std::string_view& text)
{
    // Shortens `text` to the part before the zone, and only on success; otherwise the date readers
    // get it unchanged. Letters at the end are tried as a zone word, anything else as an offset.
    std::size_t wordStart = text.size();
    while (wordStart > 0 && isLetter(text[wordStart - 1])) {
        --wordStart;
    }
    if (wordStart < text.size()) {
        const std::optional<NamedZone> zone = zoneFromWord(text.substr(wordStart));
        const std::string_view rest = trimRight(text.substr(0, wordStart));
        // For "3:05 PM" the last word is PM, which is no zone, so the function gives up and leaves
        // the marker for the clock reader.
        if (!zone || !endsWithClock(rest)) {
            return std::nullopt;
        }
        text = rest;
        return zone;
    }
    // An offset: find its sign.
    const std::size_t sign = text.find_last_of("+-");
    if (sign == std::string_view::npos) {
        return std::nullopt;
    }
    // In "14:00 UTC+2" the sign splits off "+2", the word UTC is then removed and permits the
    // single digit, and "14:00" remains with an offset of 120 minutes.
    std::string_view rest = text.substr(0, sign);
    bool afterUtc = false;
    if (rest.size() >= 3) {
        const std::string word = upperCopy(rest.substr(rest.size() - 3));
        if (word == "UTC" || word == "GMT") {
            afterUtc = true;
            rest.remove_suffix(3);
        }
    }
    const std::optional<int> offset = readOffset(text.substr(sign), afterUtc);
    rest = trimRight(rest);
    if (!offset || !endsWithClock(rest)) {
        return std::nullopt;
    }
    text = rest;
    return NamedZone{offset, {}};
}

// A zone a header names: "Time (UTC)", "Close Time UTC+2", "Fill Time (ET)".
std::optional<NamedZone> zoneInHeader(std::string_view header)
{
    // Goes through the header word by word and returns the first zone it finds. UTC and GMT count
    // anywhere as whole words; the other abbreviations need brackets, since short ones could be
    // ordinary header text.
    const std::string upper = upperCopy(header);
    for (std::size_t i = 0; i < upper.size();) {
        if (!isLetter(upper[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < upper.size() && isLetter(upper[end])) {
            ++end;
        }
        const std::string_view word = std::string_view(upper).substr(i, end - i);
        if (word == "UTC" || word == "GMT") {
            std::size_t offsetEnd = end;
            // A sign is accepted directly after the word and nowhere later, so the scan of
            // "UTC+2)" stops at the bracket and hands "+2" to readOffset.
            while (offsetEnd < upper.size() &&
                   (isDigit(upper[offsetEnd]) || upper[offsetEnd] == ':' ||
                    (offsetEnd == end && (upper[offsetEnd] == '+' || upper[offsetEnd] == '-')))) {
                ++offsetEnd;
            }
            if (offsetEnd > end) {
                if (const std::optional<int> offset =
                        readOffset(std::string_view(upper).substr(end, offsetEnd - end), true)) {
                    return NamedZone{offset, {}};
                }
            }
            return NamedZone{0, {}};
        }
        // Other abbreviations only in brackets: "(ET)", "[EST]".
        const bool bracketed = i > 0 && (upper[i - 1] == '(' || upper[i - 1] == '[') && end < upper.size() &&
                               (upper[end] == ')' || upper[end] == ']');
        // The word must fill the brackets alone. One that names no zone, such as "(USD)", does not
        // end the search; the loop goes on with the next word.
        if (bracketed && word != "Z" && word != "UT") {
            if (const std::optional<NamedZone> zone = zoneFromWord(word)) {
                // Safe to return although `upper` is local: the zone's name views the static
                // table, not this copy of the header.
                return zone;
            }
        }
        i = end;
    }
    return std::nullopt;
}

std::string offsetZoneText(int minutes)
{
    char text[16];
    // The sign is printed separately from the magnitude so that it appears once: -330 becomes
    // "UTC-05:30". This is a form fixedOffsetOf reads back.
    const int magnitude = minutes < 0 ? -minutes : minutes;
    std::snprintf(text, sizeof text, "UTC%c%02d:%02d", minutes < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
    return text;
}

// "UTC", "UTC+02:00", "UTC-0530": a fixed offset in minutes.
std::optional<int> fixedOffsetOf(std::string_view zone)
{
    // None means that the text is not a fixed offset, which zoneFromText takes to mean a zone
    // name. The prefix matches in any case, and nothing may stand between it and the sign.
    if (zone.size() < 3 || upperCopy(zone.substr(0, 3)) != "UTC") {
        return std::nullopt;
    }
    if (zone.size() == 3) {
        return 0;
    }
    return readOffset(zone.substr(3), true);
}

bool fieldsInRange(const CalendarFields& f)
{
    using namespace std::chrono;
    // ok() knows the length of each month and leap years: 29 February passes for 2024 and fails
    // for 2026. Second 60 is refused as well.
    const year_month_day ymd{year{f.year}, month{static_cast<unsigned>(f.month)},
                             day{static_cast<unsigned>(f.day)}};
    return f.month >= 1 && f.month <= 12 && f.day >= 1 && ymd.ok() && f.hour >= 0 && f.hour <= 23 &&
           f.minute >= 0 && f.minute <= 59 && f.second >= 0 && f.second <= 59;
}

// Expects fields that passed fieldsInRange. Local time is UTC plus the offset, so the offset is
// subtracted: 09:30 at -240 minutes is 13:30 UTC.
std::optional<std::string> fieldsAtOffset(const CalendarFields& f, int offsetMinutes)
{
    using namespace std::chrono;
    const sys_days date{year{f.year} / month{static_cast<unsigned>(f.month)} / day{static_cast<unsigned>(f.day)}};
    const Instant instant =
        Instant{date} + hours{f.hour} + minutes{f.minute} + seconds{f.second} - minutes{offsetMinutes};
    return toIso(instant);
}

// Wall-clock fields in a zone of the tz database (or the computer's, see resolveTradingZone).
std::optional<std::string> fieldsInZone(const CalendarFields& f, std::string_view zone)
{
    // yyyy-MM-ddTHH:mm, written by hand: this runs twice for every imported row.
    char text[16];
    std::size_t size = 0;
    // Writes the digits from right to left, padded with zeros: 7 in width 2 becomes "07". The
    // buffer holds exactly the 16 characters written below with no terminator, so the text must be
    // passed on with its size.
    const auto put = [&](int value, int width) {
        for (int i = width - 1; i >= 0; --i) {
            text[size + static_cast<std::size_t>(i)] = static_cast<char>('0' + value % 10);
            value /= 10;
        }
        size += static_cast<std::size_t>(width);
    };
    put(f.year, 4);
    text[size++] = '-';
    put(f.month, 2);
    text[size++] = '-';
    put(f.day, 2);
    text[size++] = 'T';
    put(f.hour, 2);
    text[size++] = ':';
    put(f.minute, 2);
    std::optional<std::string> iso = zonedWallClockToInstant(std::string_view(text, size), zone);
    // The text handed over stops at the minutes, so seconds are added to the resulting instant:
    // 14:30:15 is converted as 14:30 and then moved on by 15 seconds. An empty result stays empty.
    if (iso && f.second != 0) {
        // Offsets change on whole minutes, so the seconds simply add on.
        const std::optional<Instant> instant = parseIso(*iso);
        iso = instant ? std::optional<std::string>(toIso(*instant + std::chrono::seconds{f.second}))
                      : std::nullopt;
    }
    return iso;
}

std::optional<std::string> fieldsToInstant(const CalendarFields& f, const NamedZone& zone)
{
    // Tests whether an offset is present, not its value, because UTC itself is stored as 0.
    if (zone.offsetMinutes) {
        return fieldsAtOffset(f, *zone.offsetMinutes);
    }
    return fieldsInZone(f, zone.zoneName);
}

// Does not check the name; whatever is no fixed offset is passed on as a zone name. The result
// views `zone`, so it must not outlive that text.
NamedZone zoneFromText(std::string_view zone)
{
    if (const std::optional<int> offset = fixedOffsetOf(zone)) {
        return NamedZone{offset, {}};
    }
    return NamedZone{std::nullopt, zone};
}

// The first field of a numeric date (before "/", "." or "-") and the second, when the cell is one.
std::optional<std::pair<int, int>> numericDateFields(std::string_view text)
{
    // Reads the date part like readNumericDate but ignores what follows the year, as a clock says
    // nothing about the order: "28/01/2025 10:00" gives 28 and 1.
    Cursor c{trimCell(text)};
    int first = 0;
    int second = 0;
    int year = 0;
    if (!c.digitRun(1, 2, first) || !isDateSeparator(c.peek())) {
        return std::nullopt;
    }
    const char separator = c.s[c.pos++];
    if (!c.digitRun(1, 2, second) || !c.take(separator) || !c.digits(4, year)) {
        return std::nullopt;
    }
    return std::pair{first, second};
}

} // namespace

ImportDate readImportDate(std::string_view cell, std::string_view zone)
{
    return readImportDate(cell, zone, DateOrder::MonthFirst);
}

// First tries the cell as an exact instant, then takes off a zone written after the clock, then
// reads calendar fields, checks their range and converts them. A failure at any stage returns no
// instant with `timeMissing` false.
ImportDate readImportDate(std::string_view cell, std::string_view zone, DateOrder order)
{
    std::string_view text = trimCell(cell);
    if (text.empty() || equalsIgnoringCase(text, "n/a") || equalsIgnoringCase(text, "na") || text == "--" ||
        text == "-" || equalsIgnoringCase(text, "none")) {
        return {};
    }
    // The text is copied so that its first blank can become the T between date and time, without
    // allocating a string. A cell longer than the buffer is refused instead of being cut off.
    if (hasZoneDesignator(text)) {
        char buffer[64];
        if (text.size() > sizeof buffer) {
            return {};
        }
        std::copy(text.begin(), text.end(), buffer);
        if (const std::size_t blank = text.find(' '); blank != std::string_view::npos) {
            buffer[blank] = 'T';
        }
        if (const std::optional<Instant> instant = parseIso(std::string_view(buffer, text.size()))) {
            return {toIso(*instant), false};
        }
    }
    // A zone written after the time wins over the zone the date would be read in.
    const std::optional<NamedZone> ownZone = takeZoneSuffix(text);
    // Without this check readYearFirstDate, which ignores whatever follows the clock, would drop
    // the offset and read the time in the wrong zone.
    if (!ownZone && hasZoneDesignator(text)) {
        return {}; // looked like an exact instant and was not one
    }
    // The three forms begin differently, with four digits, with one or two digits, or with
    // letters, so at most one of them fits a cell. `order` matters for the second alone.
    std::optional<CalendarFields> fields = readYearFirstDate(text);
    if (!fields) {
        fields = readNumericDate(text, order);
    }
    if (!fields) {
        fields = readMonthNameDate(text);
    }
    // A calendar field out of range (month 13, day 45, hour 25) refuses the date rather than
    // rolling over into another day.
    if (!fields || !fieldsInRange(*fields)) {
        return {};
    }
    ImportDate result;
    result.iso = fieldsToInstant(*fields, ownZone ? *ownZone : zoneFromText(zone));
    // Set only when there is an instant; the hour, minute and second then kept their default of 0.
    result.timeMissing = result.iso.has_value() && !fields->hasTime;
    return result;
}

std::string importZoneOfHeader(std::string_view header)
{
    const std::optional<NamedZone> zone = zoneInHeader(header);
    if (!zone) {
        return {};
    }
    if (zone->offsetMinutes) {
        // An offset of 0 is written as plain "UTC"; others take the form "UTC+02:00". Both are
        // read back by fixedOffsetOf when the text is later given as a zone.
        return *zone->offsetMinutes == 0 ? std::string("UTC") : offsetZoneText(*zone->offsetMinutes);
    }
    return std::string(zone->zoneName);
}

// Gathers evidence from every listed column of every row, since one field above 12 is enough to
// settle the order: 28/01/2025 can only be day first and 01/28/2025 only month first.
DateOrderEvidence detectDateOrder(std::span<const CsvRecord> rows, std::span<const std::size_t> columns)
{
    bool monthFirst = false;
    bool dayFirst = false;
    bool numeric = false;
    for (const CsvRecord& row : rows) {
        for (const std::size_t column : columns) {
            // Rows may be shorter than the header, so a missing cell is skipped.
            if (column >= row.size()) {
                continue;
            }
            const std::optional<std::pair<int, int>> fields = numericDateFields(row[column]);
            if (!fields) {
                continue;
            }
            numeric = true;
            const auto [first, second] = *fields;
            // The other field must be 12 or less. With both above 12, as in 13/14/2026, no order
            // fits and the date supports neither side.
            if (first > 12 && second <= 12) {
                dayFirst = true;
            } else if (second > 12 && first <= 12) {
                monthFirst = true;
            }
        }
        // Once both kinds were seen, further rows cannot change the answer, so the scan ends here.
        if (monthFirst && dayFirst) {
            return DateOrderEvidence::Conflicting;
        }
    }
    if (dayFirst) {
        return DateOrderEvidence::DayFirst;
    }
    if (monthFirst) {
        return DateOrderEvidence::MonthFirst;
    }
    return numeric ? DateOrderEvidence::Ambiguous : DateOrderEvidence::NoNumericDates;
}

// A field without a column is left out, so the result may be empty. If both fields share a column
// it appears twice, which does not alter what detectDateOrder finds.
std::vector<std::size_t> importDateColumns(const ColumnMapping& mapping)
{
    std::vector<std::size_t> columns;
    for (const ImportField field : {ImportField::OpenTime, ImportField::CloseTime}) {
        if (const std::optional<std::size_t>& column = mapping[field]) {
            columns.push_back(*column);
        }
    }
    return columns;
}

// Ambiguous and conflicting files also start month first; dateOrderNotice tells the trader about
// those cases.
DateOrder suggestedDateOrder(DateOrderEvidence evidence)
{
    return evidence == DateOrderEvidence::DayFirst ? DateOrder::DayFirst : DateOrder::MonthFirst;
}

// For a file with a clear order there is text only when `chosen` contradicts it. Ambiguous and
// conflicting files give a notice with either choice.
std::string dateOrderNotice(DateOrderEvidence evidence, DateOrder chosen)
{
    const bool monthFirst = chosen == DateOrder::MonthFirst;
    switch (evidence) {
    case DateOrderEvidence::Ambiguous:
        return std::string("Every date in this file reads both month first and day first (03/04/2026 could be "
                           "4 March or 3 April). They are read ") +
               (monthFirst ? "month first" : "day first") + "; change the date order if that is wrong.";
    case DateOrderEvidence::Conflicting:
        return "Some dates in this file fit only month first and others only day first; rows whose dates "
               "do not fit the chosen order are refused.";
    case DateOrderEvidence::DayFirst:
        return monthFirst ? "Dates in this file are day first (such as 28/01/2025); read month first, those "
                            "rows are refused."
                          : std::string();
    case DateOrderEvidence::MonthFirst:
        return monthFirst ? std::string()
                          : "Dates in this file are month first (such as 01/28/2025); read day first, those "
                            "rows are refused.";
    case DateOrderEvidence::NoNumericDates:
        break;
    }
    return {};
}

// Tries the fixed offset first, in the same order as zoneFromText, so a text accepted here is
// later read in the same sense.
bool isImportZone(std::string_view zone)
{
    return fixedOffsetOf(zone).has_value() || isZoneName(zone);
}

} // namespace qm
