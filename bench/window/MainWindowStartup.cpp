// The built program's start and end as a user meets them: from the window's
// Init to its Init2 done (read from the start-up timing marks), on an empty
// catalog and on a folder of 10,000 catalogued images that the window
// restores as its selected folder, with the resident memory once the window
// is up and, for the folder, once the start has settled; and from a quit
// (SIGTERM) to the end of the process with idle workers. Beside them, the
// same program without a window in the same run: its start to the run loop
// and its end. And the start to ready, `--help` answered and the run loop of
// a run without a window reached, in turn with an empty Qt program's whole
// run. The empty catalog's start again with the right dock let slide away,
// whose editing panels then wait. Goals: Init to Init2 done within 1.5 s on
// an empty catalog, quit to process end within 0.5 s, the first quit of a
// brand-new home included; `--help` and the start without a window within 5
// times the empty Qt Widgets program.
#include "../../tests/support/GpuDetectionOff.h"
#include "DBIdProvider.h"
#include "DBManager.h"
#include "DBOp.h"
#include "DBOpsBuffer.h"
#include "ImageMediaItem.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <vector>

#include <unistd.h>

namespace {

QString programPath()
{
    const QByteArray given = qgetenv("LV_LUMIVANE_PROGRAM");
    if (!given.isEmpty())
        return QString::fromLocal8Bit(given);
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../GenFilter/lumivane"));
}

// A home of its own with the console log on and one earlier unclean run, so
// the start-up timing marks are written.
class ProgramHome
{
public:
    ProgramHome()
    {
        QFile(log()).open(QIODevice::WriteOnly);
        // The detection's modal dialog is no part of the measured start.
        GpuDetectionOff::inConfigFolder(path() + QStringLiteral("/.config"));
    }
    // A clean end removes every sentinel: made again before each run.
    void markUncleanRun() const
    {
        QDir().mkpath(dataFolder() + QStringLiteral("/sentinel"));
        QFile(dataFolder() + QStringLiteral("/sentinel/sentinel1")).open(QIODevice::WriteOnly);
    }
    QString path() const { return m_dir.path(); }
    QString log() const { return m_dir.filePath(QStringLiteral("lumivane.log")); }
    QString dataFolder() const { return m_dir.filePath(QStringLiteral(".local/share/Lumivane Software/Lumivane X7")); }
    QString photoFolder() const { return m_dir.filePath(QStringLiteral("photos")); }
    QString settingsFile() const { return m_dir.filePath(QStringLiteral(".config/Lumivane Software/lumivanex7.conf")); }
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), path());
        for (const char* name : { "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME" })
            env.remove(QLatin1String(name));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return env;
    }
    QString readLog() const
    {
        QFile file(log());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // Starts a run of the program in this home with a fresh log.
    void start(QProcess& program, const QStringList& arguments) const
    {
        clearLog();
        program.setProcessEnvironment(environment());
        program.start(programPath(), arguments);
    }
    void clearLog() const
    {
        QFile(log()).open(QIODevice::WriteOnly | QIODevice::Truncate);
        markUncleanRun();
    }

private:
    QTemporaryDir m_dir;
};

// A small real JPEG, written once and copied for every item: the scan lists
// the folder and reads what it does not find catalogued, and the grid makes
// thumbnails of the items it shows.
QImage sampleImage()
{
    QImage image(600, 400, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 400);
    sky.setColorAt(0, QColor(40, 90, 160));
    sky.setColorAt(1, QColor(230, 200, 150));
    painter.fillRect(image.rect(), sky);
    painter.setBrush(QColor(50, 110, 60));
    painter.drawEllipse(QPoint(300, 520), 420, 220);
    painter.end();
    return image;
}

