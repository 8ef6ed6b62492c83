// Copies into folders other local users may write in (a shared photo folder,
// its sidecar folder): links they keep at names a copy used to take never
// stop or redirect it, and a temporary they swap for a link is never
// written through nor renamed into place.
#include "FileTransfer.h"

#include "BFXmpPathInfo.h"
#include "FilePathString.h"
#include "OtherUsersLinks.h"
#include "OutputFileClaim.h"
#include "PlantedLinks.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file that cannot be opened reads as "<missing>", which keeps it apart from an empty file in
// the comparisons.
QByteArray read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A failed ASSERT leaves only this helper, not the test that called it. The bytes are flushed when
// f closes at the end of the scope.
void put(const QString& path, const QByteArray& bytes)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The fixture keeps two places apart: victimHome holds the secret and the source, shared is the
// folder where links are planted. The links in the first two tests lead to the secret, so its
// unchanged bytes at the end show that nothing was written through them.
class FileTransferTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        secret = victimHome.filePath("secret.txt");
        put(secret, "SECRET");
        ::chmod(QFile::encodeName(secret).constData(), 0600);
        source = victimHome.filePath("source.jpg");
        // The source differs from the secret in length and content, so a copy that went through a
        // link could not pass for the old secret.
        put(source, QByteArray(300000, 'p'));
    }

    QTemporaryDir victimHome;
    QTemporaryDir shared;
    QString secret;
    QString source;
};

TEST_F(FileTransferTest, CopiesAndSidecarCopiesGoOnPastLinksAtTheOldTemporaryNames)
{
    const QString photo = shared.filePath("copy.jpg");
    const QString sidecar =
        BFXmpPathInfo::xmpPathForVersion(FilePathString(photo), BFXmpPathInfo::XmpCurrentVersion).toString();
    // The sidecar's folder must exist before a link can be kept in it, so it is made here and not
    // left to the copy.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(sidecar).absolutePath()));
    PlantedLinks other(secret);
    for (const QString& target : {photo, sidecar})
        other.keepLinkAt(target + ".copy.TMP");
    other.start();
    for (const QString& target : {photo, sidecar}) {
        QFileDevice::FileError error = QFileDevice::NoError;
        EXPECT_TRUE(FileTransfer::copyOnto(source, target, error)) << target.toStdString() << " " << error;
        EXPECT_EQ(read(target), read(source)) << target.toStdString();
        // Reading follows links, so equal bytes alone would not prove that the target is a file of
        // its own.
        EXPECT_FALSE(PlantedLinks::isLink(target));
    }
    other.stop();
    EXPECT_EQ(read(secret), QByteArray("SECRET"));
}

TEST_F(FileTransferTest, ATemporarySwappedForALinkIsNeitherWrittenThroughNorPutInPlace)
{
    PlantedLinks other(secret);
    other.swapNewFilesIn(shared.path());
    other.start();
    for (int i = 0; i < 20; ++i) {
        const QString target = shared.filePath(QStringLiteral("copy%1.jpg").arg(i));
        // The three steps of a copy, newTemporary, copyInto and commit, are called one by one here
        // so that the swap can fall between the first two.
        const std::unique_ptr<OutputFileClaim> temporary = FileTransfer::newTemporary(target, source);
        QFileDevice::FileError error = QFileDevice::NoError;
        // The swap has happened by the time the bytes go in.
        QDeadlineTimer deadline(5000);
        // Round i needs swap number i + 1: in round 0 the loop ends once swaps() is 1, in round 19
        // once it is 20. After 5 s it gives up and the assertion below fails.
        while (other.swaps() <= i && !deadline.hasExpired())
            QThread::msleep(1);
        ASSERT_GT(other.swaps(), i);
        FileTransfer::copyInto(*temporary, source, error);
        // What copyInto answers is not looked at, because the verdict falls at the commit: an
        // empty result, ESTALE as the error and no file under the target's name.
        EXPECT_TRUE(temporary->commit().isEmpty()) << i;
        EXPECT_EQ(temporary->error(), ESTALE) << i;
        EXPECT_FALSE(QFileInfo::exists(target)) << i;
    }
    other.stop();
    EXPECT_EQ(read(secret), QByteArray("SECRET"));
}

TEST_F(FileTransferTest, ASidecarFolderThatIsALinkTakesNoCopy)
{
    QTemporaryDir elsewhere;
    const QString photo = shared.filePath("IMG.jpg");
    const QString sidecar =
        BFXmpPathInfo::xmpPathForVersion(FilePathString(photo), BFXmpPathInfo::XmpCurrentVersion).toString();
    // This link is made by the test's own user and stands where a folder on the sidecar's path
    // would be. It is refused all the same, unlike the own link in the move test below.
    ASSERT_EQ(::symlink(QFile::encodeName(elsewhere.path()).constData(),
                        QFile::encodeName(shared.filePath("Lumivane Software")).constData()),
              0);
    QFileDevice::FileError error = QFileDevice::NoError;
    EXPECT_FALSE(FileTransfer::copyOnto(source, sidecar, error));
    // Hidden entries count as well, so a temporary left behind in the linked folder would also
    // fail the test.
    EXPECT_TRUE(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

// A move into a folder reached through another user's link in a shared
// folder (the stand-in 65534, root only) is refused before anything is
// renamed, and the link is named; the mover's own link there is followed.
TEST_F(FileTransferTest, AMoveIsNotTakenThroughAnotherUsersLinkToItsFolder)
{
    if (!OtherUsersLinks::canPlayAnotherUser())
        GTEST_SKIP() << OtherUsersLinks::skipReason();
    const QString privateFolder = victimHome.filePath("private");
    ASSERT_TRUE(QDir().mkpath(privateFolder));
    ASSERT_TRUE(OtherUsersLinks::share(shared.path()));
    const QString planted = shared.filePath("Trip");
    ASSERT_TRUE(OtherUsersLinks::plant(planted, privateFolder));
    QFileDevice::FileError error = QFileDevice::NoError;
    QString refused;
    EXPECT_FALSE(FileTransfer::moveFile(source, planted + "/moved.jpg", error, &refused));
    EXPECT_EQ(error, QFileDevice::PermissionsError);
    // The name handed back is that of the link, shared/Trip, and not the full target
    // shared/Trip/moved.jpg.
    EXPECT_EQ(refused, planted);
    EXPECT_TRUE(QDir(privateFolder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    // "<missing>" is only 9 bytes long, so the size also shows that the source is still there.
    EXPECT_EQ(read(source).size(), 300000);

    const QString own = shared.filePath("Mine");
    ASSERT_TRUE(QFile::link(privateFolder, own));
    EXPECT_TRUE(FileTransfer::moveFile(source, own + "/moved.jpg", error, &refused)) << error;
    // refused still held the planted link from the first call, so a move that succeeds has to
    // clear it.
    EXPECT_TRUE(refused.isEmpty());
    EXPECT_EQ(read(privateFolder + "/moved.jpg").size(), 300000);
    EXPECT_FALSE(QFileInfo::exists(source));
}

} // namespace
