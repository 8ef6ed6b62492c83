// A quit's settings writes held back and written once per file.
#include "ConsoleLines.h"
#include "FileWriteCounter.h"
#include "NativeSettings.h"
#include "SettingsWriteBatch.h"
#include "SharedSettings.h"
#include "SmallDisk.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <thread>

namespace {

class SettingsWriteBatchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folders_.isValid());
        QSettings native;
        native.clear();
        native.sync();
        QSettings().setValue("User Folder", folders_.path());
        SharedSettings::updateFilePath();
        QFile::remove(SharedSettings::filePath());
    }

    QTemporaryDir folders_;
};

// Twenty components each store two keys through their own settings object,
// in both stores, as a quit does: each file is written once, at the end, and
// holds every key; until then the objects read what was held.
TEST_F(SettingsWriteBatchTest, ManyObjectsWritingInABatchWriteEachFileOnce)
{
    FileWriteCounter shared(SharedSettings::filePath());
    FileWriteCounter native(NativeSettings().fileName());
    ASSERT_TRUE(shared.isValid() && native.isValid());
    {
        SettingsWriteBatch batch;
        for (int i = 0; i < 20; ++i) {
            SharedSettings settings;
            settings.beginGroup(QStringLiteral("Panel%1").arg(i));
            settings.setValue("expanded", i % 2 == 0);
            settings.setValue("scroll", i * 10);
            NativeSettings own;
            own.setValue(QStringLiteral("Dock/%1").arg(i), QByteArray("state") + QByteArray::number(i));
        }
        {
            // A nested batch leaves the writing to the outer one.
            SettingsWriteBatch inner;
            SharedSettings().setValue("FilterDialog/Last Mode", 3);
        }
        SharedSettings reader;
        EXPECT_EQ(reader.value("Panel4/scroll").toInt(), 40);
        EXPECT_TRUE(reader.contains("FilterDialog/Last Mode"));
        EXPECT_FALSE(QFile::exists(SharedSettings::filePath()));
        EXPECT_EQ(shared.take(), 0);
        EXPECT_EQ(native.take(), 0);
    }
    EXPECT_EQ(shared.take(), 1);
    EXPECT_EQ(native.take(), 1);

    SharedSettings reread;
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(reread.value(QStringLiteral("Panel%1/expanded").arg(i)).toBool(), i % 2 == 0) << i;
        EXPECT_EQ(reread.value(QStringLiteral("Panel%1/scroll").arg(i)).toInt(), i * 10) << i;
    }
    EXPECT_EQ(reread.value("FilterDialog/Last Mode").toInt(), 3);
    EXPECT_EQ(NativeSettings().value("Dock/7").toByteArray(), QByteArray("state7"));
}

// Removals are held in order with the sets, and a batch that changes nothing
// the file holds writes nothing.
TEST_F(SettingsWriteBatchTest, HeldRemovalsKeepTheirOrderAndNoChangeWritesNothing)
{
    {
        SharedSettings settings;
        settings.setValue("Dock/left", 1);
        settings.setValue("Dock/right", 2);
        settings.setValue("Keep", true);
    }
    FileWriteCounter shared(SharedSettings::filePath());
    {
        SettingsWriteBatch batch;
        SharedSettings settings;
        settings.remove("Dock");
        EXPECT_FALSE(settings.contains("Dock/left"));
        settings.setValue("Dock/left", 5);
        settings.remove("Absent");
    }
    EXPECT_EQ(shared.take(), 1);
    SharedSettings reread;
    EXPECT_EQ(reread.value("Dock/left").toInt(), 5);
    EXPECT_FALSE(reread.contains("Dock/right"));
    EXPECT_TRUE(reread.value("Keep").toBool());

    {
        SettingsWriteBatch batch;
        SharedSettings settings;
        settings.setValue("Dock/left", 5);
        settings.setValue("Keep", true);
        settings.remove("Absent");
    }
    EXPECT_EQ(shared.take(), 0);
}

// Inside a batch the lists of keys and groups show what is held, removals
// included, as the file will hold them.
TEST_F(SettingsWriteBatchTest, KeyListsShowTheHeldChanges)
{
    {
        SharedSettings settings;
        settings.setValue("Dock/left", 1);
        settings.setValue("Dock/Inner/top", 2);
        settings.setValue("Gone/a", 3);
    }
    SettingsWriteBatch batch;
    SharedSettings settings;
    settings.remove("Gone");
    settings.setValue("Dock/right", 4);
    settings.setValue("Fresh/Deep/key", 5);
    settings.remove("Dock/Inner");
    QStringList all = settings.allKeys();
    all.sort();
    EXPECT_EQ(all, QStringList({ "Dock/left", "Dock/right", "Fresh/Deep/key" }));
    QStringList groups = settings.childGroups();
    groups.sort();
    EXPECT_EQ(groups, QStringList({ "Dock", "Fresh" }));
    EXPECT_TRUE(settings.childKeys().isEmpty());
    settings.beginGroup("Dock");
    QStringList keys = settings.childKeys();
    keys.sort();
    EXPECT_EQ(keys, QStringList({ "left", "right" }));
    EXPECT_TRUE(settings.childGroups().isEmpty());
    settings.endGroup();
}

