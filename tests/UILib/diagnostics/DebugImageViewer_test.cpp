// The debug image viewer and its windows: label pictures, the filter over
// whole titles, closing, and a window's zoom, fit and title readout.
#include <gtest/gtest.h>

#include "DebugImageViewer.h"
#include "DebugImageWidget.h"
#include "UiTestApplication.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QSettings>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>
#include <QWheelEvent>

namespace {

// The tests hand images and sample buffers to the shared DebugImageViewer, or to a
// DebugImageWidget of their own, and read back records, sub-windows, scale and title. The viewer
// is one instance for the whole process: images from one test are still there in the next, so each
// viewer test uses its own names. It opens a window only after startOnMainThread() and a real
// image. This helper makes the buffers, one row with one sample per value; the second helper finds
// the sub-window around a named image.
BFImageBuffer oneChannel(int bytes, std::initializer_list<int32_t> values)
{
    PixelOrganization grey(ColorModelGray, 1, false);
    // The rectangle is left, top, right, bottom, so four values give an image 4 wide and 1 high.
    BFImageBuffer buffer(grey, IntRect(0, 0, int(values.size()), 1), bytes);
    int x = 0;
    for (int32_t v : values) {
        // The sample type has to fit the buffer's bytes per sample. Anything but 2 is written as
        // int32_t, so callers must pass 2 or 4; with 2, a value keeps only its low 16 bits.
        if (bytes == 2)
            *TypedSample<uint16_t>(buffer, x, 0, 0) = uint16_t(v);
        else
            *TypedSample<int32_t>(buffer, x, 0, 0) = v;
        ++x;
    }
    return buffer;
}

// Matches by the widget the viewer keeps under the name, not by the title, which also holds the
// sample type. Gives null if no sub-window wraps that widget; the callers use the result
// unchecked, so the image must be open.
QMdiSubWindow* subWindowOf(DebugImageViewer* viewer, const QString& name)
{
    for (QMdiSubWindow* sub : viewer->area()->subWindowList())
        if (sub->widget() == viewer->widget(name))
            return sub;
    return nullptr;
}

// The null window at the start holds only while nothing in the process has started the viewer, so
// this test has to run before the others of its suite, which start it too.
TEST(DebugImageViewer, LabelsAreColouredByTheirTables)
{
    // Before the start-up has started it, an image is kept but not shown.
    DebugImageViewer::showImage(QStringLiteral("early"), QImage(4, 4, QImage::Format_RGB32), 0, {});
    EXPECT_EQ(DebugImageViewer::instance()->window(), nullptr);
    EXPECT_FALSE(DebugImageViewer::instance()->record("early").image.isNull());
    DebugImageViewer::startOnMainThread();
    // Neither the start itself nor a null buffer brings up the window; it takes a real image shown
    // after the start.
    DebugImageViewer::showImage(QStringLiteral("nothing"), BFImageBufferPtr(), 0, {});
    EXPECT_EQ(DebugImageViewer::instance()->window(), nullptr);

    // In mode 2 each 32-bit value picks a table colour: -2 gives grey, -1 dark red, 0 light grey,
    // and 300 comes out fully transparent.
    DebugImageViewer::showImage(QStringLiteral("Labels32"), oneChannel(4, {-2, -1, 0, 300}), 2, {});
    const QImage labels = DebugImageViewer::instance()->record("Labels32").image;
    ASSERT_EQ(labels.format(), QImage::Format_Indexed8);
    EXPECT_EQ(labels.pixel(0, 0), 0xFF808080u);
    EXPECT_EQ(labels.pixel(1, 0), 0xFF800000u);
    EXPECT_EQ(labels.pixel(2, 0), 0xFFC0C0C0u);
    EXPECT_EQ(labels.pixel(3, 0), 0x00000000u);
    DebugImageViewer::showImage(QStringLiteral("Labels16"), oneChannel(2, {0x0103}), 1, {});
    EXPECT_EQ(DebugImageViewer::instance()->record("Labels16").image.pixel(0, 0), 0xFF008000u);
    ASSERT_NE(DebugImageViewer::instance()->window(), nullptr);
}

// Clicks the box there and back and looks for each choice in the settings file itself.
TEST(DebugImageViewer, TheLinkedChoiceIsStoredWhenTheUserMakesIt)
{
    DebugImageViewer::startOnMainThread();
    DebugImageViewer* viewer = DebugImageViewer::instance();
    DebugImageViewer::showImage(QStringLiteral("linkedProbe"), QImage(4, 4, QImage::Format_RGB32), 0, {});
    // Searched without a name, so this is just the first check box found; the text check below
    // makes sure it is the right one.
    auto* linked = viewer->window()->findChild<QCheckBox*>();
    ASSERT_NE(linked, nullptr);
    ASSERT_EQ(linked->text(), QStringLiteral("Linked"));
    viewer->window()->show();
    // The click below is placed by the height of the box, so the window has to be shown and laid
    // out first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer->window()));
    // Reads the file and not QSettings, because QSettings objects of one process share unsaved
    // values and would return the new choice before it is on disk. The search for "linked=true"
    // needs settings stored as plain text.
    const auto storedFile = [] {
        QFile file(QSettings().fileName());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    // Both values are worked out before the first click. If the box starts unchecked they are
    // true, then false, so the two clicks end at the state they began with.
    for (bool wanted : { !linked->isChecked(), linked->isChecked() }) {
        // Near the left edge, on the box itself; a click on the empty part of a wide check box
        // does nothing.
        QTest::mouseClick(linked, Qt::LeftButton, Qt::NoModifier, QPoint(6, linked->height() / 2));
        ASSERT_EQ(linked->isChecked(), wanted);
        // On disk at once: the viewer lasts until the process ends.
        const QString text = storedFile();
        EXPECT_TRUE(text.contains(wanted ? QStringLiteral("linked=true") : QStringLiteral("linked=false")))
            << text.toStdString();
    }
}

// Follows "Lab" through being filtered out, shown again, closed and reopened, with the record and
// the menu outlasting the visible window.
TEST(DebugImageViewer, TheFilterPicksWholeTitlesAndClosingKeepsTheRecord)
{
    DebugImageViewer::startOnMainThread();
    DebugImageViewer* viewer = DebugImageViewer::instance();
    // The window must exist before its filter field can be found, so one image is shown first.
    DebugImageViewer::showImage(QStringLiteral("first"), QImage(4, 4, QImage::Format_RGB32), 0, {});
    viewer->window()->findChild<QLineEdit*>()->setText(QStringLiteral("mask"));
    // The filter is already set when these two arrive, so it has to apply to new windows as well.
    // "mask" finds "PristineMask_LB" although the case differs.
    DebugImageViewer::showImage(QStringLiteral("PristineMask_LB"), oneChannel(2, {1, 2, 3}), 0, {});
    DebugImageViewer::showImage(QStringLiteral("Lab"), oneChannel(2, {1, 2, 3}), 0, {});
    EXPECT_TRUE(subWindowOf(viewer, "PristineMask_LB")->isVisible());
    EXPECT_FALSE(subWindowOf(viewer, "Lab")->isVisible());
    // A window hidden by the filter is still listed in the menu.
    QStringList listed;
    for (QAction* action : viewer->windowListMenu()->actions())
        listed << action->text();
    EXPECT_TRUE(listed.contains("Lab"));
    // "Int" is in "UInt16" of both titles.
    viewer->filterWindows(QStringLiteral("Int"));
    EXPECT_TRUE(subWindowOf(viewer, "Lab")->isVisible());
    viewer->filterWindows(QString());

    subWindowOf(viewer, "Lab")->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(viewer->widget("Lab"), nullptr);
    // Closing took the widget away but not the record; showing the same name again then makes a
    // new widget.
    EXPECT_FALSE(viewer->record("Lab").name.isEmpty());
    DebugImageViewer::showImage(QStringLiteral("Lab"), oneChannel(2, {4}), 0, {});
    EXPECT_NE(viewer->widget("Lab"), nullptr);
}

// Reads one title in full, then changes the cursor, the sample size and the mode one after another
// to see which parts of the text follow.
TEST(DebugImageWidget, TheTitleReadsTheValuesUnderTheCursor)
{
    PixelOrganization rgb(ColorModelRGB, 3, false);
    auto buffer = std::make_shared<BFImageBuffer>(rgb, IntRect(10, 20, 110, 70), 2);
    const uint16_t pixel[3] = {512, 300, 7};
    // The buffer starts at (10,20), so the cursor at (3.2,4.8) in the image stands at (13.2,24.8)
    // in the buffer. The values come from sample (13,24): the position is cut down, not rounded to
    // 25.
    for (int c = 0; c < 3; ++c)
        *TypedSample<uint16_t>(*buffer, 13, 24, c) = pixel[c];
    DebugImageRecord record;
    record.name = QStringLiteral("Mask");
    record.source = buffer;
    record.image = QImage(100, 50, QImage::Format_RGB32);
    DebugImageWidget widget;
    widget.setImageRecord(record);
    widget.setPosAndScale({0.91f, 0, 0});
    widget.setVirtualCursorPos(QPointF(3.2, 4.8));
    EXPECT_EQ(widget.titleText(), "Mask UInt16 (512,300,7) Rect-{10,20,110,70} 91% Pos(13.2,24.8)  ");
    // Left of the image there is no sample to read; the type stays in the title and dashes replace
    // the values.
    widget.setVirtualCursorPos(QPointF(-1, 0));
    EXPECT_TRUE(widget.titleText().contains("UInt16 (----)"));

    // Four-byte samples can be read in two ways, and the record's mode decides: the same buffer
    // reads as "Int" in mode 2 and as "Float" in mode 0. In mode 2 a single value is shown
    // although the buffer has three channels.
    auto ints = std::make_shared<BFImageBuffer>(rgb, IntRect(0, 0, 2, 2), 4);
    *TypedSample<int32_t>(*ints, 0, 0, 0) = -1;
    record.source = ints;
    record.mode = 2;
    widget.setImageRecord(record);
    widget.setVirtualCursorPos(QPointF(0, 0));
    EXPECT_TRUE(widget.titleText().contains("Int (-1)")) << widget.titleText().toStdString();
    record.mode = 0;
    widget.setImageRecord(record);
    EXPECT_TRUE(widget.titleText().contains(" Float (")) << widget.titleText().toStdString();

    // Without a source buffer the tooltip still has the image's own offset, with the record's info
    // on the line below.
    record.source = nullptr;
    QImage offsetImage(4, 4, QImage::Format_RGB32);
    offsetImage.setOffset(QPoint(5, 7));
    record.image = offsetImage;
    record.info = QStringLiteral("info");
    widget.setImageRecord(record);
    EXPECT_EQ(widget.toolTip(), "Offset: (5,7)\ninfo");
}

TEST(DebugImageWidget, FitAndWheelSteps)
{
    DebugImageRecord record;
    record.name = QStringLiteral("fit");
    record.image = QImage(200, 100, QImage::Format_RGB32);
    DebugImageWidget widget;
    widget.resize(110, 110);
    widget.show();
    widget.setImageRecord(record);
    // The width is the tight side: at 0.5 the 200 pixels take 100 of the 110, which leaves a
    // little room at the edges.
    EXPECT_FLOAT_EQ(widget.posAndScale().scale, 0.5f);
    // Qt counts 120 units of angle for one ordinary wheel notch, so delta is given in those units.
    const auto wheel = [&](int delta) {
        QWheelEvent event(QPointF(50, 50), widget.mapToGlobal(QPoint(50, 50)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&widget, &event);
    };
    // Half a notch does not change the scale.
    wheel(60);
    EXPECT_FLOAT_EQ(widget.posAndScale().scale, 0.5f);
    wheel(240);
    // Two whole notches, each a factor of 1.1: 0.5 becomes 0.55, then 0.605.
    EXPECT_NEAR(widget.posAndScale().scale, 0.5 * 1.1 * 1.1, 1e-6);
    // One more step from here would give 104.5, so the scale stops at its upper limit of 100.
    widget.setPosAndScale({95.0f, 0, 0});
    wheel(120);
    EXPECT_FLOAT_EQ(widget.posAndScale().scale, 100.0f);
    // A resize no longer refits once the user zoomed; the fit button does.
    widget.resize(220, 220);
    EXPECT_FLOAT_EQ(widget.posAndScale().scale, 100.0f);
    widget.onFitPressed();
    EXPECT_FLOAT_EQ(widget.posAndScale().scale, 1.0f);
}

} // namespace