// Fills the home's photo folder with `count` JPEG files and the catalog with
// their items, the way the program writes them after a scan (hash, size and
// modification time of the file on disk), before the program opens it; the
// folder is bookmarked and selected in the home's settings, as the folder
// view and the volume manager keep them across runs.
void fillCatalog(const ProgramHome& home, int count)
{
    const QString folder = home.photoFolder() + QLatin1Char('/');
    QDir().mkpath(folder);
    const QImage image = sampleImage();
    const QString first = folder + QStringLiteral("IMG_000000.JPG");
    if (!image.save(first, "JPEG", 85))
        qFatal("the sample image was not written");
    for (int i = 1; i < count; ++i)
        if (!QFile::copy(first, folder + QStringLiteral("IMG_%1.JPG").arg(i, 6, 10, QLatin1Char('0'))))
            qFatal("the sample image was not copied");

    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", home.path().toLocal8Bit());
    QCoreApplication::setOrganizationName(QStringLiteral("Lumivane Software"));
    QCoreApplication::setApplicationName(QStringLiteral("Lumivane X7"));
    if (!DBManager::initialize(DBManager::NoMediaItemsPool | DBManager::WaitForThreads))
        qFatal("the catalog did not open");
    DBIdProvider ids;
    DBOpsBuffer buffer(ids);
    int started = 0;
    int done = 0;
    QObject::connect(&buffer, &DBOpsBuffer::dbOpStarted, [&] { ++started; });
    QObject::connect(&buffer, &DBOpsBuffer::dbOpDone, [&](DBOp*) { ++done; });
    const int batch = 1000;
    for (int from = 0; from < count; from += batch) {
        MediaList items;
        for (int i = from; i < from + batch && i < count; ++i) {
            auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 1, 1, image.size());
            item->setMasterId(item->id());
            const QString name = QStringLiteral("IMG_%1.JPG").arg(i, 6, 10, QLatin1Char('0'));
            const QFileInfo onDisk(folder + name);
            MediaFile file(FilePathString(folder, name));
            file.setFileType(1);
            file.setLastModified(onDisk.lastModified().toUTC());
            file.setFileSize(onDisk.size());
            file.setHash(QUuid::createUuid());
            file.setValidity(MediaFile::kValid);
            item->setMediaFile(file);
            item->setFolder(folder);
            item->setFileName(name);
            items << item;
        }
        buffer.queueChange(DBOpAdd, items);
        while (!(done > 0 && done == started && !buffer.hasPendingChanges())) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::usleep(200);
        }
    }
    if (!DBManager::shutdown())
        qFatal("the catalog did not close");
    qputenv("HOME", oldHome);

    QSettings settings(home.settingsFile(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("VolumeManager/RootFolders"), QStringList{ home.photoFolder() });
    settings.setValue(QStringLiteral("FolderView/FolderTreeSelection"), home.photoFolder());
}

qint64 markOf(const QString& log, const QString& mark)
{
    const QRegularExpression pattern(QStringLiteral("Startup Timing: %1 (\\d+)").arg(QRegularExpression::escape(mark)));
    QRegularExpressionMatchIterator matches = pattern.globalMatch(log);
    qint64 last = -1;
    while (matches.hasNext())
        last = matches.next().captured(1).toLongLong();
    return last;
}

bool waitForLog(const ProgramHome& home, const QString& text, QProcess& program)
{
    QDeadlineTimer deadline(120000);
    while (!home.readLog().contains(text)) {
        if (deadline.hasExpired() || program.state() == QProcess::NotRunning)
            return false;
        QThread::msleep(1);
    }
    return true;
}

double residentMegabytes(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// The processor seconds the process has used so far, user and system.
double processorSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // The fields after the command name, which may hold spaces: utime and
    // stime are the 12th and 13th.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return (fields.at(11).toDouble() + fields.at(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
}

// Waits until the process has used under a tenth of a processor over a whole
// second: its folder loaded, scanned and shown, its workers idle. The seconds
// it took, or -1.
double waitUntilSettled(QProcess& program)
{
    QElapsedTimer clock;
    clock.start();
    double before = processorSeconds(program.processId());
    while (clock.elapsed() < 300000 && program.state() != QProcess::NotRunning) {
        QThread::msleep(1000);
        const double now = processorSeconds(program.processId());
        if (now >= 0 && before >= 0 && now - before < 0.1)
            return clock.nsecsElapsed() / 1e9 - 1.0;
        before = now;
    }
    return -1;
}

// Ends the program with SIGTERM; the seconds to its end, or -1.
double quit(QProcess& program)
{
    QElapsedTimer clock;
    clock.start();
    ::kill(pid_t(program.processId()), SIGTERM);
    if (!program.waitForFinished(60000)) {
        program.kill();
        program.waitForFinished();
        return -1;
    }
    return clock.nsecsElapsed() / 1e9;
}

// What happens between the window being up and the quit.
enum class BeforeQuit { WaitASecond, WaitUntilSettled };

