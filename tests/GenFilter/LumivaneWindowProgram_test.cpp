// The built program under a real X server in each of its launches: it
// shows its window with the launch's menus and buttons, and a key press
// (Ctrl+Q, or Escape in a plug-in run) ends it with status 0 and no process
// left behind.
#include "ChildProgram.h"
#include "DestinationSettings.h"
#include "EditParameterKeys.h"
#include "FourCharCode.h"
#include "MediaFile.h"
#include "MediaParams.h"
#include "OpenWatch.h"
#include "OtherUsersLinks.h"
#include "SanitizerTiming.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QColor>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <cerrno>
#include <cmath>
#include <functional>
#include <cstdlib>
#include <iostream>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A step that waits on the program's window thread (a window to show, a key
// to be taken, the quit): a sanitizer build on a loaded machine spends most
// of a minute on the window's later panels before it answers.
constexpr int kWindowStepMs = int(SanitizerTiming::scaled(60000));

class LumivaneWindowProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        program = ChildProgram::lumivane();
        if (!QFileInfo(program).isExecutable())
            GTEST_SKIP() << "main program not built: " << program.toStdString();
        server = std::make_unique<XvfbServer>(std::vector<XvfbServer::Screen>{ { 1280, 800 } });
        LV_REQUIRE_XVFB(*server);
        env = ChildProgram::environmentIn(root.path());
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", QString::fromStdString(server->display()));
        QFile log(logPath());
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    }

    void TearDown() override
    {
        for (QProcess* process : { &main, &peer })
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(10000);
            }
    }

    QString logPath() const { return root.filePath("lumivane.log"); }
    QString log() const
    {
        QFile file(logPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    bool waitForLog(const QString& text)
    {
        QDeadlineTimer deadline(kWindowStepMs);
        while (!log().contains(text) && !deadline.hasExpired())
            QThread::msleep(50);
        return log().contains(text);
    }

    // Runs xdotool on the server; its output.
    QString xdotool(const QStringList& arguments)
    {
        QProcess tool;
        tool.setProcessEnvironment(env);
        tool.start("xdotool", arguments);
        if (!tool.waitForFinished(30000)) {
            tool.kill();
            tool.waitForFinished();
            return QString();
        }
        return QString::fromLatin1(tool.readAllStandardOutput()).trimmed();
    }

    // The id of a visible window whose title matches; empty when none
    // appeared in time. Polled: a loaded machine may take a while to map it.
    QString findWindow(const QString& title)
    {
        QString window;
        QDeadlineTimer deadline(90000);
        while (window.isEmpty() && !deadline.hasExpired()) {
            window = xdotool({ "search", "--onlyvisible", "--name", title }).split('\n').first();
            if (window.isEmpty())
                QThread::msleep(200);
        }
        return window;
    }

    // Finds the window by its title, focuses it and presses the keys.
    bool pressInWindow(const QStringList& keys)
    {
        const QString window = findWindow("^Lumivane X7");
        if (window.isEmpty())
            return false;
        // The first paint before the keys.
        QThread::msleep(500);
        xdotool({ "windowfocus", "--sync", window });
        xdotool(QStringList{ "key", "--window", window } + keys);
        return true;
    }

    // The centre of a colour on the server's screen once it shows there in
    // at least `atLeast` pixels; a null point when it has not within 90 s.
    QPoint waitForColourOnScreen(QColor colour, int atLeast);
    // Focuses the window and clicks it at a point of the screen.
    void clickAt(const QString& window, QPoint point);
    // Waits until the number of the screen's pixels near a colour is one
    // `wanted` takes; false when it has not within 90 s.
    bool waitForColourArea(QColor colour, const std::function<bool(int)>& wanted);
    // Runs the program on two new photographs in shoot until both are in
    // its catalog, and quits it.
    void catalogueTwoPhotosAndQuit(const QString& shoot);

    // Escape until the plug-in run ends: the first one fits the image unless
    // the preview is fitted already, when it cancels at once. The window
    // closing is told by the log, not by a time: a loaded machine may take
    // seconds from the cancel to the peer's end.
    void cancelWithEscape()
    {
        ASSERT_TRUE(pressInWindow({ "Escape" })) << peer.readAllStandardOutput().toStdString() << log().toStdString();
        const QString quitting = QStringLiteral("FilterWindow: stopping background scanning");
        QDeadlineTimer answered(10000);
        while (!log().contains(quitting) && peer.state() != QProcess::NotRunning && !answered.hasExpired())
            peer.waitForFinished(100);
        if (!log().contains(quitting) && peer.state() != QProcess::NotRunning) {
            ASSERT_TRUE(pressInWindow({ "Escape" })) << log().toStdString();
        }
        ASSERT_TRUE(peer.state() == QProcess::NotRunning || peer.waitForFinished(kWindowStepMs)) << log().toStdString();
    }

    // The processes of this test's home still running.
    QStringList processesOfTheHome() const
    {
        QStringList found;
        const QByteArray home = "HOME=" + root.path().toLocal8Bit();
        for (const QString& pid : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            bool number = false;
            pid.toInt(&number);
            QFile environ("/proc/" + pid + "/environ");
            if (!number || !environ.open(QIODevice::ReadOnly))
                continue;
            if (environ.readAll().split('\0').contains(home))
                found << pid;
        }
        return found;
    }

    void expectAssembly(const QString& menusAndButtons)
    {
        ASSERT_TRUE(waitForLog("FilterWindow: assembled for launch mode " + menusAndButtons)) << log().toStdString();
    }

    // Waits for the window of a start in a mount namespace of its own, told
    // by the log after `from`. Its script ends with 97 when it could mount no
    // tmpfs, which skips the test: the caller returns on IsSkipped().
    void waitForAssemblyOnADiskOfItsOwn(int from = 0)
    {
        const QString assembled = QStringLiteral("FilterWindow: assembled for launch mode 1");
        QDeadlineTimer deadline(kWindowStepMs);
        while (!log().mid(from).contains(assembled) && !deadline.hasExpired())
            QThread::msleep(50);
        if (log().mid(from).contains(assembled))
            return;
        main.waitForFinished(10000);
        if (main.exitCode() == 97)
            GTEST_SKIP() << "no tmpfs could be mounted: " << main.readAllStandardError().toStdString();
        FAIL() << log().mid(from).toStdString();
    }

    // Removes the fill from the catalog's full disk as the program sees it
    // (`inside`) and waits for the window to open the catalog and show the
    // folder from it; the log after `from` tells why not.
    void makeRoomForTheCatalog(const QString& inside, int from = 0)
    {
        ASSERT_TRUE(QFile::remove(inside + "/fill"));
        ASSERT_TRUE(waitForLog("FilterWindow: told the user: The disk holding the catalog has room again"))
            << log().mid(from).toStdString();
        EXPECT_FALSE(findWindow("^Lumivane X7 \\| photo0\\.jpg").isEmpty())
            << "the folder is not shown from the catalog\n" << log().mid(from).toStdString();
    }

    QTemporaryDir root;
    QString program;
    std::unique_ptr<XvfbServer> server;
    QProcessEnvironment env;
    QProcess main;
    QProcess peer;
};

QStringList makePhotos(const QString& folder, int count)
{
    QDir().mkpath(folder);
    QStringList photos;
    for (int i = 0; i < count; ++i) {
        const QString photo = QDir(folder).filePath(QStringLiteral("photo%1.jpg").arg(i));
        QProcess::execute("convert", { "-size", "320x240", "plasma:", photo });
        photos << photo;
    }
    return photos;
}

// Exports of the runs in home go to folder, as the export dialog keeps it.
void setExportFolder(const QString& home, const QString& folder)
{
    DestinationSettings destination;
    destination.setBaseLocation(DestinationSettings::DestinationOtherLocation);
    destination.setDestinationPath(folder);
    QJsonObject json;
    destination.toJson(json);
    QSettings config(QDir(home).filePath("config/Lumivane Software/lumivanex7.conf"), QSettings::IniFormat);
    config.setValue("SaveDialog/DestinationSettings", QJsonDocument(json).toJson(QJsonDocument::Compact));
}

// Five photographs whose sidecars hold 10,000 flat keywords each: the
// window takes all 50,000 into its keyword library, turn by turn, and keeps
// running. Each run starts from a fresh catalog; LV_KEYWORD_WINDOW_RUNS sets
// how many (3 by default).
TEST_F(LumivaneWindowProgram, KeywordHeavySidecarsLeaveTheWindowRunning)
{
    const QStringList photos = makePhotos(root.filePath("keywords"), 5);
    for (int p = 0; p < photos.size(); ++p) {
        QByteArray items;
        for (int i = 0; i < 10000; ++i)
            items += QStringLiteral("<rdf:li>kw%1-%2</rdf:li>").arg(p).arg(i, 5, 10, QLatin1Char('0')).toUtf8();
        QFile sidecar(photos[p] + ".xmp");
        ASSERT_TRUE(sidecar.open(QIODevice::WriteOnly));
        sidecar.write("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                      "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:subject><rdf:Bag>"
                      + items + "</rdf:Bag></dc:subject></rdf:Description></rdf:RDF></x:xmpmeta>");
    }
    const int runs = qEnvironmentVariableIsSet("LV_KEYWORD_WINDOW_RUNS") ? qEnvironmentVariableIntValue("LV_KEYWORD_WINDOW_RUNS") : 3;
    const QString data = ChildProgram::productDataFolder(root.path());
    for (int run = 1; run <= runs; ++run) {
        SCOPED_TRACE(run);
        QDir(data).removeRecursively();
        QDir().mkpath(data);
        main.setProcessEnvironment(env);
        main.start(program, photos);
        ASSERT_TRUE(main.waitForStarted());
        // 50,000 keywords reach the library 100 a turn, 50 ms apart.
        EXPECT_FALSE(main.waitForFinished(30000)) << "ended with " << main.exitCode() << "\n" << log().toStdString();
        main.terminate();
        ASSERT_TRUE(main.waitForFinished(kWindowStepMs));
        EXPECT_EQ(main.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(main.exitCode(), 0);
        EXPECT_TRUE(QDir(data + "/crashpad").entryList({"*.crash"}).isEmpty());
    }
}

TEST_F(LumivaneWindowProgram, StandaloneOnAFolderOfPhotographsQuitsWithCtrlQ)
{
    const QStringList photos = makePhotos(root.filePath("photos"), 3);
    main.setProcessEnvironment(env);
    main.start(program, photos);
    ASSERT_TRUE(main.waitForStarted());
    expectAssembly("1: menus File, Edit, Window, Help; buttons Previous, Reset");
    ASSERT_TRUE(pressInWindow({ "ctrl+q" }));
    ASSERT_TRUE(main.waitForFinished(kWindowStepMs)) << log().toStdString();
    EXPECT_EQ(main.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(main.exitCode(), 0) << main.readAllStandardError().toStdString();
    EXPECT_TRUE(processesOfTheHome().isEmpty());
}

// A sidecar's star rating as exiftool reads it; "0" when it has none, empty
// when there is no sidecar.
QString sidecarRating(const QString& sidecar)
{
    if (!QFileInfo::exists(sidecar))
        return QString();
    QProcess exiftool;
    exiftool.start("exiftool", { "-s3", "-XMP-xmp:Rating", sidecar });
    if (!exiftool.waitForFinished(30000))
        return QString();
    const QString rating = QString::fromUtf8(exiftool.readAllStandardOutput()).trimmed();
    return rating.isEmpty() ? QStringLiteral("0") : rating;
}

// The sidecar the program writes beside a photograph.
QString sidecarOf(const QString& photo)
{
    const QFileInfo info(photo);
    return info.absolutePath() + "/Lumivane Software/Lumivane X7/" + info.fileName() + ".lumivanex7";
}

// Photographs named on the command line: their folder shows with every one
// named selected and the first by name current (the title says so), so the
// rating key that follows rates them all; a photograph of the folder not
// named keeps its rating.
TEST_F(LumivaneWindowProgram, FilesOnTheCommandLineAreSelectedAndARatingKeyRatesThemAll)
{
    const QStringList photos = makePhotos(root.filePath("photos"), 4);
    main.setProcessEnvironment(env);
    main.start(program, { photos.at(2), photos.at(0), photos.at(1) });
    ASSERT_TRUE(main.waitForStarted());
    ASSERT_TRUE(waitForLog("FilterWindow: opening 3 files of ")) << log().toStdString();
    ASSERT_FALSE(findWindow("^Lumivane X7 \\| photo0\\.jpg").isEmpty())
        << "the window is not titled after the first photograph by name\n" << log().toStdString();
    ASSERT_TRUE(pressInWindow({ "2" }));
    const auto allRated = [&] {
        for (int i = 0; i < 3; ++i)
            if (sidecarRating(sidecarOf(photos.at(i))) != "2")
                return false;
        return true;
    };
    QDeadlineTimer deadline(kWindowStepMs);
    while (!allRated() && !deadline.hasExpired())
        QThread::msleep(200);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(sidecarRating(sidecarOf(photos.at(i))), "2") << i << "\n" << log().toStdString();
    ASSERT_TRUE(pressInWindow({ "ctrl+q" }));
    ASSERT_TRUE(main.waitForFinished(kWindowStepMs)) << log().toStdString();
    EXPECT_EQ(main.exitCode(), 0) << main.readAllStandardError().toStdString();
    // The quit writes every sidecar still waiting: the one not named is not rated.
    EXPECT_NE(sidecarRating(sidecarOf(photos.at(3))), "2");
}

// A window on an X server without a window manager (as under xvfb-run) has
// no title bar to close it by: SIGTERM ends it as its Quit does, the window
// closing in its order (its place kept for the next start, the rating owed
// to the sidecar written), with exit code 0.
TEST_F(LumivaneWindowProgram, SigtermEndsAWindowAsItsQuitDoes)
{
    const QStringList photos = makePhotos(root.filePath("photos"), 2);
    main.setProcessEnvironment(env);
    main.start(program, { photos.at(0) });
    ASSERT_TRUE(main.waitForStarted());
    ASSERT_FALSE(findWindow("^Lumivane X7 \\| photo0\\.jpg").isEmpty()) << log().toStdString();
    ASSERT_TRUE(pressInWindow({ "4" }));
    QThread::msleep(500);
    main.terminate();
    ASSERT_TRUE(main.waitForFinished(kWindowStepMs)) << log().toStdString();
    EXPECT_EQ(main.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(main.exitCode(), 0) << main.readAllStandardError().toStdString();
    EXPECT_TRUE(log().contains("Signal 15 received: closing the window")) << log().toStdString();
    QSettings config(root.filePath("config/Lumivane Software/lumivanex7.conf"), QSettings::IniFormat);
    EXPECT_TRUE(config.value("FilterDialog/window_size").canConvert<QSize>()) << "the window's place was not kept";
    EXPECT_EQ(sidecarRating(sidecarOf(photos.at(0))), "4");
    EXPECT_TRUE(processesOfTheHome().isEmpty());
}

// A photograph whose name is not UTF-8 (Latin-1 bytes from an old archive)
// is one of its folder's in the window: named on the command line it is
// the one selected, and a rating key rates it in the sidecar beside it,
// under its own bytes.
TEST_F(LumivaneWindowProgram, APhotographWhoseNameIsNoUtf8IsShownSelectedAndRated)
{
    const QStringList photos = makePhotos(root.filePath("photos"), 2);
    const QString odd = QFile::decodeName(QFile::encodeName(root.filePath("photos")) + "/caf\xE9.jpg");
    ASSERT_EQ(QFile::encodeName(odd), QFile::encodeName(root.filePath("photos")) + "/caf\xE9.jpg");
    ASSERT_TRUE(QFile::copy(photos.at(0), odd));
    main.setProcessEnvironment(env);
    main.start(program, { odd });
    ASSERT_TRUE(main.waitForStarted());
    ASSERT_TRUE(waitForLog("FilterWindow: opening 1 files of ")) << log().toStdString();
    // The title names the photograph once it is the one selected.
    ASSERT_FALSE(findWindow("^Lumivane X7 \\| caf").isEmpty()) << log().toStdString();
    ASSERT_TRUE(pressInWindow({ "3" }));
    QDeadlineTimer deadline(kWindowStepMs);
    while (sidecarRating(sidecarOf(odd)) != "3" && !deadline.hasExpired())
        QThread::msleep(200);
    EXPECT_EQ(sidecarRating(sidecarOf(odd)), "3") << log().toStdString();
    ASSERT_TRUE(pressInWindow({ "ctrl+q" }));
    ASSERT_TRUE(main.waitForFinished(kWindowStepMs)) << log().toStdString();
    EXPECT_EQ(main.exitCode(), 0) << main.readAllStandardError().toStdString();
    EXPECT_NE(sidecarRating(sidecarOf(photos.at(0))), "3");
}

// A folder of a thousand and more empty photographs (a card's failed copy)
// in the window: the log names the first of them and counts the rest, at
// 1,000 and when the scan ends, instead of a line for each.
TEST_F(LumivaneWindowProgram, ThousandsOfEmptyPhotographsAreCountedInTheLogNotEachNamed)
{
    constexpr int kEmpty = 1200;
    const QString folder = root.filePath("card");
    makePhotos(folder, 1);
    for (int i = 0; i < kEmpty; ++i)
        ASSERT_TRUE(QFile(QDir(folder).filePath(QStringLiteral("empty%1.jpg").arg(i))).open(QIODevice::WriteOnly));
    main.setProcessEnvironment(env);
    main.start(program, { folder });
    ASSERT_TRUE(main.waitForStarted());
    ASSERT_TRUE(waitForLog("1,000 files cannot be read: Invalid file: the file is empty (the first 10 are named above, "
                           "990 more not named)"))
        << log().right(4000).toStdString();
    ASSERT_TRUE(pressInWindow({ "ctrl+q" }));
    ASSERT_TRUE(main.waitForFinished(kWindowStepMs)) << log().right(4000).toStdString();
    EXPECT_EQ(main.exitCode(), 0);
    const QString text = log();
    EXPECT_EQ(text.count(" cannot be read: Invalid file: the file is empty\n"), 10) << text.toStdString();
    EXPECT_LT(text.size(), 200000);
}

// A photographer's start on a folder, named through a link (~/Pictures
// often is one): the window opens on the folder the link names, bookmarked,
// with its first photograph current. File > Open Folder... (its key) asks
// for another without holding up the window; a link typed into the chooser
// bookmarks the folder it names too, and the grid shows that folder.
TEST_F(LumivaneWindowProgram, AFolderOnTheCommandLineAndOneChosenWithOpenFolderAreBookmarkedAndShown)
{
    const QString home = QDir(root.path()).canonicalPath();
    const QString shoot = home + "/shoot";
    const QString trip = home + "/trip";
    makePhotos(shoot, 3);
    makePhotos(trip, 2);
    QFile::rename(trip + "/photo0.jpg", trip + "/beach.jpg");
    ASSERT_TRUE(QFile::link(trip, home + "/Pictures"));
    ASSERT_TRUE(QFile::link(shoot, home + "/latest"));
    main.setProcessEnvironment(env);
    main.start(program, { home + "/latest" });
    ASSERT_TRUE(main.waitForStarted());
    ASSERT_TRUE(waitForLog("FilterWindow: opening the folder " + shoot + "\n")) << log().toStdString();
    ASSERT_FALSE(findWindow("^Lumivane X7 \\| photo0\\.jpg").isEmpty())
        << "the folder's first photograph is not current\n" << log().toStdString();
    EXPECT_EQ(ChildProgram::bookmarkedFolders(root.path()), QStringList{ shoot });

    ASSERT_TRUE(pressInWindow({ "ctrl+shift+o" }));
    const QString chooser = findWindow("^Open Folder$");
    ASSERT_FALSE(chooser.isEmpty()) << log().toStdString();
    // The trailing "/" leaves the name completer nothing to offer. On a
    // loaded server a typed key may go astray, and the chooser then warns of
    // a folder that does not exist: the warning is closed and the name typed
    // again over the whole line.
    const QString opened = "FilterWindow: opening the folder " + trip + "\n";
    for (int attempt = 0; attempt < 3 && !log().contains(opened); ++attempt) {
        if (attempt > 0)
            xdotool({ "key", "Return" });
        const QString typedInto = findWindow("^Open Folder$");
        ASSERT_FALSE(typedInto.isEmpty()) << log().toStdString();
        xdotool({ "windowfocus", "--sync", typedInto });
        xdotool({ "key", "ctrl+a" });
        xdotool({ "type", "--delay", "20", home + "/Pictures/" });
        xdotool({ "key", "Return" });
        QDeadlineTimer deadline(kWindowStepMs / 4);
        while (!log().contains(opened) && !deadline.hasExpired())
            QThread::msleep(50);
    }
    ASSERT_TRUE(log().contains(opened)) << log().toStdString();
    EXPECT_FALSE(findWindow("^Lumivane X7 \\| beach\\.jpg").isEmpty())
        << "the chosen folder is not shown\n" << log().toStdString();
    QDeadlineTimer deadline(30000);
    while (ChildProgram::bookmarkedFolders(root.path()).size() < 2 && !deadline.hasExpired())
        QThread::msleep(100);
    EXPECT_EQ(ChildProgram::bookmarkedFolders(root.path()), (QStringList{ shoot, trip }));

    ASSERT_TRUE(pressInWindow({ "ctrl+q" }));
    ASSERT_TRUE(main.waitForFinished(kWindowStepMs)) << log().toStdString();
    EXPECT_EQ(main.exitCode(), 0) << main.readAllStandardError().toStdString();
}

// Three kills in a row: the next start is in safe mode, which holds the
// bookmarks back, yet the bookmarked folder named on its command line is
// shown with its photographs; the other bookmark stays held and stored.
TEST_F(LumivaneWindowProgram, SafeModeShowsTheBookmarkedFolderNamedOnTheCommandLine)
{
    const QString home = QDir(root.path()).canonicalPath();
    const QString shoot = home + "/shoot";
    const QString trip = home + "/trip";
    makePhotos(shoot, 2);
    makePhotos(trip, 1);
    QFile::rename(trip + "/photo0.jpg", trip + "/beach.jpg");
    main.setProcessEnvironment(env);
    for (const QString& folder : { trip, shoot }) {
        main.start(program, { folder });
        ASSERT_TRUE(main.waitForStarted());
        ASSERT_TRUE(waitForLog("FilterWindow: opening the folder " + folder + "\n")) << log().toStdString();
        ASSERT_TRUE(pressInWindow({ "ctrl+q" }));
        ASSERT_TRUE(main.waitForFinished(kWindowStepMs)) << log().toStdString();
    }
    ASSERT_EQ(ChildProgram::bookmarkedFolders(root.path()), (QStringList{ trip, shoot }));
    for (int kill = 0; kill < 3; ++kill) {
        const int before = log().size();
        main.start(program, QStringList());
        ASSERT_TRUE(main.waitForStarted());
        QDeadlineTimer assembled(kWindowStepMs);
        while (!log().mid(before).contains("FilterWindow: assembled for launch mode 1") && !assembled.hasExpired())
            QThread::msleep(50);
        main.kill();
        ASSERT_TRUE(main.waitForFinished(30000));
    }

    main.start(program, { shoot });
    ASSERT_TRUE(main.waitForStarted());
    ASSERT_FALSE(findWindow("^Safe Mode$").isEmpty()) << "no safe mode after three kills\n" << log().toStdString();
    EXPECT_FALSE(findWindow("^Lumivane X7 \\| photo0\\.jpg").isEmpty())
        << "the folder named in safe mode is not shown\n" << log().toStdString();
    ASSERT_TRUE(pressInWindow({ "ctrl+q" }));
    ASSERT_TRUE(main.waitForFinished(kWindowStepMs)) << log().toStdString();
    EXPECT_EQ(main.exitCode(), 0);
    EXPECT_EQ(ChildProgram::bookmarkedFolders(root.path()), (QStringList{ trip, shoot }));
}

// A second start while the window runs, as a file manager's "Open With"
// makes one: its folder, then a photograph, go to the running window, which
// comes to the front with the keyboard focus taken from elsewhere; the
// second start ends at once with 0. A missing file is refused as at any
// start, and a headless second start is still turned away.
TEST_F(LumivaneWindowProgram, ASecondStartHandsItsFolderOrFilesToTheRunningWindowAndBringsItToTheFront)
{
    const QString home = QDir(root.path()).canonicalPath();
    const QString shoot = home + "/shoot";
    const QString trip = home + "/trip";
    makePhotos(shoot, 2);
    const QStringList tripPhotos = makePhotos(trip, 3);
    QFile::rename(trip + "/photo0.jpg", trip + "/beach.jpg");
    main.setProcessEnvironment(env);
    main.start(program, { shoot });
    ASSERT_TRUE(main.waitForStarted());
    ASSERT_TRUE(waitForLog("FilterWindow: opening the folder " + shoot + "\n")) << log().toStdString();
    const QString window = findWindow("^Lumivane X7");
    ASSERT_FALSE(window.isEmpty()) << log().toStdString();
    const QString rootWindow = xdotool({ "search", "--maxdepth", "0", "--name", "" });

    const auto secondStart = [&](const QStringList& arguments, int* code) {
        QProcess second;
        second.setProcessEnvironment(env);
        second.start(program, arguments);
        if (!second.waitForFinished(kWindowStepMs))
            second.kill();
        *code = second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -1;
        return QString::fromLocal8Bit(second.readAllStandardError());
    };
    const struct {
        QStringList arguments;
        QString opened;
        QString title;
    } handed[] = {
        { { trip }, "FilterWindow: opening the folder " + trip + "\n", "^Lumivane X7 \\| beach\\.jpg" },
        { { "file://" + tripPhotos.at(2) }, "FilterWindow: opening 1 files of " + trip + "\n",
          "^Lumivane X7 \\| photo2\\.jpg" },
    };
    for (const auto& start : handed) {
        SCOPED_TRACE(start.arguments.join(' ').toStdString());
        // Another window has the keyboard: here the screen's root.
        xdotool({ "windowfocus", "--sync", rootWindow });
        ASSERT_NE(xdotool({ "getwindowfocus" }), window);
        int code = 0;
        const QString said = secondStart(start.arguments, &code);
        EXPECT_EQ(code, 0) << said.toStdString();
        EXPECT_TRUE(said.contains("handed over to the window already running")) << said.toStdString();
        EXPECT_TRUE(waitForLog(start.opened)) << log().toStdString();
        EXPECT_FALSE(findWindow(start.title).isEmpty()) << log().toStdString();
        QDeadlineTimer focused(kWindowStepMs);
        while (xdotool({ "getwindowfocus" }) != window && !focused.hasExpired())
            QThread::msleep(100);
        EXPECT_EQ(xdotool({ "getwindowfocus" }), window) << "the window did not come to the front";
    }
    QDeadlineTimer bookmarked(30000);
    while (ChildProgram::bookmarkedFolders(root.path()).size() < 2 && !bookmarked.hasExpired())
        QThread::msleep(100);
    EXPECT_EQ(ChildProgram::bookmarkedFolders(root.path()), (QStringList{ shoot, trip }));

    int code = 0;
    QString said = secondStart({ home + "/missing.jpg" }, &code);
    EXPECT_EQ(code, 2);
    EXPECT_TRUE(said.contains("File not found: " + home + "/missing.jpg")) << said.toStdString();
    said = secondStart({ "-no-ui" }, &code);
    EXPECT_EQ(code, 4);
    EXPECT_TRUE(said.contains("already running")) << said.toStdString();

    ASSERT_TRUE(pressInWindow({ "ctrl+q" }));
    ASSERT_TRUE(main.waitForFinished(kWindowStepMs)) << log().toStdString();
    EXPECT_EQ(main.exitCode(), 0) << main.readAllStandardError().toStdString();
    EXPECT_TRUE(processesOfTheHome().isEmpty());
}

TEST_F(LumivaneWindowProgram, AnExternalEditorsLaunchWithTwoFilesQuitsWithCtrlQ)
{
    const QStringList photos = makePhotos(root.filePath("handed"), 2);
    main.setProcessEnvironment(env);
    main.start(program, QStringList{ "-launchmode:external" } + photos);
    ASSERT_TRUE(main.waitForStarted());
    expectAssembly("2: menus File, Edit, Window, Help; buttons Reset, Cancel, Save");
    ASSERT_TRUE(pressInWindow({ "ctrl+q" }));
    ASSERT_TRUE(main.waitForFinished(kWindowStepMs)) << log().toStdString();
    EXPECT_EQ(main.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(main.exitCode(), 0) << main.readAllStandardError().toStdString();
    EXPECT_TRUE(processesOfTheHome().isEmpty());
}

// The share of a picture's pixels near a colour.
double shareOfColour(const QImage& picture, QColor colour)
{
    if (picture.isNull())
        return 0.0;
    qint64 near = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            if (std::abs(pixel.red() - colour.red()) < 40 && std::abs(pixel.green() - colour.green()) < 40
                && std::abs(pixel.blue() - colour.blue()) < 40)
                ++near;
        }
    return double(near) / (qint64(picture.width()) * picture.height());
}

// A host editor hands over a red and a blue photograph: the red one, handed
// first, is the current image (its name in the title) and fills the
// preview, far beyond the size of a thumbnail.
TEST_F(LumivaneWindowProgram, AnExternalEditorsFirstHandedPhotographIsSelectedAndShownInThePreview)
{
    const QString folder = root.filePath("handed");
    QDir().mkpath(folder);
    const QString red = QDir(folder).filePath("red.jpg");
    const QString blue = QDir(folder).filePath("blue.jpg");
    ASSERT_EQ(QProcess::execute("convert", { "-size", "900x600", "xc:#e01010", red }), 0);
    ASSERT_EQ(QProcess::execute("convert", { "-size", "900x600", "xc:#1010e0", blue }), 0);
    main.setProcessEnvironment(env);
    main.start(program, { "-launchmode:external", red, blue });
    ASSERT_TRUE(main.waitForStarted());
    expectAssembly("2: menus File, Edit, Window, Help");
    ASSERT_TRUE(waitForLog("FilterWindow: the first item 'red.jpg' is selected and shown")) << log().toStdString();

    const QString window = findWindow("^Lumivane X7 \\| red\\.jpg");
    ASSERT_FALSE(window.isEmpty()) << "no window titled after the first handed photograph\n" << log().toStdString();

    // The preview renders on its own time: looked at until it shows.
    double redShare = 0.0;
    double blueShare = 0.0;
    const QString shot = root.filePath("window.png");
    QDeadlineTimer deadline(kWindowStepMs);
    while (!deadline.hasExpired()) {
        QProcess grab;
        grab.setProcessEnvironment(env);
        grab.start("import", { "-window", window, shot });
        if (grab.waitForFinished(20000) && grab.exitCode() == 0) {
            const QImage picture(shot);
            redShare = shareOfColour(picture, QColor(0xe0, 0x10, 0x10));
            blueShare = shareOfColour(picture, QColor(0x10, 0x10, 0xe0));
            if (redShare > 0.08)
                break;
        }
        QThread::msleep(500);
    }
    EXPECT_GT(redShare, 0.08) << "the preview does not show the first photograph\n" << log().toStdString();
    EXPECT_LT(blueShare, redShare / 4);

    ASSERT_TRUE(pressInWindow({ "ctrl+q" }));
    ASSERT_TRUE(main.waitForFinished(kWindowStepMs)) << log().toStdString();
    EXPECT_EQ(main.exitCode(), 0) << main.readAllStandardError().toStdString();
    EXPECT_TRUE(processesOfTheHome().isEmpty());
}

TEST_F(LumivaneWindowProgram, APluginRunShowsItsWindowAndEscapeCancelsIt)
{
    // The peer plays the host's plug-in and starts the program as its server.
    const QString channel = QString::number(getpid()) + QStringLiteral("w1");
    peer.setProcessEnvironment(env);
    peer.start(ChildProgram::helper("RemotePeer"),
               { channel, "launch=" + program, "applog=" + root.filePath("server.out"), "renderall=0",
                 "waitfor=cancel", "showui=1" });
    ASSERT_TRUE(peer.waitForStarted());
    expectAssembly("3: menus Edit, Window, Help; buttons Reset, Cancel, Apply");
    cancelWithEscape();
    if (HasFatalFailure())
        return;
    const QString lines = QString::fromUtf8(peer.readAllStandardOutput());
    EXPECT_TRUE(lines.contains("cancel")) << lines.toStdString();
    EXPECT_EQ(peer.exitCode(), 0) << lines.toStdString();
    // The peer waited for the server it started and tells its exit status.
    EXPECT_EQ(lines.split('\n').filter(QRegularExpression("^exit ")), QStringList{ "exit 0" })
        << lines.toStdString() << log().toStdString();
    // The server ends with the run.
    QDeadlineTimer deadline(30000);
    while (!processesOfTheHome().isEmpty() && !deadline.hasExpired())
        QThread::msleep(50);
    EXPECT_TRUE(processesOfTheHome().isEmpty()) << log().toStdString();
}

// The host's version goes from the plug-in through the channel into the
// program's usage events of the run.
TEST_F(LumivaneWindowProgram, APluginRunTellsTheHostsVersionWithItsUsageEvents)
{
    const QString data = ChildProgram::productDataFolder(root.path());
    ASSERT_TRUE(QDir().mkpath(data));
    {
        QSettings shared(data + "/SharedSettings.ini", QSettings::IniFormat);
        shared.setValue("FilterDialog/AnalyticsEnabled", true);
    }
    const QString channel = QString::number(getpid()) + QStringLiteral("w2");
    peer.setProcessEnvironment(env);
    peer.start(ChildProgram::helper("RemotePeer"),
               { channel, "launch=" + program, "applog=" + root.filePath("server.out"), "renderall=0",
                 "waitfor=cancel", "showui=1", "hostversion=14" });
    ASSERT_TRUE(peer.waitForStarted());
    expectAssembly("3: menus Edit, Window, Help; buttons Reset, Cancel, Apply");
    // The start-up checks send the events shortly after the window is
    // built; the recorder writes each as it comes.
    const QString events = data + "/UsageEvents.jsonl";
    QDeadlineTimer recorded(30000);
    while (!QFile::exists(events) && !recorded.hasExpired())
        QThread::msleep(50);
    cancelWithEscape();
    if (HasFatalFailure())
        return;
    QDeadlineTimer deadline(30000);
    while (!processesOfTheHome().isEmpty() && !deadline.hasExpired())
        QThread::msleep(50);
    QFile file(events);
    const QByteArray kept = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    QByteArray sent;
    for (const QByteArray& event : kept.split('\n'))
        if (event.contains("\"category\":\"Plugin\",\"name\":\"HostVersion\""))
            sent += event;
    EXPECT_TRUE(sent.contains("\"14\"")) << kept.constData();
    EXPECT_FALSE(log().contains("did not tell its version")) << log().toStdString();
}

// A shortcut rebound in the preferences is still bound when the program
// starts again: "Quit" gets Ctrl+Shift+K in the first run, which then quits
// the second.
TEST_F(LumivaneWindowProgram, AShortcutReboundInThePreferencesIsBoundAfterARestart)
{
    // The page opens on "Quit" under its category: the search and the
    // expanded category it remembers from an earlier visit.
    {
        QSettings seeded(root.filePath("config/Lumivane Software/lumivanex7.conf"), QSettings::IniFormat);
        seeded.setValue("ShortcutsPreferences/filter", "Quit");
        seeded.beginWriteArray("ShortcutsPreferences/expandedCategories", 1);
        seeded.setArrayIndex(0);
        seeded.setValue("expandedCategory", QStringList{ "Navigating" });
        seeded.endArray();
    }
    {
        // Last shown: the "Shortcuts" page.
        QSettings shared(ChildProgram::productDataFolder(root.path()) + "/SharedSettings.ini", QSettings::IniFormat);
        shared.setValue("PreferencesManager/previousPane", "Shortcuts");
    }
    const QStringList photos = makePhotos(root.filePath("photos"), 1);
    main.setProcessEnvironment(env);
    main.start(program, photos);
    ASSERT_TRUE(main.waitForStarted());
    expectAssembly("1: menus File, Edit, Window, Help");
    ASSERT_TRUE(pressInWindow({ "ctrl+comma" }));
    // Real key presses into whichever window has the focus: the dialog, then
    // the editor popover that grabs the keyboard.
    const auto typeInto = [this](const QString& title, const QStringList& keys) {
        QString window;
        QDeadlineTimer deadline(kWindowStepMs);
        while (window.isEmpty() && !deadline.hasExpired()) {
            window = xdotool({ "search", "--onlyvisible", "--name", title }).split('\n').first();
            if (window.isEmpty())
                QThread::msleep(200);
        }
        if (window.isEmpty())
            return false;
        QThread::msleep(500);
        xdotool({ "windowfocus", "--sync", window });
        for (const QString& key : keys) {
            xdotool({ "key", key });
            QThread::msleep(300);
        }
        return true;
    };
    ASSERT_TRUE(typeInto("^Preferences$", { "Down", "Down", "Return" })) << log().toStdString();
    QThread::msleep(1000);
    // A key no command holds (Ctrl+Shift+K focuses the keywords).
    for (const char* key : { "ctrl+alt+q", "Return" }) {
        xdotool({ "key", key });
        QThread::msleep(500);
    }
    ASSERT_TRUE(typeInto("^Preferences$", { "Escape" })) << log().toStdString();
    ASSERT_TRUE(pressInWindow({ "ctrl+q" }));
    ASSERT_TRUE(main.waitForFinished(kWindowStepMs)) << log().toStdString();
    EXPECT_EQ(main.exitCode(), 0) << main.readAllStandardError().toStdString();
    {
        QSettings stored(root.filePath("config/Lumivane Software/lumivanex7.conf"), QSettings::IniFormat);
        EXPECT_TRUE(stored.value("ShortcutManager/Shortcuts").toByteArray().contains("\"quit\":[\"Ctrl+Alt+Q\""))
            << stored.value("ShortcutManager/Shortcuts").toByteArray().toStdString();
    }

    main.start(program, photos);
    ASSERT_TRUE(main.waitForStarted());
    ASSERT_TRUE(waitForLog("FilterWindow: assembled for launch mode 1"));
    ASSERT_TRUE(pressInWindow({ "ctrl+alt+q" }));
    ASSERT_TRUE(main.waitForFinished(kWindowStepMs)) << log().toStdString();
    EXPECT_EQ(main.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(main.exitCode(), 0);
}

} // namespace

namespace {

QByteArray contentHash(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                          : QByteArray();
}

// The day's last step: the program is killed while the photographer keeps
// raising the exposure of three photographs and their sidecars are being
// written. The next start opens the catalog at a raised debug level, every
// sidecar reads as XMP, and no photograph changed by a byte.
TEST_F(LumivaneWindowProgram, AKillDuringEditsLeavesCatalogSidecarsAndPhotographsWhole)
{
    const QString folder = root.filePath("Day");
    const QStringList photos = makePhotos(folder, 3);
    QMap<QString, QByteArray> hashes;
    for (const QString& photo : photos)
        hashes.insert(photo, contentHash(photo));
    {
        // Sidecars follow edits after 2 s instead of 60, so the kill comes
        // among their writes.
        QSettings shared(ChildProgram::productDataFolder(root.path()) + "/SharedSettings.ini", QSettings::IniFormat);
        shared.setValue("FilterDialog/ForceQuickSidecarFlush", true);
    }
    const QString sidecars = folder + "/Lumivane Software/Lumivane X7";
    main.setProcessEnvironment(env);
    main.start(program, photos);
    ASSERT_TRUE(main.waitForStarted());
    expectAssembly("1: menus File, Edit, Window, Help");
    // The handed photographs are read in before the keys come; the first is
    // selected, Ctrl+A takes all three (again while they are still read in).
    QThread::msleep(3000);
    ASSERT_TRUE(pressInWindow({ "ctrl+a", "shift+f" }));
    QDeadlineTimer deadline(kWindowStepMs);
    int presses = 1;
    while (QDir(sidecars).entryList(QDir::Files).size() < 3 && !deadline.hasExpired()) {
        xdotool({ "key", "ctrl+a", "shift+f" });
        ++presses;
        QThread::msleep(250);
    }
    ASSERT_EQ(QDir(sidecars).entryList(QDir::Files).size(), 3) << "no sidecars after " << presses << " edits";
    // More edits, each flushed 2 s later; the kill lands inside that run.
    for (int i = 0; i < 9; ++i) {
        xdotool({ "key", "shift+f" });
        QThread::msleep(250);
    }
    main.kill();
    ASSERT_TRUE(main.waitForFinished(30000));

    const int killedRun = log().size();
    const auto nextRun = [&] { return log().mid(killedRun); };
    main.start(program, QStringList());
    ASSERT_TRUE(main.waitForStarted());
    QDeadlineTimer started(kWindowStepMs);
    while (!nextRun().contains("FilterWindow: assembled for launch mode 1") && !started.hasExpired())
        QThread::msleep(50);
    ASSERT_TRUE(nextRun().contains("FilterWindow: assembled for launch mode 1")) << nextRun().toStdString();
    // One unclean run before: the start-up timing marks are on.
    EXPECT_TRUE(nextRun().contains("Startup Timing: ")) << nextRun().toStdString();
    EXPECT_FALSE(nextRun().contains("the catalog could not be opened")) << nextRun().toStdString();
    ASSERT_TRUE(pressInWindow({ "ctrl+q" }));
    ASSERT_TRUE(main.waitForFinished(kWindowStepMs)) << log().toStdString();
    EXPECT_EQ(main.exitCode(), 0) << main.readAllStandardError().toStdString();

    for (const QString& photo : photos)
        EXPECT_EQ(contentHash(photo), hashes.value(photo)) << photo.toStdString() << " changed";
    const QStringList written = QDir(sidecars).entryList(QDir::Files);
    EXPECT_EQ(written.size(), 3) << written.join(", ").toStdString();
    for (const QString& name : written) {
        QProcess exiftool;
        exiftool.start("exiftool", { "-s3", "-FileType", QDir(sidecars).filePath(name) });
        ASSERT_TRUE(exiftool.waitForFinished(30000));
        EXPECT_EQ(exiftool.exitCode(), 0) << name.toStdString();
        EXPECT_EQ(exiftool.readAllStandardOutput().trimmed(), QByteArray("XMP")) << name.toStdString();
    }
}

// The first start in a home that holds an earlier version's presets brings
// them in by itself, shows what came in over the window without holding the
// start up (Return closes it, then Ctrl+Q reaches the window), keeps the
// user's newer preset of the same name, and never runs again.
TEST_F(LumivaneWindowProgram, TheFirstStartBringsInAnEarlierVersionsPresetsAndShowsTheResults)
{
    auto setting = [](const QString& name, double exposure) {
        MediaParams params;
        params.setVersion(20210901);
        params.setValue(0, EditKey::SettingName, name);
        params.setValue(0, EditKey::SettingCategory, QStringLiteral("Portraits"));
        params.setValue(0, fourCharCode("CFex"), exposure);
        return params.toJson(QStringLiteral("Lumivane"), true);
    };
    const QString earlier = root.filePath("data/Lumivane Software/Lumivane X6/Lumivane");
    const QString current = ChildProgram::productDataFolder(root.path()) + "/Lumivane";
    QDir().mkpath(earlier);
    QDir().mkpath(current);
    auto write = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write(earlier + "/Portraits__Warm.r1o", setting("Warm", 0.5));
    write(earlier + "/Portraits__Mine.r1o", setting("Mine", 0.25));
    write(earlier + "/Broken.r1o", "[{\"header\": ");
    write(current + "/Portraits__Mine.r1o", "edited in this version");

    main.setProcessEnvironment(env);
    main.start(program, makePhotos(root.filePath("photos"), 1));
    ASSERT_TRUE(main.waitForStarted());
    ASSERT_TRUE(waitForLog("the import of an earlier version's presets reports")) << log().toStdString();
    EXPECT_TRUE(log().contains("The automated settings upgrader failed on the following settings:"));
    const QString results = findWindow("^Lumivane$");
    ASSERT_FALSE(results.isEmpty()) << log().toStdString();
    xdotool({ "windowfocus", "--sync", results });
    xdotool({ "key", "--window", results, "Return" });
    QDeadlineTimer closed(kWindowStepMs);
    while (!xdotool({ "search", "--onlyvisible", "--name", "^Lumivane$" }).isEmpty() && !closed.hasExpired())
        QThread::msleep(200);
    ASSERT_TRUE(pressInWindow({ "ctrl+q" }));
    ASSERT_TRUE(main.waitForFinished(kWindowStepMs)) << log().toStdString();
    EXPECT_EQ(main.exitCode(), 0) << main.readAllStandardError().toStdString();

    QFile warm(current + "/Portraits__Warm.r1o");
    ASSERT_TRUE(warm.open(QIODevice::ReadOnly)) << log().toStdString();
    EXPECT_TRUE(warm.readAll().contains("\"CFex\": 0.5"));
    QFile mine(current + "/Portraits__Mine.r1o");
    ASSERT_TRUE(mine.open(QIODevice::ReadOnly));
    EXPECT_EQ(mine.readAll(), QByteArray("edited in this version"));
    EXPECT_FALSE(QFile::exists(current + "/Broken.r1o"));
    {
        QSettings shared(ChildProgram::productDataFolder(root.path()) + "/SharedSettings.ini", QSettings::IniFormat);
        EXPECT_TRUE(shared.value("FilterDialog/User Settings Imported").toBool());
    }

    // Once only: a preset added to the earlier folder since stays there.
    write(earlier + "/Portraits__Later.r1o", setting("Later", 0.75));
    const int firstRun = log().size();
    main.start(program, QStringList());
    ASSERT_TRUE(main.waitForStarted());
    QDeadlineTimer started(kWindowStepMs);
    while (!log().mid(firstRun).contains("FilterWindow: assembled for launch mode 1") && !started.hasExpired())
        QThread::msleep(50);
    ASSERT_TRUE(log().mid(firstRun).contains("FilterWindow: assembled for launch mode 1"));
    QThread::msleep(1500);
    ASSERT_TRUE(pressInWindow({ "ctrl+q" }));
    ASSERT_TRUE(main.waitForFinished(kWindowStepMs)) << log().toStdString();
    EXPECT_FALSE(log().mid(firstRun).contains("the import of an earlier version's presets reports"));
    EXPECT_FALSE(QFile::exists(current + "/Portraits__Later.r1o"));
}

} // namespace

namespace {

// The centre of the pixels near a colour, in the picture's coordinates; a
// null point when fewer than `atLeast` show it.
QPoint centreOfColour(const QImage& picture, QColor colour, int atLeast)
{
    qint64 sumX = 0;
    qint64 sumY = 0;
    int near = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            if (std::abs(pixel.red() - colour.red()) < 40 && std::abs(pixel.green() - colour.green()) < 40
                && std::abs(pixel.blue() - colour.blue()) < 40) {
                sumX += x;
                sumY += y;
                ++near;
            }
        }
    return near < atLeast ? QPoint() : QPoint(int(sumX / near), int(sumY / near));
}

QPoint LumivaneWindowProgram::waitForColourOnScreen(QColor colour, int atLeast)
{
    const QString shot = root.filePath("screen.png");
    QPoint centre;
    QDeadlineTimer shown(90000);
    while (centre.isNull() && !shown.hasExpired()) {
        QProcess grab;
        grab.setProcessEnvironment(env);
        grab.start("import", { "-window", "root", shot });
        if (grab.waitForFinished(20000) && grab.exitCode() == 0)
            centre = centreOfColour(QImage(shot), colour, atLeast);
        if (centre.isNull())
            QThread::msleep(500);
    }
    return centre;
}

bool LumivaneWindowProgram::waitForColourArea(QColor colour, const std::function<bool(int)>& wanted)
{
    const QString shot = root.filePath("screen.png");
    QDeadlineTimer shown(90000);
    while (!shown.hasExpired()) {
        QProcess grab;
        grab.setProcessEnvironment(env);
        grab.start("import", { "-window", "root", shot });
        if (grab.waitForFinished(20000) && grab.exitCode() == 0) {
            const QImage picture(shot);
            int near = 0;
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x) {
                    const QColor pixel = picture.pixelColor(x, y);
                    near += std::abs(pixel.red() - colour.red()) < 40 && std::abs(pixel.green() - colour.green()) < 40
                            && std::abs(pixel.blue() - colour.blue()) < 40;
                }
            if (wanted(near))
                return true;
        }
        QThread::msleep(500);
    }
    return false;
}

void LumivaneWindowProgram::clickAt(const QString& window, QPoint point)
{
    xdotool({ "windowfocus", "--sync", window });
    xdotool({ "mousemove", "--sync", QString::number(point.x()), QString::number(point.y()) });
    xdotool({ "click", "1" });
}


// Good photographs beside bad sidecars (an empty one, and one holding an
// entity-expansion packet): the grid shows each photograph, not the
// broken-file picture, and the log says why each sidecar was not read.
TEST_F(LumivaneWindowProgram, AGoodPhotographBesideABadSidecarIsShown)
{
    const QString folder = root.filePath("Shoot");
    QDir().mkpath(folder);
    const QString green = QDir(folder).filePath("green.jpg");
    const QString red = QDir(folder).filePath("red.jpg");
    ASSERT_EQ(QProcess::execute("convert", { "-size", "600x400", "xc:#10c010", green }), 0);
    ASSERT_EQ(QProcess::execute("convert", { "-size", "600x400", "xc:#c01010", red }), 0);
    QFile empty(green + ".xmp");
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    QFile entities(red + ".xmp");
    ASSERT_TRUE(entities.open(QIODevice::WriteOnly));
    entities.write("<?xml version=\"1.0\"?>\n<!DOCTYPE x [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
                   "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\">]>\n<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                   "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
                   "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:Label=\"&c;\"/></rdf:RDF></x:xmpmeta>\n");
    entities.close();

    main.setProcessEnvironment(env);
    main.start(program, { folder });
    ASSERT_TRUE(main.waitForStarted());
    expectAssembly("1: menus File, Edit, Window, Help");
    EXPECT_TRUE(waitForLog("sidecar " + green + ".xmp unreadable (the file is empty)")) << log().toStdString();
    EXPECT_TRUE(waitForLog("sidecar " + red + ".xmp unreadable (")) << log().toStdString();
    // A grid thumbnail is about 90 by 60 pixels.
    EXPECT_FALSE(waitForColourOnScreen(QColor("#c01010"), 2500).isNull()) << "the red photograph is not shown";
    EXPECT_FALSE(waitForColourOnScreen(QColor("#10c010"), 2500).isNull()) << "the green photograph is not shown";
    ASSERT_TRUE(pressInWindow({ "ctrl+q" }));
    ASSERT_TRUE(main.waitForFinished(kWindowStepMs)) << log().toStdString();
    EXPECT_EQ(main.exitCode(), 0);
}

// The star rating the catalog file of the home holds for a photograph's own
// item; -1 when it holds none.
int catalogRating(const QString& home, const QString& fileName)
{
    int rating = -1;
    const QString name = QStringLiteral("rating-") + fileName;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(ChildProgram::productDataFolder(home) + "/db/lumivane.db");
        if (db.open()) {
            QSqlQuery query(db);
            query.prepare("SELECT AV.IntValue FROM Edits E JOIN MediaFiles MF ON MF.Id = E.MediaFileId "
                          "JOIN EditAttribs EA ON EA.EditId = E.Id JOIN AttributeValues AV ON AV.Id = EA.ValueId "
                          "JOIN Attributes A ON A.Id = AV.AttribId "
                          "WHERE MF.FileName = ? AND E.Id = E.Master AND NOT E.Deleted AND A.Name = 'MPR_StarRating'");
            query.addBindValue(fileName);
            rating = query.exec() && query.next() ? query.value(0).toInt() : 0;
        }
    }
    QSqlDatabase::removeDatabase(name);
    return rating;
}

int catalogCount(const QString& root, const QString& statement);
bool catalogChange(const QString& root, const QString& statement);

// What the catalog holds that no sidecar could take stays the truth across
// starts. Two photographs, one whose own sidecar is damaged (a line of
// text), one whose own sidecar cannot be read (mode 000, the program
// without root's powers over permissions), are rated 4 and the program
// quits; the next start of the real program on the same home reads the
// folder again and still has 4 for both. The damaged sidecar was kept
// beside under its backup name and a new one written; the unreadable one
// is left as it is, and named in the window once in each run.
TEST_F(LumivaneWindowProgram, ARatingOverADamagedOrUnreadableSidecarOutlastsARestart)
{
    // The program runs as a user's does: as root, without the capabilities
    // that read any file whatever its mode.
    QString launcher = program;
    QStringList launch;
    if (::geteuid() == 0) {
        launcher = QStandardPaths::findExecutable("setpriv");
        if (launcher.isEmpty())
            GTEST_SKIP() << "root reads a sidecar of mode 000 and setpriv is not here to drop that";
        launch = QStringList{ "--inh-caps=-dac_override,-dac_read_search",
                              "--bounding-set=-dac_override,-dac_read_search", program };
    }
    const QString folder = root.filePath("Shoot");
    QDir().mkpath(folder + "/Lumivane Software/Lumivane X7");
    const QString damaged = QDir(folder).filePath("damaged.jpg");
    const QString locked = QDir(folder).filePath("locked.jpg");
    ASSERT_EQ(QProcess::execute("convert", { "-size", "320x240", "plasma:", damaged }), 0);
    ASSERT_EQ(QProcess::execute("convert", { "-size", "320x240", "plasma:", locked }), 0);
    const QByteArray packet = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                              "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
                              "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:Rating=\"2\"/></rdf:RDF></x:xmpmeta>\n";
    for (const auto& [photo, bytes] : { std::make_pair(damaged, QByteArray("a line of text\n")), std::make_pair(locked, packet) }) {
        QFile sidecar(sidecarOf(photo));
        ASSERT_TRUE(sidecar.open(QIODevice::WriteOnly));
        sidecar.write(bytes);
    }
    ASSERT_TRUE(QFile::setPermissions(sidecarOf(locked), QFileDevice::Permissions()));
    const auto unlock = qScopeGuard([&] { QFile::setPermissions(sidecarOf(locked), QFileDevice::ReadOwner | QFileDevice::WriteOwner); });
    const QString named = QStringLiteral("told the user: The sidecar of \u201clocked.jpg\u201d cannot be read: "
                                         "Permission denied. %1 is left as it is")
                              .arg(sidecarOf(locked));

    // The first run rates both.
    main.setProcessEnvironment(env);
    main.start(launcher, launch + QStringList{ damaged, locked });
    ASSERT_TRUE(main.waitForStarted());
    ASSERT_TRUE(waitForLog("FilterWindow: opening 2 files of ")) << log().toStdString();
    ASSERT_FALSE(findWindow("^Lumivane X7 \\| damaged\\.jpg").isEmpty()) << log().toStdString();
    ASSERT_TRUE(pressInWindow({ "4" }));
    EXPECT_TRUE(waitForLog(named)) << log().toStdString();
    QDeadlineTimer rated(kWindowStepMs);
    while (sidecarRating(sidecarOf(damaged)) != "4" && !rated.hasExpired())
        QThread::msleep(200);
    EXPECT_EQ(sidecarRating(sidecarOf(damaged)), "4") << log().toStdString();
    ASSERT_TRUE(pressInWindow({ "ctrl+q" }));
    ASSERT_TRUE(main.waitForFinished(kWindowStepMs)) << log().toStdString();
    ASSERT_EQ(main.exitCode(), 0) << main.readAllStandardError().toStdString();
    EXPECT_EQ(log().count(named), 1);
    QFile kept(sidecarOf(damaged) + ".bck");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << log().toStdString();
    EXPECT_EQ(kept.readAll(), QByteArray("a line of text\n"));
    EXPECT_EQ(catalogRating(root.path(), "damaged.jpg"), 4);
    EXPECT_EQ(catalogRating(root.path(), "locked.jpg"), 4);
    // As if the sidecar had been read before it was locked: only the second
    // run's read can tell the catalog that it is refused.
    const QString refused = QStringLiteral("SELECT COUNT(*) FROM MediaFiles WHERE FileName = 'locked.jpg' AND "
                                           "SidecarValidity = %1")
                                .arg(MediaFile::kSidecarRefused);
    EXPECT_EQ(catalogCount(root.path(), refused), 1);
    ASSERT_TRUE(catalogChange(root.path(), "UPDATE MediaFiles SET SidecarValidity = 0 WHERE FileName = 'locked.jpg'"));

    // The second start reads the folder again, the unreadable sidecar
    // among it, and tries the sidecar it still owes.
    const int firstRun = log().size();
    const auto secondRun = [&] { return log().mid(firstRun); };
    main.start(launcher, launch + QStringList{ folder });
    ASSERT_TRUE(main.waitForStarted());
    const QString readAgain = "PushMetaData: sidecar " + sidecarOf(locked) + " unreadable";
    QDeadlineTimer owed(kWindowStepMs);
    while (!(secondRun().contains(named) && secondRun().contains(readAgain)) && !owed.hasExpired())
        QThread::msleep(100);
    EXPECT_TRUE(secondRun().contains(named)) << secondRun().toStdString();
    EXPECT_TRUE(secondRun().contains(readAgain)) << secondRun().toStdString();
    // The read's outcome reaches the catalog before the quit.
    QDeadlineTimer stored(kWindowStepMs);
    while (catalogCount(root.path(), refused) != 1 && !stored.hasExpired())
        QThread::msleep(200);
    EXPECT_EQ(catalogCount(root.path(), refused), 1) << secondRun().toStdString();
    ASSERT_TRUE(pressInWindow({ "ctrl+q" }));
    ASSERT_TRUE(main.waitForFinished(kWindowStepMs)) << log().toStdString();
    EXPECT_EQ(main.exitCode(), 0) << main.readAllStandardError().toStdString();
    EXPECT_EQ(secondRun().count(named), 1);
    EXPECT_EQ(catalogRating(root.path(), "damaged.jpg"), 4);
    EXPECT_EQ(catalogRating(root.path(), "locked.jpg"), 4);
    EXPECT_EQ(sidecarRating(sidecarOf(damaged)), "4");
}

// The second start on the folder the first one read in: a click on a
// thumbnail selects the photograph, a digit rates it (its sidecar, read by
// exiftool, says so), undo takes the rating back, and Ctrl+E exports it.
TEST_F(LumivaneWindowProgram, AfterARestartAClickedThumbnailIsRatedUndoneAndExported)
{
    const QString folder = root.filePath("Shoot");
    QStringList photos = makePhotos(folder, 4);
    // The one to click: a colour no plasma fills a thumbnail with.
    const QString target = QDir(folder).filePath("target.jpg");
    ASSERT_EQ(QProcess::execute("convert", { "-size", "600x400", "xc:#10c010", target }), 0);
    photos << target;
    const QString sidecar = folder + "/Lumivane Software/Lumivane X7/target.jpg.lumivanex7";
    const QString exports = root.filePath("Exports");
    QDir().mkpath(exports);
    {
        QSettings shared(ChildProgram::productDataFolder(root.path()) + "/SharedSettings.ini", QSettings::IniFormat);
        shared.setValue("FilterDialog/ForceQuickSidecarFlush", true);
        setExportFolder(root.path(), exports);
    }

    // The first start reads the folder into the new catalog; named as a
    // folder, not as its files, so that it leaves one photograph selected,
    // not every one handed over.
    main.setProcessEnvironment(env);
    main.start(program, { folder });
    ASSERT_TRUE(main.waitForStarted());
    expectAssembly("1: menus File, Edit, Window, Help");
    ASSERT_TRUE(waitForLog("FilterWindow: the first scan into the new catalog has ended")) << log().toStdString();
    ASSERT_TRUE(pressInWindow({ "ctrl+q" }));
    ASSERT_TRUE(main.waitForFinished(kWindowStepMs)) << log().toStdString();
    ASSERT_EQ(main.exitCode(), 0) << main.readAllStandardError().toStdString();

    const int firstRun = log().size();
    const auto secondRun = [&] { return log().mid(firstRun); };
    main.start(program, QStringList());
    ASSERT_TRUE(main.waitForStarted());
    const QString window = findWindow("^Lumivane X7");
    ASSERT_FALSE(window.isEmpty()) << secondRun().toStdString();

    // The grid shows the folder again: the target's thumbnail, found on the
    // screen and clicked there.
    const QPoint thumbnail = waitForColourOnScreen(QColor(0x10, 0xc0, 0x10), 400);
    ASSERT_FALSE(thumbnail.isNull()) << "no thumbnail of the target after the restart\n" << secondRun().toStdString();
    clickAt(window, thumbnail);
    QThread::msleep(500);

    const auto ratingBecomes = [&](const QString& rating) {
        QDeadlineTimer deadline(30000);
        while (sidecarRating(sidecar) != rating && !deadline.hasExpired())
            QThread::msleep(300);
        return sidecarRating(sidecar) == rating;
    };
    ASSERT_TRUE(pressInWindow({ "2" }));
    EXPECT_TRUE(ratingBecomes("2")) << "the clicked photograph was not rated: '" << sidecarRating(sidecar).toStdString()
                                    << "'\n" << secondRun().toStdString();
    ASSERT_TRUE(pressInWindow({ "ctrl+z" }));
    EXPECT_TRUE(ratingBecomes("0")) << "undo left '" << sidecarRating(sidecar).toStdString() << "'";

    ASSERT_TRUE(pressInWindow({ "ctrl+e" }));
    const QString dialog = findWindow("^Export to Folder$");
    ASSERT_FALSE(dialog.isEmpty()) << "the export dialog did not open\n" << secondRun().toStdString();
    QThread::msleep(500);
    xdotool({ "windowfocus", "--sync", dialog });
    xdotool({ "key", "--window", dialog, "Return" });
    QDeadlineTimer exported(kWindowStepMs);
    while (QDir(exports).entryList(QDir::Files).isEmpty() && !exported.hasExpired())
        QThread::msleep(300);
    const QStringList written = QDir(exports).entryList(QDir::Files);
    ASSERT_EQ(written.size(), 1) << written.join(", ").toStdString() << "\n" << secondRun().toStdString();
    EXPECT_TRUE(written.first().startsWith("target")) << written.first().toStdString();

    ASSERT_TRUE(pressInWindow({ "ctrl+q" }));
    ASSERT_TRUE(main.waitForFinished(kWindowStepMs)) << secondRun().toStdString();
    EXPECT_EQ(main.exitCode(), 0) << main.readAllStandardError().toStdString();
}

// An edit waits for the sidecar writer's delay (a minute without the quick
// flush), but an export writes it first: the sidecar is there as soon as the
// exported file, well within that minute.
TEST_F(LumivaneWindowProgram, AnExportWritesTheEditsWaitingForTheirSidecars)
{
    const QString folder = root.filePath("Shoot");
    const QStringList photos = makePhotos(folder, 2);
    const QString exports = root.filePath("Exports");
    QDir().mkpath(exports);
    setExportFolder(root.path(), exports);
    main.setProcessEnvironment(env);
    main.start(program, { folder });
    ASSERT_TRUE(main.waitForStarted());
    ASSERT_TRUE(waitForLog("FilterWindow: opening the folder ")) << log().toStdString();
    ASSERT_FALSE(findWindow("^Lumivane X7 \\| photo0\\.jpg").isEmpty()) << log().toStdString();
    // Next Preset: the first factory preset edits the first photograph.
    ASSERT_TRUE(pressInWindow({ "period" }));
    ASSERT_FALSE(findWindow("^Lumivane X7 \\| photo0\\.jpg \\| Brighten$").isEmpty()) << log().toStdString();
    const QString sidecar = sidecarOf(photos.at(0));
    ASSERT_FALSE(QFileInfo::exists(sidecar));

    ASSERT_TRUE(pressInWindow({ "ctrl+e" }));
    const QString dialog = findWindow("^Export to Folder$");
    ASSERT_FALSE(dialog.isEmpty()) << "the export dialog did not open\n" << log().toStdString();
    xdotool({ "windowfocus", "--sync", dialog });
    xdotool({ "key", "--window", dialog, "Return" });
    QDeadlineTimer exported(kWindowStepMs);
    while (QDir(exports).entryList(QDir::Files).isEmpty() && !exported.hasExpired())
        QThread::msleep(200);
    ASSERT_EQ(QDir(exports).entryList(QDir::Files).size(), 1) << log().toStdString();
    QDeadlineTimer written(30000);
    while (!QFileInfo::exists(sidecar) && !written.hasExpired())
        QThread::msleep(200);
    EXPECT_TRUE(QFileInfo::exists(sidecar)) << "the edit still waits for its sidecar\n" << log().toStdString();

    ASSERT_TRUE(pressInWindow({ "ctrl+q" }));
    ASSERT_TRUE(main.waitForFinished(kWindowStepMs)) << log().toStdString();
    EXPECT_EQ(main.exitCode(), 0) << main.readAllStandardError().toStdString();
}

// A photographer picks the second photograph of a folder and quits; the next
// start, a new process whose items come from the catalog as they are read,
// shows that photograph again and keeps it the selection.
TEST_F(LumivaneWindowProgram, TheChosenPhotographIsCurrentAndSelectedAgainAfterARestart)
{
    const QString folder = root.filePath("Shoot");
    makePhotos(folder, 1);
    QFile::rename(QDir(folder).filePath("photo0.jpg"), QDir(folder).filePath("a.jpg"));
    // The one to click, second by name: a colour no plasma fills a thumbnail with.
    ASSERT_EQ(QProcess::execute("convert", { "-size", "600x400", "xc:#10c010", QDir(folder).filePath("b.jpg") }), 0);
    for (const char* name : { "c.jpg", "d.jpg" })
        ASSERT_EQ(QProcess::execute("convert", { "-size", "320x240", "plasma:", QDir(folder).filePath(name) }), 0);
    // Each taken on a day of its own: the grid groups them by day, so the
    // chosen one arrives in a group after the first.
    const QStringList names{ "a.jpg", "b.jpg", "c.jpg", "d.jpg" };
    for (int i = 0; i < names.size(); ++i)
        ASSERT_EQ(QProcess::execute("exiftool", { "-q", "-overwrite_original",
                                                  QStringLiteral("-DateTimeOriginal=2026:05:0%1 10:00:00").arg(i + 1),
                                                  QDir(folder).filePath(names.at(i)) }),
                  0);
    const QString config = root.filePath("config/Lumivane Software/lumivanex7.conf");
    const auto savedSelection = [&] {
        QSettings stored(config, QSettings::IniFormat);
        return std::make_pair(stored.value("MediaItemsSelectionModel/selected").toString(),
                              stored.value("MediaItemsSelectionModel/current").toString());
    };

    main.setProcessEnvironment(env);
    main.start(program, { folder });
    ASSERT_TRUE(main.waitForStarted());
    ASSERT_TRUE(waitForLog("FilterWindow: the first scan into the new catalog has ended")) << log().toStdString();
    const QString window = findWindow("^Lumivane X7 \\| a\\.jpg");
    ASSERT_FALSE(window.isEmpty()) << log().toStdString();
    const QPoint thumbnail = waitForColourOnScreen(QColor(0x10, 0xc0, 0x10), 400);
    ASSERT_FALSE(thumbnail.isNull()) << "no thumbnail of b.jpg\n" << log().toStdString();
    clickAt(window, thumbnail);
    ASSERT_FALSE(findWindow("^Lumivane X7 \\| b\\.jpg").isEmpty()) << "the click did not make b.jpg current";
    ASSERT_TRUE(pressInWindow({ "ctrl+q" }));
    ASSERT_TRUE(main.waitForFinished(kWindowStepMs)) << log().toStdString();
    ASSERT_EQ(main.exitCode(), 0) << main.readAllStandardError().toStdString();
    const auto chosen = savedSelection();
    ASSERT_FALSE(chosen.first.isEmpty());
    ASSERT_EQ(chosen.first, chosen.second) << "b.jpg alone is selected and current";

    const int firstRun = log().size();
    const auto secondRun = [&] { return log().mid(firstRun); };
    main.start(program, QStringList());
    ASSERT_TRUE(main.waitForStarted());
    EXPECT_FALSE(findWindow("^Lumivane X7 \\| b\\.jpg").isEmpty())
        << "b.jpg is not current after the restart\n" << secondRun().toStdString();
    ASSERT_TRUE(pressInWindow({ "ctrl+q" }));
    ASSERT_TRUE(main.waitForFinished(kWindowStepMs)) << secondRun().toStdString();
    EXPECT_EQ(main.exitCode(), 0) << main.readAllStandardError().toStdString();
    // What the second run held at its quit: the same choice.
    EXPECT_EQ(savedSelection(), chosen);
}

// ---- Files written where no one else can redirect them, and none left unwritten

// The catalog of a program started in `root`, read as another reader would:
// the number of answers of the statement.
int catalogCount(const QString& root, const QString& statement)
{
    int count = -1;
    const QString name = QStringLiteral("reader-%1").arg(QUuid::createUuid().toString());
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(ChildProgram::productDataFolder(root) + "/db/lumivane.db");
        // Not opened read-only: such a connection does not see what the
        // program's log of changes (-wal) holds yet.
        if (db.open()) {
            QSqlQuery query(db);
            query.exec("PRAGMA query_only = 1");
            if (query.exec(statement) && query.next())
                count = query.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return count;
}

// Runs a statement that changes the catalog of a program started in `root`
// while no program has it open.
bool catalogChange(const QString& root, const QString& statement)
{
    bool done = false;
    const QString name = QStringLiteral("writer-%1").arg(QUuid::createUuid().toString());
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(ChildProgram::productDataFolder(root) + "/db/lumivane.db");
        QSqlQuery query(db);
        done = db.open() && query.exec(statement) && query.numRowsAffected() > 0;
    }
    QSqlDatabase::removeDatabase(name);
    return done;
}

// Items whose state the catalog holds newer than their sidecar: what is
// owed to sidecars.
int owedSidecars(const QString& root)
{
    return catalogCount(root, "SELECT COUNT(*) FROM Edits E, MediaFiles MF WHERE MF.Id = E.MediaFileId AND NOT "
                              "E.Deleted AND MF.SidecarLastModified IS NOT NULL AND julianday(E.EditTime) > "
                              "julianday(MF.SidecarLastModified)");
}

// The rating and the edit of every sidecar in the folder, by file name, as
// exiftool reads them.
QMap<QString, QJsonObject> sidecarTags(const QString& folder)
{
    QProcess exiftool;
    exiftool.start("exiftool", { "-j", "-q", "-ext", "lumivanex7", "-XMP-xmp:Rating",
                                 "-XMP-brackenfoldlumivane:Renderparams", folder });
    QMap<QString, QJsonObject> tags;
    if (!exiftool.waitForFinished(120000))
        return tags;
    for (const QJsonValue& entry : QJsonDocument::fromJson(exiftool.readAllStandardOutput()).array()) {
        const QJsonObject object = entry.toObject();
        tags.insert(QFileInfo(object.value("SourceFile").toString()).fileName(), object);
    }
    return tags;
}

// Photographs made quickly: one plasma, copied.
QStringList copiesOfOnePhoto(const QString& folder, int count)
{
    QDir().mkpath(folder);
    const QString first = QDir(folder).filePath("p0000.jpg");
    QProcess::execute("convert", { "-size", "160x120", "plasma:", first });
    QStringList photos{ first };
    for (int i = 1; i < count; ++i) {
        const QString copy = QDir(folder).filePath(QStringLiteral("p%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
        QFile::copy(first, copy);
        photos << copy;
    }
    return photos;
}

// A studio's photo folder every local user may write in: another user (the
// stand-in user 65534, root only) made the program's sidecar folder there
// and keeps links to the photographer's private file under the names a
// sidecar write took. Rating the photographs never writes through them:
// the private file stays as it was and every sidecar is a file of its own
// holding the rating.
TEST_F(LumivaneWindowProgram, AnotherUsersLinksInASharedPhotoFolderNeverTakeASidecarWrite)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another local user (the stand-in 65534) can be played as root only";
    const QString secret = root.filePath("secret.txt");
    {
        QFile f(secret);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("SECRET");
    }
    ::chmod(QFile::encodeName(secret).constData(), 0600);
    const QString shared = root.filePath("studio");
    const QStringList photos = makePhotos(shared, 3);
    const QString sidecars = shared + "/Lumivane Software/Lumivane X7";
    ASSERT_TRUE(QDir().mkpath(sidecars));
    for (const QString& folder : { root.path(), shared, shared + "/Lumivane Software", sidecars })
        ::chmod(QFile::encodeName(folder).constData(), 0777);
    ::chown(QFile::encodeName(shared + "/Lumivane Software").constData(), 65534, 65534);
    ::chown(QFile::encodeName(sidecars).constData(), 65534, 65534);
    QStringList kept;
    for (const QString& photo : photos)
        kept << "\"" + sidecarOf(photo) + ".tmp\"";
    QProcess other;
    other.start("setpriv", { "--reuid=65534", "--regid=65534", "--clear-groups", "sh", "-c",
                             "while :; do for f in " + kept.join(' ') + "; do ln -sfn \"$0\" \"$f\"; done; done",
                             secret });
    ASSERT_TRUE(other.waitForStarted());
    QDeadlineTimer planted(10000);
    while (!QFileInfo(sidecarOf(photos.at(0)) + ".tmp").isSymLink() && !planted.hasExpired())
        QThread::msleep(20);
    ASSERT_TRUE(QFileInfo(sidecarOf(photos.at(0)) + ".tmp").isSymLink()) << other.readAllStandardError().toStdString();

    main.setProcessEnvironment(env);
    main.start(program, photos);
    ASSERT_TRUE(main.waitForStarted());
    ASSERT_TRUE(waitForLog("FilterWindow: opening 3 files of ")) << log().toStdString();
    QThread::msleep(2000);
    ASSERT_TRUE(pressInWindow({ "ctrl+a", "2" }));
    const auto allRated = [&] {
        for (const QString& photo : photos)
            if (sidecarRating(sidecarOf(photo)) != "2")
                return false;
        return true;
    };
    QDeadlineTimer deadline(kWindowStepMs);
    while (!allRated() && !deadline.hasExpired())
        QThread::msleep(300);
    ASSERT_TRUE(pressInWindow({ "ctrl+q" }));
    ASSERT_TRUE(main.waitForFinished(kWindowStepMs)) << log().toStdString();
    other.kill();
    other.waitForFinished();

    QFile f(secret);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("SECRET")) << "the private file was written through a planted link";
    for (const QString& photo : photos) {
        EXPECT_FALSE(QFileInfo(sidecarOf(photo)).isSymLink()) << photo.toStdString();
        EXPECT_EQ(sidecarRating(sidecarOf(photo)), "2") << photo.toStdString() << "\n" << log().toStdString();
    }
}

// Every file of the program's own that a run leaves in its data, config and
// cache folders (the catalog with its log and index, its lock, the settings
// files, collections, preset stores, caches, the run's lock) is replaced by
// a link that another user (the stand-in 65534) made to a file of theirs
// that everyone may write, as an attacker who wants the photographer's
// folders, names and keywords would. The next run never opens a file behind
// a link, for reading or writing, and tells the window what it set aside;
// its catalog is a regular file of the user's own again.
TEST_F(LumivaneWindowProgram, NoFileOfTheProgramsOwnIsOpenedThroughAnotherUsersLink)
{
    if (!OtherUsersLinks::canPlayAnotherUser())
        GTEST_SKIP() << OtherUsersLinks::skipReason();
    const QString home = QDir(root.path()).canonicalPath();
    const QString shoot = home + "/shoot";
    makePhotos(shoot, 2);
    main.setProcessEnvironment(env);
    main.start(program, { shoot });
    ASSERT_TRUE(main.waitForStarted());
    ASSERT_TRUE(waitForLog("FilterWindow: opening the folder " + shoot + "\n")) << log().toStdString();
    QThread::msleep(3000);
    ASSERT_TRUE(pressInWindow({ "ctrl+q" }));
    ASSERT_TRUE(main.waitForFinished(kWindowStepMs)) << log().toStdString();

    // The program's own folders (the cache folder holds other programs' too,
    // such as the media library's registry).
    QStringList own;
    for (const char* folder : { "data/Lumivane Software", "config/Lumivane Software", "cache/Lumivane Software" }) {
        QDirIterator files(root.filePath(folder), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString file = files.next();
            if (QFileInfo(file).isFile() && !QFileInfo(file).isSymLink())
                own << file;
        }
    }
    const QString catalog = ChildProgram::productDataFolder(root.path()) + "/db/lumivane.db";
    const QString settings = root.filePath("config/Lumivane Software/lumivanex7.conf");
    ASSERT_TRUE(own.contains(catalog)) << own.join('\n').toStdString();
    ASSERT_TRUE(own.contains(settings)) << own.join('\n').toStdString();

    ASSERT_TRUE(QDir(root.path()).mkdir("attacker"));
    QStringList theirs;
    for (int i = 0; i < own.size(); ++i) {
        const QString bait = root.filePath(QStringLiteral("attacker/file%1").arg(i));
        QFile file(bait);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("the attacker's ") + QByteArray::number(i));
        file.close();
        ASSERT_EQ(::chmod(QFile::encodeName(bait).constData(), 0666), 0);
        ASSERT_TRUE(OtherUsersLinks::giveAway(bait));
        ASSERT_TRUE(QFile::remove(own.at(i)));
        ASSERT_TRUE(OtherUsersLinks::plant(own.at(i), bait)) << own.at(i).toStdString();
        theirs << bait;
    }
    OpenWatch opens(theirs);
    ASSERT_TRUE(opens.isWatching());

    const int before = log().size();
    main.start(program, { shoot });
    ASSERT_TRUE(main.waitForStarted());
    ASSERT_TRUE(waitForLog("FilterWindow: opening the folder " + shoot + "\n")) << log().mid(before).toStdString();
    QThread::msleep(3000);
    ASSERT_TRUE(pressInWindow({ "ctrl+q" }));
    ASSERT_TRUE(main.waitForFinished(kWindowStepMs)) << log().mid(before).toStdString();
    EXPECT_EQ(main.exitCode(), 0);

    QStringList opened;
    for (const QString& bait : opens.opened())
        opened << own.value(theirs.indexOf(bait));
    EXPECT_TRUE(opened.isEmpty()) << "opened through a link: " << opened.join(", ").toStdString() << "\n"
                                  << log().mid(before).toStdString();
    for (int i = 0; i < theirs.size(); ++i) {
        QFile file(theirs.at(i));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("the attacker's ") + QByteArray::number(i)) << own.at(i).toStdString();
    }
    const QString second = log().mid(before);
    EXPECT_TRUE(second.contains("FilterWindow: told the user: Files of the program's own were not used"))
        << second.toStdString();
    EXPECT_TRUE(second.contains(QRegularExpression("FilterWindow: told the user: The catalog could not be used \\(it is "
                                                   "a link to " + QRegularExpression::escape(root.filePath("attacker/")))))
        << second.toStdString();
    for (const QString& file : { catalog, settings }) {
        struct stat status;
        ASSERT_EQ(::lstat(QFile::encodeName(file).constData(), &status), 0) << file.toStdString();
        EXPECT_TRUE(S_ISREG(status.st_mode)) << file.toStdString();
        EXPECT_EQ(status.st_uid, ::geteuid()) << file.toStdString();
    }
}

