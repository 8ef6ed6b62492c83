// How the strip judges a file that gave it no picture: real files made by
// ImageMagick, cut with head, aged by setting their time of change.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "StripFileVerdict.h"

using namespace amplon;

namespace {

class StripFileVerdictTest : public ::testing::Test
{
protected:
    QString Make(QString const& name, QStringList const& convertArguments)
    {
        QString const path = dir.filePath(name);
        QProcess convert;
        convert.start("convert", convertArguments + QStringList{path});
        EXPECT_TRUE(convert.waitForFinished(60000) && convert.exitCode() == 0) << name.toStdString();
        return path;
    }
    // The first half of the file only, by head -c.
    static void CutInHalf(QString const& path)
    {
        QProcess head;
        head.start("head", {"-c", QString::number(QFile(path).size() / 2), path});
        ASSERT_TRUE(head.waitForFinished(60000) && head.exitCode() == 0);
        QByteArray const half = head.readAllStandardOutput();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(half), half.size());
    }
    static void Age(QString const& path)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
    }

    QTemporaryDir dir;
};

} // namespace

// Only the end marker after the coded data tells a whole JPEG: one cut in
// its data or its headers lacks it; data after the end (as some cameras
// append) and an end marker inside a header change nothing.
TEST_F(StripFileVerdictTest, AJpegCutShortLacksItsEnd)
{
    QStringList const picture{"-size", "400x300", "plasma:fractal", "-quality", "90"};
    QString const whole = Make("whole.jpg", picture);
    EXPECT_FALSE(StripFileVerdict::CutShortJpeg(whole));

    QString const cut = Make("cut.jpg", picture);
    CutInHalf(cut);
    EXPECT_TRUE(StripFileVerdict::CutShortJpeg(cut));

    QString const headerOnly = Make("header.jpg", picture);
    QFile(headerOnly).resize(100);
    EXPECT_TRUE(StripFileVerdict::CutShortJpeg(headerOnly));

    QString const trailing = Make("trailing.jpg", picture);
    {
        QFile f(trailing);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(QByteArray(5000, '\x55'));
    }
    EXPECT_FALSE(StripFileVerdict::CutShortJpeg(trailing));

    // An end marker inside a comment, before the picture's own data.
    QString const withThumbnail = Make("withthumb.jpg", {"-size", "400x300", "plasma:fractal", "-comment",
                                                           QString::fromLatin1("\xff\xd9"), "-quality", "90"});
    CutInHalf(withThumbnail);
    EXPECT_TRUE(StripFileVerdict::CutShortJpeg(withThumbnail));
}

// Judged after a failed read: a file not there, written a moment ago or
// changed during the read is tried again; a settled one the program's
// reader refuses is damaged, with the message the load gives; one it reads
// is not.
TEST_F(StripFileVerdictTest, OnlyASettledFileTheReaderRefusesIsDamaged)
{
    QString const missing = dir.filePath("missing.jpg");
    QString message;
    EXPECT_EQ(StripFileVerdict::Judge(missing, StripFileVerdict::StampOf(missing), QString(), message),
              StripFileVerdict::NotYet);

    QString const cut = Make("cut.jpg", {"-size", "400x300", "plasma:fractal"});
    CutInHalf(cut);
    EXPECT_EQ(StripFileVerdict::Judge(cut, StripFileVerdict::StampOf(cut), QString(), message),
              StripFileVerdict::NotYet);
    Age(cut);
    StripFileVerdict::Stamp const before = StripFileVerdict::StampOf(cut);
    EXPECT_EQ(StripFileVerdict::Judge(cut, before, QString(), message), StripFileVerdict::Damaged);
    EXPECT_TRUE(message.startsWith("Unable to load '" + cut + "': The image may be corrupt.")) << message.toStdString();

    // Written on between the stamp and the verdict.
    {
        QFile f(cut);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("more");
    }
    Age(cut);
    EXPECT_EQ(StripFileVerdict::Judge(cut, before, QString(), message), StripFileVerdict::NotYet);

    QString const good = Make("good.jpg", {"-size", "400x300", "plasma:fractal"});
    Age(good);
    EXPECT_EQ(StripFileVerdict::Judge(good, StripFileVerdict::StampOf(good), QString(), message),
              StripFileVerdict::Readable);
    // A failure the caller read itself is taken as it stands.
    EXPECT_EQ(StripFileVerdict::Judge(good, StripFileVerdict::StampOf(good), "told", message),
              StripFileVerdict::Damaged);
    EXPECT_EQ(message, "told");
}
