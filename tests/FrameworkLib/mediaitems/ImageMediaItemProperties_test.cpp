#include "DoubleVector2.h"
#include "DoubleVector3.h"
#include "EditParameterKeys.h"
#include "ImageMediaItem.h"
#include "MediaItemPropertyID.h"
#include "MediaParamsHistory.h"
#include "StatefulDoubleVector2.h"
#include "StatefulDoubleVector3.h"

#include <QDateTime>
#include <QUuid>

#include <gtest/gtest.h>

// A read falls back to the file's time, but the previous value of the first
// capture-time edit is the null edit that was stored.
TEST(ImageMediaItemProperties, EditedCaptureTimeReadsTheFilesTimeAndReplacesANullEdit)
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

// The accessors and the property ids read and write one record: what is set
// one way reads back the other.
TEST(ImageMediaItemProperties, AccessorsAndIdsShareTheImageValues)
{
    ImageMediaItem item(QUuid::createUuid(), 2, 6, QSize(6000, 4000));
    item.setFileName(QStringLiteral("a.dng"));
    EXPECT_EQ(item.property(MPR_Orientation).toInt(), 6);
    EXPECT_EQ(item.property(MPR_UncroppedSize).toSize(), QSize(6000, 4000));

    ImageMediaItemMetadata facts;
    facts.cameraMake = QStringLiteral("Testcam");
    facts.fNumber = 2.8f;
    facts.iso = 400;
    facts.cameraProfileVersion = QStringLiteral("v7");
    facts.hasWhitePoint = true;
    facts.whiteX = 0.31;
    facts.whiteY = 0.33;
    facts.hasCamNeutral = true;
    facts.camNeutral[1] = 0.5f;
    item.setMetadata(facts);
    EXPECT_EQ(item.property(MPR_CameraMake).toString(), QStringLiteral("Testcam"));
    EXPECT_FLOAT_EQ(item.property(MPR_FStop).toFloat(), 2.8f);
    EXPECT_EQ(item.property(MPR_ISO).toInt(), 400);
    EXPECT_EQ(item.property(MPR_AuxiliaryText).toString(), QStringLiteral("v7"));
    EXPECT_DOUBLE_EQ(item.property(MPR_WhiteXY).value<DoubleVector2>().y, 0.33);
    EXPECT_DOUBLE_EQ(item.property(MPR_CamNeutral).value<DoubleVector3>().y, 0.5);

    item.setProperty(MPR_Orientation, 3);
    item.setProperty(MPR_UncroppedSize, QSize(300, 200));
    item.setProperty(MPR_LensName, QStringLiteral("50 mm"));
    item.setProperty(MPR_Flash, 0x19);
    item.setProperty(MPR_WhiteXY, QVariant::fromValue(StatefulDoubleVector2{ 0.4, 0.38, 1 }));
    EXPECT_EQ(item.orientation(), 3);
    EXPECT_EQ(item.imageSize(), QSize(300, 200));
    EXPECT_EQ(item.croppedSize(), QSize(300, 200));
    EXPECT_EQ(item.record().lensName, QStringLiteral("50 mm"));
    EXPECT_EQ(item.metadata().lensName, QStringLiteral("50 mm"));
    EXPECT_EQ(item.metadata().flash, 0x19);
    EXPECT_DOUBLE_EQ(item.metadata().whiteX, 0.4);
    EXPECT_TRUE(item.hasWhitePoint());
    EXPECT_EQ(item.metadata().cameraMake, QStringLiteral("Testcam")) << "other values stay";
}

