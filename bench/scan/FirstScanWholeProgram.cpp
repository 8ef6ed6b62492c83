// The whole program's first scan as a photographer meets it: `lumivane
// FOLDER` on a fresh home, with its window (offscreen), from the start of
// the process until the log says the first scan into the new catalog has
// ended and every photograph is in the catalog with its content hash, with
// the process's peak resident memory. In turns with its peers on the same
// files: `exiv2 -pa` over them in one process, and libexiv2 reading each
// file's Exif in this process followed by a bare SQLite import of the rows
// in one transaction. Medians over the turns; the load average is given
// with each. Goals: 2 s at load 2, 3 s at load 10, 600 MB.
//
// The photographs: 10,000 JPEGs of 1024 x 683 with camera Exif, made by
// ImageMagick (ten pictures, each copy written again with its own name
// drawn in), kept in LV_BENCH_PHOTOS when set (made there once, in its
// sub-folder "distinct") or in a temporary folder. LV_BENCH_FILES sets
// another number; LV_LUMIVANE_PROGRAM another program. With LV_BENCH_COPIES
// set the photographs are instead byte-identical copies of one, spread over
// ten sub-folders F0..F9, as a card copied twice or a backup folder gives
// them (kept in the sub-folder "copies" of LV_BENCH_PHOTOS): every file has
// the same content hash, and each new one is matched against those found
// before it.
//
// The second benchmark sets the two beside each other, in turns: the time
// until every row has its hash for the distinct photographs and for the
// identical copies, the copies' goal being within 1.5 times the distinct
// ones' (a card copied ten times scans like ten different cards).
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QVariant>

#include <benchmark/benchmark.h>
#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

const int kFiles = qEnvironmentVariableIsSet("LV_BENCH_FILES") ? qEnvironmentVariableIntValue("LV_BENCH_FILES") : 10000;
const bool kCopies = qEnvironmentVariableIsSet("LV_BENCH_COPIES");
// Within this many times the distinct photographs' time, the copies'.
constexpr double kCopiesGoal = 1.5;
const char kEnded[] = "the first scan into the new catalog has ended";

QString programPath()
{
    const QByteArray given = qgetenv("LV_LUMIVANE_PROGRAM");
    if (!given.isEmpty())
        return QString::fromLocal8Bit(given);
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../GenFilter/lumivane"));
}

double loadAverage()
{
    double load[1] = { -1 };
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

bool run(const QString& program, const QStringList& arguments, int timeoutMs = 600000)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    return process.waitForFinished(timeoutMs) && process.exitStatus() == QProcess::NormalExit
           && process.exitCode() == 0;
}

