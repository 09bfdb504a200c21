// The compact text of a record is what the local mirror stores and what fingerprints are taken
// of: for the same record it must come out byte for byte the same, release after release. The
// expected texts below were taken from the encoder as it stood before it was made faster.
#include "model/journal_ops.h"
#include "model/json_codec.h"
#include "model/json_writer.h"
#include "model/number_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>

namespace qm {
namespace {

// Binary mode hands over the bytes with no line-end conversion, which matters where exact text is
// compared. A file that cannot be opened gives an empty string and no error, so it is the caller's
// check of the decoded result that has to notice.
std::string readFixture(const std::string& name)
{
    std::ifstream in(std::string(QM_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string compactValue(double v)
{
    std::string out;
    JsonWriter(out, JsonStyle::Compact).value(v);
    return out;
}

TEST(CompactText, NumbersAtTheEdgesOfEachNotation)
{
    // Pairs of neighbours pin the points where the notation changes: 1e-6 is plain but the next
    // double below it takes an exponent, and the last double below 1e21 is plain while 1e21 is
    // not. Others pin the shortest digits: doubles near 1e15 are 0.125 apart, so 1e15 + 0.3 is
    // stored as .25 and written as .2, which is enough to read back the same value. Negative zero
    // loses its sign.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {std::nextafter(1e-6, 0.0), "9.999999999999997e-7"},
        {1e-6, "0.000001"},
        {1.2e-6, "0.0000012"},
        {1e-7, "1e-7"},
        {std::nextafter(1e-7, 1.0), "1.0000000000000001e-7"},
        {5e-7, "5e-7"},
        {1e-5, "0.00001"},
        {0.000123, "0.000123"},
        {1.23e-18, "1.23e-18"},
        {std::nextafter(1e21, 0.0), "999999999999999900000"},
        {1e21, "1e+21"},
        {std::nextafter(1e21, 1e300), "1.0000000000000001e+21"},
        {1e22, "1e+22"},
        {123456789012345680000.0, "123456789012345680000"},
        {9223372036854775808.0, "9223372036854776000"},
        {9007199254740991.0, "9007199254740991"},
        {9007199254740992.0, "9007199254740992"},
        {9007199254740994.0, "9007199254740994"},
        {1e16, "10000000000000000"},
        {1.5e16, "15000000000000000"},
        {1e15 + 0.3, "1000000000000000.2"},
        {4294967296.5, "4294967296.5"},
        {-2147483648.0, "-2147483648"},
        {0.1 + 0.2, "0.30000000000000004"},
        {std::nextafter(0.1, 1.0), "0.10000000000000002"},
        {1.0 / 3, "0.3333333333333333"},
        {-std::nextafter(1.0, 0.0), "-0.9999999999999999"},
        {4.35, "4.35"},
        {1.09123, "1.09123"},
        {18000.25, "18000.25"},
        {65000.5, "65000.5"},
        {100.004, "100.004"},
        {12345678.9, "12345678.9"},
        {-0.75, "-0.75"},
        {5e-324, "5e-324"},
        {-5e-324, "-5e-324"},
        {2.225073858507201e-308, "2.225073858507201e-308"},
        {2.2250738585072014e-308, "2.2250738585072014e-308"},
        {-1e-300, "-1e-300"},
        {1e300, "1e+300"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
    };
    for (const auto& c : cases) {
        // jsNumber and the writer are held to the same text, so a change in one of them cannot
        // drift from the other unnoticed.
        EXPECT_EQ(jsNumber(c.value), c.text) << c.text;
        EXPECT_EQ(compactValue(c.value), c.text) << c.text;
    }
    EXPECT_EQ(jsNumber(std::numeric_limits<double>::quiet_NaN()), "NaN");
    EXPECT_EQ(jsNumber(HUGE_VAL), "Infinity");
    EXPECT_EQ(jsNumber(-HUGE_VAL), "-Infinity");
    // These have a name in JavaScript but no form in JSON, so here the two functions must differ
    // and the writer puts null.
    for (double v : {std::numeric_limits<double>::quiet_NaN(), HUGE_VAL, -HUGE_VAL}) {
        EXPECT_EQ(compactValue(v), "null");
    }
}

// JavaScript's rule written out plainly: the shortest digits that read back as the same double
// (from the scientific form), then plain notation for exponents -7 < e < 21, exponent form
// otherwise.
std::string plainRule(double value)
{
    // The comparison holds for -0.0 too, which would otherwise keep its sign: to_chars writes it
    // as -0e+00.
    if (value == 0) {
        return "0";
    }
    char buf[64];
    // Without a precision argument to_chars writes the fewest digits that read back as the same
    // double. It adds no terminating null, so the string is built from the two pointers. The
    // longest texts, such as -1.7976931348623157e+308, have 24 characters and fit in the buffer.
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string sci(buf, res.ptr);
    std::string sign;
    if (sci[0] == '-') {
        sign = "-";
        sci.erase(0, 1);
    }
    const std::size_t e = sci.find('e');
    std::string digits = sci.substr(0, e);
    if (digits.size() > 1) {
        digits.erase(1, 1); // the point
    }
    // n is the number of places before the decimal point and k the number of digits at hand.
    // 18000.25 is 1.800025e+04 in scientific form, so the digits are 1800025, n is 5 and k is 7.
    // With n at zero or below, the first digit comes after the point.
    const int n = std::stoi(sci.substr(e + 1)) + 1;
    const int k = static_cast<int>(digits.size());
    std::string out = sign;
    if (k <= n && n <= 21) {
        // A whole number: zeros fill the places the digits do not reach. 1e16 has the one digit 1
        // and n = 17, so 16 zeros follow. 1e21 has n = 22 and misses both this branch and the
        // next.
        out += digits + std::string(static_cast<std::size_t>(n - k), '0');
    } else if (0 < n && n <= 21) {
        // The point falls inside the digits: 1800025 with n = 5 splits into 18000 and 25. The
        // branch above has taken k <= n, so something is left after the point.
        out +=
            digits.substr(0, static_cast<std::size_t>(n)) + "." + digits.substr(static_cast<std::size_t>(n));
    } else if (-6 < n && n <= 0) {
        // 0.000123 has n = -3, so three zeros stand between the point and 123. 1e-6 has n = -5 and
        // still comes here; 1e-7 has n = -6 and goes on to the exponent form.
        out += "0." + std::string(static_cast<std::size_t>(-n), '0') + digits;
    } else {
        out += digits.substr(0, 1);
        if (k > 1) {
            out += "." + digits.substr(1);
        }
        // The exponent belonging to one digit before the point is n - 1. It is written without the
        // padding that to_chars adds, so 1e-07 becomes 1e-7, and a positive one gets a plus sign,
        // as in 1e+21.
        out += (n - 1 < 0 ? "e-" : "e+") + std::to_string(std::abs(n - 1));
    }
    return out;
}

TEST(CompactText, RandomNumbersFollowTheRule)
{
    // The fixed seed gives the same build the same numbers on each run, so a mismatch can be
    // repeated. The rounds take the four kinds of number in turn.
    std::mt19937_64 rng(20261215);
    std::uniform_int_distribution<int> exponent(-330, 310);
    std::uniform_int_distribution<int> cents(-10000000, 10000000);
    for (int i = 0; i < 300000; ++i) {
        double v = 0;
        switch (i % 4) {
        case 0: { // any bit pattern
            const std::uint64_t bits = rng();
            std::memcpy(&v, &bits, sizeof v);
            // NaN and the infinities have no exponent for plainRule to read, and the test of the
            // edges covers them. The continue leaves the switch and goes on with the next round of
            // the loop.
            if (!std::isfinite(v)) {
                continue;
            }
            break;
        }
        case 1: // a mantissa at any scale
            // The shift leaves 53 bits, which a double holds exactly, so the cast does not round.
            // ldexp then moves just the exponent, and the result stays below 2^310, far from
            // overflow.
            v = std::ldexp(static_cast<double>(rng() >> 11), exponent(rng) - 53);
            break;
        case 2: // prices and amounts as traders enter them
            v = cents(rng) / 100.0;
            break;
        default: // figures derived from them
            v = cents(rng) / 100.0 * (cents(rng) / 1000.0) / 7.0;
            break;
        }
        ASSERT_EQ(jsNumber(v), plainRule(v)) << std::hexfloat << v;
    }
}

TEST(CompactText, StringEscapes)
{
    // Runs of 7, 8, 9, 15, 16 and 17 plain bytes put the escape around an 8 and a 16 byte
    // boundary, where an encoder that copies in blocks can go wrong. Bytes that are not valid
    // UTF-8 are expected to pass through unchanged, and so are 0x7f, the slash and the separators
    // U+2028 and U+2029. The text with a zero byte needs its length of 7 spelled out, as a plain
    // literal would end at that byte.
    const struct {
        std::string text;
        std::string json;
    } cases[] = {
        {"", R"("")"},
        {"plain", R"("plain")"},
        {"say \"hi\"", R"("say \"hi\"")"},
        {"back\\slash", R"("back\\slash")"},
        {"/ stays", R"("/ stays")"},
        {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
        {std::string("\0\x01\x07\x0b\x0e\x1a\x1f", 7), R"("\u0000\u0001\u0007\u000b\u000e\u001a\u001f")"},
        {"\x7f", "\"\x7f\""},
        {"caf\xc3\xa9 \xf0\x9f\x98\x80", "\"caf\xc3\xa9 \xf0\x9f\x98\x80\""},
        {"line\xe2\x80\xa8para\xe2\x80\xa9", "\"line\xe2\x80\xa8para\xe2\x80\xa9\""},
        {"bad \xff \x80 \xe2\x82", "\"bad \xff \x80 \xe2\x82\""},
        {"1234567\"", R"("1234567\"")"},
        {"12345678\"", R"("12345678\"")"},
        {"123456789\n", R"("123456789\n")"},
        {"123456789012345\\", R"("123456789012345\\")"},
        {"1234567890123456\t", R"("1234567890123456\t")"},
        {"12345678901234567\x1f", R"("12345678901234567\u001f")"},
        {"\"\"\\\\", R"("\"\"\\\\")"},
        {std::string(1000, 'a') + "\n", "\"" + std::string(1000, 'a') + "\\n\""},
        {std::string(999, 'a') + "\"b", "\"" + std::string(999, 'a') + "\\\"b\""},
        {"\x1f" + std::string(64, 'z'), "\"\\u001f" + std::string(64, 'z') + "\""},
        {std::string(40, '\xe2'), "\"" + std::string(40, '\xe2') + "\""},
    };
    for (const auto& c : cases) {
        // Starting from a non-empty string shows that appendJsonString adds to the end and leaves
        // what was there.
        std::string out = "x";
        appendJsonString(out, c.text);
        EXPECT_EQ(out, "x" + c.json) << c.json;
    }
    // Every byte on its own and after a run long enough for any block width.
    for (int b = 0; b < 256; ++b) {
        // The range test below uses b, not c: where char is signed, bytes from 0x80 up are
        // negative as c and would pass for control characters.
        const char c = static_cast<char>(b);
        std::string expected(1, c);
        if (c == '"' || c == '\\') {
            expected = std::string("\\") + c;
        } else if (b < 0x20) {
            const char* named[] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, "\\b",   "\\t",   "\\n",   nullptr, "\\f",   "\\r"};
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\u%04x", b);
            expected = b < 14 && named[b] ? named[b] : hex;
        }
        // A lead of 31 makes the byte the last of a 32 byte block and 33 puts it in the next one,
        // while 0 and 5 leave it near the start. The q after it shows that plain copying resumes
        // after an escape.
        for (std::size_t lead : {0, 5, 31, 33}) {
            std::string out;
            appendJsonString(out, std::string(lead, 'q') + c + "q");
            EXPECT_EQ(out, "\"" + std::string(lead, 'q') + expected + "q\"") << b << " after " << lead;
        }
    }
}

// A trade touching every kind of field: optional ones present and absent, nulls, wrong types kept
// as stored, unknown fields, nested records with their own unknown fields, texts that need
// escapes, numbers in both notations and values with no JSON form.
Trade trickyTrade()
{
    const char* stored = R"({"id":"trade_\"q\"","accountId":"acct_1","tradingPlanId":null,"symbol":"NQ",
        "instrumentProfile":"OPTION","positionMode":"USD","direction":"SHORT","entryPrice":18000.25,
        "stopLoss":"18010","takeProfit":null,"exitPrice":1e-7,"positionInput":0.1,"accountSize":25000,
        "riskPercent":1e21,"leverage":2,"leverageCap":100,"fees":4.35,"calculatedUnits":123456789012345680000,
        "notionalValue":0.30000000000000004,"marginRequired":5e-324,"effectiveLeverage":-0.75,
        "plannedRisk":1.7976931348623157e308,"plannedReward":0.000001,"plannedRR":2.5,"plannedRiskPct":null,
        "pnl":-975.5,"rMultiple":-0.975,"contractMultiplierUsed":20,"contractMultiplierSource":"built_in",
        "contractAssumptionLabel":"20 per point","optionType":"CALL","optionStrike":520,
        "optionExpiry":"2026-12-18","optionPremium":2.35,"optionContracts":3,"optionNotes":"tab\there",
        "openedAt":"2025-03-04T14:30:00.000Z","closedAt":null,"createdAt":"2025-03-04T14:30:00.000Z",
        "updatedAt":"2025-03-04T15:00:00.000Z","setup":"Liquidity Sweep","setups":["A","B\\C"],
        "strategy":"","session":"LONDON","timeframe":"5m","emotionalState":"Calm","confidenceScore":7,
        "mistakeTags":["FOMO",3],"notes":"line\nbreak \"quoted\" \\ \u0001 caf\u00e9 \u2028",
        "screenshotUrl":"","screenshotFile":"shot.png","isNewsTrade":true,
        "ruleChecks":[{"id":"check_1","tradeId":"trade_1","ruleName":"Minimum R:R","passed":false,
            "severity":"HIGH","message":"R:R \"1.2\" < 2","createdAt":"2025-03-04T14:30:00.000Z","source":"import"},
            {"id":"check_2","tradeId":"trade_1","ruleName":"News","passed":true,"severity":"PANIC"}],
        "disciplineScore":85,"followedPlan":false,
        "checklist":{"entryTriggerConfirmed":true,"customTick":{"a":[1,2.50,"x"]}},
        "setupChecklist":[{"item":"Wait","checked":true},{"item":"Size","checked":"yes"}],
        "setupFitStatus":"fit","setupFitWarnings":[],"manualViolation":false,
        "market":"Futures","weird key \" \\":null})";
    std::optional<Trade> t = decodeTrade(stored);
    // An ASSERT cannot be used in a function that returns a value, so a failed decode is recorded
    // here and the function goes on with a default Trade.
    EXPECT_TRUE(t.has_value());
    Trade trade = t.value_or(Trade{});
    // Set after decoding because JSON text cannot carry NaN, an infinity or invalid UTF-8. The
    // first two must come out as null, -0.0 as 0, and the bad bytes unchanged. The 70 letters
    // before \x1f make an escape follow a long plain run.
    trade.accountSize = std::numeric_limits<double>::quiet_NaN();
    trade.takeProfit = -HUGE_VAL;
    trade.leverage = -0.0;
    trade.timeframe = "bad \xff utf-8 \xe2\x82";
    trade.strategy = std::string(70, 's') + "\x1f";
    return trade;
}

TEST(CompactText, TradeKeepsItsExactText)
{
    const Trade trade = trickyTrade();
    // The raw literals are cut in the middle of words and joined by the compiler, so a cut adds
    // nothing to the text. The non-ASCII bytes stand in ordinary literals of their own: a raw
    // literal would keep \xff as four characters, and ending the literal there stops a hex escape
    // from taking in a hex digit that follows.
    const std::string expected =
        R"({"id":"trade_\"q\"","accountId":"acct_1","tradingPlanId":null,"symbol":"NQ","instrumentProfile":)"
        R"("OPTION","positionMode":"USD","direction":"SHORT","entryPrice":18000.25,"stopLoss":"18010","take)"
        R"(Profit":null,"exitPrice":1e-7,"positionInput":0.1,"accountSize":null,"riskPercent":1e+21,"levera)"
        R"(ge":0,"leverageCap":100,"fees":4.35,"calculatedUnits":123456789012345680000,"notionalValue":0.30)"
        R"(000000000000004,"marginRequired":5e-324,"effectiveLeverage":-0.75,"plannedRisk":1.79769313486231)"
        R"(57e+308,"plannedReward":0.000001,"plannedRR":2.5,"plannedRiskPct":null,"pnl":-975.5,"rMultiple":)"
        R"(-0.975,"contractMultiplierUsed":20,"contractMultiplierSource":"built_in","contractAssumptionLabe)"
        R"(l":"20 per point","optionType":"CALL","optionStrike":520,"optionExpiry":"2026-12-18","optionPrem)"
        R"(ium":2.35,"optionContracts":3,"optionNotes":"tab\there","openedAt":"2025-03-04T14:30:00.000Z","c)"
        R"(losedAt":null,"createdAt":"2025-03-04T14:30:00.000Z","updatedAt":"2025-03-04T15:00:00.000Z","set)"
        R"(up":"Liquidity Sweep","setups":["A","B\\C"],"strategy":"ssssssssssssssssssssssssssssssssssssssss)"
        R"(ssssssssssssssssssssssssssssss\u001f","session":"LONDON","timeframe":"bad )"
        "\xff"
        R"( utf-8 )"
        "\xe2\x82"
        R"(","emotionalState":"Calm","confidenceScore":7,"mistakeTags":["FOMO",3],"notes":"line\nbreak \"qu)"
        R"(oted\" \\ \u0001 caf)"
        "\xc3\xa9"
        R"( )"
        "\xe2\x80\xa8"
        R"(","screenshotUrl":"","screenshotFile":"shot.png","isNewsTrade":true,"ruleChecks":[{"id":"check_1)"
        R"(","tradeId":"trade_1","ruleName":"Minimum R:R","passed":false,"severity":"HIGH","message":"R:R \)"
        R"("1.2\" < 2","createdAt":"2025-03-04T14:30:00.000Z","source":"import"},{"id":"check_2","tradeId":)"
        R"("trade_1","ruleName":"News","passed":true,"severity":"PANIC","message":"","createdAt":""}],"disc)"
        R"(iplineScore":85,"followedPlan":false,"checklist":{"entryTriggerConfirmed":true,"stopLossPlacedBe)"
        R"(foreEntry":false,"positionSizeMatchesRisk":false,"rrMeetsMinimum":false,"matchesPlaybook":false,)"
        R"("notRevengeTrade":false,"willingToAcceptLoss":false,"customTick":{"a":[1,2.5,"x"]}},"setupCheckl)"
        R"(ist":[{"item":"Wait","checked":true},{"item":"Size","checked":"yes"}],"setupFitStatus":"fit","se)"
        R"(tupFitWarnings":[],"manualViolation":false,"market":"Futures","weird key \" \\":null})";
    EXPECT_EQ(encodeTrade(trade), expected);
    EXPECT_EQ(compactTradeJson(trade), expected);
}

