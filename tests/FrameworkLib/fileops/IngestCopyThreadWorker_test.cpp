// Copying from a card: main and backup copies, DNG candidates, and deleting
// from the card only what was copied.
#include "FileBatch.h"
#include "FileManager.h"
#include "IngestCopyThreadWorker.h"
#include "TestFiles.h"
#include "WaitFor.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct CardCopy
{
    QStringList fatal;
    QStringList dng;
    QList<double> progress;
    bool finished = false;

    void run(IngestCopyThreadWorker* worker)
    {
        QObject::connect(worker, &FileOp::fatalError, [this](QString t) { fatal << t; });
        QObject::connect(worker, &IngestCopyThreadWorker::convertToDng, [this](QStringList p) { dng = p; });
        QObject::connect(worker, &FileOp::progress, [this](double p) { progress << p; });
        QObject::connect(worker, &FileOp::finished, [this] { finished = true; });
        FileManager::startDetached(worker);
        EXPECT_TRUE(waitFor([this] { return finished; }));
        QCoreApplication::processEvents();
    }
};

class CardCopyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        writeFile(path("card/DCIM/IMG_1.CR2"), "raw one");
        writeFile(path("card/DCIM/IMG_2.JPG"), "jpeg two");
        QDir().mkpath(path("photos"));
        batch = std::make_shared<FileBatch>(QList<QFileInfo>{QFileInfo(path("card/DCIM"))});
        batch->destinationSettings.setBaseLocation(DestinationSettings::DestinationOtherLocation);
        batch->destinationSettings.setDestinationPath(path("photos"));
    }
    QString path(const QString& relative) const { return dir.path() + "/" + relative; }
    FileCopyList jobs() const
    {
        return {{QFileInfo(path("card/DCIM/IMG_1.CR2")), path("photos/Trip_1.CR2")},
                {QFileInfo(path("card/DCIM/IMG_2.JPG")), path("photos/Trip_2.JPG")}};
    }

    QTemporaryDir dir;
    std::shared_ptr<FileBatch> batch;
};

TEST_F(CardCopyTest, MainCopiesTakeNewNamesAndBackupsKeepTheirs)
{
    batch->destinationSettings.setConvertToDng(true);
    auto* worker = new IngestCopyThreadWorker(jobs(), path("backup"), batch, nullptr);
    EXPECT_EQ(worker->name(), "FOIngest");
    EXPECT_EQ(worker->operationThread()->objectName(), "IngestCopyThreadWorker");
    CardCopy copy;
    copy.run(worker);
    EXPECT_TRUE(copy.fatal.isEmpty()) << copy.fatal.join("; ").toStdString();
    EXPECT_EQ(readFile(path("photos/Trip_1.CR2")), "raw one");
    EXPECT_EQ(readFile(path("photos/Trip_2.JPG")), "jpeg two");
    EXPECT_EQ(readFile(path("backup/IMG_1.CR2")), "raw one");
    EXPECT_EQ(readFile(path("backup/IMG_2.JPG")), "jpeg two");
    EXPECT_EQ(copy.dng, QStringList{path("photos/Trip_1.CR2")});
    EXPECT_EQ(copy.progress.last(), 1.0);
    // Nothing was to be deleted.
    EXPECT_TRUE(QFileInfo::exists(path("card/DCIM/IMG_1.CR2")));
}

TEST_F(CardCopyTest, TheCardLosesOnlyWhatWasCopied)
{
    batch->deleteOriginals = true;
    batch->deleteOption = 2;
    CardCopy copy;
    copy.run(new IngestCopyThreadWorker(jobs(), QString(), batch, nullptr));
    EXPECT_TRUE(copy.fatal.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path("card/DCIM/IMG_1.CR2")));
    EXPECT_FALSE(QFileInfo::exists(path("card/DCIM/IMG_2.JPG")));
    EXPECT_EQ(readFile(path("photos/Trip_1.CR2")), "raw one");

    // One copy fails: the card keeps everything.
    writeFile(path("card/DCIM/IMG_3.JPG"), "three");
    const FileCopyList failing{{QFileInfo(path("card/DCIM/IMG_3.JPG")), path("photos/Trip_3.JPG")},
                               {QFileInfo(path("card/DCIM/gone.JPG")), path("photos/Trip_4.JPG")}};
    batch->deleteOption = 1;
    CardCopy partly;
    partly.run(new IngestCopyThreadWorker(failing, QString(), batch, nullptr));
    EXPECT_EQ(partly.fatal, QStringList{"Lumivane could not copy some of your photos. 1 photos Could not be copied"});
    EXPECT_TRUE(QFileInfo::exists(path("card/DCIM/IMG_3.JPG")));
    EXPECT_EQ(readFile(path("photos/Trip_3.JPG")), "three");
}

TEST_F(CardCopyTest, ABackupFolderThatExistsStopsTheCopy)
{
    QDir().mkpath(path("backup"));
    CardCopy copy;
    copy.run(new IngestCopyThreadWorker(jobs(), path("backup"), batch, nullptr));
    EXPECT_EQ(copy.fatal, QStringList{"Could not make backup directory '" + path("backup") + "'"});
    EXPECT_FALSE(QFileInfo::exists(path("photos/Trip_1.CR2")));

    CardCopy empty;
    empty.run(new IngestCopyThreadWorker({}, QString(), batch, nullptr));
    EXPECT_TRUE(empty.fatal.isEmpty());
    EXPECT_EQ(empty.progress, QList<double>{1.0});
    EXPECT_EQ(IngestCopyThreadWorker::elapsedText(65432), "1:05.432");
}

} // namespace