// The folder of photographs, made once.
class Photographs
{
public:
    explicit Photographs(bool copies)
        : m_copies(copies)
    {
        const QByteArray kept = qgetenv("LV_BENCH_PHOTOS");
        const QString kind = copies ? QStringLiteral("copies") : QStringLiteral("distinct");
        m_folder = kept.isEmpty() ? m_scratch.filePath(kind) : QDir(QString::fromLocal8Bit(kept)).filePath(kind);
        QDir().mkpath(m_folder);
        m_files = listed();
        if (m_files.size() == kFiles)
            return;
        for (const QString& old : m_files)
            QFile::remove(QDir(m_folder).filePath(old));
        make();
        m_files = listed();
    }
    bool ready() const { return m_files.size() == kFiles; }
    QString folder() const { return m_folder; }
    QStringList paths() const
    {
        QStringList paths;
        for (const QString& file : m_files)
            paths << QDir(m_folder).filePath(file);
        return paths;
    }

private:
    // Paths relative to the folder, sub-folders included.
    QStringList listed() const
    {
        QStringList files;
        QDirIterator it(m_folder, { QStringLiteral("IMG_*.jpg") }, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(m_folder).relativeFilePath(it.next());
        files.sort();
        return files;
    }

    void make()
    {
        QTemporaryDir sources;
        for (int i = 0; i < 10; ++i) {
            const QString source = sources.filePath(QStringLiteral("p%1.jpg").arg(i));
            if (!run(QStringLiteral("convert"), { QStringLiteral("-size"), QStringLiteral("1024x683"),
                                                  QStringLiteral("-seed"), QString::number(i),
                                                  QStringLiteral("plasma:fractal"), QStringLiteral("-quality"),
                                                  QStringLiteral("88"), source }))
                return;
        }
        if (!run(QStringLiteral("exiftool"), { QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
                                               QStringLiteral("-Make=Canon"), QStringLiteral("-Model=EOS R5"),
                                               QStringLiteral("-DateTimeOriginal=2026:05:01 10:00:00"),
                                               QStringLiteral("-ISO=400"), QStringLiteral("-FNumber=4"),
                                               QStringLiteral("-ExposureTime=1/250"), sources.path() }))
            return;
        if (m_copies) {
            for (int n = 0; n < kFiles; ++n) {
                const QString sub = QStringLiteral("F%1").arg(n % 10);
                QDir(m_folder).mkpath(sub);
                QFile::copy(sources.filePath(QStringLiteral("p0.jpg")),
                            QDir(m_folder).filePath(QStringLiteral("%1/IMG_%2.jpg").arg(sub).arg(n / 10 + 1)));
            }
            return;
        }
        for (int n = 0; n < kFiles; ++n)
            QFile::copy(sources.filePath(QStringLiteral("p%1.jpg").arg(n % 10)),
                        QDir(m_folder).filePath(QStringLiteral("IMG_%1.jpg").arg(n, 5, 10, QLatin1Char('0'))));
        // Each copy's own name drawn into it: every file has pixels, and so a
        // content hash, of its own, as photographs do.
        const QString draw = QStringLiteral(
            "cd \"$1\" && ls | xargs -n 500 -P 5 mogrify -quality 88 -font "
            "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf -pointsize 28 -fill white -annotate +20+40 '%f'");
        run(QStringLiteral("sh"), { QStringLiteral("-c"), draw, QStringLiteral("sh"), m_folder });
    }

    bool m_copies = false;
    QTemporaryDir m_scratch;
    QString m_folder;
    QStringList m_files;
};

// Each set made at its first use only.
Photographs& photographs(bool copies)
{
    if (copies) {
        static Photographs identical(true);
        return identical;
    }
    static Photographs distinct(false);
    return distinct;
}

int catalogRows(const QString& catalog)
{
    if (!QFileInfo::exists(catalog))
        return 0;
    int rows = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("watch"));
        db.setDatabaseName(catalog);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=0"));
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(QStringLiteral("SELECT COUNT(*) FROM MediaFiles WHERE Hash IS NOT NULL AND Hash != ''"))
                && query.next())
                rows = query.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("watch"));
    return rows;
}