// A crash left the settings file with a block of zeros and the catalog
// unreadable. The next start keeps both beside themselves under their
// backup names, keeps the bookmark the settings file still held, and tells
// the user of each once in the window; the start after that tells nothing.
TEST_F(LumivaneWindowProgram, DamagedSettingsAndCatalogAreKeptBesideAndToldOnce)
{
    const QString home = QDir(root.path()).canonicalPath();
    const QString shoot = home + "/shoot";
    makePhotos(shoot, 2);
    main.setProcessEnvironment(env);
    main.start(program, { shoot });
    ASSERT_TRUE(main.waitForStarted());
    ASSERT_TRUE(waitForLog("FilterWindow: opening the folder " + shoot + "\n")) << log().toStdString();
    ASSERT_TRUE(pressInWindow({ "ctrl+q" }));
    ASSERT_TRUE(main.waitForFinished(kWindowStepMs)) << log().toStdString();
    ASSERT_EQ(ChildProgram::bookmarkedFolders(root.path()), QStringList{ shoot });

    const QString settingsFolder = root.filePath("config/Lumivane Software");
    const QString settings = settingsFolder + "/lumivanex7.conf";
    QByteArray damaged;
    {
        QFile file(settings);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        damaged = file.readAll() + QByteArray(4096, '\0');
        file.seek(0);
        file.write(damaged);
    }
    const QString catalogFolder = ChildProgram::productDataFolder(root.path()) + "/db";
    for (const char* companion : { "-wal", "-shm" })
        QFile::remove(catalogFolder + "/lumivane.db" + companion);
    {
        QFile catalog(catalogFolder + "/lumivane.db");
        ASSERT_TRUE(catalog.open(QIODevice::WriteOnly | QIODevice::Truncate));
        catalog.write(QByteArray(8192, 'x'));
    }
    const auto backups = [](const QString& folder, const QString& pattern) {
        return QDir(folder).entryList({ pattern }, QDir::Files);
    };
    const auto runOnce = [&] {
        const int before = log().size();
        main.start(program, QStringList());
        EXPECT_TRUE(main.waitForStarted());
        QDeadlineTimer assembled(kWindowStepMs);
        while (!log().mid(before).contains("FilterWindow: assembled for launch mode 1") && !assembled.hasExpired())
            QThread::msleep(50);
        EXPECT_TRUE(pressInWindow({ "ctrl+q" }));
        EXPECT_TRUE(main.waitForFinished(kWindowStepMs)) << log().toStdString();
        return log().mid(before);
    };

    const QString second = runOnce();
    const QStringList settingsBackups = backups(settingsFolder, "lumivanex7 backup *.conf");
    ASSERT_EQ(settingsBackups.size(), 1) << second.toStdString();
    QFile kept(settingsFolder + "/" + settingsBackups.first());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), damaged) << "the damaged file was not kept as it was";
    EXPECT_EQ(backups(catalogFolder, "lumivane backup *.db").size(), 1);
    EXPECT_EQ(ChildProgram::bookmarkedFolders(root.path()), QStringList{ shoot }) << "the bookmark it held was lost";
    EXPECT_EQ(second.count("FilterWindow: told the user: The settings file " + settings + " was damaged"), 1)
        << second.toStdString();
    EXPECT_EQ(second.count(QRegularExpression("FilterWindow: told the user: The catalog could not be used \\(it is "
                                              "unreadable or corrupt\\)\\. It was kept as .lumivane backup ")),
              1)
        << second.toStdString();

    const QString third = runOnce();
    EXPECT_FALSE(third.contains("FilterWindow: told the user: The settings file")) << third.toStdString();
    EXPECT_FALSE(third.contains("FilterWindow: told the user: The catalog could not be used")) << third.toStdString();
    EXPECT_EQ(backups(settingsFolder, "lumivanex7 backup *.conf").size(), 1);
    EXPECT_EQ(backups(catalogFolder, "lumivane backup *.db").size(), 1);
}

