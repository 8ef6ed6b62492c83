// Copying and moving planned files with their sidecars, over real folders.
#include "FileBatch.h"
#include "FileManager.h"
#include "FileSystemWatcher.h"
#include "MetaDataIO.h"
#include "OtherUsersLinks.h"
#include "OwnWriteRegistry.h"
#include "PathLock.h"
#include "RecordingScannerService.h"
#include "Scanner.h"
#include "SimpleCopyThreadWorker.h"
#include "SimpleMoveThreadWorker.h"
#include "TestFiles.h"
#include "WaitFor.h"
#include "XMPLibInitContainer.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Files of the temporary home's trash.
QStringList trashedNames()
{
    // A trash folder that does not exist yet gives an empty list. Names come without their folder,
    // so callers look for one name or compare with a listing taken earlier.
    QStringList names;
    const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash/files";
    for (const QFileInfo& entry : QDir(trash).entryInfoList(QDir::Files))
        names << entry.fileName();
    return names;
}

// What one run told through its signals. The last entry of statuses is the final text; problems
// and failed count emissions, so two files that cannot be moved give two problems but one failed.
struct Outcome
{
    QStringList statuses;
    int problems = 0;
    int failed = 0;
    bool finished = false;
};

// Runs the op to its end and returns what it emitted. The slots write into the local outcome by
// reference, so the function has to see finished before it returns. They are connected before the
// start, so that even the first status is caught.
Outcome run(FileOp* op)
{
    Outcome outcome;
    QObject::connect(op, &FileOp::statusChanged, [&outcome](QString s) { outcome.statuses << s; });
    QObject::connect(op, &FileOp::problem, [&outcome](BatchCopyErrorInfo) { ++outcome.problems; });
    QObject::connect(op, &FileOp::failed, [&outcome] { ++outcome.failed; });
    QObject::connect(op, &FileOp::finished, [&outcome] { outcome.finished = true; });
    FileManager::startDetached(op);
    EXPECT_TRUE(waitFor([&outcome] { return outcome.finished; }));
    // Handles what is still queued for this thread, so that its effects are in place before the
    // caller looks at the outcome.
    QCoreApplication::processEvents();
    return outcome;
}

// Gives a batch with an explicit destination: the base location is set to the "other" kind along
// with the path. The folder is not created here; tests that need it make it themselves. The batch
// is shared, so a caller can set more options on it before building the op.
std::shared_ptr<FileBatch> batchInto(const QString& folder)
{
    auto batch = std::make_shared<FileBatch>();
    batch->destinationSettings.setBaseLocation(DestinationSettings::DestinationOtherLocation);
    batch->destinationSettings.setDestinationPath(folder);
    return batch;
}

// Searches all subfolders and hidden files as well, because a temporary copy may lie beside a
// sidecar in the product's folder. It goes by the ending .copy.TMP alone and stops at the first
// hit.
bool anyTemporaryLeft(const QString& folder)
{
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        if (it.next().endsWith(".copy.TMP"))
            return true;
    return false;
}

TEST(SimpleCopyThreadWorker, CopiesWithSidecarsAndTrashesWhatItReplaces)
{
    QTemporaryDir dir;
    const QString in = dir.path() + "/in";
    const QString out = dir.path() + "/out";
    writeFile(in + "/a.jpg", "new a");
    writeFile(in + "/a.jpg.xmp", "edit of a");
    writeFile(in + "/b.jpg", "b");
    writeFile(out + "/replaced-a.jpg", "old a");
    // The first job both renames and replaces: a.jpg lands on an existing replaced-a.jpg. The
    // second is a plain copy without a sidecar.
    const FileCopyList jobs{{QFileInfo(in + "/a.jpg"), out + "/replaced-a.jpg"}, {QFileInfo(in + "/b.jpg"), out + "/b.jpg"}};
    const Outcome outcome = run(new SimpleCopyThreadWorker(jobs, batchInto(out), nullptr));
    EXPECT_EQ(outcome.failed, 0);
    EXPECT_EQ(outcome.statuses.last(), "Finished copying 2 files");
    EXPECT_EQ(readFile(out + "/replaced-a.jpg"), "new a");
    EXPECT_EQ(readFile(out + "/b.jpg"), "b");
    // The sidecar follows the new name of its file and not the old one: a.jpg.xmp beside the
    // source becomes replaced-a.jpg.lumivanex7 in the product's subfolder of the destination.
    EXPECT_EQ(readFile(out + "/Lumivane Software/Lumivane X7/replaced-a.jpg.lumivanex7"), "edit of a");
    EXPECT_TRUE(trashedNames().contains("replaced-a.jpg"));
    EXPECT_EQ(readFile(in + "/a.jpg"), "new a");
    EXPECT_FALSE(anyTemporaryLeft(out));
}

