// Colour labels: the stored names and their conversions, the picker's click
// cycle and menu, read-only pickers, and the filter row of six toggles.
#include "ColorLabelMultiSelect.h"
#include "ColorLabelPicker.h"
#include "RotatorButton.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>


namespace {

using Label = ColorLabelPicker::ColorLabel;

// Reads the label that each recorded signal carried as its first argument, as plain numbers: Unset
// is 0, Red 1, up to Purple 5.
QList<int> labelsOf(const QSignalSpy& spy)
{
    QList<int> labels;
    for (const QList<QVariant>& call : spy)
        labels.append(call.at(0).value<Label>());
    return labels;
}

} // namespace

TEST(ColorLabelPickerTest, NamesAndColoursConvertOnlyTheExactEnglishNames)
{
    // One text and the label number it must convert to; 0 stands for any text that is not a stored
    // name.
    struct Case
    {
        const char* text;
        int label;
    };
    // The last four texts show that nothing is folded or trimmed: neither "red" nor " Red" is
    // taken for Red.
    for (const Case& c : {Case{"Red", 1}, Case{"Yellow", 2}, Case{"Green", 3}, Case{"Blue", 4}, Case{"Purple", 5},
                          Case{"red", 0}, Case{"", 0}, Case{"Orange", 0}, Case{" Red", 0}})
        EXPECT_EQ(ColorLabelPicker::colorLabelFromString(QString::fromUtf8(c.text)), c.label) << c.text;
    // Unset has no stored name but does have a display name. Numbers outside 0 to 5, such as 6 and
    // -1, give an empty string instead of failing.
    EXPECT_TRUE(ColorLabelPicker::colorLabelName(0).isEmpty());
    EXPECT_TRUE(ColorLabelPicker::colorLabelName(6).isEmpty());
    EXPECT_EQ(ColorLabelPicker::colorLabelName(4), QStringLiteral("Blue"));
    EXPECT_EQ(ColorLabelPicker::colorLabelDisplayName(0), QStringLiteral("Unset"));
    EXPECT_TRUE(ColorLabelPicker::colorLabelDisplayName(-1).isEmpty());
    EXPECT_EQ(ColorLabelPicker::colorLabelColor(4), QColor(152, 220, 251));
    // Without a colour the result is an invalid QColor, so callers can test isValid() rather than
    // compare with some default colour.
    EXPECT_FALSE(ColorLabelPicker::colorLabelColor(0).isValid());
    EXPECT_FALSE(ColorLabelPicker::colorLabelColor(9).isValid());
    // The icons are made once and shared.
    EXPECT_EQ(ColorLabelPicker::colorLabelIcon(1, true).cacheKey(), ColorLabelPicker::colorLabelIcon(1, true).cacheKey());
    EXPECT_FALSE(ColorLabelPicker::colorLabelIcon(1, false).pixmap(20, 20).isNull());
}

TEST(ColorLabelPickerTest, ClicksStepThroughTheLabelsAndWrap)
{
    ColorLabelPicker picker;
    EXPECT_EQ(picker.colorLabel(), ColorLabelPicker::ColorLabelUnset);
    QSignalSpy changed(&picker, &ColorLabelPicker::colorLabelChanged);
    QSignalSpy clicked(&picker, &ColorLabelPicker::clicked);
    // Starting from Unset (0), three clicks give 1, 2 and 3, and every step is reported by both
    // signals.
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(&picker, Qt::LeftButton);
    EXPECT_EQ(labelsOf(changed), (QList<int>{1, 2, 3}));
    EXPECT_EQ(labelsOf(clicked), (QList<int>{1, 2, 3}));

    // Setting the label from code emits colorLabelChanged but not clicked, which lets a listener
    // tell a user's choice from an update.
    picker.setColorLabel(ColorLabelPicker::ColorLabelPurple);
    EXPECT_EQ(labelsOf(changed).last(), 5);
    EXPECT_EQ(clicked.count(), 3) << "a pushed label is no pick";
    // 9 is no label, so the call is ignored and Purple stays.
    picker.setColorLabel(Label(9));
    EXPECT_EQ(picker.colorLabel(), ColorLabelPicker::ColorLabelPurple);
    // Purple (5) is the last label, so this click wraps to Unset (0); the two clicks after it lead
    // through Red (1) to Yellow (2).
    QTest::mouseClick(&picker, Qt::LeftButton);
    EXPECT_EQ(picker.colorLabel(), ColorLabelPicker::ColorLabelUnset);
    QTest::mouseClick(&picker, Qt::LeftButton);
    QTest::mouseClick(&picker, Qt::LeftButton);
    EXPECT_EQ(picker.colorLabel(), ColorLabelPicker::ColorLabelYellow);
}

TEST(ColorLabelPickerTest, AMenuPickAndTheAlwaysNotifyChoice)
{
    ColorLabelPicker picker;
    QSignalSpy clicked(&picker, &ColorLabelPicker::clicked);
    // Six entries: Unset and the five colours. The position of Green in the menu, 3, is also its
    // label number.
    const QList<QAction*> actions = picker.rotator()->actions();
    ASSERT_EQ(actions.size(), 6);
    EXPECT_EQ(actions.at(3)->text(), QStringLiteral("Green"));
    actions.at(3)->trigger();
    EXPECT_EQ(picker.colorLabel(), ColorLabelPicker::ColorLabelGreen);
    // The label does not change here, so by default no clicked signal follows;
    // setNotifyUnchanged(true) below makes the same pick count.
    actions.at(3)->trigger();
    EXPECT_EQ(clicked.count(), 1) << "the shown label chosen again";
    picker.setNotifyUnchanged(true);
    actions.at(3)->trigger();
    EXPECT_EQ(clicked.count(), 2);

    picker.setReadOnly(true);
    // A picker that can be edited would step from Green (3) to Blue (4) on this click.
    QTest::mouseClick(&picker, Qt::LeftButton);
    EXPECT_EQ(picker.colorLabel(), ColorLabelPicker::ColorLabelGreen);
}

