#pragma once
// Seeded journals for the review index tests, with the awkward cases mixed in: trades of unknown
// or missing accounts, open trades, equal times, breakeven trades, excluded and failed checks,
// and result times that are written unusually or cannot be read.

#include "model/records.h"
#include "review_fixtures.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace qm::test {

struct JournalCase {
    const char* name;
    std::uint64_t seed;
    double unusualTimes; // share of result times not written as yyyy-MM-ddTHH:mm:ss.sssZ
};

inline std::string canonicalTime(std::mt19937_64& g)
{
    // Few distinct days and minutes, so that days, months and whole times repeat.
    std::uniform_int_distribution<int> month(1, 14), day(1, 3), minute(0, 3);
    const int m = month(g);
    char buf[96]; // room for any int, so the compiler can prove nothing is cut
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT1%d:00:00.000Z", m > 12 ? 2026 : 2025, m > 12 ? m - 12 : m,
                  day(g), minute(g));
    return buf;
}

inline std::string unusualTime(std::mt19937_64& g)
{
    static const std::vector<std::string> texts = {
        "2025-03-02T01:30:00+05:00", // another day in UTC than in its text
        "2025-03-02",
        "2025-04-30T23:59:59Z",
        "not a time",
        "",
        "2025-02-30T10:00:00.000Z",
    };
    return texts[std::uniform_int_distribution<std::size_t>(0, texts.size() - 1)(g)];
}

inline Journal seededJournal(const JournalCase& c)
{
    std::mt19937_64 g(c.seed);
    Journal j;
    j.accounts = {account("acct_a", "Main"), account("acct_b", " Prop "),
                  account("acct_c", "")};
    j.accounts[2].archived = true;
    j.activeAccountId = "acct_b";
    j.account = j.accounts[1];
    const std::vector<std::optional<std::string>> owners = {"acct_a", "acct_b", "acct_b",
                                                            "acct_c", "ghost",  std::nullopt};
    const std::vector<std::string> rules = {"Max Risk Per Trade", "Max Consecutive Losses",
                                            "Allowed Session"};
    std::uniform_real_distribution<double> unit(0, 1);
    std::uniform_int_distribution<int> cents(-20000, 20000);
    for (int i = 0; i < 400; ++i) {
        const bool open = unit(g) < 0.1;
        const bool unusual = unit(g) < c.unusualTimes;
        const std::string at = unusual ? unusualTime(g) : canonicalTime(g);
        // Now and then the time sits in openedAt with an empty closedAt.
        Trade t = tradeRecord(open ? std::nullopt
                                         : std::optional<double>(unit(g) < 0.1 ? 0 : cents(g) / 100.0),
                                    unit(g) < 0.1 ? "" : at, at);
        if (open) {
            t.closedAt.reset();
        }
        t.accountId = owners[std::uniform_int_distribution<std::size_t>(0, owners.size() - 1)(g)];
        if (unit(g) < 0.8) {
            t.rMultiple = cents(g) / 5000.0;
        }
        t.disciplineScore = std::uniform_int_distribution<int>(0, 10)(g) * 10;
        t.followedPlan = unit(g) < 0.85;
        for (const auto& rule : rules) {
            RuleCheck check;
            check.ruleName = rule;
            check.passed = unit(g) < 0.85;
            t.ruleChecks.push_back(check);
        }
        j.trades.push_back(std::make_shared<const Trade>(std::move(t)));
    }
    return j;
}

} // namespace qm::test
