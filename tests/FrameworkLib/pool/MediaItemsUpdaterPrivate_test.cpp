#include "FourCharCode.h"
#include "ImageMediaItem.h"
#include "MediaItemPropertyID.h"
#include "MediaItemsUpdaterPrivate.h"

#include <gtest/gtest.h>

namespace {

// What a handler hears, in order: a change (with the value the item held
// then) or an announced update.
struct Recorder : MediaItemHandler<77>
{
    void mediaItemPropertyChanged(int origin, const MediaItemPtr& item, int id, const QVariant& value) override
    {
        mediaItemPropertiesChanged(origin, item, { id }, { value });
    }
    void mediaItemPropertiesChanged(int, const MediaItemPtr& item, const QVector<int>& ids, const QVector<QVariant>&) override
    {
        QStringList names;
        for (int id : ids)
            names << QString::number(id - MPR_FileName);
        heard << QStringLiteral("changed %1 while %2").arg(names.join(','), item->property(MPR_StarRating).toString());
    }
    void mediaItemsUpdated(int, const MediaList& items) override
    {
        heard << QStringLiteral("updated %1").arg(items.first()->property(MPR_StarRating).toString());
    }
    QStringList heard;
};

std::shared_ptr<ImageMediaItem> image()
{
    auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 1, 1, QSize(10, 10));
    item->setMasterId(item->id());
    return item;
}

TEST(MediaItemsUpdaterPrivate, ChangesAreToldBeforeAndAnnouncedAfterTheWrite)
{
    Recorder recorder;
    auto item = image();
    EXPECT_EQ(MediaItemsUpdaterPrivate::updateMediaItemProperty(nullptr, item, MPR_StarRating, 4).toUInt(), 0u);
    EXPECT_EQ(recorder.heard, (QStringList { "changed 28 while 0", "updated 4" }));
    // The value it already has: nobody hears anything.
    recorder.heard.clear();
    MediaItemsUpdaterPrivate::updateMediaItemProperty(nullptr, item, MPR_StarRating, 4u);
    EXPECT_TRUE(recorder.heard.isEmpty());
    // The recorder's own changes come back to it as to every handler.
    MediaItemsUpdaterPrivate::updateMediaItemProperty(&recorder, item, MPR_StarRating, 2);
    EXPECT_EQ(recorder.heard, (QStringList { "changed 28 while 4", "updated 2" }));
    EXPECT_EQ(item->property(MPR_StarRating).toUInt(), 2u);
}

TEST(MediaItemsUpdaterPrivate, AHistoryWithAnotherEditCarriesItsEdit)
{
    Recorder recorder;
    auto item = image();
    MediaParams edit;
    edit.setValue(fourCharCode("EXva"), 0.5);
    const QVariant history = QVariant::fromValue(MediaParamsHistory(edit, QStringLiteral("Exposure")));
    // A given edit yields to the history's own.
    MediaItemsUpdaterPrivate::updateMediaItemProperties(nullptr, item, { MPR_RenderParams, MPR_EditHistory },
                                                        { QVariant::fromValue(MediaParams()), history });
    EXPECT_EQ(recorder.heard, (QStringList { "changed 16,17 while 0", "updated 0" }));
    EXPECT_TRUE(item->params() == edit);
    // Lists of different lengths change nothing.
    recorder.heard.clear();
    MediaItemsUpdaterPrivate::updateMediaItemProperties(nullptr, item, { MPR_StarRating }, {});
    EXPECT_TRUE(recorder.heard.isEmpty());
    // The very history it holds, or the edit it has: nobody hears anything.
    MediaItemsUpdaterPrivate::updateMediaItemProperty(nullptr, item, MPR_EditHistory, history);
    MediaItemsUpdaterPrivate::updateMediaItemProperties(nullptr, item, { MPR_RenderParams },
                                                        { QVariant::fromValue(edit) });
    EXPECT_TRUE(recorder.heard.isEmpty());
    // The same history over an edit not committed to it puts its edit back.
    MediaParams uncommitted = edit;
    uncommitted.setValue(fourCharCode("EXva"), 1.5);
    item->setParams(uncommitted);
    MediaItemsUpdaterPrivate::updateMediaItemProperty(nullptr, item, MPR_EditHistory, history);
    EXPECT_EQ(recorder.heard, (QStringList { "changed 16,17 while 0", "updated 0" }));
    EXPECT_TRUE(item->params() == edit);
    recorder.heard.clear();
    // Another history with the same edit is a plain history change.
    const QVariant another = QVariant::fromValue(MediaParamsHistory(edit, QStringLiteral("Exposure again")));
    MediaItemsUpdaterPrivate::updateMediaItemProperty(nullptr, item, MPR_EditHistory, another);
    EXPECT_EQ(recorder.heard, (QStringList { "changed 16 while 0", "updated 0" }));
}

