// Photographs handed to the running catalog program (command line, a drop):
// their folder joins the tree, is read into the catalog, and every handed
// file ends up selected, the first by name current; the folder's other files
// stay unselected. A program of its
// own, since a process makes its pool once: a window without the catalog
// earlier in the process leaves it one without.
#include "StartedWindowSession.h"
#include "WaitFor.h"
#include "TestGraphicsApplication.h"

#include "AbstractMediaItemsPoolPrivate.h"
#include "DBManager.h"
#include "FileReconcilerThread.h"
#include "MediaItem.h"
#include "MediaItemsModel.h"
#include "Scanner.h"
#include "ScanningService.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QItemSelectionModel>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The session of a standalone run: the catalog and the folder scanner are
// started with the window, and ended after it.
class LumivaneWindowImport : public StartedWindowSession
{
protected:
    void SetUp() override
    {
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

    QStringList selectedNames() const
    {
        QStringList names;
        MediaItemsModel* model = window->mediaItemsModel();
        for (const QModelIndex& index : model->selectionModel()->selectedIndexes())
            if (const MediaItemPtr item = model->mediaItem(index))
                names << item->filePath().fileName();
        names.sort(Qt::CaseInsensitive);
        return names;
    }

    QString currentName() const
    {
        MediaItemsModel* model = window->mediaItemsModel();
        const MediaItemPtr item = model->mediaItem(model->selectionModel()->currentIndex());
        return item ? item->filePath().fileName() : QString();
    }
};

TEST_F(LumivaneWindowImport, HandedOverPhotographsAreReadIntoTheCatalogAndSelected)
{
    ASSERT_TRUE(window);
    QTemporaryDir dir(TestGraphicsApplication::testHome() + QStringLiteral("/handed-XXXXXX"));
    const QString folder = QDir(dir.path()).canonicalPath() + QLatin1Char('/');
    QImage picture(80, 60, QImage::Format_RGB32);
    for (const char* name : {"b.jpg", "a.jpg", "left-alone.jpg"}) {
        picture.fill(QColor(40, 90, 160));
        ASSERT_TRUE(picture.save(folder + QLatin1String(name), "JPEG"));
    }
    window->show();

    ASSERT_TRUE(window->importFiles({folder + "b.jpg", folder + "a.jpg"}));
    EXPECT_TRUE(waitFor([&] { return selectedNames().size() == 2; }, 30000)) << selectedNames().join(' ').toStdString();
    EXPECT_EQ(selectedNames(), (QStringList{"a.jpg", "b.jpg"}));
    EXPECT_EQ(currentName(), QStringLiteral("a.jpg"));
}

} // namespace
