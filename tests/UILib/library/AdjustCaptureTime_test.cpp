/*
 * Tests the dialog that shifts the capture times of the selected images. The fixture fills a model
 * with three images and makes the first one current. The tests then either build the dialog on a
 * fixed time and work its fields, or make the static calls that act on the whole selection. Day,
 * hour, minute and second fields, direction and adjusted time all stand for one signed offset, so
 * a change to one has to show in the others.
 */
#include "AdjustCaptureTime.h"
#include "BrowserTestItems.h"
#include "MediaItemPropertyID.h"
#include "MenuByKeys.h"
#include "PicklistWidget.h"
#include "SimpleMediaItemsModel.h"
#include "UiGrab.h"
#include "WhenModal.h"

#include <QDateTimeEdit>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A fixed local time keeps the results free of the clock; local, because timeOf converts to local
// time as well.
const QDateTime kNoon(QDate(2024, 5, 1), QTime(12, 0, 0), Qt::LocalTime);

// Three selected images: two with capture times (the first with an
// original time as the camera wrote it), one without any.
class AdjustCaptureTimeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Starts from an empty model, so that row i holds items[i].
        while (model.rowCount() > 0)
            model.removeMediaItemAt(model.index(0, 0));
        for (int i = 0; i < 3; ++i) {
            items << browserItem(QStringLiteral("/t/%1.jpg").arg(i));
            model.appendMediaItem(items.last());
        }
        // Row 0 has the original 11:00 and the edited 12:00, row 1 only an edited 12:01, row 2
        // nothing.
        items[0]->setProperty(MPR_CaptureTime, kNoon.addSecs(-3600));
        items[0]->setProperty(MPR_EditedCaptureTime, kNoon);
        items[1]->setProperty(MPR_EditedCaptureTime, kNoon.addSecs(60));
        deliverQueuedEvents();
        // The first call makes row 0 both current and the sole selected row; the next two add rows
        // without moving the current one.
        model.selectionModel()->setCurrentIndex(model.index(0, 0), QItemSelectionModel::ClearAndSelect);
        model.selectionModel()->select(model.index(1, 0), QItemSelectionModel::Select);
        model.selectionModel()->select(model.index(2, 0), QItemSelectionModel::Select);
    }

    // Asks the model and not the item, so it sees the time that a view would show.
    QDateTime timeOf(int row) const
    {
        return model.data(model.index(row, 0), MediaItemsModel::CaptureTimeRole).toDateTime().toLocalTime();
    }

    SimpleMediaItemsModel model;
    QList<std::shared_ptr<ImageMediaItem>> items;
};

} // namespace

TEST_F(AdjustCaptureTimeTest, FieldsAndTheAdjustedTimeFollowEachOther)
{
    AdjustCaptureTime dialog(kNoon, &model);
    EXPECT_EQ(dialog.summaryText(), QStringLiteral("+ 0 D 0:00:00"));
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("countLabel"))->text(), QStringLiteral("3 Selected Images"));
    auto* adjusted = dialog.findChild<QDateTimeEdit*>(QStringLiteral("adjustedDateTimeEdit"));
    // 90061 s = 1 day, 1 hour, 1 minute, 1 second
    adjusted->setDateTime(kNoon.addSecs(90061));
    EXPECT_EQ(dialog.findChild<QSpinBox*>(QStringLiteral("daySpinBox"))->value(), 1);
    EXPECT_EQ(dialog.findChild<QSpinBox*>(QStringLiteral("hourSpinBox"))->value(), 1);
    EXPECT_EQ(dialog.findChild<QSpinBox*>(QStringLiteral("minuteSpinBox"))->value(), 1);
    EXPECT_EQ(dialog.findChild<QSpinBox*>(QStringLiteral("secondSpinBox"))->value(), 1);
    EXPECT_EQ(dialog.findChild<PicklistWidget*>(QStringLiteral("adjustDirectionPicklist"))->currentData().toInt(), 1);
    // 2 d 3:05:09 earlier
    adjusted->setDateTime(kNoon.addSecs(-(2 * 86400 + 3 * 3600 + 5 * 60 + 9)));
    // The offset is 172800 + 10800 + 300 + 9 = 183909 seconds, which puts the adjusted time at 29
    // April, 8:54:51.
    EXPECT_EQ(dialog.summaryText(), QStringLiteral("- 2 D 3:05:09"));
    EXPECT_EQ(dialog.adjustmentSeconds(), -(2 * 86400 + 3 * 3600 + 5 * 60 + 9));
    dialog.findChild<QSpinBox*>(QStringLiteral("daySpinBox"))->setValue(0);
    // Only the days are dropped: the direction stays backwards and 11109 seconds remain.
    EXPECT_EQ(dialog.adjustmentSeconds(), -(3 * 3600 + 5 * 60 + 9));
    EXPECT_EQ(AdjustCaptureTime::displayFormat(QLocale(QLocale::English, QLocale::UnitedStates)),
              QStringLiteral("M/d/yyyy h:mm:ss AP"));
}

