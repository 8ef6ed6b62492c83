#include "SidecarFileOperations.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

void write(const QString& path, const QByteArray& bytes)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(SidecarFileOperations, AMovedSidecarBecomesTheDestinationsOwnAndDisplacesNothing)
{
    QTemporaryDir dir;
    const QString p = dir.path() + "/";
    write(p + "a/IMG.CR2", "raw");
    write(p + "a/IMG.CR2.xmp", "moved");
    const QString target = p + "b/Lumivane Software/Lumivane X7/IMG.CR2.lumivanex7";
    write(target, "was there");

    ASSERT_TRUE(moveSidecarFile(QFileInfo(p + "a/IMG.CR2"), QFileInfo(p + "b/IMG.CR2"), nullptr));
    EXPECT_FALSE(QFileInfo::exists(p + "a/IMG.CR2.xmp"));
    EXPECT_EQ(read(target), "moved");
    // The sidecar that was in the way keeps its data beside it.
    EXPECT_EQ(read(target + ".displaced"), "was there");

    // Nothing to move, nothing to remove: both succeed without touching files.
    EXPECT_TRUE(moveSidecarFile(QFileInfo(p + "a/IMG.CR2"), QFileInfo(p + "c/IMG.CR2"), nullptr));
    EXPECT_FALSE(QFileInfo::exists(p + "c"));
    EXPECT_TRUE(deleteSidecarFile(QFileInfo(p + "a/IMG.CR2"), nullptr));
    EXPECT_TRUE(deleteSidecarFile(QFileInfo(p + "b/IMG.CR2"), nullptr));
    EXPECT_FALSE(QFileInfo::exists(target));
}

// The destination is a photo folder others may write in, where someone made
// the program's own folder "Lumivane Software" a link to a folder of the
// user's: the sidecar stays where it was rather than going there.
TEST(SidecarFileOperations, AMoveNeverTakesTheSidecarThroughAPlantedProgramFolder)
{
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const QString p = dir.path() + "/";
    write(p + "a/IMG.jpg", "photo");
    write(p + "a/IMG.jpg.xmp", "the sidecar");
    ASSERT_TRUE(QDir().mkpath(p + "b"));
    ASSERT_EQ(::symlink(QFile::encodeName(elsewhere.path()).constData(),
                        QFile::encodeName(p + "b/Lumivane Software").constData()),
              0);

    EXPECT_FALSE(moveSidecarFile(QFileInfo(p + "a/IMG.jpg"), QFileInfo(p + "b/IMG.jpg"), nullptr));
    EXPECT_EQ(read(p + "a/IMG.jpg.xmp"), "the sidecar");
    EXPECT_TRUE(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

} // namespace
