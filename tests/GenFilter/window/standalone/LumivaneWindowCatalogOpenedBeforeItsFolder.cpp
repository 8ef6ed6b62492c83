// A catalog another process holds at the start opens once its lock goes:
// here before the window opens the folder it was handed, which is then
// shown as any other, its photographs in the grid and the first of them in
// the title. A program of its own, since a process makes its pool once.
#include "BaseGraphicsApplication.h"
#include "CatalogWindowSession.h"
#include "DBManager.h"
#include "LumivaneWindow.h"
#include "MediaItem.h"
#include "MediaItemsModel.h"
#include "SharedSettings.h"
#include "SingleInstanceLock.h"
#include "TestGraphicsApplication.h"
#include "UiGrab.h"
#include "WaitFor.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QItemSelectionModel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(LumivaneWindowCatalogOpenedBeforeItsFolder, TheFolderOpenedAfterTheLateCatalogIsShown)
{
    SharedSettings::updateFilePath();
    QTemporaryDir shots(TestGraphicsApplication::testHome() + QStringLiteral("/late-catalog-XXXXXX"));
    ASSERT_TRUE(shots.isValid());
    const QString folder = QDir(shots.path()).canonicalPath();
    QImage picture(120, 80, QImage::Format_RGB32);
    for (const char* name : { "dunes.jpg", "estuary.jpg" }) {
        picture.fill(QColor(150, 120, 70));
        ASSERT_TRUE(picture.save(folder + QLatin1Char('/') + QLatin1String(name), "JPEG"));
    }
    const QString catalogFolder =
        QDir(BaseGraphicsApplication::defaultProductDataFolder()).filePath(QStringLiteral("db"));
    ASSERT_TRUE(QDir().mkpath(catalogFolder));
    SingleInstanceLock otherProgram(QFile::encodeName(QDir(catalogFolder).filePath("catalog.lock")).toStdString());
    ASSERT_EQ(otherProgram.tryAcquire(), SingleInstanceLock::State::Held);

    CatalogWindowSession session;
    LumivaneWindow* window = session.start("7.0.test");
    ASSERT_TRUE(window);
    ASSERT_TRUE(DBManager::openFailed());
    window->resize(1400, 900);
    window->show();

    otherProgram.release();
    ASSERT_TRUE(waitFor([] { return DBManager::isOpen(); }, 90000));
    QCoreApplication::processEvents();

    ASSERT_TRUE(window->importFiles({ folder }));
    EXPECT_TRUE(waitFor([&] { return session.filledItems() == 2; }, 60000)) << session.filledItems();
    MediaItemsModel* model = window->mediaItemsModel();
    EXPECT_TRUE(waitFor([&] { return model->selectionModel()->currentIndex().isValid(); }, 30000));
    EXPECT_TRUE(waitFor([&] { return window->windowTitle().startsWith(QStringLiteral("Lumivane X7 | dunes.jpg")); }, 30000))
        << window->windowTitle().toStdString();
    UiGrab::of(*window, QStringLiteral("late-catalog-folder"));
    EXPECT_TRUE(session.end()) << session.endFailure().toStdString();
}
