// The real window in the program's own look (its palette and style sheet,
// as the program applies them at start): its bars and panels are drawn in
// the dark style, none in the platform's light colours. A program of its
// own, since the look is the whole application's.
#include "StartedWindowSession.h"
#include "WaitFor.h"
#include "TestGraphicsApplication.h"

#include "AbstractMediaItemsPoolPrivate.h"
#include "DBManager.h"
#include "FileReconcilerThread.h"
#include "FilterSortDock.h"
#include "FolderView.h"
#include "MediaItemsModel.h"
#include "MetadataEditBar.h"
#include "Scanner.h"
#include "ScanningService.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The share of a widget's pixels that are light (the platform's window
// ground is #efefef; the style's lightest text is #d8d8d8, a bar's text and
// icons cover little of it).
double lightShare(QWidget* widget)
{
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (image.isNull())
        return 1.0;
    qint64 light = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            light += qGray(line[x]) > 200 ? 1 : 0;
    }
    return double(light) / (double(image.width()) * image.height());
}

class LumivaneWindowStyle : public StartedWindowSession
{
protected:
    void SetUp() override
    {
        BaseGraphicsApplication::app()->initApplicationStyle();
        Scanner::installService(
            std::make_shared<ScanningService>(false, std::make_unique<FileReconcilerThread>("7.0.test")));
        session.setUseCatalogDatabase(true);
        startSession();
    }

    void TearDown() override
    {
        endSession();
        Scanner::shutdown();
        Scanner::installService(nullptr);
        DBManager::shutdown();
        AbstractMediaItemsPoolPrivate::setCatalogRequired(false);
    }
};

TEST_F(LumivaneWindowStyle, TheBarsAndTheFolderTreeAreDrawnInTheDarkStyle)
{
    ASSERT_TRUE(window);
    QTemporaryDir dir(TestGraphicsApplication::testHome() + QStringLiteral("/styled-XXXXXX"));
    QImage picture(120, 80, QImage::Format_RGB32);
    picture.fill(QColor(60, 60, 60));
    ASSERT_TRUE(picture.save(dir.filePath(QStringLiteral("grey.jpg")), "JPEG"));
    window->resize(1200, 760);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_TRUE(window->importFiles({QDir(dir.path()).canonicalPath()}));
    ASSERT_TRUE(waitFor([&] { return window->mediaItemsModel()->mediaItemCount() == 1; }, 30000));
    QTest::qWait(500);

    QList<QWidget*> parts;
    for (MetadataEditBar* bar : window->findChildren<MetadataEditBar*>())
        parts << bar;
    parts << window->filterSortDock() << window->importFolderView();
    int shown = 0;
    for (QWidget* part : parts) {
        if (!part || !part->isVisible())
            continue;
        ++shown;
        SCOPED_TRACE(part->metaObject()->className());
        EXPECT_LT(lightShare(part), 0.2);
    }
    // The grid's bar above, the filter bar below and the folder tree.
    EXPECT_GE(shown, 3);
}

} // namespace
