#include <gtest/gtest.h>

#include <QMimeData>
#include <QScrollBar>
#include <QSemaphore>
#include <QSettings>
#include <QSignalSpy>
#include <QThread>
#include <QThreadPool>
#include <QTest>
#include <QWheelEvent>

#include <initializer_list>
#include <memory>
#include <utility>

#include "FakePreviewHost.h"
#include "GeneralFilter.h"
#include "HeldThreadPool.h"
#include "UiGrab.h"
#include "WaitFor.h"
#include "Preview.h"
#include "PreviewView.h"
#include "ScriptedPipeline.h"
#include "ToolCursors.h"

using namespace amplon;
using amplon::test::FakePreviewHost;
using amplon::test::ScriptedFilter;

namespace {

// The scene and its view over a host image that the scripted filter
// doubles, in a window of a given size. The process has one filter at a
// time, the last one made: a test's windows follow one another.
struct Window
{
    Window(int width, int height, QSize window = QSize(1020, 625), QString name = QString(),
           std::shared_ptr<ScriptedFilter> own = nullptr, std::shared_ptr<Image<unsigned char>> picture = nullptr)
        : host(width, height), filter(own ? own : std::make_shared<ScriptedFilter>()), general(&host, filter)
    {
        QSettings().setValue(QStringLiteral("FilterDialog/Amplon/Use Progressive Preview"), true);
        host.name = name;
        if (picture)
            host.image = picture;
        scene = std::make_unique<Preview>(nullptr, &host);
        view = std::make_unique<PreviewView>(&host, scene.get());
        view->resize(window);
        // As the window does: every change of the view renders again.
        QObject::connect(view.get(), &PreviewView::geometryChanged, scene.get(), &Preview::RunFilterStep1);
        view->show();
        // The view fits the image once it is shown.
        EXPECT_TRUE(waitFor([&] { return !view->fitPending(); }, 5000));
        QApplication::processEvents();
    }
    ~Window()
    {
        view.reset();
        scene.reset();
    }

    FakePreviewHost host;
    std::shared_ptr<ScriptedFilter> filter;
    GeneralFilter general;
    std::unique_ptr<Preview> scene;
    std::unique_ptr<PreviewView> view;
};

} // namespace

// The zoom stays in 0.01 .. 1 and keeps 3 displayed pixels a side: a
// 200 x 100 image asked for 0.01 goes to 3/200, then 3/100.
TEST(Preview, ZoomIsClampedAndKeepsThreePixels)
{
    {
        Window w(100, 50);
        w.scene->setZoom(1.0);
        QSignalSpy changed(w.scene.get(), &Preview::CurrentZoomChanged);
        EXPECT_FALSE(w.scene->setZoom(2.0));
        EXPECT_EQ(changed.size(), 0);
        EXPECT_TRUE(w.scene->setZoom(0.01));
        EXPECT_DOUBLE_EQ(w.scene->zoom(), 0.03);
        ASSERT_EQ(changed.size(), 1);
        EXPECT_DOUBLE_EQ(changed[0][0].toDouble(), 0.03);
    }

    Window big(3000, 2000);
    big.scene->setZoom(0.5);
    EXPECT_TRUE(big.scene->setZoom(0.001));
    EXPECT_DOUBLE_EQ(big.scene->zoom(), 0.01);
}

TEST(PreviewView, ZoomLevelsStepStrictly)
{
    struct Case
    {
        double from, in, out;
    } const cases[] = {
        {0.5, 0.6667, 0.3333}, {0.6667, 1.0, 0.5}, {1.0, 1.0, 0.6667}, {0.0625, 0.0833, 0.05},
        {0.01, 0.015, 0.01},   {0.004, 0.01, 0.01}, {0.3, 0.3333, 0.25},
    };
    for (auto const& c : cases)
    {
        EXPECT_DOUBLE_EQ(PreviewView::levelAbove(c.from), c.in) << c.from;
        EXPECT_DOUBLE_EQ(PreviewView::levelBelow(c.from), c.out) << c.from;
    }
    Window w(3000, 2000);
    w.view->setZoomLevel(1.0);
    QSignalSpy geometry(w.view.get(), &PreviewView::geometryChanged);
    w.view->ZoomIn();
    EXPECT_EQ(geometry.size(), 0);
    w.view->ZoomOut();
    EXPECT_DOUBLE_EQ(w.view->zoom(), 0.6667);
    // The zoom, and the scrolls it brings: each a change of geometry.
    ASSERT_GE(geometry.size(), 1);
    for (auto const& reason : geometry)
        EXPECT_EQ(reason[0].toInt(), 2);
    EXPECT_DOUBLE_EQ(w.view->transform().m11(), 0.6667);
}

