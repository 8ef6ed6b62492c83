// Claiming the final name of a written file: nothing half-written under it,
// and a file someone else made is never replaced unless asked.

#include "OutputFileClaim.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <atomic>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Gives a test its own temporary folder and the helpers to fill it, claim names in it and list
// what is left.
class OutputFileClaimTest : public ::testing::Test
{
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    // Hidden files are listed too, so a temporary left behind under its dotted name makes the
    // comparison fail.
    QStringList entries() const
    {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
    // The placeholder tells a file that is absent or unreadable from one that is empty.
    static QByteArray contents(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // The assertion leaves this helper alone, not the calling test, though the test is still
    // marked as failed.
    static void put(const QString& file, const QByteArray& bytes)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // One whole claim: open, write, commit. Returns the name obtained, or an empty string when a
    // step fails. The claim is destroyed on return, so its temporary should be gone when the
    // caller lists the folder.
    static QString claimed(const QString& destination, OutputFileClaim::Existing existing, const QByteArray& bytes)
    {
        OutputFileClaim claim(destination, existing);
        if (!claim.isOpen() || !claim.write(bytes.constData(), bytes.size()))
            return QString();
        return claim.commit();
    }

    QTemporaryDir dir;
};

TEST_F(OutputFileClaimTest, KeepingTakesTheNameOrTheNextFreeOne)
{
    put(path("x.jpg"), "someone else's");
    put(path("x (1).jpg"), "another");

    EXPECT_EQ(claimed(path("free.jpg"), OutputFileClaim::Existing::Keep, "a"), path("free.jpg"));
    // x.jpg and x (1).jpg are taken, so the count goes on to 2; the claim after it finds 2 taken
    // as well and gets 3.
    EXPECT_EQ(claimed(path("x.jpg"), OutputFileClaim::Existing::Keep, "b"), path("x (2).jpg"));
    EXPECT_EQ(claimed(path("x.jpg"), OutputFileClaim::Existing::Keep, "c"), path("x (3).jpg"));

    EXPECT_EQ(contents(path("x.jpg")), QByteArray("someone else's"));
    EXPECT_EQ(contents(path("x (1).jpg")), QByteArray("another"));
    EXPECT_EQ(contents(path("x (2).jpg")), QByteArray("b"));
    // A space sorts before a dot, which puts the numbered names ahead of x.jpg.
    EXPECT_EQ(entries(), (QStringList{"free.jpg", "x (1).jpg", "x (2).jpg", "x (3).jpg", "x.jpg"}));
}

// Bytes written over the start after the rest (a head that says where the
// rest lies): the file holds them there, and appending goes on at its end.
TEST_F(OutputFileClaimTest, BytesWrittenOverTheStartLeaveTheAppendingAtTheEnd)
{
    OutputFileClaim claim(path("head.tif"), OutputFileClaim::Existing::Keep);
    ASSERT_TRUE(claim.isOpen());
    ASSERT_TRUE(claim.write("....body", 8));
    ASSERT_TRUE(claim.writeAt(0, "HEAD", 4));
    // The write at 0 must not move the append position: the tail goes to offset 8, not 4, and the
    // file ends up 13 bytes long.
    ASSERT_TRUE(claim.write("+tail", 5));
    // A negative offset is refused without spoiling the claim, which still commits below.
    EXPECT_FALSE(claim.writeAt(-1, "x", 1));
    EXPECT_EQ(claim.commit(), path("head.tif"));
    EXPECT_EQ(contents(path("head.tif")), QByteArray("HEADbody+tail"));
}

TEST_F(OutputFileClaimTest, ReplacingKeepsThePermissionsOfTheFileReplaced)
{
    put(path("r.tif"), "old");
    // 0640 differs from the 0644 a new file gets under the common umask of 022, so the mode found
    // later must come from the old file.
    ASSERT_EQ(::chmod(QFile::encodeName(path("r.tif")).constData(), 0640), 0);
    EXPECT_EQ(claimed(path("r.tif"), OutputFileClaim::Existing::Replace, "new"), path("r.tif"));
    EXPECT_EQ(contents(path("r.tif")), QByteArray("new"));
    struct stat info;
    ASSERT_EQ(::stat(QFile::encodeName(path("r.tif")).constData(), &info), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(entries(), QStringList{"r.tif"});
}

TEST_F(OutputFileClaimTest, TheTemporaryIsHiddenLockedAndGoneWithoutACommit)
{
    put(path("keep.psd"), "old");
    {
        OutputFileClaim claim(path("keep.psd"), OutputFileClaim::Existing::Replace);
        ASSERT_TRUE(claim.isOpen());
        const QFileInfo temporary(claim.temporaryPath());
        EXPECT_EQ(temporary.absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
        EXPECT_TRUE(temporary.fileName().startsWith(".keep.psd.")) << temporary.fileName().toStdString();
        // The suffix after the last dot is six characters long.
        EXPECT_EQ(temporary.fileName().size(), QString(".keep.psd.").size() + 6);
        ASSERT_TRUE(claim.write("half", 4));

        // Another writer's clean-up cannot take the lock.
        const int other = ::open(QFile::encodeName(claim.temporaryPath()).constData(), O_RDONLY);
        ASSERT_GE(other, 0);
        // A flock lock belongs to the open file description, so a second open conflicts even
        // within one process and can stand in for another writer.
        EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
        ::close(other);
    }
    // Leaving the block destroyed the claim uncommitted: the temporary is gone and the old file
    // untouched.
    EXPECT_EQ(entries(), QStringList{"keep.psd"});
    EXPECT_EQ(contents(path("keep.psd")), QByteArray("old"));
}

TEST_F(OutputFileClaimTest, AFolderThatIsMissingFailsAtOnce)
{
    OutputFileClaim claim(path("no/such/x.jpg"), OutputFileClaim::Existing::Keep);
    EXPECT_FALSE(claim.isOpen());
    // A missing folder is a plain failure, told apart from a refusal; commit on the unopened claim
    // then returns an empty name.
    EXPECT_FALSE(claim.wasRefused());
    EXPECT_TRUE(claim.commit().isEmpty());
}

TEST_F(OutputFileClaimTest, TemporaryNamesOfLongNamesStayLegalAndKeepTheExtension)
{
    // The name is 255 bytes already. A leading dot and ".AbC123" would make 263, over the usual
    // limit of 255 bytes for one name, so the stem has to be shortened.
    const QString longName = QString(250, QLatin1Char('n')) + QStringLiteral(".tiff");
    const QString temporary = OutputFileClaim::temporaryName(longName, QStringLiteral("AbC123"));
    EXPECT_LE(temporary.toUtf8().size(), 255);
    EXPECT_TRUE(temporary.startsWith(QLatin1Char('.')));
    EXPECT_TRUE(temporary.endsWith(QStringLiteral(".tiff.AbC123"))) << temporary.toStdString();

    // Here the temporary fits uncut: 1 + 244 + 7 = 252 bytes.
    const QString name = QString(240, QLatin1Char('m')) + QStringLiteral(".jpg");
    EXPECT_FALSE(claimed(path(name), OutputFileClaim::Existing::Keep, "x").isEmpty());
}

TEST_F(OutputFileClaimTest, WritersRacingForOneNameEachGetTheirOwn)
{
    constexpr int kWriters = 8;
    // Sized before the threads start, so each writes its own element without a lock and no
    // reallocation can move it.
    std::vector<QString> results(kWriters);
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < kWriters; ++i) {
        threads.emplace_back([&, i] {
            OutputFileClaim claim(path("same.jpg"), OutputFileClaim::Existing::Keep);
            const QByteArray bytes = QByteArray::number(i);
            claim.write(bytes.constData(), bytes.size());
            // Threads that have written wait here, which brings their commits close together.
            while (!go.load())
                std::this_thread::yield();
            results[size_t(i)] = claim.commit();
        });
    }
    go = true;
    for (std::thread& thread : threads)
        thread.join();

    // Two writers given the same name would collapse into one entry and leave fewer than eight.
    QSet<QString> names;
    for (int i = 0; i < kWriters; ++i) {
        ASSERT_FALSE(results[size_t(i)].isEmpty()) << i;
        names.insert(results[size_t(i)]);
        EXPECT_EQ(contents(results[size_t(i)]), QByteArray::number(i));
    }
    EXPECT_EQ(names.size(), kWriters);
    // Eight files and no more: no temporary outlived its claim.
    EXPECT_EQ(entries().size(), kWriters);
}

} // namespace