// A rating of 2,000 selected photographs is one change: the program is
// killed (SIGKILL) the moment another reader of the catalog sees any of it
// committed, and the catalog then holds it for all 2,000, never a part.
TEST_F(LumivaneWindowProgram, ARatingOfASelectionIsKeptForAllOrNoneOfItAfterAKill)
{
    constexpr int kPhotos = 2000;
    const QString folder = root.filePath("Selected");
    copiesOfOnePhoto(folder, kPhotos);
    main.setProcessEnvironment(env);
    main.start(program, { folder });
    ASSERT_TRUE(main.waitForStarted());
    ASSERT_TRUE(waitForLog("FilterWindow: the first scan into the new catalog has ended")) << log().toStdString();
    QDeadlineTimer scanned(kWindowStepMs);
    while (catalogCount(root.path(), "SELECT COUNT(*) FROM Edits") < kPhotos && !scanned.hasExpired())
        QThread::msleep(100);
    ASSERT_EQ(catalogCount(root.path(), "SELECT COUNT(*) FROM Edits"), kPhotos);
    const QString pressed = QDateTime::currentDateTimeUtc().addSecs(-1).toString(Qt::ISODateWithMs);
    const auto rated = [&] {
        return catalogCount(root.path(),
                            "SELECT COUNT(*) FROM Edits WHERE julianday(EditTime) > julianday('" + pressed + "')");
    };
    ASSERT_EQ(rated(), 0);
    ASSERT_TRUE(pressInWindow({ "ctrl+a", "3" }));
    QDeadlineTimer seen(kWindowStepMs);
    int atTheKill = 0;
    while ((atTheKill = rated()) == 0 && !seen.hasExpired())
        QThread::msleep(5);
    main.kill();
    ASSERT_TRUE(main.waitForFinished(30000));
    ASSERT_GT(atTheKill, 0) << "the rating never reached the catalog\n" << log().toStdString();
    EXPECT_EQ(atTheKill, kPhotos) << "a reader saw a part of the change committed";
    EXPECT_EQ(rated(), kPhotos) << "the catalog kept a part of the change";
}