// Fit: (W - 20) / SW against (H - 25 - caption) / SH, at most 1; a resize
// keeps the fit until the user zooms.
TEST(PreviewView, FitAndStayingFitted)
{
    {
        Window small(300, 200);  // 600 x 400
        small.view->ZoomFit();
        EXPECT_DOUBLE_EQ(small.view->zoom(), 1.0);
    }
    Window large(3000, 2000);  // 6000 x 4000
    large.view->ZoomFit();
    EXPECT_DOUBLE_EQ(large.view->zoom(), 0.15);
    EXPECT_TRUE(large.view->fitted());
    large.view->resize(2020, 625);
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(large.view->zoom(), 0.15);
    large.view->resize(1020, 425);
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(large.view->zoom(), 0.1);
    QWheelEvent wheel(QPointF(100, 100), large.view->viewport()->mapToGlobal(QPoint(100, 100)), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(large.view->viewport(), &wheel);
    EXPECT_FALSE(large.view->fitted());
    large.view->resize(1020, 625);
    QApplication::processEvents();
    EXPECT_NEAR(large.view->zoom(), 0.1 / 0.9, 1e-9);
}

namespace {

// A filter whose newly shown images keep the view's zoom.
class KeepZoomFilter : public ScriptedFilter
{
public:
    int Answer(int slot) const override { return slot == 12 ? 0 : ScriptedFilter::Answer(slot); }
};

} // namespace

// A newly shown image is fitted when the filter's initial zoom mode is 3
// (the base filter's answer); with another answer the view keeps its zoom.
TEST(PreviewView, ANewImageIsFittedOnlyWhenTheFiltersInitialZoomModeSaysSo)
{
    {
        Window fitted(3000, 2000);  // 6000 x 4000
        EXPECT_EQ(fitted.filter->initialZoomMode(), 3);
        EXPECT_TRUE(fitted.view->fitted());
        EXPECT_DOUBLE_EQ(fitted.view->zoom(), 0.15);
    }

    Window kept(3000, 2000, QSize(1020, 625), QString(), std::make_shared<KeepZoomFilter>());
    EXPECT_FALSE(kept.view->fitted());
    kept.view->setZoomLevel(0.5);
    kept.view->resetView();
    EXPECT_FALSE(kept.view->fitPending());
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(kept.view->zoom(), 0.5);
    EXPECT_FALSE(kept.view->fitted());
}

// Wheel zoom keeps the image point under the cursor where it is, and a
// fast run of steps keeps the first step's point.
TEST(PreviewView, WheelZoomKeepsThePointUnderTheCursor)
{
    Window w(3000, 2000);
    w.view->setZoomLevel(0.25);
    QApplication::processEvents();
    QPoint const cursor(700, 200);
    QPointF const before = w.view->mapToScene(cursor);
    for (int step = 0; step < 3; ++step)
    {
        QWheelEvent wheel(QPointF(cursor), w.view->viewport()->mapToGlobal(cursor), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w.view->viewport(), &wheel);
    }
    EXPECT_NEAR(w.view->zoom(), 0.25 / 0.9 / 0.9 / 0.9, 1e-9);
    QPointF const after = w.view->mapToScene(cursor);
    // Scrolling is by whole pixels: within two displayed pixels over
    // the three steps.
    EXPECT_NEAR(after.x(), before.x(), 2.0 / w.view->zoom());
    EXPECT_NEAR(after.y(), before.y(), 2.0 / w.view->zoom());
    EXPECT_EQ(w.view->wheelAnchor(), before);
}

// Space and the keys lend a tool while held; with the zoom tool, Shift
// (beside Alt, which window managers take) lends the zoom-out glass.
TEST(PreviewView, TemporaryTools)
{
    Window w(300, 200);
    w.view->useZoomTool();
    struct Case
    {
        Qt::Key key;
        int whileHeld;
    } const cases[] = {{Qt::Key_Alt, PreviewView::ZoomOutTool}, {Qt::Key_Shift, PreviewView::ZoomOutTool}};
    for (auto const& c : cases)
    {
        QTest::keyPress(w.view.get(), c.key);
        EXPECT_EQ(w.view->currentTool(), c.whileHeld) << c.key;
        QTest::keyRelease(w.view.get(), c.key);
        EXPECT_EQ(w.view->currentTool(), PreviewView::ZoomInTool) << c.key;
    }
    w.view->spacePressed();
    EXPECT_EQ(w.view->currentTool(), PreviewView::HandTool);
    EXPECT_EQ(w.view->dragMode(), QGraphicsView::ScrollHandDrag);
    w.view->spaceReleased();
    EXPECT_EQ(w.view->currentTool(), PreviewView::ZoomInTool);
    EXPECT_EQ(w.view->dragMode(), QGraphicsView::NoDrag);
}

// The glasses and the in-preview arrow are drawn, not looked up, at the
// screen's ratio: 16 logical pixels (the arrow 17) with the point at (6, 5)
// of the glass and at the arrow's centre, in image pixels as X11 takes it.
TEST(PreviewView, ToolCursorsAreDrawnSharpAtEachRatio)
{
    Window w(300, 200);
    struct Case
    {
        void (PreviewView::*use)();
        Qt::Key held;
        int side;
        QPoint spot;
    } const cases[] = {{&PreviewView::useZoomTool, Qt::Key_unknown, 16, QPoint(6, 5)},
                       {&PreviewView::useZoomTool, Qt::Key_Alt, 16, QPoint(6, 5)},
                       {&PreviewView::useInPreviewTool, Qt::Key_unknown, 17, QPoint(8, 8)}};
    // 1 here, 2 under QT_SCALE_FACTOR=2.
    qreal const ratio = w.view->viewport()->devicePixelRatioF();
    QImage seen[3];
    for (int i = 0; i < 3; ++i)
    {
        auto const& c = cases[i];
        (w.view.get()->*c.use)();
        if (c.held != Qt::Key_unknown)
            QTest::keyPress(w.view.get(), c.held);
        QCursor const cursor = w.view->viewport()->cursor();
        ASSERT_EQ(cursor.shape(), Qt::BitmapCursor) << i;
        QPixmap const shown = cursor.pixmap();
        ASSERT_FALSE(shown.isNull()) << i;
        EXPECT_EQ(shown.devicePixelRatio(), ratio) << i;
        EXPECT_EQ(shown.size(), QSize(c.side, c.side) * ratio) << i;
        EXPECT_EQ(cursor.hotSpot(), ratio == 1.0 ? c.spot : ToolCursors::For(ToolCursors::Shape(i), ratio).hotSpot())
            << i;
        seen[i] = shown.toImage();
        if (c.held != Qt::Key_unknown)
            QTest::keyRelease(w.view.get(), c.held);

        ToolCursors::Shape const shape = ToolCursors::Shape(i);
        QCursor const sharp = ToolCursors::For(shape, 2.0);
        EXPECT_EQ(sharp.pixmap().size(), QSize(2 * c.side, 2 * c.side)) << i;
        EXPECT_EQ(sharp.pixmap().devicePixelRatio(), 2.0) << i;
        EXPECT_EQ(sharp.hotSpot(), shape == ToolCursors::Arrow ? QPoint(17, 17) : 2 * c.spot) << i;
        // The point itself is drawn: the glass's lens centre, the arrow's tip.
        QImage const big = sharp.pixmap().toImage();
        EXPECT_GT(qAlpha(big.pixel(sharp.hotSpot())), 200) << i;
    }
    // Something is drawn, and plus and minus differ.
    EXPECT_GT(qAlpha(seen[0].pixel(cases[0].spot * ratio)), 200);
    EXPECT_NE(seen[0], seen[1]);
}

// A click of the zoom tool steps one level in, a right click does nothing,
// a drag zooms to the dragged rectangle.
TEST(PreviewView, ZoomToolClicksAndRectangle)
{
    Window w(3000, 2000);
    w.view->setZoomLevel(0.125);
    QApplication::processEvents();
    w.view->useZoomTool();
    QTest::mouseClick(w.view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
    EXPECT_DOUBLE_EQ(w.view->zoom(), 0.167);
    QTest::mouseClick(w.view->viewport(), Qt::RightButton, Qt::NoModifier, QPoint(300, 300));
    EXPECT_DOUBLE_EQ(w.view->zoom(), 0.167);
    w.view->setZoomLevel(0.125);
    // Inside the 750 x 500 image centred in the viewport.
    QPointF const a = w.view->mapToScene(QPoint(300, 300)), b = w.view->mapToScene(QPoint(500, 400));
    QTest::mousePress(w.view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
    QMouseEvent move(QEvent::MouseMove, QPointF(500, 400), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.view->viewport(), &move);
    QTest::mouseRelease(w.view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(500, 400));
    double const expected = std::min(w.view->width() / (b.x() - a.x()), w.view->height() / (b.y() - a.y()));
    EXPECT_NEAR(w.view->zoom(), std::min(1.0, expected), 1e-9);
}

// With the zoom tool, a gesture of at most 5 px in both directions is a
// click (one level in: 0.125 gives 0.167); 6 px either way is a rectangle,
// here so narrow that it zooms to 1.
TEST(PreviewView, AZoomToolDragOfSixPixelsIsARectangleAndFiveIsAClick)
{
    struct Case
    {
        int dx, dy;
        double zoom;
    } const cases[] = {{4, 0, 0.167},  {0, 4, 0.167}, {4, 4, 0.167}, {5, 0, 0.167}, {0, 5, 0.167},
                       {5, 5, 0.167},  {-5, -5, 0.167}, {6, 0, 1.0},  {0, 6, 1.0},   {6, 6, 1.0},
                       {-6, 0, 1.0},   {5, 6, 1.0}};
    Window w(3000, 2000);
    w.view->useZoomTool();
    for (Case const& c : cases)
    {
        w.view->setZoomLevel(0.125);
        QApplication::processEvents();
        // Inside the 750 x 500 image centred in the viewport.
        QPoint const press(300, 300), release = press + QPoint(c.dx, c.dy);
        QTest::mousePress(w.view->viewport(), Qt::LeftButton, Qt::NoModifier, press);
        QMouseEvent move(QEvent::MouseMove, QPointF(release), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w.view->viewport(), &move);
        QTest::mouseRelease(w.view->viewport(), Qt::LeftButton, Qt::NoModifier, release);
        EXPECT_DOUBLE_EQ(w.view->zoom(), c.zoom) << c.dx << " x " << c.dy;
    }
}

// A left press shows the original; the release takes it away unless Space
// is still held, whichever tool is chosen.
TEST(PreviewView, ReleasingTheMouseWhileSpaceIsHeldKeepsTheOriginal)
{
    Window w(300, 200);
    struct Case
    {
        void (PreviewView::*use)();
        bool space;
        bool originalAfterRelease;
    } const cases[] = {{&PreviewView::useHandDrag, false, false},
                       {&PreviewView::useHandDrag, true, true},
                       {&PreviewView::useZoomTool, true, true}};
    for (auto const& c : cases)
    {
        int const i = int(&c - cases);
        (w.view.get()->*c.use)();
        if (c.space)
            w.view->spacePressed();
        QTest::mousePress(w.view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(400, 300));
        EXPECT_TRUE(w.scene->showsOriginal()) << i;
        QTest::mouseRelease(w.view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(400, 300));
        EXPECT_EQ(w.scene->showsOriginal(), c.originalAfterRelease) << i;
        if (c.space)
            w.view->spaceReleased();
        w.scene->setShowOriginal(false);
    }
}

// While the zoom rectangle is up its dashes march: 100 ms later the same
// stretch of its top edge shows its black and white dashes moved on.
TEST(PreviewView, TheZoomRectanglesDashesMarch)
{
    Window w(3000, 2000);
    w.view->setZoomLevel(0.125);
    QApplication::processEvents();
    w.view->useZoomTool();
    QTest::mousePress(w.view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
    QMouseEvent move(QEvent::MouseMove, QPointF(500, 400), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.view->viewport(), &move);
    auto edge = [&] {
        QImage const shown = w.view->viewport()->grab().toImage();
        QVector<QRgb> row;
        for (int x = 320; x < 336; ++x)
            row << shown.pixel(x, 300);
        return row;
    };
    QVector<QRgb> const before = edge();
    EXPECT_TRUE(before.contains(qRgb(0, 0, 0)) && before.contains(qRgb(255, 255, 255)));
    QTest::qWait(250);
    w.view->viewport()->grab().save(UiGrab::keptPath(QStringLiteral("amplon-zoom-rectangle")));
    QVector<QRgb> const after = edge();
    EXPECT_TRUE(after.contains(qRgb(0, 0, 0)) && after.contains(qRgb(255, 255, 255)));
    EXPECT_NE(before, after);
    QTest::mouseRelease(w.view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(500, 400));
}

// Dragged files are taken and handed on when dropped, whether or not
// anything receives them (the window connects nothing); other data is
// refused. The pointer's coming and going is announced with its event.
TEST(PreviewView, DropsOfFilesAndThePointerComingAndGoing)
{
    Window w(300, 200);
    QWidget* surface = w.view->viewport();
    EXPECT_TRUE(w.view->acceptDrops());
    QList<QList<QUrl>> dropped;
    QList<QUrl> const files = {QUrl::fromLocalFile(QStringLiteral("/tmp/a.jpg")),
                               QUrl::fromLocalFile(QStringLiteral("/tmp/b.tif"))};
    QMimeData withFiles, withText;
    withFiles.setUrls(files);
    withText.setText(QStringLiteral("not a file"));
    QPoint const at = surface->rect().center();
    auto drag = [&](QMimeData* data, bool taken) {
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        enter.setDropAction(Qt::IgnoreAction);
        QApplication::sendEvent(surface, &enter);
        EXPECT_EQ(enter.isAccepted(), taken);
        EXPECT_EQ(enter.dropAction(), taken ? enter.proposedAction() : Qt::IgnoreAction);
        QDragMoveEvent move(at + QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        move.setAccepted(false);
        QApplication::sendEvent(surface, &move);
        EXPECT_EQ(move.isAccepted(), taken);
        QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        drop.setAccepted(false);
        QApplication::sendEvent(surface, &drop);
        EXPECT_EQ(drop.isAccepted(), taken);
    };
    {
        SCOPED_TRACE("no receiver");
        drag(&withFiles, true);
        drag(&withText, false);
    }
    auto const receiver =
        QObject::connect(w.view.get(), &PreviewView::droppedData, [&](QList<QUrl> const& urls) { dropped.append(urls); });
    {
        SCOPED_TRACE("a receiver");
        drag(&withFiles, true);
        drag(&withText, false);
    }
    EXPECT_EQ(dropped, QList<QList<QUrl>>{files});
    QObject::disconnect(receiver);
    {
        SCOPED_TRACE("the receiver gone");
        drag(&withFiles, true);
    }
    EXPECT_EQ(dropped.size(), 1);

    QList<QEvent*> entered, left;
    QObject::connect(w.view.get(), &PreviewView::previewEntered, [&](QEvent* e) { entered.append(e); });
    QObject::connect(w.view.get(), &PreviewView::previewLeft, [&](QEvent* e) { left.append(e); });
    QEvent enter(QEvent::Enter), leave(QEvent::Leave);
    QApplication::sendEvent(w.view.get(), &enter);
    EXPECT_EQ(entered, QList<QEvent*>{&enter});
    EXPECT_TRUE(left.isEmpty());
    QApplication::sendEvent(w.view.get(), &leave);
    EXPECT_EQ(left, QList<QEvent*>{&leave});
    EXPECT_EQ(entered.size(), 1);
}

// What the scene paints: the rendered image at its offset, the progress
// bar while rendering, the unprocessed half in a split.
TEST(Preview, PaintsTheRenderedImageAndTheSplitHalf)
{
    Window w(300, 200, QSize(1000, 600), QStringLiteral("pattern"));
    w.filter->script().value = 20;
    QApplication::processEvents();
    w.view->setZoomLevel(1.0);
    auto grab = [&] { return w.view->viewport()->grab().toImage(); };
    QPoint const middle((w.view->viewport()->width() - 600) / 2 + 300, (w.view->viewport()->height() - 400) / 2 + 200);
    ASSERT_TRUE(waitFor([&] { return grab().pixelColor(middle) == QColor(20, 20, 20); }, 10000));
    ASSERT_TRUE(waitFor([&] { return !w.scene->renderer.isBusy(); }, 10000));
    QImage const plain = grab();
    plain.save(UiGrab::keptPath(QStringLiteral("amplon-preview-plain")));
    QPoint const offset = w.scene->imageOffset();
    EXPECT_EQ(offset, QPoint((w.view->viewport()->width() - 600) / 2, (w.view->viewport()->height() - 400) / 2));
    EXPECT_EQ(plain.pixelColor(offset + QPoint(300, 200)), QColor(20, 20, 20));
    EXPECT_EQ(plain.pixelColor(5, 5), QColor(191, 191, 191));
    // The 600 x 400 image's frame: 14 grey lines each side, the innermost
    // 144, the outermost 190, 15 px short of the corners at both ends; the
    // corner pictures go on with them and bend them round each corner, a
    // pixel's grey that of its distance from the corner's first outside
    // pixel (rounded; clear beyond 13).
    struct FramePixel
    {
        QPoint at;
        int grey;
    } const frame[] = {
        {{15, -1}, 144},   {{585, -1}, 144},  {{14, -1}, 144},  {{586, -1}, 144},  {{300, -14}, 190},
        {{300, -15}, 191}, {{-1, 15}, 144},   {{-1, 385}, 144}, {{-1, 386}, 144},  {{-14, 200}, 190},
        {{600, 15}, 144},  {{613, 385}, 190}, {{15, 400}, 144}, {{585, 413}, 190}, {{300, 414}, 191},
        {{-1, -1}, 144},   {{600, 400}, 144}, {{-8, -8}, 187},  {{607, 407}, 187}, {{-11, -11}, 191},
        {{610, -11}, 191}, {{-1, 399}, 144},  {{-15, 300}, 191},
    };
    for (auto const& f : frame)
        EXPECT_EQ(plain.pixelColor(offset + f.at), QColor(f.grey, f.grey, f.grey)) << f.at.x() << "," << f.at.y();

    w.scene->setSplitMode(Preview::SplitLeft);
    // The unprocessed half is made on the pool and comes a moment later.
    ASSERT_TRUE(waitFor([&] { return grab().pixelColor(offset + QPoint(100, 200)).blue() == 40; }, 10000));
    QImage const split = w.view->viewport()->grab().toImage();
    // Left half: the unprocessed pattern (blue 40); right half: rendered.
    EXPECT_EQ(split.pixelColor(offset + QPoint(100, 200)).blue(), 40);
    EXPECT_EQ(split.pixelColor(offset + QPoint(500, 200)), QColor(20, 20, 20));
    split.save(UiGrab::keptPath(QStringLiteral("amplon-preview-split")));
}

namespace {

// The matte preferences, set for one test and taken away after it.
struct MatteSettings
{
    explicit MatteSettings(std::initializer_list<std::pair<char const*, QVariant>> values)
    {
        QSettings settings;
        settings.beginGroup(QStringLiteral("FilterDialog"));
        for (auto const& v : values)
        {
            keys << QString::fromLatin1(v.first);
            settings.setValue(keys.last(), v.second);
        }
    }
    ~MatteSettings()
    {
        QSettings settings;
        settings.beginGroup(QStringLiteral("FilterDialog"));
        for (QString const& key : keys)
            settings.remove(key);
    }
    QStringList keys;
};

// An RGB image with alpha, clear all over: the matte shows through it.
std::shared_ptr<Image<unsigned char>> ClearPicture(int width, int height)
{
    auto picture =
        std::make_shared<Image<unsigned char>>(PixelOrganization(ColorModelRGB, 3, true), IntRect(0, 0, width, height));
    picture->Fill(static_cast<unsigned char>(0), picture->area);
    return picture;
}

// The window painted at 1:1 showing the original (the host's own clear
// pixels; the scripted stages leave the result's alpha unwritten).
QImage PaintedOriginal(Window& w)
{
    w.view->setZoomLevel(1.0);
    w.scene->setShowOriginal(true);
    EXPECT_TRUE(waitFor([&] { return !w.scene->renderer.isBusy() && w.scene->renderer.fullResTile.sourcePixmapCurrent(); }, 10000));
    w.scene->update();
    QApplication::processEvents();
    return w.view->viewport()->grab().toImage();
}

} // namespace

// The matte and checkerboard colours are colour texts of any model, shown
// as the colour they name: a grey or CMYK custom matte is painted in its
// own colour, not in its first three numbers read as red, green and blue;
// an empty or unreadable text keeps the default colour.
TEST(Preview, MatteColoursOfEveryModelArePaintedAsTheirOwnColour)
{
    struct Case
    {
        char const* text;
        QColor shown;
    } const cases[] = {
        {"Gray: 128 ", QColor(128, 128, 128)},
        {"CMYK: 0 255 0 0 ", QColor(255, 0, 255)},
        {"RGB: 10 20 30 ", QColor(10, 20, 30)},
        {"", QColor(0, 255, 255)},
        {"Gray: dark ", QColor(0, 255, 255)},
        {"Purple: 1 2 3 ", QColor(0, 255, 255)},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.text);
        MatteSettings const matte{{"Preview Matte", 4}, {"Custom Matte Color", QString::fromLatin1(c.text)}};
        Window w(300, 200, QSize(1000, 600), QStringLiteral("clear"), nullptr, ClearPicture(300, 200));
        QImage const shown = PaintedOriginal(w);
        QPoint const o = w.scene->imageOffset();
        for (QPoint const at : {QPoint(0, 0), QPoint(150, 100), QPoint(299, 199)})
            EXPECT_EQ(shown.pixelColor(o + at).rgb(), c.shown.rgb()) << at.x() << "," << at.y();
        EXPECT_EQ(shown.pixelColor(5, 5), QColor(191, 191, 191)) << "the backdrop round the image";
    }
}

// The checkerboard's two colours likewise: 8-pixel squares from the
// viewport's corner (the visible part starts at the scene's origin),
// colour 1 where the square's row and column are both even or both odd.
TEST(Preview, CheckerboardColoursOfEveryModelArePaintedAsTheirOwnColour)
{
    struct Case
    {
        char const* first;
        char const* second;
        QColor one, two;
    } const cases[] = {
        {"Gray: 60 ", "CMYK: 0 0 255 0 ", QColor(60, 60, 60), QColor(255, 255, 0)},
        {"Lab: ", "", QColor(204, 204, 204), QColor(255, 255, 255)},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.first);
        MatteSettings const matte{{"Preview Matte", 0},
                                  {"Preview Checkerboard Size", 8},
                                  {"Preview Checkerboard Color 1", QString::fromLatin1(c.first)},
                                  {"Preview Checkerboard Color 2", QString::fromLatin1(c.second)}};
        Window w(300, 200, QSize(1000, 600), QStringLiteral("clear"), nullptr, ClearPicture(300, 200));
        QImage const shown = PaintedOriginal(w);
        QPoint const o = w.scene->imageOffset();
        for (QPoint const at : {QPoint(0, 0), QPoint(8, 0), QPoint(150, 108), QPoint(157, 107), QPoint(299, 199)})
        {
            QPoint const p = o + at;
            bool const first = (p.x() / 8 + p.y() / 8) % 2 == 0;
            EXPECT_EQ(shown.pixelColor(p).rgb(), (first ? c.one : c.two).rgb()) << p.x() << "," << p.y();
        }
    }
}

// Fitted, the rendered image is scaled to the view: an even result stays
// even out to its edges and corners (the scaler reads past them into
// repeated edge pixels, never into black), inside the frame's first line.
TEST(Preview, AScaledImageKeepsItsValueToItsEdges)
{
    Window w(3000, 2000, QSize(1020, 625));  // 6000 x 4000, fitted at 0.15: 900 x 600
    w.filter->script().value = 20;
    w.view->ZoomFit();
    ASSERT_TRUE(waitFor([&] { return !w.scene->renderer.isBusy() && w.scene->renderer.fullResTile.resultValid(); }, 10000));
    QApplication::processEvents();
    QImage const shown = w.view->viewport()->grab().toImage();
    QPoint const o = w.scene->imageOffset();
    for (QPoint const at : {QPoint(0, 0), QPoint(899, 0), QPoint(0, 599), QPoint(899, 599), QPoint(450, 300)})
        EXPECT_EQ(shown.pixelColor(o + at), QColor(20, 20, 20)) << at.x() << "," << at.y();
    EXPECT_EQ(shown.pixelColor(o + QPoint(450, -1)), QColor(144, 144, 144));
}

// A small image's frame is translucent (100 px: 72/172 of its grey over
// the backdrop), its corners too: the innermost grey 144 over 191 comes to
// 171 in a corner as along a side, not blended twice (160).
TEST(Preview, ATranslucentFramesCornersAreBlendedOnce)
{
    Window w(50, 50, QSize(600, 400));
    w.filter->script().value = 20;
    w.view->setZoomLevel(1.0);
    auto grab = [&] { return w.view->viewport()->grab().toImage(); };
    ASSERT_TRUE(waitFor([&] { return !w.scene->renderer.isBusy() && w.scene->renderer.fullResTile.resultValid(); }, 10000));
    QApplication::processEvents();
    QImage const shown = grab();
    QPoint const o = w.scene->imageOffset();
    ASSERT_EQ(shown.pixelColor(o + QPoint(50, 50)), QColor(20, 20, 20));
    EXPECT_NEAR(shown.pixelColor(o + QPoint(-1, 50)).red(), 171, 1);
    for (QPoint const corner : {QPoint(-1, -1), QPoint(100, -1), QPoint(-1, 100), QPoint(100, 100)})
        EXPECT_NEAR(shown.pixelColor(o + corner).red(), 171, 1) << corner.x() << "," << corner.y();
}

// The bar stays 500 ms after the render; the paint that ends it may cover
// a small part of the view only (a hover, a handle), so it asks for the
// whole scene again, or the bar's pixels stay on screen.
TEST(Preview, TheBarsLastPaintAsksForTheWholeScene)
{
    Window w(300, 200, QSize(1000, 600));
    w.filter->script().value = 20;
    w.view->setZoomLevel(1.0);
    ASSERT_TRUE(waitFor([&] { return !w.scene->renderer.isBusy() && w.scene->renderer.fullResTile.resultValid(); }, 10000));
    QRect const bar = Preview::progressBarRect(w.view->viewport()->size());
    QImage const shown = w.view->viewport()->grab().toImage();
    ASSERT_EQ(shown.pixelColor(bar.center().x(), bar.top()), QColor(Qt::black)) << "the bar is up";
    QSignalSpy changed(w.scene.get(), &QGraphicsScene::changed);
    QThread::msleep(600);
    w.view->viewport()->repaint(QRect(0, 0, 20, 20));
    QApplication::processEvents();
    bool whole = false;
    for (QList<QVariant> const& call : changed)
        for (QRectF const& r : call[0].value<QList<QRectF>>())
            whole = whole || r.contains(w.scene->sceneRect());
    EXPECT_TRUE(whole);
    EXPECT_NE(w.view->viewport()->grab().toImage().pixelColor(bar.center().x(), bar.top()), QColor(Qt::black));
}

TEST(Preview, PaintingConstants)
{
    EXPECT_NEAR(Preview::frameOpacity(100), 72.0 / 172.0, 1e-12);
    EXPECT_EQ(Preview::frameOpacity(28), 0.0);
    EXPECT_EQ(Preview::frameOpacity(200), 1.0);
    EXPECT_EQ(Preview::progressBarRect(QSize(1000, 600)), QRect(400, 540, 200, 12));
    EXPECT_EQ(Preview::frameGrey(0), 144);
    EXPECT_EQ(Preview::frameGrey(13), 190);
}

// After a pan or a zoom at 1:1 over a 6000 x 4000 enlargement, the GUI thread
// neither reads nor scales the source for the first paint: with the pool
// held, the paint still shows the last picture (the rendered 20 grey, not
// the unprocessed pattern with its blue 40), moved with the pan or scaled
// with the zoom, its frame at its new edge, and only the newly uncovered
// strip shows the backdrop. Once the pool runs, the new view fills in.
TEST(Preview, APanOrZoomKeepsShowingThePictureWhileTheNewOneIsMade)
{
    QString const shots = qEnvironmentVariable("LV_SCREENSHOT_DIR");
    Window w(3000, 2000, QSize(1020, 625));
    w.filter->script().value = 20;
    w.view->setZoomLevel(1.0);
    auto grab = [&] { return w.view->viewport()->grab().toImage(); };
    auto settled = [&] { return !w.scene->renderer.isBusy() && w.scene->renderer.fullResTile.resultValid(); };
    ASSERT_TRUE(waitFor(settled, 10000));
    QSize const viewport = w.view->viewport()->size();
    QPoint const middle(viewport.width() / 2, viewport.height() / 2);
    ASSERT_EQ(grab().pixelColor(middle), QColor(20, 20, 20));
    QRect const before = w.scene->renderer.displayTarget();
    ASSERT_EQ(before, QRect(QPoint(0, 0), viewport));

    {
        HeldThreadPool held;
        int const reads = w.host.reads;
        int const corrections = w.host.guiCorrections;
        w.view->horizontalScrollBar()->setValue(w.view->horizontalScrollBar()->value() + 200);
        QApplication::processEvents();
        QImage const during = grab();
        if (!shots.isEmpty())
            during.save(shots + QStringLiteral("/amplon-preview-pan-during.png"));
        EXPECT_EQ(w.scene->renderer.displayTarget(), before.translated(-200, 0));
        EXPECT_EQ(during.pixelColor(middle), QColor(20, 20, 20));
        EXPECT_EQ(during.pixelColor(viewport.width() - 201, middle.y()), QColor(20, 20, 20));
        EXPECT_EQ(during.pixelColor(viewport.width() - 200, middle.y()), QColor(144, 144, 144));
        EXPECT_EQ(during.pixelColor(viewport.width() - 50, middle.y()), QColor(191, 191, 191));
        EXPECT_EQ(w.host.reads, reads) << "a pan needs no new read of the host";
        EXPECT_EQ(w.host.guiCorrections, corrections) << "nothing was scaled and corrected for the first paint";
        // As the window's step after a view change does, after the paint.
        w.scene->RunFilterStep1();
    }
    ASSERT_TRUE(waitFor([&] { return settled() && grab().pixelColor(viewport.width() - 50, middle.y()) == QColor(20, 20, 20); },
                        10000));

    {
        HeldThreadPool held;
        int const corrections = w.host.guiCorrections;
        QRect const old = w.scene->renderer.displayTarget();
        w.view->setZoomLevel(0.5);
        QApplication::processEvents();
        QImage const during = grab();
        if (!shots.isEmpty())
            during.save(shots + QStringLiteral("/amplon-preview-zoom-during.png"));
        QRect const place = w.scene->renderer.displayTarget();
        EXPECT_EQ(place.size(), old.size() / 2);
        EXPECT_EQ(during.pixelColor(place.center()), QColor(20, 20, 20));
        EXPECT_EQ(w.host.guiCorrections, corrections) << "nothing was scaled and corrected for the first paint";
        w.scene->RunFilterStep1();
    }
    ASSERT_TRUE(waitFor(settled, 10000));
    QApplication::processEvents();
    QImage const after = grab();
    if (!shots.isEmpty())
        after.save(shots + QStringLiteral("/amplon-preview-zoom-after.png"));
    QPoint const offset = w.scene->imageOffset();
    // 3000 x 2000 shown: the whole viewport is the picture.
    EXPECT_EQ(offset, QPoint(0, 0));
    EXPECT_EQ(after.pixelColor(middle), QColor(20, 20, 20));
    EXPECT_EQ(after.pixelColor(viewport.width() - 5, viewport.height() - 5), QColor(20, 20, 20));
}
