// Identity, virtual copies, private copies and validity texts of items.
#include "ImageMediaItem.h"
#include "MediaItemPropertyID.h"
#include "AppEnvironment.h"
#include "FileTypes.h"
#include "FourCharCode.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

std::shared_ptr<ImageMediaItem> image(const QString& name = QStringLiteral("test1.jpg"))
{
    auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(600, 400));
    MediaFile file(FilePathString(QStringLiteral("/users/test/pictures1/"), name));
    file.setValidity(MediaFile::kValidityUnchecked);
    item->setMediaFile(file);
    return item;
}

TEST(MediaItem, CopiesShareTheMasterAndFileAndOrderAfterTheirSource)
{
    const auto master = image();
    EXPECT_TRUE(master->isMaster());
    EXPECT_FALSE(master->isVirtualCopy());
    const MediaItemPtr copy = master->createVirtualCopy();
    const MediaItemPtr copyOfCopy = copy->createVirtualCopy();
    for (const MediaItemPtr& item : { copy, copyOfCopy }) {
        EXPECT_FALSE(item->isMaster());
        EXPECT_TRUE(item->isVirtualCopy());
        EXPECT_EQ(item->masterId(), master->id());
        EXPECT_NE(item->id(), master->id());
        EXPECT_EQ(item->mediaFile().path(), master->mediaFile().path());
        EXPECT_EQ(item->master(), master->master());
    }
    EXPECT_NE(copy->id(), copyOfCopy->id());
    EXPECT_LT(master->virtualFileId(), copy->virtualFileId());
    EXPECT_LT(copy->virtualFileId(), copyOfCopy->virtualFileId());
    // Named after the master's count of copies, with the current edit as
    // the one step of a history of their own.
    EXPECT_EQ(copy->property(MPR_Name).toString(), QStringLiteral("Copy 1"));
    EXPECT_EQ(copyOfCopy->property(MPR_Name).toString(), QStringLiteral("Copy 2"));
    EXPECT_EQ(master->master()->copyCounter(), 2);
    const auto history = copy->property(MPR_EditHistory).value<MediaParamsHistory>();
    EXPECT_TRUE(history.description().startsWith(QStringLiteral("Create Virtual Copy ("))) << history.description().toStdString();
    EXPECT_EQ(master->createVirtualCopy(QStringLiteral("Print"))->property(MPR_Name).toString(), QStringLiteral("Print"));

    // A hundred in a row from one source, made within milliseconds of each
    // other, and a hundred each from the one before: all apart, all after
    // their source.
    QSet<QString> ids;
    MediaItemPtr previous = master;
    for (int i = 0; i < 100; ++i) {
        const MediaItemPtr sibling = master->virtualCopy(VirtualFileId());
        EXPECT_LT(master->virtualFileId(), sibling->virtualFileId());
        ids.insert(sibling->virtualFileId().toString());
        const MediaItemPtr child = previous->virtualCopy(VirtualFileId());
        EXPECT_LT(previous->virtualFileId(), child->virtualFileId()) << i;
        previous = child;
    }
    EXPECT_EQ(ids.size(), 100);
    // A given id is taken as it stands.
    const VirtualFileId given(42, VirtualFileId());
    EXPECT_EQ(master->virtualCopy(given)->virtualFileId(), given);
    // Counter and all: the copies it gives next go on from where it stood.
    VirtualFileId counted(43, VirtualFileId());
    counted.nextChildOffset = 5;
    EXPECT_EQ(master->virtualCopy(counted)->virtualFileId().nextChildOffset, 5);
    // A drawn id counts its own copies from 0.
    EXPECT_EQ(master->virtualCopy(VirtualFileId())->virtualFileId().nextChildOffset, 0);
}

