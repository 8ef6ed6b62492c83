// Planning a batch's copies: names, duplicates, companions and conflicts
// with files that exist, over real folders.
#include "FileBatch.h"
#include "FileConflictDispositionCallback.h"
#include "SequenceGenerator.h"
#include "SharedSettings.h"
#include "XMPLibInitContainer.h"

#include <QDir>
#include <QDate>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Writes exactly one byte, which the totalBytes check relies on. A file that already exists is
// overwritten.
void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

// Gives the same answer to every conflict and counts the questions, so a test can tell a plan
// without conflicts from one whose conflicts were answered.
class Answer : public FileConflictDispositionCallback
{
public:
    explicit Answer(int option) : option_(option) {}
    FileConflictDisposition dispositionForConflict(const QFileInfo&, const QFileInfo&) override
    {
        ++asked;
        FileConflictDisposition d;
        d.option = option_;
        return d;
    }
    int asked = 0;

private:
    // An int, so that a test can also pass 0.
    int option_;
};

// Keeps the order of the plan and drops the folders, because the temporary folder differs from run
// to run.
QStringList targetNames(const FileCopyList& list)
{
    QStringList names;
    for (const FileCopyEntry& entry : list)
        names << QFileInfo(entry.targetPath).fileName();
    return names;
}

// A FileBatch over the sources with its destination set to a folder of the test's choosing.
// Renaming stays as FileBatch sets it until a test changes it.
struct Batch
{
    FileBatch batch;
    Batch(const QList<QFileInfo>& sources, const QString& destination) : batch(sources)
    {
        batch.destinationSettings.setBaseLocation(DestinationSettings::DestinationOtherLocation);
        batch.destinationSettings.setDestinationPath(destination);
    }
};

TEST(FileBatchCopyList, ExistingTargetsAreAnsweredByTheCallback)
{
    QTemporaryDir dir;
    touch(dir.path() + "/in/a.jpg");
    touch(dir.path() + "/out/a.jpg");
    const struct
    {
        int option;
        QStringList expected;
    } cases[] = {
        {FileConflictDisposition::KeepBoth, {"a (1).jpg"}},
        {FileConflictDisposition::Replace, {"a.jpg"}},
        {FileConflictDisposition::Skip, {}},
        {0, {}},
        {FileConflictDisposition::Stop, {}},
    };
    for (const auto& c : cases) {
        // A new batch for each case, so the considered count starts over and no name planned for
        // the last case is in the way.
        Batch b({QFileInfo(dir.path() + "/in/a.jpg")}, dir.path() + "/out");
        Answer answer(c.option);
        EXPECT_EQ(targetNames(b.batch.buildCopyList(&answer)), c.expected) << c.option;
        EXPECT_EQ(answer.asked, 1);
        // The source counts as considered even when the answer leaves it out of the list.
        EXPECT_EQ(b.batch.consideredCount, 1);
    }
    // Nobody to ask: the copy is kept beside.
    Batch dry({QFileInfo(dir.path() + "/in/a.jpg")}, dir.path() + "/out");
    EXPECT_EQ(targetNames(dry.batch.buildCopyList(nullptr)), QStringList{"a (1).jpg"});
    EXPECT_EQ(dry.batch.totalBytes, 1);
}

// Names by capture time take the shot's own time, read from the file, when
// the copy is planned for real; a dry run (no callback) reads no metadata
// and takes the file's date.
TEST(FileBatchCopyList, NamesByCaptureTimeTakeTheShotsOwnTime)
{
    // Static, so the library is set up once, on the first pass through here, and stays so until
    // the program ends.
    static XMPLibInitContainer xmp;
    QTemporaryDir dir;
    const QString shot = dir.path() + "/card/IMG_0001.JPG";
    QDir().mkpath(dir.path() + "/card");
    QDir().mkpath(dir.path() + "/out");
    // The test needs the convert and exiftool programs. QProcess::execute returns a negative
    // number when a program can't be started, so a missing tool fails here and not later as a
    // wrong name.
    ASSERT_EQ(QProcess::execute("convert", {"-size", "8x8", "xc:#336699", shot}), 0);
    ASSERT_EQ(QProcess::execute("exiftool", {"-q", "-overwrite_original", "-DateTimeOriginal=2001:02:03 04:05:06", shot}),
              0);
    // Builds an equal but separate batch for each plan. The source is the card folder, not the
    // shot, so planning also has to find the file inside it.
    const auto batchOf = [&] {
        auto b = std::make_unique<Batch>(QList<QFileInfo>{QFileInfo(dir.path() + "/card")}, dir.path() + "/out");
        b->batch.shouldRename = true;
        b->batch.useNamingSettings = true;
        b->batch.fileNamingSettings.appendComponent(FileNamingSettings::captureTimeComponent("yyyyMMdd"));
        // Turns the .JPG of the source into .jpg.
        b->batch.fileNamingSettings.setUpperCaseExtensions(false);
        return b;
    };
    Answer answer(FileConflictDisposition::KeepBoth);
    // 2001:02:03 04:05:06 in the file becomes 20010203. Planning copies nothing, so the out folder
    // is still empty for the second plan.
    EXPECT_EQ(targetNames(batchOf()->batch.buildCopyList(&answer)), QStringList{"20010203.jpg"});
    // Taken from the file and not from the clock, so a run that passes midnight still compares the
    // same date.
    const QString today = QFileInfo(shot).lastModified().date().toString("yyyyMMdd");
    EXPECT_EQ(targetNames(batchOf()->batch.buildCopyList(nullptr)), QStringList{today + ".jpg"});
}

