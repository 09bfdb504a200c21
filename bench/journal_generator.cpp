/*
 * Builds a synthetic trading journal in memory: first accounts, plan and playbooks, then the
 * trades from newest to oldest. The trades copy the ids of the accounts and the plan, so those
 * must exist first. Values drawn here come from one seeded generator handed along by reference,
 * which makes the order of draws part of the result: adding, removing or moving one changes what
 * follows. Each trade is computed forward from entry to stop, size and planned risk and, when
 * closed, to exit and profit, so its figures agree with one another.
 */
#include "journal_generator.h"

#include "model/journal_ops.h"
#include "model/number_text.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <random>

namespace qm::bench {
namespace {

// Wraps a single engine that every helper advances. The engine's sequence is fixed by the C++
// standard but the distributions are not, so one seed can give different journals with different
// standard libraries.
class Gen {
public:
    explicit Gen(std::uint64_t seed) : rng_(seed) {}

    double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }
    // Both ends are included, unlike uniform, whose upper end is excluded. That is why pick passes
    // N - 1.
    int integer(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    // Takes one draw whatever p is. A p of 0 never succeeds and a p of 1 always does.
    bool chance(double p) { return uniform(0, 1) < p; }
    template <class T, std::size_t N>
    const T& pick(const std::array<T, N>& items) { return items[static_cast<std::size_t>(integer(0, N - 1))]; }

    // Returns the prefix, an underscore and 36 characters in the form of a random (version 4)
    // UUID. The 64-byte buffer leaves room for a prefix of up to 26 characters; a longer one would
    // cut the end of the id.
    std::string id(const char* prefix)
    {
        std::uint64_t a = rng_();
        std::uint64_t b = rng_();
        // Puts 4, the UUID version, into the top digit of the third group.
        a = (a & 0xFFFFFFFFFFFF0FFFULL) | 0x0000000000004000ULL;
        // Sets the top two bits to 10, the UUID variant, so the fourth group starts with 8, 9, a
        // or b.
        b = (b & 0x3FFFFFFFFFFFFFFFULL) | 0x8000000000000000ULL;
        char buf[64];
        std::snprintf(buf, sizeof buf, "%s_%08x-%04x-%04x-%04x-%012llx", prefix, static_cast<unsigned>(a >> 32),
                      static_cast<unsigned>((a >> 16) & 0xFFFF), static_cast<unsigned>(a & 0xFFFF),
                      static_cast<unsigned>(b >> 48), static_cast<unsigned long long>(b & 0xFFFFFFFFFFFFULL));
        return buf;
    }

    // Prices rounded to a tick, as a broker reports them.
    double price(double base, double spread, double tick)
    {
        // With a tick of 0.25, a draw of 5187.37 is 20749.48 ticks, rounds to 20749 and comes back
        // as 5187.25.
        return std::round(uniform(base - spread, base + spread) / tick) * tick;
    }

private:
    std::mt19937_64 rng_;
};

// One row of the table that trades are drawn from.
struct Instrument {
    const char* symbol;
    InstrumentProfile profile;
    PositionMode mode;
    // Centre of the entry prices, which are drawn within 5 percent on either side.
    double price;
    double tick;
    // Turns the position input into units. It is not read in Usd mode, where units come from the
    // amount, the leverage and the entry price.
    double multiplier;
    // Range of the position input, measured as the mode has it: an amount of money for Usd,
    // otherwise contracts, lots or units.
    double sizeLo, sizeHi;
};

// Rows are chosen by a random index, so reordering or adding one changes the journal that a given
// seed produces.
constexpr std::array<Instrument, 10> kInstruments{{
    {"NQ", InstrumentProfile::Futures, PositionMode::Contract, 18000, 0.25, 20, 1, 4},
    {"ES", InstrumentProfile::Futures, PositionMode::Contract, 5200, 0.25, 50, 1, 3},
    {"MNQ", InstrumentProfile::Futures, PositionMode::Contract, 18000, 0.25, 2, 1, 10},
    {"EURUSD", InstrumentProfile::Forex, PositionMode::Lot, 1.09, 0.00001, 100000, 0.1, 3},
    {"XAUUSD", InstrumentProfile::Metal, PositionMode::Lot, 2300, 0.01, 100, 0.1, 2},
    {"AAPL", InstrumentProfile::Stock, PositionMode::Usd, 190, 0.01, 1, 1000, 20000},
    {"SPY", InstrumentProfile::Option, PositionMode::Contract, 520, 0.01, 100, 1, 5},
    {"BTCUSD", InstrumentProfile::Crypto, PositionMode::Unit, 65000, 0.5, 1, 0.01, 0.5},
    {"US30", InstrumentProfile::Cfd, PositionMode::Unit, 39000, 0.1, 1, 1, 5},
    {"TSLA", InstrumentProfile::Stock, PositionMode::Unit, 180, 0.01, 1, 10, 200},
}};

// Each name also becomes a playbook. The first three are the plan's allowed setups, so trades with
// the other two fall outside the plan.
constexpr std::array<const char*, 5> kSetups{"Liquidity Sweep", "Breakout Retest", "Opening Range", "VWAP Reclaim",
                                             "Trend Pullback"};
constexpr std::array<const char*, 5> kSessions{"ASIA", "LONDON", "NEW_YORK_AM", "NEW_YORK_PM", "AFTER_HOURS"};
constexpr std::array<const char*, 4> kTimeframes{"1m", "5m", "15m", "1h"};
constexpr std::array<const char*, 5> kEmotions{"Calm", "Focused", "Anxious", "Impatient", "Confident"};
constexpr std::array<const char*, 6> kMistakes{"FOMO", "Moved stop", "Oversized", "Early exit", "Revenge trade",
                                               "No confirmation"};
constexpr std::array<const char*, 8> kWords{"waited", "for", "the", "retest", "and", "entered", "on", "confirmation"};

// The severity applies only when the rule is broken; a passed check is stored as Low.
const std::array<std::pair<const char*, Severity>, 7> kRules{{
    {"Max Risk Per Trade", Severity::Critical},
    {"Minimum R:R", Severity::High},
    {"Stop Loss Required", Severity::Critical},
    {"Allowed Session", Severity::Medium},
    {"Allowed Setup", Severity::Medium},
    {"News Trading", Severity::Medium},
    {"Max Consecutive Losses", Severity::High},
}};

// About 30 percent of the notes are empty and the rest have 3 to 70 words. Some gain a second line
// whose line break and quotes must be escaped in JSON.
std::string notes(Gen& g)
{
    const int words = g.chance(0.3) ? 0 : g.integer(3, 70);
    std::string text;
    for (int i = 0; i < words; ++i) {
        if (i) {
            text += ' ';
        }
        text += g.pick(kWords);
    }
    if (words > 0 && g.chance(0.2)) {
        text += "\nSecond line: \"quoted\" & <marked>";
    }
    return text;
}

} // namespace

Journal generateJournal(const GeneratorOptions& options)
{
    Gen g(options.seed);
    // Three years of 365 days before the newest instant, the same span the trades cover, so no
    // trade opens before its account was created.
    const Instant created = options.newest - std::chrono::hours(24 * 365 * 3);
    Journal journal = freshJournal(created);
    journal.accounts.clear();
    const std::array<AccountType, 4> types{AccountType::Personal, AccountType::PropChallenge, AccountType::Funded,
                                           AccountType::LargeAccount};
    // Makes at least one account even when zero are asked for, since accounts[0] is read after the
    // loop.
    for (std::size_t i = 0; i < std::max<std::size_t>(options.accounts, 1); ++i) {
        Account a;
        a.setupComplete = true;
        a.name = "Account " + std::to_string(i + 1);
        // The types repeat after four, so a fifth account is Personal again.
        a.accountType = types[i % types.size()];
        // Gives 25000, then 50000, 100000, 150000 and so on.
        a.startingBalance = i == 0 ? 25000 : 50000 * static_cast<double>(i);
        a.maxDailyLoss = 2;
        a.maxDailyLossUnit = LossUnit::Percent;
        a.maxTotalLoss = 10;
        a.maxTotalLossUnit = LossUnit::Percent;
        if (isPropAccount(a.accountType)) {
            a.trailingDrawdown = 2500;
            a.drawdownType = DrawdownType::EndOfDayTrailing;
        }
        a.id = g.id("acct");
        a.archived = false;
        a.createdAt = toIso(created);
        // The second member is raw JSON text, so a string value carries its own quotes.
        a.kept.extras.push_back({"colour", "\"#34d399\""});
        journal.accounts.push_back(a);
    }
    // The active account is held twice, as an id and as a full copy, and both are taken from the
    // finished first entry. A later change to accounts[0] would not reach the copy.
    journal.activeAccountId = *journal.accounts[0].id;
    journal.account = journal.accounts[0];
    // Must be set before the trades are made, because each of them stores this id. The fresh
    // journal has to bring at least one plan.
    journal.plans[0].id = g.id("plan");
    journal.plans[0].allowedSetups = {"Liquidity Sweep", "Breakout Retest", "Opening Range"};
    journal.plans[0].allowedSessions = {"LONDON", "NEW_YORK_AM"};
    std::vector<Playbook> playbooks;
    for (const char* setup : kSetups) {
        Playbook pb;
        pb.id = g.id("pb");
        pb.name = setup;
        pb.checklistItems = {"Level marked", "Confirmation candle", "Risk sized"};
        pb.entryRules = {"Wait for the close"};
        pb.minimumRR = 2;
        pb.createdAt = pb.updatedAt = toIso(created);
        playbooks.push_back(pb);
    }
    journal.playbooks = playbooks;

    journal.trades.reserve(options.trades);
    // Newest first, as the journal stores them; spread over three years.
    const double spanMinutes = 60.0 * 24 * 365 * 3;
    for (std::size_t i = 0; i < options.trades; ++i) {
        auto t = std::make_shared<Trade>();
        const Instrument& ins = kInstruments[static_cast<std::size_t>(g.integer(0, kInstruments.size() - 1))];
        // Each trade gets its own slot of the span at a random point inside it. With 1,000 trades
        // a slot is 1,576.8 minutes, so trade 2 is between 3,153.6 and 4,730.4 minutes old. Ages
        // never fall as i grows, which gives the newest-first order without a sort.
        const double ageMinutes = spanMinutes * (static_cast<double>(i) + g.uniform(0, 1)) /
                                  static_cast<double>(std::max<std::size_t>(options.trades, 1));
        const Instant opened = options.newest - std::chrono::minutes(static_cast<long>(ageMinutes));
        // Only the newest twentieth can stay open. With 1,000 trades and an openShare of 0.02,
        // each of the first 50 has a chance of 0.1, so about five are open. Below 20 trades none
        // are, and older trades skip the draw.
        const bool open = i < options.trades / 20 && g.chance(options.openShare * 5);
        t->id = g.id("trade");
        t->accountId = *journal.accounts[static_cast<std::size_t>(g.integer(0, journal.accounts.size() - 1))].id;
        t->tradingPlanId = journal.plans[0].id;
        t->symbol = ins.symbol;
        t->instrumentProfile = ins.profile;
        t->positionMode = ins.mode;
        t->direction = g.chance(0.55) ? Direction::Long : Direction::Short;
        const double entry = g.price(ins.price, ins.price * 0.05, ins.tick);
        // Between 0.1 and 1 percent of the entry in whole ticks, with a floor of one tick so that
        // the stop never coincides with the entry.
        const double stopDistance = std::max(ins.tick, std::round(entry * g.uniform(0.001, 0.01) / ins.tick) * ins.tick);
        // Lets one formula serve both directions: the stop lies below the entry for a long and
        // above it for a short, and the target on the other side.
        const double sign = t->direction == Direction::Long ? 1 : -1;
        t->entryPrice = entry;
        t->stopLoss = entry - sign * stopDistance;
        t->takeProfit = entry + sign * stopDistance * g.uniform(1, 4);
        t->positionInput = std::round(g.uniform(ins.sizeLo, ins.sizeHi) * 100) / 100;
        // The same 25000 is written out in the leverage and risk percentages below, whichever
        // account the trade belongs to, so these numbers must change together.
        t->accountSize = 25000;
        t->riskPercent = 1;
        t->leverage = ins.mode == PositionMode::Usd ? 2 : 1;
        // Two ES contracts give 2 * 50 = 100 units. An amount of 10,000 at leverage 2 and an entry
        // of 190 gives about 105.26 units.
        const double units = ins.mode == PositionMode::Usd ? t->positionInput * t->leverage / entry
                                                           : t->positionInput * ins.multiplier;
        // Stored figures are rounded to six decimals this way, while the later sums go on using
        // the unrounded units.
        t->calculatedUnits = std::round(units * 1e6) / 1e6;
        t->notionalValue = std::round(entry * units * 1e6) / 1e6;
        t->marginRequired = std::round(t->notionalValue / t->leverage * 1e6) / 1e6;
        t->effectiveLeverage = std::round(t->notionalValue / 25000 * 1e6) / 1e6;
        t->plannedRisk = std::round(stopDistance * units * 1e6) / 1e6;
        t->plannedReward = std::round(std::abs(*t->takeProfit - entry) * units * 1e6) / 1e6;
        // A risk that rounds to zero gives a ratio of 0 instead of a division by zero.
        t->plannedRR = t->plannedRisk > 0 ? std::round(t->plannedReward / t->plannedRisk * 1e6) / 1e6 : 0;
        t->plannedRiskPct = std::round(t->plannedRisk / 25000 * 100 * 1e6) / 1e6;
        if (ins.profile == InstrumentProfile::Futures) {
            t->contractMultiplierUsed = ins.multiplier;
            t->contractMultiplierSource = "built_in";
            t->contractAssumptionLabel = jsNumber(ins.multiplier) + " per point - built-in " + ins.symbol + " assumption";
        }
        if (ins.profile == InstrumentProfile::Option) {
            t->optionType = g.chance(0.5) ? "CALL" : "PUT";
            t->optionStrike = std::round(entry);
            t->optionExpiry = "2026-12-18";
            t->optionPremium = 2.35;
            t->optionContracts = t->positionInput;
        }
        t->openedAt = toIso(opened);
        t->createdAt = t->openedAt;
        // An open trade keeps its exit, profit, R multiple and closing time unset.
        if (!open) {
            // The result is drawn in units of risk and turned into a price. For a long at 5200
            // with a stop distance of 10, r = -0.5 gives an exit of 5195; with 100 units that is a
            // loss of 500 against a risk of 1000, so rMultiple is -0.5. It is recomputed from the
            // rounded exit and can differ a little from r.
            const double r = g.uniform(-1.2, 3.0);
            const double exitPrice = std::round((entry + sign * stopDistance * r) / ins.tick) * ins.tick;
            t->exitPrice = exitPrice;
            t->pnl = std::round(sign * (exitPrice - entry) * units * 1e6) / 1e6;
            t->rMultiple = t->plannedRisk > 0 ? std::round(*t->pnl / t->plannedRisk * 1e6) / 1e6 : 0;
            t->closedAt = toIso(opened + std::chrono::minutes(g.integer(1, 600)));
            if (g.chance(0.4)) {
                t->fees = std::round(g.uniform(0.5, 12) * 100) / 100;
            }
        }
        // The closing time if there is one, otherwise the opening time.
        t->updatedAt = t->closedAt.value_or(t->openedAt);
        t->setup = g.pick(kSetups);
        t->setups = std::vector<std::string>{t->setup};
        t->strategy = t->setup;
        t->session = g.pick(kSessions);
        t->timeframe = g.pick(kTimeframes);
        t->emotionalState = g.pick(kEmotions);
        t->confidenceScore = g.integer(1, 10);
        if (g.chance(0.25)) {
            t->mistakeTags = {g.pick(kMistakes)};
        }
        t->notes = notes(g);
        int failed = 0;
        for (const auto& [rule, severity] : kRules) {
            RuleCheck c;
            c.id = g.id("check");
            c.tradeId = t->id;
            c.ruleName = rule;
            // Drawn with an 8 percent failure rate and not derived from the trade, so a check can
            // disagree with the trade's own session or setup.
            c.passed = !g.chance(0.08);
            c.severity = c.passed ? Severity::Low : severity;
            c.message = c.passed ? std::string(rule) + " respected." : std::string(rule) + " was broken on this trade.";
            c.createdAt = t->openedAt;
            failed += c.passed ? 0 : 1;
            t->ruleChecks.push_back(std::move(c));
        }
        // Each broken rule costs 20 points: one leaves 80, which still counts as following the
        // plan, and two leave 60. Five or more give 0, as the floor stops all seven from reaching
        // -40.
        t->disciplineScore = std::max(0, 100 - failed * 20);
        t->followedPlan = t->disciplineScore >= 80;
        t->checklist = PreTradeChecklist{};
        t->checklist->entryTriggerConfirmed = true;
        // Stricter than followedPlan: a single broken rule is enough for needs_review.
        t->setupFitStatus = failed == 0 ? "good" : "needs_review";
        // Extra fields on some trades only, each a key with raw JSON, here a string and a number.
        // The nested object below has its own draw, so a trade can carry both sets.
        if (g.chance(0.1)) {
            t->kept.extras.push_back({"market", "\"Futures\""});
            t->kept.extras.push_back({"actualRiskReward", "1.8"});
        }
        if (g.chance(0.05)) {
            t->kept.extras.push_back({"brokerRef", R"({"id":"B-1","fills":[1,2]})"});
        }
        // Gives up the pointer, so this has to remain the last use of t.
        journal.trades.push_back(std::move(t));
    }
    // Stores the seed in the journal itself, so a saved one shows which seed made it.
    journal.kept.extras.push_back({"generator", "{\"seed\":" + std::to_string(options.seed) + "}"});
    return journal;
}

} // namespace qm::bench