TEST(MediaItem, CopiesTakeTheEditsOfTheirSource)
{
    const auto master = image();
    VirtualPaths paths;
    paths.insert(VirtualPath(QStringLiteral("kywd:||animals|lion")));
    paths.insert(VirtualPath(QStringLiteral("coll:||public|best")));
    master->setVirtualPaths(paths);
    master->setStarRating(4);
    const auto note = std::make_shared<int>(7);
    master->setAttachment(note);
    const MediaItemPtr copy = master->virtualCopy(VirtualFileId());
    EXPECT_EQ(copy->virtualPaths(), paths);
    EXPECT_EQ(copy->attachment(), note);
    EXPECT_EQ(copy->starRating(), 4);

    // A deep copy is the same item; a copy of it orders after it.
    const MediaItemPtr deep = copy->deepCopy();
    EXPECT_EQ(deep->id(), copy->id());
    EXPECT_EQ(deep->virtualFileId(), copy->virtualFileId());
    EXPECT_LT(deep->virtualFileId(), deep->virtualCopy(VirtualFileId())->virtualFileId());
    deep->setStarRating(1);
    EXPECT_EQ(copy->starRating(), 4);

    // Reset: no edit, no catalog values of the edit; the capture values and
    // the deleted mark stay.
    auto reset = std::static_pointer_cast<ImageMediaItem>(master->deepCopy());
    reset->setDeleted(true);
    reset->setProperty(MPR_Title, QStringLiteral("Lion"));
    reset->setProperty(MPR_CameraMake, QStringLiteral("Fujifilm"));
    reset->setFilled(true);
    reset->setCachedAttribute(3, QStringLiteral("lion"));
    reset->resetEdits();
    EXPECT_TRUE(reset->isFilled());
    EXPECT_TRUE(reset->cachedAttributes().isEmpty());
    EXPECT_TRUE(reset->isDeleted());
    EXPECT_EQ(reset->attachment(), note);
    EXPECT_EQ(reset->starRating(), 0);
    EXPECT_TRUE(reset->virtualPaths().isEmpty());
    EXPECT_TRUE(reset->property(MPR_Title).toString().isEmpty());
    EXPECT_EQ(reset->property(MPR_CameraMake).toString(), QStringLiteral("Fujifilm"));
    EXPECT_EQ(reset->id(), master->id());

    // Taking another item's edit takes its attachment too.
    const auto other = image();
    other->copyFileAndEditData(*master);
    EXPECT_EQ(other->attachment(), note);
}

TEST(MediaItem, APrivateCopyKeepsItsIdentityAndGivesNoCopies)
{
    const auto master = image();
    MediaItemPtr held = master;
    MediaItem::detach(held);
    EXPECT_NE(held.get(), master.get());
    EXPECT_TRUE(held->isDetachedCopy());
    EXPECT_FALSE(master->isDetachedCopy());
    EXPECT_EQ(held->id(), master->id());
    EXPECT_EQ(held->masterId(), master->masterId());
    EXPECT_EQ(held->virtualFileId(), master->virtualFileId());
    EXPECT_TRUE(std::dynamic_pointer_cast<ImageMediaItem>(held));
    // The master record stays shared.
    held->setInCOLORSPACE_CAMERA();
    EXPECT_TRUE(master->inCOLORSPACE_CAMERA());
    EXPECT_TRUE(held->virtualCopy(VirtualFileId())->isNull());
    EXPECT_TRUE(held->createVirtualCopy()->isNull());
    EXPECT_EQ(master->master()->copyCounter(), 0);
    EXPECT_FALSE(MediaItem::detachedCopy(nullptr));
}

