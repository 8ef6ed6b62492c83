// The built main program, started as a process of its own in a temporary
// home. The program is found through LV_LUMIVANE_PROGRAM, or beside the
// test folder in the build tree.

#include "ChildStacks.h"
#include "CameraProfileFiles.h"
#include "ChildProgram.h"
#include "PlatformHelpers.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QUuid>

#include <csignal>

namespace {

class LumivaneProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        program = ChildProgram::lumivane();
        if (!QFileInfo(program).isExecutable())
            GTEST_SKIP() << "main program not built: " << program.toStdString();
        process.setProcessEnvironment(ChildProgram::environmentIn(root.path()));
    }

    void TearDown() override
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(30000);
        }
    }

    QString logPath() const { return root.filePath("lumivane.log"); }
    QString sentinelFolder() const { return ChildProgram::productDataFolder(root.path()) + "/sentinel"; }

    QString log() const
    {
        QFile file(logPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Turns the console log on for the run.
    void enableLog()
    {
        QFile file(logPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    // Waits until the log holds the text `times` times (runs append to it).
    bool waitForLog(const QString& text, int times = 1)
    {
        QDeadlineTimer deadline(60000);
        while (log().count(text) < times) {
            if (deadline.hasExpired() || process.state() == QProcess::NotRunning)
                return log().count(text) >= times;
            QThread::msleep(20);
        }
        return true;
    }

    // Runs the program to its end; false when it did not end in time.
    bool runToEnd(const QStringList& arguments)
    {
        process.start(program, arguments);
        return process.waitForFinished(60000);
    }

    QStringList sentinels() const { return QDir(sentinelFolder()).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir root;
    QString program;
    QProcess process;
};

TEST_F(LumivaneProgram, HeadlessRunEndsCleanlyWhenTerminated)
{
    enableLog();
    process.start(program, {"-no-ui"});
    ASSERT_TRUE(waitForLog("Starting run loop")) << log().toStdString();
    EXPECT_EQ(sentinels(), QStringList{"sentinel1"});

    process.terminate();
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    // A clean end leaves no sentinel behind.
    EXPECT_TRUE(sentinels().isEmpty());
    const QString text = log();
    EXPECT_TRUE(text.contains("Build 7.2.0.25"));
    EXPECT_TRUE(text.contains("Shutting down"));
    // Both profile managers run in a headless start; the catalog is no
    // service of it.
    EXPECT_FALSE(text.contains(QRegularExpression("Startup: .* not available"))) << text.toStdString();
}

// The start loads no video decoding: OpenCV's video capture with FFmpeg,
// GStreamer and OpenCV's image codecs (GDAL, HDF5, poppler) waits for the
// first video.
TEST_F(LumivaneProgram, AHeadlessStartMapsNoVideoDecodingLibraries)
{
    enableLog();
    process.start(program, {"-no-ui"});
    ASSERT_TRUE(waitForLog("Starting run loop")) << log().toStdString();
    QFile maps(QStringLiteral("/proc/%1/maps").arg(process.processId()));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    ASSERT_TRUE(mapped.contains("libQt5Core")) << mapped.toStdString();
    for (const char* library : {"libopencv_videoio", "libopencv_imgcodecs", "libavcodec", "libgstreamer", "libgdal",
                                "libhdf5", "libpoppler"})
        EXPECT_FALSE(mapped.contains(library)) << library;
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0);
}

// A run that dies of a fault leaves its report and record for the next
// start, and keeps its sentinel, so the next start knows it did not end
// cleanly.
TEST_F(LumivaneProgram, ARunKilledByAFaultLeavesACrashReport)
{
    enableLog();
    process.start(program, {"-no-ui"});
    ASSERT_TRUE(waitForLog("Starting run loop")) << log().toStdString();
    ::kill(pid_t(process.processId()), SIGSEGV);
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);
    const QDir reports(ChildProgram::productDataFolder(root.path()) + "/crashpad");
    const QStringList written = reports.entryList({"*.crash", "*.json"}, QDir::Files, QDir::Name);
    ASSERT_EQ(written.size(), 2) << written.join(' ').toStdString();
    QFile report(reports.filePath(written.first()));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    EXPECT_TRUE(report.readAll().startsWith("signal: 11\n"));
    EXPECT_EQ(sentinels(), QStringList{"sentinel1"});
}

TEST_F(LumivaneProgram, WindowedRunEndsCleanlyWhenTerminated)
{
    // One earlier unclean run turns the timing marks on.
    QDir().mkpath(sentinelFolder());
    QFile(QDir(sentinelFolder()).filePath("sentinel1")).open(QIODevice::WriteOnly);
    enableLog();
    process.start(program, QStringList());
    ASSERT_TRUE(waitForLog("Startup Timing: RunUI End")) << log().toStdString();
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_TRUE(sentinels().isEmpty());
    const QString text = log();
    // The window's marks carry their milliseconds like every other mark.
    for (const char* mark : {"RunUI Begin", "RunUI Before CreateFilterDialog", "RunUI After show", "RunUI End"})
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Startup Timing: %1 +\\d+\\n").arg(mark))))
            << mark << "\n" << text.toStdString();
    // The catalog the window opened is no missing service.
    EXPECT_FALSE(text.contains(QRegularExpression("Startup: .* not available"))) << text.toStdString();
    // Both profile managers are there: their folders are compared with the
    // last run's, and no manager is missing.
    EXPECT_TRUE(text.contains("RunUI: the camera and lens profile folders are compared with the last run"))
        << text.toStdString();
    EXPECT_FALSE(text.contains("profile manager;")) << text.toStdString();
}

// The program of the build tree finds the factory data the build wrote:
// one line says where, its Presets panel lists the factory presets, and no
// preset box says of a preset file that it cannot be opened.
TEST_F(LumivaneProgram, TheProgramOfTheBuildTreeListsItsFactoryPresets)
{
    enableLog();
    process.start(program, QStringList());
    // The panel says what it listed once the window is up.
    ASSERT_TRUE(waitForLog("Presets: ")) << log().toStdString();
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(60000))
        << log().toStdString() << "\n" << childStacks(process.processId()).toStdString();
    const QString text = log();
    const QString data = QFileInfo(QFileInfo(program).absolutePath() + "/../share/Lumivane Software/Lumivane X7")
                             .absoluteFilePath();
    EXPECT_EQ(text.count("Factory data: "), 1) << text.toStdString();
    EXPECT_TRUE(text.contains("Factory data: " + data + "\n")) << text.toStdString();
    const QRegularExpression listed("Presets: (\\d+) factory presets from " + QRegularExpression::escape(data + "/Lumivane"));
    const QRegularExpressionMatch match = listed.match(text);
    ASSERT_TRUE(match.hasMatch()) << text.toStdString();
    EXPECT_GE(match.captured(1).toInt(), 9);
    EXPECT_FALSE(text.contains("cannot open")) << text.toStdString();
}

// A windowed run starts the reconciler once its window is up, and the quit
// stops and joins it before the catalog closes; -no-file-reconciler leaves
// the service without one.
TEST_F(LumivaneProgram, TheFolderScannerRunsWithTheWindowAndIsJoinedOnQuit)
{
    struct Case
    {
        QStringList arguments;
        const char* started;
        // Logged once the reconciler's thread runs; none without one.
        const char* running;
        const char* stopped;
    };
    const Case cases[] = {
        {{}, "RunUI: folder scanner started", "the first scan into the new catalog begins",
         // A fresh home makes a fresh catalog, whose first scan runs in the
         // reconciler's overdrive.
         "first scan into the new catalog begins(.|\\n)*stopping background scanning \\((Idle|Scanning)\\)(.|\\n)*"
         "folder scanner Stopped before shutdown, Stopped after"},
        {{"-no-file-reconciler"}, "RunUI: folder scanner off (Stopped)", nullptr,
         "folder scanner Stopped before shutdown, Stopped after"},
    };
    enableLog();
    int run = 0;
    for (const Case& c : cases) {
        ++run;
        process.start(program, c.arguments);
        ASSERT_TRUE(waitForLog(c.started)) << log().toStdString();
        // The reconciler has its thread running before the quit comes.
        if (c.running) {
            ASSERT_TRUE(waitForLog(c.running)) << log().toStdString();
        }
        process.terminate();
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0);
        ASSERT_TRUE(waitForLog("Shutting down", run));
        const QString text = log().section(QStringLiteral("Shutting down"), run - 1, run - 1);
        EXPECT_TRUE(text.contains(QRegularExpression(QString::fromLatin1(c.stopped)))) << text.toStdString();
    }
}