// Each thread's batch holds its own writes: a worker's batch beside the
// interface thread's holds the worker's writes until it ends, and neither
// writes what the other holds.
TEST_F(SettingsWriteBatchTest, AWorkersBatchHoldsItsOwnWritesBesideTheInterfaceThreads)
{
    FileWriteCounter shared(SharedSettings::filePath());
    ASSERT_TRUE(shared.isValid());
    SettingsWriteBatch batch;
    SharedSettings().setValue("Interface/key", 1);
    int writesInsideWorkerBatch = -1;
    bool workerReadsItsHeldValue = false;
    bool workerSeesInterfaceValue = true;
    std::thread worker([&] {
        {
            SettingsWriteBatch own;
            SharedSettings().setValue("Worker/key", 2);
            SharedSettings reader;
            workerReadsItsHeldValue = reader.value("Worker/key").toInt() == 2;
            workerSeesInterfaceValue = reader.contains("Interface/key");
            writesInsideWorkerBatch = shared.take();
        }
    });
    worker.join();
    EXPECT_EQ(writesInsideWorkerBatch, 0);
    EXPECT_TRUE(workerReadsItsHeldValue);
    EXPECT_FALSE(workerSeesInterfaceValue);
    EXPECT_EQ(shared.take(), 1) << "the worker's batch";
    QSettings file(SharedSettings::filePath(), QSettings::IniFormat);
    EXPECT_EQ(file.value("Worker/key").toInt(), 2);
    EXPECT_FALSE(file.contains("Interface/key"));
}

// A flush writes what is held now and the batch holds what follows.
TEST_F(SettingsWriteBatchTest, AFlushWritesTheHeldChangesAndTheBatchGoesOn)
{
    FileWriteCounter shared(SharedSettings::filePath());
    ASSERT_TRUE(shared.isValid());
    {
        SettingsWriteBatch batch;
        SharedSettings().setValue("FilterDialog/Last Used", "edit");
        EXPECT_TRUE(SettingsWriteBatch::flush());
        EXPECT_EQ(shared.take(), 1);
        EXPECT_EQ(QSettings(SharedSettings::filePath(), QSettings::IniFormat).value("FilterDialog/Last Used"), "edit");
        SharedSettings().setValue("Dock/left", 1);
        EXPECT_EQ(shared.take(), 0);
    }
    EXPECT_EQ(shared.take(), 1);
    EXPECT_EQ(QSettings(SharedSettings::filePath(), QSettings::IniFormat).value("Dock/left").toInt(), 1);
}

class FileSettings : public ChangeOnlySettings
{
public:
    explicit FileSettings(const QString& fileName)
        : ChangeOnlySettings(fileName, QSettings::IniFormat, nullptr)
    {
    }
};

