// An adjustment panel holding one control of every kind, and a toolbar
// panel, as the program's style draws them: pictures for a look, and the
// probes that catch a control drawn over another or not at all.
#include "DoubleSliderControl.h"
#include "FourCharCode.h"
#include "IntSliderControl.h"
#include "IntSpinBox.h"
#include "ParameterControlPanel.h"
#include "PicklistParameterControl.h"
#include "PicklistWidget.h"
#include "RandomSeedControl.h"
#include "SharedSettings.h"
#include "TextParameterControl.h"
#include "ToolbarControlPanel.h"
#include "UiGrab.h"
#include "UiTestApplication.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPropertyAnimation>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Whether the widget's rectangle in the picture holds something drawn over
// the panel's background.
bool drawn(const UiGrab& grab, QWidget* widget, QWidget* root)
{
    // Moves the widget's rectangle into the coordinates of the root, which are those of the
    // picture.
    const QRect area(widget->mapTo(root, QPoint(0, 0)), widget->size());
    // The bottom left pixel of the picture serves as the background colour, so that corner has to
    // stay free of controls. Empty bounds mean that nothing in the area differs from it.
    return !grab.drawnBounds(grab.colorAt(QPoint(0, grab.size().height() - 1)), 16, area).isNull();
}

TEST(PanelPictures, EveryKindOfControlIsDrawnInItsOwnRow)
{
    // Settings are cleared before and after, so that neither an earlier test nor this one leaves a
    // remembered state behind.
    SharedSettings().clear();
    ParameterControlPanel panel(nullptr, QStringLiteral("Gallery"), QStringLiteral("Gallery"));
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    auto* amount = new IntSliderControl(fourCharCode("gaAm"), QStringLiteral("Amount"), QString(), -100, 100, 80);
    auto* exposure = new DoubleSliderControl(fourCharCode("gaEx"), QStringLiteral("Exposure"), QString(), 0, 2, -5,
                                             5, 0.01);
    auto* mode = new PicklistParameterControl(fourCharCode("gaMo"), QStringLiteral("Mode"), QString(), nullptr);
    mode->addItem(0, QStringLiteral("Natural"));
    mode->addItem(1, QStringLiteral("Vivid"));
    auto* seed = new RandomSeedControl(fourCharCode("gaSe"));
    // The seed and the note get values so that their rows show content and not just an empty
    // field.
    seed->SetValueWithKey(fourCharCode("gaSe"), 1234);
    auto* note = new TextParameterControl(fourCharCode("gaNo"));
    note->SetValueWithKey(fourCharCode("gaNo"), QStringLiteral("A note kept with the edit"));
    auto* count = new IntSpinBox;
    count->setRange(1, 9999);
    count->setValue(12);
    for (QWidget* control : QList<QWidget*>{amount, exposure, mode, seed, note, count})
        layout->addWidget(control);
    panel.setContentWidget(content);
    // The height is asked for once the content is in place, so the rows get the room they want at
    // a width of 320.
    panel.resize(320, panel.sizeHint().height());
    panel.show();
    const UiGrab grab = UiGrab::of(panel);

    // The same order as in the layout, so the entry before a control is the row directly above it.
    const QList<QWidget*> rows{amount, exposure, mode, seed, note, count};
    for (int row = 0; row < rows.size(); ++row) {
        QWidget* control = rows.at(row);
        EXPECT_TRUE(control->isVisible()) << row;
        EXPECT_TRUE(drawn(grab, control, &panel)) << row;
        if (row > 0) {
            // Both rectangles are mapped to the panel, because positions inside different parents
            // could not be compared.
            const QRect above(rows.at(row - 1)->mapTo(&panel, QPoint(0, 0)), rows.at(row - 1)->size());
            const QRect here(control->mapTo(&panel, QPoint(0, 0)), control->size());
            EXPECT_FALSE(above.intersects(here)) << row;
        }
    }
    // The picklist's caption and its menu arrow both lie inside the picture.
    PicklistWidget* picklist = mode->picklist();
    EXPECT_EQ(picklist->currentText(), QStringLiteral("Natural"));
    // The point at the full width is the picklist's right edge, so the arrow is not cut off by the
    // panel.
    EXPECT_LE(picklist->mapTo(&panel, QPoint(picklist->width(), 0)).x(), panel.width());

    // Its menu, open under it, with the current choice checked.
    QMenu* menu = picklist->menu();
    ASSERT_NE(menu, nullptr);
    // popup returns at once, where exec would wait for a choice and block the test.
    menu->popup(picklist->mapToGlobal(QPoint(0, picklist->height())));
    const UiGrab open = UiGrab::of(*menu, QStringLiteral("picklist-menu"));
    // Natural was added first and is the current text, so the first action carries the check mark.
    EXPECT_TRUE(menu->actions().at(0)->isChecked());
    EXPECT_FALSE(menu->actions().at(1)->isChecked());
    // Here the background is read from the top left corner and the whole menu is searched.
    EXPECT_FALSE(open.drawnBounds(open.colorAt(QPoint(0, 0)), 16).isNull());
    menu->hide();
    SharedSettings().clear();
}

