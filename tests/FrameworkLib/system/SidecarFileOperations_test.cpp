#include "SidecarFileOperations.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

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

} // namespace
