#include "BrowserTestItems.h"
#include "DoubleVector3.h"
#include "FileNameCodec.h"
#include "MediaItemPropertyID.h"
#include "SimpleMediaItemsModel.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

using Model = MediaItemsModel;

// One row whose item has the given property values.
struct OneRow
{
    explicit OneRow(const QHash<int, QVariant>& values)
        : item(browserItem("/a/IMG_1.jpg"))
    {
        while (model.rowCount() > 0)
            model.removeMediaItemAt(model.index(0, 0));
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            item->setProperty(it.key(), it.value());
        model.appendMediaItem(item);
        model.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    QString text(int role, bool rich = false) const { return model.displayText(model.index(0, 0), role, false, rich); }

    std::shared_ptr<ImageMediaItem> item;
    SimpleMediaItemsModel model;
};

TEST(MediaItemTexts, NumbersUnitsAndFractions)
{
    struct Case { int property; QVariant value; int role; bool rich; const char* text; };
    const Case cases[] = {
        { MPR_ExposureTime, "1/250 s", Model::ExposureTimeRole, false, "1/250 sec" },
        { MPR_ExposureTime, "1/250 s", Model::ExposureTimeRole, true, "<sup>1</sup>/<sub>250</sub> sec" },
        { MPR_ExposureTime, "2 s", Model::ExposureTimeRole, false, "2 sec" },
        { MPR_ExposureTime, "0.5", Model::ExposureTimeRole, false, "0.5" },
        { MPR_FStop, 0.0f, Model::FStopRole, false, "" },
        { MPR_FStop, 5.6f, Model::FStopRole, true, "<i>\u0192</i> / 5.6" },
        { MPR_FStop, 2.8f, Model::FStopRole, false, "\u0192 / 2.8" },
        { MPR_ISO, 0, Model::ISORole, false, "" },
        { MPR_ISO, 100, Model::ISORole, false, "ISO 100" },
        { MPR_FocalLength, 35.0f, Model::FocalLengthRole, false, "35 mm" },
        { MPR_FocalLength, 18.5f, Model::FocalLengthRole, false, "18.5 mm" },
        { MPR_FocalLength, 0.0f, Model::FocalLengthRole, false, "" },
        { MPR_Flash, 0x19, Model::FlashRole, false, "Fired:Yes;Return:0;Mode:3;Function:No;RedEyeMode:No" },
        { MPR_Brightness, 0.0f, Model::BrightnessRole, false, "0" },
        { MPR_Brightness, 10.5f, Model::BrightnessRole, false, "10.5" },
        { MPR_FileSize, qlonglong(3 * 1048576 / 2), Model::FileSizeRole, false, "1.50 MB" },
        { MPR_FileSize, qlonglong(0), Model::FileSizeRole, false, "0.00 MB" },
        { MPR_FileSize, qlonglong(-1), Model::FileSizeRole, false, "" },
    };
    for (const Case& c : cases) {
        OneRow row({ { c.property, c.value } });
        EXPECT_EQ(row.text(c.role, c.rich), QString::fromUtf8(c.text)) << c.role << " " << c.value.toString().toStdString();
    }
    DoubleVector3 neutral;
    neutral.x = 0.5;
    neutral.y = 1;
    neutral.z = 0.25;
    OneRow withNeutral({ { MPR_CamNeutral, neutral.toVariant() } });
    EXPECT_EQ(withNeutral.text(Model::CamNeutralRole), "(0.50000,1.00000,0.25000)");
    // An item without a camera neutral (not an image) reads -1 three times.
    withNeutral.model.appendMediaItem(std::make_shared<MediaItem>(QUuid::createUuid(), MediaItem::ImageItem));
    EXPECT_EQ(withNeutral.model.displayText(withNeutral.model.index(1, 0), Model::CamNeutralRole, false, false),
              "(-1.00000,-1.00000,-1.00000)");
}

TEST(MediaItemTexts, SizesAndDates)
{
    OneRow row({});
    row.item->setImageSize(QSize(0, 480));
    EXPECT_EQ(row.text(Model::DimensionsRole), "");
    row.item->setImageSize(QSize(640, 480));
    EXPECT_EQ(row.text(Model::DimensionsRole), "640 x 480");
    EXPECT_EQ(row.text(Model::CaptureTimeRole), "");
    // The short format gains seconds: "M/d/yy h:mm AP" becomes "M/d/yy h:mm:ss AP".
    const QDateTime local(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::LocalTime);
    row.item->setEditTime(local.toUTC());
    EXPECT_EQ(row.text(Model::EditTimeRole), "3/5/24 2:07:09 PM");
}

// A capture time is the camera's clock: at the offset the camera recorded,
// which the text names, or, where it recorded none, the clock this computer
// read it in, with no zone named (the computer's is not the camera's). A
// camera's clock whose wall time this computer's zone skips (Berlin's gap,
// 02:00 to 03:00 on 2024-03-31) or passes twice (02:00 to 03:00 on
// 2024-10-27) is shown as the camera had it.
TEST(MediaItemTexts, CaptureTimesAreTheCamerasClock)
{
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    const QByteArray zone = qgetenv("TZ");
    const auto utc = [](int month, int day, int hour, int minute) {
        return QDateTime(QDate(2024, month, day), QTime(hour, minute, 0), Qt::UTC);
    };
    const struct {
        const char* zone;
        const char* what;
        QDateTime instant;
        QVariant offset;
        const char* shortText;
        const char* longText;
    } cases[] = {
        { "America/New_York", "an offset east", utc(6, 13, 8, 2), 7200, "6/13/24 10:02:00 AM +02:00",
          "Thursday, June 13, 2024 10:02:00 AM +02:00" },
        { "America/New_York", "an offset west, past midnight", utc(6, 13, 2, 30), -(3 * 3600 + 1800),
          "6/12/24 11:00:00 PM -03:30", "Wednesday, June 12, 2024 11:00:00 PM -03:30" },
        { "America/New_York", "UTC recorded", utc(6, 13, 8, 2), 0, "6/13/24 8:02:00 AM +00:00",
          "Thursday, June 13, 2024 8:02:00 AM +00:00" },
        { "America/New_York", "no offset recorded", utc(6, 13, 14, 2), QVariant(), "6/13/24 10:02:00 AM",
          "Thursday, June 13, 2024 10:02:00 AM" },
        { "Europe/Berlin", "an offset, the clock in this computer's gap", utc(3, 30, 17, 30), 9 * 3600,
          "3/31/24 2:30:00 AM +09:00", "Sunday, March 31, 2024 2:30:00 AM +09:00" },
        { "Europe/Berlin", "an offset, the clock in this computer's repeated hour", utc(10, 27, 1, 30), 3600,
          "10/27/24 2:30:00 AM +01:00", "Sunday, October 27, 2024 2:30:00 AM +01:00" },
        { "Europe/Berlin", "no offset, the second pass of the repeated hour", utc(10, 27, 1, 30), QVariant(),
          "10/27/24 2:30:00 AM", "Sunday, October 27, 2024 2:30:00 AM" },
        // A clock in the gap without an offset was read at the offset before
        // the gap: an hour on once the clocks went forward.
        { "Europe/Berlin", "no offset, read in this computer's gap", utc(3, 31, 1, 30), QVariant(),
          "3/31/24 3:30:00 AM", "Sunday, March 31, 2024 3:30:00 AM" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qputenv("TZ", c.zone);
        tzset();
        OneRow row({ { MPR_EditedCaptureTime, c.instant }, { MPR_CaptureOffset, c.offset } });
        EXPECT_EQ(row.text(Model::CaptureTimeRole), QString::fromUtf8(c.shortText));
        EXPECT_EQ(row.model.displayText(row.model.index(0, 0), Model::CaptureTimeRole, true, true),
                  QString::fromUtf8(c.longText));
    }
    // The edit time is this computer's own, and names its zone.
    qputenv("TZ", "America/New_York");
    tzset();
    OneRow edited({});
    edited.item->setEditTime(QDateTime(QDate(2024, 6, 13), QTime(14, 2, 0), Qt::UTC));
    EXPECT_EQ(edited.model.displayText(edited.model.index(0, 0), Model::EditTimeRole, true, false),
              QStringLiteral("Thursday, June 13, 2024 10:02:00 AM EDT"));
    if (hadZone)
        qputenv("TZ", zone);
    else
        qunsetenv("TZ");
    tzset();
}

TEST(MediaItemTexts, ToolTipsJoinTheExposureLineAndNameTheCopy)
{
    OneRow row({ { MPR_ExposureTime, "1/180 s" }, { MPR_FStop, 2.8f }, { MPR_ISO, 100 }, { MPR_FocalLength, 50.0f },
                 { MPR_CameraMake, "Canon" }, { MPR_CameraModel, "R5" } });
    const QString tip = row.model.toolTipFor(row.model.index(0, 0),
                                             { Model::FileNameRole, Model::ExposureTimeRole, Model::FStopRole,
                                               Model::ISORole, Model::FocalLengthRole, Model::CameraMakeRole,
                                               Model::CameraModelRole },
                                             false);
    EXPECT_EQ(tip, QString::fromUtf8("IMG_1.jpg\n1/180 sec at \u0192 / 2.8, ISO 100, 50 mm\nCanon R5"));
    // Without an f-number the exposure and the ISO still share a line.
    OneRow noStop({ { MPR_ExposureTime, "1/180 s" }, { MPR_ISO, 100 } });
    EXPECT_EQ(noStop.model.toolTipFor(noStop.model.index(0, 0),
                                      { Model::ExposureTimeRole, Model::FStopRole, Model::ISORole }, false),
              "1/180 sec, ISO 100");
    // A virtual copy without a copy name still gets the bullet.
    const MediaItemPtr copy = row.item->createVirtualCopy(QString());
    row.model.appendMediaItem(copy);
    EXPECT_EQ(row.model.toolTipFor(row.model.index(1, 0), { Model::FileNameRole }, false),
              QString::fromUtf8("IMG_1.jpg \u2022 "));
    OneRow empty({});
    EXPECT_EQ(empty.model.toolTipFor(empty.model.index(0, 0), { Model::ISORole }, false), "");
    EXPECT_EQ(empty.model.toolTipFor(QModelIndex(), { Model::FileNameRole }, false), "");
    EXPECT_EQ(empty.model.toolTipFor(empty.model.index(0, 0), { Model::FileNameRole }, true),
              "<span style='font-size: 24px'>IMG_1.jpg<br /></span>\n"
              "<span style='font-size: 18px'><br />\n</span>");
}

// A name whose bytes are not all UTF-8 keeps them in the item; the grid,
// the tooltip and the title show each stray byte as U+FFFD, not as a glyph
// no font has.
TEST(MediaItemTexts, ANameThatIsNotUtf8ShowsItsStrayBytesAsReplacementCharacters)
{
    const QString stored = QStringLiteral("caf") + QChar(0xF7E9) + QStringLiteral(" \u00e9t\u00e9.jpg");
    OneRow row({});
    row.item->setMediaFile(MediaFile(FilePathString(QStringLiteral("/a/") + QChar(0xF7FF) + QStringLiteral("/"), stored)));
    const QModelIndex index = row.model.index(0, 0);
    const QString shown = QStringLiteral("caf\ufffd \u00e9t\u00e9.jpg");
    EXPECT_EQ(row.model.data(index, Model::sortRole(Model::FileNameRole)).toString(), shown);
    EXPECT_EQ(row.model.toolTipFor(index, { Model::FileNameRole }, false), shown);
    EXPECT_EQ(row.model.data(index, Model::PathTextRole).toString(), QStringLiteral("/a/\ufffd/"));
    // The item's own name, which renames and file access use, keeps the byte.
    EXPECT_EQ(row.model.data(index, Model::FileNameRole).toString(), stored);
}

} // namespace
