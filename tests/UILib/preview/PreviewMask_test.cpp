/*
 * Checks that a layer's mask is requested only in the mask display mode, and that the mask
 * delivered with a render is tinted into the shown pixmap. The display parameters are set before
 * the image is shown, so the first request already carries them. The answer then brings the mask
 * along as an extra beside the render.
 */
#include "FourCharCode.h"
#include "PreviewFixture.h"
#include "PreviewMetaTypes.h"

#include <QSet>

namespace {

// A Qt message handler is a plain function and cannot capture a test's state, so the texts go into
// this shared list. It outlives a single test and must be cleared before use.
QStringList& warnings()
{
    static QStringList seen;
    return seen;
}

void recordWarning(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtWarningMsg)
        warnings().append(text);
}

// The layer-mask display mode on layer 0, overlay style `mode` in green.
DisplayParams showingMask(int mode)
{
    DisplayParams params;
    params.setDisplayMode(PreviewDisplayParams::displayModeFromParameter(fourCharCode("LyMk")));
    params.setValues({{fourCharCode("PDls"), 0}});
    DisplayParams::ColorRangeOverlay overlay;
    overlay.mode = mode;
    // A third of the colour circle is 120 degrees, pure green. At full opacity it covers the red
    // render completely, giving (0, 255, 0).
    overlay.hue = 1.0f / 3.0f;
    overlay.colorOpacity = 1.0f;
    params.setColorRangeOverlay(overlay);
    return params;
}

class PreviewMask : public PreviewFixture
{
protected:
    // Answers the background with red and a mask over all of it.
    QImage answerWithMask()
    {
        auto* pending = server.pending(item()->backgroundId());
        EXPECT_NE(pending, nullptr);
        const QImage render = RecordingRequestServer::renderFor(pending->request, Qt::red);
        auto mask = std::make_shared<QImage>(render.size() * render.devicePixelRatio(), QImage::Format_Grayscale8);
        mask->fill(255);
        QMap<int, QVariant> extras;
        // The masks travel under key 1, the same key under which the request lists the wanted
        // layers. Here layer 0 gets its mask.
        extras.insert(1, QVariant::fromValue(LayerMaskImages{{0, mask}}));
        server.answer(item()->backgroundId(), render, QVariant::fromValue(extras));
        return render;
    }
};

TEST_F(PreviewMask, TheMaskOfTheShownLayerIsAskedForAndDrawnIn)
{
    scene->setDisplayParams(showingMask(0));
    show(400, 300);
    const auto* pending = server.pending(item()->backgroundId());
    ASSERT_NE(pending, nullptr);
    EXPECT_EQ(pending->request.options.value(1).value<QSet<int>>(), QSet<int>{0});
    answerWithMask();
    const QImage shown = item()->backgroundFittedPixmap().toImage();
    EXPECT_EQ(shown.pixel(shown.width() / 2, shown.height() / 2), qRgb(0, 255, 0));  // opaque green tint
}

TEST_F(PreviewMask, WithoutTheMaskModeNoMaskIsAskedFor)
{
    show(400, 300);
    const auto* pending = server.pending(item()->backgroundId());
    ASSERT_NE(pending, nullptr);
    // Holds for a missing option as well as for an empty set, since an invalid variant converts to
    // an empty one.
    EXPECT_TRUE(pending->request.options.value(1).value<QSet<int>>().isEmpty());
}

// An unknown style shows the render as it came, and says so once.
TEST_F(PreviewMask, AnUnknownOverlayStyleShowsTheImageAndLogsOnce)
{
    scene->setDisplayParams(showingMask(9));
    show(400, 300);
    warnings().clear();
    // Installed only around the two answers and restored before the checks, so other messages
    // reach the usual handler.
    const QtMessageHandler previous = qInstallMessageHandler(recordWarning);
    const QImage render = answerWithMask();
    // The second round uses the same unknown style and must not log again.
    item()->redraw();
    answerWithMask();
    qInstallMessageHandler(previous);
    EXPECT_EQ(item()->backgroundFittedPixmap().toImage().pixel(10, 10), render.pixel(10, 10));
    EXPECT_EQ(warnings().filter(QStringLiteral("mask overlay mode")).size(), 1) << warnings().join('\n').toStdString();
}

}  // namespace
