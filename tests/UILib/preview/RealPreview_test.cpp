#include "MainGraphicsView.h"
#include "RealPreview.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class RealPreviewTest : public ::testing::TestWithParam<RealPreview::Kind>
{
protected:
    static void SetUpTestSuite()
    {
        files = new RealPreview;
        if (!files->makeFiles())
            skipWhy = files->error;
    }
    static void TearDownTestSuite()
    {
        delete files;
        files = nullptr;
    }
    void TearDown() override
    {
        if (files)
            files->stop();
    }
    static RealPreview* files;
    static QString skipWhy;
};

RealPreview* RealPreviewTest::files = nullptr;
QString RealPreviewTest::skipWhy;

// Fit, then a slider step brightens the middle within one render, then a
// click shows one-to-one detail at the pointer.
TEST_P(RealPreviewTest, FollowsTheEditAndShowsDetailOnAClick)
{
    if (!skipWhy.isEmpty())
        GTEST_SKIP() << skipWhy.toStdString();
    RealPreview& p = *files;
    p.start(GetParam());
    MainScene* scene = p.scene();
    ASSERT_NE(p.preview(), nullptr);
    EXPECT_TRUE(scene->isInZoomFitMode());
    QSignalSpy pixmaps(scene, &MainScene::mainPixmapChanged);
    ASSERT_TRUE(p.waitFor([&] { return !p.preview()->backgroundFittedPixmap().isNull() && !p.cache->isBusy(); }));
    ASSERT_FALSE(p.preview()->renderFailed());
    // Fitted into 1000 x (800 - the view's bar): 6000 wide at most 950 scene pixels.
    EXPECT_LE(p.preview()->scale() * RealPreview::kWidth, 950.0 + 1e-9);
    const double before = p.probe();
    ASSERT_GT(before, 0);

    pixmaps.clear();
    p.slider->setValue(100);  // +1 stop
    ASSERT_TRUE(p.waitFor([&] { return pixmaps.count() >= 1; }));
    const double after = p.probe();
    EXPECT_GT(after, before * 1.3) << before << " -> " << after;

    // A click in the middle zooms to one-to-one there (animated).
    QWidget* viewport = p.view()->graphicsView()->viewport();
    const QPoint at(viewport->width() / 2 + 40, viewport->height() / 2 + 30);
    const QPointF imagePoint = p.preview()->mapFromScene(QPointF(at));
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_TRUE(p.waitFor([&] { return !p.preview()->detailPixmap().isNull(); }));
    EXPECT_DOUBLE_EQ(p.preview()->scale(), scene->oneToOne());
    EXPECT_FALSE(scene->isInZoomFitMode());
    EXPECT_TRUE(p.preview()->geometry().isPartial);
    EXPECT_NEAR(p.preview()->mapFromScene(QPointF(at)).x(), imagePoint.x(), 8);
    EXPECT_NEAR(p.preview()->mapFromScene(QPointF(at)).y(), imagePoint.y(), 8);
    // The detail is the visible part at one device pixel per image pixel.
    const QPixmap detail = p.preview()->detailPixmap();
    EXPECT_EQ(detail.width(), p.preview()->geometry().desiredArea.Width());
    // Dragging pans the detail with the pointer.
    const QPointF before1to1 = p.preview()->pos();
    QSignalSpy moves(scene, &MainScene::moveRequested);
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval());  // not a double click
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, at);
    QMouseEvent drag(QEvent::MouseMove, QPointF(at + QPoint(-60, -40)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drag);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, at + QPoint(-60, -40));
    EXPECT_EQ(p.preview()->pos(), before1to1 + QPointF(-60, -40)) << moves.count();
    // The view as it stands, for a look: under the build tree.
    const QString shots = QCoreApplication::applicationDirPath() + QStringLiteral("/artefacts");
    QDir().mkpath(shots);
    p.widget->grab().save(shots + (GetParam() == RealPreview::Jpeg ? QStringLiteral("/preview-jpeg-1to1.png")
                                                                  : QStringLiteral("/preview-dng-1to1.png")));
}

// The first paint looks in the cache before it asks for anything, and the
// cache counts the look: a miss for an image never rendered, a hit once
// its fitted render is held.
TEST_P(RealPreviewTest, FirstPaintsCountTheirCacheLookups)
{
    if (!skipWhy.isEmpty())
        GTEST_SKIP() << skipWhy.toStdString();
    RealPreview& p = *files;
    const quint64 hits = MediaCache::previewRequestCount(true);
    const quint64 misses = MediaCache::previewRequestCount(false);
    p.start(GetParam());
    ASSERT_TRUE(p.waitFor([&] { return !p.preview()->backgroundFittedPixmap().isNull() && !p.cache->isBusy(); }));
    // Every look before the first paint counts (the opening placement redraws too).
    const quint64 missed = MediaCache::previewRequestCount(false) - misses;
    EXPECT_GE(missed, 1u);
    EXPECT_EQ(MediaCache::previewRequestCount(true), hits);
    // The same image again in a fresh scene.
    p.view()->unload(false);
    p.view()->load(p.thumbnail.get(), QPixmap());
    ASSERT_TRUE(p.waitFor([&] { return !p.preview()->backgroundFittedPixmap().isNull(); }));
    const quint64 looked = MediaCache::previewRequestCount(true) + MediaCache::previewRequestCount(false);
    EXPECT_GT(looked, hits + misses + missed);
    if (GetParam() == RealPreview::Jpeg) {
        // An unedited JPEG's fitted render is the held source: a hit.
        EXPECT_GE(MediaCache::previewRequestCount(true), hits + 1);
    }
    // An image replacing another in the view finds its held render before
    // any paint, without waiting for a render.
    ThumbnailModel again{QPersistentModelIndex(p.model->index(0, 0))};
    again.setCurrent(true);
    PreviewItem* before = p.preview();
    p.view()->load(&again, QPixmap());
    ASSERT_NE(p.preview(), before) << "a new preview item replaced the old one";
    EXPECT_FALSE(p.preview()->backgroundFittedPixmap().isNull());
    p.view()->load(p.thumbnail.get(), QPixmap());
}

INSTANTIATE_TEST_SUITE_P(Files, RealPreviewTest, ::testing::Values(RealPreview::Jpeg, RealPreview::Dng),
                         [](const ::testing::TestParamInfo<RealPreview::Kind>& info) {
                             return info.param == RealPreview::Jpeg ? std::string("Jpeg") : std::string("Dng");
                         });

}  // namespace