// The photographer rates a whole folder and raises the exposure of every
// photograph; the program is killed (SIGKILL) once the catalog holds it
// all, before the sidecars are due (5 s for ratings, 60 s for edits). The
// next start, a second process on the same home, writes every sidecar the
// catalog owes, each with the rating and the edit, and removes what a
// killed write of an earlier version left; afterwards nothing is owed.
TEST_F(LumivaneWindowProgram, SidecarsAKillCutOffAreWrittenAtTheNextStart)
{
    constexpr int kPhotos = 200;
    const QString folder = root.filePath("Rated");
    const QStringList photos = copiesOfOnePhoto(folder, kPhotos);
    const QString sidecars = folder + "/Lumivane Software/Lumivane X7";
    main.setProcessEnvironment(env);
    main.start(program, { folder });
    ASSERT_TRUE(main.waitForStarted());
    ASSERT_TRUE(waitForLog("FilterWindow: the first scan into the new catalog has ended")) << log().toStdString();
    const QString pressed = QDateTime::currentDateTimeUtc().addSecs(-1).toString(Qt::ISODateWithMs);
    ASSERT_TRUE(pressInWindow({ "ctrl+a", "3", "shift+f" }));
    // Every rating and edit (an exposure, "CFex") is in the catalog: each
    // item carries the time of its change.
    const auto committed = [&] {
        return catalogCount(root.path(), "SELECT COUNT(*) FROM Edits WHERE julianday(EditTime) > julianday('" +
                                             pressed + "')") == kPhotos &&
               catalogCount(root.path(), "SELECT COUNT(*) FROM RenderParams WHERE Value LIKE '%\"CFex\"%'") == kPhotos;
    };
    QDeadlineTimer stored(kWindowStepMs);
    while (!committed() && !stored.hasExpired())
        QThread::msleep(50);
    ASSERT_TRUE(committed()) << owedSidecars(root.path()) << " owed of "
                             << catalogCount(root.path(), "SELECT COUNT(*) FROM Edits") << " items, "
                             << catalogCount(root.path(), "SELECT COUNT(*) FROM MediaFiles WHERE SidecarLastModified "
                                                          "IS NOT NULL")
                             << " with a sidecar time, "
                             << catalogCount(root.path(), "SELECT COUNT(*) FROM Edits WHERE EditTime IS NOT NULL")
                             << " with an edit time\n" << log().toStdString();
    main.kill();
    ASSERT_TRUE(main.waitForFinished(30000));
    const int writtenBeforeTheKill = QDir(sidecars).entryList(QDir::Files).size();
    std::cout << "[          ] sidecars at the kill: " << writtenBeforeTheKill << " of " << kPhotos << std::endl;
    EXPECT_LT(writtenBeforeTheKill, kPhotos) << "the kill came too late to cut anything off";
    // What killed writes left: an earlier version's under its fixed name,
    // and a fresh temporary of this one's, made minutes ago.
    ASSERT_TRUE(QDir().mkpath(sidecars));
    const QString leftover = sidecarOf(photos.at(7)) + ".tmp";
    const QString temporary = sidecars + "/.p0008.jpg.lumivanex7.Ab12Cd";
    for (const QString& path : { leftover, temporary }) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<?xpacket half a packet");
    }
    ASSERT_EQ(QProcess::execute("touch", { "-d", "10 minutes ago", temporary }), 0);

    const int killedRun = log().size();
    const auto nextRun = [&] { return log().mid(killedRun); };
    main.start(program, QStringList());
    ASSERT_TRUE(main.waitForStarted());
    QDeadlineTimer written(kWindowStepMs * 2);
    while ((QDir(sidecars).entryList(QDir::Files).size() < kPhotos || owedSidecars(root.path()) != 0) &&
           !written.hasExpired())
        QThread::msleep(300);
    EXPECT_EQ(owedSidecars(root.path()), 0) << nextRun().toStdString();
    ASSERT_TRUE(pressInWindow({ "ctrl+q" }));
    ASSERT_TRUE(main.waitForFinished(kWindowStepMs)) << nextRun().toStdString();
    // How the quit ended, with the end of its log and, after a crash, the
    // crash report's stack.
    const auto crashReports = [&] {
        const QDir reports(ChildProgram::productDataFolder(root.path()) + "/crashpad");
        QByteArray text;
        for (const QString& name : reports.entryList({ "*.crash" }, QDir::Files, QDir::Name)) {
            QFile report(reports.filePath(name));
            if (report.open(QIODevice::ReadOnly))
                text += name.toUtf8() + ":\n" + report.readAll() + "\n";
        }
        return text.toStdString();
    };
    EXPECT_EQ(main.exitStatus(), QProcess::NormalExit) << nextRun().right(8000).toStdString() << crashReports();
    EXPECT_EQ(main.exitCode(), 0) << main.readAllStandardError().toStdString() << nextRun().right(8000).toStdString();

    const QString edit = [&] {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "edit");
        db.setDatabaseName(ChildProgram::productDataFolder(root.path()) + "/db/lumivane.db");
        QString value;
        if (db.open()) {
            QSqlQuery("PRAGMA query_only = 1", db);
            QSqlQuery query("SELECT RP.Value FROM RenderParams RP GROUP BY RP.Value ORDER BY COUNT(*) DESC", db);
            if (query.next())
                value = query.value(0).toString();
        }
        return value;
    }();
    QSqlDatabase::removeDatabase("edit");
    const QMap<QString, QJsonObject> tags = sidecarTags(sidecars);
    EXPECT_EQ(tags.size(), kPhotos);
    int complete = 0;
    for (const QString& photo : photos) {
        const QJsonObject sidecar = tags.value(QFileInfo(photo).fileName() + ".lumivanex7");
        complete += sidecar.value("Rating").toInt() == 3 && sidecar.value("Renderparams").toString() == edit;
    }
    EXPECT_EQ(complete, kPhotos) << "sidecars with the rating and the edit";
    EXPECT_FALSE(QFileInfo::exists(leftover));
    EXPECT_FALSE(QFileInfo::exists(temporary));
    EXPECT_TRUE(QDir(sidecars).entryList(QDir::Files | QDir::Hidden).filter(QRegularExpression("^\\.")).isEmpty());
}

