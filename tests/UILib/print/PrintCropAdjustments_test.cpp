/*
 * Checks that the list of crop values keeps its meaning as images, grid and repetition change, and
 * that it survives being stored. With repetition on, the list is flat: all cells of the first
 * image, then all cells of the second. Storing keys each image's values by its id, so reading
 * gives one list per id and applying puts them back in image order.
 */
#include "PrintCropAdjustments.h"

#include <gtest/gtest.h>

TEST(PrintCropAdjustments, TheListFollowsOneImagePerPageAndTheGrid)
{
    PrintCropAdjustments crops;
    crops.shape(2, 2, 2, false);
    ASSERT_EQ(crops.values(), (QList<double>{ 0, 0 }));
    crops.set(0, 0.5);
    crops.set(1, -0.25);
    // Each image's single value spreads over its four cells.
    crops.shape(2, 2, 2, true);
    EXPECT_EQ(crops.values(), (QList<double>{ 0.5, 0.5, 0.5, 0.5, -0.25, -0.25, -0.25, -0.25 }));
    crops.set(1, 1.0);
    // Cells keep their index within the image, not their row and column, and the two added per
    // image start at 0.
    crops.shape(2, 2, 3, true);
    EXPECT_EQ(crops.values(), (QList<double>{ 0.5, 1.0, 0.5, 0.5, 0, 0, -0.25, -0.25, -0.25, -0.25, 0, 0 }));
    crops.shape(2, 2, 2, true);
    EXPECT_EQ(crops.values(), (QList<double>{ 0.5, 1.0, 0.5, 0.5, -0.25, -0.25, -0.25, -0.25 }));
    // Only each image's first cell survives, so the 1.0 at index 1 is lost.
    crops.shape(2, 2, 2, false);
    EXPECT_EQ(crops.values(), (QList<double>{ 0.5, -0.25 }));
    // Without one image per page a new grid leaves the list alone.
    crops.shape(2, 3, 3, false);
    EXPECT_EQ(crops.values(), (QList<double>{ 0.5, -0.25 }));
}

TEST(PrintCropAdjustments, StoredPerImageAsHundredthsAndReadBackBounded)
{
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    PrintCropAdjustments crops;
    crops.shape(2, 1, 1, false);
    crops.shape(2, 2, 1, true);
    crops.set(0, 0.333);
    // Index 3 is image 1 * 2 cells + cell 1, the second cell of b.
    crops.set(3, -0.555);
    const QByteArray stored = crops.store({ a, b }, 2, true);
    const auto read = PrintCropAdjustments::read(stored);
    // round(33.3) = 33 and round(-55.5) = -56, half away from zero
    EXPECT_EQ(read.value(a), (QList<double>{ 0.33, 0.0 }));
    EXPECT_EQ(read.value(b), (QList<double>{ 0.0, -0.56 }));

    PrintCropAdjustments next;
    next.shape(2, 1, 1, false);
    next.shape(2, 2, 1, true);
    next.apply(read, { a, b }, 2, true);
    EXPECT_EQ(next.values(), (QList<double>{ 0.33, 0.0, 0.0, -0.56 }));
}

TEST(PrintCropAdjustments, MalformedStoredFormsChangeNothing)
{
    const QUuid id = QUuid::createUuid();
    const QByteArray key = id.toString().toLatin1();
    // Each input fails one level deeper: no JSON, no object, no valid id, no list.
    EXPECT_TRUE(PrintCropAdjustments::read("not json").isEmpty());
    EXPECT_TRUE(PrintCropAdjustments::read("[1, 2]").isEmpty());
    EXPECT_TRUE(PrintCropAdjustments::read("{\"nope\": [1]}").isEmpty());
    EXPECT_TRUE(PrintCropAdjustments::read("{\"" + key + "\": 5}").isEmpty());
    // Out of range values are bounded, non-numbers count as 0.
    EXPECT_EQ(PrintCropAdjustments::read("{\"" + key + "\": [900, -7000, \"x\"]}").value(id),
              (QList<double>{ 1.0, -1.0, 0.0 }));
    QByteArray many = "{\"" + key + "\": [";
    for (int i = 0; i < 500; ++i)
        many += i ? ",1" : "1";
    many += "]}";
    // An overlong list is cut to 100 values, not rejected.
    EXPECT_EQ(PrintCropAdjustments::read(many).value(id).size(), 100);
}