TEST(SimpleCopyThreadWorker, FailuresAreCountedInTheFinalText)
{
    QTemporaryDir dir;
    writeFile(dir.path() + "/in/a.jpg", "a");
    QDir().mkpath(dir.path() + "/out");
    const QString missing = dir.path() + "/in/missing.jpg";
    // The final text depends on how many jobs fail: one of one names the target, two of two says
    // none, one of two says some. The missing source is what makes a job fail.
    const struct
    {
        FileCopyList jobs;
        QString text;
    } cases[] = {
        {{{QFileInfo(missing), dir.path() + "/out/m.jpg"}}, "Couldn't copy that file to " + dir.path() + "/out/m.jpg"},
        {{{QFileInfo(missing), dir.path() + "/out/m.jpg"}, {QFileInfo(missing), dir.path() + "/out/n.jpg"}},
         "None of your files could be copied."},
        {{{QFileInfo(missing), dir.path() + "/out/m.jpg"}, {QFileInfo(dir.path() + "/in/a.jpg"), dir.path() + "/out/a.jpg"}},
         "Some of your files couldn't be copied"},
    };
    for (const auto& c : cases) {
        const Outcome outcome = run(new SimpleCopyThreadWorker(c.jobs, batchInto(dir.path() + "/out"), nullptr));
        // The signal stands for the whole run: the second case has two missing files and still
        // gives 1.
        EXPECT_EQ(outcome.failed, 1);
        EXPECT_EQ(outcome.statuses.last(), c.text);
    }
    // An empty job list must still finish and give a final text, or the wait in run would time
    // out.
    const Outcome none = run(new SimpleCopyThreadWorker({}, batchInto(dir.path() + "/out"), nullptr));
    EXPECT_EQ(none.statuses.last(), "Finished copying 0 files");
}

TEST(SimpleCopyThreadWorker, VirtualCopiesCanBeLeftOutOfTheCopiedSidecar)
{
    // Being static, the container is built when this test first runs and stays until the process
    // ends, so the XMP library is ready for the worker as well as for the reading below.
    static XMPLibInitContainer xmp;
    QTemporaryDir dir;
    writeFile(dir.path() + "/in/a.jpg", "a");
    // The packet holds two properties of one namespace, name and virtualcopies. The strip has to
    // tell them apart, so dropping the whole namespace would fail the test.
    writeFile(dir.path() + "/in/a.jpg.xmp",
              R"(<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">)"
              R"(<rdf:Description rdf:about="" xmlns:brackenfoldlumivane="http://ns.lumivane.com/lumivane#")"
              R"( xmlns:stVC="http://ns.lumivane.com/sType/virtualcopies#" brackenfoldlumivane:name="kept">)"
              R"(<brackenfoldlumivane:virtualcopies><rdf:Seq><rdf:li rdf:parseType="Resource">)"
              R"(<stVC:name>Copy 1</stVC:name></rdf:li></rdf:Seq></brackenfoldlumivane:virtualcopies>)"
              R"(</rdf:Description></rdf:RDF></x:xmpmeta>)");
    auto batch = batchInto(dir.path() + "/out");
    batch->stripVirtualCopies = true;
    QDir().mkpath(dir.path() + "/out");
    run(new SimpleCopyThreadWorker({{QFileInfo(dir.path() + "/in/a.jpg"), dir.path() + "/out/a.jpg"}}, batch, nullptr));
    const auto copied = MetaDataIO::OpenExiv(dir.path() + "/out/Lumivane Software/Lumivane X7/a.jpg.lumivanex7");
    ASSERT_TRUE(copied);
    const Exiv2::XmpData& data = copied->xmpData();
    // findKey gives end() for a key that is not there. The kept name shows that the sidecar was
    // not simply emptied; without this check the next one would pass on an empty packet too.
    EXPECT_NE(data.findKey(Exiv2::XmpKey("Xmp.brackenfoldlumivane.name")), data.end());
    EXPECT_EQ(data.findKey(Exiv2::XmpKey("Xmp.brackenfoldlumivane.virtualcopies")), data.end());
}

