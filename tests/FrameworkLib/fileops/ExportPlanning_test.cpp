/*
 * Checks the plan an export makes before anything is rendered: which items are rendered and which
 * copied, the path each gets, and what happens when a name is taken. The tests call planExportJobs
 * through a helper that makes one batch per options entry, then read the render jobs, copy jobs
 * and skipped indexes it left in those batches. Questions about existing files go to a scripted
 * callback that hands out prepared answers and notes the names. Targets are real files in a
 * temporary folder, because a conflict depends on what is on disk.
 */
#include "Exporter.h"

#include "FileConflictDispositionCallback.h"
#include "ImageMediaItem.h"
#include "SequenceGenerator.h"
#include "SharedSettings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Gives the scripted answers in order and records what it was asked.
class ScriptedAnswers : public FileConflictDispositionCallback
{
public:
    // Once the script runs out the answer is Skip for that one file, so an unexpected question
    // replaces nothing but still shows up in asked.
    FileConflictDisposition dispositionForConflict(const QFileInfo&, const QFileInfo& existing) override
    {
        asked.append(existing.fileName());
        return answers.isEmpty() ? FileConflictDisposition{QString(), FileConflictDisposition::Skip, false}
                                 : answers.takeFirst();
    }
    QList<FileConflictDisposition> answers;
    QStringList asked;
};

class ExportPlanning : public ::testing::Test
{
protected:
    void SetUp() override
    {
        exporter.setConflictCallback(&answers);
        source = QDir(folder.filePath("src"));
        out = QDir(folder.filePath("out"));
        ASSERT_TRUE(source.mkpath(".") && out.mkpath("."));
    }

    // No file is made on disk; these plans get by with the folder, the name and its suffix.
    std::shared_ptr<ImageMediaItem> item(const QString& name)
    {
        auto image = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(40, 30));
        image->setFolder(source.path());
        image->setFileName(name);
        return image;
    }

    ImageSaveOptions options(int fileType, FileNamingSettings::FileNamingConflictOption policy)
    {
        ImageSaveOptions o;
        // In these tests 0 keeps the original format, 3 writes JPEG and 4 writes TIFF.
        o.fileType = fileType;
        o.destination.setBaseLocation(DestinationSettings::DestinationOtherLocation);
        o.destination.setDestinationPath(out.path());
        o.naming.appendComponent(FileNamingSettings::originalNameComponent());
        o.naming.setFileNamingConflictOption(policy);
        return o;
    }

    // An empty file is enough, since the name alone makes the conflict.
    void touch(const QString& name)
    {
        QFile file(out.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    // Batches run parallel to the options entries, and each starts with the full list of items.
    // Old contents are cleared first, so a test can plan again with the same variable.
    bool plan(const QList<MediaItemPtr>& items, QList<ImageSaveOptions> list, QList<ExportBatch>& batches)
    {
        batches.clear();
        for (int i = 0; i < list.size(); ++i) {
            ExportBatch batch;
            batch.items = items;
            batches.append(batch);
        }
        return exporter.planExportJobs(items, list, batches);
    }

    QTemporaryDir folder;
    QDir source;
    QDir out;
    // Declared before the exporter, which is given its address, so it is destroyed after it.
    ScriptedAnswers answers;
    Exporter exporter;
};

} // namespace

TEST_F(ExportPlanning, OriginalFormatCopiesRawsAndRendersTheRest)
{
    QList<ExportBatch> batches;
    ASSERT_TRUE(plan({item("a.CR2"), item("b.jpg"), item("c.heic")},
                     {options(0, FileNamingSettings::ConflictAsk)}, batches));
    ASSERT_EQ(batches[0].renderJobs.size(), 1);
    EXPECT_EQ(batches[0].renderJobs[0].writePath, out.filePath("b.jpg"));
    // The HEIC is copied like the raw file; just the JPEG goes to the renderer.
    ASSERT_EQ(batches[0].copyJobs.size(), 2);
    // The original keeps its own suffix as written, whatever the naming's
    // extension style.
    EXPECT_EQ(batches[0].copyJobs[0].destinationPath, out.filePath("a.CR2"));
    EXPECT_EQ(batches[0].copyJobs[1].destinationPath, out.filePath("c.heic"));
    // Copied originals leave the batch's items, so b.jpg alone remains.
    EXPECT_EQ(batches[0].items.size(), 1);
}

