// The amplon3 program as a user starts it: its exit codes, and under a real
// X server the whole road from opening a photograph to the enlarged file,
// pressed with real key events.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDirIterator>
#include <QStandardPaths>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSharedMemory>
#include <QPoint>
#include <QRect>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include "ParameterKeys.h"
#include "ParameterReaders.h"
#include "GeneralFilter.h"
#include "SettingsFile.h"
#include "StandaloneHostAdapter.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

#include "FileHandOver.h"
#include "HandOverProbe.h"
#include "OpenboxOnDisplay.h"
#include "ShellTestFiles.h"
#include "XvfbServer.h"

using namespace amplon::test;

namespace {

// The environment of a run with home as its home, on the given Qt platform
// (none: no display server and no platform at all, as on a console).
QProcessEnvironment ProgramEnvironment(QString const& home, QString const& platform, QString const& display = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.remove("XDG_CONFIG_HOME");
    env.remove("XDG_DATA_HOME");
    for (char const* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(name);
    if (!platform.isEmpty())
        env.insert("QT_QPA_PLATFORM", platform);
    if (!display.isEmpty())
        env.insert("DISPLAY", display);
    return env;
}

struct Outcome
{
    int status;
    QString errors;
    QString output;
    bool crashed = false;
};

// amplon3 run to its end in home (also its working folder), on Qt's
// offscreen platform or, with platform empty, with no display at all.
Outcome RunProgram(QStringList const& arguments, QString const& home, QString const& platform = "offscreen")
{
    QProcess program;
    program.setProcessEnvironment(ProgramEnvironment(home, platform));
    program.setWorkingDirectory(home);
    program.start(AMPLON3_PROGRAM, arguments);
    if (!program.waitForFinished(30000))
    {
        program.kill();
        program.waitForFinished();
        return {-100, "did not end", {}};
    }
    return {program.exitCode(), QString::fromLocal8Bit(program.readAllStandardError()),
            QString::fromLocal8Bit(program.readAllStandardOutput()), program.exitStatus() != QProcess::NormalExit};
}

// Starts amplon3 with arguments on the X server, its home at home; through
// wrapper (a program and its arguments before amplon3's path) when given.
::testing::AssertionResult StartUnder(XvfbServer& server, QProcess& program, QString const& home,
                                      QStringList const& arguments, QStringList const& wrapper = {})
{
    program.setProcessEnvironment(ProgramEnvironment(home, "xcb", QString::fromStdString(server.display())));
    if (wrapper.isEmpty())
        program.start(AMPLON3_PROGRAM, arguments);
    else
        program.start(wrapper.first(), wrapper.mid(1) + QStringList{AMPLON3_PROGRAM} + arguments);
    if (!program.waitForStarted())
        return ::testing::AssertionFailure() << "amplon3 did not start";
    return ::testing::AssertionSuccess();
}

// Waits for the program's window on the display and gives it the keyboard;
// tool is left set up for further xdotool commands there.
::testing::AssertionResult FocusProgramWindow(QProcess& tool, QProcess& program, std::string const& display)
{
    QProcessEnvironment toolEnv = QProcessEnvironment::systemEnvironment();
    toolEnv.insert("DISPLAY", QString::fromStdString(display));
    tool.setProcessEnvironment(toolEnv);
    tool.start("xdotool", {"search", "--sync", "--onlyvisible", "--name", "^Lumivane Software Amplon 3 \\| Amplon"});
    if (!tool.waitForFinished(30000))
        return ::testing::AssertionFailure() << "no window of amplon3 appeared";
    QString const window = QString::fromLatin1(tool.readAllStandardOutput()).split('\n').first().trimmed();
    if (window.isEmpty())
        return ::testing::AssertionFailure() << QString::fromLocal8Bit(program.readAllStandardError()).toStdString();
    // Let the window take its first paint before the keys come.
    QThread::msleep(500);
    tool.start("xdotool", {"windowfocus", "--sync", window});
    tool.waitForFinished(10000);
    return ::testing::AssertionSuccess();
}

// Starts amplon3 with arguments on the X server and gives its window the
// keyboard, tool set up for xdotool commands there.
::testing::AssertionResult OpenWindowUnder(XvfbServer& server, QProcess& program, QProcess& tool, QString const& home,
                                           QStringList const& arguments)
{
    ::testing::AssertionResult const started = StartUnder(server, program, home, arguments);
    if (!started)
        return started;
    return FocusProgramWindow(tool, program, server.display());
}

// Runs one xdotool command on the display and waits for it.
::testing::AssertionResult Xdo(QProcess& tool, QStringList const& arguments)
{
    tool.start("xdotool", arguments);
    if (!tool.waitForFinished(30000) || tool.exitCode() != 0)
        return ::testing::AssertionFailure() << "xdotool " << arguments.join(' ').toStdString() << " failed";
    return ::testing::AssertionSuccess();
}

// Waits for the program's end, which must be with 0; after says on what
// it should have ended.
void ExpectItEndsWithZero(QProcess& program, std::string const& after, int milliseconds = 60000)
{
    ASSERT_TRUE(program.waitForFinished(milliseconds)) << "amplon3 did not end" << after;
    EXPECT_EQ(program.exitCode(), 0) << QString::fromLocal8Bit(program.readAllStandardError()).toStdString();
}

// OK (Alt+O) in the program's window, and its end with 0.
void OkAndExpectItEndsWithZero(QProcess& tool, QProcess& program, int milliseconds = 60000)
{
    ASSERT_TRUE(Xdo(tool, {"key", "alt+o"}));
    ASSERT_NO_FATAL_FAILURE(ExpectItEndsWithZero(program, " after OK", milliseconds));
}

// Return every 20 ms from the first showing of the program's window until
// the run ends, as a user pressing it at once; the end must be with 0.
void ReturnFromTheFirstShowingUntilItEnds(XvfbServer& server, QProcess& program)
{
    QProcessEnvironment toolEnv = QProcessEnvironment::systemEnvironment();
    toolEnv.insert("DISPLAY", QString::fromStdString(server.display()));
    QProcess tool;
    tool.setProcessEnvironment(toolEnv);
    tool.start("xdotool", {"search", "--sync", "--onlyvisible", "--name", "^Lumivane Software Amplon 3 \\| Amplon",
                           "windowfocus", "%1"});
    ASSERT_TRUE(tool.waitForFinished(30000));
    for (int press = 0; press < 300 && !program.waitForFinished(10); ++press)
    {
        tool.start("xdotool", {"key", "--delay", "20", "Return", "Return", "Return", "Return", "Return"});
        tool.waitForFinished(10000);
    }
    ASSERT_TRUE(program.state() == QProcess::NotRunning || program.waitForFinished(60000)) << "amplon3 did not end";
    EXPECT_EQ(program.exitCode(), 0) << QString::fromLocal8Bit(program.readAllStandardError()).toStdString();
}

} // namespace

TEST(AmplonProgram, ExitCodes)
{
    QTemporaryDir home;
    QString const png = home.filePath("photo.png");
    RunTool("convert", {"-size", "4x4", "xc:red", png});
    RunTool("convert", {"-size", "4x4", "xc:red", png.chopped(3) + "jpg"});
    struct Case
    {
        QStringList arguments;
        int status;
        QString says;
    } const cases[] = {
        {{"-server:"}, 2, "usage: amplon3"},
        {{"-clientpid:12a"}, 2, "usage: amplon3"},
        {{home.filePath("missing.jpg")}, 2, "no such file or folder"},
        {{png}, 2, "wrong file format"},
        {{"-no-ui"}, 3, "nothing to do without a window"},
        {{"-s:" + home.filePath("none.r1o"), png.chopped(3) + "jpg"}, 2, "could not be read"},
        // Text of none of the forms is a path, which must exist, also when
        // it starts with "-"; a server's channel needs its peer's process.
        {{"--version"}, 2, "no such file or folder: --version"},
        {{"-bad.jpg"}, 1, "Unable to load '-bad.jpg'"},
        {{"-server:abc"}, 2, "-server: needs -clientpid:PID"},
        {{"-clientpid:42"}, 2, "-clientpid: needs -server:CHANNEL"},
        // An image named with -f: is taken as it stands: its load names it.
        {{"-f:" + home.filePath("missing.jpg")}, 1,
         "Unable to load '" + home.filePath("missing.jpg") + "': Please check the filename and permissions."},
        {{"-f:" + png}, 1, "Unable to load '" + png + "': Unsupported image format."},
        // Images that none of them can be read: the batch saved nothing.
        {{home.filePath("garbage.jpg")}, 1, "None of the images could be read"},
        {{home.filePath("cut.jpg")}, 1, "None of the images could be read"},
        {{home.filePath("garbage.jpg"), home.filePath("cut.jpg")}, 1, "None of the images could be read"},
    };
    for (char const* name : {"garbage.jpg", "-bad.jpg"})
    {
        QFile garbage(home.filePath(name));
        ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
        garbage.write("not a picture");
    }
    // A JPEG cut off in its first scan lines.
    RunTool("convert", {"-size", "640x480", "plasma:fractal", home.filePath("whole.jpg")});
    QFile whole(home.filePath("whole.jpg"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    QFile cut(home.filePath("cut.jpg"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(whole.read(whole.size() / 8));
    cut.close();
    for (auto const& c : cases)
    {
        Outcome const o = RunProgram(c.arguments, home.path());
        EXPECT_EQ(o.status, c.status) << c.arguments.join(' ').toStdString() << "\n" << o.errors.toStdString();
        EXPECT_TRUE(o.errors.contains(c.says)) << o.errors.toStdString();
        // Each message once: no second copy for the log.
        EXPECT_EQ(o.errors.count(c.says), 1) << o.errors.toStdString();
    }
    for (char const* help : {"--help", "-h"})
    {
        Outcome const o = RunProgram({help}, home.path());
        EXPECT_EQ(o.status, 0) << help << "\n" << o.errors.toStdString();
        for (char const* form : {"usage: amplon3 [-f:IMAGE]", "amplon3 -server:CHANNEL -clientpid:PID", "amplon3 --help"})
            EXPECT_TRUE(o.output.contains(form)) << help << " lacks " << form << ":\n" << o.output.toStdString();
        EXPECT_TRUE(o.errors.isEmpty()) << o.errors.toStdString();
    }
}

// With no display server and no Qt platform (a console, an ssh session),
// what needs no window still works and ends with its own code; what needs
// one (the dialog, the plug-in's server) says so and ends with 2. Nothing
// aborts.
TEST(AmplonProgram, WithoutADisplayOnlyAWindowIsRefused)
{
    QTemporaryDir home;
    QString const photo = home.filePath("photo.jpg");
    RunTool("convert", {"-size", "8x8", "xc:red", photo});
    struct Case
    {
        QStringList arguments;
        int status;
        char const* says;
    } const cases[] = {
        {{"-no-ui"}, 3, "nothing to do without a window"},
        {{"-no-ui", photo}, 3, "nothing to do without a window"},
        {{"--help"}, 0, ""},
        {{"-x"}, 2, "no such file or folder: -x"},
        {{home.filePath("missing.jpg")}, 2, "no such file or folder"},
        {{}, 2, "no display"},
        {{photo}, 2, "xvfb-run -a amplon3"},
        {{"-server:abc", "-clientpid:" + QString::number(QCoreApplication::applicationPid())}, 2, "no display"},
    };
    for (auto const& c : cases)
    {
        Outcome const o = RunProgram(c.arguments, home.path(), QString());
        std::string const what = c.arguments.join(' ').toStdString();
        EXPECT_FALSE(o.crashed) << what << "\n" << o.errors.toStdString();
        EXPECT_EQ(o.status, c.status) << what << "\n" << o.errors.toStdString();
        EXPECT_TRUE(o.errors.contains(c.says)) << what << "\n" << o.errors.toStdString();
    }
}

// A user opens a photograph, types twice its size into the width and the
// height (in the Crop && Resize mode a run starts in, the sides are free),
// presses OK (Alt+O) and finds the enlarged file beside it; the program then
// ends. Keys go through the X server (XTEST).
TEST(AmplonProgram, OpenEnlargeTwiceAndSaveUnderARealXServer)
{
    XvfbServer server({{1024, 768}});
    LV_REQUIRE_XVFB(server);
    QTemporaryDir home;
    QString const photo = home.filePath("photo.jpg");
    RunTool("convert", {"-size", "320x240", "plasma:", photo});
    QProcess program, tool;
    ASSERT_TRUE(OpenWindowUnder(server, program, tool, home.path(), {photo}));
    // One photograph: no image list, the width (in pixels) has the keys;
    // Tab reaches the height.
    for (QStringList const& keys : {QStringList{"key", "ctrl+a"}, QStringList{"type", "640"},
                                    QStringList{"key", "Tab", "ctrl+a"}, QStringList{"type", "480"},
                                    QStringList{"key", "Tab", "alt+o"}})
    {
        tool.start("xdotool", keys);
        ASSERT_TRUE(tool.waitForFinished(10000));
    }

    ASSERT_NO_FATAL_FAILURE(ExpectItEndsWithZero(program, " after OK"));
    EXPECT_EQ(ToolTag(home.filePath("photo_enlarged.jpg"), "-ImageSize"), QStringLiteral("640 480"));
}

namespace {

// Waits up to 30 s for done (it is looked at every 50 ms).
bool WaitUntil(std::function<bool()> const& done)
{
    for (int i = 0; i < 600; ++i)
    {
        if (done())
            return true;
        QThread::msleep(50);
    }
    return done();
}

// The segment through which later starts in home hand their images to the
// window open there, once it exists.
bool AttachHandOver(QSharedMemory& segment, QString const& home)
{
    segment.setKey(amplon::FileHandOver::key(home));
    return WaitUntil([&] { return segment.attach(); }) && segment.size() >= kHandOverSize;
}

} // namespace

// A photograph opened while the program's window is up (a second start of
// the user's, in the same home): that start hands it over and ends with 0,
// the window takes it within a second, and OK (Alt+O) enlarges both.
TEST(AmplonProgram, ALaterStartHandsItsPhotographToTheOpenWindowUnderARealXServer)
{
    XvfbServer server({{1024, 768}});
    LV_REQUIRE_XVFB(server);
    QTemporaryDir home;
    QString const first = home.filePath("first.jpg"), second = home.filePath("second.jpg");
    RunTool("convert", {"-size", "320x240", "plasma:", first});
    RunTool("convert", {"-size", "240x320", "gradient:red-blue", second});
    QProcess window, tool;
    ASSERT_TRUE(OpenWindowUnder(server, window, tool, home.path(), {first}));
    QSharedMemory segment;
    ASSERT_TRUE(AttachHandOver(segment, home.path()));
    EXPECT_EQ(SegmentOwner(segment), static_cast<quint32>(window.processId()));

    // Named from its own folder: the window gets the whole path.
    QProcess later;
    later.setWorkingDirectory(home.path());
    ASSERT_TRUE(StartUnder(server, later, home.path(), {"second.jpg"}));
    ASSERT_TRUE(later.waitForFinished(30000));
    EXPECT_EQ(later.exitCode(), 0) << QString::fromLocal8Bit(later.readAllStandardError()).toStdString();
    EXPECT_TRUE(later.readAllStandardOutput().contains("the images went to the Amplon 3 window already open"));
    EXPECT_TRUE(WaitUntil([&] { return SegmentCount(segment) == 0; }));
    EXPECT_EQ(window.state(), QProcess::Running);

    ASSERT_TRUE(FocusProgramWindow(tool, window, server.display()));
    ASSERT_NO_FATAL_FAILURE(OkAndExpectItEndsWithZero(tool, window));
    EXPECT_TRUE(QFile::exists(home.filePath("first_enlarged.jpg")));
    EXPECT_TRUE(QFile::exists(home.filePath("second_enlarged.jpg")));
    // The window gave the segment up as it closed: a start now opens its own.
    EXPECT_EQ(SegmentOwner(segment), 0u);
}

// The window's segment outlives a run that was killed: the next start does
// not hand its photograph to it but opens its own window, which takes the
// segment over. A damaged list in the segment is dropped and the window
// goes on taking images.
TEST(AmplonProgram, AStartAfterAKilledWindowOpensItsOwnAndADamagedListIsDropped)
{
    QTemporaryDir home;
    for (char const* name : {"a.jpg", "b.jpg", "c.jpg"})
        RunTool("convert", {"-size", "16x16", "xc:red", home.filePath(name)});
    auto start = [&home](QProcess& program, QString const& photo) {
        program.setProcessEnvironment(ProgramEnvironment(home.path(), "offscreen"));
        program.setWorkingDirectory(home.path());
        program.start(AMPLON3_PROGRAM, {home.filePath(photo)});
        return program.waitForStarted();
    };
    QProcess killed;
    ASSERT_TRUE(start(killed, "a.jpg"));
    QSharedMemory segment;
    ASSERT_TRUE(AttachHandOver(segment, home.path()));
    ASSERT_TRUE(WaitUntil([&] { return SegmentOwner(segment) == static_cast<quint32>(killed.processId()); }));
    killed.kill();
    killed.waitForFinished();

    QProcess window;
    ASSERT_TRUE(start(window, "b.jpg"));
    ASSERT_TRUE(WaitUntil([&] { return SegmentOwner(segment) == static_cast<quint32>(window.processId()); }))
        << QString::fromLocal8Bit(window.readAllStandardError()).toStdString();

    // A count of 4000 million paths.
    WriteIntoSegment(segment, QByteArray("\xee\x6b\x28\x00", 4));
    EXPECT_TRUE(WaitUntil([&] { return SegmentCount(segment) == 0; }));
    QProcess later;
    ASSERT_TRUE(start(later, "c.jpg"));
    ASSERT_TRUE(later.waitForFinished(30000));
    EXPECT_EQ(later.exitCode(), 0) << QString::fromLocal8Bit(later.readAllStandardError()).toStdString();
    EXPECT_TRUE(later.readAllStandardOutput().contains("the images went to the Amplon 3 window already open"));
    EXPECT_TRUE(WaitUntil([&] { return SegmentCount(segment) == 0; }));
    EXPECT_EQ(window.state(), QProcess::Running)
        << QString::fromLocal8Bit(window.readAllStandardError()).toStdString();
    window.kill();
    window.waitForFinished();
}

namespace {

// The peak resident memory (VmHWM) of a process, looked at every 20 ms on
// a thread of its own while it runs: the last look before its end holds
// its peak.
class PeakMemoryWatch
{
public:
    explicit PeakMemoryWatch(qint64 pid)
        : thread([this, pid] {
              QString const status = QStringLiteral("/proc/%1/status").arg(pid);
              while (!stop)
              {
                  QFile file(status);
                  if (!file.open(QIODevice::ReadOnly))
                      return;
                  for (QByteArray const& line : file.readAll().split('\n'))
                      if (line.startsWith("VmHWM:"))
                          peak = std::max<qint64>(peak, line.mid(6).trimmed().split(' ').first().toLongLong());
                  QThread::msleep(20);
              }
          })
    {
    }
    ~PeakMemoryWatch()
    {
        stop = true;
        thread.join();
    }
    double PeakMB() const { return double(peak.load()) / 1024.0; }

private:
    std::atomic<bool> stop{false};
    std::atomic<qint64> peak{0};
    std::thread thread;
};

// amplon3 with arguments (through wrapper, when given) under the X server:
// OK (Alt+O), then the batch's report is waited for and closed (Return).
// The program's end, or a status of -100 when a step did not come; its
// peak memory into peakMB when asked.
Outcome OkThroughTheReport(XvfbServer& server, QString const& home, QStringList const& arguments,
                           QStringList const& wrapper = {}, double* peakMB = nullptr)
{
    QProcess program;
    if (!StartUnder(server, program, home, arguments, wrapper))
        return {-100, "did not start", {}};
    std::unique_ptr<PeakMemoryWatch> watch;
    if (peakMB)
        watch = std::make_unique<PeakMemoryWatch>(program.processId());
    QProcess tool;
    if (!FocusProgramWindow(tool, program, server.display()))
        return {-100, "no window: " + QString::fromLocal8Bit(program.readAllStandardError()), {}};
    tool.start("xdotool", {"key", "alt+o"});
    tool.waitForFinished(10000);
    tool.start("xdotool", {"search", "--sync", "--onlyvisible", "--name", "^Amplon$", "windowfocus", "--sync"});
    if (!tool.waitForFinished(60000))
        return {-100, "no report appeared", {}};
    QThread::msleep(300);
    tool.start("xdotool", {"key", "Return"});
    tool.waitForFinished(10000);
    if (!program.waitForFinished(60000))
    {
        program.kill();
        program.waitForFinished();
        return {-100, "did not end after the report", {}};
    }
    if (peakMB)
    {
        *peakMB = watch->PeakMB();
        watch.reset();
    }
    return {program.exitCode(), QString::fromLocal8Bit(program.readAllStandardError()), {}};
}

} // namespace

// OK where the photograph's folder takes no file: the cause is named before
// anything is read or rendered, with the file that would have been written,
// nothing is written, and the program ends with 1 after its report. The user has no write permission there: nobody,
// through setpriv, when the tests run as root (root writes anywhere), or
// the tests' own user on a folder of mode 0555.
TEST(AmplonProgram, AFolderWithoutWritePermissionIsNamedAndTheRunEndsWithOne)
{
    XvfbServer server({{1024, 768}});
    LV_REQUIRE_XVFB(server);
    QTemporaryDir home;
    QString const folder = home.filePath("photos");
    ASSERT_TRUE(QDir().mkpath(folder));
    QString const photo = folder + "/photo.jpg";
    RunTool("convert", {"-size", "320x240", "plasma:", photo});
    QStringList wrapper;
    if (::geteuid() == 0)
    {
        QString const setpriv = QStandardPaths::findExecutable("setpriv");
        if (setpriv.isEmpty())
            GTEST_SKIP() << "setpriv is missing: no user without write permission to run as";
        wrapper = QStringList{setpriv, "--reuid=65534", "--regid=65534", "--clear-groups"};
        // Its home is its own; the photographs' folder stays root's.
        ASSERT_EQ(::chmod(QFile::encodeName(home.path()).constData(), 0777), 0);
    }
    else
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    Outcome const o = OkThroughTheReport(server, home.path(), {photo}, wrapper);
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    EXPECT_EQ(o.status, 1) << o.errors.toStdString();
    EXPECT_TRUE(o.errors.contains("Unable to save '" + folder + "/photo_enlarged.jpg': You have no permission to "
                                  "write in the folder '" + folder + "'."))
        << o.errors.toStdString();
    EXPECT_TRUE(o.errors.contains("no enlargement was saved")) << o.errors.toStdString();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"photo.jpg"});
}

// OK on a full disk (a small tmpfs of a mount namespace of its own, filled
// before the program starts; root only): the report says the disk is full,
// nothing is written, and the program ends with 1.
TEST(AmplonProgram, AFullDiskIsNamedAndTheRunEndsWithOne)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a disk of its own (mount) needs root";
    XvfbServer server({{1024, 768}});
    LV_REQUIRE_XVFB(server);
    QTemporaryDir home;
    QString const source = home.filePath("source.jpg");
    RunTool("convert", {"-size", "320x240", "plasma:", source});
    QString const disk = home.filePath("disk");
    ASSERT_TRUE(QDir().mkpath(disk));
    QString const script = "mount -t tmpfs -o size=512k tmpfs \"$1\" && cp \"$2\" \"$1\"/photo.jpg && "
                           "{ dd if=/dev/zero of=\"$1\"/fill bs=4k 2>/dev/null; true; } && shift 2 && exec \"$@\"";
    QStringList const wrapper{"unshare", "-m", "sh", "-c", script, "sh", disk, source};
    Outcome const o = OkThroughTheReport(server, home.path(), {disk + "/photo.jpg"}, wrapper);
    if (o.status == -100 && o.errors.startsWith("no window: ") && o.errors.contains("mount"))
        GTEST_SKIP() << "no tmpfs could be mounted: " << o.errors.toStdString();
    EXPECT_EQ(o.status, 1) << o.errors.toStdString();
    EXPECT_TRUE(o.errors.contains("Unable to save '" + disk + "/photo_enlarged.jpg': The disk holding the folder '" +
                                  disk + "' is full."))
        << o.errors.toStdString();
    // The namespace's disk went with the program: the folder outside is empty.
    EXPECT_TRUE(QDir(disk).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// OK under a file-size limit ("ulimit -f" in the shell that starts it, a
// real RLIMIT_FSIZE) that the small photograph's enlargement fits and the
// large one's does not, a JPEG and an 8-bit TIFF: the large one is named in
// the report with why and the folder it was to be written in, its
// temporary is gone, the small one is saved and the program ends as a run
// with a failure does (0 after its report), not by SIGXFSZ.
TEST(AmplonProgram, AFileSizeLimitFailsTheLargeOutputAndTheRunGoesOn)
{
    XvfbServer server({{1024, 768}});
    LV_REQUIRE_XVFB(server);
    QTemporaryDir home;
    QStringList const wrapper{"sh", "-c", "ulimit -f 512 && exec \"$@\"", "sh"};
    for (char const* suffix : {"jpg", "tif"})
    {
        SCOPED_TRACE(suffix);
        QString const folder = home.filePath(QStringLiteral("photos-%1").arg(suffix));
        ASSERT_TRUE(QDir().mkpath(folder));
        QString const large = folder + "/large." + suffix, small = folder + "/small." + suffix;
        RunTool("convert", {"-size", "1200x900", "plasma:", "+noise", "Random", "-quality", "95", "-depth", "8", large});
        RunTool("convert", {"-size", "120x90", "plasma:", "-depth", "8", small});
        ASSERT_GT(QFileInfo(large).size(), 600 * 1024);
        Outcome const o = OkThroughTheReport(server, home.path(), {large, small}, wrapper);
        EXPECT_FALSE(o.crashed);
        EXPECT_EQ(o.status, 0) << o.errors.toStdString();
        EXPECT_TRUE(o.errors.contains("Unable to save '" + folder + "/large_enlarged." + suffix +
                                      "': The file would be larger than the file-size limit (ulimit -f) or the file "
                                      "system of the folder '" + folder + "' allows."))
            << o.errors.toStdString();
        EXPECT_FALSE(o.errors.contains("/proc/self")) << o.errors.toStdString();
        EXPECT_TRUE(QFileInfo(folder + "/small_enlarged." + suffix).size() > 0) << o.errors.toStdString();
        EXPECT_EQ(QDir(folder).entryList({"large*", ".large*"}, QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("large.") + suffix});
    }
}

namespace {

// A settings file "Big" of the given percentage, written by hand in the
// settings format.
bool WritePercentSetting(QString const& path, int percent)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<setting set=\"Amplon 3\" filter=\"Amplon\" bfxml_version=\"1\">\n"
                              "<languages><lang locale=\"en_US\" name=\"Big\" category=\"\" desc=\"\"/></languages>\n"
                              "<parameters><param keyid=\"%1\">1</param><param keyid=\"%2\">%4</param>"
                              "<param keyid=\"%3\">%4</param></parameters></setting>\n")
                   .arg(amplon::keys::ResizeUnit)
                   .arg(amplon::keys::WidthPercentage)
                   .arg(amplon::keys::HeightPercentage)
                   .arg(percent)
                   .toUtf8());
    return file.flush();
}

// amplon3 started on files with a settings file "Big" of the given
// percentage, OK pressed (Alt+O) through the X server: true once the
// program has ended with 0.
::testing::AssertionResult RunWithSettingAndOk(XvfbServer& server, QString const& home, int percent,
                                               QStringList const& files)
{
    QString const setting = home + QStringLiteral("/big.r1o");
    if (!WritePercentSetting(setting, percent))
        return ::testing::AssertionFailure() << "the settings file could not be written";
    QProcess program, tool;
    if (::testing::AssertionResult const open =
            OpenWindowUnder(server, program, tool, home, QStringList{"-s:" + setting} + files);
        !open)
        return open;
    if (::testing::AssertionResult const ok = Xdo(tool, {"key", "alt+o"}); !ok)
        return ok;
    if (!program.waitForFinished(60000))
        return ::testing::AssertionFailure() << "amplon3 did not end after OK";
    if (program.exitCode() != 0)
        return ::testing::AssertionFailure() << "exit code " << program.exitCode() << ": "
                                             << QString::fromLocal8Bit(program.readAllStandardError()).toStdString();
    return ::testing::AssertionSuccess();
}

} // namespace

// Two photographs and a settings file of 150 % named on the command line:
// OK (Alt+O) gives both, each half as large again. The file is written by
// hand in the settings format.
TEST(AmplonProgram, TwoPhotosAndASettingsFileUnderARealXServer)
{
    XvfbServer server({{1280, 800}});
    LV_REQUIRE_XVFB(server);
    QTemporaryDir home;
    QString const first = home.filePath("first.jpg"), second = home.filePath("second.jpg");
    RunTool("convert", {"-size", "300x200", "plasma:", first});
    RunTool("convert", {"-size", "240x320", "gradient:red-blue", second});
    ASSERT_TRUE(RunWithSettingAndOk(server, home.path(), 150, {first, second}));
    EXPECT_EQ(ToolTag(home.filePath("first_enlarged.jpg"), "-ImageSize"), QStringLiteral("450 300"));
    EXPECT_EQ(ToolTag(home.filePath("second_enlarged.jpg"), "-ImageSize"), QStringLiteral("360 480"));
}

// A 16-bit grey TIFF beside an 8-bit RGB one, made by ImageMagick, and a
// settings file of 200 % on the command line: OK (Alt+O) gives the RGB one
// twice as large; the grey one is named in the batch's report as not read
// ("Unsupported image format."), gets no file and stays as it was. The
// report's OK (Return) ends the program with 0.
TEST(AmplonProgram, AGreyTiffBesideAnRgbOneIsRefusedUnderARealXServer)
{
    XvfbServer server({{1280, 800}});
    LV_REQUIRE_XVFB(server);
    QTemporaryDir home;
    QString const rgb = home.filePath("rgb.tif"), grey = home.filePath("grey.tif");
    RunTool("convert", {"-size", "240x320", "gradient:red-blue", "-depth", "8", rgb});
    RunTool("convert", {"-size", "300x200", "gradient:white-black", "-colorspace", "Gray", "-depth", "16", grey});
    QByteArray const greyBytes = FileBytes(grey);
    QString const setting = home.filePath("big.r1o");
    ASSERT_TRUE(WritePercentSetting(setting, 200));
    Outcome const o = OkThroughTheReport(server, home.path(), {"-s:" + setting, rgb, grey});
    QString const& errors = o.errors;
    EXPECT_EQ(o.status, 0) << errors.toStdString();
    EXPECT_TRUE(errors.contains("Unable to load '" + grey + "': Unsupported image format.")) << errors.toStdString();
    EXPECT_EQ(QString::fromUtf8(RunTool("identify", {"-format", "%w %h %z %[colorspace]", home.filePath("rgb_enlarged.tif")})),
              QStringLiteral("480 640 8 sRGB"));
    EXPECT_FALSE(QFile::exists(home.filePath("grey_enlarged.tif")));
    EXPECT_EQ(FileBytes(grey), greyBytes);
}

namespace {

// The "last used" setting of the runs in home, as the program reads it (by the
// filter's registered types); empty when there is none.
amplon::FilterParameters LastUsed(QString const& home)
{
    QString text;
    for (QDirIterator it(home + "/.config", {"*.conf"}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
         it.hasNext();)
    {
        QSettings ini(it.next(), QSettings::IniFormat);
        if (ini.contains("FilterDialog/Amplon/last used"))
            text = ini.value("FilterDialog/Amplon/last used").toString();
    }
    amplon::StandaloneHostAdapter adapter;
    std::unique_ptr<amplon::GeneralFilter> general(amplon::createGeneralFilter(&adapter));
    amplon::FilterParameters used;
    general->parametersFromSettingsText(used, text);
    return used;
}

} // namespace

// A user opens a photograph, types three times its pixels, picks matte inkjet sharpening and saves
// that as "Big prints", then leaves. Started again, the program lists the
// setting; picked from the list with the keyboard it brings back its size
// and its sharpening, and OK writes the photograph three times as large.
TEST(AmplonProgram, ASavedSettingComesBackAfterARestartAndRendersItsSize)
{
    XvfbServer server({{1280, 800}});
    LV_REQUIRE_XVFB(server);
    QTemporaryDir home;
    QString const photo = home.filePath("photo.jpg");
    RunTool("convert", {"-size", "320x240", "plasma:", photo});
    {
        QProcess program, tool;
        ASSERT_TRUE(OpenWindowUnder(server, program, tool, home.path(), {photo}));
        // The width (pixels) has the keys, Tab reaches the height; the
        // device type is Alt+D.
        ASSERT_TRUE(Xdo(tool, {"key", "ctrl+a"}));
        ASSERT_TRUE(Xdo(tool, {"type", "960"}));
        ASSERT_TRUE(Xdo(tool, {"key", "Tab", "ctrl+a"}));
        ASSERT_TRUE(Xdo(tool, {"type", "720"}));
        ASSERT_TRUE(Xdo(tool, {"key", "Tab", "alt+d"}));
        // The first type starting so is "Inkjet Matte Paper" (a space would open the list).
        ASSERT_TRUE(Xdo(tool, {"type", "Inkjet"}));
        QThread::msleep(300);
        ASSERT_TRUE(Xdo(tool, {"key", "ctrl+s"}));
        ASSERT_TRUE(Xdo(tool, {"search", "--sync", "--onlyvisible", "--name", "^Settings Properties$", "windowfocus",
                               "--sync"}));
        QThread::msleep(300);
        ASSERT_TRUE(Xdo(tool, {"key", "ctrl+a"}));
        ASSERT_TRUE(Xdo(tool, {"type", "Big prints"}));
        ASSERT_TRUE(Xdo(tool, {"key", "Return"}));
        // Back in the window once the dialog has gone, then leave.
        QThread::msleep(500);
        ASSERT_TRUE(Xdo(tool, {"search", "--sync", "--onlyvisible", "--name", "^Lumivane Software Amplon 3 \\| Amplon",
                               "windowfocus", "--sync"}));
        ASSERT_TRUE(Xdo(tool, {"key", "ctrl+q"}));
        ASSERT_TRUE(program.waitForFinished(30000)) << "amplon3 did not end on Ctrl+Q";
        EXPECT_FALSE(QFile::exists(home.filePath("photo_enlarged.jpg")));
    }
    QStringList saved;
    for (QDirIterator it(home.path(), {"*.r1o"}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
        saved.append(it.next());
    ASSERT_EQ(saved.size(), 1) << saved.join(' ').toStdString();
    EXPECT_TRUE(saved.first().endsWith("/Big prints.r1o")) << saved.first().toStdString();
    EXPECT_TRUE(saved.first().startsWith(home.filePath(".local/share/"))) << saved.first().toStdString();

    {
        QProcess program, tool;
        ASSERT_TRUE(OpenWindowUnder(server, program, tool, home.path(), {photo}));
        // A click on the user's list's one setting (Return is the window's
        // OK) picks it, and the title names it.
        ASSERT_TRUE(Xdo(tool, {"search", "--onlyvisible", "--name", "^Lumivane Software Amplon 3", "mousemove",
                               "--window", "%1", "120", "243", "click", "1"}));
        EXPECT_TRUE(Xdo(tool, {"search", "--sync", "--onlyvisible", "--name", "Big prints$"}));
        ASSERT_NO_FATAL_FAILURE(OkAndExpectItEndsWithZero(tool, program));
    }
    EXPECT_EQ(ToolTag(home.filePath("photo_enlarged.jpg"), "-ImageSize"), QStringLiteral("960 720"));
    // What the OK run used, as the program keeps it for the next run.
    amplon::FilterParameters used = LastUsed(home.path());
    ASSERT_TRUE(amplon::SettingsFile::resolveSettingTexts(used));
    EXPECT_EQ(amplon::parameterAsInt(used, amplon::keys::OutputSharpeningMethod), 2);
    EXPECT_DOUBLE_EQ(amplon::parameterAsDouble(used, amplon::keys::WidthPercentage), 300.0);
    EXPECT_EQ(used.value(amplon::keys::SettingName).toString(), QStringLiteral("Big prints"));
}

// A run whose setting was changed (a size typed) ends with OK; the next
// run starts again at the photograph's own size, "Original Size", a setting
// nobody has changed yet: its title says so, without "(modified)".
TEST(AmplonProgram, TheNextRunAfterAChangedSettingStartsUnmodified)
{
    XvfbServer server({{1280, 800}});
    LV_REQUIRE_XVFB(server);
    QTemporaryDir home;
    QString const photo = home.filePath("photo.jpg");
    RunTool("convert", {"-size", "320x240", "plasma:", photo});
    QString titles;
    for (int run = 0; run < 2; ++run)
    {
        QProcess program, tool;
        ASSERT_TRUE(OpenWindowUnder(server, program, tool, home.path(), {photo}));
        QThread::msleep(500);
        ASSERT_TRUE(Xdo(tool, {"search", "--onlyvisible", "--name", "^Lumivane Software Amplon 3 \\| Amplon",
                               "getwindowname", "%1"}));
        titles += QString::fromUtf8(tool.readAllStandardOutput());
        if (run == 0)
        {
            ASSERT_TRUE(Xdo(tool, {"key", "ctrl+a"}));
            ASSERT_TRUE(Xdo(tool, {"type", "640"}));
            ASSERT_TRUE(Xdo(tool, {"key", "Tab"}));
            QThread::msleep(300);
            ASSERT_TRUE(Xdo(tool, {"search", "--onlyvisible", "--name", "^Lumivane Software Amplon 3 \\| Amplon",
                                   "getwindowname", "%1"}));
            titles += QString::fromUtf8(tool.readAllStandardOutput());
        }
        ASSERT_TRUE(Xdo(tool, {"key", run == 0 ? "alt+o" : "ctrl+q"}));
        ASSERT_NO_FATAL_FAILURE(ExpectItEndsWithZero(program, ""));
    }
    EXPECT_EQ(titles.toStdString(), "Lumivane Software Amplon 3 | Amplon | Original Size\n"
                                    "Lumivane Software Amplon 3 | Amplon | Original Size (modified)\n"
                                    "Lumivane Software Amplon 3 | Amplon | Original Size\n");
    EXPECT_TRUE(QFile::exists(home.filePath("photo_enlarged.jpg")));
}

namespace {

// The top-left corner of the program's window as the X server has it.
QPoint WindowPosition(QProcess& tool)
{
    tool.start("xdotool", {"search", "--onlyvisible", "--name", "^Lumivane Software Amplon 3", "getwindowgeometry"});
    tool.waitForFinished(10000);
    QString const out = QString::fromLatin1(tool.readAllStandardOutput());
    int const at = out.indexOf("Position: ");
    if (at < 0)
        return QPoint(-1, -1);
    QStringList const xy = out.mid(at + 10).section(' ', 0, 0).split(',');
    return xy.size() == 2 ? QPoint(xy[0].toInt(), xy[1].toInt()) : QPoint(-1, -1);
}

// Starts amplon3 on photo, moves its window to to (when given) and
// cancels with Ctrl+Q; answers where the window first stood.
QPoint OpenMoveAndCancel(XvfbServer& server, QString const& home, QString const& photo, QPoint to = QPoint(-1, -1))
{
    QProcess program, tool;
    if (!OpenWindowUnder(server, program, tool, home, {photo}))
        return QPoint(-2, -2);
    QPoint const first = WindowPosition(tool);
    if (to.x() >= 0)
    {
        tool.start("xdotool", {"search", "--onlyvisible", "--name", "^Lumivane Software Amplon 3", "windowmove", "--sync",
                               QString::number(to.x()), QString::number(to.y())});
        tool.waitForFinished(10000);
        QThread::msleep(300);
    }
    tool.start("xdotool", {"key", "ctrl+q"});
    tool.waitForFinished(10000);
    if (!program.waitForFinished(30000))
    {
        program.kill();
        program.waitForFinished();
    }
    return first;
}

} // namespace

// Left on the second of two screens, the window comes back there; opened
// where that screen is gone, it stands at its default place instead.
TEST(AmplonProgram, WindowPlaceKeptOnlyWhileItsScreensAreThere)
{
    QTemporaryDir home;
    QString const photo = home.filePath("photo.jpg");
    RunTool("convert", {"-size", "300x200", "plasma:", photo});
    {
        XvfbServer two({{1280, 900}, {1280, 900}});
        LV_REQUIRE_XVFB(two);
        EXPECT_EQ(OpenMoveAndCancel(two, home.path(), photo, QPoint(1330, 40)), QPoint(100, 100));
        QPoint const back = OpenMoveAndCancel(two, home.path(), photo);
        EXPECT_GE(back.x(), 1280);
        EXPECT_LT(back.x(), 1400);
    }
    XvfbServer one({{1280, 900}});
    LV_REQUIRE_XVFB(one);
    EXPECT_EQ(OpenMoveAndCancel(one, home.path(), photo), QPoint(100, 100));
}

namespace {

// Places in the window of a first run (800 x 600 at the screen's 100, 100,
// no window manager), relative to the window: the width field, the size's
// unit list and the Document Size box.
QStringList const kWidthField{"614", "103"};
QStringList const kUnitList{"720", "120"};
QStringList const kDocumentSizeBox{"642", "59"};

// Clicks at a place of the program's window.
::testing::AssertionResult ClickAt(QProcess& tool, QStringList const& place)
{
    return Xdo(tool, QStringList{"search", "--onlyvisible", "--name", "^Lumivane Software Amplon 3", "mousemove",
                                 "--window", "%1"} +
                         place + QStringList{"click", "1"});
}

// How many top-level windows are shown: an open list or menu is one more.
int ShownWindows(QProcess& tool)
{
    tool.start("xdotool", {"search", "--onlyvisible", "--maxdepth", "1", "--class", ""});
    tool.waitForFinished(10000);
    return QString::fromLatin1(tool.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts).size();
}

// The program's window title.
QString WindowTitle(QProcess& tool)
{
    tool.start("xdotool", {"search", "--onlyvisible", "--name", "^Lumivane Software Amplon 3", "getwindowname", "%1"});
    tool.waitForFinished(10000);
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

} // namespace

// A user picks "percent" from the unit list with the mouse and the keys and
// types a width of 250 % in the Crop & Resize mode a run starts in (the
// height stays at 100 %): the crop takes the output's proportions, 768 x
// 205 of the 768 x 512 photograph, and OK writes it 2.5 times as large,
// 1920 x 512, not stretched. The next start in that home shows the
// photograph's own size, "Original Size", and OK writes it, 768 x 512.
TEST(AmplonProgram, APercentSizeIsOfTheWholePhotographAndTheNextStartIsAtItsOwnSize)
{
    XvfbServer server({{1280, 800}});
    LV_REQUIRE_XVFB(server);
    QTemporaryDir home;
    QString const photo = home.filePath("photo.jpg");
    RunTool("convert", {"-size", "768x512", "plasma:", photo});
    {
        QProcess program, tool;
        ASSERT_TRUE(OpenWindowUnder(server, program, tool, home.path(), {photo}));
        ASSERT_TRUE(ClickAt(tool, kUnitList));
        QThread::msleep(300);
        ASSERT_TRUE(Xdo(tool, {"key", "Down", "Return"}));
        ASSERT_TRUE(ClickAt(tool, kWidthField));
        ASSERT_TRUE(Xdo(tool, {"key", "ctrl+a"}));
        ASSERT_TRUE(Xdo(tool, {"type", "250"}));
        ASSERT_TRUE(Xdo(tool, {"key", "Tab"}));
        QThread::msleep(300);
        ASSERT_NO_FATAL_FAILURE(OkAndExpectItEndsWithZero(tool, program));
    }
    EXPECT_EQ(ToolTag(home.filePath("photo_enlarged.jpg"), "-ImageSize"), QStringLiteral("1920 512"));
    amplon::FilterParameters const first = LastUsed(home.path());
    EXPECT_EQ(amplon::parameterAsInt(first, amplon::keys::ResizeUnit), 1);
    EXPECT_DOUBLE_EQ(amplon::parameterAsDouble(first, amplon::keys::WidthPercentage), 250.0);

    {
        QProcess program, tool;
        ASSERT_TRUE(OpenWindowUnder(server, program, tool, home.path(), {photo}));
        QThread::msleep(500);
        EXPECT_EQ(WindowTitle(tool).toStdString(), "Lumivane Software Amplon 3 | Amplon | Original Size");
        ASSERT_NO_FATAL_FAILURE(OkAndExpectItEndsWithZero(tool, program));
    }
    EXPECT_EQ(ToolTag(home.filePath("photo_enlarged (2).jpg"), "-ImageSize"), QStringLiteral("768 512"));
    amplon::FilterParameters const second = LastUsed(home.path());
    EXPECT_DOUBLE_EQ(amplon::parameterAsDouble(second, amplon::keys::WidthPercentage), 100.0);
    EXPECT_DOUBLE_EQ(amplon::parameterAsDouble(second, amplon::keys::HeightPercentage), 100.0);
}

// Escape on an open list or menu closes that list only: the unit list
// opened with a click, and the Document Size box's menu. The run goes on
// with everything typed (a width of 640) and OK writes it; Escape with no
// list open then ends a run that writes nothing, with 0.
TEST(AmplonProgram, EscapeClosesAnOpenListOrMenuAndLeavesTheRunAsItWas)
{
    XvfbServer server({{1280, 800}});
    LV_REQUIRE_XVFB(server);
    QTemporaryDir home;
    QString const photo = home.filePath("photo.jpg");
    RunTool("convert", {"-size", "768x512", "plasma:", photo});
    for (bool const ok : {true, false})
    {
        SCOPED_TRACE(ok);
        QProcess program, tool;
        ASSERT_TRUE(OpenWindowUnder(server, program, tool, home.path(), {photo}));
        ASSERT_TRUE(ClickAt(tool, kWidthField));
        ASSERT_TRUE(Xdo(tool, {"key", "ctrl+a"}));
        ASSERT_TRUE(Xdo(tool, {"type", "640"}));
        ASSERT_TRUE(Xdo(tool, {"key", "Tab"}));
        int const windows = ShownWindows(tool);
        for (QStringList const& list : {kUnitList, kDocumentSizeBox})
        {
            ASSERT_TRUE(ClickAt(tool, list));
            QThread::msleep(400);
            EXPECT_EQ(ShownWindows(tool), windows + 1) << "the list did not open";
            ASSERT_TRUE(Xdo(tool, {"key", "Escape"}));
            EXPECT_FALSE(program.waitForFinished(1500))
                << "Escape on an open list ended the run: "
                << QString::fromLocal8Bit(program.readAllStandardError()).toStdString();
            EXPECT_EQ(ShownWindows(tool), windows) << "the list stayed open";
        }
        ASSERT_EQ(program.state(), QProcess::Running);
        ASSERT_TRUE(FocusProgramWindow(tool, program, server.display()));
        ASSERT_TRUE(Xdo(tool, {"key", ok ? "alt+o" : "Escape"}));
        ASSERT_NO_FATAL_FAILURE(ExpectItEndsWithZero(program, ""));
        if (ok)
        {
            EXPECT_EQ(ToolTag(home.filePath("photo_enlarged.jpg"), "-ImageSize"), QStringLiteral("640 512"));
        }
    }
    EXPECT_FALSE(QFile::exists(home.filePath("photo_enlarged (2).jpg")));
}

// "amplon3 -s:half.r1o big.tif" with Return held down from the moment the
// window shows, as a user pressing it at once: each run writes the
// setting's size, whether the first Return came before the photograph was
// read and shown or after. The photograph takes its time to read (6000 x
// 4000 at 16 bits, compressed); the setting halves it, so that the file
// written is small. The settings file is written by hand in the settings
// format.
TEST(AmplonProgram, ReturnAsSoonAsTheWindowShowsWritesTheSettingAskedFor)
{
    XvfbServer server({{1280, 800}});
    LV_REQUIRE_XVFB(server);
    QTemporaryDir home;
    QString const big = home.filePath("big.tif");
    RunTool("convert", {"-size", "3000x2000", "xc:#806040", "-seed", "3", "+noise", "Gaussian", "-resize", "200%",
                        "-depth", "16", "-compress", "zip", big});
    QString const setting = home.filePath("half.r1o");
    ASSERT_TRUE(WritePercentSetting(setting, 50));
    for (int run = 0; run < 6; ++run)
    {
        SCOPED_TRACE(run);
        QFile::remove(home.filePath("big_enlarged.tif"));
        QDir(home.filePath(".config")).removeRecursively();
        QProcess program;
        ASSERT_TRUE(StartUnder(server, program, home.path(), {"-s:" + setting, big}));
        ASSERT_NO_FATAL_FAILURE(ReturnFromTheFirstShowingUntilItEnds(server, program));
        EXPECT_EQ(ToolTag(home.filePath("big_enlarged.tif"), "-ImageSize"), QStringLiteral("3000 2000"));
    }
}

namespace {

// Where the build keeps the settings it ships, beside its program.
QString ShippedSetting(QString const& name)
{
    return QFileInfo(AMPLON3_PROGRAM).absolutePath() + "/../share/amplon3/" + name;
}

// The settings files below home's data folder, by their whole paths.
QStringList SavedSettings(QString const& home)
{
    QStringList saved;
    for (QDirIterator it(home + "/.local/share", {"*.r1o"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        saved.append(it.next());
    saved.sort();
    return saved;
}

} // namespace

// A settings file named with -s: is the run's setting whatever its unit:
// the shipped 8K UHD screen size (pixels, cropped to 16:9), the shipped
// 16 x 20 in print size (inches at 300 pixels an inch), one of 250 %
// written by hand and one of 6000 x 4000 pixels saved from the window
// (Ctrl+S) by an earlier run. Return pressed at once, from the window's
// first showing, and Return pressed once it has settled each write that
// size. A later start without -s: is at the photograph's own size, titled
// "Original Size" with no category of the preset's, and Save proposes that
// name: it is saved outside any category's folder.
TEST(AmplonProgram, ASettingNamedOnTheCommandLineIsTheSizeWrittenUnderARealXServer)
{
    XvfbServer server({{1280, 800}});
    LV_REQUIRE_XVFB(server);
    QTemporaryDir home;
    QString const photo = home.filePath("photo.jpg");
    RunTool("convert", {"-size", "600x400", "plasma:", photo});
    QString const out = home.filePath("photo_enlarged.jpg");
    {
        QProcess program, tool;
        ASSERT_TRUE(OpenWindowUnder(server, program, tool, home.path(), {photo}));
        ASSERT_TRUE(Xdo(tool, {"key", "ctrl+a"}));
        ASSERT_TRUE(Xdo(tool, {"type", "6000"}));
        ASSERT_TRUE(Xdo(tool, {"key", "Tab", "ctrl+a"}));
        ASSERT_TRUE(Xdo(tool, {"type", "4000"}));
        ASSERT_TRUE(Xdo(tool, {"key", "Tab", "ctrl+s"}));
        ASSERT_TRUE(Xdo(tool, {"search", "--sync", "--onlyvisible", "--name", "^Settings Properties$", "windowfocus",
                               "--sync"}));
        QThread::msleep(300);
        ASSERT_TRUE(Xdo(tool, {"key", "ctrl+a"}));
        ASSERT_TRUE(Xdo(tool, {"type", "Big"}));
        ASSERT_TRUE(Xdo(tool, {"key", "Return"}));
        QThread::msleep(500);
        ASSERT_TRUE(FocusProgramWindow(tool, program, server.display()));
        ASSERT_TRUE(Xdo(tool, {"key", "ctrl+q"}));
        ASSERT_NO_FATAL_FAILURE(ExpectItEndsWithZero(program, " on Ctrl+Q"));
    }
    QStringList const saved = SavedSettings(home.path());
    ASSERT_EQ(saved.size(), 1) << saved.join(' ').toStdString();
    QString const percent = home.filePath("big.r1o");
    ASSERT_TRUE(WritePercentSetting(percent, 250));

    struct Case
    {
        QString setting;
        char const* size;
        char const* resolution;
    } const cases[] = {
        {saved.first(), "6000 4000", "300"},
        {percent, "1500 1000", "300"},
        {ShippedSetting("Size-Presets/Print 05.r1o"), "6000 4800", "300"},
        {ShippedSetting("Size-Presets/Screen 05.r1o"), "7680 4320", "300"},
    };
    for (Case const& c : cases)
        for (bool const atOnce : {true, false})
        {
            SCOPED_TRACE(c.setting.toStdString() + (atOnce ? ", Return at once" : ", Return later"));
            ASSERT_TRUE(QFileInfo(c.setting).isFile());
            QFile::remove(out);
            QProcess program;
            ASSERT_TRUE(StartUnder(server, program, home.path(), {"-s:" + c.setting, photo}));
            if (atOnce)
            {
                ASSERT_NO_FATAL_FAILURE(ReturnFromTheFirstShowingUntilItEnds(server, program));
            }
            else
            {
                QProcess tool;
                ASSERT_TRUE(FocusProgramWindow(tool, program, server.display()));
                QThread::msleep(1000);
                ASSERT_TRUE(Xdo(tool, {"key", "Return"}));
                ASSERT_NO_FATAL_FAILURE(ExpectItEndsWithZero(program, " after Return"));
            }
            EXPECT_EQ(ToolTag(out, "-ImageSize").toStdString(), c.size);
            EXPECT_EQ(ToolTag(out, "-XResolution").toStdString(), c.resolution);
        }

    QFile::remove(out);
    QProcess program, tool;
    ASSERT_TRUE(OpenWindowUnder(server, program, tool, home.path(), {photo}));
    QThread::msleep(500);
    EXPECT_EQ(WindowTitle(tool).toStdString(), "Lumivane Software Amplon 3 | Amplon | Original Size");
    ASSERT_TRUE(Xdo(tool, {"key", "ctrl+s"}));
    ASSERT_TRUE(
        Xdo(tool, {"search", "--sync", "--onlyvisible", "--name", "^Settings Properties$", "windowfocus", "--sync"}));
    QThread::msleep(300);
    ASSERT_TRUE(Xdo(tool, {"key", "Return"}));
    QThread::msleep(500);
    ASSERT_TRUE(FocusProgramWindow(tool, program, server.display()));
    ASSERT_NO_FATAL_FAILURE(OkAndExpectItEndsWithZero(tool, program));
    EXPECT_EQ(ToolTag(out, "-ImageSize"), QStringLiteral("600 400"));
    QString const own = home.filePath(".local/share/Brackenfold/Amplon 3/Amplon/");
    EXPECT_EQ(SavedSettings(home.path()).join('\n').toStdString(),
              (own + "Big.r1o\n" + own + "Original Size.r1o").toStdString());
}

// The program of the build finds the document sizes it ships, beside it as
// an install puts them: the Document Size box opened with a click lists
// "Default" and the "Print" sizes, whose first, 4 x 6 in, picked with the
// keys, is the run's setting; OK writes it at 300 pixels per inch.
TEST(AmplonProgram, TheDocumentSizeBoxOffersTheShippedSizes)
{
    XvfbServer server({{1280, 800}});
    LV_REQUIRE_XVFB(server);
    QTemporaryDir home;
    QString const photo = home.filePath("photo.jpg");
    RunTool("convert", {"-size", "768x512", "plasma:", photo});
    QProcess program, tool;
    ASSERT_TRUE(OpenWindowUnder(server, program, tool, home.path(), {photo}));
    ASSERT_TRUE(ClickAt(tool, kDocumentSizeBox));
    QThread::msleep(400);
    // Default, Print, its first size.
    ASSERT_TRUE(Xdo(tool, {"key", "Down", "Down", "Right", "Return"}));
    QThread::msleep(400);
    EXPECT_EQ(WindowTitle(tool).toStdString(), "Lumivane Software Amplon 3 | Amplon | 4 x 6 in");
    ASSERT_NO_FATAL_FAILURE(OkAndExpectItEndsWithZero(tool, program));
    QString const out = home.filePath("photo_enlarged.jpg");
    EXPECT_EQ(ToolTag(out, "-ImageSize"), QStringLiteral("1800 1200"));
    EXPECT_EQ(ToolTag(out, "-XResolution"), QStringLiteral("300"));
}

// OK where the photograph's disk has too little room for the enlargement's
// file (840 KB free on a tmpfs of its own, root only): refused before any
// render (its memory stays that of the open window), naming the room there
// is, what the file takes (a TIFF's size exactly, the most a JPEG of the
// size and quality can take) and how much more is needed; nothing is
// written and the program ends with 1.
TEST(AmplonProgram, AnEnlargementTheDiskHasNoRoomForIsRefusedBeforeItRenders)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a disk of its own (mount) needs root";
    XvfbServer server({{1024, 768}});
    LV_REQUIRE_XVFB(server);
    QTemporaryDir home;
    QString const setting = home.filePath("big.r1o");
    ASSERT_TRUE(WritePercentSetting(setting, 1000));
    struct Case
    {
        char const* name;
        QStringList depth;
        // 8,000 x 6,000 pixels: 288,000,000 bytes of 16-bit samples and a
        // head of some KB; a JPEG of quality 90 at most 3.1 bytes a pixel.
        char const* takes;
        char const* missing;
    } const cases[] = {
        {"photo.tif", {"-depth", "16"}, "takes 274\\.7 MB", "273\\.9 MB"},
        {"photo.jpg", {}, "can take up to 14[12]\\.\\d MB", "14[01]\\.\\d MB"},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        QString const source = home.filePath(QStringLiteral("source-") + c.name);
        RunTool("convert", QStringList{"-size", "800x600", "plasma:"} + c.depth + QStringList{source});
        QString const disk = home.filePath("disk");
        ASSERT_TRUE(QDir().mkpath(disk));
        QString const script =
            "mount -t tmpfs -o size=8m tmpfs \"$1\" && cp \"$2\" \"$1/$3\" && "
            "dd if=/dev/zero of=\"$1\"/fill bs=1k count=$(( $(df --output=avail -k \"$1\" | tail -1) - 840 )) "
            "2>/dev/null && shift 3 && exec \"$@\"";
        QStringList const wrapper{"unshare", "-m", "sh", "-c", script, "sh", disk, source, c.name};
        double peakMB = 0;
        Outcome const o =
            OkThroughTheReport(server, home.path(), {"-s:" + setting, disk + "/" + c.name}, wrapper, &peakMB);
        if (o.status == -100 && o.errors.startsWith("no window: ") && o.errors.contains("mount"))
            GTEST_SKIP() << "no tmpfs could be mounted: " << o.errors.toStdString();
        EXPECT_EQ(o.status, 1) << o.errors.toStdString();
        QString const output = disk + "/" + QString::fromLatin1(c.name).replace("photo.", "photo_enlarged.");
        QRegularExpression const said(QRegularExpression::escape("Unable to save '" + output +
                                                                 "': The disk holding the folder '" + disk +
                                                                 "' has ") +
                                      "[0-9]+ KB free, and the enlargement " + c.takes + ": " + c.missing +
                                      " more are needed\\.");
        EXPECT_TRUE(said.match(o.errors).hasMatch()) << o.errors.toStdString();
        // A render of 48 megapixels would take several times the window's memory.
        EXPECT_LT(peakMB, 400.0) << o.errors.toStdString();
        // The namespace's disk went with the program: the folder outside is empty.
        EXPECT_TRUE(QDir(disk).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
}

// Cancel in the progress window while the enlargement's file is being
// written (its temporary file has its first rows): the write stops with
// the render, neither the file nor its temporary is left, and the program
// ends as the user asked, with 0.
TEST(AmplonProgram, CancelWhileTheFileIsWrittenLeavesNoFileUnderARealXServer)
{
    XvfbServer server({{1024, 768}});
    LV_REQUIRE_XVFB(server);
    QTemporaryDir home;
    QString const setting = home.filePath("big.r1o");
    ASSERT_TRUE(WritePercentSetting(setting, 400));
    QString const folder = home.filePath("photos");
    ASSERT_TRUE(QDir().mkpath(folder));
    QString const photo = folder + "/photo.jpg";
    RunTool("convert", {"-size", "3000x2000", "plasma:", "-blur", "0x1", photo});
    QProcess program, tool;
    ASSERT_TRUE(OpenWindowUnder(server, program, tool, home.path(), {"-s:" + setting, photo}));
    tool.start("xdotool", {"key", "alt+o"});
    ASSERT_TRUE(tool.waitForFinished(10000));
    // The 12,000 x 8,000 pixels' file under its temporary name, with rows.
    auto writing = [&] {
        for (QFileInfo const& file : QDir(folder).entryInfoList({".photo_enlarged.*"}, QDir::Files | QDir::Hidden))
            if (file.size() > 64 * 1024)
                return true;
        return false;
    };
    bool seen = false;
    for (int i = 0; i < 3000 && !seen && program.state() == QProcess::Running; ++i)
    {
        seen = writing();
        QThread::msleep(10);
    }
    ASSERT_TRUE(seen) << QString::fromLocal8Bit(program.readAllStandardError()).toStdString();
    // Cancel, the progress window's one button, is its default.
    tool.start("xdotool", {"search", "--sync", "--onlyvisible", "--name", "^Amplon 3$", "windowfocus", "--sync", "key",
                           "Return"});
    ASSERT_TRUE(tool.waitForFinished(10000));
    ASSERT_NO_FATAL_FAILURE(ExpectItEndsWithZero(program, " after Cancel"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"photo.jpg"});
}

namespace {

// The centre of the close button at the right of a window's title bar, from
// the client's place and the frame the window manager put round it; (-1,
// -1) when the window manager gives no frame.
QPoint CloseButtonOf(QProcess& tool, QString const& window)
{
    tool.start("xwininfo", {"-id", window});
    tool.waitForFinished(10000);
    QString const info = QString::fromLatin1(tool.readAllStandardOutput());
    auto field = [&info](QString const& name) {
        QRegularExpressionMatch const m = QRegularExpression(name + ":\\s+(-?\\d+)").match(info);
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    };
    int const x = field("Absolute upper-left X"), y = field("Absolute upper-left Y"), width = field("Width");
    tool.start("xprop", {"-id", window, "_NET_FRAME_EXTENTS"});
    tool.waitForFinished(10000);
    // "_NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom"
    QStringList const extents = QString::fromLatin1(tool.readAllStandardOutput()).section('=', 1).split(',');
    if (x < 0 || y < 0 || width <= 0 || extents.size() != 4 || extents[2].trimmed().toInt() <= 0)
        return QPoint(-1, -1);
    int const right = extents[1].trimmed().toInt(), top = extents[2].trimmed().toInt();
    return QPoint(x + width + right - top / 2, y - top / 2);
}

// The first shown window whose name matches pattern, waited for up to 30 s
// (xdotool's search fails on a window that goes while it looks: it looks
// again); empty when none came.
QString WaitForWindow(QProcess& tool, QString const& pattern)
{
    for (int look = 0; look < 300; ++look)
    {
        tool.start("xdotool", {"search", "--onlyvisible", "--name", pattern});
        tool.waitForFinished(10000);
        QString const found = QString::fromLatin1(tool.readAllStandardOutput()).split('\n').first().trimmed();
        if (!found.isEmpty())
            return found;
        QThread::msleep(100);
    }
    return QString();
}

} // namespace

// Under a window manager (openbox), with "Replace the original" chosen
// (Alt+D to the device, Tab twice to the saving choice, Down) and OK
// confirmed (Alt+Y), the progress window is cancelled while the file is
// being written: by Escape, by the window manager's Alt+F4 and by a click
// on its title bar's close button. Each run ends with 0, as Cancel's does;
// the photograph's bytes are as they were and no temporary file is left.
TEST(AmplonProgram, EscapeOrCloseOnTheProgressWindowIsCancelAndTheOriginalStaysUnderAWindowManager)
{
    XvfbServer server({{1280, 800}});
    LV_REQUIRE_XVFB(server);
    OpenboxOnDisplay manager(server.display());
    ASSERT_TRUE(manager.managing()) << "openbox did not start";
    QTemporaryDir home;
    QString const setting = home.filePath("big.r1o");
    ASSERT_TRUE(WritePercentSetting(setting, 400));
    QString const folder = home.filePath("photos");
    ASSERT_TRUE(QDir().mkpath(folder));
    QString const photo = folder + "/photo.jpg";
    RunTool("convert", {"-size", "3000x2000", "plasma:", "-blur", "0x1", photo});
    QByteArray const original = FileBytes(photo);
    ASSERT_FALSE(original.isEmpty());
    struct Case
    {
        char const* way;
        std::function<::testing::AssertionResult(QProcess&, QString const&)> cancel;
    } const cases[] = {
        {"Escape", [](QProcess& tool, QString const& w) { return Xdo(tool, {"windowfocus", "--sync", w, "key", "Escape"}); }},
        {"Alt+F4", [](QProcess& tool, QString const& w) { return Xdo(tool, {"windowfocus", "--sync", w, "key", "alt+F4"}); }},
        {"the close button",
         [](QProcess& tool, QString const& w) {
             QPoint const at = CloseButtonOf(tool, w);
             if (at.x() < 0)
                 return ::testing::AssertionFailure() << "the progress window has no frame";
             return Xdo(tool, {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
         }},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.way);
        QProcess program, tool;
        ASSERT_TRUE(OpenWindowUnder(server, program, tool, home.path(), {"-s:" + setting, photo}));
        ASSERT_TRUE(Xdo(tool, {"key", "alt+d", "Tab", "Tab", "Down", "alt+o"}));
        QString const question = WaitForWindow(tool, "^Amplon$");
        ASSERT_FALSE(question.isEmpty()) << "OK asked nothing";
        ASSERT_TRUE(Xdo(tool, {"windowfocus", "--sync", question}));
        QThread::msleep(300);
        ASSERT_TRUE(Xdo(tool, {"key", "alt+y"}));
        QString const progress = WaitForWindow(tool, "^Amplon 3$");
        ASSERT_FALSE(progress.isEmpty()) << "no progress window came";
        // The 12,000 x 8,000 pixels' file under its temporary name, with rows.
        auto writing = [&] {
            for (QFileInfo const& file : QDir(folder).entryInfoList({".photo.*"}, QDir::Files | QDir::Hidden))
                if (file.size() > 64 * 1024)
                    return true;
            return false;
        };
        bool seen = false;
        for (int i = 0; i < 3000 && !seen && program.state() == QProcess::Running; ++i)
        {
            seen = writing();
            QThread::msleep(10);
        }
        ASSERT_TRUE(seen) << QString::fromLocal8Bit(program.readAllStandardError()).toStdString();
        ASSERT_TRUE(c.cancel(tool, progress));
        ASSERT_NO_FATAL_FAILURE(ExpectItEndsWithZero(program, std::string(" after ") + c.way));
        EXPECT_TRUE(FileBytes(photo) == original) << "the photograph was replaced";
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"photo.jpg"});
    }
}

// With QT_SCALE_FACTOR=2 on a 1920 x 1200 screen (960 x 600 to the
// program) under a window manager (openbox), the first window lies on the
// screen with its frame, the row of OK and Cancel at its bottom included,
// as it does without the scale factor.
TEST(AmplonProgram, TheFirstWindowFitsAScreenAScaleFactorMakesSmallUnderAWindowManager)
{
    XvfbServer server({{1920, 1200}});
    LV_REQUIRE_XVFB(server);
    OpenboxOnDisplay manager(server.display());
    ASSERT_TRUE(manager.managing()) << "openbox did not start";
    QTemporaryDir home;
    QString const photo = home.filePath("photo.jpg");
    RunTool("convert", {"-size", "300x200", "plasma:", photo});
    for (char const* scale : {"2", "1"})
    {
        SCOPED_TRACE(scale);
        QDir(home.filePath(".config")).removeRecursively();
        QProcess program, tool;
        QProcessEnvironment env = ProgramEnvironment(home.path(), "xcb", QString::fromStdString(server.display()));
        env.insert("QT_SCALE_FACTOR", scale);
        program.setProcessEnvironment(env);
        program.start(AMPLON3_PROGRAM, {photo});
        ASSERT_TRUE(program.waitForStarted());
        ASSERT_TRUE(FocusProgramWindow(tool, program, server.display()));
        QString const window = WaitForWindow(tool, "^Lumivane Software Amplon 3 \\| Amplon");
        ASSERT_FALSE(window.isEmpty());
        tool.start("xwininfo", {"-id", window});
        tool.waitForFinished(10000);
        QString const info = QString::fromLatin1(tool.readAllStandardOutput());
        auto field = [&info](QString const& name) {
            QRegularExpressionMatch const m = QRegularExpression(name + ":\\s+(-?\\d+)").match(info);
            return m.hasMatch() ? m.captured(1).toInt() : -1;
        };
        QRect const client(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
                           field("Height"));
        tool.start("xprop", {"-id", window, "_NET_FRAME_EXTENTS"});
        tool.waitForFinished(10000);
        QStringList const extents = QString::fromLatin1(tool.readAllStandardOutput()).section('=', 1).split(',');
        ASSERT_EQ(extents.size(), 4) << "no frame";
        QRect const frame = client.adjusted(-extents[0].trimmed().toInt(), -extents[2].trimmed().toInt(),
                                            extents[1].trimmed().toInt(), extents[3].trimmed().toInt());
        EXPECT_TRUE(QRect(0, 0, 1920, 1200).contains(frame))
            << frame.x() << "," << frame.y() << " " << frame.width() << " x " << frame.height();
        ASSERT_TRUE(Xdo(tool, {"key", "ctrl+q"}));
        ASSERT_NO_FATAL_FAILURE(ExpectItEndsWithZero(program, " on Ctrl+Q"));
    }
}

// Files of the batch that cannot be enlarged, written a while ago (a
// greyscale and a CMYK JPEG, refused for what they are, and one cut
// short), leave it once the window is up, told in one notice that names
// each and why, before anything is rendered. The notice takes no key: typed
// on, the width and OK (Alt+O) reach the window, which writes the
// photograph 1200 pixels wide and ends with 0, leaving the others as they
// were.
TEST(AmplonProgram, FilesThatCannotBeEnlargedAreToldWithoutTakingTheKeysUnderARealXServer)
{
    XvfbServer server({{1280, 800}});
    LV_REQUIRE_XVFB(server);
    QTemporaryDir home;
    QString const photo = home.filePath("photo.jpg"), grey = home.filePath("grey.jpg"),
                  cmyk = home.filePath("cmyk.jpg"), cut = home.filePath("cut.jpg");
    RunTool("convert", {"-size", "600x400", "plasma:", photo});
    RunTool("convert", {"-size", "300x200", "gradient:white-black", "-colorspace", "Gray", grey});
    RunTool("convert", {"-size", "300x200", "plasma:", "-colorspace", "CMYK", cmyk});
    RunTool("convert", {"-size", "400x300", "plasma:fractal", "-quality", "90", home.filePath("whole.jpg")});
    QByteArray const whole = FileBytes(home.filePath("whole.jpg"));
    {
        QFile f(cut);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(whole.left(whole.size() / 2));
    }
    std::map<QString, QByteArray> before;
    for (QString const& path : {grey, cmyk, cut})
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
        before[path] = FileBytes(path);
    }
    QProcess program, tool;
    ASSERT_TRUE(OpenWindowUnder(server, program, tool, home.path(), {photo, grey, cmyk, cut}));
    QString errors;
    QStringList const said{
        "Unable to load '" + grey + "': Unsupported image format. It is a greyscale image; only RGB images can be "
                                    "enlarged.",
        "Unable to load '" + cmyk + "': Unsupported image format. It is a CMYK image; only RGB images can be enlarged.",
        "Unable to load '" + cut + "': The image may be corrupt."};
    ASSERT_TRUE(WaitUntil([&] {
        program.waitForReadyRead(50);
        errors += QString::fromLocal8Bit(program.readAllStandardError());
        return std::all_of(said.begin(), said.end(), [&](QString const& text) { return errors.contains(text); });
    })) << errors.toStdString();
    ASSERT_FALSE(WaitForWindow(tool, "^Amplon$").isEmpty()) << "no notice is shown";
    ASSERT_TRUE(Xdo(tool, {"key", "ctrl+a"}));
    ASSERT_TRUE(Xdo(tool, {"type", "1200"}));
    ASSERT_TRUE(Xdo(tool, {"key", "Tab", "alt+o"}));
    ASSERT_NO_FATAL_FAILURE(ExpectItEndsWithZero(program, " after OK"));
    EXPECT_EQ(ToolTag(home.filePath("photo_enlarged.jpg"), "-ImageSize").toStdString(), "1200 400");
    for (QString const& path : {grey, cmyk, cut})
    {
        EXPECT_EQ(FileBytes(path), before[path]) << path.toStdString();
        EXPECT_FALSE(QFile::exists(QString(path).replace(".jpg", "_enlarged.jpg"))) << path.toStdString();
    }
}

// The peak memory of a run hardly grows with the size of its enlargement:
// four times the output (24 and 96 megapixels out, 72 and 288 MB of 8-bit
// samples) takes less than half of its 216 MB more, the render going to
// the file a band at a time. (The whole output held would take all of it
// and more.)
TEST(AmplonProgram, TheRunsPeakMemoryHardlyGrowsWithItsOutputUnderARealXServer)
{
    XvfbServer server({{1024, 768}});
    LV_REQUIRE_XVFB(server);
    QTemporaryDir home;
    QString const setting = home.filePath("big.r1o");
    ASSERT_TRUE(WritePercentSetting(setting, 400));
    double peaks[2] = {0, 0};
    int const widths[2] = {1500, 3000};
    for (int i = 0; i < 2; ++i)
    {
        QString const photo = home.filePath(QStringLiteral("photo%1.jpg").arg(widths[i]));
        RunTool("convert", {"-size", QStringLiteral("%1x%2").arg(widths[i]).arg(widths[i] * 2 / 3), "plasma:",
                            "-blur", "0x1", photo});
        QProcess program;
        ASSERT_TRUE(StartUnder(server, program, home.path(), {"-s:" + setting, photo}));
        PeakMemoryWatch const watch(program.processId());
        QProcess tool;
        ASSERT_TRUE(FocusProgramWindow(tool, program, server.display()));
        ASSERT_NO_FATAL_FAILURE(OkAndExpectItEndsWithZero(tool, program, 120000));
        peaks[i] = watch.PeakMB();
        EXPECT_EQ(ToolTag(home.filePath(QStringLiteral("photo%1_enlarged.jpg").arg(widths[i])), "-ImageSize"),
                  QStringLiteral("%1 %2").arg(widths[i] * 4).arg(widths[i] * 8 / 3));
    }
    EXPECT_GT(peaks[0], 0.0);
    EXPECT_LT(peaks[1] - peaks[0], 108.0) << peaks[0] << " MB at 24 megapixels, " << peaks[1] << " MB at 96";
}
