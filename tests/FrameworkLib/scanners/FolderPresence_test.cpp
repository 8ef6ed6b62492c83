#include "FolderPresence.h"
#include "PathEvidence.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

void touch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// Asks about the folder often enough that its answers come from a listing.
void listFolder(FolderPresence& presence, const QString& folder)
{
    for (int i = 0; i < FolderPresence::kAsksBeforeListing; ++i)
        presence.fileIsGone(FilePathString(folder, QStringLiteral("a.jpg")));
}

// Sets the folder's modification time seconds from now (its change time
// becomes now).
bool setModifiedFromNow(const QString& folder, qint64 seconds)
{
    const timespec at{time_t(QDateTime::currentSecsSinceEpoch() + seconds), 0};
    const timespec times[2] = {at, at};
    return ::utimensat(AT_FDCWD, QFile::encodeName(folder).constData(), times, 0) == 0;
}

// Whether nothing in the folder changed for a few seconds, so that a listing
// of it may serve later decisions.
bool leftAlone(const QString& folder)
{
    struct stat info;
    if (::stat(QFile::encodeName(folder).constData(), &info) != 0)
        return false;
    const qint64 changed = qint64(info.st_ctim.tv_sec) * 1000 + info.st_ctim.tv_nsec / 1000000;
    return QDateTime::currentMSecsSinceEpoch() - changed > 3000;
}

TEST(FolderPresence, AnswersAsThePathEvidenceBeforeAndAfterItsListing)
{
    QTemporaryDir dir;
    const QString p = dir.path() + "/";
    touch(p + "a.jpg");
    touch(p + "here.jpg");
    ASSERT_TRUE(QDir().mkpath(p + "sub.jpg"));
    ASSERT_TRUE(QFile::link(p + "nowhere.jpg", p + "dangling.jpg"));
    const QStringList names = { "here.jpg", "HERE.jpg", "never.jpg", "dangling.jpg", "sub.jpg", "" };
    for (const bool listed : { false, true }) {
        SCOPED_TRACE(listed ? "listed" : "file by file");
        FolderPresence presence;
        presence.beginDecision();
        if (listed)
            listFolder(presence, p);
        for (const QString& name : names) {
            SCOPED_TRACE(name.toStdString());
            EXPECT_EQ(presence.fileIsGone(FilePathString(p, name)), PathEvidence::fileIsGone(p + name));
        }
        EXPECT_FALSE(presence.fileIsGone(FilePathString(p + "missing/", "a.jpg")));
    }
}

TEST(FolderPresence, ALaterDecisionSeesWhatChangedInTheFolder)
{
    QTemporaryDir dir;
    const QString p = dir.path() + "/";
    for (const char* name : { "a.jpg", "b.jpg", "c.jpg" })
        touch(p + name);
    // Only a listing of a folder left alone outlives its decision.
    for (int waited = 0; !leftAlone(p) && waited < 300; ++waited)
        QThread::msleep(100);
    ASSERT_TRUE(leftAlone(p));

    FolderPresence presence;
    presence.beginDecision();
    listFolder(presence, p);
    EXPECT_FALSE(presence.fileIsGone(FilePathString(p, "b.jpg")));
    ASSERT_TRUE(QFile::remove(p + "a.jpg"));
    ASSERT_TRUE(QFile::rename(p + "b.jpg", p + "d.jpg"));

    presence.beginDecision();
    listFolder(presence, p);
    EXPECT_TRUE(presence.fileIsGone(FilePathString(p, "a.jpg")));
    EXPECT_TRUE(presence.fileIsGone(FilePathString(p, "b.jpg")));
    EXPECT_FALSE(presence.fileIsGone(FilePathString(p, "c.jpg")));
    EXPECT_FALSE(presence.fileIsGone(FilePathString(p, "d.jpg")));
}

// A listing that may serve later decisions keeps its number while the folder
// stays as it was; one of a folder changed just now serves its own decision
// only, and a change in the folder makes the next listing another.
TEST(FolderPresence, ALastingListingKeepsItsNumberUntilTheFolderChanges)
{
    QTemporaryDir dir;
    const QString p = dir.path() + "/";
    for (const char* name : { "a.jpg", "b.jpg" })
        touch(p + name);
    // Modified "later than now": changed too shortly before the listing,
    // however long the machine took since the files were made.
    ASSERT_TRUE(setModifiedFromNow(p, 3600));
    FolderPresence presence;
    presence.beginDecision();
    listFolder(presence, p);
    EXPECT_EQ(presence.lastingListing(p), 0u);
    ASSERT_TRUE(setModifiedFromNow(p, -3600));
    for (int waited = 0; !leftAlone(p) && waited < 300; ++waited)
        QThread::msleep(100);
    ASSERT_TRUE(leftAlone(p));

    presence.beginDecision();
    EXPECT_EQ(presence.lastingListing(p), 0u); // not listed in this decision yet
    listFolder(presence, p);
    const quint64 first = presence.lastingListing(p);
    EXPECT_NE(first, 0u);
    presence.beginDecision();
    EXPECT_EQ(presence.lastingListing(p), first);
    EXPECT_FALSE(presence.fileIsGone(FilePathString(p, "b.jpg")));

    ASSERT_TRUE(QFile::remove(p + "b.jpg"));
    presence.beginDecision();
    EXPECT_EQ(presence.lastingListing(p), 0u);
    EXPECT_TRUE(presence.fileIsGone(FilePathString(p, "b.jpg")));
    listFolder(presence, p);
    EXPECT_NE(presence.lastingListing(p), first);
}

} // namespace