TEST(MediaItem, ValidityTextsAndBadges)
{
    struct Case { int validity; int sidecar; QString name; bool null; QString text; QString badge; };
    const QString corrupt = QStringLiteral("res:corrupt.png");
    const QString camera = QStringLiteral("res:unsupported-camera.png");
    const QString file = QStringLiteral("res:unsupported-file.png");
    const QString psd = QStringLiteral("res:unsupported-psd.png");
    const Case cases[] = {
        { 8191, 0, "a.jpg", false, {}, {} },
        { 0, 0, "a.jpg", false, {}, {} },
        // A corrupt sidecar is said for a usable file; a file that is itself
        // corrupt or gone says so first.
        { 0, 2, "a.jpg", false, "Corrupted sidecar file", corrupt },
        { 8191, 2, "a.NEF", false, "Corrupted sidecar file", corrupt },
        { 3, 2, "a.jpg", false, "Corrupted file", corrupt },
        { 4, 2, "a.jpg", false, "Missing file", corrupt },
        { 0, 1, "a.jpg", false, {}, {} },
        { 0, 0, "a.jpg", true, {}, {} },
        { 1, 0, "a.jpg", true, "Invalid file", corrupt },
        { 2, 0, "a.NEF", false, "Unsupported camera model", camera },
        { 2, 0, "a.dng", false, "Unsupported camera model", camera },
        { 2, 0, "a.tif", false, "Unsupported file type", file },
        { 2, 0, "a", false, "Unsupported file type", file },
        { 3, 0, "a.jpg", false, "Corrupted file", corrupt },
        { 4, 0, "a.jpg", false, "Missing file", corrupt },
        { 5, 0, "a.jpg", false, {}, {} },
        { 6, 0, "a.CR2", false, "Unsupported color model", camera },
        { 7, 0, "a.jpg", false, "Image is too large or there is not enough memory", corrupt },
        { 9, 0, "a.tif", false, "Unsupported tiff planar layout", file },
        { 10, 0, "a.png", false, "Unsupported bit depth", file },
        { 11, 0, "a.psd", false, "PSD was saved without Maximum Compatibility", psd },
        { 12, 0, "a.psd", false, "PSD is not supported in External Editor mode", psd },
        { 13, 0, "a.jpg", false, {}, {} },
    };
    for (const Case& c : cases) {
        auto item = std::make_shared<ImageMediaItem>(c.null ? QUuid() : QUuid::createUuid(), 3, 1, QSize(6, 4));
        MediaFile mediaFile(FilePathString(QStringLiteral("/f/"), c.name));
        mediaFile.setValidity(c.validity);
        mediaFile.setSidecarValidity(c.sidecar);
        item->setMediaFile(mediaFile);
        EXPECT_EQ(item->validityMessage(), c.text) << c.validity << " " << c.name.toStdString();
        EXPECT_EQ(item->validityBadgePath(), c.badge) << c.validity << " " << c.name.toStdString();
    }

    // A layered document, only while the program is a host's external editor.
    const auto document = image(QStringLiteral("a.psd"));
    MediaFile layered = document->mediaFile();
    layered.setFileType(2);
    document->setMediaFile(layered);
    EXPECT_TRUE(document->validityMessage().isEmpty());
    AppEnvironment::instance().setLaunchModeQuery([] { return AppEnvironment::kHostLaunchMode; });
    EXPECT_EQ(document->validityMessage(), QStringLiteral("Vudivoder files not supported as an external editor"));
    EXPECT_EQ(document->validityBadgePath(), psd);
    AppEnvironment::instance().setLaunchModeQuery(nullptr);
}

// A refused sidecar leaves the item renderable and says why; a sidecar
// that keeps the item from use does neither. Either counts against the
// overall validity (bit 1).
TEST(MediaItem, ARefusedSidecarLeavesThePhotographShownAndSaysWhy)
{
    struct Case { int sidecar; bool renderable; bool note; int overall; };
    for (const Case c : { Case{ 0, true, false, 0 }, Case{ 2, true, true, 2 }, Case{ 1, false, false, 2 },
                          Case{ 4, false, false, 2 } }) {
        auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(6, 4));
        MediaFile mediaFile(FilePathString(QStringLiteral("/f/"), QStringLiteral("a.jpg")));
        mediaFile.setSidecarValidity(c.sidecar);
        item->setMediaFile(mediaFile);
        item->setSidecarValidity(c.sidecar);
        EXPECT_EQ(item->isRenderable(), c.renderable) << c.sidecar;
        EXPECT_EQ(item->isUsable(), c.renderable) << c.sidecar;
        if (c.renderable) {
            EXPECT_TRUE(item->canBeShown()) << c.sidecar;
        }
        EXPECT_EQ(item->property(MPR_OverallValidity).toInt(), c.overall) << c.sidecar;
        EXPECT_EQ(!item->sidecarNote().isEmpty(), c.note) << c.sidecar;
    }
}