TEST_F(LumivaneProgram, AWindowWithoutDisplayIsRefusedWithAHint)
{
    QProcessEnvironment env = process.processEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    process.setProcessEnvironment(env);
    ASSERT_TRUE(runToEnd(QStringList()));
    EXPECT_EQ(process.exitCode(), 2);
    EXPECT_TRUE(process.readAllStandardError().contains("xvfb-run"));
    EXPECT_TRUE(sentinels().isEmpty());
}

TEST_F(LumivaneProgram, EarlierUncleanRunsRaiseTheDebugLevel)
{
    // Two runs that never ended: level 2 turns the console log on by itself
    // and level 1 writes the start-up timing marks.
    QDir().mkpath(sentinelFolder());
    for (const char* name : {"sentinel1", "sentinel2"}) {
        QFile file(QDir(sentinelFolder()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    process.start(program, {"-no-ui"});
    ASSERT_TRUE(waitForLog("Starting run loop"));
    EXPECT_TRUE(log().contains("Startup Timing: Log Created "));
    EXPECT_TRUE(sentinels().contains("sentinel3"));
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_TRUE(sentinels().isEmpty());
}

TEST_F(LumivaneProgram, AKilledRunIsCountedByTheNextOne)
{
    enableLog();
    process.start(program, {"-no-ui"});
    ASSERT_TRUE(waitForLog("Starting run loop"));
    EXPECT_FALSE(log().contains("Startup Timing"));
    process.kill();
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(sentinels(), QStringList{"sentinel1"});

    process.start(program, {"-no-ui"});
    ASSERT_TRUE(waitForLog("Starting run loop", 2));
    // One unclean run before: debug level 1, so the timing marks appear.
    EXPECT_TRUE(log().contains("Startup Timing: Application Created "));
    EXPECT_EQ(sentinels(), (QStringList{"sentinel1", "sentinel2"}));
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_TRUE(sentinels().isEmpty());
}

// A second run in the same home is turned away before it counts or touches
// the crash sentinels, so the first run's sentinel stays until that run ends;
// a headless run takes no folder from a second start either.
TEST_F(LumivaneProgram, ASecondRunInTheSameHomeIsTurnedAway)
{
    enableLog();
    process.start(program, {"-no-ui"});
    ASSERT_TRUE(waitForLog("Starting run loop")) << log().toStdString();
    ASSERT_EQ(sentinels(), QStringList{"sentinel1"});

    QProcess second;
    second.setProcessEnvironment(process.processEnvironment());
    second.start(program, {"-no-ui"});
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 4);
    EXPECT_TRUE(second.readAllStandardError().contains("already running"));
    // A window's start has no window to hand its folder to.
    second.start(program, {QDir::tempPath()});
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitCode(), 4);
    EXPECT_TRUE(second.readAllStandardError().contains("already running"));
    EXPECT_EQ(sentinels(), QStringList{"sentinel1"});
    EXPECT_EQ(log().count("Starting run loop"), 1);

    process.terminate();
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_TRUE(sentinels().isEmpty());
}

// An external editor hands over its photographs on the command line: they
// reach the window's pool, and a file of no image type is named, not taken.
TEST_F(LumivaneProgram, AnExternalEditorsFilesReachTheWindow)
{
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const QString photo = root.filePath("handed.jpg");
    ASSERT_TRUE(picture.save(photo, "JPEG"));
    const QString notes = root.filePath("notes.txt");
    QFile text(notes);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a photograph");
    text.close();

    enableLog();
    process.start(program, {"-launchmode:external", photo, notes});
    ASSERT_TRUE(waitForLog("Startup: 1 of 2 handed-over files taken")) << log().toStdString();
    EXPECT_TRUE(log().contains("not taken, of no type this program opens: " + notes)) << log().toStdString();
    EXPECT_FALSE(log().contains("importer not available"));
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0);
}

