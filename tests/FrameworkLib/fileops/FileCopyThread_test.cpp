// The card copy's copy engine: one read, many destinations, all or nothing.
#include "FileCopyThread.h"
#include "TestFiles.h"

#include <QDirIterator>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test gets a scratch folder and a running copy thread, calls copyFile from the test's own
// thread and then compares what lies on disk. TearDown must call stop before wait, since the wait
// is for the thread to end; its limit of 10 s turns a thread that hangs into a failed test.
class CopyEngine : public ::testing::Test
{
protected:
    void SetUp() override { thread.start(); }
    void TearDown() override
    {
        thread.stop();
        EXPECT_TRUE(thread.wait(10000));
    }
    QString path(const QString& relative) const { return dir.path() + "/" + relative; }
    bool temporaryFilesLeft() const
    {
        // Subfolders and hidden files are searched too, so a temporary left beside a destination
        // in main or backup is found.
        QDirIterator it(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            if (QFileInfo(it.next()).fileName().startsWith("ingest_temp"))
                return true;
        return false;
    }

    QTemporaryDir dir;
    FileCopyThread thread;
};

TEST(FileCopyThreadBlocks, GrowToAQuarterMebibyteAndStopAtOne)
{
    // Pairs of input and expected block size: 4096, 512 and 0 are raised to 262144, 300000 lies
    // between the limits and is kept, 2097152 is cut to 1048576.
    const int cases[][2] = {{4096, 262144}, {512, 262144}, {0, 262144}, {300000, 300000}, {2097152, 1048576}};
    for (const auto& c : cases)
        EXPECT_EQ(FileCopyThread::blockSizeFor(c[0]), c[1]) << c[0];
}

TEST_F(CopyEngine, EveryDestinationGetsTheWholeFile)
{
    // At the largest block of 1 MiB this takes three full blocks and a last one of 17 bytes, so a
    // copy that loses or pads the short block shows up.
    QByteArray bytes(3 * 1024 * 1024 + 17, '\0');
    for (char& b : bytes)
        b = char(QRandomGenerator::global()->bounded(256));
    writeFile(path("card/IMG_1.CR2"), bytes);
    QDir().mkpath(path("main"));
    QDir().mkpath(path("backup"));
    EXPECT_EQ(thread.copyFile(QFileInfo(path("card/IMG_1.CR2")), {path("main/Trip_1.CR2"), path("backup/IMG_1.CR2")}),
              QFileDevice::NoError);
    EXPECT_EQ(readFile(path("main/Trip_1.CR2")), bytes);
    EXPECT_EQ(readFile(path("backup/IMG_1.CR2")), bytes);

    // An empty source gives no bytes to write, yet its destination must still come into being.
    writeFile(path("card/empty.jpg"), QByteArray());
    EXPECT_EQ(thread.copyFile(QFileInfo(path("card/empty.jpg")), {path("main/empty.jpg")}), QFileDevice::NoError);
    EXPECT_TRUE(QFileInfo(path("main/empty.jpg")).isFile());
    EXPECT_EQ(QFileInfo(path("main/empty.jpg")).size(), 0);
    EXPECT_FALSE(temporaryFilesLeft());
}

TEST_F(CopyEngine, NothingIsReplacedWhenADestinationFails)
{
    writeFile(path("card/a.jpg"), "new");
    writeFile(path("main/a.jpg"), "old");
    // The first destination could be written, the second has no folder. One failure must leave the
    // other untouched, so "old" has to survive.
    EXPECT_NE(thread.copyFile(QFileInfo(path("card/a.jpg")), {path("main/a.jpg"), path("no/such/folder/a.jpg")}),
              QFileDevice::NoError);
    EXPECT_EQ(readFile(path("main/a.jpg")), "old");
    EXPECT_NE(thread.copyFile(QFileInfo(path("card/missing.jpg")), {path("main/missing.jpg")}), QFileDevice::NoError);
    EXPECT_FALSE(QFileInfo::exists(path("main/missing.jpg")));
    EXPECT_FALSE(temporaryFilesLeft());

    // Replacing: the old file goes to the trash.
    EXPECT_EQ(thread.copyFile(QFileInfo(path("card/a.jpg")), {path("main/a.jpg")}), QFileDevice::NoError);
    EXPECT_EQ(readFile(path("main/a.jpg")), "new");
    const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash/files";
    // The pattern leaves room for a number added to the name when the trash already holds an
    // a.jpg.
    EXPECT_FALSE(QDir(trash).entryList({"a*.jpg"}, QDir::Files).isEmpty());
}

TEST(FileCopyThreadLife, StopsWithoutACopy)
{
    FileCopyThread thread;
    thread.start();
    // The stop may arrive before the new thread has begun its work, and it must still take effect.
    thread.stop();
    EXPECT_TRUE(thread.wait(10000));
}

TEST(FileCopyThreadLife, AnUnstartedThreadStillEndsItsWriter)
{
    // Only the constructor and destructor run. There is nothing to compare: the test passes by
    // leaving the scope, and a destructor that waited forever would hang here.
    FileCopyThread thread;
}

} // namespace
