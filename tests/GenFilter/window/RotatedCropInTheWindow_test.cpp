// A crop turned in the assembled editing window, as a photographer makes
// it: F2, a rotation typed into the Rotation field, Enter. The preview and
// the grid's thumbnail then show the picture turned, as ImageMagick turns
// the same file, and the other thumbnails of the window go on rendering.
#include "EditParameterKeys.h"
#include "EditParameterTable.h"
#include "EditWindowOverModel.h"
#include "FourCharCode.h"
#include "ImageMediaItem.h"
#include "LumivaneWindow.h"
#include "MainScene.h"
#include "MainView.h"
#include "MainWidget.h"
#include "MediaFile.h"
#include "PreviewItem.h"
#include "SimpleMediaItemsModel.h"
#include "SliderControl.h"
#include "SliderEditBox.h"
#include "ThumbnailGraphicsWidget.h"
#include "ThumbnailGroupView.h"
#include "ThumbnailModel.h"
#include "TransformParameterControl.h"
#include "TransformParameters.h"
#include "TransformPreviewControl.h"
#include "UiGrab.h"
#include "UiInput.h"
#include "Undoer.h"
#include "WindowTestItems.h"

#include <QApplication>
#include <QImage>
#include <QProcess>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <cmath>
#include <functional>

#include <gtest/gtest.h>

namespace {


// Broad dark bars across and red bars down a white picture: a turn of a
// few degrees moves their edges by many pixels even in a thumbnail.
bool makeBars(const QString& path)
{
    QStringList args { "-size", "600x400", "xc:white", "-fill", "#202020" };
    for (int y : { 40, 150, 260, 340 })
        args << "-draw" << QStringLiteral("rectangle 0,%1 599,%2").arg(y).arg(y + 30);
    args << "-fill" << "#d02020";
    for (int x : { 170, 400 })
        args << "-draw" << QStringLiteral("rectangle %1,0 %2,399").arg(x).arg(x + 30);
    args << "-quality" << "95" << path;
    return QProcess::execute("convert", args) == 0;
}

// ImageMagick's picture of the crop: the file turned about its centre by
// degrees (clockwise, as the crop tool turns it), the centred crop of
// crop's size, brought to size.
QImage turnedByImageMagick(const QString& source, double degrees, QSize crop, QSize size, const QString& out)
{
    const QStringList args { source, "-virtual-pixel", "black", "-distort", "SRT", QString::number(degrees), "-gravity",
                             "center", "-crop", QStringLiteral("%1x%2+0+0").arg(crop.width()).arg(crop.height()),
                             "+repage", "-resize", QStringLiteral("%1x%2!").arg(size.width()).arg(size.height()), out };
    if (QProcess::execute("convert", args) != 0)
        return QImage();
    return QImage(out).convertToFormat(QImage::Format_RGB32);
}

// The mean difference of two pictures of one size, over their channels.
double meanDifference(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    if (x.size() != y.size() || x.isNull())
        return 255;
    double sum = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int column = 0; column < x.width(); ++column) {
            const QRgb p = x.pixel(column, row), q = y.pixel(column, row);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * x.width() * x.height());
}

class RotatedCropInTheWindow : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { registerEditParameters(); }

    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        for (const char* name : { "bars.jpg", "other.jpg" }) {
            ASSERT_TRUE(makeBars(folder_.filePath(QLatin1String(name))));
            auto item = scannedJpegItem(folder_.path(), QLatin1String(name), QSize(600, 400));
            items_ << item;
            model_.appendMediaItem(item);
        }
        attachWindow(window_, model_, undoer_);
        window_.Init();
        window_.resize(1400, 900);
        window_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
        ASSERT_TRUE(waitForCondition([&] { return !window_.hasPendingPanels(); }));
        window_.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    }

    void TearDown() override
    {
        EXPECT_TRUE(waitForThumbnailRenders(window_.gridView(), int(items_.size())));
        QTest::qWait(50);
    }

    ThumbnailModel* cell(int position) const
    {
        ThumbnailGraphicsWidget* widget = window_.gridView()->cellAt(position);
        return widget ? widget->model() : nullptr;
    }

    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(window_.windowHandle(), Qt::Key(key), modifiers);
    }

    QTemporaryDir folder_;
    QList<std::shared_ptr<ImageMediaItem>> items_;
    SimpleMediaItemsModel model_;
    Undoer undoer_;
    LumivaneWindow window_ { nullptr, nullptr };
};