// A copy holds its own values: renders and other threads change copies and
// the original must not follow.
TEST(ImageMediaItemProperties, ACopyNeverChangesTheOriginal)
{
    ImageMediaItem original(QUuid::createUuid(), 2, 1, QSize(40, 30));
    original.setProperty(MPR_CameraModel, QStringLiteral("TC-1"));
    QDateTime const file(QDate(2024, 5, 1), QTime(10, 0));
    original.setProperty(MPR_CaptureTime, file);
    MediaItemPtr const copy = original.clone();
    ImageMediaItem assigned(original);

    for (MediaItem* changed : { copy.get(), static_cast<MediaItem*>(&assigned) })
    {
        changed->setProperty(MPR_CameraModel, QStringLiteral("TC-9"));
        changed->setProperty(MPR_CaptureTime, QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
        changed->setProperty(MPR_UncroppedSize, QSize(8, 8));
        changed->setProperty(MPR_Orientation, 8);
    }
    EXPECT_EQ(original.property(MPR_CameraModel).toString(), QStringLiteral("TC-1"));
    EXPECT_EQ(original.property(MPR_CaptureTime).toDateTime(), file);
    EXPECT_EQ(original.imageSize(), QSize(40, 30));
    EXPECT_EQ(original.orientation(), 1);
    EXPECT_EQ(copy->property(MPR_CameraModel).toString(), QStringLiteral("TC-9"));
}

// Only camera raw and DNG files have a white point (supportsProperty): the white a raw's
// temperature and tint are measured against. Other ids answer for any file,
// and every image reads and writes the white point it keeps.
TEST(ImageMediaItemProperties, OnlyRawAndDngFilesCarryTheWhitePoint)
{
    struct Case
    {
        const char* fileName;
        bool carries;
    };
    for (Case const& c : { Case{"a.jpg", false}, Case{"a.tif", false}, Case{"a.psd", false}, Case{"a.dng", true},
                           Case{"a.cr2", true}, Case{"a.NEF", true}, Case{"", false} })
    {
        ImageMediaItem item(QUuid::createUuid(), 3, 1, QSize(40, 30));
        item.setFileName(QString::fromLatin1(c.fileName));
        ImageMediaItemMetadata facts;
        facts.hasWhitePoint = true;
        facts.whiteX = 0.31;
        facts.whiteY = 0.33;
        item.setMetadata(facts);
        EXPECT_EQ(item.supportsProperty(MPR_WhiteXY), c.carries) << c.fileName;
        // Every image reads and writes the white point it keeps.
        EXPECT_DOUBLE_EQ(item.property(MPR_WhiteXY).value<DoubleVector2>().x, 0.31) << c.fileName;
        EXPECT_DOUBLE_EQ(
            item.setProperty(MPR_WhiteXY, QVariant::fromValue(StatefulDoubleVector2{ 0.4, 0.38, 1 })).value<DoubleVector2>().x,
            0.31)
            << c.fileName;
        EXPECT_DOUBLE_EQ(item.metadata().whiteX, 0.4) << c.fileName;
        EXPECT_TRUE(item.supportsProperty(MPR_ISO)) << c.fileName;
        EXPECT_FALSE(static_cast<MediaItem const&>(MediaItem()).supportsProperty(MPR_ISO));
    }
}

// The cropped size ('exip') is the stored one, unknown (-1 x -1) until it is
// worked out; a new pixel size ('exio') works it out from the edit's crop,
// the same size again leaves it, an unknown size makes it unknown.
TEST(ImageMediaItemProperties, CroppedSizeFollowsTheUncroppedSize)
{
    ImageMediaItem unknown(QUuid::createUuid(), 3, 1, QSize(-1, -1));
    EXPECT_EQ(unknown.property(MPR_Dimensions).toSize(), QSize(-1, -1));
    EXPECT_FALSE(unknown.setProperty(MPR_Dimensions, QSize(5, 5)).isValid());
    EXPECT_EQ(unknown.property(MPR_Dimensions).toSize(), QSize(-1, -1));
    // The same unknown size again: still unknown, not the pixel size.
    unknown.setProperty(MPR_UncroppedSize, QSize(-1, -1));
    EXPECT_EQ(unknown.property(MPR_Dimensions).toSize(), QSize(-1, -1));

    // A known pixel size with the crop off: the whole picture.
    ImageMediaItem item(QUuid::createUuid(), 3, 1, QSize(-1, -1));
    item.params().setValue(EditKey::CropAndRotation, QStringLiteral("{0,0,0,0.5,0.5}"));
    item.params().setValue(EditKey::CropEnable, false);
    item.setProperty(MPR_UncroppedSize, QSize(6000, 4000));
    EXPECT_EQ(item.property(MPR_Dimensions).toSize(), QSize(6000, 4000));
    // A stored size is kept while the pixel size stays.
    item.setCroppedSize(QSize(-1, -1));
    item.setProperty(MPR_UncroppedSize, QSize(6000, 4000));
    EXPECT_EQ(item.property(MPR_Dimensions).toSize(), QSize(-1, -1));
    // The crop on: half of each side.
    item.params().setValue(EditKey::CropEnable, true);
    item.setProperty(MPR_UncroppedSize, QSize(4000, 2000));
    EXPECT_EQ(item.property(MPR_Dimensions).toSize(), QSize(2000, 1000));
    item.setProperty(MPR_UncroppedSize, QSize(-1, 7));
    EXPECT_EQ(item.property(MPR_Dimensions).toSize(), QSize(-1, -1));
    // The pixel size given directly follows the same rule.
    item.setImageSize(QSize(600, 400));
    EXPECT_EQ(item.property(MPR_Dimensions).toSize(), QSize(300, 200));

    // A new item's edit holds no crop: its cropped size is its pixel size.
    ImageMediaItem fresh(QUuid::createUuid(), 3, 1, QSize(640, 480));
    EXPECT_EQ(fresh.property(MPR_Dimensions).toSize(), QSize(640, 480));
}

// A history set directly gives the cropped size of its edit, as one set
// through the property does; an item that cannot be shown has none.
TEST(ImageMediaItemProperties, ANewHistoryWorksTheCroppedSizeOut)
{
    MediaParams halved;
    halved.setValue(EditKey::CropAndRotation, QStringLiteral("{0,0,0,0.5,0.5}"));
    halved.setValue(EditKey::CropEnable, true);
    const MediaParamsHistory cropped(halved, QString());
    struct Case { const char* name; bool direct; MediaParamsHistory history; QSize size; };
    const Case cases[] = {
        { "a crop, set directly", true, cropped, QSize(300, 200) },
        { "a crop, through the property", false, cropped, QSize(300, 200) },
        { "no edit, set directly", true, MediaParamsHistory(), QSize(600, 400) },
    };
    for (const Case& c : cases) {
        ImageMediaItem item(QUuid::createUuid(), 3, 1, QSize(600, 400));
        item.setHistory(cropped);
        item.setCroppedSize(QSize(1, 1));
        if (c.direct)
            item.setHistory(c.history);
        else
            item.setProperty(MPR_EditHistory, QVariant::fromValue(c.history));
        EXPECT_EQ(item.croppedSize(), c.size) << c.name;
        EXPECT_EQ(item.property(MPR_Dimensions).toSize(), c.size) << c.name;
    }
    ImageMediaItem missing(QUuid::createUuid(), 3, 1, QSize(600, 400));
    missing.setMediaFileValidity(4);
    missing.setHistory(cropped);
    EXPECT_EQ(missing.property(MPR_Dimensions).toSize(), QSize(-1, -1));
}

// A new file's item: a master of its own, filed under the record's folder
// and name, with the record's type and validities, its size still unknown.
TEST(ImageMediaItemProperties, AnItemOfAFileRecordIsANewMasterOfThatFile)
{
    MediaFile file(FilePathString(QStringLiteral("/photos/"), QStringLiteral("a.cr2")));
    file.setFileType(1);
    file.setValidity(2);
    file.setSidecarValidity(2);
    const QUuid id = QUuid::createUuid();
    ImageMediaItem item(file, id);
    EXPECT_EQ(item.id(), id);
    EXPECT_TRUE(item.isMaster());
    EXPECT_EQ(item.masterId(), id);
    EXPECT_EQ(item.mediaFile().path(), file.path());
    EXPECT_EQ(item.folder(), QStringLiteral("/photos/"));
    EXPECT_EQ(item.fileName(), QStringLiteral("a.cr2"));
    EXPECT_EQ(item.mediaFileValidity(), 2);
    EXPECT_EQ(item.mediaFile().sidecarValidity(), 2);
    EXPECT_EQ(item.property(MPR_FileType).toInt(), 1);
    EXPECT_LT(item.imageSize().width(), 0);
    EXPECT_FALSE(item.isFilled());
    // Not read yet: the orientation at capture is not known.
    EXPECT_EQ(item.property(MPR_OriginalOrientation).toInt(), 0);
    // A null id is replaced by a new one.
    const ImageMediaItem fresh(file, QUuid());
    EXPECT_FALSE(fresh.id().isNull());
    EXPECT_EQ(fresh.masterId(), fresh.id());
}

// The type is the file record's: an item made with another reads the record.
TEST(ImageMediaItemProperties, TheFileTypeIsTheFileRecords)
{
    ImageMediaItem item(QUuid::createUuid(), 3, 1, QSize(10, 10));
    EXPECT_EQ(item.property(MPR_FileType).toInt(), 3);
    MediaFile file(FilePathString(QStringLiteral("/p/"), QStringLiteral("x.dng")));
    file.setFileType(7);
    item.setMediaFile(file);
    EXPECT_EQ(item.property(MPR_FileType).toInt(), 7);
}
