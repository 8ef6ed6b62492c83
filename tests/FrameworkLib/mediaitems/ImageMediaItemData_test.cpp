/*
 * Checks the data behind an image item: values are read and written by property number, and a
 * write returns the value it replaces. Writing the uncropped size also works out the cropped size
 * from the edit in the history, so those tests set the history first. Some tests look into record
 * directly, for state that the properties do not show. The last ones cover which file names
 * support a white point and what each way of copying takes along.
 */
#include "ImageMediaItemData.h"

#include "DoubleVector2.h"
#include "DoubleVector3.h"
#include "EditParameterKeys.h"
#include "MediaItemPropertyID.h"
#include "MediaParamsHistory.h"

#include <gtest/gtest.h>

namespace {
// Puts the crop into layer 0 of a history, where a later write of the uncropped size finds it.
ImageMediaItemData withEdit(bool cropEnabled, const QString& crop)
{
    ImageMediaItemData data;
    MediaParams params;
    params.setValue(0, EditKey::CropEnable, cropEnabled);
    params.setValue(0, EditKey::CropAndRotation, crop);
    data.setHistory(MediaParamsHistory(params, QStringLiteral("edit")));
    return data;
}
}  // namespace

TEST(ImageMediaItemDataTest, NewItemAnswersNeutralValues)
{
    ImageMediaItemData const data;
    EXPECT_EQ(data.itemType(), MediaItem::ImageItem);
    EXPECT_EQ(data.property(MPR_UncroppedSize).toSize(), QSize(-1, -1));
    EXPECT_EQ(data.property(MPR_Dimensions).toSize(), QSize(-1, -1));
    EXPECT_TRUE(data.property(MPR_CaptureTime).toDateTime().isNull());
    EXPECT_TRUE(data.property(MPR_EditedCaptureTime).toDateTime().isNull());
    EXPECT_EQ(data.property(MPR_ISO).toInt(), 0);
    EXPECT_TRUE(data.property(MPR_CameraMake).toString().isEmpty());
    // A white point that was never set still answers with the vector type and zeros, so a reader
    // can convert it without asking first.
    QVariant const white = data.property(MPR_WhiteXY);
    ASSERT_EQ(white.userType(), DoubleVector2::metaType());
    EXPECT_EQ(white.value<DoubleVector2>().x, 0.0);
    EXPECT_FALSE(data.hasValidSize());
    // A number that names no property here gives an invalid variant, unlike a known property
    // without a value.
    EXPECT_FALSE(data.property(0x6578696B).isValid());
    EXPECT_EQ(data.record.camNeutral.z, 0.0);
}

TEST(ImageMediaItemDataTest, EditedCaptureTimeFallsBackToTheFilesTime)
{
    ImageMediaItemData data;
    QDateTime const file(QDate(2020, 5, 1), QTime(10, 0));
    QDateTime const edited(QDate(2021, 6, 2), QTime(11, 30));
    data.setProperty(MPR_CaptureTime, file);
    // With no edited time stored, a read answers the file's time. The fallback happens on reading
    // and stores nothing, as the null returned by the next write shows.
    EXPECT_EQ(data.property(MPR_EditedCaptureTime).toDateTime(), file);
    // Never edited: the previous value is null, not the time a read showed.
    EXPECT_TRUE(data.setProperty(MPR_EditedCaptureTime, edited).toDateTime().isNull());
    EXPECT_EQ(data.property(MPR_EditedCaptureTime).toDateTime(), edited);
    EXPECT_EQ(data.setProperty(MPR_EditedCaptureTime, file).toDateTime(), edited);
    // The two writes to the edited time have left the file's own time alone.
    EXPECT_EQ(data.property(MPR_CaptureTime).toDateTime(), file);
}

TEST(ImageMediaItemDataTest, UncroppedSizeDecidesTheCroppedSize)
{
    // The rectangle would halve both sides, but it is switched off, so the dimensions equal the
    // uncropped size.
    ImageMediaItemData data = withEdit(false, QStringLiteral("{0,0,0,0.5,0.5}"));
    EXPECT_EQ(data.setProperty(MPR_UncroppedSize, QSize(6000, 4000)).toSize(), QSize(-1, -1));
    EXPECT_EQ(data.property(MPR_Dimensions).toSize(), QSize(6000, 4000));
    EXPECT_TRUE(data.hasValidSize());

    ImageMediaItemData cropped = withEdit(true, QStringLiteral("{0,0,0,0.5,0.5}"));
    cropped.setProperty(MPR_UncroppedSize, QSize(6000, 4000));
    EXPECT_EQ(cropped.property(MPR_Dimensions).toSize(), QSize(3000, 2000));
    // The same size again leaves the cropped size as it is.
    cropped.record.croppedSize = QSize(-1, -1);
    // The -1 x -1 planted in the record is a marker: had the same size triggered the crop again,
    // 3000 x 2000 would be back.
    cropped.setProperty(MPR_UncroppedSize, QSize(6000, 4000));
    EXPECT_EQ(cropped.property(MPR_Dimensions).toSize(), QSize(-1, -1));
    // A string does not convert to a QSize, so the size becomes unknown and there is nothing to
    // crop.
    cropped.setProperty(MPR_UncroppedSize, QString());
    EXPECT_EQ(cropped.property(MPR_Dimensions).toSize(), QSize(-1, -1));
    // The cropped size is read-only.
    EXPECT_FALSE(cropped.setProperty(MPR_Dimensions, QSize(5, 5)).isValid());
    EXPECT_EQ(cropped.property(MPR_Dimensions).toSize(), QSize(-1, -1));
}