// The photo folder's disk is full (a small tmpfs of the program's own mount
// namespace; root only) when its photographs are rated: no sidecar can be
// written, and the log says the disk is full. Once room returns (the filler
// is removed while the program runs), every sidecar is written, without a
// restart.
TEST_F(LumivaneWindowProgram, SidecarsAFullDiskRefusedAreWrittenOnceThereIsRoom)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a disk of its own (mount) needs root";
    const QString staged = root.filePath("staged");
    const QStringList names = [&] {
        QStringList list;
        for (const QString& photo : makePhotos(staged, 3))
            list << QFileInfo(photo).fileName();
        return list;
    }();
    const QString disk = root.filePath("Disk");
    ASSERT_TRUE(QDir().mkpath(disk));
    const QString script = "mount --make-rprivate / && mount -t tmpfs -o size=2m tmpfs \"$1\" && cp \"$2\"/* \"$1\"/ && "
                           "{ dd if=/dev/zero of=\"$1\"/fill bs=4k 2>/dev/null; true; } && shift 2 && exec \"$@\"";
    QStringList arguments{ "-m", "sh", "-c", script, "sh", disk, staged, program };
    for (const QString& name : names)
        arguments << QDir(disk).filePath(name);
    main.setProcessEnvironment(env);
    main.start("unshare", arguments);
    ASSERT_TRUE(main.waitForStarted());
    if (!waitForLog("FilterWindow: opening 3 files of "))
        GTEST_SKIP() << "no tmpfs could be mounted: " << main.readAllStandardError().toStdString();
    // The program's own view of its disk.
    const QString inside = QStringLiteral("/proc/%1/root").arg(main.processId()) + disk;
    QThread::msleep(2000);
    ASSERT_TRUE(pressInWindow({ "ctrl+a", "2" }));
    // The writes are due 5 s later: they find the disk full and wait for
    // room (or, as they once did, give up after a second try).
    const QString waiting = "is full; its sidecars are written once there is room again";
    QDeadlineTimer refused(kWindowStepMs * 2);
    while (!log().contains(waiting) && !log().contains("failed again; it is not written") && !refused.hasExpired())
        QThread::msleep(300);
    EXPECT_TRUE(log().contains(waiting)) << log().toStdString();
    const auto sidecar = [&](const QString& name) { return inside + "/Lumivane Software/Lumivane X7/" + name + ".lumivanex7"; };
    EXPECT_FALSE(QFileInfo::exists(sidecar(names.at(0))));

    ASSERT_TRUE(QFile::remove(inside + "/fill"));
    const auto allRated = [&] {
        for (const QString& name : names)
            if (sidecarRating(sidecar(name)) != "2")
                return false;
        return true;
    };
    QDeadlineTimer deadline(kWindowStepMs);
    while (!allRated() && !deadline.hasExpired())
        QThread::msleep(300);
    for (const QString& name : names)
        EXPECT_EQ(sidecarRating(sidecar(name)), "2") << name.toStdString() << "\n" << log().toStdString();
    ASSERT_TRUE(pressInWindow({ "ctrl+q" }));
    ASSERT_TRUE(main.waitForFinished(kWindowStepMs)) << log().toStdString();
    EXPECT_EQ(main.exitCode(), 0);
}

// The disk holding the program's data is full (a tmpfs of its own mount
// namespace, filled after the data were copied onto it; root only) when the
// photographer quits: the collections file the quit saves keeps the
// collections it held rather than becoming empty, and the log says why it
// and a settings file were not written.
TEST_F(LumivaneWindowProgram, AQuitOnAFullDiskKeepsTheCollectionsFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a disk of its own (mount) needs root";
    main.setProcessEnvironment(env);
    main.start(program, QStringList());
    ASSERT_TRUE(main.waitForStarted());
    ASSERT_TRUE(pressInWindow({ "ctrl+q" }));
    ASSERT_TRUE(main.waitForFinished(kWindowStepMs)) << log().toStdString();
    const QString data = ChildProgram::productDataFolder(root.path());
    const QByteArray collections = "{\"collections\":[[\"Trip\"],[\"Family\",\"2026\"]],\"smartCollections\":[]}";
    {
        QFile f(data + "/CollectionManager.json");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(collections);
    }

    const QString after = root.filePath("after.json");
    const QString script = "mount --make-rprivate / && cp -a \"$1\"/. \"$2\"/ && "
                           "mount -t tmpfs -o size=$(( $(du -sk \"$2\" | cut -f1) + 2048 ))k tmpfs \"$1\" && "
                           "cp -a \"$2\"/. \"$1\"/ && { dd if=/dev/zero of=\"$1\"/fill bs=4k 2>/dev/null; true; } || "
                           "exit 97; D=$1 A=$3; shift 3; \"$@\"; s=$?; cp \"$D\"/CollectionManager.json \"$A\"; exit $s";
    const QString stage = root.filePath("stage");
    QDir().mkpath(stage);
    main.start("unshare", { "-m", "sh", "-c", script, "sh", data, stage, after, program });
    ASSERT_TRUE(main.waitForStarted());
    ASSERT_NO_FATAL_FAILURE(waitForAssemblyOnADiskOfItsOwn());
    if (IsSkipped())
        return;
    QThread::msleep(2000);
    ASSERT_TRUE(pressInWindow({ "ctrl+q" }));
    ASSERT_TRUE(main.waitForFinished(kWindowStepMs)) << log().toStdString();
    QFile kept(after);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << "the wrapper could not read the file back";
    const QJsonObject saved = QJsonDocument::fromJson(kept.readAll()).object();
    EXPECT_EQ(saved.value("collections").toArray().size(), 2) << "the collections file lost its collections";
    EXPECT_TRUE(log().contains(QRegularExpression("the collections file .* was not written: No space left on device")))
        << log().toStdString();
    // A settings file the quit could not write is told with that cause too.
    EXPECT_FALSE(log().contains("could not be written (it could not be accessed)")) << log().toStdString();
    const QRegularExpression settingsRefused("SharedSettings\\.ini could not be written \\(([^)]*)\\)");
    const QRegularExpressionMatch refused = settingsRefused.match(log());
    if (refused.hasMatch()) {
        EXPECT_EQ(refused.captured(1), "the disk is full") << log().toStdString();
    }
}

// The first answer of a statement to a catalog file, read from a copy of it
// and its log: SQLite resolves a /proc link to the folder a program's own
// disk is mounted over. Empty when it gave none.
QString copiedCatalogAnswer(const QString& file, const QString& statement)
{
    QString answer;
    QTemporaryDir copy;
    for (const char* part : { "", "-wal" })
        QFile::copy(file + part, copy.filePath("lumivane.db") + part);
    const QString name = QStringLiteral("reader-%1").arg(QUuid::createUuid().toString());
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(copy.filePath("lumivane.db"));
        QSqlQuery query(db);
        if (db.open() && query.exec(statement) && query.next())
            answer = query.value(0).toString();
    }
    QSqlDatabase::removeDatabase(name);
    return answer;
}