// The phases of the updater's deletes and moves as a pool answering them
// sees them; found is what its prepare answers.
struct PhaseLog
{
    PhaseLog(MediaItemsUpdaterPrivate& updater, const MediaList& found)
    {
        using U = MediaItemsUpdaterPrivate;
        QObject::connect(&updater, &U::doPrepareDeleteFile, [=](FilePathString, MediaList& mis) {
            heard << "prepare file";
            mis = found;
        });
        QObject::connect(&updater, &U::doPrepareDeleteFolder, [=](FolderString, FolderStringList, bool, bool& empty) {
            heard << "prepare folder";
            empty = found.isEmpty();
        });
        QObject::connect(&updater, &U::doPrepareMediaItemsFilePath, [=](FilePathString, FilePathString, MediaList& mis) {
            heard << "prepare file path";
            mis = found;
        });
        QObject::connect(&updater, &U::doPrepareMediaItemsPath, [=](FolderString, FolderString, MediaList& mis) {
            heard << "prepare path";
            mis = found;
        });
        QObject::connect(&updater, &U::doFileAboutToBeDeleted, [=](FilePathString) { heard << "file going"; });
        QObject::connect(&updater, &U::doFolderAboutToBeDeleted,
                         [=](FolderString, FolderStringList, bool, MediaList& mis) {
                             heard << "folder going";
                             mis = found;
                         });
        QObject::connect(&updater, &U::doMediaItemsFilePathAboutToChange, [=](FilePathString, FilePathString) {
            heard << "file path changing";
        });
        QObject::connect(&updater, &U::doMediaItemsPathAboutToChange, [=](FolderString, FolderString) {
            heard << "path changing";
        });
        QObject::connect(&updater, &U::doFileDeleted, [=](FilePathString) { heard << "file gone"; });
        QObject::connect(&updater, &U::doFolderDeleted, [=](FolderString, bool) { heard << "folder gone"; });
        QObject::connect(&updater, &U::doMediaItemsFilePathChanged, [=](FilePathString path) {
            heard << "file path changed to " + path.toString() + " where the item is at "
                    + found.first()->mediaFile().path().toString();
        });
        QObject::connect(&updater, &U::doMediaItemsPathChanged, [=](FolderString path) {
            heard << "path changed to " + path.toString() + " where the item is at " + found.first()->filePath().folder();
        });
    }
    std::shared_ptr<QStringList> log = std::make_shared<QStringList>();
    QStringList& heard = *log;
};

TEST(MediaItemsUpdaterPrivate, AnEditThatOnlyGivesALayerItsUuidIsStillWritten)
{
    Recorder recorder;
    auto item = image();
    MediaParams edit;
    edit.setValue(fourCharCode("EXva"), 0.5);
    item->setParams(edit);
    // The same edits, but the stored form differs: the item must take it.
    MediaParams withUuid = edit;
    withUuid.setValue(fourCharCode("pLUU"), QStringLiteral("{layer}"));
    ASSERT_TRUE(withUuid.hasSameEdits(edit));
    ASSERT_FALSE(withUuid.isIdentical(edit));
    MediaItemsUpdaterPrivate::updateMediaItemProperty(nullptr, item, MPR_RenderParams, QVariant::fromValue(withUuid));
    const QString changed = QStringLiteral("changed %1 while 0").arg(MPR_RenderParams - MPR_FileName);
    EXPECT_EQ(recorder.heard, (QStringList { changed, "updated 0" }));
    EXPECT_TRUE(item->params().isIdentical(withUuid));
}

TEST(MediaItemsUpdaterPrivate, DeletesAndMovesRunTheirPhasesInOrderAndNothingWithoutItems)
{
    MediaItemsUpdaterPrivate idle;
    PhaseLog none(idle, {});
    idle.moveMediaItemsFile(FilePathString("/a/", "1.jpg"), FilePathString("/b/", "1.jpg"));
    idle.moveMediaItemsFolder(FolderString("/a/"), FolderString("/b/"));
    idle.deleteMediaItemsFile(FilePathString("/a/", "1.jpg"));
    idle.deleteMediaItemsFolder(FolderString("/a/"), {}, false);
    EXPECT_EQ(none.heard, (QStringList { "prepare file path", "prepare path", "prepare file", "prepare folder" }));

    MediaItemsUpdaterPrivate updater;
    auto item = image();
    MediaFile file(FilePathString("/a/", "1.jpg"));
    item->setMediaFile(file);
    item->setFolder("/a/");
    item->setFileName("1.jpg");
    PhaseLog phases(updater, { item });
    updater.moveMediaItemsFile(FilePathString("/a/", "1.jpg"), FilePathString("/b/", "2.jpg"));
    updater.moveMediaItemsFolder(FolderString("/b/"), FolderString("/c/"));
    updater.deleteMediaItemsFile(FilePathString("/c/", "2.jpg"));
    updater.deleteMediaItemsFolder(FolderString("/c/"), {}, true);
    EXPECT_EQ(phases.heard, (QStringList { "prepare file path", "file path changing",
                                           "file path changed to /b/2.jpg where the item is at /b/2.jpg",
                                           "prepare path", "path changing",
                                           "path changed to /c/ where the item is at /c/",
                                           "prepare file", "file going", "file gone",
                                           "prepare folder", "folder going", "folder gone" }));
}

