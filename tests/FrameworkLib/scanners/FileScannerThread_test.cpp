/*
 * Runs the file scanner over real files in a temporary folder and checks what it answers for a
 * normal folder, for one that does not exist, and for folders taken out of its queue by a lock.
 * Requests go in through scan(), called directly while the scanner is not started or as a queued
 * call once it is. The answers come back through the scanned signal to an Answers object, and
 * next() hands them out one by one in the order they arrived. The supported extensions are set
 * through a static call in the fixture, so this must come before a scan.
 */
#include "FileScannerThread.h"

#include "FileExtensionFilter.h"
#include "ScannerTestApplication.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class FileScannerThreadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Comes first because waiting for answers needs an application object whose events can be
        // processed.
        ensureScannerTestApplication();
        FileExtensionFilter::setSupportedExtensions({"jpg", "cr2"});
        ASSERT_TRUE(dir.isValid());
        // QTemporaryDir gives its path without a trailing '/'. The tests append names straight to
        // root.toString(), so they rely on FolderString adding the '/'.
        root = FolderString(dir.path());
    }

    void makeFile(const QString& relative)
    {
        const QString path = root.toString() + relative;
        // Opening a QFile for writing does not create missing folders, so the parents of a name
        // such as a/b/c/2.jpg must be made first.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }

    QTemporaryDir dir;
    FolderString root;
};

QStringList names(const QList<Util::FileEntry>& entries)
{
    QStringList out;
    for (const Util::FileEntry& e : entries)
        out << e.path.fileName();
    return out;
}

// The scanner's answers, received on the test's thread (a QSignalSpy would
// be filled on the scanner's thread while the test reads it).
class Answers : public QObject
{
public:
    explicit Answers(FileScannerThread& scanner)
    {
        // With this as the context, a signal from the scanner's thread is queued to the test's
        // thread and needs its event loop. A signal emitted on the test's thread runs the lambda
        // at once, and the lock test counts on that.
        connect(&scanner, &FileScannerThread::scanned, this, [this](FileScanRequest r) { received << r; });
    }
    // Returns an answer already received without waiting, otherwise processes events for up to ten
    // seconds. A timeout gives a null request, so callers assert isNull() to tell "no answer" from
    // "wrong answer".
    FileScanRequest next()
    {
        if (received.isEmpty() && !QTest::qWaitFor([this] { return !received.isEmpty(); }, 10000))
            return FileScanRequest();
        return received.takeFirst();
    }
    QList<FileScanRequest> received;
};

} // namespace

TEST_F(FileScannerThreadTest, AListingSeparatesMediaFilesSidecarsAndSubFolders)
{
    for (const char* f : {"IMG_1.CR2", "IMG_1.XMP", "a.txt", "b.jpg", "B.jpg", "sub/c.jpg"})
        makeFile(f);
    FileScannerThread scanner;
    Answers spy(scanner);
    scanner.start();
    QMetaObject::invokeMethod(&scanner, "scan", Qt::QueuedConnection, Q_ARG(FolderString, root));
    const FileScanRequest answer = spy.next();
    ASSERT_FALSE(answer.isNull());
    EXPECT_TRUE(answer.complete());
    // The order ignores case first and uses it only to break ties: plain byte order would put
    // IMG_1.CR2 before b.jpg. CR2 matches the extension "cr2", a.txt is dropped, and sub/c.jpg is
    // absent because one scan lists one folder only.
    EXPECT_EQ(names(answer.files()), QStringList({"B.jpg", "b.jpg", "IMG_1.CR2"}));
    EXPECT_EQ(answer.subfolders(), QStringList({root.toString() + "sub"}));
    // The sidecars beside the files, for the kinds named after the file.
    EXPECT_EQ(names(answer.sidecars().value(BFXmpPathInfo::XmpFileName)), QStringList({"IMG_1.XMP"}));
    EXPECT_EQ(names(answer.sidecars().value(BFXmpPathInfo::XmpBaseName)), QStringList({"IMG_1.XMP"}));
}

TEST_F(FileScannerThreadTest, AFolderThatCannotBeListedIsAnsweredIncomplete)
{
    FileScannerThread scanner;
    Answers spy(scanner);
    scanner.start();
    // The folder "gone" was never created. The scanner must still answer, since a requester would
    // otherwise wait for ever; only complete() tells this from an empty folder.
    QMetaObject::invokeMethod(&scanner, "scan", Qt::QueuedConnection,
                              Q_ARG(FolderString, FolderString(root.toString() + "gone")));
    const FileScanRequest answer = spy.next();
    ASSERT_FALSE(answer.isNull());
    EXPECT_FALSE(answer.complete());
    EXPECT_TRUE(answer.files().isEmpty());
}

TEST_F(FileScannerThreadTest, LockedFoldersAreAnsweredIncompleteAndTheHotPathGoesFirst)
{
    for (const char* f : {"a/x/1.jpg", "a/b/c/2.jpg", "z/3.jpg", "q/4.jpg", "A/5.jpg"})
        makeFile(f);
    FileScannerThread scanner; // not started: the calls below queue up
    Answers spy(scanner);
    QStringList canceled;
    // A direct connection fills the list inside the lockPath() call, so it can be read right after
    // without processing events.
    QObject::connect(&scanner, &FileScannerThread::canceled, &scanner,
                     [&](FileScanRequest r) { canceled << r.folder().toString().mid(root.toString().size()); },
                     Qt::DirectConnection);
    for (const char* f : {"a/", "a/x/", "a/b/c/", "z/", "A/", "a/"})
        scanner.scan(FolderString(root.toString() + f));
    // Six calls leave five requests: the second "a/" joins the one already pending.
    EXPECT_EQ(scanner.pendingCount(), 5);

    // A recursive lock on a/ takes a/ and a/x/ out, but neither a/b/c/ ...
    // it does: a/b/c/ is under a/ too. A/ is another folder.
    scanner.lockPath(FolderString(root.toString() + "a/"), FolderString(), true, false);
    // z/ and A/ are left of the five.
    EXPECT_EQ(scanner.pendingCount(), 2);
    ASSERT_EQ(spy.received.size(), 3); // answered on this thread: not started yet
    for (const FileScanRequest& answer : spy.received)
        EXPECT_FALSE(answer.complete());
    spy.received.clear();
    // Each dropped request was announced as such before its answer.
    canceled.sort();
    EXPECT_EQ(canceled, QStringList({"a/", "a/b/c/", "a/x/"}));

    scanner.lockPath(FolderString(), FolderString(), false, false);
    // With the lock on a/ replaced by one of empty paths, a/b/c/ can be asked for again.
    scanner.scan(FolderString(root.toString() + "a/b/c/"));
    scanner.scan(FolderString(root.toString() + "q/"));
    // Set before start(), so that it already applies when the first folder is picked.
    scanner.setHotPath(FolderString(root.toString() + "a/b/"));
    scanner.start();
    QMetaObject::invokeMethod(&scanner, "scan", Qt::QueuedConnection,
                              Q_ARG(FolderString, FolderString(root.toString() + "z/")));
    QStringList order;
    for (int i = 0; i < 4; ++i)
        order << spy.next().folder().toString().mid(root.toString().size());
    // a/b/c/ lies under the hot path a/b/ and overtakes z/ and A/, which were queued before it. z/
    // was queued before A/ but is asked for again after the start, and comes last.
    EXPECT_EQ(order, QStringList({"a/b/c/", "A/", "q/", "z/"}));
}
