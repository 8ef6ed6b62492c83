// Settings files QSettings cannot read whole are kept beside themselves,
// and a new file takes what could be read; whole files are left alone.
#include "DamagedSettingsFiles.h"
#include "SmallDisk.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

TEST(DamagedSettingsFiles, ADamagedFileIsKeptBesideAndAWholeOneLeftAlone)
{
    const QByteArray whole = "[VolumeManager]\nRootFolders=/photos/a, /photos/b\n";
    const struct
    {
        const char* name;
        QByteArray bytes;
        bool damaged;
        QStringList folders;
    } cases[] = {
        { "zeros after the text", whole + QByteArray(4096, '\0'), true, { "/photos/a", "/photos/b" } },
        { "only zeros", QByteArray(4096, '\0'), true, {} },
        { "a control byte in a line", "[VolumeManager]\nRootFolders=/photos/a\x01\n", true, {} },
        { "whole", whole, false, { "/photos/a", "/photos/b" } },
        { "written by hand in UTF-8", "[VolumeManager]\nRootFolders=/photos/\xc3\xa9t\xc3\xa9\n", false, {} },
    };
    for (const auto& each : cases) {
        QTemporaryDir folder;
        const QString file = folder.filePath("program.conf");
        {
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(each.bytes);
        }
        const int before = DamagedSettingsFiles::setAside().size();
        EXPECT_EQ(DamagedSettingsFiles::setAsideIfDamaged(file, QSettings::IniFormat), each.damaged) << each.name;
        const QStringList backups = QDir(folder.path()).entryList({ "program backup *.conf" }, QDir::Files);
        if (!each.damaged) {
            EXPECT_TRUE(backups.isEmpty()) << each.name;
            EXPECT_EQ(DamagedSettingsFiles::setAside().size(), before) << each.name;
            QFile in(file);
            ASSERT_TRUE(in.open(QIODevice::ReadOnly));
            EXPECT_EQ(in.readAll(), each.bytes) << each.name;
            continue;
        }
        ASSERT_EQ(backups.size(), 1) << each.name;
        QFile kept(folder.filePath(backups.first()));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), each.bytes) << each.name;
        ASSERT_EQ(DamagedSettingsFiles::setAside().size(), before + 1) << each.name;
        EXPECT_EQ(DamagedSettingsFiles::setAside().last().file, file);
        EXPECT_EQ(DamagedSettingsFiles::setAside().last().backup, folder.filePath(backups.first()));
        if (!each.folders.isEmpty()) {
            EXPECT_EQ(QSettings(file, QSettings::IniFormat).value("VolumeManager/RootFolders").toStringList(),
                      each.folders)
                << each.name;
        }
        // The new file is whole: the next start leaves it.
        EXPECT_FALSE(DamagedSettingsFiles::setAsideIfDamaged(file, QSettings::IniFormat)) << each.name;
    }
}

// The new file is written whole before the damaged one is moved: at every
// moment a settings file is there. On a disk with no room for the new one,
// the damaged file stays in its place as it was, with nothing beside it, to
// be set aside once there is room. On a small disk of the test's own
// (SmallDisk; root only).
TEST(DamagedSettingsFiles, ADamagedFileStaysInItsPlaceWhileTheNewOneCannotBeWritten)
{
    if (SmallDisk::folder().isEmpty()) {
        const SmallDisk::Rerun rerun =
            SmallDisk::rerun("DamagedSettingsFiles.ADamagedFileStaysInItsPlaceWhileTheNewOneCannotBeWritten");
        if (!rerun.skipped.isEmpty())
            GTEST_SKIP() << rerun.skipped.toStdString();
        EXPECT_EQ(rerun.status, 0) << rerun.output.toStdString();
        return;
    }
    const QDir disk(SmallDisk::folder());
    const QString file = disk.filePath("program.conf");
    const QByteArray damaged = "[VolumeManager]\nRootFolders=/photos/a, /photos/b\n" + QByteArray(4096, '\0');
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(damaged);
    }
    SmallDisk::fill(disk.path());
    const auto bytesOf = [](const QString& path) {
        QFile in(path);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    };

    EXPECT_FALSE(DamagedSettingsFiles::setAsideIfDamaged(file, QSettings::IniFormat));
    EXPECT_EQ(bytesOf(file), damaged);
    EXPECT_EQ(disk.entryList(QDir::Files | QDir::Hidden), (QStringList{ "fill", "program.conf" }));

    ASSERT_TRUE(QFile::remove(disk.filePath("fill")));
    EXPECT_TRUE(DamagedSettingsFiles::setAsideIfDamaged(file, QSettings::IniFormat));
    const QStringList backups = disk.entryList({ "program backup *.conf" }, QDir::Files);
    ASSERT_EQ(backups.size(), 1);
    EXPECT_EQ(bytesOf(disk.filePath(backups.first())), damaged);
    EXPECT_EQ(QSettings(file, QSettings::IniFormat).value("VolumeManager/RootFolders").toStringList(),
              (QStringList{ "/photos/a", "/photos/b" }));
    EXPECT_EQ(disk.entryList(QDir::Files | QDir::Hidden).size(), 2);
}
