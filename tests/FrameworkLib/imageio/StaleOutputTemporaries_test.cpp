// The temporaries of killed writes are removed, and nothing else is.

#include "OutputFileClaim.h"
#include "StaleOutputTemporaries.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

namespace {

// Gives each test an empty folder, files of a chosen age and a listing to compare against. gtest
// builds a new fixture for each test, so no file carries over.
class StaleTemporaries : public ::testing::Test
{
protected:
    QString path(const QString& name) const { return dir.filePath(name); }

    // A file whose last change lies ageSeconds in the past.
    void put(const QString& name, const QByteArray& bytes, qint64 ageSeconds)
    {
        QFile file(path(name));
        // A failed ASSERT leaves only this helper, not the test that called it, and it needs a
        // void return type.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        // The time is set after the file is closed, since a later write would make the file young
        // again.
        const time_t when = time_t(QDateTime::currentSecsSinceEpoch() - ageSeconds);
        const struct utimbuf times = {when, when};
        ASSERT_EQ(::utime(QFile::encodeName(path(name)).constData(), &times), 0);
    }

    QStringList entries() const
    {
        // Without Hidden the temporaries would be missing from the list, as their names begin with
        // a dot.
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }

    QTemporaryDir dir;
};

constexpr qint64 kTwoDays = 2 * 24 * 3600;

TEST_F(StaleTemporaries, OnlyOldUnlockedTemporariesOfOurFormatsGo)
{
    const QByteArray jpeg("\xFF\xD8\xFF\xE0", 4);
    // The length is given because the signature holds a zero byte, where a plain string conversion
    // would stop after three bytes.
    const QByteArray tiff("II*\0rest", 8);
    struct Case
    {
        const char* name;
        QByteArray bytes;
        qint64 age;
        bool removed;
    };
    // An old empty temporary goes too, as .e shows. Among the kept ones, .h has five characters
    // after its last dot instead of six, and i.jpg.Ab12Cd lacks the leading dot.
    const Case cases[] = {
        {".a.jpg.Ab12Cd", jpeg, kTwoDays, true},
        {".b.tif.XYZ789", tiff, kTwoDays, true},
        {".c.TIFF.q1w2e3", QByteArray("MM\0*", 4), kTwoDays, true},
        {".d.psd.000000", QByteArray("8BPS"), kTwoDays, true},
        {".e.jpg.aaaaaa", QByteArray(), kTwoDays, true},
        // Too young: a writer of another machine may still be at it.
        {".f.jpg.Ab12Cd", jpeg, 3600, false},
        // Not the form of our temporaries, or not our formats' content.
        {".g.png.Ab12Cd", QByteArray("\x89PNG", 4), kTwoDays, false},
        {".h.jpg.Ab12C", jpeg, kTwoDays, false},
        {"i.jpg.Ab12Cd", jpeg, kTwoDays, false},
        {".j.jpg.Ab12Cd", QByteArray("a text someone keeps"), kTwoDays, false},
        {"k.jpg", jpeg, kTwoDays, false},
    };
    for (const Case& c : cases)
        put(QString::fromLatin1(c.name), c.bytes, c.age);

    // One held by a writer that is still alive.
    put(".locked.jpg.Zz9Zz9", jpeg, kTwoDays);
    // A flock belongs to the open file description, so it also holds against a second open within
    // this process. The descriptor stays open until the checks are done, because closing it drops
    // the lock.
    const int held = ::open(QFile::encodeName(path(".locked.jpg.Zz9Zz9")).constData(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    QStringList expectedRemoved;
    QStringList expectedKept{".locked.jpg.Zz9Zz9"};
    for (const Case& c : cases)
        (c.removed ? expectedRemoved : expectedKept).append(QString::fromLatin1(c.name));
    expectedRemoved.sort();
    expectedKept.sort();

    QStringList removed = StaleOutputTemporaries::removeIn(dir.path());
    removed.sort();
    EXPECT_EQ(removed, expectedRemoved);
    EXPECT_EQ(entries(), expectedKept);
    ::close(held);
}

TEST_F(StaleTemporaries, ALinkNamedLikeATemporaryIsLeftAlone)
{
    // The target is old and starts with JPEG bytes, so a check that followed the link would take
    // it for a stale temporary.
    put("target.jpg", QByteArray("\xFF\xD8", 2), kTwoDays);
    ASSERT_EQ(::symlink(QFile::encodeName(path("target.jpg")).constData(),
                        QFile::encodeName(path(".t.jpg.Ab12Cd")).constData()),
              0);
    EXPECT_TRUE(StaleOutputTemporaries::removeIn(dir.path()).isEmpty());
    EXPECT_EQ(entries(), (QStringList{".t.jpg.Ab12Cd", "target.jpg"}));
}

TEST_F(StaleTemporaries, TheNextWriteIntoTheFolderCleansIt)
{
    put(".killed.tif.Ab12Cd", QByteArray("II*\0", 4), kTwoDays);
    // The test does not call removeIn: using the claim has to clear the old file. The claim's own
    // temporary must be gone as well, since the listing holds new.tif alone.
    OutputFileClaim claim(path("new.tif"), OutputFileClaim::Existing::Keep);
    ASSERT_TRUE(claim.write("II*\0", 4));
    EXPECT_EQ(claim.commit(), path("new.tif"));
    EXPECT_EQ(entries(), QStringList{"new.tif"});
}

TEST(StaleTemporaryNames, AreThoseTheWritersMake)
{
    // The names come from the writer's own function, so a change of its pattern that the cleaner
    // does not follow fails here. Dots and spaces in the base name must not hinder the match.
    EXPECT_TRUE(StaleOutputTemporaries::hasTemporaryName(OutputFileClaim::temporaryName("x.y - P.r1o 3.jpg", "Ab12Cd")));
    EXPECT_TRUE(StaleOutputTemporaries::hasTemporaryName(OutputFileClaim::temporaryName("IMG.TIF", "000000")));
    EXPECT_FALSE(StaleOutputTemporaries::hasTemporaryName(".x.jpg"));
    EXPECT_FALSE(StaleOutputTemporaries::hasTemporaryName(".x.xmp.Ab12Cd"));
}

} // namespace