TEST_F(LumivaneProgram, BatchWithoutImagesEndsWithItsMessage)
{
    const QDir base(root.path());
    ASSERT_TRUE(base.mkpath("in") && base.mkpath("presets") && base.mkpath("out"));
    const QString bulk = QStringLiteral("-bulk=%1-=-%2-=-%3-=-jpg")
                             .arg(base.filePath("in"), base.filePath("presets"), base.filePath("out"));
    ASSERT_TRUE(runToEnd({bulk}));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 3);
    const QString error = QString::fromLocal8Bit(process.readAllStandardError());
    EXPECT_TRUE(error.contains("Batch: no images found")) << error.toStdString();
    EXPECT_TRUE(error.contains("nothing was exported")) << error.toStdString();
    EXPECT_TRUE(QDir(base.filePath("out")).entryList(QDir::Files).isEmpty());
}

TEST_F(LumivaneProgram, MalformedBatchEndsWithItsMessage)
{
    ASSERT_TRUE(runToEnd({"-bulk=a-=-b-=-jpg"}));
    EXPECT_EQ(process.exitCode(), 3);
    EXPECT_TRUE(process.readAllStandardError().contains("four fields"));
}

TEST_F(LumivaneProgram, BadCommandLinesEndWithAMessageAndCodeTwo)
{
    const QStringList bad[] = {{"-server:"}, {"-clientpid:12a"}, {"-no-ui", root.filePath("missing.jpg")}};
    for (const QStringList& arguments : bad) {
        ASSERT_TRUE(runToEnd(arguments)) << arguments.join(' ').toStdString();
        EXPECT_EQ(process.exitCode(), 2) << arguments.join(' ').toStdString();
        EXPECT_FALSE(process.readAllStandardError().isEmpty());
        EXPECT_TRUE(sentinels().isEmpty());
    }
}

