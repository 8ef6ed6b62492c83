// The first start of a fresh home in the real window over its catalog and
// folder scanner: the GPU detection that is due then runs in the background,
// so the photographs can be browsed meanwhile, and a notice says when it is
// done. A program of its own: the test takes over the detection's test
// render and idle check for the process.
#include "StartedWindowSession.h"
#include "WaitFor.h"
#include "TestGraphicsApplication.h"

#include "AbstractMediaItemsPoolPrivate.h"
#include "DBManager.h"
#include "FileReconcilerThread.h"
#include "GPUManager.h"
#include "MediaItem.h"
#include "MediaItemsModel.h"
#include "NoticeTexts.h"
#include "QuickGpuDetection.h"
#include "Scanner.h"
#include "ScanningService.h"
#include "ThumbnailGraphicsWidget.h"
#include "ThumbnailGroupView.h"
#include "ThumbnailModel.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QItemSelectionModel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

class LumivaneWindowFirstStart : public StartedWindowSession
{
protected:
    void SetUp() override
    {
        // A modal dialog, were one to open, is noted and cancelled, so that a
        // start that blocks on one fails here instead of hanging.
        QObject::connect(&watch, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || dialog == answered)
                return;
            answered = dialog;
            modalTitles << dialog->windowTitle();
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        watch.start(10);
        Scanner::installService(
            std::make_shared<ScanningService>(false, std::make_unique<FileReconcilerThread>("7.0.test")));
        session.setUseCatalogDatabase(true);
        // Held as it is behind the user's renders, from the start on.
        detection.hold(true);
        startSession();
    }

    void TearDown() override
    {
        watch.stop();
        endSession();
        Scanner::shutdown();
        Scanner::installService(nullptr);
        DBManager::shutdown();
        AbstractMediaItemsPoolPrivate::setCatalogRequired(false);
    }

    QString currentName() const
    {
        MediaItemsModel* model = window->mediaItemsModel();
        const MediaItemPtr item = model->mediaItem(model->selectionModel()->currentIndex());
        return item ? item->filePath().fileName() : QString();
    }

    QuickGpuDetection detection;
    QTimer watch;
    QPointer<QDialog> answered;
    QStringList modalTitles;
};

TEST_F(LumivaneWindowFirstStart, ThePhotographsCanBeBrowsedWhileTheGpuDetectionRuns)
{
    ASSERT_TRUE(window);
    QTemporaryDir dir(TestGraphicsApplication::testHome() + QStringLiteral("/first-XXXXXX"));
    const QString folder = QDir(dir.path()).canonicalPath();
    QImage picture(120, 80, QImage::Format_RGB32);
    for (int n = 0; n < 6; ++n) {
        picture.fill(QColor(40 + 30 * n, 90, 160));
        ASSERT_TRUE(picture.save(folder + QStringLiteral("/shot-%1.jpg").arg(n), "JPEG"));
    }
    window->resize(1200, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(window->importFiles({folder}));

    GPUManager* gpus = window->gpuManager();
    ASSERT_TRUE(waitFor([&] { return gpus->isDetecting(); }, 10000)) << "the start's detection did not begin";
    ThumbnailGroupView* grid = window->gridView();
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(waitFor([&] { return grid->cellAt(2) && grid->cellAt(2)->model()->hasRenderedImage(); }, 60000));

    // Browsing: a click takes a photograph, the arrow key the next one.
    ThumbnailGraphicsWidget* cell = grid->cellAt(1);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                      grid->mapFromScene(cell->sceneBoundingRect().center()));
    ASSERT_TRUE(waitFor([&] { return currentName() == QStringLiteral("shot-1.jpg"); }, 5000)) << currentName().toStdString();
    QTest::keyClick(grid->viewport(), Qt::Key_Right);
    EXPECT_TRUE(waitFor([&] { return currentName() == QStringLiteral("shot-2.jpg"); }, 5000)) << currentName().toStdString();
    EXPECT_TRUE(modalTitles.isEmpty()) << modalTitles.join(", ").toStdString();
    EXPECT_TRUE(gpus->isDetecting());
    EXPECT_EQ(detection.renders(), 0);

    // Let go, it runs to its end and says so.
    detection.hold(false);
    ASSERT_TRUE(waitFor([&] { return !gpus->isDetecting(); }, 30000));
    EXPECT_GT(detection.renders(), 0);
    EXPECT_TRUE(QuickGpuDetection::done());
    ASSERT_NE(window->notificationManager(), nullptr);
    const QStringList notices = shownNoticeTexts(*window->notificationManager());
    EXPECT_TRUE(notices.filter(QStringLiteral("GPU detection finished: ")).size() == 1) << notices.join(" | ").toStdString();
    EXPECT_TRUE(modalTitles.isEmpty()) << modalTitles.join(", ").toStdString();
}

} // namespace
