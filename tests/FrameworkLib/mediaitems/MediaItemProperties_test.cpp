/*
 * Exercises reading and writing item values by property id, next to the typed setters that reach
 * the same values. A write returns the value it replaced, and an invalid QVariant when the id is
 * refused, so many checks test the old value and the new one in a single step. File name, folder,
 * type and validities live in a file record that copies share until one of them writes, while the
 * master record stays shared between an item and its copies. The later tests cover what belongs to
 * the edit: texts, virtual paths, history, cached attributes and the deleted mark, and how these
 * are copied or reset.
 */
#include "DoubleVector2.h"
#include "FileNameString.h"
#include "FolderString.h"
#include "ImageMediaItem.h"
#include "MediaItemPropertyID.h"
#include "StatefulDoubleVector2.h"

#include <gtest/gtest.h>

namespace {

// Gives each test a fresh master with the file /p/a.raf, 600 x 400 pixels, no keywords and no
// edits. Many expected previous values below, such as a.raf and /p/, come from here.
std::shared_ptr<ImageMediaItem> image()
{
    auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 1, 6, QSize(600, 400));
    item->setMasterId(item->id());
    item->setMediaFile(MediaFile(FilePathString(QStringLiteral("/p/"), QStringLiteral("a.raf"))));
    return item;
}

TEST(MediaItemProperties, ValuesAreReadAndWrittenById)
{
    auto item = image();
    // The previous value comes back; the new one is read.
    EXPECT_EQ(item->setProperty(MPR_ISO, 400).toInt(), 0);
    EXPECT_EQ(item->property(MPR_ISO).toInt(), 400);
    EXPECT_EQ(item->setProperty(MPR_FileName, QStringLiteral("test1.dng")).toString(), QStringLiteral("a.raf"));
    // The extension has no value of its own: it follows the name just written and keeps its dot.
    EXPECT_EQ(item->property(MPR_FileExtension).toString(), QStringLiteral(".dng"));
    EXPECT_EQ(item->fileName(), QStringLiteral("test1.dng"));
    item->setProperty(MPR_Path, QStringLiteral("/q"));
    // A folder written without a closing slash gets one, so the name can be appended directly.
    EXPECT_EQ(item->mediaFile().path().toString(), QStringLiteral("/q/test1.dng"));
    EXPECT_EQ(item->folder(), QStringLiteral("/q/"));
    // No edited capture time: the capture time answers.
    const QDateTime captured(QDate(2025, 5, 1), QTime(12, 0), Qt::UTC);
    item->setProperty(MPR_CaptureTime, captured);
    EXPECT_EQ(item->property(MPR_EditedCaptureTime).toDateTime(), captured);
    StatefulDoubleVector2 white;
    white.x = 0.3127;
    white.y = 0.329;
    white.state = 1;
    item->setProperty(MPR_WhitePoint, white.toVariant());
    // Written with a state, the white point can still be read as a plain vector of x and y.
    EXPECT_DOUBLE_EQ(item->property(MPR_WhitePoint).value<DoubleVector2>().y, 0.329);
    EXPECT_TRUE(item->property(MPR_Keywords).value<KeywordPaths>().isEmpty());
    item->setProperty(MPR_FileSize, QStringLiteral("not a number"));
    // Text that holds no number is stored as 0 and does not keep the earlier size.
    EXPECT_EQ(item->property(MPR_FileSize).toLongLong(), 0);
    // The same size again keeps the crop; another size drops it.
    item->setCroppedSize(QSize(300, 200));
    item->setProperty(MPR_UncroppedSize, QSize(600, 400));
    EXPECT_EQ(item->property(MPR_Dimensions).toSize(), QSize(300, 200));
    item->setProperty(MPR_UncroppedSize, QSize(800, 600));
    EXPECT_EQ(item->property(MPR_Dimensions).toSize(), QSize(800, 600));
}