TEST_F(LumivaneProgram, HelpAnswersWithTheFormsWithoutADisplay)
{
    const QStringList forms{"-bulk=INPUT-=-PRESETS-=-OUTPUT-=-FORMAT", "-no-ui", "-server:CHANNEL -clientpid:PID",
                            "--importCameraProfiles=FOLDER", "--cameraProfileOutputDir=FOLDER", "./-name.jpg"};
    // Without a display, too: nothing needs one.
    QProcessEnvironment env = process.processEnvironment();
    env.remove("QT_QPA_PLATFORM");
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    process.setProcessEnvironment(env);
    for (const char* help : {"--help", "-h"}) {
        ASSERT_TRUE(runToEnd({help}));
        EXPECT_EQ(process.exitCode(), 0) << help;
        const QString text = QString::fromLocal8Bit(process.readAllStandardOutput());
        for (const QString& form : forms)
            EXPECT_TRUE(text.contains(form)) << help << " lacks " << form.toStdString();
    }
    EXPECT_TRUE(sentinels().isEmpty());
}

// An argument that starts with "-" and is none of the forms is refused with
// the forms on standard error and code 2, with a display and without, before
// the program module is loaded or any folder of the program's is made: a
// file "-rf.jpg" that exists is not opened either, and "./-rf.jpg" is. Qt's
// own options stay Qt's.
TEST_F(LumivaneProgram, AnOptionOfNoFormIsRefusedBeforeAnythingIsMade)
{
    const QString photos = root.filePath("photos");
    ASSERT_TRUE(QDir().mkpath(photos));
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(photos + "/-rf.jpg", "JPEG"));
    ASSERT_TRUE(picture.save(photos + "/b.jpg", "JPEG"));
    // What the program makes at a start: its data, state and cache folders.
    const QStringList made{root.filePath("data"), root.filePath("state"), root.filePath("cache")};
    QProcessEnvironment withoutDisplay = ChildProgram::environmentIn(root.path());
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        withoutDisplay.remove(QString::fromLatin1(name));
    const QProcessEnvironment withDisplay = ChildProgram::environmentIn(root.path());
    for (const QProcessEnvironment& env : {withDisplay, withoutDisplay}) {
        const bool display = env.contains("QT_QPA_PLATFORM");
        for (const QStringList& line : {QStringList{"--bogus"}, QStringList{"-rf.jpg"},
                                        QStringList{photos + "/b.jpg", "-x"}, QStringList{"-version"},
                                        QStringList{"--bulk=a-=-b-=-c-=-jpg"}, QStringList{"-no-ui", "-"}}) {
            SCOPED_TRACE((display ? "with a display: " : "without a display: ") + line.join(' ').toStdString());
            QProcessEnvironment traced = env;
            traced.insert("LD_DEBUG", "files");
            process.setProcessEnvironment(traced);
            process.setWorkingDirectory(photos);
            ASSERT_TRUE(runToEnd(line));
            EXPECT_EQ(process.exitCode(), 2);
            const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
            EXPECT_TRUE(errors.contains(QStringLiteral("lumivane: unknown option '%1' (a file whose name starts "
                                                       "with '-' is named as ./%1)\nUsage:")
                                            .arg(line.last())))
                << errors.toStdString();
            EXPECT_FALSE(errors.contains("File not found")) << errors.toStdString();
            EXPECT_FALSE(errors.contains("lumivane-program.so"));
            EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
            for (const QString& folder : made)
                EXPECT_FALSE(QFileInfo::exists(folder)) << folder.toStdString();
        }
    }

    // The file named as ./-rf.jpg opens in the window, beside Qt's options.
    process.setProcessEnvironment(withDisplay);
    enableLog();
    process.setWorkingDirectory(photos);
    process.start(program, {"-platform", "offscreen", "--style", "fusion", "./-rf.jpg"});
    ASSERT_TRUE(waitForLog("FilterWindow: opening 1 files of " + QDir(photos).canonicalPath()))
        << log().toStdString() << process.readAllStandardError().toStdString();
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_FALSE(process.readAllStandardError().contains("unknown option"));
}

// Idle OpenMP workers sleep at once unless the user chose otherwise: the
// runtime prints the policy and spin count it took (OMP_DISPLAY_ENV=verbose).
// A batch that cannot start loads the whole program and ends at once.
TEST_F(LumivaneProgram, IdleOpenMpWorkersSleepUnlessTheUserSetsTheirPolicy)
{
    const QString missing = root.filePath("missing");
    const QString batch = "-bulk=" + missing + "-=-" + missing + "-=-" + root.filePath("out") + "-=-jpg";
    const struct
    {
        const char* variable;
        const char* value;
        const char* taken;
    } cases[] = {
        { nullptr, nullptr, "GOMP_SPINCOUNT = '0'" },
        { "OMP_WAIT_POLICY", "active", "OMP_WAIT_POLICY = 'ACTIVE'" },
        { "GOMP_SPINCOUNT", "2500", "GOMP_SPINCOUNT = '2500'" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.taken);
        QProcessEnvironment env = ChildProgram::environmentIn(root.path());
        env.remove("OMP_WAIT_POLICY");
        env.remove("GOMP_SPINCOUNT");
        env.insert("OMP_DISPLAY_ENV", "verbose");
        if (c.variable)
            env.insert(c.variable, c.value);
        process.setProcessEnvironment(env);
        ASSERT_TRUE(runToEnd({batch}));
        EXPECT_EQ(process.exitCode(), 3);
        const QString shown = QString::fromLocal8Bit(process.readAllStandardError());
        EXPECT_TRUE(shown.contains(c.taken)) << shown.toStdString();
        // The runtime starts once.
        EXPECT_EQ(shown.count("OPENMP DISPLAY ENVIRONMENT BEGIN"), 1) << shown.toStdString();
    }
}

