/*
 * Drives the rotating metadata read-out in three forms: as a plain widget that steps on clicks, as
 * the bare rotator behind a text signal, and as a graphics widget inside a scene. Each test builds
 * its own model of a single row, hands it to the read-out, points it at row 0 and picks a field or
 * clicks through them. The model's item stays reachable from the test, so its properties can be
 * changed directly while the read-out looks at it through the model. The text that comes back is
 * then compared with what the model or the locale gives.
 */
#include "BrowserTestItems.h"
#include "EditableGraphicsTextItem.h"
#include "MediaItemPropertyID.h"
#include "MetadataRotator.h"
#include "MetadataRotatorGraphicsWidget.h"
#include "MetadataRotatorWidget.h"
#include "SimpleMediaItemsModel.h"
#include "UiTestApplication.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGraphicsWidget>
#include <QMenu>

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Roles = MediaItemsModel;

// A model whose row 0 is the given item and nothing else, so the tests can use index(0, 0) without
// searching.
struct OneItem
{
    explicit OneItem(const QString& path)
    {
        // Rows the model may start with go first; otherwise the appended item would not be row 0.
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
    // Six clicks make one full round: the name is on show before the first, and the sixth brings
    // it back as the last text.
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
    // The signal carries the field just reached, not the one left: the first click goes from the
    // name to the dimensions.
    EXPECT_EQ(clicked.first().first().toInt(), int(Roles::DimensionsRole));
}

TEST(MetadataRotator, ZeroSizesAreUnknownAndCaptureTimesGainSecondsAfterTheMinutes)
{
    OneItem one(QStringLiteral("/shots/a.jpg"));
    // One zero side is enough: 0 x 30 must not be shown as a size although the height is valid.
    one.item->setImageSize(QSize(0, 30));
    MetadataRotator rotator;
    rotator.setModel(&one.model);
    rotator.setValue(Roles::DimensionsRole);
    rotator.setIndex(one.model.index(0, 0));
    EXPECT_EQ(rotator.text(), QStringLiteral("Unknown"));
    one.item->setProperty(MPR_EditedCaptureTime, QDateTime(QDate(2024, 5, 1), QTime(13, 4, 5), Qt::LocalTime));
    rotator.setValue(Roles::CaptureTimeRole);
    // The expected text is built from the locale's own short format, so the test holds in any
    // locale. Seconds go in only where a space follows the minutes: "h:mm AP" becomes "h:mm:ss
    // AP", while a format ending in "mm" stays as it is.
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
    // The make is on show, so a new title must not cause a signal.
    one.model.setData(one.model.index(0, 0), QStringLiteral("Harbour"), Roles::TitleRole);
    EXPECT_EQ(texts.count(), 0);
    // This role counts as a change of whatever field is shown. The make is the same as before, so
    // the signal tells of a refresh, not of a different text.
    emit one.model.dataChanged(one.model.index(0, 0), one.model.index(0, 0), { Roles::ItemFilledRole });
    EXPECT_EQ(texts.count(), 1);
    // In Qt a change without a list of roles means that any role may have changed, so it has to
    // refresh as well.
    emit one.model.dataChanged(one.model.index(0, 0), one.model.index(0, 0));
    EXPECT_EQ(texts.count(), 2);
    // Without an item the text is empty, unlike the "Unknown" of an item that lacks the value.
    rotator.setIndex(QPersistentModelIndex());
    EXPECT_TRUE(rotator.text().isEmpty());
}

// The thumbnails' form: a long path loses its beginning, so its folder and
// file stay in view, and a right-click opens the read-out's own menu of
// the six fields.
TEST(MetadataRotator, TheSceneFormKeepsAPathsEndAndHasItsOwnMenu)
{
    OneItem one(QStringLiteral("/a/very/long/folder/of/holiday/photographs/from/last/summer/harbour_final"));
    QGraphicsScene scene;
    QGraphicsView view(&scene);
    // The scene owns the frame once it is added, and the frame owns the read-out as its parent, so
    // neither is deleted here.
    auto* frame = new QGraphicsWidget;
    scene.addItem(frame);
    auto* readOut = new MetadataRotatorGraphicsWidget(frame);
    readOut->setModel(&one.model);
    readOut->setIndex(one.model.index(0, 0));
    readOut->setValue(Roles::FilePathRole);
    // At 120 units wide the long path cannot fit, which forces the shortening checked below.
    readOut->setGeometry(QRectF(0, 0, 120, 20));
    view.resize(200, 60);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QCoreApplication::processEvents();
    const QString shown = readOut->textItem()->toPlainText();
    EXPECT_TRUE(shown.startsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("harbour_final"))) << shown.toStdString();

    QStringList entries;
    // Registered before the right-click, because the entries are read as soon as sendEvent
    // returns; the menu has to be opened, read and closed by then.
    UiTestApplication::answerNextPopup<QMenu>([&entries](QMenu* menu) {
        for (QAction* action : menu->actions())
            entries << action->text();
        menu->close();
    });
    // The event needs viewport coordinates, so the point goes from the item to the scene to the
    // view.
    const QPoint at = view.mapFromScene(readOut->mapToScene(QPointF(10, 10)));
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, at, view.viewport()->mapToGlobal(at));
    QApplication::sendEvent(view.viewport(), &rightClick);
    EXPECT_EQ(entries.size(), 6);
}
