// The program's answers that need no run, as a user's shell waits for them:
// `lumivane --help` and `lumivane --version`, whole processes from their
// start to their end, in turns with an empty Qt Core program (a
// QCoreApplication made and ended). Medians of 21 turns after one not
// counted, their ratios to the empty program and the load average. Goal:
// each within 3 times the empty program.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

QString programPath()
{
    const QByteArray given = qgetenv("LV_LUMIVANE_PROGRAM");
    if (!given.isEmpty())
        return QString::fromLocal8Bit(given);
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../GenFilter/lumivane"));
}

// Seconds from the start to the end, or -1.
double wholeRun(const QString& program, const QStringList& arguments, const QProcessEnvironment& env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return -1;
    return clock.nsecsElapsed() / 1e9;
}

double medianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void BM_HelpAndVersionBesideAnEmptyQtCoreProgram(benchmark::State& state)
{
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    // Neither answer needs a display.
    for (const char* name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" })
        env.remove(QLatin1String(name));
    const QString empty = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("empty_qt_core_program"));
    std::vector<double> help, version, core, helpRatio, versionRatio;
    double load[1] = { -1 };
    getloadavg(load, 1);
    // One turn not counted: the programs' pages come into the page cache.
    if (wholeRun(empty, {}, env) <= 0 || wholeRun(programPath(), { QStringLiteral("--help") }, env) <= 0) {
        state.SkipWithError("a program did not run to its end with status 0");
        return;
    }
    for (auto _ : state) {
        for (int turn = 0; turn < 21; ++turn) {
            const double c = wholeRun(empty, {}, env);
            const double h = wholeRun(programPath(), { QStringLiteral("--help") }, env);
            const double v = wholeRun(programPath(), { QStringLiteral("--version") }, env);
            if (c <= 0 || h <= 0 || v <= 0) {
                state.SkipWithError("a program did not run to its end with status 0");
                return;
            }
            core.push_back(c);
            help.push_back(h);
            version.push_back(v);
            helpRatio.push_back(h / c);
            versionRatio.push_back(v / c);
        }
        state.SetIterationTime(medianOf(help));
    }
    if (help.empty())
        return;
    state.counters["load"] = load[0];
    state.counters["empty_qt_core_ms"] = medianOf(core) * 1000.0;
    state.counters["help_ms"] = medianOf(help) * 1000.0;
    state.counters["version_ms"] = medianOf(version) * 1000.0;
    state.counters["help_over_empty"] = medianOf(helpRatio);
    state.counters["version_over_empty"] = medianOf(versionRatio);
}
BENCHMARK(BM_HelpAndVersionBesideAnEmptyQtCoreProgram)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
