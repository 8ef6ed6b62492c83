/*
 * Saves a batch metadata record to an INI file and loads it back, then loads over a record that
 * already holds values. The fixture gives each test its own temporary folder, and the test opens
 * the settings group in which the record reads and writes its keys.
 */
#include "MetaDataBatchModel.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class MetaDataBatchModelTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running without a usable folder.
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }
    QString file() const { return folder.filePath("batch.ini"); }
    QTemporaryDir folder;
};

TEST_F(MetaDataBatchModelTest, SavedRecordsLoadEqual)
{
    MetaDataBatchModel record;
    record.copyright = "© 2026 Someone";
    record.addressPostalCode = "12345";
    record.email = "a@b.example";
    record.title = "Title";
    record.description = "Caption";
    record.keywords = {VirtualPath(VirtualPath::KeywordScheme, QStringList{"Places", "Harbour", "Pier"})};
    record.collections = {VirtualPath(VirtualPath::CollectionScheme, QStringList{"Trips", "2026"})};
    record.presets = {"</Looks__Warm.r1o", ">/Factory.r1o"};
    record.alterMetadata = true;
    {
        // The inner scope destroys the writer, which flushes its pending changes, before a second
        // object reads the file.
        QSettings settings(file(), QSettings::IniFormat);
        settings.beginGroup("MetaDataBatchModel");
        record.saveSettings(settings);
        settings.endGroup();
    }
    QSettings settings(file(), QSettings::IniFormat);
    settings.beginGroup("MetaDataBatchModel");
    EXPECT_EQ(settings.value("keywords").toStringList(), QStringList{"Places|Harbour|Pier"});
    MetaDataBatchModel loaded;
    loaded.loadSettings(settings);
    EXPECT_TRUE(loaded == record);
    MetaDataBatchModel copy(loaded);
    EXPECT_TRUE(copy == record);
}

TEST_F(MetaDataBatchModelTest, LoadingReplacesEveryValue)
{
    QSettings settings(file(), QSettings::IniFormat);
    settings.beginGroup("Batch");
    // Duplicates collapse on loading: two "A|B" entries become one keyword with the fragments A
    // and B.
    settings.setValue("keywords", QStringList{"A|B", "A|B"});
    settings.setValue("Presets", QStringList{"<x.r1o", "<x.r1o"});
    MetaDataBatchModel record;
    record.name = "old";
    record.alterMetadata = true;
    record.keywords = {VirtualPath(VirtualPath::KeywordScheme, QStringList{"Removed"})};
    record.loadSettings(settings);
    // The group has no name key, so loading must clear "old" rather than keep it.
    EXPECT_EQ(record.name, QString());
    EXPECT_FALSE(record.alterMetadata);
    ASSERT_EQ(record.keywords.size(), 1);
    EXPECT_EQ(record.keywords.begin()->fragments(), (QStringList{"A", "B"}));
    EXPECT_EQ(record.presets, QSet<QString>{"<x.r1o"});
    settings.endGroup();
    // Groups nest, so "Batch" has to be closed first; otherwise this would open "Batch/Empty".
    settings.beginGroup("Empty");
    record.loadSettings(settings);
    EXPECT_TRUE(record.keywords.isEmpty());
    EXPECT_TRUE(record.presets.isEmpty());
}

} // namespace
