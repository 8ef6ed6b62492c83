#include "DoubleVector3.h"
#include "ImageMediaItem.h"
#include "MediaItemPropertyID.h"
#include "StatefulDoubleVector3.h"

#include <QDateTime>
#include <QUuid>

#include <gtest/gtest.h>

// The previous value of a capture-time edit is the edited time itself: null
// until it was first changed, though the getter shows the file's time.
TEST(ImageMediaItemProperties, EditedCaptureTimeGivesThePreviousEditedTime)
{
    ImageMediaItem item(QUuid::createUuid(), 2, 1, QSize(40, 30));
    QDateTime const file(QDate(2024, 5, 1), QTime(10, 0));
    QDateTime const first(QDate(2024, 5, 2), QTime(11, 0));
    QDateTime const second(QDate(2024, 5, 3), QTime(12, 0));
    item.setProperty(MPR_CaptureTime, file);
    EXPECT_EQ(item.property(MPR_EditedCaptureTime).toDateTime(), file);
    EXPECT_TRUE(item.setProperty(MPR_EditedCaptureTime, first).toDateTime().isNull());
    EXPECT_EQ(item.property(MPR_EditedCaptureTime).toDateTime(), first);
    EXPECT_EQ(item.setProperty(MPR_EditedCaptureTime, second).toDateTime(), first);
    EXPECT_EQ(item.property(MPR_CaptureTime).toDateTime(), file);
}

// A camera neutral that is no neutral leaves the item without one.
TEST(ImageMediaItemProperties, CameraNeutralThatDoesNotConvertIsCleared)
{
    struct Case
    {
        const char* what;
        QVariant value;
        bool set;
        double x;
    };
    DoubleVector3 plain;
    plain.x = 0.5;
    plain.y = 1.0;
    plain.z = 0.75;
    Case const cases[] = {
        {"plain vector", plain.toVariant(), true, 0.5},
        {"vector with state", QVariant::fromValue(StatefulDoubleVector3{0.25, 1.0, 0.5, 1}), true, 0.25},
        {"unset vector", QVariant::fromValue(StatefulDoubleVector3{}), false, 0.0},
        {"text", QVariant(QStringLiteral("neutral")), false, 0.0},
    };
    for (Case const& c : cases)
    {
        ImageMediaItem item(QUuid::createUuid(), 2, 1, QSize(40, 30));
        item.setProperty(MPR_CamNeutral, plain.toVariant());
        ASSERT_TRUE(item.metadata().hasCamNeutral);
        item.setProperty(MPR_CamNeutral, c.value);
        EXPECT_EQ(item.metadata().hasCamNeutral, c.set) << c.what;
        EXPECT_FLOAT_EQ(item.metadata().camNeutral[0], float(c.x)) << c.what;
    }
}