TEST_F(AdjustCaptureTimeTest, TypedDaysAndTheChosenDirectionMoveTheAdjustedTime)
{
    AdjustCaptureTime dialog(kNoon, &model);
    dialog.show();
    dialog.activateWindow();
    // Key presses need an active window to reach the focused field.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    auto* holder = dialog.findChild<QWidget*>(QStringLiteral("holder"));
    ASSERT_TRUE(holder);
    EXPECT_TRUE(holder->property("AdjustCaptureTime").toBool());
    EXPECT_TRUE(dialog.findChild<QWidget*>(QStringLiteral("adjustHolder"))->property("PanelContents").toBool());
    auto* info = dialog.findChild<QLabel*>(QStringLiteral("selectionInfoLabel"));
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->property("Information").toBool());
    EXPECT_EQ(dialog.findChild<QWidget*>(QStringLiteral("selectionInfoHolder"))->layout()->contentsMargins().top(), 40);

    auto* days = dialog.findChild<QSpinBox*>(QStringLiteral("daySpinBox"));
    days->setFocus();
    // Selects the digits in the field, so that the typed 1 replaces them and is not added to them.
    QTest::keyClick(days, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(days, QStringLiteral("1"));
    auto* direction = dialog.findChild<PicklistWidget*>(QStringLiteral("adjustDirectionPicklist"));
    // Counted from the top each time the menu opens: two Downs reach Subtracting and, further
    // down, one Down reaches the other direction, whatever was chosen before.
    typeIntoMenu(direction, {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return});
    EXPECT_EQ(direction->currentText(), QStringLiteral("Subtracting"));
    auto* adjusted = dialog.findChild<QDateTimeEdit*>(QStringLiteral("adjustedDateTimeEdit"));
    // The direction turns the sign alone; the typed day stays as it is.
    EXPECT_EQ(adjusted->dateTime(), kNoon.addDays(-1));
    EXPECT_EQ(dialog.summaryText(), QStringLiteral("- 1 D 0:00:00"));
    UiGrab::of(dialog, QStringLiteral("adjust-capture-time"));
    typeIntoMenu(direction, {Qt::Key_Down, Qt::Key_Return});
    EXPECT_EQ(adjusted->dateTime(), kNoon.addDays(1));
    EXPECT_EQ(dialog.summaryText(), QStringLiteral("+ 1 D 0:00:00"));
}

TEST_F(AdjustCaptureTimeTest, AdjustMovesTheTimedImagesAndSkipsTheOneWithout)
{
    // Set up before the call below, which shows the dialog and returns only when it has been
    // closed.
    whenModal<AdjustCaptureTime>([](AdjustCaptureTime* dialog) {
        dialog->findChild<QSpinBox*>(QStringLiteral("daySpinBox"))->setValue(1);
        dialog->findChild<QPushButton*>(QStringLiteral("adjustButton"))->click();
    });
    EXPECT_TRUE(AdjustCaptureTime::adjustCaptureTime(&model, nullptr));
    EXPECT_EQ(timeOf(0), kNoon.addDays(1));
    // Both images move by the same day from their edited times, so the minute between them is
    // kept.
    EXPECT_EQ(timeOf(1), kNoon.addSecs(60).addDays(1));
    EXPECT_FALSE(model.data(model.index(2, 0), MediaItemsModel::CaptureTimeRole).toDateTime().isValid());
}

TEST_F(AdjustCaptureTimeTest, WithoutACurrentTimeThereIsNothingToAdjust)
{
    // Rows 0 and 1 stay selected and have times, yet the adjustment is refused: the current image
    // decides, not the selection.
    model.selectionModel()->setCurrentIndex(model.index(2, 0), QItemSelectionModel::Select);
    EXPECT_FALSE(AdjustCaptureTime::canAdjust(&model));
    EXPECT_FALSE(AdjustCaptureTime::adjustCaptureTime(&model, nullptr));
    EXPECT_EQ(timeOf(0), kNoon);
}

TEST_F(AdjustCaptureTimeTest, RevertRestoresOriginalsAndKeepsTimesThatHaveNone)
{
    int messages = 0;
    whenModal<QMessageBox>([&](QMessageBox* box) {
        ++messages;
        box->accept();
    });
    EXPECT_TRUE(AdjustCaptureTime::revertCaptureTime(&model, nullptr));
    // Back from the edited 12:00 to the original 11:00.
    EXPECT_EQ(timeOf(0), kNoon.addSecs(-3600));
    // No original time: the capture time stays.
    EXPECT_EQ(timeOf(1), kNoon.addSecs(60));
    // Shows that the box did come up, as the count is raised only in its handler.
    EXPECT_EQ(messages, 1);
}