// The first start in a home whose disk is full (a tmpfs of the program's
// own mount namespace, filled before it starts; root only): the catalog
// cannot be made, and the window says why rather than scanning forever.
// Room made while it runs opens the catalog, which the folder's
// photographs are scanned into and shown from, without a restart.
TEST_F(LumivaneWindowProgram, AFirstStartOnAFullDiskSaysTheCatalogsDiskIsFullAndOpensItOnceThereIsRoom)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a disk of its own (mount) needs root";
    const QString shoot = root.filePath("Shoot");
    makePhotos(shoot, 2);
    const QString data = ChildProgram::productDataFolder(root.path());
    ASSERT_TRUE(QDir().mkpath(data));
    const QString script = "mount --make-rprivate / && mount -t tmpfs -o size=1m tmpfs \"$1\" || exit 97; "
                           "{ dd if=/dev/zero of=\"$1\"/fill bs=4k 2>/dev/null; true; }; shift; exec \"$@\"";
    main.setProcessEnvironment(env);
    main.start("unshare", { "-m", "sh", "-c", script, "sh", data, program, shoot });
    ASSERT_TRUE(main.waitForStarted());
    ASSERT_NO_FATAL_FAILURE(waitForAssemblyOnADiskOfItsOwn());
    if (IsSkipped())
        return;
    EXPECT_TRUE(log().contains("RunUI: the catalog could not be opened")) << log().toStdString();
    EXPECT_TRUE(log().contains(QRegularExpression("FilterWindow: running without a catalog: the disk holding the "
                                                  "catalog \\(.*/db\\) is full")))
        << log().toStdString();

    // The program's own view of its disk.
    const QString inside = QStringLiteral("/proc/%1/root").arg(main.processId()) + data;
    ASSERT_NO_FATAL_FAILURE(makeRoomForTheCatalog(inside));
    const auto catalogued = [&] {
        return copiedCatalogAnswer(inside + "/db/lumivane.db", "SELECT COUNT(*) FROM MediaFiles").toInt();
    };
    QDeadlineTimer scanned(kWindowStepMs);
    while (catalogued() != 2 && !scanned.hasExpired())
        QThread::msleep(200);
    EXPECT_EQ(catalogued(), 2) << log().toStdString();
    ASSERT_TRUE(pressInWindow({ "ctrl+q" }));
    ASSERT_TRUE(main.waitForFinished(kWindowStepMs)) << log().toStdString();
    EXPECT_EQ(main.exitCode(), 0);
}


void LumivaneWindowProgram::catalogueTwoPhotosAndQuit(const QString& shoot)
{
    makePhotos(shoot, 2);
    main.setProcessEnvironment(env);
    main.start(program, { shoot });
    ASSERT_TRUE(main.waitForStarted());
    QDeadlineTimer scanned(kWindowStepMs);
    while (catalogCount(root.path(), "SELECT COUNT(*) FROM MediaFiles") != 2 && !scanned.hasExpired())
        QThread::msleep(200);
    ASSERT_EQ(catalogCount(root.path(), "SELECT COUNT(*) FROM MediaFiles"), 2) << log().toStdString();
    ASSERT_TRUE(pressInWindow({ "ctrl+q" }));
    ASSERT_TRUE(main.waitForFinished(kWindowStepMs)) << log().toStdString();
}

// A start with a catalog on a disk that is full (a tmpfs of the program's
// own mount namespace holding a copy of its data, filled before it starts;
// root only): the catalog is kept, not set aside as damaged, and the window
// says its disk is full. Room made while the program runs opens that same
// catalog, whose items keep their ids, with no backup beside it, and the
// folder is shown from it.
TEST_F(LumivaneWindowProgram, AStartOnAFullDiskKeepsTheCatalogAndOpensItOnceThereIsRoom)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a disk of its own (mount) needs root";
    const QString shoot = root.filePath("Shoot");
    ASSERT_NO_FATAL_FAILURE(catalogueTwoPhotosAndQuit(shoot));
    const QString data = ChildProgram::productDataFolder(root.path());
    // A catalog made anew gives every item a new id.
    const QString idsQuery = "SELECT group_concat(Id) FROM (SELECT Id FROM Edits ORDER BY Id)";
    const QString ids = copiedCatalogAnswer(data + "/db/lumivane.db", idsQuery);
    ASSERT_FALSE(ids.isEmpty());

    const int before = log().size();
    const auto secondRun = [&] { return log().mid(before); };
    const QString script = "mount --make-rprivate / && cp -a \"$1\"/. \"$2\"/ && "
                           "mount -t tmpfs -o size=$(( $(du -sk \"$2\" | cut -f1) + 2048 ))k tmpfs \"$1\" && "
                           "cp -a \"$2\"/. \"$1\"/ && { dd if=/dev/zero of=\"$1\"/fill bs=4k 2>/dev/null; true; } || "
                           "exit 97; shift 2; exec \"$@\"";
    const QString stage = root.filePath("stage");
    QDir().mkpath(stage);
    main.start("unshare", { "-m", "sh", "-c", script, "sh", data, stage, program, shoot });
    ASSERT_TRUE(main.waitForStarted());
    ASSERT_NO_FATAL_FAILURE(waitForAssemblyOnADiskOfItsOwn(before));
    if (IsSkipped())
        return;
    EXPECT_TRUE(secondRun().contains(QRegularExpression("FilterWindow: running without a catalog: the disk holding the "
                                                        "catalog \\(.*/db\\) is full")))
        << secondRun().toStdString();

    const QString inside = QStringLiteral("/proc/%1/root").arg(main.processId()) + data;
    ASSERT_NO_FATAL_FAILURE(makeRoomForTheCatalog(inside, before));
    EXPECT_EQ(copiedCatalogAnswer(inside + "/db/lumivane.db", idsQuery), ids) << secondRun().toStdString();
    const QStringList backups = QDir(inside + "/db").entryList({ "* backup *" }, QDir::Files);
    EXPECT_TRUE(backups.isEmpty()) << backups.join(", ").toStdString();
    EXPECT_FALSE(secondRun().contains("The catalog could not be used")) << secondRun().toStdString();
    ASSERT_TRUE(pressInWindow({ "ctrl+q" }));
    ASSERT_TRUE(main.waitForFinished(kWindowStepMs)) << secondRun().toStdString();
    EXPECT_EQ(main.exitCode(), 0);
}

// A start under a file-size limit (ulimit -f) below the 32 kB of SQLite's
// shared-memory index, which opening the catalog makes: the catalog is kept,
// and the window names the limit and says to start again with a higher one,
// as making room would not help. The next start without the limit opens it.
TEST_F(LumivaneWindowProgram, AStartUnderALowFileSizeLimitKeepsTheCatalogAndSaysToStartWithAHigherLimit)
{
    const QString shoot = root.filePath("Shoot");
    ASSERT_NO_FATAL_FAILURE(catalogueTwoPhotosAndQuit(shoot));
    const QString db = ChildProgram::productDataFolder(root.path()) + "/db";
    for (const char* companion : { "-shm", "-wal" }) {
        QFile::remove(db + "/extra.db" + companion);
        QFile::remove(db + "/lumivane.db" + companion);
    }
    // The limit holds for the log too: this start's lines from its first.
    ASSERT_TRUE(QFile::resize(logPath(), 0));

    main.start("sh", { "-c", "ulimit -f 16 && exec \"$@\"", "sh", program, shoot });
    ASSERT_TRUE(main.waitForStarted());
    EXPECT_TRUE(waitForLog("FilterWindow: running without a catalog: the catalog file in " + db
                           + " may not grow past the file-size limit this program was started under (ulimit -f)"))
        << log().toStdString();
    EXPECT_TRUE(log().contains("a write went past the file-size limit of this process (ulimit -f)")) << log().toStdString();
    ASSERT_TRUE(pressInWindow({ "ctrl+q" }));
    ASSERT_TRUE(main.waitForFinished(kWindowStepMs)) << log().toStdString();
    EXPECT_TRUE(QDir(db).entryList({ "* backup *" }, QDir::Files).isEmpty());

    const int before = log().size();
    main.start(program, { shoot });
    ASSERT_TRUE(main.waitForStarted());
    expectAssembly("1");
    EXPECT_FALSE(findWindow("^Lumivane X7 \\| photo0\\.jpg").isEmpty()) << log().mid(before).toStdString();
    EXPECT_FALSE(log().mid(before).contains("running without a catalog")) << log().mid(before).toStdString();
    ASSERT_TRUE(pressInWindow({ "ctrl+q" }));
    ASSERT_TRUE(main.waitForFinished(kWindowStepMs)) << log().mid(before).toStdString();
    EXPECT_EQ(catalogCount(root.path(), "SELECT COUNT(*) FROM MediaFiles"), 2);
    EXPECT_TRUE(QDir(db).entryList({ "* backup *" }, QDir::Files).isEmpty());
}

// ---- A catalog the program may not write, or that another process holds

// Whether another open file of the process or another process holds an
// exclusive lock on the file (as flock takes it).
bool isLockedElsewhere(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

// A catalog whose folder's lock another process holds when the program
// starts (a shell that took it with flock, as a second program of the
// catalog would): the window runs without it, saying which process-side
// cause keeps it shut, and tries again; once the lock goes the same catalog
// opens without a restart, and the folder is shown from it.
TEST_F(LumivaneWindowProgram, ACatalogAnotherProcessHoldsAtTheStartOpensOnceItsLockGoes)
{
    const QString shoot = root.filePath("Shoot");
    ASSERT_NO_FATAL_FAILURE(catalogueTwoPhotosAndQuit(shoot));
    const QString db = ChildProgram::productDataFolder(root.path()) + "/db";
    const QString idsQuery = "SELECT group_concat(Id) FROM (SELECT Id FROM Edits ORDER BY Id)";
    const QString ids = copiedCatalogAnswer(db + "/lumivane.db", idsQuery);
    ASSERT_FALSE(ids.isEmpty());
    // The shell becomes the sleep, which holds the lock on its descriptor 9
    // until it is killed.
    QProcess holder;
    holder.start("sh", { "-c", "exec 9<>\"$1\" && flock --exclusive 9 && exec sleep 600", "sh", db + "/catalog.lock" });
    ASSERT_TRUE(holder.waitForStarted());
    QDeadlineTimer locked(30000);
    while (!isLockedElsewhere(db + "/catalog.lock") && !locked.hasExpired())
        QThread::msleep(20);
    ASSERT_TRUE(isLockedElsewhere(db + "/catalog.lock"));

    const int before = log().size();
    const auto thisRun = [&] { return log().mid(before); };
    main.start(program, { shoot });
    ASSERT_TRUE(main.waitForStarted());
    EXPECT_TRUE(waitForLog("FilterWindow: running without a catalog: another process holds the catalog in " + db
                           + " locked"))
        << thisRun().toStdString();
    EXPECT_TRUE(thisRun().contains("DBManager: the catalog (" + db + ") is held by another process; it is tried again"))
        << thisRun().toStdString();
    ASSERT_FALSE(findWindow("^Lumivane X7").isEmpty()) << thisRun().toStdString();

    holder.kill();
    ASSERT_TRUE(holder.waitForFinished(10000));
    EXPECT_TRUE(waitForLog("FilterWindow: told the user: The other process let the catalog go (" + db
                           + "): the catalog is open"))
        << thisRun().toStdString();
    EXPECT_FALSE(findWindow("^Lumivane X7 \\| photo0\\.jpg").isEmpty())
        << "the folder is not shown from the catalog\n" << thisRun().toStdString();
    ASSERT_TRUE(pressInWindow({ "ctrl+q" }));
    ASSERT_TRUE(main.waitForFinished(kWindowStepMs)) << thisRun().toStdString();
    EXPECT_EQ(main.exitCode(), 0);
    // The same catalog, not one made anew.
    EXPECT_EQ(copiedCatalogAnswer(db + "/lumivane.db", idsQuery), ids);
    EXPECT_TRUE(QDir(db).entryList({ "* backup *" }, QDir::Files).isEmpty())
        << QDir(db).entryList({ "* backup *" }, QDir::Files).join(", ").toStdString() << "\n" << thisRun().toStdString();
}

// The entries of a folder and everything below it, the folder itself as
// ".", each with its mode, size, time of last change and content: equal
// maps mean nothing was written, made, renamed or removed there.
QMap<QString, QString> folderEntries(const QString& folder)
{
    QMap<QString, QString> entries;
    const auto note = [&entries](const QString& path, const QString& name) {
        struct stat status {};
        if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
            return;
        entries.insert(name, QStringLiteral("%1 %2 %3.%4 %5")
                                 .arg(status.st_mode, 0, 8)
                                 .arg(status.st_size)
                                 .arg(status.st_mtim.tv_sec)
                                 .arg(status.st_mtim.tv_nsec)
                                 .arg(S_ISREG(status.st_mode) ? QString::fromLatin1(contentHash(path).toHex()) : QString()));
    };
    note(folder, ".");
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        note(path, QDir(folder).relativeFilePath(path));
    }
    return entries;
}

// Photographs on read-only media (a read-only bind mount of their folder in
// the program's own mount namespace; root only), in both of two starts on
// one home: an edit and ratings are taken into the catalog, the window says
// once in each start that no sidecar is written there and why (the second
// start tries the sidecars the catalog still owes), and after the second
// start's scan of the folder the catalog still holds them all.
TEST_F(LumivaneWindowProgram, EditsOfPhotographsOnReadOnlyMediaStayInTheCatalogAcrossARestartAndAreToldOnce)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a read-only mount needs root";
    const QString shoot = root.filePath("Shoot");
    makePhotos(shoot, 2);
    {
        // Sidecars follow edits after 2 s instead of 60.
        QSettings shared(ChildProgram::productDataFolder(root.path()) + "/SharedSettings.ini", QSettings::IniFormat);
        shared.setValue("FilterDialog/ForceQuickSidecarFlush", true);
    }
    const QString script = "mount --make-rprivate / && mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\" "
                           "|| exit 97; shift; exec \"$@\"";
    const QString told = "FilterWindow: told the user: " + shoot
        + " cannot be written to (Read-only file system): sidecars are not written there. Your changes stay in the "
          "catalog, also after a restart.";
    const QMap<QString, QString> photosBefore = folderEntries(shoot);
    const auto startOnTheMedia = [&] {
        const int from = log().size();
        main.setProcessEnvironment(env);
        main.start("unshare", { "-m", "sh", "-c", script, "sh", shoot, program, shoot });
        ASSERT_TRUE(main.waitForStarted());
        ASSERT_NO_FATAL_FAILURE(waitForAssemblyOnADiskOfItsOwn(from));
    };

    // The first start rates both and edits the first (Next Preset: the
    // first factory preset).
    startOnTheMedia();
    if (IsSkipped())
        return;
    ASSERT_FALSE(findWindow("^Lumivane X7 \\| photo0\\.jpg").isEmpty()) << log().toStdString();
    ASSERT_TRUE(pressInWindow({ "period" }));
    ASSERT_FALSE(findWindow("^Lumivane X7 \\| photo0\\.jpg \\| Brighten$").isEmpty()) << log().toStdString();
    ASSERT_TRUE(pressInWindow({ "ctrl+a", "4" }));
    QDeadlineTimer rated(kWindowStepMs);
    while ((catalogRating(root.path(), "photo0.jpg") != 4 || catalogRating(root.path(), "photo1.jpg") != 4)
           && !rated.hasExpired())
        QThread::msleep(200);
    EXPECT_EQ(catalogRating(root.path(), "photo0.jpg"), 4) << log().toStdString();
    EXPECT_EQ(catalogRating(root.path(), "photo1.jpg"), 4);
    EXPECT_TRUE(waitForLog(told)) << log().toStdString();
    // Both photographs' sidecars were owed: the notice came once.
    QThread::msleep(3000);
    ASSERT_TRUE(pressInWindow({ "ctrl+q" }));
    ASSERT_TRUE(main.waitForFinished(kWindowStepMs)) << log().toStdString();
    EXPECT_EQ(main.exitCode(), 0) << main.readAllStandardError().toStdString();
    EXPECT_EQ(log().count(told), 1) << log().toStdString();

    const QString edited = "SELECT COUNT(*) FROM Edits E JOIN MediaFiles MF ON MF.Id = E.MediaFileId JOIN RenderParams "
                           "RP ON RP.EditId = E.Id WHERE MF.FileName = 'photo0.jpg' AND E.HasEdits AND RP.Value LIKE "
                           "'%Brighten%'";
    EXPECT_EQ(catalogCount(root.path(), edited), 1);

    // The second start, a new process on the same home, scans the folder
    // again and tries the sidecars the catalog owes.
    const int firstRun = log().size();
    const auto secondRun = [&] { return log().mid(firstRun); };
    startOnTheMedia();
    if (IsSkipped())
        return;
    // The folder is browsed as before, only not written.
    EXPECT_FALSE(findWindow("^Lumivane X7 \\| photo0\\.jpg").isEmpty()) << secondRun().toStdString();
    QDeadlineTimer tried(kWindowStepMs);
    while (!secondRun().contains(told) && !tried.hasExpired())
        QThread::msleep(100);
    EXPECT_TRUE(secondRun().contains(told)) << secondRun().toStdString();
    QThread::msleep(3000);
    ASSERT_TRUE(pressInWindow({ "ctrl+q" }));
    ASSERT_TRUE(main.waitForFinished(kWindowStepMs)) << secondRun().toStdString();
    EXPECT_EQ(main.exitCode(), 0) << main.readAllStandardError().toStdString();
    EXPECT_EQ(secondRun().count(told), 1) << secondRun().toStdString();
    EXPECT_EQ(catalogRating(root.path(), "photo0.jpg"), 4) << secondRun().toStdString();
    EXPECT_EQ(catalogRating(root.path(), "photo1.jpg"), 4);
    EXPECT_EQ(catalogCount(root.path(), edited), 1);
    // Nothing reached the folder itself (the mount's own side, seen here).
    EXPECT_EQ(folderEntries(shoot), photosBefore);
}

// What a killed run leaves in the catalog file's log of changes: a change
// (the statement, run on the catalog while no program has it open) that
// stays in "-wal" beside its index "-shm", folded into neither the file nor
// away, as a run that ended without closing the catalog leaves it.
bool leaveInTheLog(const QString& root, const QString& statement)
{
    bool done = false;
    const QString name = QStringLiteral("log-%1").arg(QUuid::createUuid().toString());
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(ChildProgram::productDataFolder(root) + "/db/lumivane.db");
        if (db.open()) {
            const QVariant handle = db.driver()->handle();
            sqlite3* connection = handle.isValid() ? *static_cast<sqlite3* const*>(handle.data()) : nullptr;
            QSqlQuery query(db);
            done = connection && sqlite3_db_config(connection, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr) == SQLITE_OK
                && query.exec("PRAGMA wal_autocheckpoint = 0") && query.exec(statement) && query.numRowsAffected() > 0;
        }
    }
    QSqlDatabase::removeDatabase(name);
    const QString db = ChildProgram::productDataFolder(root) + "/db/lumivane.db";
    return done && QFileInfo(db + "-wal").size() > 0 && QFileInfo::exists(db + "-shm");
}