// The forms, the version and a refused line are answered without the
// libraries of a run: the dynamic loader names every object it loads
// (LD_DEBUG=files), and neither the program module nor the widgets, the
// catalog's SQLite, the image codecs or OpenMP are among them.
TEST_F(LumivaneProgram, TheFormsAndTheVersionLoadNoneOfARunsLibraries)
{
    QProcessEnvironment env = ChildProgram::environmentIn(root.path());
    env.insert("LD_DEBUG", "files");
    process.setProcessEnvironment(env);
    const struct
    {
        const char* argument;
        int exitCode;
    } cases[] = { { "--help", 0 }, { "--version", 0 }, { "-h", 0 }, { "-server:", 2 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        ASSERT_TRUE(runToEnd({c.argument}));
        EXPECT_EQ(process.exitCode(), c.exitCode);
        const QString loaded = QString::fromLocal8Bit(process.readAllStandardError());
        ASSERT_TRUE(loaded.contains("libQt5Core")) << loaded.toStdString();
        for (const char* library : {"lumivane-program.so", "libQt5Widgets", "libQt5Gui", "libsqlite3", "libjpeg",
                                    "libexiv2", "libgomp", "libOpenCL"})
            EXPECT_FALSE(loaded.contains(library)) << library;
    }
    // Anything else loads the whole program: a batch that cannot start ends
    // with its own code.
    const QString missing = root.filePath("missing");
    ASSERT_TRUE(runToEnd({"-bulk=" + missing + "-=-" + missing + "-=-" + root.filePath("out") + "-=-jpg"}));
    EXPECT_EQ(process.exitCode(), 3);
    EXPECT_TRUE(QString::fromLocal8Bit(process.readAllStandardError()).contains("lumivane-program.so"));
    EXPECT_TRUE(sentinels().isEmpty());
}

// The first scan of a fresh home ends, and the log says so, once every
// photograph of the folder is in the catalog with its content hash: the
// catalog is read the moment the log has the line.
TEST_F(LumivaneProgram, TheFirstScanEndsOnceEveryPhotographIsInTheCatalog)
{
    const QString folder = root.filePath("shoot");
    ASSERT_TRUE(QDir().mkpath(folder));
    // 400 different photographs: tiles of one picture.
    ASSERT_EQ(QProcess::execute("convert", {"-size", "640x480", "plasma:fractal", "-crop", "32x24", "+repage",
                                            "-quality", "85", folder + "/IMG_%03d.jpg"}),
              0);
    ASSERT_EQ(QDir(folder).entryList({"*.jpg"}, QDir::Files).size(), 400);
    enableLog();
    process.start(program, {folder});
    const QString ended = QStringLiteral("the first scan into the new catalog has ended");
    QDeadlineTimer deadline(120000);
    while (!log().contains(ended) && process.state() != QProcess::NotRunning && !deadline.hasExpired())
        QThread::msleep(5);
    ASSERT_TRUE(log().contains(ended)) << log().toStdString();
    int rows = -1;
    {
        QSqlDatabase catalog = QSqlDatabase::addDatabase("QSQLITE", "firstScanCatalog");
        catalog.setDatabaseName(ChildProgram::productDataFolder(root.path()) + "/db/lumivane.db");
        catalog.setConnectOptions("QSQLITE_OPEN_READONLY");
        ASSERT_TRUE(catalog.open());
        QSqlQuery count(catalog);
        ASSERT_TRUE(count.exec("SELECT COUNT(*) FROM MediaFiles WHERE Hash IS NOT NULL AND Hash != ''"));
        ASSERT_TRUE(count.next());
        rows = count.value(0).toInt();
    }
    QSqlDatabase::removeDatabase("firstScanCatalog");
    EXPECT_EQ(rows, 400);
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0);
}

