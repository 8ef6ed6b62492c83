// List utilities, the empty item of failed operations and the names items
// travel under in queued signals.
#include "ImageMediaItem.h"
#include "MediaList.h"
#include "VirtualMediaItem.h"

#include <gtest/gtest.h>

#include <QMetaType>

namespace {

MediaItemPtr itemWithId(const QUuid& id)
{
    return std::make_shared<ImageMediaItem>(id, 3, 1, QSize(6, 4));
}

TEST(MediaList, RepeatedIdsKeepTheirLastOccurrenceInListOrder)
{
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    const QUuid c = QUuid::createUuid();
    // a1 and a2 are separate objects with one id, as are b1 and b2. Lists of shared pointers
    // compare by address, so the expected list below shows which object of a pair was kept and not
    // merely that its id survived.
    const MediaItemPtr a1 = itemWithId(a), b1 = itemWithId(b), a2 = itemWithId(a), c1 = itemWithId(c),
                       b2 = itemWithId(b);
    QSet<QUuid> seen { QUuid::createUuid() };
    // a1 is dropped because a2 follows with the same id, and b1 because of b2. That leaves a2, c1,
    // b2, each at the relative place of its last occurrence.
    const MediaList unique = uniqueMediaItems({ a1, b1, a2, c1, b2 }, &seen);
    EXPECT_EQ(unique, (MediaList { a2, c1, b2 }));
    // The set receives the ids seen, not what it held before.
    EXPECT_EQ(seen, (QSet<QUuid> { a, b, c }));

    seen = { a };
    EXPECT_TRUE(uniqueMediaItems({}, &seen).isEmpty());
    EXPECT_TRUE(seen.isEmpty());
    EXPECT_EQ(uniqueMediaItems({ a1 }), (MediaList { a1 }));
}

TEST(MediaList, IdsOfAList)
{
    const MediaItemPtr a = itemWithId(QUuid::createUuid());
    const MediaItemPtr b = itemWithId(QUuid::createUuid());
    // The repeated item counts once and the null entry adds no id, so four entries give a set of
    // two.
    EXPECT_EQ(mediaItemIds({ a, b, a, nullptr }), (QSet<QUuid> { a->id(), b->id() }));
    EXPECT_TRUE(mediaItemIds({}).isEmpty());
}

TEST(MediaList, FailedOperationsGiveTheNullKind)
{
    const auto master = std::dynamic_pointer_cast<ImageMediaItem>(itemWithId(QUuid::createUuid()));
    MediaItemPtr held = master;
    MediaItem::detach(held);
    const MediaItemPtr none = held->virtualCopy(VirtualFileId());
    // The result is dereferenced without a check, so a failed copy has to come back as an item
    // object that reports itself null, not as a null pointer.
    EXPECT_TRUE(none->isNull());
    EXPECT_EQ(none->itemType(), 0xffff);
    for (const VirtualMediaItem& empty : { VirtualMediaItem(), VirtualMediaItem(MediaList()) }) {
        EXPECT_FALSE(empty.isValid());
        EXPECT_TRUE(empty.item()->isNull());
        EXPECT_EQ(empty.item()->itemType(), 0xffff);
        EXPECT_TRUE(empty.copies().isEmpty());
    }
}

TEST(MediaList, ItemsTravelUnderTheirRegisteredNames)
{
    // Registration comes first because QMetaType::type() gives the unknown type for a name nobody
    // registered. "MediaItem" and "MediaItemPtr" then lead to the same type id, so either spelling
    // finds the shared pointer.
    MediaItem::registerMetaType();
    const int item = qMetaTypeId<MediaItemPtr>();
    EXPECT_EQ(QMetaType::type("MediaItemPtr"), item);
    EXPECT_EQ(QMetaType::type("MediaItem"), item);
    EXPECT_EQ(QMetaType::type("MediaList"), qMetaTypeId<MediaList>());
    EXPECT_EQ(QMetaType::type("VirtualMediaItem"), qMetaTypeId<VirtualMediaItem>());
    EXPECT_EQ(QMetaType::type("VirtualMediaList"), qMetaTypeId<VirtualMediaList>());
    EXPECT_EQ(QMetaType::type("MediaFile"), qMetaTypeId<MediaFile>());
}

} // namespace