// A home the program may only read, with the catalog a first start left
// there (an edit and a rating): each later start opens that catalog
// read-only and shows what it holds, the edit by its name in the title and
// the rating in an export, and says in the window why nothing changed is
// kept. A rating then given is not kept, and nothing in the catalog's folder
// is written, made, renamed or removed, the log of changes and its index
// included. Read-only in two ways: a read-only bind mount of the data and
// cache folders in the program's own mount namespace, and a catalog folder
// of mode 0555 with the catalog's files its user could write (the program
// without root's powers over permissions); both root only. Twice with a log
// of changes a killed run left (read through its index), once without one.
TEST_F(LumivaneWindowProgram, AReadOnlyHomeShowsItsCatalogReadOnlyAndKeepsNothingOfTheRun)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a read-only mount, and a folder root may not write, need root";
    const QString launcher = QStandardPaths::findExecutable("setpriv");
    if (launcher.isEmpty())
        GTEST_SKIP() << "setpriv is not here to drop root's powers over permissions";
    const QString shoot = root.filePath("Shoot");
    makePhotos(shoot, 2);
    const QString exports = root.filePath("Exports");
    QDir().mkpath(exports);
    setExportFolder(root.path(), exports);
    const QString data = root.filePath("data");
    const QString db = ChildProgram::productDataFolder(root.path()) + "/db";

    // The first start edits the first photograph (Next Preset: the first
    // factory preset) and rates it.
    main.setProcessEnvironment(env);
    main.start(program, { shoot });
    ASSERT_TRUE(main.waitForStarted());
    ASSERT_FALSE(findWindow("^Lumivane X7 \\| photo0\\.jpg").isEmpty()) << log().toStdString();
    ASSERT_TRUE(pressInWindow({ "period" }));
    ASSERT_FALSE(findWindow("^Lumivane X7 \\| photo0\\.jpg \\| Brighten$").isEmpty()) << log().toStdString();
    ASSERT_TRUE(pressInWindow({ "4" }));
    QDeadlineTimer rated(kWindowStepMs);
    while (catalogRating(root.path(), "photo0.jpg") != 4 && !rated.hasExpired())
        QThread::msleep(200);
    ASSERT_EQ(catalogRating(root.path(), "photo0.jpg"), 4) << log().toStdString();
    ASSERT_TRUE(pressInWindow({ "ctrl+q" }));
    ASSERT_TRUE(main.waitForFinished(kWindowStepMs)) << log().toStdString();
    ASSERT_EQ(main.exitCode(), 0) << main.readAllStandardError().toStdString();
    // The edit's name as the run before the kill changed it last.
    ASSERT_TRUE(leaveInTheLog(root.path(), "UPDATE RenderParams SET Value = replace(Value, 'Brighten', 'Brightest') "
                                           "WHERE Value LIKE '%Brighten%'"));

    const QString mountScript = "mount --make-rprivate / && for folder in \"$1\" \"$2\"; do mount --bind \"$folder\" "
                                "\"$folder\" && mount -o remount,bind,ro \"$folder\" || exit 97; done; shift 2; "
                                "exec \"$@\"";
    const QStringList withoutPowers{ "--inh-caps=-dac_override,-dac_read_search",
                                     "--bounding-set=-dac_override,-dac_read_search", program, shoot };
    const auto readOnlyStart = [&](const QString& how, const QString& command, const QStringList& arguments,
                                   const QString& why, const QString& edit) {
        SCOPED_TRACE(how.toStdString());
        for (const QString& name : QDir(exports).entryList(QDir::Files))
            QFile::remove(QDir(exports).filePath(name));
        const QMap<QString, QString> catalogBefore = folderEntries(db);
        const QMap<QString, QString> photosBefore = folderEntries(shoot);
        const int from = log().size();
        const auto thisRun = [&] { return log().mid(from); };
        // The last start's Ctrl+Q may have ended it between the press and
        // the release: keys the server still holds down would repeat into
        // this start's window.
        xdotool({ "keyup", "ctrl", "q" });
        main.start(command, arguments);
        ASSERT_TRUE(main.waitForStarted());
        // A start that failed half-way does not stand in the next one's way.
        const auto stopped = qScopeGuard([&] {
            if (main.state() != QProcess::NotRunning) {
                main.kill();
                main.waitForFinished(10000);
            }
        });
        ASSERT_NO_FATAL_FAILURE(waitForAssemblyOnADiskOfItsOwn(from));
        if (IsSkipped())
            return;
        EXPECT_FALSE(findWindow("^Lumivane X7 \\| photo0\\.jpg \\| " + edit + "$").isEmpty())
            << "the edit is not shown from the catalog\n" << thisRun().toStdString();
        const QString told = "FilterWindow: told the user: The catalog in " + db + " is open read-only: its folder "
            "cannot be written (" + why + "). The photographs, ratings and edits it holds are shown, but nothing you "
            "change is kept";
        EXPECT_TRUE(thisRun().contains(told)) << thisRun().toStdString();

        // Exported, the photograph carries the catalog's rating.
        ASSERT_TRUE(pressInWindow({ "ctrl+e" }));
        const QString dialog = findWindow("^Export to Folder$");
        ASSERT_FALSE(dialog.isEmpty()) << "the export dialog did not open\n" << thisRun().toStdString();
        // The server may lose a key's press and pass on its release alone:
        // Return goes again while the dialog is still open and nothing came.
        QDeadlineTimer exported(kWindowStepMs);
        for (int tries = 0; tries < 3 && QDir(exports).entryList(QDir::Files).isEmpty(); ++tries) {
            if (!xdotool({ "search", "--onlyvisible", "--name", "^Export to Folder$" }).contains(dialog))
                break;
            QThread::msleep(500);
            xdotool({ "windowfocus", "--sync", dialog });
            xdotool({ "key", "--window", dialog, "Return" });
            QDeadlineTimer pressed(kWindowStepMs / 3);
            while (QDir(exports).entryList(QDir::Files).isEmpty() && !pressed.hasExpired()
                   && xdotool({ "search", "--onlyvisible", "--name", "^Export to Folder$" }).contains(dialog))
                QThread::msleep(200);
        }
        while (QDir(exports).entryList(QDir::Files).isEmpty() && !exported.hasExpired())
            QThread::msleep(200);
        const QStringList written = QDir(exports).entryList(QDir::Files);
        ASSERT_EQ(written.size(), 1) << thisRun().toStdString();
        EXPECT_TRUE(written.first().startsWith("photo0")) << written.first().toStdString();
        EXPECT_EQ(sidecarRating(QDir(exports).filePath(written.first())), "4");

        // A rating now is taken in the window, and kept nowhere.
        ASSERT_TRUE(pressInWindow({ "2" }));
        QThread::msleep(2000);
        // A loaded machine may drop a key sent while the window takes focus.
        for (int tries = 0; tries < 3 && main.state() != QProcess::NotRunning; ++tries) {
            pressInWindow({ "ctrl+q" });
            main.waitForFinished(kWindowStepMs / 3);
        }
        ASSERT_EQ(main.state(), QProcess::NotRunning) << thisRun().toStdString();
        EXPECT_EQ(main.exitCode(), 0) << main.readAllStandardError().toStdString();
        EXPECT_EQ(folderEntries(db), catalogBefore) << thisRun().toStdString();
        EXPECT_EQ(folderEntries(shoot), photosBefore);
        EXPECT_FALSE(thisRun().contains("could not be used")) << thisRun().toStdString();
    };

    readOnlyStart("a read-only mount, with the log of changes", "unshare",
                  QStringList{ "-m", "sh", "-c", mountScript, "sh", data, root.filePath("cache"), program, shoot },
                  "Read-only file system", "Brightest");
    ASSERT_TRUE(QFile::setPermissions(db, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                              | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther));
    readOnlyStart("a folder of mode 0555, with the log of changes", launcher, withoutPowers, "Permission denied",
                  "Brightest");
    ASSERT_TRUE(QFile::setPermissions(db, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    // Read here, the log is folded into the file and goes with its index.
    EXPECT_EQ(catalogRating(root.path(), "photo0.jpg"), 4);
    ASSERT_FALSE(QFileInfo::exists(db + "/lumivane.db-wal"));
    readOnlyStart("a read-only mount, the file alone", "unshare",
                  QStringList{ "-m", "sh", "-c", mountScript, "sh", data, root.filePath("cache"), program, shoot },
                  "Read-only file system", "Brightest");
}

// The first point, row by row, that starts a square of `side` pixels all
// passing the test; a null point when there is none.
QPoint squareWhere(const QImage& picture, QRect area, int side, const std::function<bool(QColor)>& passes)
{
    for (int y = area.top(); y + side <= area.bottom(); y += 2)
        for (int x = area.left(); x + side <= area.right(); x += 2) {
            bool all = true;
            for (int dy = 0; dy < side && all; dy += 3)
                for (int dx = 0; dx < side && all; dx += 3)
                    all = passes(picture.pixelColor(x + dx, y + dy));
            if (all)
                return QPoint(x + side / 2, y + side / 2);
        }
    return QPoint();
}

bool isGrey(QColor c)
{
    return std::abs(c.red() - c.green()) < 6 && std::abs(c.green() - c.blue()) < 6 && c.red() > 90 && c.red() < 140;
}

// A host editor hands over a red photograph; a grey preset is clicked, then
// Save: the program writes the edited image over the handed file (for the
// host to read back) and ends with 0, leaving nothing else in the folder.
TEST_F(LumivaneWindowProgram, AnExternalEditorsSaveWritesTheEditedPhotographBackAndQuits)
{
    const QString folder = root.filePath("handed");
    QDir().mkpath(folder);
    const QString red = QDir(folder).filePath("red.jpg");
    ASSERT_EQ(QProcess::execute("convert", { "-size", "900x600", "xc:#e01010", red }), 0);
    {
        // The grey presets in sight: their category was opened on an earlier
        // day (a first start shows every category closed).
        QSettings shared(ChildProgram::productDataFolder(root.path()) + "/SharedSettings.ini", QSettings::IniFormat);
        shared.setValue("SettingsScene/expandedCategories", QStringList{ "Black & White" });
    }
    main.setProcessEnvironment(env);
    main.start(program, { "-launchmode:external", red });
    ASSERT_TRUE(main.waitForStarted());
    expectAssembly("2: menus File, Edit, Window, Help; buttons Reset, Cancel, Save");
    ASSERT_TRUE(waitForLog("FilterWindow: the first item 'red.jpg' is selected and shown")) << log().toStdString();
    const QString window = findWindow("^Lumivane X7");
    ASSERT_FALSE(window.isEmpty());

    // A grey preset thumbnail in the left dock, and the blue Save button:
    // the rightmost of the blue buttons in the upper half of the screen.
    const QColor blue(1, 115, 167);
    auto isBlue = [blue](QColor c) {
        return std::abs(c.red() - blue.red()) < 12 && std::abs(c.green() - blue.green()) < 12
            && std::abs(c.blue() - blue.blue()) < 12;
    };
    const QString shot = root.filePath("screen.png");
    QPoint preset;
    QPoint save;
    QDeadlineTimer shown(kWindowStepMs);
    while ((preset.isNull() || save.isNull()) && !shown.hasExpired()) {
        QProcess grab;
        grab.setProcessEnvironment(env);
        grab.start("import", { "-window", "root", shot });
        if (grab.waitForFinished(20000) && grab.exitCode() == 0) {
            const QImage screen(shot);
            preset = squareWhere(screen, QRect(0, 0, screen.width() / 3, screen.height()), 24, isGrey);
            int right = -1;
            int top = -1;
            for (int y = 0; y < screen.height() / 2; ++y)
                for (int x = screen.width() / 2; x < screen.width(); ++x)
                    if (isBlue(screen.pixelColor(x, y)) && x > right) {
                        right = x;
                        top = y;
                    }
            if (right > 0) {
                // Along the button's top rows, which hold no text.
                int left = right;
                while (left > 0 && isBlue(screen.pixelColor(left - 1, top + 2)))
                    --left;
                save = QPoint((left + right) / 2, top + 6);
            }
        }
        if (preset.isNull() || save.isNull())
            QThread::msleep(500);
    }
    ASSERT_FALSE(preset.isNull()) << "no grey preset shown";
    ASSERT_FALSE(save.isNull()) << "no Save button shown";
    clickAt(window, preset);
    QThread::msleep(1500);
    clickAt(window, save);

    ASSERT_TRUE(main.waitForFinished(kWindowStepMs)) << log().toStdString();
    EXPECT_EQ(main.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(main.exitCode(), 0) << main.readAllStandardError().toStdString();
    EXPECT_TRUE(log().contains("onOK: writing 1 edited images back for the host")) << log().toStdString();
    const QImage written(red);
    ASSERT_EQ(written.size(), QSize(900, 600));
    EXPECT_TRUE(isGrey(written.pixelColor(450, 300))) << qPrintable(written.pixelColor(450, 300).name());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{ "red.jpg" });
    EXPECT_TRUE(processesOfTheHome().isEmpty());
}

// ---- Where the window comes back, and what the grid shows when it does

// A window manager (openbox) on the test's X server for as long as it
// lives: frames, title bars and the placement of new windows as a desktop
// has them.
class WindowManager
{
public:
    explicit WindowManager(const QProcessEnvironment& env) : m_env(env)
    {
        m_process.setProcessEnvironment(env);
        m_process.start("openbox", { "--sm-disable" });
    }
    ~WindowManager()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    // True once it manages the screen (it names its own check window on
    // the root window).
    bool managing()
    {
        if (!m_process.waitForStarted(10000))
            return false;
        QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
            QProcess xprop;
            xprop.setProcessEnvironment(m_env);
            xprop.start("xprop", { "-root", "_NET_SUPPORTING_WM_CHECK" });
            if (xprop.waitForFinished(10000) && xprop.readAllStandardOutput().contains("window id"))
                return true;
            QThread::msleep(100);
        }
        return false;
    }

private:
    QProcessEnvironment m_env;
    QProcess m_process;
};

// A window as the X server has it: its own rectangle on the screen and the
// borders the window manager drew around it (_NET_FRAME_EXTENTS).
struct Placement
{
    QRect client;
    QMargins borders;
    QRect frame() const { return client.marginsAdded(borders); }
    bool operator==(const Placement& other) const { return client == other.client && borders == other.borders; }
};

std::ostream& operator<<(std::ostream& os, const Placement& placed)
{
    const QRect f = placed.frame();
    return os << placed.client.x() << "," << placed.client.y() << " " << placed.client.width() << "x"
              << placed.client.height() << " in a frame at " << f.x() << "," << f.y() << " " << f.width() << "x"
              << f.height();
}

// The placement once the window manager has framed the window and it stays
// put for a second; an empty client rectangle when it does not settle.
Placement settledPlacement(const QProcessEnvironment& env, const QString& window)
{
    const auto read = [&] {
        Placement placed;
        QProcess info;
        info.setProcessEnvironment(env);
        info.start("xwininfo", { "-id", window });
        if (!info.waitForFinished(10000))
            return placed;
        const QString text = QString::fromLatin1(info.readAllStandardOutput());
        const auto number = [&](const char* label) {
            const QRegularExpressionMatch m =
                QRegularExpression(QString::fromLatin1(label) + QStringLiteral(":\\s+(-?\\d+)")).match(text);
            return m.hasMatch() ? m.captured(1).toInt() : -1;
        };
        QProcess xprop;
        xprop.setProcessEnvironment(env);
        xprop.start("xprop", { "-id", window, "_NET_FRAME_EXTENTS" });
        if (!xprop.waitForFinished(10000))
            return placed;
        const QRegularExpressionMatch extents =
            QRegularExpression("= (\\d+), (\\d+), (\\d+), (\\d+)").match(QString::fromLatin1(xprop.readAllStandardOutput()));
        if (!extents.hasMatch())
            return placed;
        placed.borders = QMargins(extents.captured(1).toInt(), extents.captured(3).toInt(), extents.captured(2).toInt(),
                                  extents.captured(4).toInt());
        placed.client = QRect(number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"),
                              number("Height"));
        return placed;
    };
    Placement last = read();
    int same = 0;
    QDeadlineTimer deadline(kWindowStepMs);
    while (same < 4 && !deadline.hasExpired()) {
        QThread::msleep(250);
        const Placement now = read();
        same = now == last && !now.client.isEmpty() && now.frame() != now.client ? same + 1 : 0;
        last = now;
    }
    return same >= 4 ? last : Placement();
}

// The X screen of the placement tests.
const QRect kScreen(0, 0, 1280, 800);

// Four starts and quits in one home under a window manager: the first start
// gives the window the screen with its title bar and menu bar on it, and
// every later one brings it back exactly where the last left it, also after
// the user moved and resized it.
TEST_F(LumivaneWindowProgram, UnderAWindowManagerEveryStartBringsTheWindowBackWhereTheLastLeftIt)
{
    WindowManager manager(env);
    ASSERT_TRUE(manager.managing()) << "openbox did not start";
    const QString folder = root.filePath("Shoot");
    makePhotos(folder, 2);
    QList<Placement> starts;
    Placement moved;
    for (int run = 1; run <= 5; ++run) {
        SCOPED_TRACE(run);
        const int before = log().size();
        main.setProcessEnvironment(env);
        main.start(program, run == 1 ? QStringList{ folder } : QStringList());
        ASSERT_TRUE(main.waitForStarted());
        const QString window = findWindow("^Lumivane X7");
        ASSERT_FALSE(window.isEmpty()) << log().mid(before).toStdString();
        const Placement placed = settledPlacement(env, window);
        ASSERT_FALSE(placed.client.isEmpty()) << "the window did not settle";
        EXPECT_TRUE(kScreen.contains(placed.frame())) << placed;
        starts << placed;
        if (run == 3) {
            // The user's own place: smaller, further in.
            xdotool({ "windowsize", "--sync", window, "900", "600" });
            xdotool({ "windowmove", "--sync", window, "200", "150" });
            moved = settledPlacement(env, window);
            ASSERT_EQ(moved.client.size(), QSize(900, 600)) << moved;
        }
        ASSERT_TRUE(pressInWindow({ "ctrl+q" }));
        ASSERT_TRUE(main.waitForFinished(kWindowStepMs)) << log().mid(before).toStdString();
        ASSERT_EQ(main.exitCode(), 0) << main.readAllStandardError().toStdString();
    }
    // The first start's frame fills the screen; the title bar is on it.
    EXPECT_EQ(starts.at(0).frame(), kScreen) << starts.at(0);
    EXPECT_EQ(starts.at(1), starts.at(0));
    EXPECT_EQ(starts.at(2), starts.at(0));
    EXPECT_EQ(starts.at(3), moved);
    EXPECT_EQ(starts.at(4), moved);
}

// A window stored where no screen is now (beyond the screen's edge, on a
// second monitor unplugged since) comes back on the primary screen, as a
// first start places it; so does the frame an earlier build stored with its
// title bar above the screen.
TEST_F(LumivaneWindowProgram, UnderAWindowManagerAWindowStoredOffEveryScreenComesBackOnThePrimaryOne)
{
    WindowManager manager(env);
    ASSERT_TRUE(manager.managing()) << "openbox did not start";
    const auto screens = [](const QList<QRect>& rects) {
        QByteArray blob;
        QDataStream stream(&blob, QIODevice::WriteOnly);
        stream << int(rects.size());
        for (const QRect& rect : rects)
            stream << rect;
        return blob;
    };
    const struct
    {
        const char* what;
        QList<QRect> screens;
        QPoint position;
        QSize size;
    } cases[] = {
        { "beyond the screen's right edge", { kScreen }, QPoint(3000, 100), QSize(900, 600) },
        { "on a second screen that is gone", { kScreen, kScreen.translated(1280, 0) }, QPoint(1500, 100),
          QSize(900, 600) },
        { "with its title bar above the screen", { kScreen }, QPoint(-2, -40), QSize(1280, 800) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            QSettings config(root.filePath("config/Lumivane Software/lumivanex7.conf"), QSettings::IniFormat);
            config.beginGroup("FilterDialog");
            config.setValue("screens", screens(c.screens));
            config.setValue("window_pos", c.position);
            config.setValue("window_size", c.size);
        }
        const int before = log().size();
        main.setProcessEnvironment(env);
        main.start(program, QStringList());
        ASSERT_TRUE(main.waitForStarted());
        const QString window = findWindow("^Lumivane X7");
        ASSERT_FALSE(window.isEmpty()) << log().mid(before).toStdString();
        const Placement placed = settledPlacement(env, window);
        ASSERT_FALSE(placed.client.isEmpty()) << "the window did not settle";
        EXPECT_EQ(placed.frame(), kScreen) << placed;
        ASSERT_TRUE(pressInWindow({ "ctrl+q" }));
        ASSERT_TRUE(main.waitForFinished(kWindowStepMs)) << log().mid(before).toStdString();
        ASSERT_EQ(main.exitCode(), 0) << main.readAllStandardError().toStdString();
    }
}