// The version the build was configured with, and only it, in each place
// that names one: --version (no display needed), the log's banner and the
// menu entries (the About box and the package have tests of their own).
TEST_F(LumivaneProgram, EveryPlaceNamesTheOneVersionOfTheBuild)
{
    const QString version = QStringLiteral(LV_PROJECT_VERSION);
    QProcessEnvironment env = process.processEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    process.setProcessEnvironment(env);
    ASSERT_TRUE(runToEnd({"--version"}));
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(QString::fromLocal8Bit(process.readAllStandardOutput()), "Lumivane X7 " + version + "\n");
    EXPECT_TRUE(sentinels().isEmpty());

    process.setProcessEnvironment(ChildProgram::environmentIn(root.path()));
    enableLog();
    process.start(program, {"-no-ui"});
    ASSERT_TRUE(waitForLog("Starting run loop")) << log().toStdString();
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_TRUE(log().contains("] Build " + version + "\n")) << log().toStdString();

    for (const char* entry : {"lumivane", "lumivane-settings-router", "lumivane-uninstaller"}) {
        QFile file(QStringLiteral(LV_DESKTOP_ENTRY_DIR "/%1.desktop").arg(QLatin1String(entry)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
        EXPECT_EQ(lines.filter(QRegularExpression("Version")), QStringList{"X-Lumivane-Version=" + version}) << entry;
    }
}

// A home on a system without a syslog socket: the log goes to the XDG state
// folder, private to the user, and the start says where, on standard error
// and in the log's first line after the banner; the next start adds its
// session to the same file. Where the system has the socket, the start says
// that the system log has it.
TEST_F(LumivaneProgram, WithoutASyslogSocketTheLogGoesToTheStateFolderAndTheStartSaysWhere)
{
    QProcessEnvironment env = process.processEnvironment();
    env.remove("XDG_STATE_HOME");
    process.setProcessEnvironment(env);
    const QString state = root.filePath(".local/state/lumivane");
    const QString file = state + "/lumivane.log";
    const bool syslog = QFileInfo("/dev/log").exists();
    const auto stateLog = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        process.start(program, {"-no-ui"});
        if (syslog) {
            ASSERT_TRUE(process.waitForStarted());
            QThread::msleep(2000);
        } else {
            QDeadlineTimer deadline(60000);
            while (stateLog().count("Starting run loop") < run && !deadline.hasExpired())
                QThread::msleep(20);
            ASSERT_EQ(stateLog().count("Starting run loop"), run) << stateLog().toStdString();
        }
        process.terminate();
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0);
        const QString error = QString::fromLocal8Bit(process.readAllStandardError());
        if (syslog) {
            EXPECT_TRUE(error.startsWith("lumivane: log: the system log")) << error.toStdString();
            return;
        }
        EXPECT_TRUE(error.startsWith("lumivane: log: " + file + "\n")) << error.toStdString();
    }
    const QString text = stateLog();
    // Each session: the banner, then where the log is.
    EXPECT_EQ(text.count(QRegularExpression("Build [^\n]*\n[^\n]*\\] Log: " + QRegularExpression::escape(file) + "\n")),
              2)
        << text.toStdString();
    EXPECT_EQ(text.count("Shutting down"), 2);
    EXPECT_EQ(QFileInfo(file).permissions() & 0x7777, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    EXPECT_EQ(QFileInfo(state).permissions() & 0x7777,
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
    // The file log of the home stays off until the user makes it.
    EXPECT_FALSE(QFileInfo::exists(logPath()));
}

// A folder on the command line, as the desktop's menu entry hands it over
// (it offers itself for folders; its Exec line with the folder for %F): the
// window starts and bookmarks the folder; the next start, on the folder's
// address as a launcher's %U gives it, shows it, bookmarked once.
TEST_F(LumivaneProgram, AFolderOnTheCommandLineIsBookmarkedAndShownAgainOnTheNextStart)
{
    const QString folder = QDir(root.path()).canonicalPath() + "/my shoot";
    ASSERT_TRUE(QDir().mkpath(folder));
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(folder + "/one.jpg", "JPEG"));

    QFile entry(QStringLiteral(LV_DESKTOP_ENTRY_DIR "/lumivane.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString entryText = QString::fromUtf8(entry.readAll());
    const QStringList types = entryText.split('\n').filter(QRegularExpression("^MimeType=")).value(0).mid(9).split(';');
    EXPECT_TRUE(types.contains("inode/directory")) << entryText.toStdString();
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFileInfo(program).absolutePath().toLocal8Bit() + ":" + path);
    const QList<PlatformDetail::Command> commands =
        PlatformDetail::desktopEntryCommands(entryText, entry.fileName(), {folder});
    qputenv("PATH", path);
    ASSERT_EQ(commands.size(), 1);
    EXPECT_EQ(commands.first().arguments, QStringList{folder});

    enableLog();
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        if (run == 1)
            process.start(commands.first().program, commands.first().arguments);
        else
            process.start(program, {QUrl::fromLocalFile(folder).toString(QUrl::FullyEncoded)});
        ASSERT_TRUE(waitForLog("FilterWindow: opening the folder " + folder, run)) << log().toStdString();
        QDeadlineTimer deadline(30000);
        while (!ChildProgram::bookmarkedFolders(root.path()).contains(folder) && !deadline.hasExpired())
            QThread::msleep(50);
        EXPECT_EQ(ChildProgram::bookmarkedFolders(root.path()), QStringList{folder});
        process.terminate();
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0);
        EXPECT_FALSE(process.readAllStandardError().contains("File not found"));
    }
    EXPECT_EQ(ChildProgram::bookmarkedFolders(root.path()), QStringList{folder});
}

