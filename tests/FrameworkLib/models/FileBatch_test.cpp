/*
 * Runs batches and card copy settings against real temporary folders and the stored QSettings,
 * then reads the results back. Photos are written into a source folder, a batch is made from that
 * folder, copied files are recorded, and writeMarkers leaves a marker file there that a later
 * batch consults. The settings tests clear their own group, plant raw values and load them through
 * a fresh object, because stored settings outlive a single test. The tests with markers depend on
 * the order record, write, then construct the next batch.
 */
#include "FileBatch.h"

#include "FileCopySettings.h"
#include "OtherUsersLinks.h"

#include "SettingsWriteBatch.h"
#include "SharedSettings.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>

#include <iostream>


namespace {

// Opening with WriteOnly truncates, so a second call with the same name replaces the file. The
// returned info is made after the close, so the size it reads includes the buffered bytes.
QFileInfo write(const QDir& folder, const QString& name, const QByteArray& bytes)
{
    QFile file(folder.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    file.close();
    return QFileInfo(file.fileName());
}

// A missing marker and an empty one both give an empty list. Skipping empty parts drops the piece
// after the final newline, so a marker with one record counts as one line.
QStringList markerLines(const QDir& folder)
{
    QFile file(folder.filePath(ingestMarkerFileName()));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

} // namespace

TEST(IngestFileRecord, ParsesMarkerLines)
{
    const IngestFileRecord record(QStringLiteral("IMG_0001.JPG\t2048\t2024-01-02T03:04:05"));
    EXPECT_EQ(record.name(), QString("IMG_0001.JPG"));
    EXPECT_EQ(record.size(), 2048);
    EXPECT_EQ(record.modified(), QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)));
    // Two of the three fields are not enough: the line is refused as a whole, and even the 2048
    // that is present reads back as 0.
    const IngestFileRecord shortLine(QStringLiteral("IMG_0001.JPG\t2048"));
    EXPECT_TRUE(shortLine.name().isEmpty());
    EXPECT_EQ(shortLine.size(), 0);
    // Writing a record and parsing it again must give an equal record, since a marker carries
    // records from one batch to the next as text.
    EXPECT_EQ(IngestFileRecord(record.toLine()), record);
    EXPECT_TRUE(ingestMarkerFileName().startsWith(".lumivaneingest."));
}

TEST(FileBatch, ANewBatchCopiesIntoTheSourceFolder)
{
    FileBatch batch;
    EXPECT_EQ(batch.deleteOption, 2);
    EXPECT_TRUE(batch.incremental);
    EXPECT_FALSE(batch.markersEnabled);
    EXPECT_EQ(batch.destinationSettings.baseLocation(), DestinationSettings::DestinationOriginalLocation);
    EXPECT_EQ(batch.destinationFolder().filePath(),
              QStandardPaths::standardLocations(QStandardPaths::PicturesLocation).value(0));
    QTemporaryDir folder;
    const QFileInfo file = write(QDir(folder.path()), "a.jpg", "x");
    // Sources are folders. A plain file handed in as a source yields no files to copy, even though
    // it is a .jpg.
    FileBatch files({file});
    EXPECT_TRUE(files.allSourceFiles().isEmpty());
    FileBatch folders({QFileInfo(folder.path())});
    write(QDir(folder.path()), "notes.txt", "x");
    // The folder holds a.jpg and notes.txt by now; the text file is not counted.
    EXPECT_EQ(folders.allSourceFiles().size(), 1);
}

TEST(FileBatch, AnEmptyStoredTemplateNamesCopiesPhotoAndANumber)
{
    SharedSettings::updateFilePath();
    {
        // Both settings objects end with this block, so the cleared group and the broken value are
        // in place before the batch is made.
        SharedSettings shared;
        shared.remove("Ingest");
        QSettings plain;
        plain.remove("Ingest");
        // Text that is not JSON must not stop the batch from being made; it falls back to
        // DestinationOtherLocation, as checked below.
        plain.setValue("Ingest/DestinationSettings", QByteArray("{ not json"));
    }
    // The factory returns a bare pointer, and the caller has to delete it.
    std::unique_ptr<FileBatch> batch(FileBatch::createRenameBatch(QList<MediaItemPtr>()));
    EXPECT_TRUE(batch->shouldRename);
    EXPECT_TRUE(batch->deleteOriginals);
    // With no stored template the default is the text Photo_ followed by a number of four digits.
    // The ASSERT guards the component lookups below.
    ASSERT_EQ(batch->fileNamingSettings.numComponents(), 2);
    EXPECT_EQ(batch->fileNamingSettings.component(0).value("customText").toString(), QString("Photo_"));
    EXPECT_EQ(batch->fileNamingSettings.component(1).value("digits").toInt(), 4);
    EXPECT_EQ(batch->destinationSettings.baseLocation(), DestinationSettings::DestinationOtherLocation);

    // What is saved comes back.
    batch->fileNamingSettings.setComponent(0, FileNamingSettings::customTextComponent("Trip_"));
    batch->destinationSettings.setDestinationPath(QDir::tempPath());
    // One call stores both the naming template and the destination. The second batch has to be
    // created after it to pick them up.
    batch->saveNamingAndDestination();
    std::unique_ptr<FileBatch> again(FileBatch::createRenameBatch(QList<MediaItemPtr>()));
    EXPECT_EQ(again->fileNamingSettings.component(0).value("customText").toString(), QString("Trip_"));
    EXPECT_EQ(again->destinationSettings.destinationPath(), QDir::tempPath());
}