TEST(CompactText, StoredJournalKeepsItsExactText)
{
    const DecodedJournal d = decodeJournalRaw(readFixture("journal_extras.json"));
    ASSERT_TRUE(d.journal) << d.error;
    // Values of an unexpected type have to survive, such as "three" for maxTradesPerDay and
    // "50000" for the startingBalance of account, while the entry in accounts has the number
    // 50000. Unknown fields such as accountColour or broker come after the known ones of their
    // record. trade_2 has no accountId key at all, but its tradingPlanId is written as null, so a
    // missing value is not written alike for the two fields.
    const std::string expected =
        R"({"version":3,"account":{"setupComplete":true,"name":"Prop Eval","accountType":"WEIRD_TYPE","star)"
        R"(tingBalance":"50000","equityAdjustment":0,"currency":"USDT","profitTarget":null,"maxDailyLoss":2)"
        R"(,"maxDailyLossUnit":"PERCENT","dailyLossMode":"DAILY_CLOSED_PNL","maxTotalLoss":null,"maxTotalLo)"
        R"(ssUnit":"USD","minimumAllowedEquity":null,"trailingDrawdown":null,"drawdownType":"STATIC_MAX_LOS)"
        R"(S","maxContracts":null,"minTradingDays":null,"consistencyRulePct":null,"newsTradingAllowed":fals)"
        R"(e,"id":"acct_11111111-1111-4111-8111-111111111111","archived":false,"createdAt":"2025-01-02T03:0)"
        R"(4:05.000Z","behaviorRules":{"cooldownAfterLoss":{"enabled":true,"mode":"block","minutes":15,"not)"
        R"(e":"mine"},"requireReviewAfterLargeLoss":{"enabled":true,"mode":"warn","thresholdR":null,"thresh)"
        R"(oldAmount":250},"futureRule":{"enabled":true}},"accountColour":"#123456"},"accounts":[{"setupCom)"
        R"(plete":true,"name":"Prop Eval","accountType":"PROP_CHALLENGE","startingBalance":50000,"equityAdj)"
        R"(ustment":0,"currency":"USD","profitTarget":null,"maxDailyLoss":null,"maxDailyLossUnit":"USD","da)"
        R"(ilyLossMode":"DAILY_CLOSED_PNL","maxTotalLoss":null,"maxTotalLossUnit":"USD","minimumAllowedEqui)"
        R"(ty":null,"trailingDrawdown":null,"drawdownType":"STATIC_MAX_LOSS","maxContracts":null,"minTradin)"
        R"(gDays":null,"consistencyRulePct":null,"newsTradingAllowed":false,"id":"acct_11111111-1111-4111-8)"
        R"(111-111111111111","archived":false,"createdAt":"2025-01-02T03:04:05.000Z","tier":2},{"setupCompl)"
        R"(ete":false,"name":"Second","accountType":"PERSONAL","startingBalance":0,"equityAdjustment":0,"cu)"
        R"(rrency":"USD","profitTarget":null,"maxDailyLoss":null,"maxDailyLossUnit":"USD","dailyLossMode":")"
        R"(DAILY_CLOSED_PNL","maxTotalLoss":null,"maxTotalLossUnit":"USD","minimumAllowedEquity":null,"trai)"
        R"(lingDrawdown":null,"drawdownType":"STATIC_MAX_LOSS","maxContracts":null,"minTradingDays":null,"c)"
        R"(onsistencyRulePct":null,"newsTradingAllowed":false,"id":"acct_22222222-2222-4222-8222-2222222222)"
        R"(22","archived":true,"createdAt":"2025-02-02T03:04:05.000Z"}],"activeAccountId":"acct_11111111-11)"
        R"(11-4111-8111-111111111111","plans":[{"id":"plan_1","name":"P","maxRiskPerTradePct":0.5,"maxDaily)"
        R"(LossPct":3,"maxTradesPerDay":"three","maxConsecutiveLosses":2,"minRiskRewardRatio":2,"allowedSes)"
        R"(sions":["LONDON"],"allowedSetups":["Breakout"],"newsTradingAllowed":false,"isActive":true,"creat)"
        R"(edAt":"2025-01-01T00:00:00.000Z","updatedAt":"2025-01-01T00:00:00.000Z","colour":"red"}],"trades)"
        R"(":[{"id":"trade_1","accountId":"acct_11111111-1111-4111-8111-111111111111","tradingPlanId":null,)"
        R"("symbol":"ES","instrumentProfile":"FUTURES","positionMode":"CONTRACT","direction":"SHORT","entry)"
        R"(Price":5000.25,"stopLoss":5010,"takeProfit":null,"exitPrice":4990.5,"positionInput":2,"accountSi)"
        R"(ze":null,"riskPercent":null,"leverage":1,"leverageCap":100,"fees":4.2,"calculatedUnits":0,"notio)"
        R"(nalValue":0,"marginRequired":0,"effectiveLeverage":0,"plannedRisk":0,"plannedReward":0,"plannedR)"
        R"(R":0,"plannedRiskPct":null,"pnl":975,"rMultiple":0.975,"openedAt":"2025-03-04T14:30:00.000Z","cl)"
        R"(osedAt":"2025-03-04T15:00:00.000Z","createdAt":"","updatedAt":"","setup":"","strategy":"","sessi)"
        R"(on":"","timeframe":"","emotionalState":"","confidenceScore":7,"mistakeTags":["late",3,"fomo"],"n)"
        R"(otes":"","screenshotUrl":"","isNewsTrade":false,"ruleChecks":[{"id":"check_1","tradeId":"trade_1)"
        R"(","ruleName":"Minimum R:R","passed":false,"severity":"HIGH","message":"R:R below minimum","creat)"
        R"(edAt":"2025-03-04T14:30:00.000Z","source":"import"}],"disciplineScore":100,"followedPlan":true,")"
        R"(checklist":{"entryTriggerConfirmed":true,"stopLossPlacedBeforeEntry":false,"positionSizeMatchesR)"
        R"(isk":false,"rrMeetsMinimum":false,"matchesPlaybook":false,"notRevengeTrade":false,"willingToAcce)"
        R"(ptLoss":false,"customTick":1},"setupChecklist":[{"item":"Wait for retest","checked":true}],"manu)"
        R"(alViolation":false,"market":"Futures","actualRiskReward":1.2,"broker":{"ref":"A-1"}},{"id":"trad)"
        R"(e_2","tradingPlanId":null,"symbol":"EURUSD","instrumentProfile":"FOREX","positionMode":"LOT","di)"
        R"(rection":"LONG","entryPrice":1.1,"stopLoss":null,"takeProfit":null,"exitPrice":null,"positionInp)"
        R"(ut":1,"accountSize":null,"riskPercent":null,"leverage":1,"leverageCap":100,"fees":null,"calculat)"
        R"(edUnits":0,"notionalValue":0,"marginRequired":0,"effectiveLeverage":0,"plannedRisk":0,"plannedRe)"
        R"(ward":0,"plannedRR":0,"plannedRiskPct":null,"pnl":null,"rMultiple":null,"openedAt":"2025-03-05T0)"
        R"(8:00:00.000Z","closedAt":null,"createdAt":"","updatedAt":"","setup":"","setups":"Breakout","stra)"
        R"(tegy":"","session":"","timeframe":"","emotionalState":"","confidenceScore":null,"mistakeTags":[])"
        R"(,"notes":"","screenshotUrl":"","isNewsTrade":false,"ruleChecks":[],"disciplineScore":100,"follow)"
        R"(edPlan":true,"checklist":null,"manualViolation":false}],"settings":{"requireChecklistBeforeSave")"
        R"(:false,"warnBelowMinRR":true,"warnExceedRiskPct":true,"warnDailyLossLow":true,"pauseLoggingAfter)"
        R"(DailyLimit":false,"requireNoteAfterViolation":false,"requirePlanBreakReview":false,"weeklyReview)"
        R"(ReminderDay":"FRIDAY","themeMode":5,"numberDisplayMode":"AUTO_SAFE","dailyResetSchedule":"NEW_YO)"
        R"(RK_5PM","customDailyResetTime":"17:00","tradingTimezone":"America/Chicago","riskMode":"LOCK","ma)"
        R"(xRiskEnforcement":"WARN","minRREnforcement":"WARN","dailyLossEnforcement":"WARN","showMainInsigh)"
        R"(t":true,"mainInsightFocus":"AUTO","showDisciplineConfirmations":false,"futureSetting":{"a":[1e+2)"
        R"(1,1e-7,0.30000000000000004]}},"playbooks":[],"tradeTemplates":[{"id":"tpl_1","name":"Quick ES",")"
        R"(symbol":"ES","instrumentProfile":"FUTURES","positionMode":"CONTRACT","direction":"LONG","setup":)"
        R"("","session":"","timeframe":"","leverage":1,"positionInput":null,"createdAt":"2025-01-01T00:00:0)"
        R"(0.000Z","hotkey":"F5"}],"instrumentAssumptions":[{"id":"assume_1","symbol":"NQZ5","instrumentPro)"
        R"(file":"FUTURES","multiplier":20,"createdAt":"2025-01-01T00:00:00.000Z","updatedAt":"2025-01-01T0)"
        R"(0:00:00.000Z","archived":false,"exchange":"CME"}],"disciplineReviews":[{"id":"review_1","account)"
        R"(Id":"acct_1","createdAt":"2025-03-04T16:00:00.000Z","trigger":"Large loss","whatHappened":"","ru)"
        R"(leInvolved":"","mistakeTrigger":"","doDifferently":"","nextInPlaybook":"","stopForDay":null,"moo)"
        R"(d":3}],"exportedBy":{"tool":"hand","nested":[1,2.5,{"deep":[null,true,"x"]}]}})";
    EXPECT_EQ(encodeJournal(*d.journal, JsonStyle::Compact), expected);
}

