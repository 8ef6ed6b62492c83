// Copying from a card: main and backup copies, DNG candidates, and deleting
// from the card only what was copied.
#include "FileBatch.h"
#include "IngestFileRecord.h"
#include "FileManager.h"
#include "IngestCopyThreadWorker.h"
#include "OtherUsersLinks.h"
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

// A card copied into a folder everyone may write in (sticky, as /tmp is),
// into a subfolder of the day: another user (the stand-in 65534, root only)
// put a link under the subfolder's name, to a private folder. Nothing is
// copied into it, the card keeps every photo and the cause is told.
TEST_F(CardCopyTest, AnotherUsersLinkUnderASubfoldersNameInASharedFolderTakesNoCopy)
{
    if (!OtherUsersLinks::canPlayAnotherUser())
        GTEST_SKIP() << OtherUsersLinks::skipReason();
    ASSERT_TRUE(QDir().mkpath(path("victim/private")));
    ASSERT_TRUE(OtherUsersLinks::share(path("photos")));
    ASSERT_TRUE(OtherUsersLinks::plant(path("photos/2024-05-06"), path("victim/private")));
    batch->deleteOriginals = true;
    batch->deleteOption = 2;
    const FileCopyList list{{QFileInfo(path("card/DCIM/IMG_1.CR2")), path("photos/2024-05-06/IMG_1.CR2")},
                            {QFileInfo(path("card/DCIM/IMG_2.JPG")), path("photos/2024-05-06/IMG_2.JPG")}};
    CardCopy copy;
    copy.run(new IngestCopyThreadWorker(list, QString(), batch, nullptr));
    EXPECT_TRUE(QDir(path("victim/private")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    EXPECT_EQ(copy.fatal, QStringList{"Cannot copy photos from card: " + path("photos/2024-05-06") +
                                      " is a link another user made in a folder others may write in; it is not "
                                      "followed"});
    EXPECT_EQ(readFile(path("card/DCIM/IMG_1.CR2")), "raw one");
    EXPECT_EQ(readFile(path("card/DCIM/IMG_2.JPG")), "jpeg two");
}

// The backup folder goes in a shared folder (sticky, as /tmp is) where
// another user (root only) put a link on the way, to a private folder: no
// backup is made through it, the card keeps every photo and the cause is told.
TEST_F(CardCopyTest, AnotherUsersLinkOnTheWayToTheBackupFolderTakesNoBackup)
{
    if (!OtherUsersLinks::canPlayAnotherUser())
        GTEST_SKIP() << OtherUsersLinks::skipReason();
    ASSERT_TRUE(QDir().mkpath(path("victim/private")) && QDir().mkpath(path("shared")));
    ASSERT_TRUE(OtherUsersLinks::share(path("shared")));
    ASSERT_TRUE(OtherUsersLinks::plant(path("shared/backups"), path("victim/private")));
    batch->deleteOriginals = true;
    batch->deleteOption = 2;
    CardCopy copy;
    copy.run(new IngestCopyThreadWorker(jobs(), path("shared/backups/backup"), batch, nullptr));
    EXPECT_TRUE(QDir(path("victim/private")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    EXPECT_EQ(copy.fatal, QStringList{"Could not make backup directory '" + path("shared/backups/backup") + "': " +
                                      path("shared/backups") +
                                      " is a link another user made in a folder others may write in; it is not "
                                      "followed"});
    EXPECT_EQ(readFile(path("card/DCIM/IMG_1.CR2")), "raw one");
    EXPECT_EQ(readFile(path("card/DCIM/IMG_2.JPG")), "jpeg two");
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

    // One copy fails: the file that was copied still goes, and so does the
    // folder it leaves empty.
    writeFile(path("card/DCIM/IMG_3.JPG"), "three");
    const FileCopyList failing{{QFileInfo(path("card/DCIM/IMG_3.JPG")), path("photos/Trip_3.JPG")},
                               {QFileInfo(path("card/DCIM/gone.JPG")), path("photos/Trip_4.JPG")}};
    batch->deleteOption = 1;
    CardCopy partly;
    partly.run(new IngestCopyThreadWorker(failing, QString(), batch, nullptr));
    EXPECT_EQ(partly.fatal, QStringList{"Lumivane could not copy some of your photos. 1 photos Could not be copied"});
    EXPECT_FALSE(QFileInfo::exists(path("card/DCIM/IMG_3.JPG")));
    EXPECT_FALSE(QFileInfo::exists(path("card/DCIM")));
    EXPECT_EQ(readFile(path("photos/Trip_3.JPG")), "three");
}

// However the copy was planned, a file another user owns is copied and
// stays where it was, in either way of deleting, and the user is told why.
TEST_F(CardCopyTest, AnotherUsersOriginalIsCopiedButNotDeleted)
{
    if (!OtherUsersLinks::canPlayAnotherUser())
        GTEST_SKIP() << OtherUsersLinks::skipReason();
    for (int option : {1, 2}) {
        SCOPED_TRACE(option);
        writeFile(path("card/DCIM/IMG_1.CR2"), "raw one");
        writeFile(path("card/DCIM/IMG_2.JPG"), "jpeg two");
        ASSERT_TRUE(OtherUsersLinks::giveAway(path("card/DCIM/IMG_2.JPG")));
        QFile::remove(path("photos/Trip_1.CR2"));
        QFile::remove(path("photos/Trip_2.JPG"));
        batch->deleteOriginals = true;
        batch->deleteOption = option;
        CardCopy copy;
        copy.run(new IngestCopyThreadWorker(jobs(), QString(), batch, nullptr));
        EXPECT_EQ(readFile(path("photos/Trip_2.JPG")), "jpeg two");
        EXPECT_FALSE(QFileInfo::exists(path("card/DCIM/IMG_1.CR2")));
        EXPECT_EQ(readFile(path("card/DCIM/IMG_2.JPG")), "jpeg two");
        EXPECT_EQ(copy.fatal, QStringList{"1 photos were not deleted after copying. " + path("card/DCIM/IMG_2.JPG") +
                                          " belongs to another user (nobody): only your own files are deleted."});
    }
}

TEST_F(CardCopyTest, AStoppedRunRemovesOnlyTheFilesItCopied)
{
    // The destination's folder cannot be made (a file stands in its place):
    // the loop stops before the second file. The first file's copy is made
    // and matches, so it goes; the second stays with both options.
    writeFile(path("blocked"), "a file");
    const FileCopyList list{{QFileInfo(path("card/DCIM/IMG_1.CR2")), path("photos/Trip_1.CR2")},
                            {QFileInfo(path("card/DCIM/IMG_2.JPG")), path("blocked/Trip_2.JPG")}};
    const QString stopped = "Cannot create folder for copying photos from card.";
    const QString left = "1 photos were left on your card because no copy with the same content was found.";
    const struct
    {
        int option;
        QStringList fatal;
    } cases[] = {{1, {stopped, left}}, {2, {stopped}}};
    for (const auto& c : cases) {
        writeFile(path("card/DCIM/IMG_1.CR2"), "raw one");
        batch->deleteOriginals = true;
        batch->deleteOption = c.option;
        CardCopy copy;
        copy.run(new IngestCopyThreadWorker(list, QString(), batch, nullptr));
        EXPECT_EQ(copy.fatal, c.fatal) << c.option;
        EXPECT_EQ(readFile(path("photos/Trip_1.CR2")), "raw one");
        EXPECT_FALSE(QFileInfo::exists(path("card/DCIM/IMG_1.CR2"))) << c.option;
        EXPECT_EQ(readFile(path("card/DCIM/IMG_2.JPG")), "jpeg two") << c.option;
        QFile::remove(path("photos/Trip_1.CR2"));
    }
}

TEST_F(CardCopyTest, ACancelledRunLeavesTheCardAsItIs)
{
    // An earlier run copied IMG_1 and its copy still matches; a cancelled run
    // leaves it on the card all the same and does not ask for an eject.
    writeFile(path("photos/Trip_1.CR2"), "raw one");
    QFile marker(path("card/DCIM/") + ingestMarkerFileName());
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly | QIODevice::Text));
    marker.write(IngestFileRecord(QFileInfo(path("card/DCIM/IMG_1.CR2"))).toLine().toUtf8() + "\n");
    marker.close();
    batch->deleteOriginals = true;
    batch->deleteOption = 2;
    batch->ejectDevice = true;
    batch->devicePaths = QStringList{path("card")};
    auto* worker = new IngestCopyThreadWorker(jobs(), QString(), batch, nullptr);
    bool ejectAsked = false;
    QObject::connect(worker, &FileOp::ejectPossibleDevices, [&ejectAsked] { ejectAsked = true; });
    worker->cancel();
    CardCopy copy;
    copy.run(worker);
    EXPECT_EQ(readFile(path("card/DCIM/IMG_1.CR2")), "raw one");
    EXPECT_EQ(readFile(path("card/DCIM/IMG_2.JPG")), "jpeg two");
    EXPECT_FALSE(ejectAsked);
    EXPECT_EQ(copy.progress.last(), 1.0);
}

TEST_F(CardCopyTest, WithoutTheBackupAskedForTheOriginalsStay)
{
    CardCopy first;
    first.run(new IngestCopyThreadWorker(jobs(), QString(), batch, nullptr));
    ASSERT_EQ(readFile(path("photos/Trip_1.CR2")), "raw one");
    // The copies are there and match, but the backup cannot be made.
    QDir().mkpath(path("backup"));
    batch->deleteOriginals = true;
    batch->deleteOption = 1;
    CardCopy second;
    second.run(new IngestCopyThreadWorker(jobs(), path("backup"), batch, nullptr));
    EXPECT_EQ(second.fatal, QStringList{"Could not make backup directory '" + path("backup") + "'"});
    EXPECT_EQ(readFile(path("card/DCIM/IMG_1.CR2")), "raw one");
    EXPECT_EQ(readFile(path("card/DCIM/IMG_2.JPG")), "jpeg two");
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

// Root reads and writes everything, so under root a test that needs a file
// it cannot read runs itself again in a child without the capabilities that
// pass over file permissions.
const char* const kChildWithoutOverride = "LV_CARD_TEST_WITHOUT_OVERRIDE";

bool mustRunInChild()
{
    return ::geteuid() == 0 && !qEnvironmentVariableIsSet(kChildWithoutOverride);
}

QString setprivProgram()
{
    return QStandardPaths::findExecutable("setpriv");
}

void runInChild(const char* testName)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kChildWithoutOverride, "1");
    child.setProcessEnvironment(environment);
    child.start(setprivProgram(),
                {"--inh-caps=-dac_override,-dac_read_search", "--bounding-set=-dac_override,-dac_read_search",
                 QCoreApplication::applicationFilePath(), QStringLiteral("--gtest_filter=CardCopyTest.%1").arg(testName)});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QByteArray output = child.readAllStandardOutput() + child.readAllStandardError();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

} // namespace

// A card whose folder and file became unreadable after they were listed (a
// card pulled or failing mid-copy): their copies fail and nothing
// half-copied is left. Emptying the card's folders then removes every file
// whose copy matches it and the folders left empty, while the files whose
// copy failed stay, as does a file the run did not copy at all.
TEST_F(CardCopyTest, FilesThatCannotBeReadStayOnTheCardAndTheRestGoes)
{
    if (mustRunInChild()) {
        if (setprivProgram().isEmpty())
            GTEST_SKIP() << "root passes over permissions and setpriv is not here to drop that";
        return runInChild("FilesThatCannotBeReadStayOnTheCardAndTheRestGoes");
    }
    writeFile(path("card/DCIM/101/IMG_5.JPG"), "five");
    writeFile(path("card/DCIM/IMG_6.JPG"), "six");
    writeFile(path("card/DCIM/102/IMG_7.JPG"), "seven");
    writeFile(path("card/DCIM/IMG_8.JPG"), "eight, not chosen");
    FileCopyList list = jobs();
    list.append({QFileInfo(path("card/DCIM/101/IMG_5.JPG")), path("photos/Trip_5.JPG")});
    list.append({QFileInfo(path("card/DCIM/IMG_6.JPG")), path("photos/Trip_6.JPG")});
    list.append({QFileInfo(path("card/DCIM/102/IMG_7.JPG")), path("photos/Trip_7.JPG")});
    ASSERT_TRUE(QFile::setPermissions(path("card/DCIM/101"), QFileDevice::Permissions()));
    ASSERT_TRUE(QFile::setPermissions(path("card/DCIM/IMG_6.JPG"), QFileDevice::Permissions()));
    QFile probe(path("card/DCIM/IMG_6.JPG"));
    ASSERT_FALSE(probe.open(QIODevice::ReadOnly)) << "the file can still be read";

    batch->sources = {QFileInfo(path("card/DCIM")), QFileInfo(path("card/DCIM/102"))};
    batch->deleteOriginals = true;
    batch->deleteOption = 1;
    CardCopy copy;
    copy.run(new IngestCopyThreadWorker(list, QString(), batch, nullptr));
    QFile::setPermissions(path("card/DCIM/101"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile::setPermissions(path("card/DCIM/IMG_6.JPG"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    EXPECT_EQ(copy.fatal, (QStringList{"Lumivane could not copy some of your photos. 2 photos Could not be copied",
                                       "1 photos were left on your card because no copy with the same content was "
                                       "found."}));
    EXPECT_EQ(readFile(path("photos/Trip_1.CR2")), "raw one");
    EXPECT_EQ(readFile(path("photos/Trip_2.JPG")), "jpeg two");
    EXPECT_EQ(readFile(path("photos/Trip_7.JPG")), "seven");
    QStringList written = QDir(path("photos")).entryList(QDir::Files | QDir::Hidden);
    written.sort();
    EXPECT_EQ(written, (QStringList{"Trip_1.CR2", "Trip_2.JPG", "Trip_7.JPG"}));
    for (const char* name : {"IMG_1.CR2", "IMG_2.JPG", "102/IMG_7.JPG", "102"})
        EXPECT_FALSE(QFileInfo::exists(path("card/DCIM/") + name)) << name;
    for (const char* name : {"101/IMG_5.JPG", "IMG_6.JPG", "IMG_8.JPG"})
        EXPECT_TRUE(QFileInfo::exists(path("card/DCIM/") + name)) << name;
}

// Deleting what the card's records show as copied: a file whose copy fails
// now but which an earlier run copied to the same place goes only when that
// copy still holds its bytes; one whose earlier copy differs or is gone stays
// and is reported.
TEST_F(CardCopyTest, FilesCopiedInAnEarlierRunGoOnlyWhenTheirCopyMatches)
{
    if (mustRunInChild()) {
        if (setprivProgram().isEmpty())
            GTEST_SKIP() << "root passes over permissions and setpriv is not here to drop that";
        return runInChild("FilesCopiedInAnEarlierRunGoOnlyWhenTheirCopyMatches");
    }
    writeFile(path("card/DCIM/IMG_3.JPG"), "three");
    writeFile(path("card/DCIM/IMG_4.JPG"), "four");
    // The earlier run's copies, in a folder this run cannot write into.
    writeFile(path("photos/old/Trip_1.CR2"), "raw one");
    writeFile(path("photos/old/Trip_2.JPG"), "jpeg tw0");
    QFile marker(path("card/DCIM/") + ingestMarkerFileName());
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly | QIODevice::Text));
    for (const char* name : {"IMG_1.CR2", "IMG_2.JPG", "IMG_4.JPG"})
        marker.write(IngestFileRecord(QFileInfo(path("card/DCIM/") + name)).toLine().toUtf8() + "\n");
    marker.close();
    ASSERT_TRUE(QFile::setPermissions(path("photos/old"), QFileDevice::ReadOwner | QFileDevice::ExeOwner));

    const FileCopyList list{{QFileInfo(path("card/DCIM/IMG_3.JPG")), path("photos/Trip_3.JPG")},
                            {QFileInfo(path("card/DCIM/IMG_1.CR2")), path("photos/old/Trip_1.CR2")},
                            {QFileInfo(path("card/DCIM/IMG_2.JPG")), path("photos/old/Trip_2.JPG")},
                            {QFileInfo(path("card/DCIM/IMG_4.JPG")), path("photos/old/Trip_4.JPG")}};
    batch->deleteOriginals = true;
    batch->deleteOption = 2;
    CardCopy copy;
    copy.run(new IngestCopyThreadWorker(list, QString(), batch, nullptr));
    QFile::setPermissions(path("photos/old"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    EXPECT_EQ(copy.fatal, (QStringList{"Lumivane could not copy some of your photos. 3 photos Could not be copied",
                                       "2 photos were left on your card because no copy with the same content was "
                                       "found."}));
    EXPECT_EQ(readFile(path("photos/Trip_3.JPG")), "three");
    EXPECT_FALSE(QFileInfo::exists(path("card/DCIM/IMG_3.JPG")));
    EXPECT_FALSE(QFileInfo::exists(path("card/DCIM/IMG_1.CR2")));
    EXPECT_EQ(readFile(path("card/DCIM/IMG_2.JPG")), "jpeg two");
    EXPECT_EQ(readFile(path("card/DCIM/IMG_4.JPG")), "four");
}