// A sidecar whose XMP does not parse would be emptied by the rewrite: it is
// copied as it is.
TEST(SimpleCopyThreadWorker, ASidecarThatDoesNotParseIsCopiedAsItIs)
{
    static XMPLibInitContainer xmp;
    QTemporaryDir dir;
    // The dc:creator element is opened but not closed before rdf:Description ends, so this is not
    // well-formed XML.
    const QByteArray malformed =
        R"(<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">)"
        R"(<rdf:Description rdf:about="" xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:creator>)"
        R"(</rdf:Description></rdf:RDF></x:xmpmeta>)";
    writeFile(dir.path() + "/in/a.jpg", "a");
    writeFile(dir.path() + "/in/a.jpg.xmp", malformed);
    auto batch = batchInto(dir.path() + "/out");
    // The strip must be asked for here, since it is what leads to a rewrite; a plain copy would
    // keep the bytes anyway.
    batch->stripVirtualCopies = true;
    QDir().mkpath(dir.path() + "/out");
    run(new SimpleCopyThreadWorker({{QFileInfo(dir.path() + "/in/a.jpg"), dir.path() + "/out/a.jpg"}}, batch, nullptr));
    EXPECT_EQ(readFile(dir.path() + "/out/Lumivane Software/Lumivane X7/a.jpg.lumivanex7"), malformed);
}

TEST(SimpleMoveThreadWorker, MovesRenamesAndTakesProductSidecarsAlong)
{
    QTemporaryDir dir;
    const QString in = dir.path() + "/in";
    writeFile(in + "/a.jpg", "a");
    writeFile(in + "/Lumivane Software/Lumivane X7/a.jpg.lumivanex7", "edit of a");
    writeFile(in + "/IMG.CR2", "raw");
    writeFile(in + "/IMG.JPG", "jpeg");
    writeFile(in + "/IMG.xmp", "shared");
    writeFile(in + "/c.jpg", "c");
    QDir().mkpath(dir.path() + "/out");
    // Three kinds of job: a file with a product sidecar of its own, a raw that shares a base-name
    // sidecar with a JPEG, and a file whose target is its own path. The last has nothing to move,
    // yet it counts among the 3 files of the final text and must still be there afterwards.
    const FileCopyList jobs{{QFileInfo(in + "/a.jpg"), dir.path() + "/out/a.jpg"},
                            {QFileInfo(in + "/IMG.CR2"), dir.path() + "/out/IMG.CR2"},
                            {QFileInfo(in + "/c.jpg"), in + "/c.jpg"}};
    const Outcome outcome = run(new SimpleMoveThreadWorker(jobs, batchInto(dir.path() + "/out"), nullptr));
    EXPECT_EQ(outcome.failed, 0);
    EXPECT_EQ(outcome.statuses.last(), "Finished moving 3 files");
    EXPECT_EQ(readFile(dir.path() + "/out/a.jpg"), "a");
    EXPECT_FALSE(QFileInfo::exists(in + "/a.jpg"));
    EXPECT_EQ(readFile(dir.path() + "/out/Lumivane Software/Lumivane X7/a.jpg.lumivanex7"), "edit of a");
    EXPECT_FALSE(QFileInfo::exists(in + "/Lumivane Software/Lumivane X7/a.jpg.lumivanex7"));
    // The base-name sidecar also serves IMG.JPG: it stays, the raw takes a copy.
    EXPECT_EQ(readFile(in + "/IMG.xmp"), "shared");
    // The copy is named after the full file name, IMG.CR2, and so belongs to the raw alone, unlike
    // IMG.xmp.
    EXPECT_EQ(readFile(dir.path() + "/out/Lumivane Software/Lumivane X7/IMG.CR2.lumivanex7"), "shared");
    EXPECT_EQ(readFile(in + "/c.jpg"), "c");
    EXPECT_FALSE(anyTemporaryLeft(dir.path()));
}

