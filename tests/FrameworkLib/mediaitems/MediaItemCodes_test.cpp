/*
 * Checks that file type and validity codes leave an item as their own named types inside a
 * QVariant, yet still behave as plain integers. One item with known codes is read through a table
 * of ids, and each value goes through the conversions, comparisons and filter that expect an int.
 * Further tests write typed values back, read the same types from an item that holds no image, and
 * create a type from several threads at once.
 */
#include "ImageMediaItem.h"
#include "MediaItemCodes.h"
#include "MediaItemPropertyID.h"
#include "PropertyFilterComparison.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

namespace {

// Setting the file record replaces the one the constructor made, so the type has to be set on the
// new record as well.
std::shared_ptr<ImageMediaItem> image()
{
    auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 7, 1, QSize(600, 400));
    MediaFile file(FilePathString(QStringLiteral("/p/"), QStringLiteral("a.dng")));
    file.setFileType(7);
    file.setValidity(5);
    file.setSidecarValidity(4);
    item->setMediaFile(file);
    return item;
}

struct Case
{
    int id;
    const char* typeName;
    int code;
};

// The overall code is not set anywhere but worked out: file validity 5 gives 1, a sidecar validity
// other than 0 adds 2, together 3.
const Case kCases[] = {
    { MPR_FileType, "MediaFileType", 7 },
    { MPR_OverallValidity, "MediaItemOverallValidity", 3 },
    { MPR_FileValidity, "MediaFileValidity", 5 },
    { MPR_SidecarValidity, "SidecarValidity", 4 },
};

TEST(MediaItemCodes, ItemsAnswerTheCodesTypedAndReadableAsNumbers)
{
    auto item = image();
    const PropertyFilterComparison<int> atLeast(PropertyFilterComparison<int>::AtLeast, 4);
    for (const Case& c : kCases) {
        const QVariant value = item->property(c.id);
        EXPECT_STREQ(value.typeName(), c.typeName);
        // Looking the name up must lead to the same type id, so the type is registered under
        // exactly this name.
        EXPECT_EQ(QMetaType::type(c.typeName), value.userType()) << c.typeName;
        EXPECT_EQ(value.toInt(), c.code) << c.typeName;
        EXPECT_EQ(value.value<int>(), c.code) << c.typeName;
        EXPECT_EQ(value.toLongLong(), c.code) << c.typeName;
        EXPECT_EQ(value.toDouble(), c.code) << c.typeName;
        EXPECT_EQ(value.toString(), QString::number(c.code)) << c.typeName;
        // Comparisons with plain ints, either way round, as the models and the updater make them.
        EXPECT_TRUE(value == QVariant(c.code)) << c.typeName;
        EXPECT_TRUE(QVariant(c.code) == value) << c.typeName;
        EXPECT_FALSE(value == QVariant(c.code + 1)) << c.typeName;
        EXPECT_TRUE(value == item->property(c.id)) << c.typeName;
        // The filter takes codes of at least 4, so of the four cases it drops only the overall
        // validity, 3.
        EXPECT_EQ(atLeast.filtersOut(value), c.code < 4) << c.typeName;
    }
    // A typed value written back is read as its code.
    auto other = image();
    other->setProperty(MPR_FileValidity, mediaFileValidityVariant(8191));
    other->setProperty(MPR_SidecarValidity, sidecarValidityVariant(0));
    EXPECT_EQ(other->mediaFile().validity(), 8191);
    EXPECT_EQ(other->mediaFile().sidecarValidity(), 0);
    // File validity 8191 adds nothing to the overall code and sidecar validity 0 adds nothing
    // either, which leaves 0.
    EXPECT_EQ(other->property(MPR_OverallValidity).value<MediaItemOverallValidity>().code, 0);
    EXPECT_EQ(QVariant(2).value<MediaFileValidity>(), MediaFileValidity(2));
}

TEST(MediaItemCodes, ItemsWithoutAnImageAnswerTheSameTypes)
{
    const MediaItem item;
    EXPECT_STREQ(item.property(MPR_OverallValidity).typeName(), "MediaItemOverallValidity");
    // An item without an image answers this code instead of one worked out from validities.
    EXPECT_EQ(item.property(MPR_OverallValidity).toInt(), 0x8000);
    EXPECT_STREQ(item.property(MPR_FileValidity).typeName(), "MediaFileValidity");
    EXPECT_STREQ(item.property(MPR_SidecarValidity).typeName(), "SidecarValidity");
    EXPECT_STREQ(item.property(MPR_FileType).typeName(), "MediaFileType");
}

TEST(MediaItemCodes, FirstUsesOnSeveralThreadsGetOneType)
{
    std::atomic<int> ids[4];
    QThread* threads[4];
    for (int i = 0; i < 4; ++i) {
        // The index is captured by value because the loop goes on while the thread runs; each
        // thread writes only its own slot.
        threads[i] = QThread::create([&ids, i] { ids[i] = overallValidityVariant(i).userType(); });
        threads[i]->start();
    }
    for (QThread* thread : threads) {
        // A QThread must have finished before it is deleted.
        thread->wait();
        delete thread;
    }
    for (const auto& id : ids)
        EXPECT_EQ(id.load(), QMetaType::type("MediaItemOverallValidity"));
    // Looking up an unknown name gives 0, so the comparison above would also hold if nothing had
    // been registered; this rules that out.
    EXPECT_NE(ids[0].load(), 0);
}

} // namespace