// A camera profile and its DCP in folder, as the import takes them.
void writeCameraProfile(const QString& folder, const QString& model)
{
    const QString unique = "Nikon " + model;
    ASSERT_TRUE(CameraProfileFiles::writeFile(
        folder + "/" + model + ".cameraProfile",
        CameraProfileFiles::profileXml({{"Nikon", model}}, unique, "Adobe Standard")));
    ASSERT_TRUE(CameraProfileFiles::writeFile(folder + "/DCP/" + model + ".dcp",
                                              CameraProfileFiles::dcpBytes(unique, "Adobe Standard")));
}

// The import ends with 1 when it imported profiles, 0 when it imported none
// (rejected ones included), and 3 only when its database cannot be written.
TEST_F(LumivaneProgram, ProfileImportEndsWithOneWhenProfilesWereImported)
{
    const QString profiles = root.filePath("profiles");
    const QString output = root.filePath("output");
    ASSERT_TRUE(QDir().mkpath(profiles) && QDir().mkpath(output));
    const QStringList args = {"--importCameraProfiles=" + profiles, "--dcpdir=" + profiles,
                              "--cameraProfileOutputDir=" + output};

    ASSERT_TRUE(runToEnd(args));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_TRUE(QFileInfo(output + "/CameraProfiles.db").size() > 0);
    EXPECT_TRUE(QFileInfo::exists(output + "/CameraProfiles.log"));

    // A profile without its DCP is rejected: nothing imported.
    ASSERT_TRUE(CameraProfileFiles::writeFile(
        profiles + "/d1.cameraProfile", CameraProfileFiles::profileXml({{"Nikon", "D1"}}, "Nikon D1", "Standard")));
    ASSERT_TRUE(runToEnd(args));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();

    writeCameraProfile(profiles, "D2");
    writeCameraProfile(profiles, "D3");
    ASSERT_TRUE(runToEnd(args));
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_TRUE(process.readAllStandardError().contains("2 profiles imported")) << log().toStdString();

    // A database that cannot be made is a failure, with its reason.
    const QStringList unwritable = {args[0], args[1], "--cameraProfileOutputDir=" + root.filePath("no/such/folder")};
    ASSERT_TRUE(runToEnd(unwritable));
    EXPECT_EQ(process.exitCode(), 3);
    EXPECT_TRUE(process.readAllStandardError().contains("Camera-profile import failed"));
}

// Without an output folder the machine-wide factory database is rebuilt, in
// the variable-data folder beside the installation prefix (var/lib/lumivane
// below a prefix of its own; /var/lib/lumivane for /usr), never among the
// prefix's data. The program is copied into a prefix of its own, so that the build's data
// stay as they are.
TEST_F(LumivaneProgram, ProfileImportWithoutAnOutputFolderRebuildsTheMachineWideDatabase)
{
    const QString prefix = root.filePath("prefix");
    const QString data = prefix + "/share/Lumivane Software/Lumivane X7";
    program = ChildProgram::installedIn(prefix);
    ASSERT_FALSE(program.isEmpty());

    const QString profiles = root.filePath("profiles");
    writeCameraProfile(profiles, "D2");
    ASSERT_TRUE(runToEnd({"--importCameraProfiles=" + profiles, "--dcpdir=" + profiles}));
    EXPECT_EQ(process.exitCode(), 1) << process.readAllStandardError().toStdString();
    const QString built = prefix + "/var/lib/lumivane";
    EXPECT_GT(QFileInfo(built + "/CameraProfiles.db").size(), 0);
    EXPECT_TRUE(QFileInfo::exists(built + "/CameraProfiles.log"));
    EXPECT_TRUE(QDir(data).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

// The lens import runs when no camera profile was imported; its files decide.
TEST_F(LumivaneProgram, LensImportDecidesTheCodeWhenNoCameraProfileWasImported)
{
    const QString lenses = root.filePath("lenses");
    const QString output = root.filePath("lens-output");
    ASSERT_TRUE(QDir().mkpath(lenses) && QDir().mkpath(output));
    const QString profiles = root.filePath("no-camera-profiles");
    ASSERT_TRUE(QDir().mkpath(profiles));
    const QStringList args = {"--importCameraProfiles=" + profiles, "--dcpdir=" + profiles, "--lensdir=" + lenses,
                              "--cameraProfileOutputDir=" + output};

    // Only a broken file: nothing imported.
    QFile bad(lenses + "/bad.xml");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("<lensdatabase><lens><calibration><tca model=\"linear\" focal=\"nan\"/></calibration></lens>");
    bad.close();
    ASSERT_TRUE(runToEnd(args));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_TRUE(QFileInfo::exists(output + "/LensProfiles.log"));

    QFile good(lenses + "/good.xml");
    ASSERT_TRUE(good.open(QIODevice::WriteOnly));
    good.write("<lensdatabase><lens><maker>Example</maker><model>Example 35mm f/2</model></lens></lensdatabase>");
    good.close();
    ASSERT_TRUE(runToEnd(args));
    EXPECT_EQ(process.exitCode(), 1) << process.readAllStandardError().toStdString();
    EXPECT_GT(QFileInfo(output + "/LensProfiles.db").size(), 0);

    // Camera profiles imported: the lens folder is not read.
    writeCameraProfile(profiles, "D2");
    ASSERT_TRUE(QFile::remove(output + "/LensProfiles.log"));
    ASSERT_TRUE(runToEnd(args));
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_FALSE(QFileInfo::exists(output + "/LensProfiles.log"));
}

// "-launchmode:" with "plugin" alone is a server launch without a channel:
// it ends at once, saying what it lacks.
TEST_F(LumivaneProgram, ThePluginLaunchModeAloneEndsForWantOfAChannel)
{
    ASSERT_TRUE(runToEnd({"-launchmode:plugin"}));
    EXPECT_EQ(process.exitCode(), 3);
    EXPECT_TRUE(process.readAllStandardError().contains("The plug-in server launch has no channel"));
    EXPECT_TRUE(sentinels().isEmpty());
}

} // namespace

namespace {

// The ids of the items a catalog file holds, read as the test's own.
QStringList catalogItemIds(const QString& file)
{
    QStringList ids;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "catalogItemIds");
        db.setDatabaseName(file);
        db.setConnectOptions("QSQLITE_OPEN_READONLY");
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec("select Id from Edits"))
                while (query.next())
                    ids << query.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase("catalogItemIds");
    return ids;
}

} // namespace

