// How the window scales with the journal: for generated journals of each size (three accounts,
// 1k, 10k and 100k trades by default), the start to the dashboard's first paint, the resident
// memory with the journal loaded and the dashboard shown, and the commit of one edited trade to the
// repainted dashboard with the active account's and with all accounts' figures shown.
//
//   QT_QPA_PLATFORM=offscreen quellmark_scale_timing [--home DIR] [trades ...]
//
// With --home the homes are DIR/<trades> and are kept (for a profiler: the measured window is
// `quellmark_scale_timing --window DIR/<trades> <trades> measure <compact bytes>`).
//
// Each size gets a home of its own with journal.json written as the program writes it. The window
// runs in a child process (so that the generator's memory is not counted), twice: the first start
// adopts journal.json and writes the local mirror, the second is the start of any later session and
// is the one measured in full.

#include "app/app_frame.h"
#include "app/screen_api/derived_state.h"
#include "model/json_codec.h"
#include "model/time.h"
#include "store/data_folder.h"
#include "store/envelope.h"
#include "timing_support.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

using namespace qm;
using namespace qm::timing;

namespace {

constexpr std::size_t kAccounts = 3;

double threadMs();
double processMs();

class PaintWatch : public QObject
{
public:
    QElapsedTimer* clock = nullptr;
    qint64 firstPaint = -1;
    double threadCpu = 0;
    double processCpu = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && firstPaint < 0) {
            firstPaint = clock->elapsed();
            threadCpu = threadMs();
            processCpu = processMs();
        }
        return QObject::eventFilter(watched, event);
    }
};

// The interface thread's own CPU time, which other programs on a busy machine do not inflate.
double threadMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// The processor time of the whole process (every thread: the store's worker reads and writes).
double processMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Starts the peak (VmHWM) afresh from the resident memory now.
void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

double mb(std::size_t bytes)
{
    return static_cast<double>(bytes) / 1e6;
}

// Nine commits for each scope; QM_SCALE_COMMITS asks for more (a profiler wants a few hundred).
std::size_t commitRuns()
{
    const char* asked = std::getenv("QM_SCALE_COMMITS");
    return asked != nullptr && std::atoi(asked) > 0 ? static_cast<std::size_t>(std::atoi(asked)) : 9;
}

