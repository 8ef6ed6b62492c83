// The folder tree over a real catalog: the folders the catalog knows appear
// below the root folders that hold them, whichever comes first, the
// catalog's answer or the root folder. A process of its own, since the
// catalog and the home folder are process-wide.
#include "DBManager.h"
#include "FolderItemsModel.h"
#include "ProductFolders.h"
#include "TemporaryHome.h"
#include "VolumeInfo.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStorageInfo>

#include <gtest/gtest.h>

namespace {

const int kFlags = DBManager::NoMediaItemsPool | DBManager::WaitForThreads;

bool storeFolders(const QStringList& folders)
{
    const QString file = QDir(defaultProductDataFolder()).filePath(QStringLiteral("db/lumivane.db"));
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("folders"));
        db.setDatabaseName(file);
        ok = db.open();
        for (const QString& folder : folders) {
            QSqlQuery insert(db);
            insert.prepare(QStringLiteral("INSERT INTO Folders (Path) VALUES (?)"));
            insert.addBindValue(folder);
            ok = ok && insert.exec();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("folders"));
    return ok;
}

QStringList names(const QAbstractItemModel& model, const QModelIndex& parent)
{
    QStringList result;
    for (int row = 0; row < model.rowCount(parent); ++row)
        result << model.index(row, 0, parent).data(Qt::EditRole).toString();
    return result;
}

TEST(FolderTreeFromTheCatalog, CatalogFoldersFillTheRootFoldersThatHoldThem)
{
    TemporaryHome home;
    ASSERT_TRUE(home.isValid());
    ASSERT_TRUE(DBManager::initialize(kFlags));
    ASSERT_TRUE(DBManager::shutdown());
    const QString lib = home.path() + QStringLiteral("/lib");
    ASSERT_TRUE(storeFolders({ lib + "/2026/rome/", "/not/in/the/library/", lib + "/Raw/", lib + "/raw/", lib + "/2025/" }));
    ASSERT_TRUE(DBManager::initialize(kFlags));

    VolumeInfo volume { StorageVolume(QStorageInfo(home.path())) };
    FolderItemsModel model(nullptr, FolderItemsModel::CatalogInUse | FolderItemsModel::ScanningOff);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_FALSE(model.isCatalogLoaded());
    QSignalSpy loaded(&model, &FolderItemsModel::loaded);
    const QModelIndex root = model.addRootFolder(model.insertVolume(0, &volume), lib);
    ASSERT_TRUE(loaded.wait(10000));
    EXPECT_TRUE(model.isCatalogLoaded());
    EXPECT_EQ(names(model, root), (QStringList { "2025", "2026", "Raw", "raw" }));
    EXPECT_EQ(names(model, model.indexForPath(lib + "/2026", 0)), QStringList { "rome" });

    // A root folder added after the answer takes its folders from it too.
    const QModelIndex other = model.addRootFolder(model.volumeIndex(volume.rootPath()), QStringLiteral("/not/in"));
    EXPECT_EQ(names(model, other), QStringList { "the" });

    // Once the catalog is loaded, a reveal of a folder it does not know ends.
    QSignalSpy failed(&model, &FolderItemsModel::populateToPathFailed);
    model.queueFolderUpdate(lib + "/2026/paris", FolderItemsModel::Reveal);
    EXPECT_TRUE(failed.wait(5000));
    EXPECT_TRUE(DBManager::shutdown());
}

} // namespace
