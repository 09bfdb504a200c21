// A program killed at any moment keeps every trade whose save succeeded, and journal.json is
// always one complete journal.

#include "store/envelope.h"
#include "store_fixtures.h"

#include <gtest/gtest.h>

#include <csignal>
#include <random>

#include <poll.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace qm {
namespace {

using namespace qm::test;
using namespace std::chrono_literals;

enum Report : std::int32_t { Started = 1, Committed = 2, Warned = 3 };

struct Message {
    std::int32_t kind;
    std::int32_t value;
};

void send(int fd, Report kind, int value)
{
    const Message m{kind, value};
    (void)!::write(fd, &m, sizeof m);
}

// How many trades the journal holds when they are exactly trade_n, ..., trade_1 as this test
// makes them; -1 for anything else (a lost, repeated, reordered or altered trade).
int completeRun(const Journal& journal)
{
    const int count = static_cast<int>(journal.trades.size());
    for (int i = 0; i < count; ++i) {
        const auto& trade = *journal.trades[static_cast<std::size_t>(i)];
        if (compactTradeJson(trade) !=
            compactTradeJson(*makeTrade(count - i, trade.accountId.value_or("")))) {
            return -1;
        }
    }
    return count;
}

// One run of the program: start, report what it found, then keep logging trades until killed.
[[noreturn]] void runProgram(int fd, int run, std::uint32_t seed)
{
    ManualClock clock(kStart + std::chrono::hours(run));
    ManualScheduler scheduler(clock);
    // Every trade table switch counts: a restore of any size fills the other table.
    LocalStoreOptions options;
    options.switchTablesFrom = 1;
    auto local = LocalStore::openDefault(options);
    if (!local) {
        _exit(2);
    }
    {
        JournalStore store(**local, clock, scheduler, [] { return obtainDataFolderAccess(); });
        store.initialise();
        if (!store.status().bootWarning.empty()) {
            send(fd, Warned, 0);
        }
        Journal journal = openStartupJournal(store);
        int number = completeRun(journal);
        send(fd, Started, number);
        std::mt19937 random(seed);
        for (int i = 0; i < 8 && number >= 0; ++i) {
            journal = withTradeAdded(journal, ++number);
            if (i % 3 == 2) {
                // Now and then every record is new, with the same content, as after a restore.
                for (auto& trade : journal.trades) {
                    trade = std::make_shared<const Trade>(*trade);
                }
            }
            if (store.saveJournal(shared(journal))) {
                send(fd, Committed, number);
            }
            // Sometimes the quiet period runs out and the worker writes the file meanwhile.
            scheduler.advance(
                std::chrono::milliseconds(std::uniform_int_distribution<int>(200, 900)(random)));
        }
        scheduler.advance(1s);
        store.drainFileWork();
    }
    _exit(0);
}

TEST(CrashConsistency, KilledAtRandomMomentsTheStoreKeepsEverySavedTrade)
{
    StoreHarness h; // the data folder and local store under a scratch XDG_DATA_HOME
    std::mt19937 random(20260302);
    int saved = 0; // the highest trade number known to be saved
    int checkedStarts = 0;
    int kills = 0;
    std::vector<Message> pending;
    for (int run = 0; run < 200; ++run) {
        // Four lives of fifty runs each, from nothing, so that the journal stays small.
        if (run % 50 == 0 && run > 0) {
            std::filesystem::remove_all(h.dataFolder());
            std::filesystem::remove_all(h.localFile().parent_path());
            saved = 0;
        }
        int channel[2];
        ASSERT_EQ(::pipe(channel), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(channel[0]);
            runProgram(channel[1], run, random());
        }
        ::close(channel[1]);
        // Every other run is killed while it starts; the others once they are logging trades.
        Message first{};
        const bool duringStart = run % 2 == 0;
        if (!duringStart) {
            pollfd ready{channel[0], POLLIN, 0};
            if (::poll(&ready, 1, 10000) == 1 && ::read(channel[0], &first, sizeof first) == sizeof first) {
                pending.push_back(first);
            }
        }
        const long range = duringStart ? 60'000'000 : 40'000'000;
        const timespec pause{0, std::uniform_int_distribution<long>(0, range)(random)};
        ::nanosleep(&pause, nullptr);
        kills += ::kill(child, SIGKILL) == 0;
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << status;

        Message m{};
        while (::read(channel[0], &m, sizeof m) == static_cast<ssize_t>(sizeof m)) {
            pending.push_back(m);
        }
        for (const Message& m : pending) {
            ASSERT_NE(m.kind, Warned) << "run " << run << " started with a warning";
            if (m.kind == Started) {
                ASSERT_GE(m.value, saved) << "run " << run << " started without a saved trade";
                ++checkedStarts;
            }
            // A trade the program found at its start is as saved as one it reported: the run
            // before may have been killed between its commit and its report.
            saved = std::max(saved, m.value);
        }
        pending.clear();
        ::close(channel[0]);

        // journal.json is one complete journal that was saved, never a mix or a torn write.
        if (h.fileExists("journal.json")) {
            auto file = unwrapJournalFile(h.fileText("journal.json"));
            ASSERT_TRUE(file.ok()) << "run " << run;
            ASSERT_TRUE(file->isEnvelope);
            DecodedJournal decoded = decodeJournalRaw(file->journalText());
            ASSERT_TRUE(decoded.journal) << "run " << run << ": " << decoded.error;
            const int count = completeRun(*decoded.journal);
            ASSERT_GE(count, 0) << "run " << run;
            ASSERT_LE(count, saved + 1) << "run " << run;
        }
        // The mirror parses and holds every saved trade.
        {
            auto local = LocalStore::openDefault();
            ASSERT_TRUE(local.ok());
            auto text = (*local)->readMirror();
            ASSERT_TRUE(text.ok()) << "run " << run;
            if (!*text) {
                ASSERT_EQ(saved, 0) << "run " << run; // killed before its first save
                continue;
            }
            DecodedJournal decoded = decodeJournalRaw(**text);
            ASSERT_TRUE(decoded.journal) << "run " << run << ": " << decoded.error;
            const int count = completeRun(*decoded.journal);
            ASSERT_GE(count, saved) << "run " << run;
            ASSERT_LE(count, saved + 1) << "run " << run;
        }
    }
    EXPECT_GT(kills, 0);
    EXPECT_GT(checkedStarts, 0);
    EXPECT_GT(saved, 0);
    EXPECT_TRUE(h.backupNames("journal-corrupt-").empty());

    // And the next start picks a journal with all of them.
    auto& store = h.start();
    EXPECT_TRUE(store.status().bootWarning.empty());
    EXPECT_GE(completeRun(openStartupJournal(store)), saved);
}

} // namespace
} // namespace qm
