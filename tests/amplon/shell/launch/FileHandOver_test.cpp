#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSharedMemory>

#include <cstring>

#include <sys/ipc.h>
#include <sys/shm.h>

#include "FileHandOver.h"
#include "HandOverProbe.h"

using amplon::FileHandOver;
using namespace amplon::test;

namespace {

// A list as a later start writes it: a QStringList at QDataStream's default
// version.
QByteArray ListBytes(QStringList const& list)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << list;
    return bytes;
}

} // namespace

// Damaged lists are refused before anything is allocated for them; a
// good one loses only its empty entries.
TEST(FileHandOver, ReadsOnlyWholeLists)
{
    QByteArray huge(16, '\0');
    huge[0] = '\x7f';
    QByteArray cut = ListBytes({"/photos/a.jpg", "/photos/b.jpg"});
    cut.chop(6);
    QByteArray oddString = ListBytes({"x"});
    oddString[7] = '\x03';
    struct Case
    {
        char const* what;
        QByteArray bytes;
        bool read;
        QStringList paths;
    } const cases[] = {
        {"two paths", ListBytes({"/photos/a.jpg", "/photos/ü b.tif"}), true, {"/photos/a.jpg", "/photos/ü b.tif"}},
        {"none", ListBytes({}), true, {}},
        {"all zero", QByteArray(FileHandOver::kSegmentSize, '\0'), true, {}},
        {"an empty entry", ListBytes({"", "/a.jpg"}), true, {"/a.jpg"}},
        {"a count of two thousand million", huge, false, {}},
        {"cut in its second path", cut, false, {}},
        {"a string of an odd byte length", oddString, false, {}},
    };
    for (auto const& c : cases)
    {
        QStringList paths{"left over"};
        EXPECT_EQ(FileHandOver::readList(c.bytes, paths), c.read) << c.what;
        EXPECT_EQ(paths, c.paths) << c.what;
    }
}

// The window's side: it owns the segment of its user and home, reads what
// a later start wrote there and leaves an empty list (a count of 0) over
// its start; the bytes after it stay as they were. Giving it up clears the
// owner and hands back what came too late.
TEST(FileHandOver, TheWindowReadsTheListAndLeavesItEmpty)
{
    std::unique_ptr<QSharedMemory> segment = FileHandOver::claim();
    ASSERT_TRUE(segment);
    EXPECT_EQ(segment->key(), FileHandOver::key(QDir::homePath()));
    EXPECT_GE(segment->size(), 0x100000);
    EXPECT_EQ(SegmentOwner(*segment), static_cast<quint32>(QCoreApplication::applicationPid()));
    EXPECT_EQ(SegmentCount(*segment), 0u);

    QByteArray const written = ListBytes({"/photos/a.jpg", "/photos/b.jpg"});
    WriteIntoSegment(*segment, written);
    QStringList paths;
    ASSERT_TRUE(FileHandOver::take(*segment, paths));
    EXPECT_EQ(paths, (QStringList{"/photos/a.jpg", "/photos/b.jpg"}));
    EXPECT_EQ(SegmentCount(*segment), 0u);
    EXPECT_EQ(std::memcmp(static_cast<char const*>(segment->constData()) + 4, written.constData() + 4,
                          static_cast<size_t>(written.size() - 4)),
              0);
    ASSERT_TRUE(FileHandOver::take(*segment, paths));
    EXPECT_TRUE(paths.isEmpty());

    // A damaged list is dropped, and the next one reads again.
    QByteArray bad(8, '\xff');
    bad[3] = '\x10';
    WriteIntoSegment(*segment, bad);
    EXPECT_TRUE(FileHandOver::take(*segment, paths));
    EXPECT_TRUE(paths.isEmpty());
    EXPECT_EQ(SegmentCount(*segment), 0u);
    WriteIntoSegment(*segment, ListBytes({"/c.jpg"}));
    ASSERT_TRUE(FileHandOver::take(*segment, paths));
    EXPECT_EQ(paths, QStringList{"/c.jpg"});

    // This process owns it: a start of its own does not hand to itself.
    EXPECT_FALSE(FileHandOver::give({"/d.jpg"}));
    EXPECT_EQ(SegmentCount(*segment), 0u);

    WriteIntoSegment(*segment, ListBytes({"/late.jpg"}));
    EXPECT_EQ(FileHandOver::release(*segment), QStringList{"/late.jpg"});
    EXPECT_EQ(SegmentOwner(*segment), 0u);
    EXPECT_FALSE(FileHandOver::take(*segment, paths));
}

// A segment whose owner is no longer a run of this program (it ended
// without removing it, or its id went to another program) is taken over
// with an empty list; another home has a segment of its own.
TEST(FileHandOver, ASegmentLeftByAnEndedRunIsTakenOver)
{
    QProcess other;
    other.start("sleep", {"30"});
    ASSERT_TRUE(other.waitForStarted());
    QProcess ended;
    ended.start("true", QStringList());
    ASSERT_TRUE(ended.waitForStarted());
    qint64 const endedPid = ended.processId();
    ASSERT_TRUE(ended.waitForFinished());
    for (qint64 pid : {endedPid, other.processId()})
    {
        QSharedMemory left(FileHandOver::key());
        ASSERT_TRUE(left.create(FileHandOver::kSegmentSize));
        QByteArray owner("AHnd");
        quint32 const id = static_cast<quint32>(pid);
        owner.append(reinterpret_cast<char const*>(&id), 4);
        WriteIntoSegment(left, owner, FileHandOver::kSegmentSize - 8);
        WriteIntoSegment(left, ListBytes({"/never opened.jpg"}));
        EXPECT_FALSE(FileHandOver::give({"/e.jpg"})) << pid;
        std::unique_ptr<QSharedMemory> segment = FileHandOver::claim();
        ASSERT_TRUE(segment) << pid;
        EXPECT_EQ(SegmentOwner(*segment), static_cast<quint32>(QCoreApplication::applicationPid()));
        QStringList paths;
        ASSERT_TRUE(FileHandOver::take(*segment, paths));
        EXPECT_TRUE(paths.isEmpty());
        FileHandOver::release(*segment);
    }
    other.kill();
    other.waitForFinished();
    EXPECT_NE(FileHandOver::key("/home/one"), FileHandOver::key("/home/two"));
}

// A segment under the key that others may read or write (made by another
// program, or another user) is not used: its paths would be opened as this
// user's.
TEST(FileHandOver, ASegmentOthersMayWriteIsNotUsed)
{
    QString const native = QSharedMemory(FileHandOver::key()).nativeKey();
    QFile keyFile(native);
    ASSERT_TRUE(keyFile.open(QIODevice::WriteOnly));
    keyFile.close();
    int const id = ::shmget(::ftok(QFile::encodeName(native).constData(), 'Q'), FileHandOver::kSegmentSize,
                            IPC_CREAT | IPC_EXCL | 0666);
    ASSERT_NE(id, -1);
    EXPECT_FALSE(FileHandOver::claim());
    EXPECT_FALSE(FileHandOver::give({"/f.jpg"}));
    ::shmctl(id, IPC_RMID, nullptr);
    keyFile.remove();
    // Once it is gone the window makes its own.
    EXPECT_TRUE(FileHandOver::claim());
}
