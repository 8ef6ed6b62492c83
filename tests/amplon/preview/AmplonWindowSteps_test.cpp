#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "AmplonDialog.h"
#include "AmplonPreviewPane.h"
#include "GeneralFilter.h"
#include "Preview.h"
#include "PreviewView.h"
#include "StandaloneHostAdapter.h"
#include "WaitFor.h"

using namespace amplon;

// The real preview in the enlargement window runs the window's steps: a
// zoom stops the render of the view before (once it is more than 10 ms
// old), step 1 follows no sooner than 10 ms and step 2 no sooner than
// 500 ms after it, and the finished full pass reaches the window.
TEST(AmplonWindowSteps, AZoomRendersThroughTheWindowsSteps)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QString const photo = folder.filePath(QStringLiteral("photo.jpg"));
    QImage image(800, 600, QImage::Format_RGB888);
    image.fill(QColor(40, 120, 200));
    ASSERT_TRUE(image.save(photo, "JPEG", 92));
    AmplonPreviewPane::install();
    StandaloneHostAdapter adapter;
    std::unique_ptr<GeneralFilter> general(createGeneralFilter(&adapter));
    adapter.addFiles({photo});
    auto dialog = std::make_unique<AmplonDialog>();
    auto* pane = static_cast<AmplonPreviewPane*>(dialog->previewPane.get());
    ASSERT_TRUE(pane);
    dialog->prepareToShow();
    dialog->show();
    QSignalSpy full(&pane->scene->renderer, &TileRenderer::FullResCompleted);
    ASSERT_TRUE(waitFor([&] { return full.size() > 0 && !dialog->isLoadingImage(); }, 60000));
    ASSERT_TRUE(waitFor([&] { return dialog->previewDone(); }, 60000));

    QElapsedTimer clock;
    QList<QPair<char, qint64>> sent;
    QObject::connect(dialog.get(), &FilterWindow::rerunFilterComingSoon, [&] { sent.append({'R', clock.elapsed()}); });
    QObject::connect(dialog.get(), &FilterWindow::FilterStep1, [&] { sent.append({'1', clock.elapsed()}); });
    QObject::connect(dialog.get(), &FilterWindow::FilterStep2, [&] { sent.append({'2', clock.elapsed()}); });
    QTest::qWait(50);
    int const fullBefore = full.size();
    clock.start();
    pane->view->ZoomIn();
    EXPECT_FALSE(dialog->previewDone());
    ASSERT_TRUE(waitFor([&] { return sent.size() >= 3; }, 10000));
    ASSERT_EQ(sent.at(0).first, 'R');
    ASSERT_EQ(sent.at(1).first, '1');
    ASSERT_EQ(sent.at(2).first, '2');
    EXPECT_GE(sent.at(1).second, 10);
    EXPECT_GE(sent.at(2).second, 500);
    ASSERT_TRUE(waitFor([&] { return full.size() > fullBefore && dialog->previewDone(); }, 60000));
    EXPECT_TRUE(pane->scene->renderer.fullResTile.resultValid());
    dialog.reset();
    PreviewPane::factory() = nullptr;
}