TEST(SimpleMoveThreadWorker, ARenameMadeUnderTheWindowsManagerIsNotTakenForSomeoneElses)
{
    QTemporaryDir dir;
    const QString in = QDir::cleanPath(dir.path()) + "/in";
    writeFile(in + "/a.jpg", "a");
    writeFile(in + "/Lumivane Software/Lumivane X7/a.jpg.lumivanex7", "edit of a");
    const auto watcher = std::make_shared<Brackenfold::FileSystemWatcher>();
    // Taken before the rename starts, because the registry is asked below with this time.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    {
        // The manager lives in this block only and is gone when the registry is asked, so the
        // entries must outlast it.
        FileManager manager(FileOpAllKinds, watcher);
        auto batch = batchInto(in);
        batch->deleteOriginals = true;
        const Outcome outcome =
            run(FileManager::createCopyOrMove({{QFileInfo(in + "/a.jpg"), in + "/b.jpg"}}, batch));
        EXPECT_EQ(outcome.failed, 0);
    }
    EXPECT_EQ(readFile(in + "/Lumivane Software/Lumivane X7/b.jpg.lumivanex7"), "edit of a");
    // The watcher skips the events of every path the rename touched.
    OwnWriteRegistry& own = OwnWriteRegistry::instance();
    // A rename has two ends, and both the photo and its sidecar are renamed: one job makes four
    // paths to look up.
    for (const QString& path : {in + "/a.jpg", in + "/b.jpg", in + "/Lumivane Software/Lumivane X7/a.jpg.lumivanex7",
                                in + "/Lumivane Software/Lumivane X7/b.jpg.lumivanex7"})
        EXPECT_TRUE(own.contains(path, before)) << path.toStdString();
}

// The scanner hears a move as the program's own when the sidecar came along,
// and as a plain rename (whose sidecar the reconciler carries) when it did not.
TEST(SimpleMoveThreadWorker, TellsTheScannerWhetherTheSidecarCameAlong)
{
    QTemporaryDir dir;
    const QString root = QDir::cleanPath(dir.path());
    const QString own = "/Lumivane Software/Lumivane X7/";
    // One move and the report expected from it. Each case works in folders named after its file,
    // so the cases do not meet.
    struct Case
    {
        const char* name;
        QStringList sidecars; // beside the file, relative to its folder
        QString heldSidecar;  // locked elsewhere until the move is cancelled
        QString oldTarget;    // a sidecar already under the new name
        const char* expected;
    };
    // Having no sidecar counts as nothing left behind, so none.jpg is the program's own move. For
    // IMG.CR2 the shared IMG.xmp serves IMG.JPG too, and a copy that goes along is enough. Only
    // held.jpg, whose sidecar cannot be moved in time, is reported as a plain rename.
    const Case cases[] = {
        {"none.jpg", {}, {}, {}, "fileMovedByProgram"},
        {"own.jpg", {own + "own.jpg.lumivanex7"}, {}, {}, "fileMovedByProgram"},
        {"IMG.CR2", {"/IMG.xmp", "/IMG.JPG"}, {}, {}, "fileMovedByProgram"},
        {"held.jpg", {own + "held.jpg.lumivanex7"}, own + "held.jpg.lumivanex7", {}, "fileRenamed"},
        // Without a trash the old sidecar is removed and the moved one takes its place.
        {"kept.jpg", {own + "kept.jpg.lumivanex7"}, {}, own + "kept.jpg.lumivanex7", "fileMovedByProgram"},
    };
    const std::shared_ptr<IScannerService> before = Scanner::installedService();
    for (const Case& c : cases) {
        const QString in = root + "/" + c.name + "/in";
        const QString out = root + "/" + c.name + "/out";
        writeFile(in + "/" + c.name, "media");
        for (const QString& sidecar : c.sidecars)
            writeFile(in + sidecar, "sidecar");
        QDir().mkpath(out);
        const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash";
        // A regular file put where the trash folder belongs keeps anything from being trashed. The
        // real trash is set aside as Trash.kept first and put back after the run, since other
        // tests use it too.
        const bool blockTrash = !c.oldTarget.isEmpty();
        if (blockTrash) {
            writeFile(out + c.oldTarget, "old");
            // With no trash folder yet there is nothing to set aside, and the rename back later
            // simply does nothing.
            ASSERT_TRUE(!QFileInfo::exists(trash) || QDir().rename(trash, trash + ".kept"));
            writeFile(trash, "not a folder");
        }
        // The recorder is installed only while the op is built, and its calls are read after the
        // run. The test therefore relies on the op taking the scanner service in its constructor.
        auto scanner = std::make_shared<RecordingScannerService>();
        Scanner::installService(scanner);
        auto* op = new SimpleMoveThreadWorker({{QFileInfo(in + "/" + c.name), out + "/" + c.name}}, batchInto(out),
                                              nullptr);
        Scanner::installService(before);
        bool finished = false;
        QObject::connect(op, &FileOp::finished, [&finished] { finished = true; });
        // Without a held sidecar this names just the source folder and is never locked. Where
        // there is one, the lock must be taken before the op starts, or the sidecar could be moved
        // first.
        PathLock held(in + c.heldSidecar);
        if (!c.heldSidecar.isEmpty()) {
            ASSERT_TRUE(held.tryLock(0));
        }
        FileManager::startDetached(op);
        if (!c.heldSidecar.isEmpty()) {
            // The file itself moves; the wait for its sidecar is cancelled.
            EXPECT_TRUE(waitFor([&] { return QFileInfo::exists(out + "/" + c.name); })) << c.name;
            // Cancelling before the file has reached its new place could stop the move itself, and
            // there would be no rename to report.
            op->cancel();
        }
        EXPECT_TRUE(waitFor([&finished] { return finished; })) << c.name;
        // Released after the op has finished, so that it is the cancel that ends the wait and not
        // the lock coming free.
        held.unlock();
        if (blockTrash) {
            QFile::remove(trash);
            QDir().rename(trash + ".kept", trash);
            EXPECT_EQ(readFile(out + c.oldTarget), "sidecar");
            EXPECT_FALSE(QFileInfo::exists(in + c.sidecars.first()));
        }
        // Other scanner calls are left out, but the comparison is with a list of one: a move
        // reported twice, or in both ways, fails.
        QStringList reported;
        for (const QString& call : scanner->calls())
            if (call.startsWith("fileMovedByProgram ") || call.startsWith("fileRenamed "))
                reported << call;
        const QString expected = QString(c.expected) + " " + in + "/" + c.name + " " + out + "/" + c.name;
        EXPECT_EQ(reported, QStringList{expected}) << c.name;
    }
}