// The window over the journal in the current home: start, memory and, with `commits`, the commits.
int runWindow(std::size_t trades, bool commits, double compactBytes)
{
    ManualClock clock(bench::GeneratorOptions{}.newest);
    ManualScheduler scheduler(clock);
    ApplicationOptions options;
    options.clock = &clock;
    options.scheduler = &scheduler;
    QElapsedTimer elapsed;
    std::string steps;
    qint64 last = 0;
    options.onStep = [&](const char* step) {
        const qint64 at = elapsed.elapsed();
        steps += std::string(steps.empty() ? "" : ", ") + step + " " + std::to_string(at - last) + " ms";
        last = at;
    };
    PaintWatch watch;
    watch.clock = &elapsed;
    elapsed.start();
    Application quellmark(options);
    if (!quellmark.started()) {
        std::fprintf(stderr, "the application did not start\n");
        return 1;
    }
    QWidget* dashboard = quellmark.window().frame()->screenWidget(Screen::Dashboard);
    dashboard->installEventFilter(&watch);
    while (watch.firstPaint < 0 && elapsed.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    dashboard->removeEventFilter(&watch);
    // A journal file passed over at start is checked on the store's worker once the window is built;
    // the figures below are taken once that is done.
    while (!quellmark.store().startChecksDone() && elapsed.elapsed() < 120000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    const qint64 checksDone = elapsed.elapsed();
    AppRoot& root = quellmark.root();
    std::printf("  %s start (boot source %s): dashboard first paint %lld ms, CPU %.0f ms in the interface thread, "
                "%.0f ms in the process (%s); start checks done %lld ms after the first paint\n",
                commits ? "second" : "first", std::string(bootSourceName(quellmark.store().status().bootSource)).c_str(),
                static_cast<long long>(watch.firstPaint), watch.threadCpu, watch.processCpu, steps.c_str(),
                static_cast<long long>(checksDone - watch.firstPaint));
    if (!commits) {
        return 0;
    }
    QWidget* window = &quellmark.window();
    settle();
    const Resident loaded = residentMemory();
    std::printf("  resident with the dashboard shown: VmRSS %.0f MB (%.2f x the compact journal), VmHWM %.0f MB\n",
                mb(loaded.now), static_cast<double>(loaded.now) / compactBytes, mb(loaded.peak));
    // The peaks below are those of the commits and the file write, not of the start.
    resetPeak();
    {
        // The whole window painted with nothing changed: what every figure below carries beside
        // the commit itself.
        std::vector<double> paints;
        for (std::size_t i = 0; i < commitRuns(); ++i) {
            paints.push_back(timed(window, [] {}));
        }
        report("  the whole window painted, nothing changed", paints);
    }

    for (const DashboardScope scope : {DashboardScope::Active, DashboardScope::All}) {
        root.setScope(scope);
        settle();
        const std::string account = scope == DashboardScope::Active ? root.journal()->activeAccountId : "";
        // Commits of edited trades (rounds from `firstRound` on), each timed to its repaint by `paint`.
        const auto timeCommits = [&](const char* what, std::size_t firstRound, auto paint) {
            std::vector<double> total;
            std::vector<double> cpu;
            std::vector<double> commitOnly;
            for (std::size_t i = 0; i < commitRuns(); ++i) {
                const Journal next = editedJournal(*root.journal(), firstRound + i, account);
                const double cpuStart = threadMs();
                total.push_back(paint(window, [&] {
                    QElapsedTimer c;
                    c.start();
                    root.commit(next);
                    commitOnly.push_back(static_cast<double>(c.nsecsElapsed()) / 1e6);
                }));
                cpu.push_back(threadMs() - cpuStart);
                settle();
            }
            report(what, total);
            report("    the same in the interface thread's CPU time", cpu);
            report("    of which the root's commit", commitOnly);
        };
        const std::string what = std::string("  commit of one edited trade to repaint (") +
                                 (scope == DashboardScope::All ? "all accounts" : "active account") + ", " +
                                 std::to_string(root.derived().scopeTrades->size()) + " trades)";
        timeCommits(what.c_str(), 0, timed);
        // The same commits painted as in use: only what they changed, not the whole window.
        timeCommits("  the same to the repaint of what changed", commitRuns(), timedUpdates);
    }
    root.setScope(DashboardScope::Active);
    settle();
    const Resident after = residentMemory();
    std::printf("  resident after the commits: VmRSS %.0f MB, VmHWM %.0f MB\n", mb(after.now), mb(after.peak));
    // The journal file is written 800 ms after a commit, on the store's worker.
    scheduler.advance(std::chrono::milliseconds(1000));
    quellmark.store().drainFileWork();
    settle();
    const Resident written = residentMemory();
    std::printf("  resident after the file write: VmRSS %.0f MB (%.2f x the compact journal), VmHWM %.0f MB "
                "(%.2f x the resident with the dashboard shown)\n",
                mb(written.now), static_cast<double>(written.now) / compactBytes, mb(written.peak),
                static_cast<double>(written.peak) / static_cast<double>(loaded.now));
    (void)trades;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 6 && std::string(argv[1]) == "--window") {
        QApplication app(argc, argv);
        QApplication::setApplicationName(QStringLiteral("Quellmark"));
        TemporaryHome::use(QString::fromLocal8Bit(argv[2]));
        return runWindow(std::stoul(argv[3]), std::string(argv[4]) == "measure", std::stod(argv[5]));
    }
    QCoreApplication app(argc, argv);
    std::vector<std::size_t> sizes;
    QString keptHomes;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--home" && i + 1 < argc) {
            keptHomes = QString::fromLocal8Bit(argv[++i]);
            continue;
        }
        sizes.push_back(std::stoul(argv[i]));
    }
    if (sizes.empty()) {
        sizes = {1000, 10000, 100000};
    }
    for (const std::size_t trades : sizes) {
        TemporaryHome temporary;
        const QString home = keptHomes.isEmpty() ? temporary.path() : keptHomes + "/" + QString::number(trades);
        if (!keptHomes.isEmpty()) {
            QDir(home).removeRecursively();
            QDir().mkpath(home);
            TemporaryHome::use(home);
        }
        std::size_t compact = 0;
        {
            const Journal journal = bench::generateJournal({.trades = trades, .seed = 7, .accounts = kAccounts});
            compact = encodeJournal(journal, JsonStyle::Compact).size();
            const auto folder = dataFolderPath();
            if (!folder) {
                std::fprintf(stderr, "no data folder\n");
                return 1;
            }
            const QString path = QString::fromStdString(folder->string());
            QDir().mkpath(path);
            const std::string saved = toIso(bench::GeneratorOptions{}.newest - std::chrono::hours(1));
            const std::string text = buildEnvelope({"1.11.2", saved, saved}, journal, {});
            QFile file(path + QStringLiteral("/journal.json"));
            if (!file.open(QIODevice::WriteOnly) ||
                file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size())) {
                std::fprintf(stderr, "could not write journal.json\n");
                return 1;
            }
            auto local = LocalStore::openDefault();
            if (!local || !(*local)->set(preferenceKey(Preference::DisclaimerAcknowledged), "yes").ok) {
                std::fprintf(stderr, "could not prepare the local store\n");
                return 1;
            }
        }
        std::printf("%zu trades in %zu accounts; compact journal %.1f MB\n", trades, kAccounts, mb(compact));
        std::fflush(stdout);
        for (const char* round : {"adopt", "measure"}) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedChannels);
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--window"), home, QString::number(trades), QString::fromLatin1(round),
                         QString::number(static_cast<double>(compact), 'f', 0)});
            if (!child.waitForFinished(-1) || child.exitCode() != 0) {
                std::fprintf(stderr, "the window run failed\n");
                return 1;
            }
        }
    }
    return 0;
}
