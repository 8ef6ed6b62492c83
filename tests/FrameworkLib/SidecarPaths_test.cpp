/*
 * Checks how a version number becomes a sidecar extension and how a path is recognised as
 * belonging to the version's sidecar folder.
 */
#include "FilePathString.h"
#include "SidecarPaths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

TEST(SidecarPaths, VersionExtension)
{
    EXPECT_EQ(versionSidecarExtension(7), "lumivanex7");
    EXPECT_EQ(versionSidecarExtension(0), "xmp");
}

// The folder decides, not the extension: the same file name is refused under X6 or straight under
// /P. The folder's own path counts as inside.
TEST(SidecarPaths, FileInTheVersionSidecarFolder)
{
    EXPECT_TRUE(isInVersionSidecarFolder(FilePathString(QString("/P/Lumivane Software/Lumivane X7/a.lumivanex7"))));
    EXPECT_TRUE(isInVersionSidecarFolder(FilePathString(QString("/P/Lumivane Software/Lumivane X7"))));
    EXPECT_FALSE(isInVersionSidecarFolder(FilePathString(QString("/P/Lumivane Software/Lumivane X6/a.lumivanex7"))));
    EXPECT_FALSE(isInVersionSidecarFolder(FilePathString(QString("/P/a.lumivanex7"))));
}

// Here the folder must exist on disk, and its parent's name must match too.
TEST(SidecarPaths, VersionSidecarFolderMustBeAFolder)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("Lumivane Software/Lumivane X7");
    EXPECT_FALSE(isVersionSidecarFolder(QFileInfo(folder)));
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(isVersionSidecarFolder(QFileInfo(folder)));
    ASSERT_TRUE(QDir().mkpath(dir.filePath("Other/Lumivane X7")));
    EXPECT_FALSE(isVersionSidecarFolder(QFileInfo(dir.filePath("Other/Lumivane X7"))));
}

} // namespace
