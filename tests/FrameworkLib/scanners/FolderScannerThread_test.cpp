/*
 * Checks which subfolder names the folder scanner reports, in what order it works through its
 * queue, and that it survives folders it cannot read. Folders are queued with scanFolder() and a
 * depth, before or after start(), and each listing arrives as one text line in Answers. The tests
 * compare whole lines, so the spelling of the folder, the order of the names and the order of the
 * answers all count. Queuing before start() is what makes the order of work predictable.
 */
#include "FolderScannerThread.h"

#include "FileExtensionFilter.h"
#include "ScannerTestApplication.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>
#include <gtest/gtest.h>

namespace {

class FolderScannerThreadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ensureScannerTestApplication();
        FileExtensionFilter::setSupportedExtensions({"jpg", "cr2"});
        ASSERT_TRUE(dir.isValid());
        root = dir.path() + "/";
    }

    void makeFolder(const QString& relative) { ASSERT_TRUE(QDir(root).mkpath(relative)); }
    void makeFile(const QString& relative)
    {
        // The folder must exist already, so makeFolder() has to be called before this.
        QFile f(root + relative);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }

    QTemporaryDir dir;
    QString root;
};

// Every scanned(folder, names) as "folder: a,b", received on the test's
// thread.
class Answers : public QObject
{
public:
    explicit Answers(FolderScannerThread& scanner)
    {
        connect(&scanner, &FolderScannerThread::scanned, this,
                [this](const QString& folder, const QStringList& names) { lines << folder + ": " + names.join(','); });
    }
    // Returns as soon as count lines are there; it does not show that no further line follows.
    bool waitFor(int count) { return QTest::qWaitFor([&] { return lines.size() >= count; }, 10000); }
    QStringList lines;
};

} // namespace

TEST_F(FolderScannerThreadTest, FoldersNotWorthShowingAreLeftOut)
{
    for (const char* f : {"x", "Previews.lrdata", "Brackenfold", "Lumivane Software/a/b", "y"})
        makeFolder(f);
    makeFile("Brackenfold/notes.txt");
    makeFile("Lumivane Software/a/b/IMG_1.CR2");
    makeFile("file.jpg");

    FolderScannerThread scanner;
    Answers spy(scanner);
    scanner.start();
    scanner.scanFolder(dir.path(), 0); // no trailing '/'
    ASSERT_TRUE(spy.waitFor(1));
    // The folder is answered as it was asked for, without a trailing '/'. The empty folders x and
    // y are kept, and so is the one with a CR2 file two levels down; Previews.lrdata and the
    // folder holding only notes.txt are not. file.jpg is no folder.
    EXPECT_EQ(spy.lines, QStringList({dir.path() + ": Lumivane Software,x,y"}));
}

TEST_F(FolderScannerThreadTest, TheLastQueuedIsListedFirstAndDepthQueuesSubFolders)
{
    for (const char* f : {"f1/s", "f2", "f3"})
        makeFolder(f);
    FolderScannerThread scanner;
    Answers spy(scanner);
    scanner.scanFolder(root + "f1", 0);
    scanner.scanFolder(root + "f2", 0);
    scanner.scanFolder(root + "f3", 0);
    // The queue is now f2, f3, f1. Repeated requests for a folder are merged, keeping the greater
    // depth.
    scanner.scanFolder(root + "f1", 1); // moves to the end with depth 1
    scanner.scanFolder(root + "f1", 0); // keeps depth 1
    scanner.start();
    spy.waitFor(4);
    // Work is taken from the end: f1 goes first and, with depth 1, puts f1/s at the end, so that
    // comes before f3 and f2. An empty folder is answered too, with no names.
    EXPECT_EQ(spy.lines, QStringList({root + "f1: s", root + "f1/s: ", root + "f3: ", root + "f2: "}));
}

TEST_F(FolderScannerThreadTest, AnUnreadableFolderIsDroppedAndStopEndsAnIdleThread)
{
    makeFolder("locked/inner");
    // Without read permission the folder can't be listed, but its parent still shows its name.
    ASSERT_TRUE(QFile::setPermissions(root + "locked", QFileDevice::WriteOwner));
    FolderScannerThread scanner;
    Answers spy(scanner);
    scanner.start();
    scanner.scanFolder(root + "locked", 1);
    scanner.scanFolder(root + "missing", 0);
    scanner.scanFolder(root, 0);
    // The root's own answer may come after the others on a loaded machine;
    // a moment more lets a wrong answer for the missing folder show.
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.lines.contains(root + ": locked"); }, 10000));
    QTest::qWait(300);
    // Permissions are given back before the checks, so that the temporary folder can be removed
    // whatever their outcome.
    QFile::setPermissions(root + "locked", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QStringList got = spy.lines;
    EXPECT_TRUE(got.contains(root + ": locked"));
    for (const QString& answer : got) {
        EXPECT_FALSE(answer.startsWith(root + "missing")) << answer.toStdString();
    }
    if (::geteuid() != 0) { // root reads any folder
        // For an ordinary user the root's line is the only one: neither the locked nor the missing
        // folder gets an answer, not even an empty one.
        EXPECT_EQ(got, QStringList({root + ": locked"}));
    }

    scanner.stop();
    // By now the queue has been worked off and the thread is waiting, so stop() has to wake it;
    // otherwise wait() would run into its five seconds.
    EXPECT_TRUE(scanner.wait(5000));
}