void windowedRun(benchmark::State& state, const ProgramHome& home, BeforeQuit beforeQuit)
{
    double initToInit2 = 0;
    // The editing window's own log lines: its adjustment panels' building
    // within the start, and of those it makes once it is up.
    double panelsBuilt = 0;
    double laterPanels = 0;
    // The tool bar's share of the panels at start (its tools with it).
    double toolbar = 0;
    double resident = 0;
    double settledResident = 0;
    double settling = 0;
    double quitting = 0;
    int runs = 0;
    for (auto _ : state) {
        QProcess program;
        home.start(program, QStringList());
        if (!waitForLog(home, QStringLiteral("Startup Timing: FilterWindow::Init2 done"), program)) {
            qWarning("the window did not come up: %s", program.readAllStandardError().constData());
            state.SkipWithError("the window did not come up");
            program.kill();
            program.waitForFinished();
            return;
        }
        resident += residentMegabytes(program.processId());
        const QString log = home.readLog();
        const qint64 ms = markOf(log, QStringLiteral("FilterWindow::Init2 done"))
                          - markOf(log, QStringLiteral("FilterWindow::Init begins"));
        state.SetIterationTime(ms / 1000.0);
        initToInit2 += ms;
        const QRegularExpressionMatch built =
            QRegularExpression(QStringLiteral("panels built in ([0-9.]+) ms")).match(log);
        panelsBuilt += built.hasMatch() ? built.captured(1).toDouble() : 0;
        toolbar += markOf(log, QStringLiteral("LumivaneWindow::InitParameterControls After CreateToolbarPanel"))
                   - markOf(log, QStringLiteral("LumivaneWindow::InitParameterControls Before CreateToolbarPanel"));
        if (beforeQuit == BeforeQuit::WaitUntilSettled) {
            const double seconds = waitUntilSettled(program);
            if (seconds < 0) {
                state.SkipWithError("the start did not settle");
                program.kill();
                program.waitForFinished();
                return;
            }
            settling += seconds;
            settledResident += residentMegabytes(program.processId());
        } else {
            // Idle workers: the first scan of a fresh catalog has begun and
            // settled before the quit.
            QThread::msleep(1000);
        }
        const QRegularExpressionMatch later =
            QRegularExpression(QStringLiteral("the later ones took ([0-9.]+) ms")).match(home.readLog());
        laterPanels += later.hasMatch() ? later.captured(1).toDouble() : 0;
        const double seconds = quit(program);
        if (seconds < 0 || program.exitCode() != 0) {
            state.SkipWithError("the program did not end cleanly");
            return;
        }
        quitting += seconds;
        ++runs;
    }
    if (runs > 0) {
        state.counters["init_to_init2_ms"] = initToInit2 / runs;
        state.counters["panels_built_ms"] = panelsBuilt / runs;
        state.counters["later_panels_ms"] = laterPanels / runs;
        state.counters["toolbar_ms"] = toolbar / runs;
        state.counters["rss_MB"] = resident / runs;
        state.counters["quit_to_end_ms"] = quitting * 1000.0 / runs;
        if (beforeQuit == BeforeQuit::WaitUntilSettled) {
            state.counters["settled_after_init2_ms"] = settling * 1000.0 / runs;
            state.counters["settled_rss_MB"] = settledResident / runs;
        }
    }
}

void BM_WindowStartOnEmptyCatalog(benchmark::State& state)
{
    ProgramHome home;
    windowedRun(state, home, BeforeQuit::WaitASecond);
}
BENCHMARK(BM_WindowStartOnEmptyCatalog)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The same with the right dock let slide away in an earlier run: the
// editing panels there are out of view, and wait until the dock comes in.
void BM_WindowStartWithTheRightDockSlidAway(benchmark::State& state)
{
    ProgramHome home;
    QDir().mkpath(home.dataFolder());
    {
        QSettings shared(home.dataFolder() + QStringLiteral("/SharedSettings.ini"), QSettings::IniFormat);
        shared.setValue(QStringLiteral("DockLatch-MainWindowDockRight/checked"), false);
        shared.setValue(QStringLiteral("Dock-MainWindowDockRight-Panels/opened"), false);
    }
    windowedRun(state, home, BeforeQuit::WaitASecond);
}
BENCHMARK(BM_WindowStartWithTheRightDockSlidAway)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_WindowStartOnTenThousandItems(benchmark::State& state)
{
    ProgramHome home;
    fillCatalog(home, 10000);
    windowedRun(state, home, BeforeQuit::WaitUntilSettled);
}
BENCHMARK(BM_WindowStartOnTenThousandItems)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The first quit of a brand-new home: every panel, dock and manager stores
// its state for the first time. A new home for each run; the time is the
// quit's, SIGTERM to the process end.
void BM_FirstQuitOfAFreshHome(benchmark::State& state)
{
    double quitting = 0;
    int runs = 0;
    for (auto _ : state) {
        ProgramHome home;
        QProcess program;
        home.start(program, QStringList());
        if (!waitForLog(home, QStringLiteral("Startup Timing: FilterWindow::Init2 done"), program)) {
            state.SkipWithError("the window did not come up");
            program.kill();
            program.waitForFinished();
            return;
        }
        QThread::msleep(1000);
        const double seconds = quit(program);
        if (seconds < 0 || program.exitCode() != 0) {
            state.SkipWithError("the program did not end cleanly");
            return;
        }
        state.SetIterationTime(seconds);
        quitting += seconds;
        ++runs;
    }
    if (runs > 0)
        state.counters["quit_to_end_ms"] = quitting * 1000.0 / runs;
}
BENCHMARK(BM_FirstQuitOfAFreshHome)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The reference: the same program without a window, start to its run loop
// and SIGTERM to its end.
void BM_HeadlessStartAndQuitReference(benchmark::State& state)
{
    ProgramHome home;
    double quitting = 0;
    int runs = 0;
    for (auto _ : state) {
        QProcess program;
        QElapsedTimer clock;
        clock.start();
        home.start(program, { QStringLiteral("-no-ui") });
        if (!waitForLog(home, QStringLiteral("Starting run loop"), program)) {
            state.SkipWithError("the headless run did not start");
            return;
        }
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        const double seconds = quit(program);
        if (seconds < 0) {
            state.SkipWithError("the headless run did not end");
            return;
        }
        quitting += seconds;
        ++runs;
    }
    if (runs > 0)
        state.counters["quit_to_end_ms"] = quitting * 1000.0 / runs;
}
BENCHMARK(BM_HeadlessStartAndQuitReference)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