// Trades of random content read back equal and write the same text again, alone, inside a
// compact journal and through an indented file.
TEST(CompactText, RandomTradesReadBackToTheSameText)
{
    std::mt19937_64 rng(7);
    // NaN and the infinities are left out: they are written as null, so the trade could not
    // compare equal after reading. -0.0 is kept in, since it is written as 0 and 0.0 == -0.0.
    const auto number = [&]() -> double {
        switch (rng() % 5) {
        case 0:
            // The remainder is made signed before the subtraction; in unsigned arithmetic 5 -
            // 1000000 would wrap to a huge number. The range is -1000000 to 1000000.
            return static_cast<double>(static_cast<std::int64_t>(rng() % 2000001) - 1000000);
        case 1:
            return static_cast<double>(static_cast<std::int64_t>(rng() % 2000001) - 1000000) / 1000.0;
        case 2:
            // The scale runs from 2^-120 to 2^19, so with a 53 bit mantissa the values stay below
            // 2^72 and can fall on both sides of the limits for plain notation.
            return std::ldexp(static_cast<double>(rng() >> 11), static_cast<int>(rng() % 140) - 120);
        case 3: {
            double v = 0;
            do {
                const std::uint64_t bits = rng();
                std::memcpy(&v, &bits, sizeof v);
            } while (!std::isfinite(v));
            return v;
        }
        default:
            return -0.0;
        }
    };
    // The pieces are valid UTF-8, and n may be 0, so empty texts can come up too. The mix puts
    // escapes next to each other and after plain runs of changing length.
    const auto text = [&]() {
        static const std::vector<std::string> pieces = {"a",
                                                        "Breakout",
                                                        " ",
                                                        "\"",
                                                        "\\",
                                                        "\n",
                                                        "\t",
                                                        "\x01",
                                                        "\x1f",
                                                        "/",
                                                        "caf\xc3\xa9",
                                                        "\xe2\x80\xa8",
                                                        "\xf0\x9f\x98\x80",
                                                        "0123456789abcdef",
                                                        "<&>"};
        std::string s;
        const std::size_t n = rng() % 24;
        for (std::size_t i = 0; i < n; ++i) {
            s += pieces[rng() % pieces.size()];
        }
        return s;
    };
    Journal journal = freshJournal(*parseIso("2026-12-15T10:00:00.000Z"));
    for (int i = 0; i < 300; ++i) {
        auto t = std::make_shared<Trade>();
        t->id = "trade_" + std::to_string(i) + text();
        if (rng() % 2) {
            t->accountId = text();
        }
        t->tradingPlanId = rng() % 2 ? std::optional<std::string>(text()) : std::nullopt;
        t->symbol = text();
        t->direction = rng() % 2 ? Direction::Long : Direction::Short;
        t->entryPrice = number();
        t->stopLoss = rng() % 3 ? std::optional<double>(number()) : std::nullopt;
        t->exitPrice = rng() % 3 ? std::optional<double>(number()) : std::nullopt;
        if (rng() % 2) {
            t->fees = number();
        }
        t->calculatedUnits = number();
        t->notionalValue = number();
        t->plannedRR = number();
        t->pnl = number();
        t->notes = text() + text() + text();
        t->mistakeTags = {text(), text()};
        if (rng() % 2) {
            t->setups = std::vector<std::string>{text()};
        }
        for (std::size_t k = rng() % 4; k > 0; --k) {
            RuleCheck c;
            c.id = text();
            c.passed = rng() % 2 == 0;
            c.severity = Severity::High;
            c.message = text();
            t->ruleChecks.push_back(c);
        }
        if (rng() % 2) {
            t->checklist = PreTradeChecklist{};
            t->checklist->notRevengeTrade = true;
        }
        if (rng() % 3 == 0) {
            // An extra is a key with its value already in JSON text, here {"x":[1,"5"]} for i = 5.
            // The value is in compact form, the form it must have again after the trip through the
            // indented file for the last comparison to hold.
            t->kept.extras.push_back({text(), "{\"x\":[1,\"" + std::to_string(i) + "\"]}"});
        }
        journal.trades.push_back(std::move(t));
    }
    const std::string compact = encodeJournal(journal, JsonStyle::Compact);
    std::string joined;
    for (const TradePtr& t : journal.trades) {
        const std::string alone = encodeTrade(*t);
        const std::optional<Trade> back = decodeTrade(alone);
        ASSERT_TRUE(back) << alone;
        // Equal texts alone would miss a value lost on writing, and equal trades alone would miss
        // a change of spelling, so both are checked.
        EXPECT_TRUE(*back == *t) << alone;
        EXPECT_EQ(encodeTrade(*back), alone);
        joined += (joined.empty() ? "" : ",") + alone;
    }
    // A trade inside the journal must have exactly the bytes it has alone: the array is the single
    // texts joined by commas.
    EXPECT_NE(compact.find("\"trades\":[" + joined + "]"), std::string::npos);
    // The indented form is decoded and written compactly; getting the first text again shows that
    // the layout changes white space and no content.
    const DecodedJournal fromFile = decodeJournalRaw(encodeJournal(journal, JsonStyle::Indented));
    ASSERT_TRUE(fromFile.journal) << fromFile.error;
    EXPECT_EQ(encodeJournal(*fromFile.journal, JsonStyle::Compact), compact);
}

