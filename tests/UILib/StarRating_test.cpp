// The star rating picker and its widget and graphics forms.
#include "StarRatingGraphicsWidget.h"
#include "StarRatingPicker.h"
#include "StarRatingWidget.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTest>

namespace {

TEST(StarRatingPicker, SettingClampsAndAPlainClickOnTheRatingClearsIt)
{
    StarRatingPicker picker;
    QSignalSpy changed(&picker, &StarRatingPicker::starRatingChanged);
    QSignalSpy clicked(&picker, &StarRatingPicker::clicked);
    picker.setStarRating(9);
    picker.setStarRating(5);
    EXPECT_EQ(picker.starRating(), 5);
    picker.setStarRating(-1);
    EXPECT_EQ(picker.starRating(), 0);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(clicked.count(), 0);

    // A release with nothing under the pointer and no rating: nothing.
    picker.release();
    EXPECT_EQ(clicked.count(), 0);

    picker.setStarRating(3);
    changed.clear();
    picker.hoverAt(45); // the third star of 20 px
    picker.press();
    picker.release();
    EXPECT_EQ(picker.starRating(), 0);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 0);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toInt(), 0);

    // Pressed on the second, dragged to the fourth and back to the third of
    // a rating of 3: the candidate is the rating, so nothing.
    picker.setStarRating(3);
    changed.clear();
    clicked.clear();
    picker.hoverAt(25);
    picker.press();
    picker.hoverAt(65);
    picker.hoverAt(45);
    picker.release();
    EXPECT_EQ(picker.starRating(), 3);
    EXPECT_EQ(changed.count() + clicked.count(), 0);

    // Past the last star counts as the fifth.
    picker.hoverAt(240);
    EXPECT_EQ(picker.hover(), 5);
    picker.press();
    picker.release();
    EXPECT_EQ(picker.starRating(), 5);

    // Read-only: the pointer is ignored, setting still works.
    picker.setReadOnly(true);
    picker.hoverAt(5);
    picker.press();
    picker.release();
    EXPECT_EQ(picker.starRating(), 5);
    picker.clearStarRating();
    EXPECT_EQ(picker.starRating(), 0);
}

TEST(StarRatingWidget, ClicksOnTheWidgetRateAndTheGraphicsFormSizesItsStars)
{
    StarRatingWidget widget;
    EXPECT_EQ(widget.size(), QSize(100, 20));
    widget.show();
    QSignalSpy clicked(&widget, &StarRatingWidget::clicked);
    QTest::mouseMove(&widget, QPoint(70, 10));
    QTest::mouseClick(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(70, 10));
    EXPECT_EQ(widget.starRating(), 4);
    ASSERT_EQ(clicked.count(), 1);
    // Lit stars are drawn: the first star's middle differs from an unrated one.
    const QImage rated = widget.grab().toImage();
    widget.setStarRating(0);
    QTest::mouseMove(&widget, QPoint(-5, 10));
    widget.picker()->leave();
    EXPECT_NE(widget.grab().toImage(), rated);

    StarRatingGraphicsWidget item;
    EXPECT_EQ(item.size(), QSizeF(100, 20));
    item.setSmall(true);
    EXPECT_EQ(item.size(), QSizeF(60, 12));
    item.setReadOnly(true);
    EXPECT_FALSE(item.acceptHoverEvents());

    for (const char* name : { "off", "hover", "on" })
        for (const char* size : { "20x20", "12x12" })
            for (const char* twin : { "", "@2x" })
                EXPECT_TRUE(QFile::exists(QStringLiteral(":/res/star-%1-%2%3.png").arg(name, size, twin)))
                    << name << size << twin;
}

} // namespace