QString besideBenchmark(const char* name)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(name));
}

// Seconds from the start of `program` to its end, or -1.
double wholeRun(const ProgramHome& home, const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessEnvironment(home.environment());
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    return clock.nsecsElapsed() / 1e9;
}

// Seconds from the start of a run without a window to its run loop, or -1;
// the run is ended with SIGTERM after.
double headlessStart(const ProgramHome& home)
{
    QProcess program;
    QElapsedTimer clock;
    clock.start();
    home.start(program, { QStringLiteral("-no-ui") });
    const bool ready = waitForLog(home, QStringLiteral("Starting run loop"), program);
    const double seconds = clock.nsecsElapsed() / 1e9;
    if (quit(program) < 0 || !ready)
        return -1;
    return seconds;
}

double minimumOf(std::vector<double> values)
{
    return *std::min_element(values.begin(), values.end());
}

double medianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The start to ready, in turn with the empty Qt programs: one run of each an
// iteration, after one run of each not counted. The iteration time is the
// `--help` run's; counters give each run's minimum and median in ms and the
// median of the pairwise ratios to the empty Qt Widgets program.
void BM_StartToReadyBesideAnEmptyQtProgram(benchmark::State& state)
{
    ProgramHome home;
    const QString widgets = besideBenchmark("empty_qt_program");
    const QString core = besideBenchmark("empty_qt_core_program");
    std::vector<double> help, headless, emptyWidgets, emptyCore, helpRatio, headlessRatio;
    bool warm = false;
    for (auto _ : state) {
        do {
            const double w = wholeRun(home, widgets, {});
            const double c = wholeRun(home, core, {});
            const double h = wholeRun(home, programPath(), { QStringLiteral("--help") });
            const double n = headlessStart(home);
            if (w <= 0 || c <= 0 || h <= 0 || n <= 0) {
                state.SkipWithError("a program did not run to its end or its run loop");
                return;
            }
            if (warm) {
                emptyWidgets.push_back(w);
                emptyCore.push_back(c);
                help.push_back(h);
                headless.push_back(n);
                helpRatio.push_back(h / w);
                headlessRatio.push_back(n / w);
                state.SetIterationTime(h);
            }
        } while (!std::exchange(warm, true));
    }
    if (help.empty())
        return;
    const auto put = [&](const char* name, const std::vector<double>& seconds) {
        state.counters[std::string(name) + "_min_ms"] = minimumOf(seconds) * 1000.0;
        state.counters[std::string(name) + "_median_ms"] = medianOf(seconds) * 1000.0;
    };
    put("help", help);
    put("no_ui_to_run_loop", headless);
    put("empty_qt_widgets", emptyWidgets);
    put("empty_qt_core", emptyCore);
    state.counters["help_over_empty_qt_widgets"] = medianOf(helpRatio);
    state.counters["no_ui_over_empty_qt_widgets"] = medianOf(headlessRatio);
}
BENCHMARK(BM_StartToReadyBesideAnEmptyQtProgram)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
