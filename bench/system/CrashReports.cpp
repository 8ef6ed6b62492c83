// What crash reporting costs: making the crash handler at start-up (goal
// under 5 ms, with the prune of a history of 30 reports), and a crashing
// child's whole life to its report on disk (goal: the report within 50 ms
// of the fault), beside a child that only exits.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

#include "CrashHandler.h"
#include "ProductFolders.h"

namespace {

// Function statics are built in order on the first call and torn down in reverse, so the data home
// is set before the application exists and the application goes before the folder is removed. argc
// and argv are static because QCoreApplication keeps referring to them.
QCoreApplication& application()
{
    static int argc = 1;
    static char name[] = "bench_CrashReports";
    static char* argv[] = {name, nullptr};
    static QTemporaryDir home;
    static bool once = [] {
        qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
        return true;
    }();
    (void)once;
    static QCoreApplication app(argc, argv);
    return app;
}

// Each record is named by a fresh UUID, so another call adds records instead of replacing earlier
// ones.
void fillHistory(int reports)
{
    const QString folder = defaultProductDataFolder() + QStringLiteral("crashpad");
    QDir().mkpath(folder);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // Creation times step back a minute per record: with 30 reports, the first is dated now and
    // the last 29 * 60 = 1740 seconds ago.
    for (int i = 0; i < reports; ++i) {
        const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        QFile record(folder + QLatin1Char('/') + uuid + QStringLiteral(".json"));
        if (record.open(QIODevice::WriteOnly))
            record.write(QStringLiteral("{\"uuid\":\"%1\",\"created\":%2,\"uploaded\":false,\"lastAttempt\":0,"
                                        "\"response\":\"\"}")
                             .arg(uuid)
                             .arg(now - i * 60)
                             .toUtf8());
    }
}

void HandlerMadeAndHistoryPruned(benchmark::State& state)
{
    application();
    // Written before the loop, so creating the files is not timed.
    fillHistory(30);
    for (auto _ : state) {
        CrashHandler::create();
        CrashHandler::instance()->prepareDatabase();
        CrashHandler::destroy();
    }
}
BENCHMARK(HandlerMadeAndHistoryPruned)->Unit(benchmark::kMillisecond);

void runChild(benchmark::State& state, bool crash)
{
    application();
    for (auto _ : state) {
        const pid_t child = ::fork();
        if (child == 0) {
            if (crash) {
                // Made after the fork, so the parent's process gets no handler from it and its
                // creation counts in the child's measured life.
                CrashHandler::create();
                ::raise(SIGSEGV);
            }
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
    }
}

void ChildCrashesAndLeavesItsReport(benchmark::State& state)
{
    runChild(state, true);
}
// The parent sleeps in waitpid, so its own CPU time would miss the child's work; wall time covers
// it.
BENCHMARK(ChildCrashesAndLeavesItsReport)->Unit(benchmark::kMillisecond)->UseRealTime();

void ChildOnlyExits(benchmark::State& state)
{
    runChild(state, false);
}
BENCHMARK(ChildOnlyExits)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
