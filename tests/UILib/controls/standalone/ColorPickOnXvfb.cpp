// The colour eyedropper on a real X server of the test's own (Xvfb): the
// real screen is read under the pointer, the swatch follows the pointer as
// it moves and a real click picks the colour. Registered twice, the second
// time with QT_SCALE_FACTOR=2, where the screen holds two device pixels per
// logical one and the X pointer moves in device pixels. A process of its
// own: the display is chosen before the application starts.
#include "ColorControl.h"
#include "ColorControlSwatch.h"
#include "XvfbPeerDrag.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <cstdlib>

namespace {

XvfbPeerDisplay& display()
{
    static XvfbPeerDisplay shown("LV_COLOR_PICK_PEER", [] { std::_Exit(0); }, {{1024, 768}});
    return shown;
}

[[maybe_unused]] const bool started = (display(), true);

// A frameless square of one colour at a logical place of the screen.
struct Square : QWidget
{
    Square(const QColor& colour, const QRect& where)
    {
        setWindowFlags(Qt::FramelessWindowHint);
        setStyleSheet(QStringLiteral("background: %1").arg(colour.name()));
        setAttribute(Qt::WA_StyledBackground);
        setGeometry(where);
        show();
    }
};

// The real pointer moved by the X server in device pixels, and a real click.
bool xdotool(const QStringList& arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

} // namespace

TEST(ColorPickOnXvfb, TheEyedropperReadsTheRealScreenUnderThePointer)
{
    if (!display().running()) {
        if (XvfbServer::required())
            FAIL() << "Xvfb could not be started";
        GTEST_SKIP() << "Xvfb is not available";
    }
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const qreal ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    EXPECT_EQ(ratio, qEnvironmentVariableIntValue("QT_SCALE_FACTOR") == 2 ? 2.0 : 1.0);
    Square blue(QColor(40, 90, 160), QRect(100, 100, 120, 120));
    Square orange(QColor(230, 140, 20), QRect(300, 100, 120, 120));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&blue));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&orange));
    // The X server has drawn both once the grab shows them.
    ASSERT_TRUE(QTest::qWaitFor([] {
        const auto at = ColorControl::screenColorAt(160, 160);
        return at && QColor(*at) == QColor(40, 90, 160);
    }));
    const std::optional<QRgb> other = ColorControl::screenColorAt(360, 160);
    ASSERT_TRUE(other.has_value());
    EXPECT_EQ(QColor(*other), QColor(230, 140, 20));
    // Between the squares the X root window shows.
    const std::optional<QRgb> between = ColorControl::screenColorAt(260, 160);
    ASSERT_TRUE(between.has_value());
    EXPECT_NE(QColor(*between), QColor(40, 90, 160));
    EXPECT_NE(QColor(*between), QColor(230, 140, 20));

    ColorControl control(0, QStringLiteral("Dye"), QString(), true);
    QSignalSpy changed(&control, &ParameterControl::ValueChanged);
    QAction* eyedropper = nullptr;
    for (QAction* action : control.buildMenu()->actions())
        if (action->text() == QStringLiteral("Eyedropper"))
            eyedropper = action;
    ASSERT_NE(eyedropper, nullptr) << "the real screen is readable, so the menu offers the eyedropper";
    eyedropper->trigger();
    ASSERT_TRUE(control.isPicking());

    const auto device = [ratio](int logical) { return QString::number(qRound(logical * ratio)); };
    // Over the blue square the swatch shows blue; over the orange one, orange.
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), device(160), device(160)}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return control.swatch()->color().toQColor() == QColor(40, 90, 160); }));
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), device(360), device(160)}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return control.swatch()->color().toQColor() == QColor(230, 140, 20); }));
    EXPECT_TRUE(changed.isEmpty());
    // A real click there picks orange.
    ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !control.isPicking(); }));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(1).toString(), BFColor(BFColor::RGB, 230, 140, 20).toString());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
