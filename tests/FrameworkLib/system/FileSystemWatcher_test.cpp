/*
 * Checks how reports of changed files and folders become calls on the scanner service and signals
 * for the folder tree. The first tests call the watcher's slots directly with made-up paths and
 * numeric change kinds. The live tests change a real temporary folder and let the events pass
 * through a FakeInotifyInstance and the worker. Both use a recording scanner, and a shared log
 * keeps calls and signals in one sequence where their order matters. In the live tests a manual
 * clock has to be moved before held-back file reports come out.
 */
#include "FakeInotifyInstance.h"
#include "FileSystemWatcher.h"
#include "ManualClock.h"
#include "OwnWriteRegistry.h"
#include "RecordingScannerService.h"
#include "TestFiles.h"
#include "WatcherWorker.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Brackenfold;

namespace {

// Turns a path into a test name, because GoogleTest accepts only letters, digits and underscores
// there. "/Photos/a/clip.MTS" becomes "_Photos_a_clip_MTS". Different paths can give the same
// result, so the caller puts the case index in front.
std::string caseName(const char* text)
{
    std::string name;
    // The cast is needed because isalnum is undefined for negative values, which a plain char can
    // hold for bytes above 127.
    for (const char* c = text; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

// The watcher's routing, driven through its slots with made-up paths; the
// scanner is a recorder.
class FileSystemWatcherTest : public ::testing::Test
{
protected:
    // The connections are made before a test sets any roots, so the log misses nothing. The live
    // fixture replaces this method without calling it, because it builds its watcher with its own
    // options.
    void SetUp() override
    {
        scanner = std::make_shared<RecordingScannerService>();
        Scanner::installService(scanner);
        watcher = std::make_unique<FileSystemWatcher>();
        // Folder signals and scanner calls in one sequence, to check order.
        QObject::connect(scanner.get(), &RecordingScannerService::called, [this](const QString& c) { log << c; });
        QObject::connect(watcher.get(), &FileSystemWatcher::folderAdded,
                         [this](const QString& f) { log << "signal folderAdded " + f; });
        QObject::connect(watcher.get(), &FileSystemWatcher::folderDeleted,
                         [this](const QString& f) { log << "signal folderDeleted " + f; });
        QObject::connect(watcher.get(), &FileSystemWatcher::folderChanged,
                         [this](const QString& f) { log << "signal folderChanged " + f; });
        QObject::connect(watcher.get(), &FileSystemWatcher::folderRenamed, [this](const QString& a, const QString& b) {
            log << QString("signal folderRenamed %1 %2").arg(a, b);
        });
        QObject::connect(watcher.get(), &FileSystemWatcher::unknownPathChange,
                         [this](const QString& p) { log << "signal unknownPathChange " + p; });
    }

    // The watcher goes first, while the scanner and the log that its signals write to still exist.
    // The registry is shared by the whole process, so a path left in it could hide a report in a
    // later test.
    void TearDown() override
    {
        watcher.reset();
        Scanner::installService(nullptr);
        OwnWriteRegistry::instance().clear();
    }

    // Sets the roots without starting a stream over made-up folders.
    void setRoots(const FolderStringSet& roots)
    {
        // The order matters: stopping ends the stream but keeps the roots, so the slots still have
        // something to compare paths with.
        watcher->setCurrentPaths(roots);
        watcher->stopWatching();
    }

    std::shared_ptr<RecordingScannerService> scanner;
    // Empty in the live fixture until start() is called.
    std::unique_ptr<FileSystemWatcher> watcher;
    QStringList log;
};

// Kind 3 is an addition. The second call uses the same root with no hidden folder in the path,
// which shows that the hidden folder alone kept the log empty before. An added file also announces
// its parent folder, and that signal comes before the scanner call.
TEST_F(FileSystemWatcherTest, HiddenFolderBelowARootIsNotWatched)
{
    setRoots({"/Photos/"});
    watcher->fileDidChange(FilePathString("/Photos/2020/.cache/x.jpg"), 3);
    EXPECT_TRUE(log.isEmpty());
    watcher->fileDidChange(FilePathString("/Photos/2020/x.jpg"), 3);
    EXPECT_EQ(log, (QStringList{"signal folderAdded /Photos/2020/", "fileAdded /Photos/2020/x.jpg"}));
}

TEST_F(FileSystemWatcherTest, HiddenRootIsWatchedByMembershipAndDecidesForItsFolders)
{
    // /Photos/ would reject the hidden folder; the nearer root decides.
    setRoots({"/Photos/", "/Photos/2020/.cache/"});
    EXPECT_TRUE(watcher->isWatchedFolder("/Photos/2020/.cache/"));
    watcher->fileDidChange(FilePathString("/Photos/2020/.cache/sub/x.jpg"), 1);
    EXPECT_EQ(log, QStringList{"fileChanged /Photos/2020/.cache/sub/x.jpg"});
    // This folder lies under /Photos/ only, so the rule against hidden folders still applies to
    // it. The next path lies under no root at all.
    EXPECT_FALSE(watcher->isWatchedFolder("/Photos/2020/.git/"));
    EXPECT_FALSE(watcher->isWatchedFolder("/Elsewhere/"));
}

TEST_F(FileSystemWatcherTest, ExpandedFoldersAreWatchedToo)
{
    // With no roots, only the expansion in the folder tree can make a folder watched.
    setRoots({});
    // The path is given without a trailing slash but is stored with one, as the check on
    // expandedRoots() shows.
    watcher->folderDidChangeExpansionInUI("/Volumes/Card/DCIM", true);
    watcher->stopWatching();
    EXPECT_TRUE(watcher->expandedRoots().contains("/Volumes/Card/DCIM/"));
    EXPECT_EQ(watcher->worker()->persistent().size(), 1);
    // The expanded folder covers the folders below it, just as a root does. Collapsing it takes
    // that away and also empties the worker's persistent set.
    EXPECT_TRUE(watcher->isWatchedFolder("/Volumes/Card/DCIM/100/"));
    watcher->folderDidChangeExpansionInUI("/Volumes/Card/DCIM", false);
    watcher->stopWatching();
    EXPECT_FALSE(watcher->isWatchedFolder("/Volumes/Card/DCIM/100/"));
    EXPECT_TRUE(watcher->worker()->persistent().isEmpty());
}

struct RelevanceCase {
    const char* path;
    bool forwarded;
};

class FileSystemWatcherRelevanceTest : public FileSystemWatcherTest,
                                       public ::testing::WithParamInterface<RelevanceCase>
{
};

// Kind 1 is a change, which makes one scanner call for a relevant file and none for others. The
// scanner's own list is counted here, so signals don't affect the result.
TEST_P(FileSystemWatcherRelevanceTest, OnlyMediaFilesAndSidecarsAreForwarded)
{
    setRoots({"/Photos/"});
    watcher->fileDidChange(FilePathString(GetParam().path), 1);
    EXPECT_EQ(scanner->calls().size(), GetParam().forwarded ? 1 : 0) << GetParam().path;
}

// Extensions match in any case, and a sidecar such as IMG_1.CR2.XMP counts although its last
// extension is not a media type. A .lumivanex7 file counts only inside "Lumivane Software/Lumivane
// X7": the same file name directly in /Photos/a/ is dropped.
INSTANTIATE_TEST_SUITE_P(Files, FileSystemWatcherRelevanceTest,
                         ::testing::Values(RelevanceCase{"/Photos/a/IMG_1.CR2", true},
                                           RelevanceCase{"/Photos/a/clip.MTS", true},
                                           RelevanceCase{"/Photos/a/notes.txt", false},
                                           RelevanceCase{"/Photos/a/noextension", false},
                                           RelevanceCase{"/Photos/a/IMG_1.CR2.XMP", true},
                                           RelevanceCase{"/Photos/a/IMG_1.lumivanex7", false},
                                           RelevanceCase{"/Photos/Lumivane Software/Lumivane X7/IMG_1.lumivanex7", true},
                                           RelevanceCase{"/Photos/Lumivane Software/Lumivane X7/IMG_1.LUMIVANEX7", true}),
    [](const ::testing::TestParamInfo<RelevanceCase>& info) { return std::to_string(info.index) + "_" + caseName(info.param.path); });

TEST_F(FileSystemWatcherTest, FileChangeKindsGoToTheScanner)
{
    setRoots({"/Photos/"});
    watcher->fileDidChange(FilePathString("/Photos/a.jpg"), 1);
    watcher->fileDidChange(FilePathString("/Photos/b.jpg"), 2);
    // Kinds 0 and 7 leave no trace in the log, neither a call nor a signal, although the paths are
    // watched.
    watcher->fileDidChange(FilePathString("/Photos/c.jpg"), 0);
    watcher->fileDidChange(FilePathString("/Photos/d.jpg"), 7);
    EXPECT_EQ(log, (QStringList{"fileChanged /Photos/a.jpg", "fileDeleted /Photos/b.jpg"}));
}

struct RenameCase {
    const char* name;
    const char* from;
    const char* to;
    const char* call; // empty: nothing
};

class FileSystemWatcherRenameTest : public FileSystemWatcherTest, public ::testing::WithParamInterface<RenameCase>
{
};

TEST_P(FileSystemWatcherRenameTest, FileRenamesByWatchedSide)
{
    setRoots({"/Photos/"});
    watcher->fileDidChangeName(FilePathString(GetParam().from), FilePathString(GetParam().to));
    const QString call = GetParam().call;
    EXPECT_EQ(scanner->calls(), call.isEmpty() ? QStringList() : QStringList{call});
}

INSTANTIATE_TEST_SUITE_P(
    Renames, FileSystemWatcherRenameTest,
    ::testing::Values(
        RenameCase{"WithinWatched", "/Photos/a.jpg", "/Photos/b/a.jpg", "fileRenamed /Photos/a.jpg /Photos/b/a.jpg"},
        // Two names that differ only in case are two files here.
        RenameCase{"CaseOnly", "/Photos/a.jpg", "/Photos/A.JPG", "fileRenamed /Photos/a.jpg /Photos/A.JPG"},
        RenameCase{"SameName", "/Photos/a.jpg", "/Photos/a.jpg", "fileChanged /Photos/a.jpg"},
        RenameCase{"IntoWatched", "/Other/a.jpg", "/Photos/a.jpg", "fileAdded /Photos/a.jpg"},
        RenameCase{"OutOfWatched", "/Photos/a.jpg", "/Other/a.jpg", "fileDeleted /Photos/a.jpg"},
        RenameCase{"NeitherWatched", "/Other/a.jpg", "/Other/b.jpg", ""},
        RenameCase{"IntoHidden", "/Photos/a.jpg", "/Photos/.trash/a.jpg", "fileDeleted /Photos/a.jpg"}),
    [](const ::testing::TestParamInfo<RenameCase>& info) { return std::string(info.param.name); });

TEST_F(FileSystemWatcherTest, FolderChangesGoToScannerAndTree)
{
    // A real folder is needed because the result for kind 1 depends on whether the path exists on
    // disk.
    QTemporaryDir dir;
    const QString existing = QDir::cleanPath(dir.path());
    setRoots({toFolderPath(existing)});
    const QString gone = existing + "/gone";
    const QString added = existing + "/added";

    watcher->dirDidChange(existing, 1);
    // Kind 1 for a path that no longer exists is turned into a deletion, so this call and the next
    // one with kind 2 log the same pair of lines.
    watcher->dirDidChange(gone, 1);
    watcher->dirDidChange(gone, 2);
    // This folder was never created, yet kind 3 is reported as an addition: existence does not
    // decide here.
    watcher->dirDidChange(added, 3);
    watcher->dirDidChange("/Other/x", 3);
    // For a deleted or added folder the scanner is told before the tree. A folder that merely
    // changed gives the signal alone, and /Other/x gives nothing.
    EXPECT_EQ(log, (QStringList{"signal folderChanged " + existing, "folderDeleted " + gone,
                                "signal folderDeleted " + gone, "folderDeleted " + gone,
                                "signal folderDeleted " + gone, "folderAdded " + added,
                                "signal folderAdded " + added}));
}

// Folders follow the same split by watched side as files, with the scanner called before each
// signal. Leaving the roots is a deletion of the old path and entering them is an addition of the
// new one.
TEST_F(FileSystemWatcherTest, FolderRenamesByWatchedSide)
{
    setRoots({"/Photos/"});
    watcher->dirDidChangeName("/Photos/a", "/Photos/b");
    watcher->dirDidChangeName("/Photos/c", "/Other/c");
    watcher->dirDidChangeName("/Other/d", "/Photos/d");
    watcher->dirDidChangeName("/Other/e", "/Other/f");
    EXPECT_EQ(log, (QStringList{"folderRenamed /Photos/a /Photos/b", "signal folderRenamed /Photos/a /Photos/b",
                                "folderDeleted /Photos/c", "signal folderDeleted /Photos/c",
                                "folderAdded /Photos/d", "signal folderAdded /Photos/d"}));
}

TEST_F(FileSystemWatcherTest, AmbiguousChangeOfAWatchedFolder)
{
    setRoots({"/Photos/"});
    // The root is stored as "/Photos/", and the path without its slash still has to match it.
    watcher->ambiguousChange("/Photos");
    watcher->ambiguousChange("/Other");
    EXPECT_EQ(log, (QStringList{"unknownPathChange /Photos", "signal unknownPathChange /Photos"}));
}

TEST_F(FileSystemWatcherTest, DisabledNotificationsStillReachTheFolderTree)
{
    setRoots({"/Photos/"});
    watcher->setNotificationsDisabled(true);
    watcher->dirDidChange("/Photos/new", 3);
    watcher->fileDidChange(FilePathString("/Photos/new/a.jpg"), 3);
    watcher->dirDidChangeName("/Photos/x", "/Photos/y");
    // Only the scanner calls are held back. The second line comes from the added file, whose
    // parent is written with a trailing slash, while the first repeats the path given to
    // dirDidChange.
    EXPECT_EQ(log, (QStringList{"signal folderAdded /Photos/new", "signal folderAdded /Photos/new/",
                                "signal folderRenamed /Photos/x /Photos/y"}));
    // Switching notifications on again takes effect for the next report; the calls skipped
    // meanwhile are not made up for in this check.
    watcher->setNotificationsDisabled(false);
    watcher->fileDidChange(FilePathString("/Photos/new/a.jpg"), 1);
    EXPECT_TRUE(scanner->hasCall("fileChanged /Photos/new/a.jpg"));
}

TEST(FileSystemWatcherParentFolder, Examples)
{
    // The last folder is removed and the slash before it stays, so "/a/b/c/" loses "c/". The top
    // folder has no parent.
    EXPECT_EQ(FileSystemWatcher::parentFolderPath("/a/b/c/"), "/a/b/");
    EXPECT_EQ(FileSystemWatcher::parentFolderPath("/a/"), "/");
    EXPECT_EQ(FileSystemWatcher::parentFolderPath("/"), "");
    EXPECT_EQ(FileSystemWatcher::parentFolderPath(""), "");
}

TEST_F(FileSystemWatcherTest, MonitoredFoldersAreOfferedNewAndChangedMediaFiles)
{
    QStringList offered;
    bool takeOver = true;
    // The slot answers through the `processed` reference. The direct connection makes it run
    // inside the emit, so the answer is there when offerToMonitor reads it; a queued call would
    // come too late.
    QObject::connect(
        watcher.get(), &FileSystemWatcher::monitorFileAdded, watcher.get(),
        [&](const FilePathString& f, bool& processed) {
            offered << "added " + f.toString();
            processed = takeOver;
        },
        Qt::DirectConnection);
    QObject::connect(
        watcher.get(), &FileSystemWatcher::monitorFileChanged, watcher.get(),
        [&](const FilePathString& f, bool& processed) {
            offered << "changed " + f.toString();
            processed = takeOver;
        },
        Qt::DirectConnection);
    watcher->startMonitoringFolder("/Import");

    // Without a new name the event carries the same path twice, which stands for no rename. Kind 0
    // with two different paths is a rename.
    auto offer = [&](const QString& path, int kind, const QString& newPath = QString(), bool removedDir = false) {
        PendingFileEvent event;
        event.path = path;
        event.kind = kind;
        event.newPath = newPath.isEmpty() ? path : newPath;
        event.removedDirectory = removedDir;
        return watcher->offerToMonitor(event);
    };
    EXPECT_TRUE(offer("/Import/a.jpg", 3));
    EXPECT_TRUE(offer("/Import/sub/b.nef", 1));
    // A rename from a name that is not a media file to one that is counts as a new file, and it is
    // offered under the new name. This is how a finished download or copy appears.
    EXPECT_TRUE(offer("/Import/c.jpg.part", 0, "/Import/c.jpg"));
    EXPECT_FALSE(offer("/Import/d.jpg", 0, "/Import/e.jpg")); // a plain rename
    // A deletion, a file of another type, a path outside the folder and a removed directory are
    // refused without asking the slot, so none of them appears in `offered`.
    EXPECT_FALSE(offer("/Import/f.jpg", 2));
    EXPECT_FALSE(offer("/Import/g.txt", 3));
    EXPECT_FALSE(offer("/Elsewhere/h.jpg", 3));
    EXPECT_FALSE(offer("/Import/dir", 2, QString(), true));
    // The slot is still asked about i.jpg, which is in the list below, but it declines. The return
    // value is therefore the slot's answer, not merely whether the path matched.
    takeOver = false;
    EXPECT_FALSE(offer("/Import/i.jpg", 3));
    EXPECT_EQ(offered, (QStringList{"added /Import/a.jpg", "changed /Import/sub/b.nef", "added /Import/c.jpg",
                                    "added /Import/i.jpg"}));

    watcher->clearMonitoredFolders();
    EXPECT_FALSE(offer("/Import/j.jpg", 3));
}

TEST_F(FileSystemWatcherTest, EmptyMonitoredEntryMatchesNoPath)
{
    bool called = false;
    QObject::connect(
        watcher.get(), &FileSystemWatcher::monitorFileAdded, watcher.get(),
        [&](const FilePathString&, bool&) { called = true; },
        Qt::DirectConnection);
    watcher->startMonitoringFolder("");
    PendingFileEvent event;
    event.path = event.newPath = "/Import/a.jpg";
    event.kind = 3;
    EXPECT_FALSE(watcher->offerToMonitor(event));
    EXPECT_FALSE(called);
}

TEST_F(FileSystemWatcherTest, ActivityLines)
{
    EXPECT_EQ(FileSystemWatcher::activityName(), "FileSystemWatcher");
    setRoots({"/Photos/", "/Scans/"});
    // The expanded folder counts along with the two roots, which makes the 3 in the status line.
    watcher->folderDidChangeExpansionInUI("/Card/DCIM", true);
    watcher->stopWatching();
    EXPECT_EQ(FileSystemWatcher::activityStatus(), "Watching 3 folders");
    const QStringList details = FileSystemWatcher::activityDetails();
    ASSERT_EQ(details.size(), 6);
    EXPECT_TRUE(details[0].startsWith("Folders: 3 ["));
    // Expanded folders come after the roots in the list. The order of the two roots is not relied
    // on, so one of them is only looked for anywhere in the line.
    EXPECT_TRUE(details[0].endsWith(",/Card/DCIM/]"));
    EXPECT_TRUE(details[0].contains("/Photos/"));
    EXPECT_EQ(details[2], "Pending events: 0");

    // The activity functions are static and may be called with no watcher alive; they then have to
    // report inactivity.
    watcher.reset();
    EXPECT_EQ(FileSystemWatcher::activityStatus(), "Inactive");
    EXPECT_TRUE(FileSystemWatcher::activityDetails().isEmpty());
}

TEST_F(FileSystemWatcherTest, WrittenSidecarsAreOwnWritesAndVersionSidecarsReachTheScanner)
{
    QTemporaryDir dir;
    const QString folder = QDir::cleanPath(dir.path()) + "/Lumivane Software/Lumivane X7";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QFileInfo versionSidecar(folder + "/a.lumivanex7");
    const QFileInfo plainSidecar(QDir::cleanPath(dir.path()) + "/a.jpg.xmp");
    // One moved away (to a.lumivanex7 here) is no longer there to report.
    const QFileInfo goneSidecar(folder + "/b.lumivanex7");
    // Only this sidecar is put on disk, because didWriteSideCar reports a version sidecar only if
    // the file is there.
    writeFile(versionSidecar.absoluteFilePath(), "sidecar");

    // Registering the path before the write lets the event that the write causes be recognised as
    // the program's own.
    watcher->willWriteSideCar(plainSidecar);
    EXPECT_TRUE(OwnWriteRegistry::instance().contains(plainSidecar.absoluteFilePath()));
    watcher->didWriteSideCar(plainSidecar);
    watcher->didWriteSideCar(goneSidecar);
    watcher->didWriteSideCar(versionSidecar);
    // Three sidecars were announced as written, but only the existing one in the version folder
    // leads to a call.
    EXPECT_EQ(scanner->calls(), QStringList{"sidecarWritten " + versionSidecar.absoluteFilePath()});
}

// The watcher over a real temporary tree. File reports wait for the quiet
// time, measured by a clock that only the test moves; `settle` makes sure
// every earlier event has reached the worker before moving it.
class FileSystemWatcherLiveTest : public FileSystemWatcherTest
{
protected:
    // The watcher is not created here but in start(), so a test can first put files and folders in
    // place that must not be reported as new. The inherited TearDown still cleans up.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        root = QDir::cleanPath(dir.path());
        scanner = std::make_shared<RecordingScannerService>();
        Scanner::installService(scanner);
    }

    // `setUp` runs on the fake instance before the watcher receives it, so settings such as a
    // watch limit already hold when the first folder is added.
    void start(std::function<void(FakeInotifyInstance&)> setUp = {})
    {
        WatcherOptions options;
        options.clock = clock.function();
        options.delayIntervalMs = 10;
        options.renamePairingMs = 20;
        options.makeInotify = [this, setUp] {
            auto instance = std::make_unique<FakeInotifyInstance>();
            // Ownership passes on with the returned pointer. `fake` only observes the instance and
            // must not be used once its owner has destroyed it.
            fake = instance.get();
            if (setUp)
                setUp(*instance);
            return std::unique_ptr<InotifyInstance>(std::move(instance));
        };
        watcher = std::make_unique<FileSystemWatcher>(options);
        QObject::connect(watcher.get(), &FileSystemWatcher::folderAdded,
                         [this](const QString& f) { log << "signal folderAdded " + f; });
        QObject::connect(scanner.get(), &RecordingScannerService::called, [this](const QString& c) { log << c; });
        // This starts the watching, so it comes last, after the signals are connected.
        watcher->setCurrentPaths({toFolderPath(root)});
    }

    QString path(const QString& name) const { return root + "/" + name; }

    void write(const QString& name, const QByteArray& data = "x")
    {
        QFile file(path(name));
        // Appending creates a missing file and extends an existing one, so calling write() twice
        // for a name gives a creation and then a modification.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Append));
        file.write(data);
    }

    // Waits until a marker written now has reached the worker (events of
    // one stream arrive in order), then lets the quiet time pass and waits
    // until every held-back report is out.
    void settle()
    {
        // The number makes each marker a new file, and .txt is not a media type, so markers never
        // show up among the scanner calls.
        const QString marker = path(QString("marker-%1.txt").arg(++markers));
        QFile(marker).open(QIODevice::WriteOnly);
        WatcherWorker* worker = watcher->worker();
        ASSERT_TRUE(QTest::qWaitFor([&] { return worker->pendingPaths().contains(marker); }, kTimeoutMs));
        // Far beyond the delay of 10 and the pairing time of 20 set in start(), so everything held
        // back becomes due.
        clock.advance(1000);
        ASSERT_TRUE(QTest::qWaitFor([&] { return worker->pendingPaths().isEmpty(); }, kTimeoutMs));
    }

    // For reports that don't wait for the quiet time: the clock is left alone, so a report that
    // did wait for it would time out here.
    bool waitForCall(const QString& call)
    {
        return QTest::qWaitFor([&] { return scanner->hasCall(call); }, kTimeoutMs);
    }

    // Matches any part of the call text, so "b.jpg" also finds calls about b.jpg.xmp.
    QStringList callsAbout(const QString& name) const
    {
        QStringList found;
        for (const QString& call : scanner->calls()) {
            if (call.contains(name))
                found << call;
        }
        return found;
    }

    // An upper bound for failures only; each wait ends as soon as its condition holds.
    static constexpr int kTimeoutMs = 10000;
    QTemporaryDir dir;
    QString root;
    ManualClock clock;
    FakeInotifyInstance* fake = nullptr;
    int markers = 0;
};

TEST_F(FileSystemWatcherLiveTest, CreateModifyAndDeleteReachTheScannerOnceQuiet)
{
    start();
    write("a.jpg");
    settle();
    EXPECT_EQ(log, (QStringList{"signal folderAdded " + toFolderPath(root), "fileAdded " + path("a.jpg")}));

    // This empties the scanner's list but not `log`, so the later steps compare calls() instead.
    scanner->clear();
    write("a.jpg", "more");
    settle();
    EXPECT_EQ(scanner->calls(), QStringList{"fileChanged " + path("a.jpg")});

    scanner->clear();
    ASSERT_TRUE(QFile::remove(path("a.jpg")));
    settle();
    EXPECT_EQ(scanner->calls(), QStringList{"fileDeleted " + path("a.jpg")});
}

TEST_F(FileSystemWatcherLiveTest, EventsWithinTheQuietTimeAreMerged)
{
    start();
    write("b.jpg");
    write("b.jpg", "again");
    write("b.jpg", "and again");
    write("b.jpg.xmp");
    settle();
    // The creation and two later writes to b.jpg become a single addition, not an addition and a
    // change. Merging goes by path, so the sidecar keeps a report of its own.
    EXPECT_EQ(callsAbout("b.jpg"), (QStringList{"fileAdded " + path("b.jpg"), "fileAdded " + path("b.jpg.xmp")}));
}

TEST_F(FileSystemWatcherLiveTest, RenamesWithinAndAcrossFoldersAreReportedAtOnce)
{
    ASSERT_TRUE(QDir(root).mkpath("sub"));
    // Written before start(), so its creation adds no call to the two counted at the end.
    write("a.jpg");
    start();
    ASSERT_TRUE(QFile::rename(path("a.jpg"), path("b.jpg")));
    ASSERT_TRUE(waitForCall("fileRenamed " + path("a.jpg") + " " + path("b.jpg")));
    ASSERT_TRUE(QFile::rename(path("b.jpg"), path("sub/b.jpg")));
    ASSERT_TRUE(waitForCall("fileRenamed " + path("b.jpg") + " " + path("sub/b.jpg")));
    settle();
    // After settling there are still just two calls, so neither half of a rename was also reported
    // as a deletion or an addition.
    EXPECT_EQ(scanner->calls().size(), 2) << scanner->calls().join("\n").toStdString();
}

TEST_F(FileSystemWatcherLiveTest, NestedFolderCreatedThenFilled)
{
    start();
    ASSERT_TRUE(QDir(root).mkpath("new/deeper"));
    // The files can land before the new folders have watches of their own, and they must be
    // reported all the same.
    write("new/x.jpg");
    write("new/deeper/y.nef");
    write("new/deeper/notes.txt");
    // The folder is reported without moving the clock; the files in it need settle().
    ASSERT_TRUE(waitForCall("folderAdded " + path("new")));
    settle();
    EXPECT_TRUE(scanner->hasCall("fileAdded " + path("new/x.jpg")));
    EXPECT_TRUE(scanner->hasCall("fileAdded " + path("new/deeper/y.nef")));
    EXPECT_TRUE(callsAbout("notes.txt").isEmpty());

    // Later changes below the new folders are seen as well.
    scanner->clear();
    write("new/deeper/z.jpg");
    settle();
    EXPECT_EQ(scanner->calls(), QStringList{"fileAdded " + path("new/deeper/z.jpg")});
}

TEST_F(FileSystemWatcherLiveTest, FolderRenameAndRemoval)
{
    ASSERT_TRUE(QDir(root).mkpath("d"));
    start();
    ASSERT_TRUE(QDir(root).rename("d", "e"));
    // Waiting here keeps the rename and the removal apart, so the removal is reported under the
    // new name.
    ASSERT_TRUE(waitForCall("folderRenamed " + path("d") + " " + path("e")));
    ASSERT_TRUE(QDir(root).rmdir("e"));
    ASSERT_TRUE(waitForCall("folderDeleted " + path("e")));
}

TEST_F(FileSystemWatcherLiveTest, MonitorTakesOverNewMediaFilesBeforeTheScanner)
{
    start();
    QStringList taken;
    QObject::connect(
        watcher.get(), &FileSystemWatcher::monitorFileAdded, watcher.get(),
        [&](const FilePathString& file, bool& processed) {
            taken << file.toString();
            // Setting this keeps the file from the scanner, so no call about card.jpg may follow.
            processed = true;
        },
        Qt::DirectConnection);
    watcher->startMonitoringFolder(root);
    write("card.jpg");
    settle();
    EXPECT_EQ(taken, QStringList{path("card.jpg")});
    EXPECT_TRUE(callsAbout("card.jpg").isEmpty());
}

TEST_F(FileSystemWatcherLiveTest, OwnWritesAreSkipped)
{
    start();
    // Both ways of announcing an own write are used, the registry itself and willWriteSideCar, and
    // both come before the files are written. theirs.jpg shows that other files in the same folder
    // still get through.
    OwnWriteRegistry::instance().add(path("own.jpg"));
    watcher->willWriteSideCar(QFileInfo(path("own.jpg.xmp")));
    write("own.jpg");
    write("own.jpg.xmp");
    write("theirs.jpg");
    settle();
    EXPECT_EQ(scanner->calls(), QStringList{"fileAdded " + path("theirs.jpg")});
}

TEST_F(FileSystemWatcherLiveTest, LostEventQueueBecomesAnAmbiguousChangeOfTheRoot)
{
    start();
    QSignalSpy unknown(watcher.get(), &FileSystemWatcher::unknownPathChange);
    // Set before the write, so the read that would deliver the new file reports a lost queue
    // instead. Since the lost events can't be named, the whole root is reported as changed.
    fake->overflowOnNextRead();
    write("lost.jpg");
    ASSERT_TRUE(unknown.wait(kTimeoutMs));
    EXPECT_EQ(unknown.at(0).at(0).toString(), root);
    // No further wait is needed, because the scanner is called before the signal is sent.
    EXPECT_TRUE(scanner->hasCall("unknownPathChange " + root));
}

TEST_F(FileSystemWatcherLiveTest, WatchLimitIsAClearError)
{
    // The root and three subfolders need four watches, two more than the limit set below.
    for (const char* folder : {"a", "b", "c"})
        ASSERT_TRUE(QDir(root).mkpath(folder));
    // The first watch list is set inside start(); catch its error too.
    start([](FakeInotifyInstance& f) { f.setWatchLimit(2); });
    const QStringList details = FileSystemWatcher::activityDetails();
    const QString errorLine = details.last();
    EXPECT_TRUE(errorLine.startsWith("Watch error: ")) << errorLine.toStdString();
    EXPECT_TRUE(errorLine.contains("fs.inotify.max_user_watches")) << errorLine.toStdString();
    // The worker keeps the same text without the prefix that the details line adds.
    EXPECT_EQ(watcher->worker()->lastError(), errorLine.mid(QString("Watch error: ").size()));

    QSignalSpy error(watcher.get(), &FileSystemWatcher::watchError);
    // Setting the same root again runs into the limit again. The error arrives during the call, so
    // it can be counted without waiting.
    watcher->setCurrentPaths({toFolderPath(root)});
    ASSERT_EQ(error.count(), 1);
    EXPECT_TRUE(error.at(0).at(0).toString().contains("limit"));
}

} // namespace
