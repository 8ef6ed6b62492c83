// Damaged sidecars set aside under their backup names, in real folders.
#include "SidecarBackup.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>

namespace {

const QString kOwn = QStringLiteral("/Lumivane Software/Lumivane X7/");

// Each damaged sidecar takes the first backup name free, and no backup is
// replaced.
TEST(SidecarBackup, EachSetAsideTakesTheNextFreeName)
{
    QTemporaryDir dir;
    const QString sidecar = dir.path() + kOwn + "a.jpg.lumivanex7";
    writeFile(sidecar, "first");
    EXPECT_EQ(SidecarBackup::setAside(sidecar), sidecar + ".bck");
    writeFile(sidecar, "second");
    EXPECT_EQ(SidecarBackup::setAside(sidecar), sidecar + " (1).bck");
    EXPECT_EQ(readFile(sidecar + ".bck"), "first");
    EXPECT_EQ(readFile(sidecar + " (1).bck"), "second");
    EXPECT_FALSE(QFileInfo::exists(sidecar));
    EXPECT_TRUE(SidecarBackup::setAside(sidecar).isEmpty());
    EXPECT_EQ(errno, ENOENT);
}

// One of the program's own folders is a link (even the user's own) to a
// folder that holds a file under the sidecar's name: nothing is renamed
// behind it.
TEST(SidecarBackup, NothingBehindALinkedSidecarFolderIsRenamed)
{
    QTemporaryDir dir;
    const QString elsewhere = dir.path() + "/elsewhere";
    writeFile(elsewhere + "/a.jpg.lumivanex7", "the user's own");
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/Lumivane Software"));
    ASSERT_TRUE(QFile::link(elsewhere, dir.path() + "/Lumivane Software/Lumivane X7"));
    EXPECT_TRUE(SidecarBackup::setAside(dir.path() + kOwn + "a.jpg.lumivanex7").isEmpty());
    EXPECT_EQ(errno, ELOOP);
    EXPECT_EQ(QDir(elsewhere).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"a.jpg.lumivanex7"});
    EXPECT_EQ(readFile(elsewhere + "/a.jpg.lumivanex7"), "the user's own");
}

} // namespace
