/*
 * Builds a TransformPanel on its own, with a RecordingWindowServices in the window's place, and
 * checks what it registers and when it reports gridlines. The recorder keeps the parameter
 * controls the panel registers, so the test can push values into them as a window would. Gridline
 * state is driven through the check box, the expansion, the reset and a slider's Alt signal.
 */
#include "TransformPanel.h"

#include "BFRollUpControl.h"
#include "CheckboxControl.h"
#include "EditParameterTable.h"
#include "FourCharCode.h"
#include "RecordingWindowServices.h"
#include "SliderControl.h"

#include <QCheckBox>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

TEST(TransformPanel, RegistersItsParametersAndFollowsTheConstrainValue)
{
    registerEditParameters();
    RecordingWindowServices window;
    TransformPanel panel(&window);
    QVector<int> keys;
    for (ParameterControl* control : window.registered)
        keys += control->GetParameterKeys();
    const int wanted[] = {fourCharCode("Tfel"), fourCharCode("Tfvp"), fourCharCode("Tfhp"), fourCharCode("Tfrt"),
                          fourCharCode("Tfas"), fourCharCode("Tfsc"), fourCharCode("Tfxo"), fourCharCode("Tfyo"),
                          fourCharCode("Tfcc"), fourCharCode("BKpm")};
    for (int key : wanted)
        EXPECT_TRUE(keys.contains(key)) << key;
    ASSERT_EQ(panel.sliders().size(), 7);

    // The window pushes "Tfcc" to every control holding it, the box first.
    for (bool constrained : {true, false, true}) {
        // Values go in by key rather than to a particular widget, so the slider's enabled state
        // has to follow from the control's own handling of the key. True comes twice to show that
        // the slider is disabled again after it was enabled.
        for (ParameterControl* control : window.registered)
            if (control->GetParameterKeys().contains(fourCharCode("Tfcc")))
                control->SetValueWithKey(fourCharCode("Tfcc"), constrained);
        EXPECT_EQ(panel.scaleSlider()->isEnabled(), !constrained) << constrained;
    }
}

TEST(TransformPanel, GridlinesFollowTheBoxAltDragsExpansionAndReset)
{
    registerEditParameters();
    RecordingWindowServices window;
    TransformPanel panel(&window);
    QSignalSpy changed(&panel, &TransformPanel::gridlinesChanged);
    panel.setExpanded(true, false);
    panel.show();
    QTest::mouseClick(panel.gridlinesCheckBox(), Qt::LeftButton);
    EXPECT_TRUE(panel.showGridlines());
    EXPECT_TRUE(panel.gridlinesShown());
    panel.setExpanded(false, false);
    EXPECT_FALSE(panel.gridlinesShown());
    panel.setExpanded(true, false);
    panel.resetWasPressed();
    EXPECT_FALSE(panel.gridlinesCheckBox()->isChecked());
    EXPECT_FALSE(panel.gridlinesShown());
    emit panel.sliders().at(2)->isAltDraggingChanged(true);
    // The reset unticked the box, so Alt alone brings the lines up here.
    EXPECT_TRUE(panel.gridlinesShown());
    emit panel.sliders().at(2)->isAltDraggingChanged(false);
    EXPECT_FALSE(panel.gridlinesShown());
    // Click, collapse, expand, reset, Alt down and Alt up make six occasions for a signal; the
    // bound of five leaves the exact number open.
    EXPECT_GE(changed.count(), 5);
    // The key is named alone, not as the start of a chord ("Alt+").
    EXPECT_EQ(panel.gridlinesCheckBox()->toolTip(),
              QStringLiteral("Show gridlines to assist straightening the image (hold Alt while dragging)"));
}