TEST(MediaItem, AnEditOfANewImageStaysWithItWhileTheOthersKeepTheEmptyEdit)
{
    constexpr int exposure = fourCharCode("CFex");
    const MediaParams empty;
    const auto edited = image(QStringLiteral("a.jpg"));
    const auto other = image(QStringLiteral("b.jpg"));
    for (const auto& item : { edited, other }) {
        EXPECT_EQ(item->params(), empty);
        EXPECT_EQ(item->history().stepCount(), 0);
        EXPECT_EQ(item->params().layerCount(), 1);
    }
    edited->params().setValue(exposure, 0.5);
    edited->setHistory(MediaParamsHistory(edited->params(), QStringLiteral("Exposure")));
    EXPECT_EQ(edited->params().value(exposure), QVariant(0.5));
    EXPECT_EQ(edited->history().stepCount(), 1);
    for (const auto& item : { other, image(QStringLiteral("c.jpg")) }) {
        EXPECT_EQ(item->params().value(exposure), empty.value(exposure));
        EXPECT_EQ(item->params(), empty);
        EXPECT_EQ(item->history().stepCount(), 0);
        EXPECT_TRUE(item->history().description().isEmpty());
    }

    // Threads making and editing new items at once: each edit stays with
    // its own item.
    std::vector<std::thread> threads;
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &wrong, &empty] {
            std::vector<std::shared_ptr<ImageMediaItem>> items;
            for (int i = 0; i < 500; ++i) {
                items.push_back(std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(6, 4)));
                if (i % 2)
                    items.back()->params().setValue(exposure, double(t * 1000 + i));
            }
            for (int i = 0; i < 500; ++i) {
                const MediaParams& params = items[size_t(i)]->params();
                if (i % 2 ? params.value(exposure) != QVariant(double(t * 1000 + i)) : !(params == empty))
                    ++wrong[size_t(t)];
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

} // namespace

namespace {

// Items made from what a folder listing knows of a file are new masters
// with a record of those facts; with a pixel size they count as read.
TEST(MediaItem, ItemsFromFileFacts)
{
    const QDateTime modified(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC);
    const ImageMediaItem listed(FolderString(QStringLiteral("/users/test/pictures")), QStringLiteral("a.NEF"),
                                modified, 1234);
    EXPECT_FALSE(listed.isNull());
    EXPECT_TRUE(listed.isMaster());
    EXPECT_EQ(listed.mediaFile().path(), FilePathString(QStringLiteral("/users/test/pictures/"), QStringLiteral("a.NEF")));
    EXPECT_EQ(listed.mediaFile().lastModified(), modified);
    EXPECT_EQ(listed.mediaFile().fileSize(), 1234);
    EXPECT_EQ(listed.mediaFile().fileType(), fileTypeForPath(QStringLiteral("a.NEF")));
    EXPECT_EQ(listed.fileName(), QStringLiteral("a.NEF"));
    EXPECT_EQ(listed.imageSize(), QSize(-1, -1));
    EXPECT_FALSE(listed.isFilled());

    const ImageMediaItem sized(FolderString(QStringLiteral("/p")), QStringLiteral("b.jpg"), QSize(600, 400), modified);
    EXPECT_TRUE(sized.isMaster());
    EXPECT_NE(sized.id(), listed.id());
    EXPECT_EQ(sized.mediaFile().fileSize(), -1);
    EXPECT_EQ(sized.imageSize(), QSize(600, 400));
    EXPECT_EQ(sized.property(MPR_Dimensions).toSize(), QSize(600, 400));
    EXPECT_TRUE(sized.isFilled());
}

// An image of no file, and a master made from an id, a folder and a name.
TEST(MediaItem, ImagesOfNoFileAndOfAFolderAndName)
{
    const ImageMediaItem none;
    EXPECT_TRUE(none.isNull());
    EXPECT_EQ(none.itemType(), MediaItem::ImageItem);
    EXPECT_EQ(none.imageSize(), QSize(-1, -1));
    EXPECT_EQ(none.orientation(), 0);

    const QUuid id = QUuid::createUuid();
    const std::shared_ptr<ImageMediaItem> made =
        ImageMediaItem::createData(id, FolderString(QStringLiteral("/photos/")), QStringLiteral("a.cr2"));
    EXPECT_EQ(made->id(), id);
    EXPECT_TRUE(made->isMaster());
    EXPECT_EQ(made->itemType(), MediaItem::ImageItem);
    EXPECT_EQ(made->mediaFile().path(), FilePathString(QStringLiteral("/photos/"), QStringLiteral("a.cr2")));
    EXPECT_EQ(made->mediaFile().fileType(), fileTypeForPath(QStringLiteral("a.cr2")));
    EXPECT_FALSE(made->isFilled());
    // The record's id as given, a null one too.
    EXPECT_TRUE(ImageMediaItem::createData(QUuid(), FolderString(QStringLiteral("/p/")), QStringLiteral("b.jpg"))->isNull());
}

} // namespace