TEST(MediaItemProperties, ReadOnlyAndUnknownIdsChangeNothing)
{
    auto item = image();
    // File validity 5 with the sidecar validity still 0 gives an overall code of 1. The loop tries
    // to write 3, so the check after it would show a write that got through.
    item->setMediaFileValidity(5);
    for (int id : { int(MPR_OverallValidity), int(MPR_Dimensions), int(MPR_FileExtension), 0x6578696B, 0x65786995 }) {
        const QVariant before = item->property(id);
        // An invalid result tells the caller that nothing was written; a successful write returns
        // the replaced value, even when that is 0 or empty.
        EXPECT_FALSE(item->setProperty(id, 3).isValid()) << std::hex << id;
        EXPECT_EQ(item->property(id), before);
    }
    EXPECT_EQ(item->property(MPR_OverallValidity).toInt(), 1);
    EXPECT_FALSE(item->property(0x6578696B).isValid());
    ImageMediaItem empty(QUuid(), 1, 1, QSize(1, 1));
    // An item with a null id answers 0x8000, whatever validities its record holds by default.
    EXPECT_EQ(empty.property(MPR_OverallValidity).toInt(), 0x8000);
}

TEST(MediaItemProperties, ValiditiesAreTheMediaFileRecords)
{
    // A record handed over whole brings its validities with it.
    struct Case { int file; int sidecar; int overall; };
    // The overall code adds 1 for file validity 5 and nothing for 0 or 8191, then 2 for a sidecar
    // validity other than 0. So 5 and 1 give 3, while 8191 and 2 give 2.
    for (const Case& c : { Case { 5, 1, 3 }, Case { 0, 0, 0 }, Case { 8191, 2, 2 }, Case { 0, 4, 2 } }) {
        auto item = image();
        MediaFile file(FilePathString(QStringLiteral("/m/"), QStringLiteral("a.jpg")));
        file.setValidity(c.file);
        file.setSidecarValidity(c.sidecar);
        item->setMediaFile(file);
        EXPECT_EQ(item->property(MPR_FileValidity).toInt(), c.file);
        EXPECT_EQ(item->property(MPR_SidecarValidity).toInt(), c.sidecar);
        EXPECT_EQ(item->property(MPR_OverallValidity).toInt(), c.overall) << c.file << "/" << c.sidecar;
    }
}

// Values out of range are moved to the nearest limit, not refused: ratings stay within 0 to 5 and
// pick flags within 0 to 2.
TEST(MediaItemProperties, RatingsAndFlagsFromOutsideStayInRange)
{
    auto item = image();
    struct Case { int id; int written; int read; };
    // The order counts: the last write leaves the pick flag at 2, which the searchable values are
    // checked for at the end.
    for (const Case& c : { Case { MPR_StarRating, -1, 0 }, Case { MPR_StarRating, 9, 5 }, Case { MPR_StarRating, 3, 3 },
                           Case { MPR_PickFlag, -1, 0 }, Case { MPR_PickFlag, 7, 2 } }) {
        item->setProperty(c.id, c.written);
        const QVariant read = item->property(c.id);
        // Unsigned, as ratings and flags are.
        EXPECT_EQ(read.userType(), int(QMetaType::UInt)) << c.written;
        EXPECT_EQ(read.toInt(), c.read) << c.written;
    }
    // The value a write replaces comes back unsigned.
    for (const int id : { int(MPR_StarRating), int(MPR_PickFlag) }) {
        const int before = item->property(id).toInt();
        const QVariant previous = item->setProperty(id, 1);
        EXPECT_EQ(previous.userType(), int(QMetaType::UInt)) << id;
        EXPECT_EQ(previous.toUInt(), uint(before)) << id;
        // Puts the earlier value back, so the checks after the loop still see what the cases above
        // left behind.
        item->setProperty(id, before);
    }
    const auto values = item->searchableProperties();
    EXPECT_EQ(values.value(MPR_PickFlag).toUInt(), 2u);
    EXPECT_EQ(values.value(MPR_PickFlag).userType(), int(QMetaType::UInt));
    // The item is its own master, so it is listed as no virtual copy.
    EXPECT_FALSE(values.value(MPR_IsVirtualCopy).toBool());
    // The camera make was never set, but its id is still present in the map.
    EXPECT_TRUE(values.contains(MPR_CameraMake));
}