// The updater and another handler, each writing down the batches it hears.
struct BatchHearingUpdater : MediaItemsUpdaterPrivate
{
    ~BatchHearingUpdater() override { stopHandling(); }
    void mediaItemsBatch(int origin, const MediaList& items, int kind) override
    {
        heard << QStringLiteral("batch %1 from %2 of %3").arg(kind).arg(origin).arg(items.size());
    }
    void ownMediaItemsBatch(const MediaList& items, int kind) override
    {
        heard << QStringLiteral("own batch %1 of %2").arg(kind).arg(items.size());
    }
    QStringList heard;
};

struct BatchListener : MediaItemHandler<75>
{
    ~BatchListener() override { stopHandling(); }
    void mediaItemsBatch(int origin, const MediaList& items, int kind) override
    {
        heard << QStringLiteral("batch %1 from %2 of %3").arg(kind).arg(origin).arg(items.size());
    }
    QStringList heard;
};

TEST(MediaItemsUpdaterPrivate, ItsDeletionsComeBackToItAsItsOwnBatch)
{
    BatchHearingUpdater updater;
    BatchListener listener;
    auto item = image();
    item->setMediaFile(MediaFile(FilePathString("/c/", "2.jpg")));
    PhaseLog phases(updater, { item });
    updater.deleteMediaItemsFile(FilePathString("/c/", "2.jpg"));
    updater.deleteMediaItemsFolder(FolderString("/c/"), {}, true);
    EXPECT_EQ(updater.heard, (QStringList { "own batch 1 of 1", "own batch 1 of 1" }));
    EXPECT_EQ(listener.heard, (QStringList { "batch 1 from 1 of 1", "batch 1 from 1 of 1" }));
}

TEST(MediaItemsUpdaterPrivate, AnItemGivenAnotherFileHearsWhichOfItsFieldsChanged)
{
    MediaItemsUpdaterPrivate updater;
    struct FileLog : MediaItemHandler<76>
    {
        void mediaItemFileChanged(int, const MediaItemPtr&, const MediaFile&, const QVector<int>& ids) override
        {
            changed << ids;
        }
        void mediaItemsUpdated(int, const MediaList&) override { ++updated; }
        QList<QVector<int>> changed;
        int updated = 0;
    } log;
    auto item = image();
    MediaFile file(FilePathString("/a/", "x.jpg"));
    file.setFileSize(10);
    item->setMediaFile(file);
    // The same file: nothing to tell, the record is still taken.
    MediaFile same = file;
    updater.setMediaFile(item, same);
    EXPECT_TRUE(log.changed.isEmpty());
    // Another case of the name is another name; a new size and content.
    MediaFile other(FilePathString("/a/", "X.jpg"));
    other.setFileSize(20);
    other.setHash(QUuid::createUuid());
    updater.setMediaFiles({ item }, other);
    EXPECT_EQ(log.changed, (QList<QVector<int>> { { MPR_FileName, MPR_FileSize, MPR_FileHash } }));
    EXPECT_EQ(log.updated, 1);
    EXPECT_EQ(item->mediaFile().path().fileName(), QStringLiteral("X.jpg"));
    EXPECT_EQ(item->fileName(), QStringLiteral("X.jpg"));
}

} // namespace

namespace {

TEST(MediaItemsUpdaterPrivate, OnlyOtherHandlersChangesGoBackToThePool)
{
    MediaItemsUpdaterPrivate updater;
    int handedOn = 0;
    QObject::connect(&updater, &MediaItemsUpdaterPrivate::doUpdateChangedMediaItems,
                     [&](const MediaList&) { ++handedOn; });
    auto target = image();
    auto source = image();
    source->setProperty(MPR_StarRating, 3);
    source->setProperty(MPR_Title, QStringLiteral("Harbour"));
    // The updater's own copy and single-value copy: the pool writes those
    // itself.
    updater.updateItemFrom(target, source, false);
    source->setProperty(MPR_FileValidity, 1);
    updater.copyItemProperty(target, source, MPR_FileValidity);
    EXPECT_EQ(target->property(MPR_StarRating).toUInt(), 3u);
    EXPECT_EQ(target->property(MPR_Title).toString(), QStringLiteral("Harbour"));
    EXPECT_EQ(target->property(MPR_FileValidity).toInt(), 1);
    EXPECT_EQ(handedOn, 0);
    // A change made for anyone else is handed on for the catalog.
    MediaItemsUpdaterPrivate::updateMediaItemProperty(nullptr, target, MPR_StarRating, 5);
    EXPECT_EQ(handedOn, 1);
}

} // namespace