TEST(FileBatch, MarkersRecordEachCopiedFileOnceInItsOwnFolder)
{
    QTemporaryDir card;
    const QDir root(card.path());
    // Two folders hold a file of the same name, so a record kept by name alone would wrongly cover
    // both.
    ASSERT_TRUE(root.mkpath("100CANON") && root.mkpath("101CANON"));
    const QDir first(root.filePath("100CANON"));
    const QDir second(root.filePath("101CANON"));
    const QFileInfo a = write(first, "IMG_0001.JPG", "aaaa");
    const QFileInfo b = write(second, "IMG_0001.JPG", "bbbbbbbb");

    FileBatch batch({QFileInfo(first.path()), QFileInfo(second.path())});
    // A new batch has markers switched off, so they are enabled before anything is recorded.
    batch.setMarkersEnabled(true);
    EXPECT_FALSE(batch.alreadyCopied(a));
    batch.recordCopied(a);
    // Recording twice, and writing twice further down, must still leave a single line in the
    // marker.
    batch.recordCopied(a);
    EXPECT_TRUE(batch.alreadyCopied(a));
    EXPECT_FALSE(batch.alreadyCopied(b)); // same name, other folder
    batch.writeMarkers();
    batch.writeMarkers();
    EXPECT_EQ(markerLines(first).size(), 1);
    EXPECT_TRUE(markerLines(second).isEmpty());

    // A later batch reads the marker; a file of the same name but another
    // size was not copied before.
    FileBatch later({QFileInfo(first.path())});
    // Markers were not enabled on this batch, yet it knows the file: reading an existing marker
    // does not depend on that switch.
    EXPECT_TRUE(later.alreadyCopied(a));
    write(first, "IMG_0001.JPG", "a different size");
    // The file now has 16 bytes against the 4 in the record. A new QFileInfo is used because the
    // old one may still hold the cached size.
    EXPECT_FALSE(later.alreadyCopied(QFileInfo(first.filePath("IMG_0001.JPG"))));

    // Another computer's marker is not read.
    write(first, ".lumivaneingest.someone-else", "IMG_0002.JPG\t4\t2024-01-02T03:04:05\n");
    const QFileInfo c = write(first, "IMG_0002.JPG", "cccc");
    FileBatch third({QFileInfo(first.path())});
    EXPECT_FALSE(third.alreadyCopied(c));

    batch.removeMarker(first);
    EXPECT_FALSE(QFileInfo::exists(first.filePath(ingestMarkerFileName())));
}