TEST(FileBatchCopyList, SameNamesFromTwoFoldersGetTwoTargets)
{
    QTemporaryDir dir;
    touch(dir.path() + "/one/x.jpg");
    touch(dir.path() + "/two/x.jpg");
    QDir().mkpath(dir.path() + "/out");
    Batch b({QFileInfo(dir.path() + "/one/x.jpg"), QFileInfo(dir.path() + "/two/x.jpg")}, dir.path() + "/out");
    // Replace would let one file overwrite the other if the clash were put to the callback. It is
    // not: the out folder is empty, and a clash inside one batch is settled by adding ~1 to the
    // second name.
    Answer answer(FileConflictDisposition::Replace);
    EXPECT_EQ(targetNames(b.batch.buildCopyList(&answer)), (QStringList{"x.jpg", "x~1.jpg"}));
    EXPECT_EQ(answer.asked, 0);
}

TEST(FileBatchCopyList, CompanionFilesShareOneNewName)
{
    {
        SharedSettings::updateFilePath();
        SharedSettings settings;
        // The counter is kept in the settings under this key. Removing it makes the numbers start
        // at 1, whatever an earlier run left there. The block closes the settings before the
        // generator is made.
        settings.remove("SequenceGenerator-CopyListTest");
    }
    QTemporaryDir dir;
    touch(dir.path() + "/card/IMG_0001.CR2");
    touch(dir.path() + "/card/IMG_0001.JPG");
    QDir().mkpath(dir.path() + "/out");
    // The naming settings hold a pointer to the generator, so it is declared before the batches
    // and outlives them.
    SequenceGenerator sequences("CopyListTest");
    Batch b({QFileInfo(dir.path() + "/card/IMG_0001.CR2"), QFileInfo(dir.path() + "/card/IMG_0001.JPG")},
            dir.path() + "/out");
    b.batch.shouldRename = true;
    b.batch.useNamingSettings = true;
    b.batch.fileNamingSettings.setSequenceGenerator(&sequences);
    b.batch.fileNamingSettings.appendComponent(FileNamingSettings::customTextComponent("Photo_"));
    b.batch.fileNamingSettings.appendComponent(FileNamingSettings::sequenceComponent(4, QString()));
    b.batch.fileNamingSettings.setUpperCaseExtensions(false);
    Answer answer(FileConflictDisposition::KeepBoth);
    EXPECT_EQ(targetNames(b.batch.buildCopyList(&answer)), (QStringList{"Photo_0001.cr2", "Photo_0001.jpg"}));
    // Two files with the same base name used one number between them, so the next is 2 and not 3.
    EXPECT_EQ(sequences.startingNumber(QString()), 2);

    // Two companions whose extensions convert alike keep apart.
    touch(dir.path() + "/card/IMG_0002.jpg");
    touch(dir.path() + "/card/IMG_0002.jpeg");
    Batch twins({QFileInfo(dir.path() + "/card/IMG_0002.jpg"), QFileInfo(dir.path() + "/card/IMG_0002.jpeg")},
                dir.path() + "/out");
    twins.batch.shouldRename = true;
    twins.batch.useNamingSettings = true;
    // The copied settings point to the same generator, so this batch goes on with number 2.
    twins.batch.fileNamingSettings = b.batch.fileNamingSettings;
    EXPECT_EQ(targetNames(twins.batch.buildCopyList(&answer)), (QStringList{"Photo_0002.jpg", "Photo_0002~1.jpg"}));

    // A stop gives the numbers back.
    touch(dir.path() + "/out/Photo_0003.cr2");
    // The next number is 3, and Photo_0003.cr2 was just put in its way, so the callback is asked
    // and stops the plan. The list is empty and the counter still stands at 3, not 4.
    Answer stop(FileConflictDisposition::Stop);
    EXPECT_TRUE(b.batch.buildCopyList(&stop).isEmpty());
    EXPECT_EQ(sequences.startingNumber(QString()), 3);
}