// A file the batch cannot write (its folder is a plain file) is reported to
// whoever asked, by name, and the flush says it failed.
TEST_F(SettingsWriteBatchTest, AFileThatCannotBeWrittenIsReportedToItsWriter)
{
    QFile blocker(folders_.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString unwritable = folders_.filePath("blocker/settings.ini");
    QStringList reported;
    {
        SettingsWriteBatch batch;
        FileSettings settings(unwritable);
        settings.setValue("key", 1);
        EXPECT_TRUE(SettingsWriteBatch::whenNotWritten(settings, [&](const QString& name) { reported << name; }));
        EXPECT_FALSE(SettingsWriteBatch::flush(settings));
        EXPECT_EQ(reported, QStringList { unwritable });
    }
    EXPECT_EQ(reported.size(), 1) << "the flush took the file's changes";
    FileSettings outside(unwritable);
    EXPECT_FALSE(SettingsWriteBatch::whenNotWritten(outside, [](const QString&) {}));
}

// The log names why a held file was not written, as the disk told it: a
// full disk (a small disk of the test's own, filled; root only) and a
// folder that is a file.
TEST_F(SettingsWriteBatchTest, AFileNotWrittenIsLoggedWithItsCause)
{
    if (SmallDisk::folder().isEmpty()) {
        const SmallDisk::Rerun rerun = SmallDisk::rerun("SettingsWriteBatchTest.AFileNotWrittenIsLoggedWithItsCause");
        if (!rerun.skipped.isEmpty())
            GTEST_SKIP() << rerun.skipped.toStdString();
        EXPECT_EQ(rerun.status, 0) << rerun.output.toStdString();
        return;
    }
    QFile blocker(folders_.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString full = QDir(SmallDisk::folder()).filePath("settings.ini");
    {
        FileSettings before(full);
        before.setValue("kept", "before");
    }
    SmallDisk::fill(SmallDisk::folder());
    const struct
    {
        QString file;
        QString cause;
    } cases[] = {
        { full, "the disk is full" },
        { folders_.filePath("blocker/settings.ini"), "Not a directory" },
    };
    for (const auto& each : cases) {
        ConsoleLines log;
        {
            SettingsWriteBatch batch;
            FileSettings settings(each.file);
            settings.setValue("key", QString(20000, 'x'));
        }
        EXPECT_TRUE(log.text().contains(each.file + " could not be written (" + each.cause + ")"))
            << log.text().toStdString();
        EXPECT_FALSE(log.text().contains("could not be accessed")) << log.text().toStdString();
    }
    EXPECT_EQ(QSettings(full, QSettings::IniFormat).value("kept").toString(), "before");
    EXPECT_EQ(QDir(SmallDisk::folder()).entryList(QDir::Files | QDir::Hidden), QStringList{ "fill" } + QStringList{ "settings.ini" });
}

// A plain QSettings writes around the batch straight to the file: its reader
// misses what the batch holds, and a key it set after the batch's last change
// to that key stays as it set it when the batch writes the file; a batch
// change made after the plain write still wins.
TEST_F(SettingsWriteBatchTest, APlainWriterBesideTheBatchKeepsItsLaterValue)
{
    NativeSettings().setValue("Dialog/geometry", QByteArray("before"));
    NativeSettings().setValue("Dialog/width", 100);
    {
        SettingsWriteBatch batch;
        NativeSettings().setValue("Dialog/geometry", QByteArray("held"));
        NativeSettings().setValue("Dialog/width", 200);
        EXPECT_EQ(QSettings().value("Dialog/geometry").toByteArray(), QByteArray("before"))
            << "a plain reader sees what the batch holds";
        QSettings plain;
        plain.setValue("Dialog/geometry", QByteArray("plain"));
        plain.setValue("Dialog/width", 300);
        plain.setValue("Dialog/plainOnly", true);
        plain.sync();
        NativeSettings().setValue("Dialog/width", 400);
    }
    QSettings reread;
    EXPECT_EQ(reread.value("Dialog/geometry").toByteArray(), QByteArray("plain")) << "the batch put back its older value";
    EXPECT_EQ(reread.value("Dialog/width").toInt(), 400);
    EXPECT_TRUE(reread.value("Dialog/plainOnly").toBool());
}

// A plain writer's key under a group the batch removes was written after the
// removal was held: it stays, as a single key would, and so does a key there
// it changed; what it left alone goes with the group.
TEST_F(SettingsWriteBatchTest, APlainKeyUnderAGroupTheBatchRemovesStays)
{
    {
        SharedSettings settings;
        settings.setValue("Group/untouched", 1);
        settings.setValue("Group/changed", 2);
        settings.setValue("Other", 3);
    }
    ConsoleLines log;
    {
        SettingsWriteBatch batch;
        SharedSettings().remove("Group");
        QSettings plain(SharedSettings::filePath(), QSettings::IniFormat);
        plain.setValue("Group/fresh", 4);
        plain.setValue("Group/changed", 5);
        plain.sync();
    }
    QSettings reread(SharedSettings::filePath(), QSettings::IniFormat);
    EXPECT_EQ(reread.value("Group/fresh").toInt(), 4);
    EXPECT_EQ(reread.value("Group/changed").toInt(), 5);
    EXPECT_FALSE(reread.contains("Group/untouched"));
    EXPECT_EQ(reread.value("Other").toInt(), 3);
    for (const char* key : { "Group/fresh", "Group/changed" })
        EXPECT_EQ(log.count(QStringLiteral("\"%1\" in %2 was written beside the batch")
                                .arg(QLatin1String(key), SharedSettings::filePath())),
                  1)
            << key << log.text().toStdString();
}

// A writer outside the batch that puts back the value the file had before
// the batch wrote last: that value stands, though the file's value of the
// key looks as it did when the batch held its change. Writers on another
// thread and this thread's writes between two batches both count.
TEST_F(SettingsWriteBatchTest, AWriteBesideTheBatchThatPutsBackTheOldValueStands)
{
    NativeSettings().setValue("Dialog/mode", "grid");
    NativeSettings().setValue("Dialog/kept", "before");
    ConsoleLines log;
    {
        SettingsWriteBatch batch;
        NativeSettings().setValue("Dialog/mode", "list");
        NativeSettings().setValue("Dialog/kept", "held");
        std::thread worker([] { NativeSettings().setValue("Dialog/mode", "grid"); });
        worker.join();
    }
    EXPECT_EQ(QSettings().value("Dialog/mode").toString(), "grid");
    EXPECT_EQ(QSettings().value("Dialog/kept").toString(), "held");
    EXPECT_EQ(log.count(QStringLiteral("\"Dialog/mode\" in %1 was written beside the batch")
                            .arg(NativeSettings().fileName())),
              1)
        << log.text().toStdString();

    // A removal beside the batch of a key the file lacked, put back as absent.
    {
        SettingsWriteBatch batch;
        NativeSettings().setValue("Dialog/absent", 1);
        std::thread worker([] {
            NativeSettings settings;
            settings.remove("Dialog/absent");
        });
        worker.join();
    }
    EXPECT_FALSE(QSettings().contains("Dialog/absent"));
}

} // namespace