// The marker is read and written only as the user's own file in the source
// folder: a link at its name, another user's file there or another user's
// link on the way to the folder is neither read nor written through, and
// each refusal is given back to be told.
TEST(FileBatch, AMarkerIsNeverReadOrWrittenThroughALinkOrAnotherUsersFile)
{
    // Each value is one way to put something foreign between the batch and its marker: at the
    // marker's own name, or in the path leading to the folder.
    enum Planted { LinkAtTheName, AnotherUsersFile, AnotherUsersLinkOnTheWay };
    struct Case
    {
        const char* name;
        Planted planted;
        bool needsAnotherUser;
    } const cases[] = {
        {"a link at the marker's name", LinkAtTheName, false},
        {"another user's file at the marker's name", AnotherUsersFile, true},
        {"another user's link on the way to the folder", AnotherUsersLinkOnTheWay, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Giving files to another user is not possible everywhere. Such a case is reported and
        // passed over with continue, so the remaining cases still run, which a skip of the whole
        // test would prevent.
        if (c.needsAnotherUser && !OtherUsersLinks::canPlayAnotherUser()) {
            std::cout << "skipped: " << OtherUsersLinks::skipReason() << '\n';
            continue;
        }
        QTemporaryDir top;
        const QDir root(top.path());
        ASSERT_TRUE(root.mkpath("shared") && root.mkpath("private/100CANON"));
        ASSERT_TRUE(OtherUsersLinks::share(root.filePath("shared")));
        QDir folder(root.filePath("private/100CANON"));
        const QFileInfo photo = write(folder, "IMG_0001.JPG", "aaaa");
        // The victim holds a valid record of this very photo. If a planted marker were believed,
        // alreadyCopied would return true, and if it were written through, these bytes would
        // change.
        const QByteArray victimBytes = IngestFileRecord(photo).toLine().toUtf8() + "\n";
        const QFileInfo victim = write(root, "victim", victimBytes);
        const QString marker = folder.filePath(ingestMarkerFileName());
        if (c.planted == LinkAtTheName) {
            ASSERT_TRUE(QFile::link(victim.filePath(), marker));
        } else if (c.planted == AnotherUsersFile) {
            // Here the marker is a separate copy that then changes owner, so the file itself is
            // foreign and no link is involved.
            ASSERT_TRUE(QFile::copy(victim.filePath(), marker) && OtherUsersLinks::giveAway(marker));
        } else {
            ASSERT_TRUE(OtherUsersLinks::plant(root.filePath("shared/card"), root.filePath("private/100CANON")));
            // The batch now reaches the real folder through the planted link. The marker path was
            // computed before this switch and still names the file in the private folder.
            folder = QDir(root.filePath("shared/card"));
        }
        // Built after the switch above, so that the photo's path runs through the same folder as
        // the batch's source.
        const QFileInfo source(folder.filePath("IMG_0001.JPG"));

        FileBatch batch({QFileInfo(folder.path())});
        batch.setMarkersEnabled(true);
        // What a planted file says is not taken for this user's record.
        if (c.planted != AnotherUsersLinkOnTheWay)
            EXPECT_FALSE(batch.alreadyCopied(source));
        batch.recordCopied(source);
        const QStringList refusals = batch.writeMarkers();
        ASSERT_EQ(refusals.size(), 1);
        // A refusal begins with the path that caused it: the link itself when it lies on the way,
        // otherwise the marker.
        EXPECT_TRUE(refusals[0].startsWith(c.planted == AnotherUsersLinkOnTheWay ? root.filePath("shared/card") : marker))
            << refusals[0].toStdString();
        QFile read(victim.filePath());
        ASSERT_TRUE(read.open(QIODevice::ReadOnly));
        EXPECT_EQ(read.readAll(), victimBytes);
        // The marker path is the direct one, so this shows that nothing reached the real folder
        // through the link.
        if (c.planted == AnotherUsersLinkOnTheWay)
            EXPECT_FALSE(QFileInfo::exists(marker));
    }
}

TEST(FileCopySettings, CardCopiesNeverGoIntoTheCardAndKeepTheirOptions)
{
    {
        QSettings plain;
        plain.remove("FileCopySettings");
        // The stored location 0 and its missing folder must not survive loading; the copy ends up
        // with DestinationOtherLocation instead.
        plain.setValue("FileCopySettings/DestinationSettings",
                       QByteArray("{\"baseLocation\":0,\"destinationPath\":\"/no/such/folder\"}"));
    }
    FileCopySettings settings;
    settings.load();
    EXPECT_EQ(settings.destinationSettings.baseLocation(), DestinationSettings::DestinationOtherLocation);
    EXPECT_EQ(settings.fileNamingSettings.numComponents(), 2);
    settings.deleteOriginals = true;
    settings.workspacePreset = QUuid::createUuid();
    settings.save();
    // A second object is loaded so that the values come from storage and not from the members just
    // set.
    FileCopySettings again;
    again.load();
    EXPECT_TRUE(again.deleteOriginals);
    EXPECT_EQ(again.workspacePreset, settings.workspacePreset);
}

// Saved while a quit's batch is open, the card copy's options and metadata
// are held: read back as saved, in the file once the batch ends.
TEST(FileCopySettings, SavedInsideABatchAreHeldAndReadBackUntilItEnds)
{
    // Without this, a value left by an earlier run would break the check inside the batch that the
    // key is absent.
    QSettings().remove("FileCopySettings");
    FileCopySettings saved;
    saved.load();
    saved.ejectDevice = true;
    saved.ingestMetadata.copyright = "(c) Ana";
    saved.ingestMetadata.alterMetadata = true;
    {
        // The batch lasts as long as this object. While it lives, a plain QSettings does not see
        // the saved key, but load() does; the end of the block lets the values through.
        SettingsWriteBatch batch;
        saved.save();
        EXPECT_FALSE(QSettings().contains("FileCopySettings/EjectDevice"));
        FileCopySettings reread;
        reread.load();
        EXPECT_TRUE(reread.ejectDevice);
        EXPECT_EQ(reread.ingestMetadata.copyright, "(c) Ana");
    }
    QSettings plain;
    EXPECT_TRUE(plain.value("FileCopySettings/EjectDevice").toBool());
    EXPECT_EQ(plain.value("FileCopySettings/Copyright").toString(), "(c) Ana");
    EXPECT_TRUE(plain.value("FileCopySettings/AlterMetadata").toBool());
}