TEST(ImageMediaItemDataTest, VectorsKeepTheirStateInTheRecord)
{
    ImageMediaItemData data;
    StatefulDoubleVector2 white;
    white.x = 0.3457;
    white.y = 0.3585;
    white.state = 1;
    // The variant carries the state along with the numbers. A read as DoubleVector2 gives x and y
    // only, so the test looks for the state in the record.
    data.setProperty(MPR_WhiteXY, white.toVariant());
    EXPECT_TRUE(data.record.whiteXY.isSet());
    EXPECT_EQ(data.property(MPR_WhiteXY).value<DoubleVector2>().y, 0.3585);
    // A value that is no vector clears the numbers and the state together, while the write still
    // returns the old vector.
    QVariant const previous = data.setProperty(MPR_WhiteXY, QStringLiteral("text"));
    EXPECT_EQ(previous.value<DoubleVector2>().x, 0.3457);
    EXPECT_FALSE(data.record.whiteXY.isSet());
    EXPECT_EQ(data.record.whiteXY.x, 0.0);

    StatefulDoubleVector3 neutral;
    neutral.x = 0.5;
    neutral.y = 1.0;
    neutral.z = 0.7;
    neutral.state = 1;
    data.setProperty(MPR_CamNeutral, neutral.toVariant());
    EXPECT_EQ(data.property(MPR_CamNeutral).value<DoubleVector3>().z, 0.7);
}

TEST(ImageMediaItemDataTest, NumbersConvertWithFallbacks)
{
    ImageMediaItemData data;
    // Text that reads as a number is converted, 400 here; text that does not becomes 0 instead of
    // keeping the old value.
    data.setProperty(MPR_ISO, QStringLiteral("400"));
    EXPECT_EQ(data.property(MPR_ISO).toInt(), 400);
    data.setProperty(MPR_Flash, QStringLiteral("x"));
    EXPECT_EQ(data.property(MPR_Flash).toInt(), 0);
    // The value goes in as a double and is compared as a float, since 2.8 has no exact binary
    // form.
    EXPECT_FLOAT_EQ(data.setProperty(MPR_FStop, 2.8).toFloat(), 0.0f);
    EXPECT_FLOAT_EQ(data.property(MPR_FStop).toFloat(), 2.8f);
    EXPECT_EQ(data.setProperty(MPR_CameraModel, QStringLiteral("X100")).toString(), QString());
    EXPECT_EQ(data.propertyValues().value(MPR_CameraModel).toString(), QStringLiteral("X100"));
    // The map also lists properties that have no value: four were written here, yet it holds 21.
    // Adding a property to the map changes this number.
    EXPECT_EQ(data.propertyValues().size(), 21);
}

TEST(ImageMediaItemDataTest, WhitePointOnlyForRawAndDng)
{
    ImageMediaItemData data;
    // Only the name is set and no file exists, so the extension decides. The upper-case DNG below
    // shows that case does not matter.
    data.fileName = QStringLiteral("photo.jpg");
    EXPECT_FALSE(data.supportsProperty(MPR_WhiteXY));
    EXPECT_TRUE(data.supportsProperty(MPR_ISO));
    data.fileName = QStringLiteral("photo.DNG");
    EXPECT_TRUE(data.supportsProperty(MPR_WhiteXY));
    data.fileName = QStringLiteral("photo.cr2");
    EXPECT_TRUE(data.supportsProperty(MPR_WhiteXY));
}

TEST(ImageMediaItemDataTest, CopiesTakeEveryImageField)
{
    ImageMediaItemData source;
    source.setProperty(MPR_LensName, QStringLiteral("35mm"));
    source.setProperty(MPR_UncroppedSize, QSize(10, 20));
    ImageMediaItemData target;
    target.copyPropertiesFrom(source);
    EXPECT_EQ(target.property(MPR_LensName).toString(), QStringLiteral("35mm"));
    EXPECT_EQ(target.property(MPR_UncroppedSize).toSize(), QSize(10, 20));

    // This object also calls itself an image item but holds an int, with no image fields to give.
    // The item type alone therefore does not prove that a source can be read as image data, and
    // copyFrom has to leave the lens name as it was.
    MediaItem::PrivateData<int> other(MediaItem::ImageItem);
    target.copyFrom(other);
    EXPECT_EQ(target.property(MPR_LensName).toString(), QStringLiteral("35mm"));

    // The caller owns what clone and copyWithIdentity return, hence the unique_ptr.
    std::unique_ptr<ImageMediaItemData> const copy(source.clone());
    EXPECT_EQ(copy->property(MPR_UncroppedSize).toSize(), QSize(10, 20));

    QUuid const identity = QUuid::createUuid();
    // The identity and the file name come from the arguments, everything else checked here from
    // the source.
    std::unique_ptr<ImageMediaItemData> const moved(source.copyWithIdentity(identity, QStringLiteral("b.dng")));
    EXPECT_EQ(moved->identity(), identity);
    EXPECT_EQ(moved->fileName, QStringLiteral("b.dng"));
    EXPECT_EQ(moved->property(MPR_LensName).toString(), QStringLiteral("35mm"));
}
