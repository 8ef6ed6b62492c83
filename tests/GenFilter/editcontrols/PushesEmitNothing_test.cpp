// A value the window pushes into a control is shown, never reported back:
// every control of these panels, every key it holds, with a value that
// differs from what the control shows.
#include "ToneCurveControl.h"

#include "ColorConverterControl.h"
#include "DynamicColorControl.h"
#include "KernelControl.h"
#include "SplitToning.h"
#include "ToolButtonControl.h"

#include "FourCharCode.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// One table row: how to build a control and what to push into it. The name appears only in failure
// messages, since a single test body runs through all rows.
struct Push
{
    const char* name;
    // Returns a new object that the caller owns; the test wraps it in a unique_ptr at once.
    std::function<ParameterControl*()> make;
    // Pairs in a list, not a map: the order is kept and a key may come twice. The converter gets
    // BWcc first with eight numbers, then with six.
    QList<QPair<int, QVariant>> values;
};

// Holds factories instead of finished widgets, so a control exists only while its own row is
// tested. Text that is no curve at all, such as "nonsense", has to stay as silent as a valid
// value.
std::vector<Push> pushes()
{
    return {
        {"tone curve",
         [] { return new ToneCurveControl(false); },
         {{fourCharCode("CErg"), QStringLiteral("RGBCurve: 3 0.1 0.2 0.3 0.4 0 0 0.5 0.7 1 1")},
          {fourCharCode("CEre"), QStringLiteral("RedCurve: 2 -0.5 0 0 0 0.1 0 1 1")},
          {fourCharCode("CEgr"), QStringLiteral("GreenCurve: 2 0 0 0 0 0 0 1 0.8")},
          {fourCharCode("CEbl"), QStringLiteral("nonsense")}}},
        {"gray tone curve",
         [] { return new ToneCurveControl(true); },
         {{fourCharCode("CErg"), QStringLiteral("RGBCurve: 2 0 -1 0 0 0 0.2 1 1")},
          {fourCharCode("CEbl"), QStringLiteral("BlueCurve: 2 0 0 0 0 0 0 1 0.5")}}},
        {"colour converter",
         [] { return new ColorConverterControl(fourCharCode("BWcc")); },
         {{fourCharCode("BWcc"), QStringLiteral("5 40 -10 0 -40 10 20 30")},
          {fourCharCode("BWcc"), QStringLiteral("1 2 3 4 5 6")}}},
        {"dynamic colour",
         [] { return new DynamicColorControl(fourCharCode("CFfc"), QStringLiteral("Filter"), QString(), 50); },
         {{fourCharCode("CFfc"), QStringLiteral("RGB: 255 132 0 ")}, {fourCharCode("CFfc"), QString()}}},
        {"split toning",
         [] { return new SplitToning; },
         {{fourCharCode("BW1s"), 40}, {fourCharCode("BW1c"), QStringLiteral("RGB: 252 202 0 ")},
          {fourCharCode("BW1p"), 90}, {fourCharCode("BW2s"), 70}, {fourCharCode("BW2c"), QStringLiteral("RGB: 0 0 60 ")},
          {fourCharCode("BW2p"), 15}}},
        {"tool buttons",
         [] {
             // The buttons go in before any push, because the two values pushed below are the
             // codes of these buttons.
             auto* control = new ToolButtonControl(fourCharCode("FiMO"));
             control->addButton(fourCharCode("e4cf"), QStringLiteral("Color"), QString(), QStringLiteral("colorButton"));
             control->addButton(fourCharCode("e4bw"), QStringLiteral("Black && White"), QString(), QStringLiteral("bwButton"));
             return control;
         },
         {{fourCharCode("FiMO"), fourCharCode("e4bw")}, {fourCharCode("FiMO"), fourCharCode("e4cf")}}},
        {"aperture shape",
         [] { return new KernelControl(fourCharCode("BKas"), QString(), QString(), QSize(60, 60)); },
         {{fourCharCode("BKas"), QStringLiteral("Internal&Heart")}, {fourCharCode("BKas"), QStringLiteral("Internal&5 Blades")},
          {fourCharCode("BKas"), QString()}}},
    };
}

}  // namespace

TEST(ParameterPush, NoControlReportsAPushedValue)
{
    for (const Push& push : pushes())
    {
        // Declared before the spies, so it is destroyed after them.
        std::unique_ptr<ParameterControl> control(push.make());
        // Shown before the spies attach, so signals from construction and first display are not
        // counted.
        control->show();
        QSignalSpy value(control.get(), &ParameterControl::ValueChanged);
        QSignalSpy values(control.get(), &ParameterControl::ValuesChanged);
        // The string form looks the signal up in the object's own class at run time, so a base
        // pointer is enough.
        QSignalSpy undo(control.get(), SIGNAL(AddUndoStep(QVariant)));
        // All values go in before the counts are read, so a failure names the control but not the
        // key.
        for (const auto& pushed : push.values)
            control->SetValueWithKey(pushed.first, pushed.second);
        // The push loop does not process events itself, so these counts catch what SetValueWithKey
        // emits directly.
        EXPECT_EQ(value.count(), 0) << push.name;
        EXPECT_EQ(values.count(), 0) << push.name;
        EXPECT_EQ(undo.count(), 0) << push.name;
        // Whatever the control schedules after a push says nothing either.
        QTest::qWait(30);
        // The spy has counted since the first push, so zero here covers direct and delayed signals
        // alike.
        EXPECT_EQ(value.count(), 0) << push.name;
    }
}