// The disk cache holds only files of items the catalog holds: a start
// deletes the files an earlier run left for items the catalog no longer has
// (here one made up), and once the catalog's folder is removed and it is made
// anew, its items get new ids and the old items' files are deleted as well.
// Three runs of the program on one home.
TEST_F(LumivaneProgram, DiskCacheFilesOfItemsNoLongerInTheCatalogAreDeleted)
{
    enableLog();
    const QString folder = QDir(root.path()).canonicalPath() + "/shoot";
    ASSERT_TRUE(QDir().mkpath(folder));
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(folder + "/one.jpg", "JPEG"));
    const QString data = ChildProgram::productDataFolder(root.path());
    const QString cache = data + "/cache/";
    // A run that ends once the log holds each text as many times as given.
    const auto runUntil = [&](const QList<QPair<QString, int>>& texts) {
        process.start(program, {folder});
        bool seen = true;
        for (const auto& text : texts)
            seen = seen && waitForLog(text.first, text.second);
        process.terminate();
        return process.waitForFinished(60000) && seen;
    };
    const QString scanned = "FilterWindow: the first scan into the new catalog has ended";
    ASSERT_TRUE(runUntil({{scanned, 1}})) << log().toStdString();
    const QStringList items = catalogItemIds(data + "/db/lumivane.db");
    ASSERT_EQ(items.size(), 1) << log().toStdString();

    // What earlier runs left: a file of the catalog's item, two of one it
    // never had.
    const QString orphan = QUuid::createUuid().toString();
    const QDateTime earlier = QDateTime::currentDateTime().addDays(-1);
    for (const QString& name : {items.first() + " Thumb.dng", orphan + " Thumb.dng", orphan + " Preview.dng"}) {
        QFile file(cache + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("left by an earlier run");
        ASSERT_TRUE(file.flush() && file.setFileTime(earlier, QFileDevice::FileModificationTime));
    }
    ASSERT_TRUE(runUntil({{"Disk cache: removed 2 files of 1 items that no item owns any more", 1}}))
        << log().toStdString();
    EXPECT_TRUE(QFileInfo::exists(cache + items.first() + " Thumb.dng"));
    EXPECT_FALSE(QFileInfo::exists(cache + orphan + " Thumb.dng"));
    EXPECT_FALSE(QFileInfo::exists(cache + orphan + " Preview.dng"));

    ASSERT_TRUE(QDir(data + "/db").removeRecursively());
    // The cache takes a file for an orphan only when it was written before
    // the second its run started in: the files the last run wrote as it
    // quit must lie in an earlier second.
    QThread::msleep(1100);
    ASSERT_TRUE(runUntil({{"Disk cache: removed ", 2}, {scanned, 2}})) << log().toStdString();
    EXPECT_FALSE(QFileInfo::exists(cache + items.first() + " Thumb.dng"));
    const QStringList rebuilt = catalogItemIds(data + "/db/lumivane.db");
    ASSERT_EQ(rebuilt.size(), 1);
    EXPECT_NE(rebuilt, items);
    for (const QString& name : QDir(cache).entryList({"*.dng"}, QDir::Files))
        EXPECT_TRUE(name.startsWith(rebuilt.first() + " ")) << name.toStdString();
}