// Texts far longer than the room made at a time, one of them longer than the buffer a thread
// keeps between records, with escapes spread through them.
TEST(CompactText, LongTextsComeOutWhole)
{
    for (const std::size_t size : {5000, 300000, 2500000}) {
        Trade trade;
        trade.id = "trade_long";
        std::string expected;
        for (std::size_t i = 0; i < size; ++i) {
            // The letters run through the alphabet by position, so a lost or doubled block would
            // in general shift them and make the search fail. i = 0 gives a newline, so an escape
            // is the very first byte; 997 is the next newline and 1499 the first quote.
            const char c = i % 997 == 0 ? '\n' : i % 1499 == 0 ? '"' : static_cast<char>('a' + i % 26);
            trade.notes += c;
            expected += c == '\n' ? "\\n" : c == '"' ? "\\\"" : std::string(1, c);
        }
        // mistakeTags is written before notes, so 300 tags push the long text away from the start
        // of the record.
        trade.mistakeTags.assign(300, "tag");
        const std::string text = encodeTrade(trade);
        // The search includes the key after notes, so a text cut short or followed by stray bytes
        // is not found.
        EXPECT_NE(text.find("\"notes\":\"" + expected + "\",\"screenshotUrl\""), std::string::npos) << size;
        const std::optional<Trade> back = decodeTrade(text);
        ASSERT_TRUE(back) << size;
        EXPECT_TRUE(*back == trade) << size;
        // A small record straight after the large one must show no leftovers from a reused buffer.
        // rfind with position 0 looks at the start alone, so a result of 0 means the text begins
        // this way.
        Trade small;
        small.id = "after";
        EXPECT_EQ(encodeTrade(small).rfind(R"({"id":"after","tradingPlanId":null,"symbol":"NQ",)", 0), 0u);
    }
}

} // namespace
} // namespace qm