namespace {

// Every copy's place orders after the item it was made from, by virtual
// file name and by virtual file path, and names the file of its source.
TEST(MediaItem, CopiesStandAfterTheirSourceByVirtualFileNameAndPath)
{
    const auto master = image();
    const FilePathString file(QStringLiteral("/users/test/pictures1/"), QStringLiteral("test1.jpg"));
    MediaItemPtr previous = master;
    for (int i = 0; i < 100; ++i) {
        const MediaItemPtr ofMaster = master->createVirtualCopy();
        const MediaItemPtr ofPrevious = previous->createVirtualCopy();
        for (const MediaItemPtr& copy : { ofMaster, ofPrevious }) {
            EXPECT_EQ(copy->virtualFilePath().filePath(), file);
            EXPECT_EQ(copy->virtualFileName().fileName(), QStringLiteral("test1.jpg"));
            EXPECT_EQ(copy->virtualFilePath().id(), copy->virtualFileId());
        }
        EXPECT_LT(master->virtualFilePath(), ofMaster->virtualFilePath()) << i;
        EXPECT_LT(master->virtualFileName(), ofMaster->virtualFileName()) << i;
        EXPECT_LT(previous->virtualFilePath(), ofPrevious->virtualFilePath()) << i;
        EXPECT_LT(previous->virtualFileName(), ofPrevious->virtualFileName()) << i;
        previous = ofPrevious;
    }

    // A deep copy keeps its place; its own copy stands after it.
    const MediaItemPtr deep = previous->deepCopy();
    EXPECT_EQ(deep->virtualFilePath(), previous->virtualFilePath());
    EXPECT_LT(deep->virtualFilePath(), deep->createVirtualCopy()->virtualFilePath());

    // The place follows the record: a rename moves it among the names.
    const auto renamed = image(QStringLiteral("a.jpg"));
    EXPECT_LT(renamed->virtualFileName(), master->virtualFileName());
    renamed->setProperty(MPR_FileName, QStringLiteral("z.jpg"));
    EXPECT_LT(master->virtualFileName(), renamed->virtualFileName());
    EXPECT_EQ(renamed->virtualFileName().fileName(), QStringLiteral("z.jpg"));
}

// Folders first, then names, then copies; names compare naturally and
// path-aware, with case deciding only between names equal otherwise.
TEST(MediaItem, VirtualFilePathsOrderByFolderNameThenCopy)
{
    const VirtualFileId root;
    const VirtualFilePath a(root, FilePathString(QStringLiteral("/p/2/z.jpg")));
    const VirtualFilePath b(root, FilePathString(QStringLiteral("/p/10/a.jpg")));
    EXPECT_LT(a, b);
    EXPECT_LT(VirtualFilePath(root, FilePathString(QStringLiteral("/p/a2.jpg"))),
              VirtualFilePath(root, FilePathString(QStringLiteral("/p/A10.jpg"))));
    const VirtualFilePath upper(root, FilePathString(QStringLiteral("/p/A.jpg")));
    const VirtualFilePath lower(root, FilePathString(QStringLiteral("/p/a.jpg")));
    EXPECT_NE(upper, lower);
    EXPECT_TRUE(upper < lower || lower < upper);
    EXPECT_LT(VirtualFileName(root, QStringLiteral("img2.jpg")), VirtualFileName(root, QStringLiteral("img10.jpg")));
}

} // namespace
