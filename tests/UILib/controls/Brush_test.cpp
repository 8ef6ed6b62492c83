// A stand-alone brush: its stored values, its change-only setters and its action.
#include "Brush.h"

#include "SharedSettings.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QSignalSpy>

#include <cmath>
#include <limits>

TEST(Brush, StartsFromItsSettingsAndKeepsTheGivenValuesAsDefaults)
{
    // Settings outlast a test run, so a group left over from an earlier one would change the
    // starting values. The same group is removed again at the end.
    SharedSettings().remove(QStringLiteral("Brush-Test Tip"));
    {
        SharedSettings settings;
        settings.beginGroup(QStringLiteral("Brush-Test Tip"));
        // Only width and pressure are stored. Feathering is left out on purpose, so that it has to
        // come from the constructor.
        settings.setValue(QStringLiteral("width"), 35.5);
        settings.setValue(QStringLiteral("pressure"), 60);
    }
    Brush brush(QStringLiteral("Test Tip"), QStringLiteral("Tip"), QStringLiteral("A tip"), 20, 5, 100, true);
    EXPECT_EQ(brush.objectName(), QStringLiteral("Brush-Test Tip"));
    // The stored 35.5 wins over the given 20 and the stored 60 over the given 100, while
    // feathering, with nothing stored, takes the given 5.
    EXPECT_DOUBLE_EQ(brush.width(), 35.5);
    EXPECT_EQ(brush.feathering(), 5);
    EXPECT_EQ(brush.pressure(), 60);
    EXPECT_TRUE(brush.eraser());
    // The defaults remain the constructor's values, whatever was stored.
    EXPECT_DOUBLE_EQ(brush.defaultWidth(), 20);
    EXPECT_EQ(brush.defaultFeathering(), 5);
    EXPECT_EQ(brush.defaultPressure(), 100);
    ASSERT_NE(brush.action(), nullptr);
    EXPECT_TRUE(brush.action()->isCheckable());
    EXPECT_EQ(brush.action()->text(), QStringLiteral("Tip"));
    EXPECT_EQ(brush.action()->toolTip(), QStringLiteral("A tip"));
    // The action carries a pointer to its brush, so code that is handed only the action can get
    // back to the brush.
    EXPECT_EQ(brush.action()->data().value<Brush*>(), &brush);

    brush.setFeathering(40);
    brush.persist();
    SharedSettings settings;
    settings.beginGroup(QStringLiteral("Brush-Test Tip"));
    EXPECT_EQ(settings.value(QStringLiteral("feathering")).toInt(), 40);
    // Persisting writes the current width, not the default of 20.
    EXPECT_DOUBLE_EQ(settings.value(QStringLiteral("width")).toDouble(), 35.5);
    settings.endGroup();
    SharedSettings().remove(QStringLiteral("Brush-Test Tip"));
}

TEST(Brush, OnlyAChangedValueIsStoredAndSignalled)
{
    SharedSettings().remove(QStringLiteral("Brush-Signals"));
    Brush brush(QStringLiteral("Signals"), QStringLiteral("S"), QString(), 20, 0, 100, false);
    QSignalSpy width(&brush, &Brush::widthChanged);
    QSignalSpy feathering(&brush, &Brush::featheringChanged);
    QSignalSpy pressure(&brush, &Brush::pressureChanged);
    QSignalSpy eraser(&brush, &Brush::eraserChanged);
    brush.setWidth(20);
    brush.setFeathering(0);
    brush.setPressure(100);
    brush.setEraser(false);
    // Setting the values the brush was built with must send nothing; one sum covers all four
    // signals.
    EXPECT_EQ(width.count() + feathering.count() + pressure.count() + eraser.count(), 0);

    brush.setWidth(21.5);
    brush.setFeathering(3);
    brush.setPressure(99);
    brush.setEraser(true);
    ASSERT_EQ(width.count(), 1);
    EXPECT_DOUBLE_EQ(width.at(0).at(0).toDouble(), 21.5);
    EXPECT_EQ(feathering.at(0).at(0).toInt(), 3);
    EXPECT_EQ(pressure.at(0).at(0).toInt(), 99);
    EXPECT_TRUE(eraser.at(0).at(0).toBool());

    // A NaN is never equal, not even to itself.
    brush.setWidth(std::numeric_limits<double>::quiet_NaN());
    brush.setWidth(std::numeric_limits<double>::quiet_NaN());
    // One signal for 21.5 and one for each NaN. The second NaN counts as a change too, because the
    // comparison with the first one fails.
    EXPECT_EQ(width.count(), 3);
    brush.setWidth(20);
    SharedSettings().remove(QStringLiteral("Brush-Signals"));
}
