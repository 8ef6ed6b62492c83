// The file record of media items.
#include <gtest/gtest.h>

#include "MediaFile.h"
#include "MediaItem.h"

TEST(MediaFile, NewRecordIsUncheckedAndCopiesDetach)
{
    MediaFile file(FilePathString(QStringLiteral("/pictures/a.jpg")));
    EXPECT_EQ(file.validity(), MediaFile::kValidityUnchecked);
    EXPECT_EQ(file.sidecarValidity(), 0);
    EXPECT_TRUE(file.hash().isNull());

    // The copy shares the record's values until one side writes. Each write returns the value it
    // replaced, so the second one gives back the 3 set just before.
    MediaFile copy = file;
    EXPECT_EQ(copy.setValidity(3), MediaFile::kValidityUnchecked);
    EXPECT_EQ(copy.setValidity(0), 3);
    EXPECT_EQ(file.validity(), MediaFile::kValidityUnchecked);
    EXPECT_EQ(copy.path().toString(), QStringLiteral("/pictures/a.jpg"));
}

TEST(MediaFile, ItemsReachTheirFile)
{
    const QUuid id = QUuid::createUuid();
    MediaItem item(id, MediaItem::ImageItem);
    // No master id was given, so a new item counts as its own master.
    EXPECT_TRUE(item.isMaster());
    EXPECT_FALSE(item.isVirtualCopy());
    EXPECT_TRUE(item.filePath().isEmpty());

    item.setFilePath(FilePathString(QStringLiteral("/users/test/pictures1/"), QStringLiteral("test1.jpg")));
    EXPECT_EQ(item.filePath().toString(), QStringLiteral("/users/test/pictures1/test1.jpg"));
    EXPECT_EQ(item.mediaFile().path(), item.filePath());
    // The record is changed in place through the reference the item hands out.
    item.mediaFile().setValidity(4);
    EXPECT_EQ(item.mediaFile().validity(), 4);

    MediaItem copy(QUuid::createUuid(), MediaItem::ImageItem);
    // A master id that differs from the item's own id is what makes it a virtual copy.
    copy.setMasterId(id);
    EXPECT_TRUE(copy.isVirtualCopy());
}
