// A quit's settings writes held back and written once per file.
#include "FileWriteCounter.h"
#include "NativeSettings.h"
#include "SettingsWriteBatch.h"
#include "SharedSettings.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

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

} // namespace
