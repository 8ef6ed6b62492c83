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
    // The recorder's own changes do not come back to it.
    MediaItemsUpdaterPrivate::updateMediaItemProperty(&recorder, item, MPR_StarRating, 2);
    EXPECT_TRUE(recorder.heard.isEmpty());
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
    // The same edit again is a plain history change.
    MediaItemsUpdaterPrivate::updateMediaItemProperty(nullptr, item, MPR_EditHistory, history);
    EXPECT_EQ(recorder.heard, (QStringList { "changed 16 while 0", "updated 0" }));
}

} // namespace
