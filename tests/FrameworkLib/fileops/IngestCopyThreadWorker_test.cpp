// Copying from a card: main and backup copies, DNG candidates, and deleting
// from the card only what was copied.
#include "FileBatch.h"
#include "FileManager.h"
#include "IngestCopyThreadWorker.h"
#include "PrecopiedFiles.h"
#include "TestFiles.h"
#include "WaitFor.h"

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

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

// Copies made ahead, kept in a table by source path; every take is logged.
class FakePrecopies : public PrecopiedFiles
{
public:
    bool takeFile(const QString& source, const QString& target, bool& moved) override
    {
        taken << source;
        if (!copies.contains(source))
            return false;
        moved = QFile::rename(copies.take(source), target);
        return true;
    }
    QHash<QString, QString> copies;
    QStringList taken;
};

TEST_F(CardCopyTest, CopiesMadeAheadAreAdoptedOnlyWhenTheyMatchTheCard)
{
    // IMG_1's copy is complete; IMG_2's was damaged after it was made.
    writeFile(path("photos/.filePrecopier.AAAAAA"), "raw one");
    writeFile(path("photos/.filePrecopier.BBBBBB"), "jpeg tw0");
    FakePrecopies precopies;
    precopies.copies.insert(path("card/DCIM/IMG_1.CR2"), path("photos/.filePrecopier.AAAAAA"));
    precopies.copies.insert(path("card/DCIM/IMG_2.JPG"), path("photos/.filePrecopier.BBBBBB"));
    batch->precopied = &precopies;
    batch->deleteOriginals = true;
    batch->deleteOption = 1;
    auto* worker = new IngestCopyThreadWorker(jobs(), path("backup"), batch, nullptr);
    CardCopy copy;
    copy.run(worker);
    EXPECT_EQ(precopies.taken.size(), 2);
    EXPECT_FALSE(QFileInfo::exists(path("photos/.filePrecopier.AAAAAA")));
    EXPECT_EQ(readFile(path("photos/Trip_1.CR2")), "raw one");
    // Backups still come from the card.
    EXPECT_EQ(readFile(path("backup/IMG_1.CR2")), "raw one");
    EXPECT_EQ(readFile(path("backup/IMG_2.JPG")), "jpeg two");
    // The damaged copy was not kept: the file was read from the card again.
    EXPECT_EQ(readFile(path("photos/Trip_2.JPG")), "jpeg two");
    EXPECT_FALSE(QFileInfo::exists(path("photos/.filePrecopier.BBBBBB")));
    // Both main copies match the card now, so the card loses both.
    EXPECT_FALSE(QFileInfo::exists(path("card/DCIM/IMG_1.CR2")));
    EXPECT_FALSE(QFileInfo::exists(path("card/DCIM/IMG_2.JPG")));
}

} // namespace

// A card whose folder and file became unreadable after they were listed (a
// card pulled or failing mid-copy): their copies fail, nothing half-copied is
// left, and the card keeps every file. Root reads everything, so under root
// the test runs itself again without the capabilities that pass over file
// permissions.
TEST_F(CardCopyTest, FilesThatCannotBeReadFailAndTheCardKeepsEverything)
{
    const char* const kChild = "LV_CARD_TEST_WITHOUT_OVERRIDE";
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet(kChild)) {
        const QString setpriv = QStandardPaths::findExecutable("setpriv");
        if (setpriv.isEmpty())
            GTEST_SKIP() << "root passes over permissions and setpriv is not here to drop that";
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kChild, "1");
        child.setProcessEnvironment(environment);
        child.start(setpriv, {"--inh-caps=-dac_override,-dac_read_search",
                              "--bounding-set=-dac_override,-dac_read_search", QCoreApplication::applicationFilePath(),
                              "--gtest_filter=CardCopyTest.FilesThatCannotBeReadFailAndTheCardKeepsEverything"});
        ASSERT_TRUE(child.waitForFinished(120000));
        const QByteArray output = child.readAllStandardOutput() + child.readAllStandardError();
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
        return;
    }
    writeFile(path("card/DCIM/101/IMG_5.JPG"), "five");
    writeFile(path("card/DCIM/IMG_6.JPG"), "six");
    FileCopyList list = jobs();
    list.append({QFileInfo(path("card/DCIM/101/IMG_5.JPG")), path("photos/Trip_5.JPG")});
    list.append({QFileInfo(path("card/DCIM/IMG_6.JPG")), path("photos/Trip_6.JPG")});
    ASSERT_TRUE(QFile::setPermissions(path("card/DCIM/101"), QFileDevice::Permissions()));
    ASSERT_TRUE(QFile::setPermissions(path("card/DCIM/IMG_6.JPG"), QFileDevice::Permissions()));
    QFile probe(path("card/DCIM/IMG_6.JPG"));
    ASSERT_FALSE(probe.open(QIODevice::ReadOnly)) << "the file can still be read";

    batch->deleteOriginals = true;
    batch->deleteOption = 1;
    CardCopy copy;
    copy.run(new IngestCopyThreadWorker(list, QString(), batch, nullptr));
    QFile::setPermissions(path("card/DCIM/101"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile::setPermissions(path("card/DCIM/IMG_6.JPG"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    EXPECT_EQ(copy.fatal, QStringList{"Lumivane could not copy some of your photos. 2 photos Could not be copied"});
    EXPECT_EQ(readFile(path("photos/Trip_1.CR2")), "raw one");
    EXPECT_EQ(readFile(path("photos/Trip_2.JPG")), "jpeg two");
    QStringList written = QDir(path("photos")).entryList(QDir::Files | QDir::Hidden);
    written.sort();
    EXPECT_EQ(written, (QStringList{"Trip_1.CR2", "Trip_2.JPG"}));
    for (const char* name : {"IMG_1.CR2", "IMG_2.JPG", "101/IMG_5.JPG", "IMG_6.JPG"})
        EXPECT_TRUE(QFileInfo::exists(path("card/DCIM/") + name)) << name;
}