double peakOf(qint64 pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

struct ScanRun
{
    double seconds = -1;     // to the log's line and every row
    double logSeconds = -1;  // to the log's line alone
    double rowsSeconds = -1; // to every row with its hash
    double peakMB = 0;
};

// One first scan in a fresh home; with untilRows it ends once every row has
// its hash, without waiting for the log's line.
ScanRun firstScan(const QString& folder, bool untilRows = false)
{
    QTemporaryDir home;
    QDir().mkpath(home.filePath(QStringLiteral(".config/Lumivane Software")));
    {
        QFile settings(home.filePath(QStringLiteral(".config/Lumivane Software/lumivanex7.conf")));
        settings.open(QIODevice::WriteOnly);
        // The GPU test's modal dialog is no part of the scan.
        settings.write("[GPUManager]\ndisableAutoDetect=true\n");
    }
    const QString logPath = home.filePath(QStringLiteral("lumivane.log"));
    QFile(logPath).open(QIODevice::WriteOnly);
    const QString catalog = home.filePath(QStringLiteral(".local/share/Lumivane Software/Lumivane X7/db/lumivane.db"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    for (const char* name : { "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME" })
        env.remove(QLatin1String(name));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.setStandardOutputFile(QProcess::nullDevice());
    program.setStandardErrorFile(QProcess::nullDevice());
    ScanRun result;
    QElapsedTimer clock;
    clock.start();
    program.start(programPath(), { folder });
    QDeadlineTimer deadline(300000);
    bool allRows = false;
    while (!deadline.hasExpired() && program.state() != QProcess::NotRunning) {
        result.peakMB = std::max(result.peakMB, peakOf(program.processId()));
        if (result.logSeconds < 0) {
            QFile log(logPath);
            if (log.open(QIODevice::ReadOnly) && log.readAll().contains(kEnded))
                result.logSeconds = clock.nsecsElapsed() / 1e9;
        }
        if (!allRows && catalogRows(catalog) >= kFiles) {
            allRows = true;
            result.rowsSeconds = clock.nsecsElapsed() / 1e9;
            if (untilRows) {
                result.seconds = result.rowsSeconds;
                break;
            }
        }
        if (allRows && result.logSeconds >= 0) {
            result.seconds = clock.nsecsElapsed() / 1e9;
            break;
        }
        QThread::msleep(10);
    }
    program.terminate();
    if (!program.waitForFinished(60000)) {
        program.kill();
        program.waitForFinished();
    }
    return result;
}

double exiv2Process(const QStringList& paths)
{
    QElapsedTimer clock;
    clock.start();
    QStringList arguments{ QStringLiteral("-pa") };
    arguments << paths;
    QProcess exiv2;
    exiv2.setStandardOutputFile(QProcess::nullDevice());
    exiv2.setStandardErrorFile(QProcess::nullDevice());
    exiv2.start(QStringLiteral("exiv2"), arguments);
    if (!exiv2.waitForFinished(300000))
        return -1;
    return clock.nsecsElapsed() / 1e9;
}

// libexiv2 reading each file's Exif, then the rows imported into a bare
// SQLite file in one transaction.
double exiv2AndSqlite(const QStringList& paths)
{
    QElapsedTimer clock;
    clock.start();
    struct Row
    {
        QString name;
        qint64 size;
        QString make, model, taken;
    };
    std::vector<Row> rows;
    rows.reserve(size_t(paths.size()));
    for (const QString& path : paths) {
        try {
            auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
            image->readMetadata();
            const Exiv2::ExifData& exif = image->exifData();
            auto value = [&](const char* key) {
                const auto it = exif.findKey(Exiv2::ExifKey(key));
                return it == exif.end() ? QString() : QString::fromStdString(it->toString());
            };
            rows.push_back({ QFileInfo(path).fileName(), QFileInfo(path).size(), value("Exif.Image.Make"),
                             value("Exif.Image.Model"), value("Exif.Photo.DateTimeOriginal") });
        } catch (const Exiv2::Error&) {
            return -1;
        }
    }
    QTemporaryDir dir;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bare"));
        db.setDatabaseName(dir.filePath(QStringLiteral("bare.db")));
        if (!db.open())
            return -1;
        QSqlQuery query(db);
        query.exec(QStringLiteral("CREATE TABLE Files (Id INTEGER PRIMARY KEY, FileName TEXT, FileSize INTEGER, "
                                  "Make TEXT, Model TEXT, Taken TEXT)"));
        db.transaction();
        query.prepare(QStringLiteral("INSERT INTO Files (FileName, FileSize, Make, Model, Taken) VALUES (?, ?, ?, ?, ?)"));
        for (const Row& row : rows) {
            query.addBindValue(row.name);
            query.addBindValue(row.size);
            query.addBindValue(row.make);
            query.addBindValue(row.model);
            query.addBindValue(row.taken);
            query.exec();
        }
        db.commit();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bare"));
    return clock.nsecsElapsed() / 1e9;
}

double medianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

// One turn of each an iteration, after one turn not counted (the files'
// pages come into the page cache).
void BM_FirstScanBesideItsPeers(benchmark::State& state)
{
    Photographs& photos = photographs(kCopies);
    if (!photos.ready()) {
        state.SkipWithError("the photographs were not made (convert, exiftool and mogrify are needed)");
        return;
    }
    const QStringList paths = photos.paths();
    std::vector<double> ours, ourLog, ourRows, peaks, exiv2, bare, loads;
    bool warm = false;
    for (auto _ : state) {
        do {
            const double load = loadAverage();
            const ScanRun scan = firstScan(photos.folder());
            const double e = exiv2Process(paths);
            const double b = exiv2AndSqlite(paths);
            if (scan.seconds < 0 || e < 0 || b < 0) {
                state.SkipWithError("a scan did not end with every row in the catalog, or a peer failed");
                return;
            }
            if (warm) {
                ours.push_back(scan.seconds);
                ourLog.push_back(scan.logSeconds);
                ourRows.push_back(scan.rowsSeconds);
                peaks.push_back(scan.peakMB);
                exiv2.push_back(e);
                bare.push_back(b);
                loads.push_back(load);
                state.SetIterationTime(scan.seconds);
            }
        } while (!std::exchange(warm, true));
    }
    if (ours.empty())
        return;
    state.counters["files"] = kFiles;
    state.counters["identical_copies"] = kCopies ? 1 : 0;
    state.counters["load"] = medianOf(loads);
    state.counters["scan_s"] = medianOf(ours);
    state.counters["log_ended_s"] = medianOf(ourLog);
    state.counters["rows_s"] = medianOf(ourRows);
    state.counters["peak_MB"] = medianOf(peaks);
    state.counters["exiv2_pa_s"] = medianOf(exiv2);
    state.counters["libexiv2_sqlite_s"] = medianOf(bare);
    state.counters["over_exiv2_pa"] = medianOf(ours) / medianOf(exiv2);
    // Every file's row written, beside exiv2 reading the same metadata; the
    // log's line comes a quiet time after the last of them by design.
    state.counters["rows_over_exiv2_pa"] = medianOf(ourRows) / medianOf(exiv2);
    state.counters["over_libexiv2_sqlite"] = medianOf(ours) / medianOf(bare);
}
BENCHMARK(BM_FirstScanBesideItsPeers)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The identical copies beside as many distinct photographs, in turns, each
// until every row has its hash; after one turn of each not counted.
void BM_IdenticalCopiesBesideDistinctPhotographs(benchmark::State& state)
{
    Photographs& distinct = photographs(false);
    Photographs& copies = photographs(true);
    if (!distinct.ready() || !copies.ready()) {
        state.SkipWithError("the photographs were not made (convert, exiftool and mogrify are needed)");
        return;
    }
    std::vector<double> distinctRows, copiesRows, distinctPeaks, copiesPeaks, exiv2, loads;
    bool warm = false;
    for (auto _ : state) {
        do {
            const double load = loadAverage();
            const ScanRun d = firstScan(distinct.folder(), true);
            const ScanRun c = firstScan(copies.folder(), true);
            const double e = exiv2Process(copies.paths());
            if (d.seconds < 0 || c.seconds < 0 || e < 0) {
                state.SkipWithError("a scan did not end with every row in the catalog, or exiv2 failed");
                return;
            }
            if (warm) {
                distinctRows.push_back(d.rowsSeconds);
                copiesRows.push_back(c.rowsSeconds);
                distinctPeaks.push_back(d.peakMB);
                copiesPeaks.push_back(c.peakMB);
                exiv2.push_back(e);
                loads.push_back(load);
                state.SetIterationTime(c.rowsSeconds);
            }
        } while (!std::exchange(warm, true));
    }
    if (copiesRows.empty())
        return;
    const double over = medianOf(copiesRows) / medianOf(distinctRows);
    state.counters["files"] = kFiles;
    state.counters["load"] = medianOf(loads);
    state.counters["distinct_rows_s"] = medianOf(distinctRows);
    state.counters["copies_rows_s"] = medianOf(copiesRows);
    state.counters["copies_over_distinct"] = over;
    state.counters["goal"] = kCopiesGoal;
    state.counters["distinct_peak_MB"] = medianOf(distinctPeaks);
    state.counters["copies_peak_MB"] = medianOf(copiesPeaks);
    state.counters["copies_exiv2_pa_s"] = medianOf(exiv2);
    std::printf("10 x %d identical copies: %.2f s to every row with its hash; %d distinct photographs: %.2f s; "
                "%.2fx (goal %.1fx) at load %.1f\n",
                kFiles / 10, medianOf(copiesRows), kFiles, medianOf(distinctRows), over, kCopiesGoal,
                medianOf(loads));
}
BENCHMARK(BM_IdenticalCopiesBesideDistinctPhotographs)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