// A name is written whether it comes as a file name or as its text; the
// previous name comes back and the folder stays.
TEST(MediaItemProperties, AFileNameIsWrittenAsAValueOrAsText)
{
    auto item = image();
    const QVariant named = QVariant::fromValue(FileNameString(QStringLiteral("b.jpg")));
    EXPECT_EQ(item->setProperty(MPR_FileName, named).toString(), QStringLiteral("a.raf"));
    EXPECT_EQ(item->filePath(), QStringLiteral("/p/b.jpg"));
    // For a master, the virtual file name is the name of the file itself.
    EXPECT_EQ(item->virtualFileName().fileNameString(), FileNameString(QStringLiteral("b.jpg")));
    EXPECT_EQ(item->setFileName(QStringLiteral("c.jpg")).toString(), QStringLiteral("b.jpg"));
    EXPECT_EQ(item->mediaFile().path().fileNameString(), FileNameString(QStringLiteral("c.jpg")));
}

TEST(MediaItemProperties, FileFieldsChangeThisItemsRecordOnly)
{
    auto item = image();
    // The copy starts out on the same file record. It is checked further down to show that the
    // writes in between gave this item a record of its own.
    auto other = std::make_shared<ImageMediaItem>(*item);
    item->setProperty(MPR_FilePath, QVariant::fromValue(FilePathString(QStringLiteral("/s/photo.tar.gz"))));
    // Only the part from the last dot counts, so photo.tar.gz gives .gz and not .tar.gz.
    EXPECT_EQ(item->property(MPR_FileExtension).toString(), QStringLiteral(".gz"));
    EXPECT_EQ(item->fileName(), QStringLiteral("photo.tar.gz"));
    // The folder is replaced and the name kept; the previous folder comes back.
    EXPECT_EQ(item->setProperty(MPR_Path, QStringLiteral("/t")).toString(), QStringLiteral("/s/"));
    EXPECT_EQ(item->filePath(), QStringLiteral("/t/photo.tar.gz"));
    // The record was shared with the copy until written.
    EXPECT_EQ(other->mediaFile().path().toString(), QStringLiteral("/p/a.raf"));
    // A path's text is a path; a value that holds none empties folder and name.
    item->setProperty(MPR_FilePath, QStringLiteral("/q/r.jpg"));
    EXPECT_EQ(item->filePath(), QStringLiteral("/q/r.jpg"));
    // A QSize cannot be read as a path. The write still goes through and returns the old path,
    // unlike a write to a read-only id, which changes nothing.
    EXPECT_EQ(item->setProperty(MPR_FilePath, QSize(1, 2)).value<FilePathString>().toString(), QStringLiteral("/q/r.jpg"));
    EXPECT_TRUE(item->mediaFile().path().toString().isEmpty());
    EXPECT_TRUE(item->fileName().isEmpty());

    MediaFile file(FilePathString(QStringLiteral("/u/"), QStringLiteral("b.jpg")));
    // The same holds for the bare record: setting the folder on one leaves the other, made from it
    // before, at /u/.
    MediaFile shared = file;
    EXPECT_EQ(file.setFolder(QStringLiteral("/v/w")), QStringLiteral("/u/"));
    EXPECT_EQ(file.path().toString(), QStringLiteral("/v/w/b.jpg"));
    EXPECT_EQ(shared.path().toString(), QStringLiteral("/u/b.jpg"));

    struct Case { QVariant value; QString folder; };
    // Text, bytes and folder values all end with exactly one slash. Empty text, an invalid value
    // and a type that holds no folder give an empty string, not a lone slash, which would mean the
    // root folder.
    for (const Case& c : { Case { QStringLiteral("/a/b"), QStringLiteral("/a/b/") }, Case { QStringLiteral("/a/"), QStringLiteral("/a/") },
                           Case { QString(), QString() }, Case { QVariant(), QString() },
                           Case { QVariant::fromValue(QSize(1, 2)), QString() }, Case { QByteArray("/c"), QStringLiteral("/c/") },
                           Case { QVariant::fromValue(FolderString(QStringLiteral("/d/e"))), QStringLiteral("/d/e/") } })
        EXPECT_EQ(toFolderString(c.value), c.folder) << c.value.typeName();
}