TEST(PanelPictures, TheToolbarPanelShowsItsToolsAndThePaneOfTheChosenOne)
{
    SharedSettings().clear();
    ToolbarControlPanel panel(QStringLiteral("Tools"), QStringLiteral("Tools"));
    auto* crop = new QAction(QStringLiteral("Crop"), &panel);
    auto* brush = new QAction(QStringLiteral("Brush"), &panel);
    auto* cropPane = new QLabel(QStringLiteral("Crop pane"));
    auto* brushPane = new QLabel(QStringLiteral("Brush pane"));
    // The order of these three calls is the order in the toolbar: Crop, the spacer, then Brush.
    panel.addTool(crop, cropPane, true);
    panel.addExpandingSpacer();
    panel.addTool(brush, brushPane, true);
    panel.resize(300, 120);
    panel.show();
    brush->trigger();
    // Choosing a tool can start an animation. A picture taken before it has stopped could show the
    // pane half open.
    ASSERT_TRUE(UiTestApplication::waitUntil(
        [&panel] { return panel.animation()->state() != QAbstractAnimation::Running; }));
    // The size hint is read after the animation, when it accounts for the pane that is now open.
    panel.resize(300, panel.sizeHint().height());
    const UiGrab grab = UiGrab::of(panel);
    EXPECT_TRUE(brushPane->isVisible());
    EXPECT_FALSE(cropPane->isVisible());
    EXPECT_TRUE(drawn(grab, brushPane, &panel));
    // The spacer pushes the second tool to the right edge.
    QWidget* brushButton = panel.toolBar()->widgetForAction(brush);
    ASSERT_NE(brushButton, nullptr);
    const QRect brushArea(brushButton->mapTo(&panel, QPoint(0, 0)), brushButton->size());
    // At a width of 300 the button has to start to the right of 150. Without the spacer it would
    // stand next to Crop on the left.
    EXPECT_GT(brushArea.left(), panel.width() / 2);
    // The chosen tool is written in the Action colour, the other one is not.
    const QColor action(0x98, 0xdc, 0xfb);
    const QRect cropArea(panel.toolBar()->widgetForAction(crop)->mapTo(&panel, QPoint(0, 0)),
                         panel.toolBar()->widgetForAction(crop)->size());
    // Counts the pixels near the colour and asks for at least one, as the smoothed edges of the
    // letters make an exact number useless.
    EXPECT_GT(grab.count(action, 40, brushArea), 0);
    EXPECT_EQ(grab.count(action, 40, cropArea), 0);
    // Deleting a widget also takes it out of its parent, if it has one, so the panel's own
    // destruction does not delete it again.
    delete cropPane;
    SharedSettings().clear();
}

} // namespace