// Files moved into a folder everyone may write in (sticky, as /tmp is),
// where another user (the stand-in 65534, root only) put a link under the
// name of the destination folder, to a private folder of the mover's: no
// file lands in the private folder, and the file there that the move was
// to replace is neither trashed nor removed; the window's text names the
// link. A link of the mover's own in the same place is followed.
TEST(SimpleMoveThreadWorker, AnotherUsersLinkAsTheDestinationFolderInASharedFolderTakesNoFile)
{
    if (!OtherUsersLinks::canPlayAnotherUser())
        GTEST_SKIP() << OtherUsersLinks::skipReason();
    QTemporaryDir dir;
    const QString root = QDir::cleanPath(dir.path());
    writeFile(root + "/src/a.jpg", "a");
    writeFile(root + "/src/b.jpg", "b");
    // It has the name of the second job's target, so following the link would find a file to
    // replace.
    writeFile(root + "/victim/private/b.jpg", "the victim's b");
    ASSERT_TRUE(QDir().mkpath(root + "/victim/mine"));
    ASSERT_TRUE(QDir().mkpath(root + "/shared"));
    ASSERT_TRUE(OtherUsersLinks::share(root + "/shared"));
    ASSERT_TRUE(OtherUsersLinks::plant(root + "/shared/Trip", root + "/victim/private"));
    // This link is made by the test's own user, in the same shared folder as the planted one, so
    // the two differ in who owns them and where they lead.
    ASSERT_TRUE(QFile::link(root + "/victim/mine", root + "/shared/Mine"));

    const QString trip = root + "/shared/Trip";
    const QStringList trashed = trashedNames();
    auto batch = batchInto(trip);
    const Outcome outcome = run(new SimpleMoveThreadWorker(
        {{QFileInfo(root + "/src/a.jpg"), trip + "/a.jpg"}, {QFileInfo(root + "/src/b.jpg"), trip + "/b.jpg"}}, batch,
        nullptr));
    EXPECT_EQ(outcome.failed, 1);
    // Each of the two files is reported as a problem, while failed comes once for the run.
    EXPECT_EQ(outcome.problems, 2);
    ASSERT_FALSE(outcome.statuses.isEmpty());
    EXPECT_EQ(outcome.statuses.last().toStdString(),
              ("None of your files could be moved: " + trip +
               " is a link another user made in a folder others may write in; it is not followed")
                  .toStdString());
    // The listing takes in hidden files and folders, so a temporary file or a product subfolder
    // left there would show as well.
    EXPECT_EQ(QDir(root + "/victim/private").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"b.jpg"});
    EXPECT_EQ(readFile(root + "/victim/private/b.jpg"), "the victim's b");
    EXPECT_EQ(trashedNames(), trashed);
    EXPECT_EQ(readFile(root + "/src/a.jpg"), "a");
    EXPECT_EQ(readFile(root + "/src/b.jpg"), "b");

    // The refused move left a.jpg in its place, which lets the same file serve for the second run.
    const Outcome own = run(new SimpleMoveThreadWorker({{QFileInfo(root + "/src/a.jpg"), root + "/shared/Mine/a.jpg"}},
                                                       batchInto(root + "/shared/Mine"), nullptr));
    EXPECT_EQ(own.failed, 0);
    EXPECT_EQ(readFile(root + "/victim/mine/a.jpg"), "a");
}

} // namespace