TEST(MediaItemProperties, TheMasterRecordIsSharedByTheCopiesOfAnItem)
{
    auto item = image();
    EXPECT_TRUE(item->isMaster());
    EXPECT_EQ(item->masterId(), item->id());
    auto copy = std::make_shared<ImageMediaItem>(*item);
    // The copy took over the master id along with everything else, so a new id of its own is
    // enough to turn it into a virtual copy.
    copy->setId(QUuid::createUuid());
    EXPECT_TRUE(copy->isVirtualCopy());
    EXPECT_EQ(copy->masterId(), item->id());
    EXPECT_FALSE(item->inCOLORSPACE_CAMERA());
    // The mark is kept in the master record, so setting it through the copy shows on the original
    // too.
    copy->setInCOLORSPACE_CAMERA();
    EXPECT_TRUE(item->inCOLORSPACE_CAMERA());
    // Another master id is another record; the same one keeps it.
    copy->setMasterId(item->id());
    EXPECT_EQ(copy->master(), item->master());
    copy->setMasterId(QUuid::createUuid());
    EXPECT_NE(copy->master(), item->master());
    // The new master's record starts without the mark; it is not carried over from the old one.
    EXPECT_FALSE(copy->inCOLORSPACE_CAMERA());
}

// The edit's texts belong to every kind of item, not only to images.
TEST(MediaItemProperties, EveryItemAnswersTheEditsTexts)
{
    // The plain base class is used on purpose, to show that these ids need no image item.
    MediaItem item(QUuid::createUuid());
    const int ids[] = { MPR_Name, MPR_Title, MPR_Description, MPR_CopyrightString, MPR_ContactName,
                        MPR_ContactAddress, MPR_ContactEMail };
    for (int id : ids) {
        const QString text = QStringLiteral("text %1").arg(id);
        EXPECT_EQ(item.setProperty(id, text).toString(), QString()) << id;
        EXPECT_EQ(item.property(id).toString(), text) << id;
        EXPECT_EQ(item.searchableProperties().value(id).toString(), text) << id;
        // Leaves a text behind in this field. If a later id shared the field, its first write
        // would return that text and not the empty one expected above.
        EXPECT_EQ(item.setProperty(id, QStringLiteral("again")).toString(), text) << id;
    }
    // The texts are part of the edit, so a reset empties every one of them.
    item.resetEdits();
    for (int id : ids)
        EXPECT_TRUE(item.property(id).toString().isEmpty()) << id;
}

// The typed setters hand back what they replace; the template reads a
// property as its type.
TEST(MediaItemProperties, SettersReturnWhatTheyReplace)
{
    auto item = image();
    // The prefix decides the kind: kywd paths are keywords and coll paths are collections, both
    // held in the one set of virtual paths.
    const VirtualPath lion(QStringLiteral("kywd:||animals|lion"));
    const VirtualPath best(QStringLiteral("coll:||public|best"));
    VirtualPaths paths;
    paths.insert(lion);
    EXPECT_TRUE(item->setVirtualPaths(paths).isEmpty());
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's arguments.
    EXPECT_EQ((item->property<MPR_VirtualPaths, VirtualPaths>()), paths);
    EXPECT_EQ(item->virtualPathsProperty().value<VirtualPaths>(), paths);
    // The lion was set as a virtual path, yet it comes back here as the keyword being replaced.
    // Setting keywords or collections swaps only the paths of that kind.
    EXPECT_EQ(item->setKeywords(KeywordPaths()), (KeywordPaths { lion }));
    EXPECT_TRUE(item->setCollections(CollectionPaths { best }).isEmpty());
    EXPECT_EQ(item->setCollections(CollectionPaths()), (CollectionPaths { best }));
    // With both kinds emptied, nothing is left in the common set.
    EXPECT_TRUE(item->virtualPaths().isEmpty());

    EXPECT_EQ(item->setFileName(QStringLiteral("b.jpg")).toString(), QStringLiteral("a.raf"));
    EXPECT_EQ(item->setFolder(QStringLiteral("/q/")).toString(), QStringLiteral("/p/"));
    const FilePathString moved(QStringLiteral("/r/"), QStringLiteral("c.jpg"));
    // Folder and name come back together, as the two setters above left them.
    EXPECT_EQ(item->setFilePath(moved).value<FilePathString>(),
              FilePathString(QStringLiteral("/q/"), QStringLiteral("b.jpg")));
    EXPECT_EQ(item->mediaFile().path(), moved);
    EXPECT_EQ(item->fileName(), QStringLiteral("c.jpg"));
    EXPECT_EQ((item->property<MPR_ISO, int>()), 0);

    const MediaParamsHistory first(MediaParams(), QStringLiteral("First"));
    item->setHistory(first);
    // The replaced history is returned whole, and its description shows which one it was.
    EXPECT_EQ(item->setHistory(MediaParamsHistory()).description(), QStringLiteral("First"));
}