// Whether the window manager has the window maximised (_NET_WM_STATE).
bool isMaximized(const QProcessEnvironment& env, const QString& window)
{
    QProcess xprop;
    xprop.setProcessEnvironment(env);
    xprop.start("xprop", { "-id", window, "_NET_WM_STATE" });
    if (!xprop.waitForFinished(10000))
        return false;
    const QByteArray state = xprop.readAllStandardOutput();
    return state.contains("_NET_WM_STATE_MAXIMIZED_VERT") && state.contains("_NET_WM_STATE_MAXIMIZED_HORZ");
}

// Waits until the window's maximised state is `maximized`.
bool becomesMaximized(const QProcessEnvironment& env, const QString& window, bool maximized)
{
    QDeadlineTimer deadline(kWindowStepMs);
    while (isMaximized(env, window) != maximized && !deadline.hasExpired())
        QThread::msleep(200);
    return isMaximized(env, window) == maximized;
}

// A double click on the middle of the title bar, as a user maximises and
// restores a window under openbox.
void doubleClickTitleBar(const QProcessEnvironment& env, const Placement& placed)
{
    const QRect frame = placed.frame();
    const QPoint at(frame.center().x(), frame.top() + placed.borders.top() / 2);
    QProcess tool;
    tool.setProcessEnvironment(env);
    tool.start("xdotool", { "mousemove", "--sync", QString::number(at.x()), QString::number(at.y()), "click",
                            "--repeat", "2", "--delay", "80", "1" });
    tool.waitForFinished(30000);
}

// A window the user maximised over a place of its own comes back maximised
// at the next start, and restoring it gives that place back; quit when
// restored, the start after is that place again, not maximised.
TEST_F(LumivaneWindowProgram, UnderAWindowManagerAMaximisedWindowComesBackMaximisedOverItsEarlierPlace)
{
    WindowManager manager(env);
    ASSERT_TRUE(manager.managing()) << "openbox did not start";
    const QString folder = root.filePath("Shoot");
    makePhotos(folder, 2);
    Placement own;
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE(run);
        const int before = log().size();
        main.setProcessEnvironment(env);
        main.start(program, run == 1 ? QStringList{ folder } : QStringList());
        ASSERT_TRUE(main.waitForStarted());
        const QString window = findWindow("^Lumivane X7");
        ASSERT_FALSE(window.isEmpty()) << log().mid(before).toStdString();
        if (run == 1) {
            ASSERT_FALSE(settledPlacement(env, window).client.isEmpty()) << "the window did not settle";
            xdotool({ "windowsize", "--sync", window, "900", "600" });
            xdotool({ "windowmove", "--sync", window, "200", "150" });
            own = settledPlacement(env, window);
            ASSERT_EQ(own.client.size(), QSize(900, 600)) << own;
            doubleClickTitleBar(env, own);
            ASSERT_TRUE(becomesMaximized(env, window, true)) << "the title bar's double click did not maximise";
        } else if (run == 2) {
            ASSERT_TRUE(becomesMaximized(env, window, true)) << "the window came back without being maximised";
            const Placement placed = settledPlacement(env, window);
            ASSERT_FALSE(placed.client.isEmpty()) << "the window did not settle";
            EXPECT_EQ(placed.frame(), kScreen) << placed;
            doubleClickTitleBar(env, placed);
            ASSERT_TRUE(becomesMaximized(env, window, false)) << "the title bar's double click did not restore";
            EXPECT_EQ(settledPlacement(env, window), own) << "restored elsewhere than the place it was maximised over";
        } else {
            const Placement placed = settledPlacement(env, window);
            EXPECT_FALSE(isMaximized(env, window));
            EXPECT_EQ(placed, own);
        }
        ASSERT_TRUE(pressInWindow({ "ctrl+q" }));
        ASSERT_TRUE(main.waitForFinished(kWindowStepMs)) << log().mid(before).toStdString();
        ASSERT_EQ(main.exitCode(), 0) << main.readAllStandardError().toStdString();
    }
}

// Under QT_SCALE_FACTOR=2 a 1600x1000 screen is 800x500 to the window, less
// than its usual minimum of 780x600: the window still fits the screen with
// its frame, so its status bars are on it. The next start at the scale of 1
// takes the place as the same part of the screen, nearly the whole of it,
// not a window of 800x500 or 780x600; and a scaled start after that fits
// again.
TEST_F(LumivaneWindowProgram, UnderAWindowManagerAScaledWindowFitsASmallScreenAndTheNextStartKeepsItsPart)
{
    const QRect screen(0, 0, 1600, 1000);
    server = std::make_unique<XvfbServer>(std::vector<XvfbServer::Screen>{ { screen.width(), screen.height() } });
    LV_REQUIRE_XVFB(*server);
    env.insert("DISPLAY", QString::fromStdString(server->display()));
    WindowManager manager(env);
    ASSERT_TRUE(manager.managing()) << "openbox did not start";
    const QString folder = root.filePath("Shoot");
    makePhotos(folder, 2);
    const QStringList scales { "2", "", "2" };
    for (int run = 0; run < scales.size(); ++run) {
        SCOPED_TRACE(run + 1);
        const int before = log().size();
        QProcessEnvironment scaled = env;
        if (!scales.at(run).isEmpty())
            scaled.insert("QT_SCALE_FACTOR", scales.at(run));
        main.setProcessEnvironment(scaled);
        main.start(program, run == 0 ? QStringList{ folder } : QStringList());
        ASSERT_TRUE(main.waitForStarted());
        const QString window = findWindow("^Lumivane X7");
        ASSERT_FALSE(window.isEmpty()) << log().mid(before).toStdString();
        const Placement placed = settledPlacement(env, window);
        ASSERT_FALSE(placed.client.isEmpty()) << "the window did not settle";
        // In the X server's own pixels: the whole frame on the screen, and
        // all of the screen but what a scale of 2 cannot place (a pixel of
        // a 1-pixel border).
        EXPECT_TRUE(screen.contains(placed.frame())) << placed;
        EXPECT_GE(placed.frame().width(), screen.width() - 2) << placed;
        EXPECT_GE(placed.frame().height(), screen.height() - 2) << placed;
        ASSERT_TRUE(pressInWindow({ "ctrl+q" }));
        ASSERT_TRUE(main.waitForFinished(kWindowStepMs)) << log().mid(before).toStdString();
        ASSERT_EQ(main.exitCode(), 0) << main.readAllStandardError().toStdString();
    }
}

// Fourteen photographs in the grid's six columns: rows photo0-5, photo6-11
// and the short photo12-13. Home and End reach the ends, Down from the last
// row stays there (it does not go on to the top of the next column), Page
// Up goes up a page in the column. After the single view and Escape, Shift
// and an arrow extend the selection without a click, so a rating key rates
// both photographs.
TEST_F(LumivaneWindowProgram, UnderAWindowManagerTheGridTakesHomeEndAndPageKeysAndTheKeysAgainAfterEscape)
{
    WindowManager manager(env);
    ASSERT_TRUE(manager.managing()) << "openbox did not start";
    const QString folder = root.filePath("Shoot");
    const QStringList photos = makePhotos(folder, 14);
    // The one the single view shows, told on the screen by its colour.
    const QColor green(0x10, 0xc0, 0x10);
    ASSERT_EQ(QProcess::execute("convert", { "-size", "600x400", "xc:#10c010", photos.at(1) }), 0);
    main.setProcessEnvironment(env);
    main.start(program, { folder });
    ASSERT_TRUE(main.waitForStarted());
    ASSERT_TRUE(waitForLog("FilterWindow: the first scan into the new catalog has ended")) << log().toStdString();
    const QString window = findWindow("^Lumivane X7");
    ASSERT_FALSE(window.isEmpty()) << log().toStdString();
    const auto title = [&] { return xdotool({ "getwindowname", window }); };
    const auto press = [&](const QString& key, const QString& photo) {
        SCOPED_TRACE(key.toStdString());
        ASSERT_TRUE(pressInWindow({ key }));
        QDeadlineTimer deadline(kWindowStepMs);
        const QString wanted = QStringLiteral("Lumivane X7 | %1").arg(photo);
        while (!title().startsWith(wanted) && !deadline.hasExpired())
            QThread::msleep(200);
        // A key that must not move shows its answer only by the time it had.
        if (title().startsWith(wanted))
            QThread::msleep(1000);
        EXPECT_TRUE(title().startsWith(wanted)) << "the title says " << title().toStdString();
    };
    press("Home", "photo0.jpg");
    press("End", "photo13.jpg");
    press("Down", "photo13.jpg");
    press("Page_Up", "photo1.jpg");
    // The single view and back.
    // The single view fills most of the window with the green photograph;
    // the grid shows it as one thumbnail among the others.
    ASSERT_TRUE(pressInWindow({ "Return" }));
    ASSERT_TRUE(waitForColourArea(green, [](int pixels) { return pixels > 150000; })) << "no single view";
    ASSERT_TRUE(pressInWindow({ "Escape" }));
    ASSERT_TRUE(waitForColourArea(green, [](int pixels) { return pixels > 0 && pixels < 60000; })) << "no grid";
    ASSERT_TRUE(pressInWindow({ "shift+Right" }));
    QThread::msleep(1000);
    ASSERT_TRUE(pressInWindow({ "3" }));
    QThread::msleep(1000);
    ASSERT_TRUE(pressInWindow({ "ctrl+q" }));
    ASSERT_TRUE(main.waitForFinished(kWindowStepMs)) << log().toStdString();
    ASSERT_EQ(main.exitCode(), 0) << main.readAllStandardError().toStdString();
    // The quit writes every sidecar still waiting.
    EXPECT_EQ(sidecarRating(sidecarOf(photos.at(1))), "3");
    EXPECT_EQ(sidecarRating(sidecarOf(photos.at(2))), "3") << "Shift+Right did not extend the selection";
    EXPECT_NE(sidecarRating(sidecarOf(photos.at(0))), "3");
}

// The mean colour of a part of a picture.
QColor meanColour(const QImage& picture, const QRect& area)
{
    qint64 red = 0, green = 0, blue = 0, count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            red += pixel.red();
            green += pixel.green();
            blue += pixel.blue();
            ++count;
        }
    return count ? QColor(int(red / count), int(green / count), int(blue / count)) : QColor();
}

// A photograph edited in the single view while the grid is hidden: back in
// the grid, its cell shows the edit, as the grid of the next start renders
// it afresh from the catalog. The red one is made grey (Saturation -100 by
// its large steps); the blue one beside it is not touched. Each step waits
// for what the screen shows, not for a time.
TEST_F(LumivaneWindowProgram, AThumbnailEditedInTheSingleViewShowsTheEditBackInTheGrid)
{
    const QString folder = root.filePath("Shoot");
    QDir().mkpath(folder);
    ASSERT_EQ(QProcess::execute("convert", { "-size", "600x400", "xc:#c01010", QDir(folder).filePath("a.jpg") }), 0);
    ASSERT_EQ(QProcess::execute("convert", { "-size", "600x400", "xc:#1010c0", QDir(folder).filePath("b.jpg") }), 0);
    main.setProcessEnvironment(env);
    main.start(program, { folder });
    ASSERT_TRUE(main.waitForStarted());
    ASSERT_TRUE(waitForLog("FilterWindow: the first scan into the new catalog has ended")) << log().toStdString();
    const QString window = findWindow("^Lumivane X7 \\| a\\.jpg");
    ASSERT_FALSE(window.isEmpty()) << log().toStdString();
    const QColor blue(0x10, 0x10, 0xc0);
    const QPoint cell = waitForColourOnScreen(QColor(0xc0, 0x10, 0x10), 400);
    ASSERT_FALSE(cell.isNull()) << "no thumbnail of a.jpg\n" << log().toStdString();
    const QPoint neighbour = waitForColourOnScreen(blue, 400);
    ASSERT_FALSE(neighbour.isNull()) << "no thumbnail of b.jpg\n" << log().toStdString();
    // The cell is found beside its untouched neighbour: the panels beside
    // the grid may take another width in another view.
    const QPoint fromNeighbour = cell - neighbour;

    const auto screenNow = [&] {
        const QString shot = root.filePath("grid.png");
        QProcess grab;
        grab.setProcessEnvironment(env);
        grab.start("import", { "-window", "root", shot });
        if (!grab.waitForFinished(20000) || grab.exitCode() != 0)
            return QImage();
        return QImage(shot);
    };
    const auto cellNow = [&] {
        const QImage screen = screenNow();
        const QPoint beside = screen.isNull() ? QPoint() : centreOfColour(screen, blue, 400);
        if (beside.isNull())
            return QColor();
        return meanColour(screen, QRect(beside + fromNeighbour - QPoint(10, 10), QSize(21, 21)));
    };
    const auto isGreyCell = [](const QColor& c) {
        return c.isValid() && std::abs(c.red() - c.green()) < 12 && std::abs(c.red() - c.blue()) < 12;
    };

    // The single view shows the photograph large before the keys: far more
    // of it than its grid cell holds.
    ASSERT_TRUE(pressInWindow({ "Return" }));
    const QPoint large = waitForColourOnScreen(QColor(0xc0, 0x10, 0x10), 40000);
    ASSERT_FALSE(large.isNull()) << "the single view does not show a.jpg\n" << log().toStdString();
    for (int step = 0; step < 8; ++step)
        xdotool({ "key", "--window", window, "shift+t" });
    // The single view shows the edit, and the edit is the catalog's, before
    // the grid comes back.
    const auto singleNow = [&] {
        const QImage screen = screenNow();
        return screen.isNull() ? QColor() : meanColour(screen, QRect(large - QPoint(10, 10), QSize(21, 21)));
    };
    QColor single = singleNow();
    QDeadlineTimer edited(kWindowStepMs);
    while ((!isGreyCell(single) ||
            catalogCount(root.path(), "SELECT COUNT(*) FROM Edits E WHERE NOT E.Deleted") < 1) &&
           !edited.hasExpired()) {
        QThread::msleep(250);
        single = singleNow();
    }
    ASSERT_TRUE(isGreyCell(single)) << "the single view shows " << single.name().toStdString() << "\n"
                                    << log().right(4000).toStdString();
    ASSERT_TRUE(pressInWindow({ "Escape" }));
    QColor back = cellNow();
    QDeadlineTimer shown(30000);
    while (!isGreyCell(back) && !shown.hasExpired()) {
        QThread::msleep(250);
        back = cellNow();
    }
    EXPECT_TRUE(isGreyCell(back)) << "the grid still shows " << back.name().toStdString() << "\n"
                                  << log().right(4000).toStdString();
    ASSERT_TRUE(pressInWindow({ "ctrl+q" }));
    ASSERT_TRUE(main.waitForFinished(kWindowStepMs)) << log().toStdString();
    ASSERT_EQ(main.exitCode(), 0) << main.readAllStandardError().toStdString();

    // The next start's grid renders the edited photograph afresh: the cell
    // looks the same as the one shown on the way back.
    main.start(program, QStringList());
    ASSERT_TRUE(main.waitForStarted());
    ASSERT_FALSE(findWindow("^Lumivane X7").isEmpty());
    QColor fresh = cellNow();
    QDeadlineTimer rendered(kWindowStepMs);
    while (!isGreyCell(fresh) && !rendered.hasExpired()) {
        QThread::msleep(250);
        fresh = cellNow();
    }
    EXPECT_TRUE(isGreyCell(fresh)) << fresh.name().toStdString();
    for (int channel = 0; channel < 3; ++channel) {
        const int shownValue = channel == 0 ? back.red() : channel == 1 ? back.green() : back.blue();
        const int freshValue = channel == 0 ? fresh.red() : channel == 1 ? fresh.green() : fresh.blue();
        EXPECT_LE(std::abs(shownValue - freshValue), 6)
            << "channel " << channel << ": " << back.name().toStdString() << " against " << fresh.name().toStdString();
    }
    ASSERT_TRUE(pressInWindow({ "ctrl+q" }));
    ASSERT_TRUE(main.waitForFinished(kWindowStepMs)) << log().toStdString();
    EXPECT_EQ(main.exitCode(), 0) << main.readAllStandardError().toStdString();
}

// The peak resident memory (VmHWM) of a running process, in MB; 0 when it
// cannot be read.
double peakResidentMB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// A folder holding one large PNG: its grid thumbnail and its fitted preview
// show while the window holds about what it holds for a small picture of
// the same look. Both are decoded reduced as the rows come; a whole decode
// of the 36-megapixel picture would hold 324 MB (its 8-bit image and the
// 16-bit working copy), and with an Image RAM Cache of 512 MB none is made
// ahead of a full-size view either. Each picture is shown in a home of its
// own.
TEST_F(LumivaneWindowProgram, ALargePngIsShownWithoutItsWholeDecode)
{
    const QColor orange("#d07020");
    QString logs;
    // The window's peak on a folder holding one such picture of side x side
    // pixels, once its thumbnail and then its preview show.
    const auto peakOn = [&](int side) -> double {
        const QString home = root.filePath(QStringLiteral("home%1").arg(side));
        QProcessEnvironment own = ChildProgram::environmentIn(home);
        own.insert("QT_QPA_PLATFORM", "xcb");
        own.insert("DISPLAY", env.value("DISPLAY"));
        {
            QSettings config(home + "/config/Lumivane Software/lumivanex7.conf", QSettings::IniFormat);
            config.setValue("Ram Cache Size", 512);
        }
        const QString folder = home + QStringLiteral("/Pictures");
        QDir().mkpath(folder);
        const QString picture = QDir(folder).filePath("orange.png");
        if (QProcess::execute("convert", { "-size", QStringLiteral("%1x%1").arg(side), "xc:" + orange.name(),
                                           "-depth", "8", "-define", "png:color-type=2", picture })
            != 0)
            return -1;
        main.setProcessEnvironment(own);
        main.start(program, { folder });
        if (!main.waitForStarted())
            return -1;
        const bool thumbnail = !waitForColourOnScreen(orange, 2500).isNull();
        const bool preview = thumbnail && pressInWindow({ "shift+grave" })
            && !waitForColourOnScreen(orange, 100000).isNull();
        // Left alone, the window fills the disk cache ahead with the
        // picture's standard sizes, and its whole picture where that decode
        // takes at most half the 512 MB budget: the peak counts that work.
        QStringList ahead = { QStringLiteral("Preview"), QStringLiteral("Thumb") };
        if (qint64(side) * side * 12 <= 256LL * 1048576)
            ahead << QStringLiteral("OneToOne");
        const QDir cache(ChildProgram::productDataFolder(home) + QStringLiteral("/cache"));
        const auto cachedAhead = [&] {
            for (const QString& key : ahead)
                if (cache.entryList({ QStringLiteral("* %1.dng").arg(key) }, QDir::Files).isEmpty())
                    return false;
            return true;
        };
        QDeadlineTimer idleWork(120000);
        while (!cachedAhead() && !idleWork.hasExpired() && main.state() == QProcess::Running)
            QThread::msleep(50);
        if (!cachedAhead())
            logs += QStringLiteral("the disk cache holds no %1 of the picture\n").arg(ahead.join(QStringLiteral(", ")));
        const double peak = peakResidentMB(main.processId());
        pressInWindow({ "ctrl+q" });
        main.waitForFinished(kWindowStepMs);
        QFile log(home + "/state/lumivane/lumivane.log");
        if (log.open(QIODevice::ReadOnly))
            logs += QString::fromUtf8(log.readAll());
        return thumbnail && preview && cachedAhead() ? peak : -1;
    };
    const double small = peakOn(1200);
    ASSERT_GT(small, 0) << "the small picture was not shown\n" << logs.toStdString();
    const double large = peakOn(6000);
    ASSERT_GT(large, 0) << "the large picture was not shown\n" << logs.toStdString();
    EXPECT_LT(large - small, 100.0) << "the window held " << large << " MB for the large picture, " << small
                                    << " MB for the small one";
    EXPECT_FALSE(logs.contains("Out of memory")) << logs.toStdString();
}

} // namespace