TEST(FileBatchCopyList, DuplicatesCountOnPastExistingCopies)
{
    QTemporaryDir dir;
    for (const char* name : {"IMG.jpg", "IMG copy.jpg", "IMG copy 2.jpg", "Other copy 7.jpg"})
        touch(dir.path() + "/" + name);
    // Plans duplicates into the folder the sources are in. The batch ends with each call, and its
    // planned names are free again: both of the first two calls below get number 3.
    const auto duplicates = [&dir](QStringList names) {
        QList<QFileInfo> sources;
        for (const QString& name : names)
            sources << QFileInfo(dir.path() + "/" + name);
        Batch b(sources, dir.path());
        b.batch.shouldRename = true;
        b.batch.duplicateNaming = true;
        // Skip would drop a file whose new name exists, so a name in the result shows that
        // planning found a free one by itself.
        Answer answer(FileConflictDisposition::Skip);
        return targetNames(b.batch.buildCopyList(&answer));
    };
    EXPECT_EQ(duplicates({"IMG.jpg"}), QStringList{"IMG copy 3.jpg"});
    // An existing copy is not named "IMG copy 2 copy": its ending is taken off and the count goes
    // on from the same base name.
    EXPECT_EQ(duplicates({"IMG copy 2.jpg"}), QStringList{"IMG copy 3.jpg"});
    // The second file gets 4 although number 3 is not on the disk yet, because the first file of
    // the batch has planned it.
    EXPECT_EQ(duplicates({"IMG.jpg", "IMG copy.jpg"}), (QStringList{"IMG copy 3.jpg", "IMG copy 4.jpg"}));
    // Counting starts from the source's own number, 7, even though lower numbers are free.
    EXPECT_EQ(duplicates({"Other copy 7.jpg"}), QStringList{"Other copy 8.jpg"});
}

// Duplicates of one file planned on several threads at once: every copy
// gets a name of its own, none that another batch reserved meanwhile.
TEST(FileBatchCopyList, DuplicatesPlannedAtOnceTakeDistinctNames)
{
    QTemporaryDir dir;
    touch(dir.path() + "/IMG.jpg");
    constexpr int Threads = 8;
    constexpr int PerThread = 25;
    // Made here: a batch reads the settings when it is made. Each holds its
    // reservation until the end of the test.
    std::vector<std::unique_ptr<Batch>> batches;
    for (int i = 0; i < Threads * PerThread; ++i) {
        batches.push_back(std::make_unique<Batch>(QList<QFileInfo>{QFileInfo(dir.path() + "/IMG.jpg")}, dir.path()));
        batches.back()->batch.shouldRename = true;
        batches.back()->batch.duplicateNaming = true;
    }
    // Sized before the threads start. Each thread writes to its own element, so the lists need no
    // lock and the vector never has to grow.
    std::vector<QStringList> names(Threads);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        // The thread number t is captured by value, since the loop changes it while the threads
        // run. Everything else is shared by reference.
        threads.emplace_back([&, t] {
            ++ready;
            // Waits until all eight threads have arrived, so that they plan at the same time and
            // not one after the other as they are created.
            while (ready.load() < Threads) {
            }
            for (int i = 0; i < PerThread; ++i)
                names[t] << targetNames(batches[t * PerThread + i]->batch.buildCopyList(nullptr));
        });
    }
    // The names may be read only after every thread has ended.
    for (std::thread& thread : threads)
        thread.join();
    QSet<QString> distinct;
    int total = 0;
    for (const QStringList& list : names) {
        total += list.size();
        for (const QString& name : list)
            distinct.insert(name);
    }
    // Checked first, since a batch that planned nothing would not show up as a repeated name: 8
    // threads with 25 batches each must give 200 names.
    EXPECT_EQ(total, Threads * PerThread);
    EXPECT_EQ(distinct.size(), total);
    EXPECT_TRUE(distinct.contains("IMG copy.jpg"));
    // The first copy has no number, the second is "IMG copy 2.jpg", and so the 200th is "IMG copy
    // 200.jpg". Higher numbers would mean that some were skipped.
    EXPECT_TRUE(distinct.contains(QString("IMG copy %1.jpg").arg(Threads * PerThread)));
}

// A destination without a folder (no stored one, no Pictures folder) is no
// destination: nothing is planned, rather than files landing in the
// program's working folder.
TEST(FileBatchCopyList, AnEmptyOrRelativeDestinationPlansNothing)
{
    QTemporaryDir dir;
    touch(dir.path() + "/in/a.jpg");
    // Qt takes a ":" name for one of its resources.
    for (const QString& destination :
         {QString(), QStringLiteral("out"), QStringLiteral(":out"), QStringLiteral(":/out")}) {
        // Adds the destination to a failure message, as the four cases share the same checks.
        SCOPED_TRACE(destination.toStdString());
        Batch b({QFileInfo(dir.path() + "/in/a.jpg")}, destination);
        b.batch.shouldRename = true;
        // The case with most at stake: with this set, a planned entry would concern the original
        // as well as the copy.
        b.batch.deleteOriginals = true;
        Answer answer(FileConflictDisposition::KeepBoth);
        EXPECT_TRUE(b.batch.buildCopyList(&answer).isEmpty());
        // The destination is turned down before any conflict is put to the callback.
        EXPECT_EQ(answer.asked, 0);
    }
}

} // namespace
