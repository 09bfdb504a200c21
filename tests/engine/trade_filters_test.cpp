// The Trade Log's filters and search without a window: narrowing a small fixture, the day filter,
// saving under a name, the quick filters and drill-downs, the panel's choices, and the search
// through the joined trade text.

#include "engine/trade_filters.h"
#include "engine/trade_search.h"

#include "scoped_tz.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

using namespace qm;

namespace {

// Lets a test name only the trade fields it cares about. Designated initialisers must follow the
// order of declaration, so moving a member here can break the calls that use it.
struct Shape {
    std::string id;
    std::optional<double> pnl{}; // none: the trade is open
    std::string setup{};
    std::string strategy{};
    std::vector<std::string> tags{};
    InstrumentProfile instrument = InstrumentProfile::Futures;
    std::vector<std::string> violatedRules{};
    std::optional<std::string> fit{};
    // Also serves as the close time of a closed trade that names none.
    std::string openedAt = "2025-03-01T14:00:00.000Z";
    std::optional<std::string> closedAt{};
    std::string symbol = "ES";
    std::string notes{};
    std::string session{};
    std::string emotion{};
};

// The P&L decides whether the trade is closed: only with one are the exit price and the close time
// set, and the close time falls back to the opening time. A closedAt given without a P&L is
// ignored.
TradePtr trade(const Shape& s)
{
    Trade t;
    t.id = s.id;
    t.symbol = s.symbol;
    t.instrumentProfile = s.instrument;
    t.pnl = s.pnl;
    if (s.pnl) {
        t.exitPrice = 100;
        t.closedAt = s.closedAt.value_or(s.openedAt);
    }
    t.openedAt = s.openedAt;
    t.setup = s.setup;
    t.strategy = s.strategy;
    t.mistakeTags = s.tags;
    t.setupFitStatus = s.fit;
    t.notes = s.notes;
    t.session = s.session;
    t.emotionalState = s.emotion;
    // Each named rule becomes a failed check. Whether it counts as a violation is left to the code
    // under test.
    for (const std::string& rule : s.violatedRules) {
        RuleCheck check;
        check.ruleName = rule;
        check.passed = false;
        t.ruleChecks.push_back(check);
    }
    return std::make_shared<const Trade>(std::move(t));
}

// A: a clean win; B: a loss with a broken rule and a tag, labelled only by its strategy;
// C: an open options trade; D: a loss that needs review.
std::vector<TradePtr> fixture()
{
    // A, B and D open at the same default time and differ in their close times, so a date filter
    // that read the wrong one would keep the wrong trades. The blanks around B's strategy are
    // there to be trimmed.
    return {
        trade({.id = "A", .pnl = 200, .setup = "Breakout Retest", .closedAt = "2025-03-03T15:00:00.000Z"}),
        trade({.id = "B",
               .pnl = -100,
               .strategy = " Liquidity Sweep ",
               .tags = {"FOMO"},
               .instrument = InstrumentProfile::Stock,
               .violatedRules = {"Max Risk Per Trade", "Max Consecutive Losses"},
               .closedAt = "2025-03-01T23:30:00.000Z"}),
        trade({.id = "C",
               .setup = "Breakout Retest",
               .instrument = InstrumentProfile::Option,
               .openedAt = "2025-03-04T14:00:00.000Z"}),
        trade({.id = "D",
               .pnl = -50,
               .setup = "Breakout Retest",
               .tags = {"Late entry"},
               .fit = "needs_review",
               .closedAt = "2025-02-27T15:00:00.000Z"}),
    };
}

// Joins the ids in list order, so one comparison checks both which trades were kept and that their
// order did not change.
std::string ids(const std::vector<TradePtr>& trades)
{
    std::string out;
    for (const TradePtr& t : trades) {
        out += t->id;
    }
    return out;
}

// One row of the table: change edits a default filter, and expected holds the ids that remain,
// with empty text for none.
struct NarrowCase {
    const char* name;
    std::function<void(TradeLogFilters&)> change;
    const char* expected;
};

class NarrowTable : public ::testing::TestWithParam<NarrowCase>
{
};

TEST_P(NarrowTable, KeepsTheTradesThatPassEveryActiveField)
{
    TradeLogFilters f;
    GetParam().change(f);
    // The empty second argument means no day is picked, so only the fields of the filter narrow
    // the list.
    EXPECT_EQ(ids(narrowTrades(fixture(), {}, f)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    TradeFilters, NarrowTable,
    ::testing::Values(
        NarrowCase{"None", [](TradeLogFilters&) {}, "ABCD"},
        // Open trades have no P&L, which counts as 0: neither a win nor a loss.
        NarrowCase{"WinHidesOpenTrades", [](TradeLogFilters& f) { f.result = ResultFilter::Win; }, "A"},
        NarrowCase{"Loss", [](TradeLogFilters& f) { f.result = ResultFilter::Loss; }, "BD"},
        NarrowCase{"RuleBreaking", [](TradeLogFilters& f) { f.violations = RuleStatusFilter::Violations; },
                   "B"},
        NarrowCase{"Clean", [](TradeLogFilters& f) { f.violations = RuleStatusFilter::Clean; }, "ACD"},
        NarrowCase{"Rule", [](TradeLogFilters& f) { f.rule = "Max Risk Per Trade"; }, "B"},
        // A rule that never counts as a violation is never a match.
        NarrowCase{"ExcludedRule", [](TradeLogFilters& f) { f.rule = "Max Consecutive Losses"; }, ""},
        NarrowCase{"Tag", [](TradeLogFilters& f) { f.tag = "FOMO"; }, "B"},
        NarrowCase{"SetupFallsBackToStrategy", [](TradeLogFilters& f) { f.setup = "Liquidity Sweep"; }, "B"},
        NarrowCase{"SetupAndLoss",
                   [](TradeLogFilters& f) {
                       // Fields combine with "and": B is a loss with another setup, A has the
                       // setup but won, and C has it but is still open, so only D is left.
                       f.setup = "Breakout Retest";
                       f.result = ResultFilter::Loss;
                   },
                   "D"},
        NarrowCase{"Instrument", [](TradeLogFilters& f) { f.instrument = InstrumentProfile::Option; }, "C"},
        NarrowCase{"UtcDayRange",
                   [](TradeLogFilters& f) {
                       // Both ends are included, and a closed trade counts on its close day. D
                       // opened on March 1st but closed on February 27th, so it drops out, while
                       // A, closed at 15:00 on the 3rd, stays. C is still open and counts by its
                       // opening on the 4th, after the range.
                       f.from = "2025-03-01";
                       f.to = "2025-03-03";
                   },
                   "AB"},
        NarrowCase{"NeedsReview", [](TradeLogFilters& f) { f.fit = FitFilter::NeedsReview; }, "D"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TradeFilters, ActiveWhenAnyFieldLeavesItsDefault)
{
    EXPECT_FALSE(isFilterActive({}));
    TradeLogFilters f;
    f.instrument = InstrumentProfile::Stock;
    EXPECT_TRUE(isFilterActive(f));
    // Resetting to the defaults first makes each field prove by itself that it switches the filter
    // on.
    f = {};
    f.result = ResultFilter::Loss;
    EXPECT_TRUE(isFilterActive(f));
    f = {};
    f.to = "2025-01-01";
    EXPECT_TRUE(isFilterActive(f));
}

TEST(TradeFilters, TheDayFilterUsesTheLocalDayKey)
{
    // 23:30 UTC on March 1st is March 2nd in Tokyo; the UTC range filter still says March 1st.
    const test::ScopedTz tz("Asia/Tokyo");
    // Tokyo is nine hours ahead of UTC, so B closed there at 08:30 on the 2nd.
    EXPECT_EQ(ids(narrowTrades(fixture(), "2025-03-02", {})), "B");
    TradeLogFilters first;
    // The same day at both ends covers that whole day. D also opened on it but closed earlier, so
    // it is not found.
    first.from = first.to = "2025-03-01";
    EXPECT_EQ(ids(narrowTrades(fixture(), {}, first)), "B");
}

TEST(TradeFilters, SavingReplacesTheSameNameInAnyCaseAndKeepsTwelve)
{
    TradeLogFilters losses;
    losses.result = ResultFilter::Loss;
    std::vector<SavedFilter> saved;
    // A name made only of blanks is refused, and so is a filter with nothing set. Both give an
    // empty result.
    EXPECT_FALSE(saveFilter(saved, "  ", losses));
    EXPECT_FALSE(saveFilter(saved, "Nothing active", TradeLogFilters{}));
    for (int i = 0; i < 12; ++i) {
        EXPECT_TRUE(saveFilter(saved, "Filter " + std::to_string(i), losses));
    }
    // The name is trimmed and then matched without regard to case, so this replaces "Filter 3".
    // The new entry goes to the back with the new spelling, and the count stays at 12.
    EXPECT_EQ(saveFilter(saved, "  filter 3 ", losses), std::optional<std::string>("filter 3"));
    EXPECT_EQ(saved.size(), 12u);
    EXPECT_EQ(saved.back().name, "filter 3");
    EXPECT_TRUE(saved.back().id.starts_with("filter_"));
    EXPECT_TRUE(
        std::none_of(saved.begin(), saved.end(), [](const SavedFilter& s) { return s.name == "Filter 3"; }));
    // One name more than twelve pushes out the front entry, "Filter 0".
    EXPECT_TRUE(saveFilter(saved, "Thirteenth", losses));
    EXPECT_EQ(saved.size(), 12u);
    EXPECT_EQ(saved.front().name, "Filter 1"); // the oldest went

    // Letters beyond ASCII compare without case as well.
    EXPECT_TRUE(saveFilter(saved, "ÉTÉ ΣΟΦΙΑ Ёлка", losses));
    EXPECT_TRUE(saveFilter(saved, "été σοφια ёлка", losses));
    // In UTF-8 the capital É is C3 89 and the small é is C3 A9, so this first byte finds either
    // spelling. A count of 1 shows that the second save replaced the first instead of joining it.
    EXPECT_EQ(std::count_if(saved.begin(), saved.end(),
                            [](const SavedFilter& s) { return s.name.starts_with("\xC3"); }),
              1);
}

TEST(TradeFilters, NamesAreCutAtFortyCharactersNotBytes)
{
    EXPECT_EQ(filterName(std::string(50, 'x')), std::string(40, 'x'));
    std::string accented;
    for (int i = 0; i < 45; ++i) {
        accented += "é";
    }
    const std::string cut = filterName(accented);
    // A cut at 40 bytes would have left only twenty of these letters.
    EXPECT_EQ(cut.size(), 80u); // forty two-byte characters
    EXPECT_EQ(filterName("short"), "short");
}

TEST(TradeFilters, QuickFiltersStartFromTheDefaults)
{
    const Instant now = *parseIso("2025-03-18T12:00:00.000Z");
    // Pins the zone, so that the expected dates hold on a machine set to another one.
    const test::ScopedTz tz("UTC");
    TradeLogFilters expected;
    expected.from = "2025-03-01";
    expected.to = "2025-03-18";
    // The range ends today and not at the end of the month. Whole filters are compared, so a stray
    // value in another field would fail too.
    EXPECT_EQ(quickFilter(QuickFilter::ThisMonth, now), expected);
    expected = {};
    expected.violations = RuleStatusFilter::Violations;
    expected.result = ResultFilter::Loss;
    EXPECT_EQ(quickFilter(QuickFilter::RuleBreakingLosses, now), expected);
    EXPECT_EQ(quickFilter(QuickFilter::OptionsTrades, now).instrument, InstrumentProfile::Option);
    EXPECT_EQ(quickFilter(QuickFilter::NeedsReview, now).fit, FitFilter::NeedsReview);
}

TEST(TradeFilters, DrillDowns)
{
    // 2024 is a leap year, so the last day must be worked out from the year and not taken as the
    // 28th.
    const DrillDown february = drillDown("month", "Feb 2024");
    EXPECT_EQ(february.filters.from, "2024-02-01");
    EXPECT_EQ(february.filters.to, "2024-02-29");
    // A month name that cannot be read gives the default filter, which hides nothing, rather than
    // a wrong range.
    EXPECT_EQ(drillDown("month", "Febtember 2024").filters, TradeLogFilters{});
    // This label is a special case that asks for clean trades. Another label is taken as a rule's
    // name and sets both the violation status and the rule.
    EXPECT_EQ(drillDown("ruleViolation", "No violations").filters.violations, RuleStatusFilter::Clean);
    const DrillDown rule = drillDown("ruleViolation", "Stop Loss");
    EXPECT_EQ(rule.filters.violations, RuleStatusFilter::Violations);
    EXPECT_EQ(rule.filters.rule, "Stop Loss");
    EXPECT_EQ(drillDown("instrument", "FOREX").filters.instrument, InstrumentProfile::Forex);
    EXPECT_EQ(drillDown("mistakeTag", "FOMO").filters.tag, "FOMO");
    // A symbol is passed on as search text and not as a filter field, whereas a setup leaves the
    // search text empty.
    EXPECT_EQ(drillDown("symbol", "NQ").searchText, std::optional<std::string>("NQ"));
    EXPECT_FALSE(drillDown("setup", "Breakout").searchText);
}

TEST(TradeFilters, ThePanelsChoicesAreDistinctAndSortedByCharacterCode)
{
    const FilterChoices c = filterChoices(fixture());
    // A, C and D share one setup, which is listed once. B has none, so its trimmed strategy is
    // offered in its place.
    EXPECT_EQ(c.setups, (std::vector<std::string>{"Breakout Retest", "Liquidity Sweep"}));
    EXPECT_EQ(c.tags, (std::vector<std::string>{"FOMO", "Late entry"}));
    // B also failed "Max Consecutive Losses", but that never counts as a violation, so choosing it
    // could not match a trade and it is not offered.
    EXPECT_EQ(c.rules, (std::vector<std::string>{"Max Risk Per Trade"}));
}

TEST(TradeFilters, StoredWordsReadBackAndNothingElseDoes)
{
    for (RuleStatusFilter v :
         {RuleStatusFilter::Any, RuleStatusFilter::Violations, RuleStatusFilter::Clean}) {
        // Parsing gives an optional, so a word that fails to read back is caught just like one
        // that reads back as another value.
        EXPECT_EQ(parseRuleStatusFilter(toString(v)), v);
    }
    for (ResultFilter v : {ResultFilter::All, ResultFilter::Win, ResultFilter::Loss}) {
        EXPECT_EQ(parseResultFilter(toString(v)), v);
    }
    // Empty text is a valid stored word for the fit filter and means no restriction. Unknown words
    // give an empty result, and case matters, so "WIN" is refused.
    EXPECT_EQ(parseFitFilter(""), FitFilter::Any);
    EXPECT_EQ(parseFitFilter("needs_review"), FitFilter::NeedsReview);
    EXPECT_FALSE(parseRuleStatusFilter("sometimes"));
    EXPECT_FALSE(parseResultFilter("WIN"));
    EXPECT_FALSE(parseFitFilter("maybe"));
}

// ---- Search ------------------------------------------------------------------------------------------

std::vector<TradePtr> searchFixture()
{
    return {
        trade({.id = "1", .setup = "Breakout", .symbol = "NQ", .notes = "Clean ENTRY", .session = "LONDON"}),
        trade({.id = "2", .tags = {"FOMO", "Late entry"}, .symbol = "es", .emotion = "Calm"}),
        trade({.id = "3", .strategy = "Fade", .instrument = InstrumentProfile::Forex, .symbol = "EURUSD"}),
    };
}

// One search: the text as typed and the ids it should find, in list order.
struct SearchCase {
    const char* text;
    const char* expected;
};

class SearchTable : public ::testing::TestWithParam<SearchCase>
{
};

// Runs each search directly over the list and again through an index built from it, so the two
// ways must agree.
TEST_P(SearchTable, TheJoinedLowerCasedTextContainsTheSearch)
{
    const std::vector<TradePtr> trades = searchFixture();
    const std::string expected = GetParam().expected;
    EXPECT_EQ(ids(searchTrades(trades, GetParam().text)), expected);
    EXPECT_EQ(ids(TradeSearchIndex(trades).search(GetParam().text)), expected);
}

// The typed text is trimmed and lower-cased, and a blank one keeps the whole list. "nq futures" is
// found because the symbol and the instrument stand next to each other in the joined text. "london
// calm" finds nothing because London belongs to trade 1 and Calm to trade 2.
INSTANTIATE_TEST_SUITE_P(TradeSearch, SearchTable,
                         ::testing::Values(SearchCase{"", "123"}, SearchCase{"   ", "123"},
                                           SearchCase{"  nq ", "1"},
                                           SearchCase{"ENTRY", "12"},     // notes and a mistake tag
                                           SearchCase{"forex", "3"},      // the instrument
                                           SearchCase{"fade", "3"},       // the strategy
                                           SearchCase{"london", "1"},     // the session
                                           SearchCase{"calm", "2"},       // the emotional state
                                           SearchCase{"fomo late", "2"},  // tags joined by a space
                                           SearchCase{"nq futures", "1"}, // a match spans neighbouring fields
                                           SearchCase{"london calm", ""}, // but never two trades
                                           SearchCase{"entry\n", "12"}));

// The index the root carries from list to list finds what an index made afresh finds, whatever the
// lists share at their ends (a changed, added or removed trade, the same record twice).
TEST(TradeSearch, ACarriedIndexFindsWhatAFreshOneFinds)
{
    // The fixed seed makes a failing step come back when the same build runs again.
    std::mt19937 g(21);
    // Gives a position from 0 to n - 1. The count must be at least 1, because 0 - 1 wraps round to
    // a huge upper bound.
    const auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(g); };
    const std::vector<std::string> symbols = {"NQ", "ES", "EURUSD", "nqz5"};
    const std::vector<std::string> notes = {"", "Clean entry", "late ENTRY", "nq again"};
    int made = 0;
    const auto fresh = [&] {
        // The running number gives each new trade its own id, so a result that holds the wrong
        // trade shows even when symbol, tags and notes are the same.
        ++made;
        return trade({.id = std::to_string(made), .tags = pick(2) == 0 ? std::vector<std::string>{"FOMO"}
                                                                       : std::vector<std::string>{},
                      .symbol = symbols[pick(symbols.size())], .notes = notes[pick(notes.size())]});
    };
    std::vector<TradePtr> trades;
    for (int i = 0; i < 12; ++i) {
        trades.push_back(fresh());
    }
    TradeSearchIndex carried(trades);
    for (int step = 0; step < 300; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        // An empty list can only grow, which keeps pick from being called with 0 in the replace
        // and remove branches.
        const std::size_t kind = trades.empty() ? 0 : pick(4);
        if (kind == 0) {
            // The position may be one past the last trade, so adding at the end is covered too.
            // About one time in eight an existing record is put in again, which gives the list the
            // same pointer twice.
            trades.insert(trades.begin() + static_cast<std::ptrdiff_t>(pick(trades.size() + 1)),
                          pick(8) == 0 && !trades.empty() ? trades[pick(trades.size())] : fresh());
        } else if (kind == 1) {
            trades[pick(trades.size())] = fresh();
        } else if (kind == 2) {
            trades.erase(trades.begin() + static_cast<std::ptrdiff_t>(pick(trades.size())));
        } // else: the same list again
        // The new index is built in full from the old one before it takes its place, so errors in
        // carrying over would add up from step to step.
        carried = TradeSearchIndex(carried, trades);
        const TradeSearchIndex rebuilt(trades);
        // The texts range from one that matches everything to single letters and phrases. "futures
        // es" puts the instrument before a symbol, to catch text running on from one trade into
        // the next.
        for (const char* text : {"", "nq", "entry", "fomo", "es", "q", "nq futures", "futures es"}) {
            EXPECT_EQ(ids(carried.search(text)), ids(rebuilt.search(text))) << text;
        }
        // EXPECT does not stop the test, so it ends after the first bad step. Later steps start
        // from the same carried index and would only repeat the failure.
        if (::testing::Test::HasFailure()) {
            return;
        }
    }
}

} // namespace
