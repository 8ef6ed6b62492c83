// Damaged sidecars set aside under their backup names, in real folders.
#include "SidecarBackup.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>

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

const QString kOwn = QStringLiteral("/Lumivane Software/Lumivane X7/");

// Each damaged sidecar takes the first backup name free, and no backup is
// replaced.
TEST(SidecarBackup, EachSetAsideTakesTheNextFreeName)
{
    QTemporaryDir dir;
    const QString sidecar = dir.path() + kOwn + "a.jpg.lumivanex7";
    write(sidecar, "first");
    EXPECT_EQ(SidecarBackup::setAside(sidecar), sidecar + ".bck");
    write(sidecar, "second");
    EXPECT_EQ(SidecarBackup::setAside(sidecar), sidecar + " (1).bck");
    EXPECT_EQ(read(sidecar + ".bck"), "first");
    EXPECT_EQ(read(sidecar + " (1).bck"), "second");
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
    write(elsewhere + "/a.jpg.lumivanex7", "the user's own");
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/Lumivane Software"));
    ASSERT_TRUE(QFile::link(elsewhere, dir.path() + "/Lumivane Software/Lumivane X7"));
    EXPECT_TRUE(SidecarBackup::setAside(dir.path() + kOwn + "a.jpg.lumivanex7").isEmpty());
    EXPECT_EQ(errno, ELOOP);
    EXPECT_EQ(QDir(elsewhere).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"a.jpg.lumivanex7"});
    EXPECT_EQ(read(elsewhere + "/a.jpg.lumivanex7"), "the user's own");
}

} // namespace