// An item of no image kind keeps no edits: it reads an empty history and
// refuses a new one.
TEST(MediaItemProperties, AnItemThatIsNoImageReadsAnEmptyHistory)
{
    for (const MediaItemPtr& item : { MediaItem::nullItem(), std::make_shared<MediaItem>(QUuid::createUuid()) }) {
        const QVariant history = item->property(MPR_EditHistory);
        // The type is asserted first because reading a history from an invalid or foreign value
        // gives a default one, and the checks below would then pass by accident.
        ASSERT_TRUE(history.isValid());
        ASSERT_EQ(history.userType(), qMetaTypeId<MediaParamsHistory>());
        EXPECT_EQ(history.value<MediaParamsHistory>().stepCount(), MediaParamsHistory().stepCount());
        EXPECT_TRUE(history.value<MediaParamsHistory>().description().isEmpty());
        EXPECT_FALSE(item->setProperty(MPR_EditHistory, QVariant::fromValue(MediaParamsHistory(MediaParams(), QStringLiteral("First")))).isValid());
    }
}

// Catalog values without a field of their own travel with the edit and go
// with a reset.
TEST(MediaItemProperties, CachedAttributesTravelWithTheEdit)
{
    const auto source = image();
    EXPECT_TRUE(source->cachedAttributes().isEmpty());
    // Any id counted up from this base serves as a value that has no field of its own.
    source->setCachedAttribute(MPR_DatabaseAttributesBase + 22, 7);
    const auto target = image();
    target->copyFileAndEditData(*source);
    EXPECT_EQ(target->cachedAttributes().value(MPR_DatabaseAttributesBase + 22).toInt(), 7);
    // Virtual and deep copies carry the attributes as well, so each way of duplicating an item is
    // covered before the reset clears them on the source.
    EXPECT_EQ(source->createVirtualCopy()->cachedAttributes(), source->cachedAttributes());
    EXPECT_EQ(source->deepCopy()->cachedAttributes(), source->cachedAttributes());
    source->resetEdits();
    EXPECT_TRUE(source->cachedAttributes().isEmpty());
}

// Taking another item's file and edit takes its trash mark with it.
TEST(MediaItemProperties, TakingAnEditTakesItsDeletedMark)
{
    const auto source = image();
    source->setDeleted(true);
    source->setProperty(MPR_Title, QStringLiteral("Lion"));
    const auto target = image();
    target->copyFileAndEditData(*source);
    EXPECT_TRUE(target->isDeleted());
    EXPECT_EQ(target->property(MPR_Title).toString(), QStringLiteral("Lion"));
    // The mark is taken over as it stands, not merged: a source without it clears the one the
    // target received before.
    source->setDeleted(false);
    target->copyFileAndEditData(*source);
    EXPECT_FALSE(target->isDeleted());
}

} // namespace
