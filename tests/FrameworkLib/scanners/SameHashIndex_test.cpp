// The gone files of one content on real folders, with the pool's real
// journal of the content as the source of arrivals.
#include "MediaFilesPoolPrivate.h"
#include "PathEvidence.h"
#include "SameHashIndex.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

bool touch(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("same") == 4;
}

qint64 changedMs(const QString& folder)
{
    struct stat info;
    if (::stat(QFile::encodeName(folder).constData(), &info) != 0)
        return -1;
    return qint64(info.st_ctim.tv_sec) * 1000 + info.st_ctim.tv_nsec / 1000000;
}

// Waits until the folders were left alone long enough for their listings to
// serve later questions.
bool leaveAlone(const QStringList& folders)
{
    for (int waited = 0; waited < 300; ++waited) {
        bool quiet = true;
        for (const QString& folder : folders)
            quiet = quiet && QDateTime::currentMSecsSinceEpoch() - changedMs(folder) > 3000;
        if (quiet)
            return true;
        QThread::msleep(100);
    }
    return false;
}

// Files of one content in a few folders, in the pool's index of contents.
struct Content
{
    Content()
    {
        root = dir.path() + "/";
        files.setHashes({ { hash, 0 } });
    }

    MediaFile record(const QString& path) const
    {
        MediaFile file { FilePathString(path) };
        file.setHash(hash);
        return file;
    }
    // A file on disk that the pool holds.
    bool add(const QString& path)
    {
        if (!QDir().mkpath(QFileInfo(path).path()) || !touch(path))
            return false;
        files.add(record(path));
        return true;
    }
    QVector<FilePathString> gone(SameHashIndex& index, const QString& self, bool* stopped = nullptr,
                                 const SameHashIndex::Interrupted& interrupted = [] { return false; })
    {
        bool ignored = false;
        return index.goneFiles(
            hash, files.mediaFilesByPath(hash), FilePathString(self),
            [&](quint64 epoch, int from) { return files.arrivals(hash, epoch, from); }, interrupted,
            stopped ? stopped : &ignored);
    }
    // What each path's own evidence says, self left out, in path order.
    QVector<FilePathString> goneByEvidence(const QString& self) const
    {
        const MediaFilesByPath held = files.mediaFilesByPath(hash);
        QVector<FilePathString> gone;
        for (auto it = held.cbegin(); it != held.cend(); ++it)
            if (it.key() != FilePathString(self) && PathEvidence::fileIsGone(it.key().toString()))
                gone << it.key();
        std::sort(gone.begin(), gone.end());
        return gone;
    }

    QTemporaryDir dir;
    QString root;
    const QUuid hash = QUuid::createUuid();
    MediaFilesPoolPrivate files;
};

QStringList texts(const QVector<FilePathString>& paths)
{
    QStringList list;
    for (const FilePathString& path : paths)
        list << path.toString();
    return list;
}

// A few files and many: the same answer as each file's own evidence, over
// decisions between which files go, are renamed, come back and come anew.
TEST(SameHashIndex, TheGoneFilesAreThoseTheDiskLacksForFewFilesAndForMany)
{
    for (const int perFolder : { 3, 2 * SameHashIndex::kIndexedFrom }) {
        SCOPED_TRACE(perFolder);
        Content content;
        const QString a = content.root + "a/";
        const QString b = content.root + "b/";
        for (int i = 0; i < perFolder; ++i) {
            ASSERT_TRUE(content.add(a + QStringLiteral("IMG_%1.jpg").arg(i)));
            ASSERT_TRUE(content.add(b + QStringLiteral("IMG_%1.jpg").arg(i)));
        }
        ASSERT_TRUE(leaveAlone({ a, b }));
        SameHashIndex index;
        const QString self = b + "IMG_0.jpg";
        EXPECT_TRUE(content.gone(index, self).isEmpty());

        const std::function<void()> changes[] = {
            [&] { QFile::remove(a + "IMG_1.jpg"); },
            [&] { QFile::rename(b + "IMG_2.jpg", b + "renamed.jpg"); },
            [&] { touch(a + "IMG_1.jpg"); },
            [&] { content.add(a + "new.jpg"); QFile::remove(a + "new.jpg"); },
            [&] { QFile::remove(self); },
            [&] { content.files.remove(content.record(b + "IMG_2.jpg")); },
        };
        for (const auto& change : changes) {
            change();
            const QVector<FilePathString> gone = content.gone(index, self);
            EXPECT_EQ(texts(gone), texts(content.goneByEvidence(self)));
        }
        EXPECT_EQ(texts(content.gone(index, self)), (QStringList { a + "new.jpg" }));
    }
}

// A content held by many files present in folders left alone: once their
// listings answer, each new copy asks the disk about itself alone, and a
// file gone from a folder is still seen.
TEST(SameHashIndex, ANewCopyAmongManyAsksTheDiskAboutItselfAlone)
{
    Content content;
    const QStringList folders = { content.root + "F0/", content.root + "F1/" };
    const int copies = 100;
    for (int n = 0; n < copies; ++n)
        ASSERT_TRUE(QDir().mkpath(folders[n % 2]) && touch(folders[n % 2] + QStringLiteral("IMG_%1.jpg").arg(n)));
    ASSERT_TRUE(leaveAlone(folders));
    SameHashIndex index;
    // The files come to the pool one by one, as a first scan reads them.
    for (int n = 0; n < copies; ++n) {
        const QString path = folders[n % 2] + QStringLiteral("IMG_%1.jpg").arg(n);
        content.files.add(content.record(path));
        EXPECT_TRUE(content.gone(index, path).isEmpty()) << n;
        if (n > SameHashIndex::kIndexedFrom + 1) {
            EXPECT_EQ(index.lastAsked(), 1) << n;
        }
    }
    ASSERT_TRUE(QFile::remove(folders[1] + "IMG_7.jpg"));
    EXPECT_EQ(texts(content.gone(index, folders[0] + "IMG_0.jpg")), (QStringList { folders[1] + "IMG_7.jpg" }));
}

// A stop asked for while the files are looked at gives no answer, and the
// next question a whole one.
TEST(SameHashIndex, AStopGivesNoAnswerAndTheNextQuestionAWholeOne)
{
    Content content;
    const QString folder = content.root + "F/";
    for (int n = 0; n < 2 * SameHashIndex::kIndexedFrom; ++n)
        ASSERT_TRUE(content.add(folder + QStringLiteral("IMG_%1.jpg").arg(n)));
    ASSERT_TRUE(QFile::remove(folder + "IMG_3.jpg"));
    SameHashIndex index;
    int asked = 0;
    bool stopped = false;
    EXPECT_TRUE(content.gone(index, folder + "IMG_0.jpg", &stopped, [&] { return ++asked > 5; }).isEmpty());
    EXPECT_TRUE(stopped);
    EXPECT_EQ(texts(content.gone(index, folder + "IMG_0.jpg", &stopped)), (QStringList { folder + "IMG_3.jpg" }));
    EXPECT_FALSE(stopped);
}

} // namespace
