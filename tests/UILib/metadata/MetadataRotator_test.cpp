#include "BrowserTestItems.h"
#include "MediaItemPropertyID.h"
#include "MetadataRotator.h"
#include "MetadataRotatorWidget.h"
#include "SimpleMediaItemsModel.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Roles = MediaItemsModel;

struct OneItem
{
    explicit OneItem(const QString& path)
    {
        while (model.rowCount() > 0)
            model.removeMediaItemAt(model.index(0, 0));
        item = browserItem(path);
        model.appendMediaItem(item);
    }
    SimpleMediaItemsModel model;
    std::shared_ptr<ImageMediaItem> item;
};

} // namespace

TEST(MetadataRotator, ShowsTheFileNameFirstAndClicksStepThroughTheSixFields)
{
    OneItem one(QStringLiteral("/shots/flag_pick"));
    one.item->setProperty(MPR_CameraMake, QString());
    MetadataRotatorWidget widget;
    widget.setModel(&one.model);
    widget.setIndex(one.model.index(0, 0));
    EXPECT_EQ(widget.text(), QStringLiteral("flag_pick"));
    widget.resize(200, 20);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    QSignalSpy clicked(&widget, &MetadataRotatorWidget::clicked);
    QStringList texts;
    for (int i = 0; i < 6; ++i) {
        QTest::mouseClick(&widget, Qt::LeftButton);
        texts << widget.text();
    }
    // Dimensions 40 x 30, the path as the model writes it for people, no
    // camera make or model, no capture time.
    const QString path = one.model.data(one.model.index(0, 0), MediaItemsModel::sortRole(Roles::FilePathRole)).toString();
    EXPECT_TRUE(path.contains(QStringLiteral("shots")));
    EXPECT_EQ(texts, (QStringList{ "40 x 30", path, "Unknown", "Unknown", "Unknown", "flag_pick" }));
    EXPECT_EQ(clicked.count(), 6);
    EXPECT_EQ(clicked.first().first().toInt(), int(Roles::DimensionsRole));
}

TEST(MetadataRotator, ZeroSizesAreUnknownAndCaptureTimesGainSecondsAfterTheMinutes)
{
    OneItem one(QStringLiteral("/shots/a.jpg"));
    one.item->setImageSize(QSize(0, 30));
    MetadataRotator rotator;
    rotator.setModel(&one.model);
    rotator.setValue(Roles::DimensionsRole);
    rotator.setIndex(one.model.index(0, 0));
    EXPECT_EQ(rotator.text(), QStringLiteral("Unknown"));
    one.item->setProperty(MPR_EditedCaptureTime, QDateTime(QDate(2024, 5, 1), QTime(13, 4, 5), Qt::LocalTime));
    rotator.setValue(Roles::CaptureTimeRole);
    const QString format = QLocale().dateTimeFormat(QLocale::ShortFormat);
    const QString expected = QLocale().toString(QDateTime(QDate(2024, 5, 1), QTime(13, 4, 5), Qt::LocalTime),
                                                QString(format).replace(QStringLiteral(":mm "), QStringLiteral(":mm:ss ")));
    EXPECT_EQ(rotator.text(), expected);
}

TEST(MetadataRotator, FollowsOnlyTheChangesOfItsField)
{
    OneItem one(QStringLiteral("/shots/a.jpg"));
    MetadataRotator rotator;
    rotator.setModel(&one.model);
    rotator.setValue(Roles::CameraMakeRole);
    rotator.setIndex(one.model.index(0, 0));
    QSignalSpy texts(&rotator, &MetadataRotator::changeText);
    one.model.setData(one.model.index(0, 0), QStringLiteral("Harbour"), Roles::TitleRole);
    EXPECT_EQ(texts.count(), 0);
    emit one.model.dataChanged(one.model.index(0, 0), one.model.index(0, 0), { Roles::ItemFilledRole });
    EXPECT_EQ(texts.count(), 1);
    emit one.model.dataChanged(one.model.index(0, 0), one.model.index(0, 0));
    EXPECT_EQ(texts.count(), 2);
    rotator.setIndex(QPersistentModelIndex());
    EXPECT_TRUE(rotator.text().isEmpty());
}