TEST(FileOpLocks, ACancelEndsTheWaitForAFileInUseAndLeavesEveryFileAsItWas)
{
    QTemporaryDir dir;
    const QString in = dir.path() + "/in/";
    const QString out = dir.path() + "/out/";
    writeFile(in + "a.jpg", "new");
    writeFile(out + "a.jpg", "old");
    writeFile(in + "b.jpg", "moving");
    // The trash is the process's: earlier tests leave theirs there.
    const QStringList trashedBefore = trashedNames();
    struct Case
    {
        QString held;
        FileOp* op;
    };
    // Both ops are built before any lock is taken; they touch their files after being started in
    // the loop.
    const Case cases[] = {
        // The copy waits for the file it would replace, the move for its source.
        {out + "a.jpg", new SimpleCopyThreadWorker({{QFileInfo(in + "a.jpg"), out + "a.jpg"}}, batchInto(out), nullptr)},
        {in + "b.jpg", new SimpleMoveThreadWorker({{QFileInfo(in + "b.jpg"), out + "b.jpg"}}, batchInto(out), nullptr)},
    };
    for (const Case& c : cases) {
        PathLock held(c.held);
        ASSERT_TRUE(held.tryLock(0));
        bool finished = false;
        QObject::connect(c.op, &FileOp::finished, [&finished] { finished = true; });
        FileManager::startDetached(c.op);
        // Not being finished after 300 ms shows that the op waits for the lock instead of failing
        // at once or going ahead.
        EXPECT_FALSE(waitFor([&finished] { return finished; }, 300)) << c.held.toStdString();
        c.op->cancel();
        // The lock is still held here, until the end of this pass of the loop, so only the cancel
        // can have ended the wait.
        EXPECT_TRUE(waitFor([&finished] { return finished; }, 5000)) << c.held.toStdString();
    }
    EXPECT_EQ(readFile(out + "a.jpg"), QByteArray("old"));
    EXPECT_EQ(readFile(in + "a.jpg"), QByteArray("new"));
    EXPECT_EQ(readFile(in + "b.jpg"), QByteArray("moving"));
    EXPECT_FALSE(QFileInfo::exists(out + "b.jpg"));
    EXPECT_FALSE(anyTemporaryLeft(dir.path()));
    // Takes away one entry for each name that was there before; what remains was trashed during
    // this test.
    QStringList trashed = trashedNames();
    for (const QString& name : trashedBefore)
        trashed.removeOne(name);
    // The filter matches part of a name, so a trashed file whose name got an addition is found
    // too.
    EXPECT_TRUE(trashed.filter("a.jpg").isEmpty()) << trashed.join(", ").toStdString();
}