// A context menu asked for off the screen (below it, right of it) opens where
// a menu asked for at the nearest point on the screen opens, wholly on the
// screen; one asked for on the screen opens where it was asked.
TEST(ColorLabelPickerTest, AMenuAskedForOffTheScreenOpensAtTheNearestPointOnIt)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    const QRect area = screen->geometry();
    ColorLabelPicker picker;
    picker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
    // The geometry of the pop-up that `open` shows, which is then closed.
    const auto shownBy = [](const std::function<void()>& open) {
        QRect shown;
        // Must be queued before open() runs, because a menu's exec() blocks in its own event loop.
        // The timer fires inside that loop, notes the geometry and closes the pop-up, which makes
        // exec() return. If no pop-up is active, the rectangle stays null.
        QTimer::singleShot(0, [&shown]() {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                shown = popup->geometry();
                popup->close();
            }
        });
        open();
        return shown;
    };

    struct Case
    {
        // The global position carried by the context menu event.
        QPoint asked;
        // The position at which a plain menu is opened for comparison.
        QPoint nearest;
    };
    // QRect::bottom() is top + height - 1. On a screen of 1920x1080 at 0,0 the first case asks at
    // y 1379 and compares with y 1078; the second asks at x 1924 and compares with x 1918. In the
    // third, both points are the same.
    for (const Case& c : {Case{{area.left() + 40, area.bottom() + 300}, {area.left() + 40, area.bottom() - 1}},
                          Case{{area.right() + 5, area.top() + 30}, {area.right() - 1, area.top() + 30}},
                          Case{{area.left() + 50, area.top() + 60}, {area.left() + 50, area.top() + 60}}}) {
        // A plain QMenu with the same actions supplies the expected rectangle, so the test depends
        // on no fixed menu size, font or style.
        const QRect expected = shownBy([&]() {
            QMenu menu(&picker);
            menu.addActions(picker.rotator()->actions());
            menu.exec(c.nearest);
        });
        const QRect opened = shownBy([&]() {
            // The first point is relative to the widget, the second is global; the menu has to
            // follow the global one.
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(4, 4), c.asked);
            QApplication::sendEvent(&picker, &event);
        });
        // Needed beside the comparison below: if neither menu appeared, two null rectangles would
        // compare equal.
        EXPECT_FALSE(opened.isNull());
        EXPECT_EQ(opened, expected) << c.asked.x() << "," << c.asked.y();
        EXPECT_TRUE(area.contains(opened)) << c.asked.x() << "," << c.asked.y();
    }
    // Checks the position itself. The comparison in the loop would also hold if both menus were
    // shifted in the same way.
    EXPECT_EQ(shownBy([&]() {
                  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(4, 4), QPoint(area.left() + 50, area.top() + 60));
                  QApplication::sendEvent(&picker, &event);
              }).topLeft(),
              QPoint(area.left() + 50, area.top() + 60));
}

TEST(ColorLabelMultiSelectTest, TheRowChoosesASetOfLabels)
{
    ColorLabelMultiSelect row;
    // The colours come first and Unset last, so a button's index is its label number minus one:
    // index 2 is Green (3). The object name of the Unset button has no colour part.
    ASSERT_EQ(row.buttons().size(), 6);
    EXPECT_EQ(row.buttons().first()->objectName(), QStringLiteral("selectionRed"));
    EXPECT_EQ(row.buttons().last()->objectName(), QStringLiteral("selection"));
    EXPECT_EQ(row.buttons().at(2)->size(), QSize(24, 24));

    QStringList order;
    // Both handlers write to one list, because two separate spies would not show which signal came
    // first.
    QObject::connect(&row, &ColorLabelMultiSelect::selectionChanged, [&] { order << QStringLiteral("selection"); });
    QObject::connect(&row, &ColorLabelMultiSelect::clicked, [&] { order << QStringLiteral("clicked"); });
    QSignalSpy changed(&row, &ColorLabelMultiSelect::selectionChanged);
    row.setSelection({ColorLabelPicker::ColorLabelRed, ColorLabelPicker::ColorLabelUnset});
    EXPECT_TRUE(row.buttons().first()->isChecked());
    EXPECT_TRUE(row.buttons().last()->isChecked());
    EXPECT_FALSE(row.buttons().at(1)->isChecked());
    // Two buttons were switched on, but the new set is announced once, as a whole.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.last().at(0).value<QSet<Label>>(),
              (QSet<Label>{ColorLabelPicker::ColorLabelRed, ColorLabelPicker::ColorLabelUnset}));

    // Drops what setSelection() recorded, so the list holds just the signals of the click.
    order.clear();
    row.show();
    QTest::mouseClick(row.buttons().at(2), Qt::LeftButton);
    EXPECT_EQ(order, (QStringList{QStringLiteral("selection"), QStringLiteral("clicked")}));
    // The click adds Green to the set and leaves Red and Unset chosen; the buttons do not exclude
    // each other.
    EXPECT_EQ(row.selection(), (QSet<Label>{ColorLabelPicker::ColorLabelRed, ColorLabelPicker::ColorLabelGreen,
                                            ColorLabelPicker::ColorLabelUnset}));
}