// Neither target exists on disk; the clash is within the plan itself. It is settled with "~1" and
// without a question, unlike a file already there, where keeping both gives " (1)".
TEST_F(ExportPlanning, TwoSourcesWithOneNameGetTwoTargets)
{
    QList<ExportBatch> batches;
    ASSERT_TRUE(plan({item("IMG.jpg"), item("IMG.jpeg")}, {options(3, FileNamingSettings::ConflictAsk)}, batches));
    ASSERT_EQ(batches[0].renderJobs.size(), 2);
    EXPECT_EQ(batches[0].renderJobs[0].writePath, out.filePath("IMG.jpg"));
    EXPECT_EQ(batches[0].renderJobs[1].writePath, out.filePath("IMG~1.jpg"));
}

TEST_F(ExportPlanning, PoliciesAndAnswersForExistingFiles)
{
    touch("a.jpg");
    touch("b.jpg");
    touch("a.tif"); // TIFF outputs are named in the short form by default
    QList<ExportBatch> batches;

    // Keep both for every file, without asking.
    ASSERT_TRUE(plan({item("a.jpg")}, {options(3, FileNamingSettings::ConflictKeepBoth)}, batches));
    EXPECT_EQ(batches[0].renderJobs[0].writePath, out.filePath("a (1).jpg"));
    EXPECT_TRUE(answers.asked.isEmpty());

    // An answer for all is carried to the next entry.
    answers.answers = {FileConflictDisposition{QString(), FileConflictDisposition::Skip, true}};
    ASSERT_TRUE(plan({item("a.jpg"), item("b.jpg")},
                     {options(3, FileNamingSettings::ConflictAsk), options(4, FileNamingSettings::ConflictAsk)},
                     batches));
    EXPECT_EQ(answers.asked, QStringList{"a.jpg"});
    EXPECT_EQ(batches[0].skippedRenderJobs, (QSet<int>{0, 1}));
    // The carried answer covers a.tif, which exists. Nothing is called b.tif, so index 1 is not
    // skipped.
    EXPECT_EQ(batches[1].skippedRenderJobs, QSet<int>{0});

    // Without apply-to-all every existing file is asked about.
    answers.asked.clear();
    answers.answers = {FileConflictDisposition{QString(), FileConflictDisposition::Replace, false},
                       FileConflictDisposition{QString(), FileConflictDisposition::KeepBoth, false}};
    ASSERT_TRUE(plan({item("a.jpg"), item("b.jpg")}, {options(3, FileNamingSettings::ConflictAsk)}, batches));
    // a.jpg is asked about again, so the earlier answer for all ended with its own plan.
    EXPECT_EQ(answers.asked, (QStringList{"a.jpg", "b.jpg"}));
    EXPECT_EQ(batches[0].renderJobs[0].writePath, out.filePath("a.jpg"));
    EXPECT_EQ(batches[0].renderJobs[1].writePath, out.filePath("b (1).jpg"));
    EXPECT_TRUE(batches[0].skippedRenderJobs.isEmpty());
}

TEST_F(ExportPlanning, StoppingGivesTheSequenceNumbersBack)
{
    SharedSettings::updateFilePath();
    {
        SharedSettings settings;
        // A counter stored by an earlier run would change the numbers, so it is removed before the
        // generator is made.
        settings.remove("SequenceGenerator-PlanningTest");
    }
    SequenceGenerator generator("PlanningTest");
    generator.setStartingNumber("n", 5);
    generator.commit();
    touch("IMG_5.jpg");
    ImageSaveOptions o = options(3, FileNamingSettings::ConflictAsk);
    // Takes the place of the original name, so targets read IMG_5.jpg, IMG_6.jpg and so on,
    // whatever the sources are called.
    o.naming.setComponent(0, FileNamingSettings::customTextComponent("IMG_"));
    o.naming.appendComponent(FileNamingSettings::sequenceComponent(1, "n"));
    o.naming.setSequenceGenerator(&generator);
    answers.answers = {FileConflictDisposition{QString(), FileConflictDisposition::Stop, false}};
    QList<ExportBatch> batches;
    EXPECT_FALSE(plan({item("x.jpg"), item("y.jpg")}, {o}, batches));
    // The first target, IMG_5.jpg, exists and the answer stops the plan, so the number drawn for
    // it must be free again.
    EXPECT_EQ(generator.startingNumber("n"), 5);

    // Without anyone to ask, an existing file is skipped, never replaced.
    exporter.setConflictCallback(nullptr);
    ASSERT_TRUE(plan({item("x.jpg"), item("y.jpg")}, {o}, batches));
    EXPECT_EQ(batches[0].skippedRenderJobs, QSet<int>{0});
    EXPECT_EQ(batches[0].renderJobs[1].writePath, out.filePath("IMG_6.jpg"));
    // The skipped file still uses up its number: x takes 5, y takes 6 and the next run starts at
    // 7.
    EXPECT_EQ(generator.startingNumber("n"), 7);
}
