// The eyedropper over a real X server of the test's own (Xvfb): a window of
// known colours, the real pointer moved over it with xdotool, the swatch
// following the one pixel under the pointer and a real click picking it.
// Registered twice, the second time with two device pixels a point. A
// process of its own: the display is chosen before the application starts.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <cstdlib>

#include "ColorControl.h"
#include "ColorControlSwatch.h"
#include "XvfbPeerDrag.h"

using namespace amplon;

namespace {

// No peer program here: the variable is never set.
XvfbPeerDisplay& display()
{
    static XvfbPeerDisplay shown("AMPLON_EYEDROPPER_PEER", [] { std::_Exit(0); }, {{640, 480}});
    return shown;
}

[[maybe_unused]] bool const started = (display(), true);

QColor const kColumns[] = {QColor(200, 30, 40), QColor(20, 160, 60), QColor(30, 40, 190), QColor(250, 220, 10)};
int const kColumnWidth = 20;

// Four columns of known colours, side by side, in a frameless window.
class Pattern : public QWidget
{
public:
    explicit Pattern(QPoint const& at)
    {
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        setGeometry(QRect(at, QSize(4 * kColumnWidth, 40)));
        show();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        for (int i = 0; i < 4; ++i)
            painter.fillRect(QRect(i * kColumnWidth, 0, kColumnWidth, height()), kColumns[i]);
    }
};

// The X pointer moves in device pixels.
bool movePointer(QPoint const& to)
{
    qreal const ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    return QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(qRound(to.x() * ratio)),
                                                         QString::number(qRound(to.y() * ratio))}) == 0;
}

} // namespace

TEST(EyedropperOnXvfb, ThePixelUnderThePointerIsShownAndPicked)
{
    if (!display().running())
    {
        if (XvfbServer::required())
            FAIL() << "Xvfb could not be started (it is needed under CI)";
        GTEST_SKIP() << "no Xvfb";
    }
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    EXPECT_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(),
              qEnvironmentVariableIntValue("QT_SCALE_FACTOR") == 2 ? 2.0 : 1.0);
    QPoint const origin(100, 120);
    Pattern pattern(origin);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pattern));
    auto columnAt = [&](int column, int dx) { return origin + QPoint(column * kColumnWidth + dx, 20); };
    // The server has drawn the pattern once the grab shows it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QColor(ColorControl::screenColorAt(columnAt(3, 10))) == kColumns[3]; }));
    // One pixel each side of every boundary between two columns.
    for (int column = 1; column < 4; ++column)
    {
        EXPECT_EQ(QColor(ColorControl::screenColorAt(columnAt(column, -1))), kColumns[column - 1]) << column;
        EXPECT_EQ(QColor(ColorControl::screenColorAt(columnAt(column, 0))), kColumns[column]) << column;
    }

    ColorControl control(7, QStringLiteral("Matte"), QString(), true);
    QSignalSpy changed(&control, &ColorControl::ValueChanged);
    QList<QRgb> picked;
    QObject::connect(&control, &ColorControl::colorSelected, [&](QRgb rgb) { picked.append(rgb); });
    QAction* eyedropper = nullptr;
    for (QAction* action : control.menu()->actions())
        if (action->text() == QStringLiteral("Eyedropper"))
            eyedropper = action;
    ASSERT_NE(eyedropper, nullptr);
    eyedropper->trigger();
    ASSERT_TRUE(control.picking());

    // The swatch follows the pointer, column by column, reporting nothing.
    for (int column : {0, 2, 1})
    {
        ASSERT_TRUE(movePointer(columnAt(column, 10)));
        EXPECT_TRUE(QTest::qWaitFor([&] { return control.swatch()->color().toQColor() == kColumns[column]; }))
            << column << ": " << control.swatch()->color().toQColor().name().toStdString();
    }
    EXPECT_TRUE(changed.isEmpty());
    // A real click over the green column picks green; the press is not the
    // pattern's.
    ASSERT_TRUE(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("1")}) == 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !control.picking(); }));
    ASSERT_EQ(picked.count(), 1);
    EXPECT_EQ(QColor(picked.first()), kColumns[1]);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(1).toString(), QStringLiteral("RGB: 20 160 60 "));
    EXPECT_EQ(control.color().toQColor(), kColumns[1]);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