TEST_F(RotatedCropInTheWindow, ATypedRotationRendersInThePreviewAndTheThumbnailAsImageMagickTurnsIt)
{
    ThumbnailGroupView* grid = window_.gridView();
    ASSERT_TRUE(waitForCondition([&] { return cell(0) && cell(0)->hasRenderedImage() && cell(1) && cell(1)->hasRenderedImage(); }));
    ThumbnailGraphicsWidget* first = grid->cellAt(0);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                      grid->mapFromScene(first->sceneBoundingRect().center()));
    key(Qt::Key_Return);
    ASSERT_EQ(window_.centralPage(), FilterWindow::PreviewPage);

    // F2, the Rotation field clicked, 12.38 typed, Return for the field and
    // Return again to finish the crop.
    key(Qt::Key_F2);
    ASSERT_TRUE(window_.cropAndTransformAction()->isChecked());
    TransformParameterControl* transform = window_.transformControl();
    auto* rotation = transform->findChild<SliderControl*>(QStringLiteral("rotationSlider"));
    ASSERT_NE(rotation, nullptr);
    ASSERT_TRUE(waitForCondition([&] { return rotation->isVisible(); }));
    SliderEditBox* field = rotation->editBox();
    // The panel slides open; then the field is scrolled into its view.
    QTest::qWait(600);
    for (QWidget* up = field->parentWidget(); up; up = up->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(up))
            if (area->widget() && area->widget()->isAncestorOf(field))
                area->ensureWidgetVisible(field);
    QApplication::processEvents();
    const QPoint middle = field->mapToGlobal(field->rect().center());
    UiInput::pointerAt(&window_, middle);
    UiInput::buttonAt(&window_, QEvent::MouseButtonPress, middle);
    UiInput::buttonAt(&window_, QEvent::MouseButtonRelease, middle);
    ASSERT_EQ(QApplication::focusWidget(), field);
    key(Qt::Key_A, Qt::ControlModifier);
    for (const char* typed : { "1", "2", ".", "3", "8" })
        QTest::keyClick(window_.windowHandle(), typed[0]);
    key(Qt::Key_Return);
    // Return just after typing is the field's still.
    QTest::qWait(300);
    key(Qt::Key_Return);
    ASSERT_TRUE(waitForCondition([&] { return !window_.cropAndTransformAction()->isChecked(); }, 3000));

    const MediaParams& edit = items_[0]->params();
    const int layer = edit.findLayerWithKey(EditKey::Transform);
    ASSERT_GE(layer, 0);
    TransformParameters stored;
    ASSERT_TRUE(stored.fromJsonString(edit.value(EditKey::Transform, layer).toString()));
    EXPECT_FALSE(stored.isPreviewOnly());
    EXPECT_NEAR(stored.rotation(1), 12.38, 1e-9);
    EXPECT_EQ(stored.offset(1), QPointF());
    const QSize crop = stored.adjustedSize(1);
    ASSERT_TRUE(crop.width() > 100 && crop.width() < 600) << crop.width();

    const QString source = folder_.filePath(QStringLiteral("bars.jpg"));
    // The preview: the fitted picture of the crop, turned.
    PreviewItem* preview = window_.previewArea()->mainView()->scene()->previewItem();
    ASSERT_NE(preview, nullptr);
    QImage shown;
    QImage expected;
    EXPECT_TRUE(waitForCondition([&] {
        shown = preview->backgroundFittedPixmap().toImage();
        expected = turnedByImageMagick(source, 12.38, crop, shown.size(), folder_.filePath("p.png"));
        return !shown.isNull() && meanDifference(shown, expected) < 4.0;
    })) << "the preview differs from the turned crop by " << meanDifference(shown, expected);
    UiGrab::ofImage(shown, QStringLiteral("preview"));
    window_.grab().save(UiGrab::keptPath(QStringLiteral("RotatedCropInTheWindow-window")));
    // The unturned crop is far from the turned one: the measure tells them apart.
    EXPECT_GT(meanDifference(turnedByImageMagick(source, 0, crop, shown.size(), folder_.filePath("s.png")), expected),
              25.0);

    // Back in the grid, the thumbnail is rendered again: the crop, turned.
    window_.gridAction()->trigger();
    QImage thumbnail;
    EXPECT_TRUE(waitForCondition([&] {
        thumbnail = cell(0)->renderedPixmap().toImage();
        expected = turnedByImageMagick(source, 12.38, crop, thumbnail.size(), folder_.filePath("t.png"));
        return !thumbnail.isNull() && meanDifference(thumbnail, expected) < 10.0;
    })) << "the thumbnail differs from the turned crop by " << meanDifference(thumbnail, expected);
    UiGrab::ofImage(thumbnail, QStringLiteral("thumbnail"));

    // The other image's thumbnail still renders after an edit.
    items_[1]->params().setValue(fourCharCode("CFex"), -2.0);
    model_.setItemsRenderParams({ items_[1] }, QStringLiteral("Exposure"), false);
    const QImage before = cell(1)->renderedPixmap().toImage();
    EXPECT_TRUE(waitForCondition([&] { return cell(1)->renderedPixmap().toImage() != before; }))
        << "the window's thumbnails stopped rendering";
}

} // namespace
