// The window's "Rename..." command from the keyboard, over the real catalog
// and scanner: with a key bound to it, the key renames the current photo's
// file, and its sidecar, its catalog row and its edit follow the new name.
// Photos made by ImageMagick, the sidecar by exiftool. A program of its own,
// since a process makes its pool once.
#include "DBManager.h"
#include "Database.h"
#include "ExternalTools.h"
#include "FileReconcilerThread.h"
#include "LvInputDialog.h"
#include "MediaItemsModel.h"
#include "Scanner.h"
#include "ScanningService.h"
#include "SharedSettings.h"
#include "ShortcutManager.h"
#include "ThumbnailGroupView.h"
#include "TestGraphicsApplication.h"
#include "WaitFor.h"
#include "WindowOverTheCatalog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QModelIndex imageNamed(const MediaItemsModel& model, const QString& name)
{
    for (const QModelIndex& index : imageIndexes(model))
        if (index.data(MediaItemsModel::FileNameRole).toString() == name)
            return index;
    return QModelIndex();
}

// One value of the catalog file of the temporary home, read on a
// connection of its own; invalid when no row answers.
QVariant catalogValue(const QString& sql, const QVariantList& bound)
{
    QVariant value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("rename-reader"));
        db.setDatabaseName(DBManager::mainDatabase()->filePath());
        if (db.open()) {
            QSqlQuery query(db);
            query.prepare(sql);
            for (const QVariant& v : bound)
                query.addBindValue(v);
            if (query.exec() && query.next())
                value = query.value(0);
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("rename-reader"));
    return value;
}

QString exiftoolTag(const QString& file, const QString& tag)
{
    QByteArray output;
    if (!ExternalTools::run(QStringLiteral("exiftool"), { QStringLiteral("-s3"), QLatin1Char('-') + tag, file }, &output))
        return QString();
    return QString::fromUtf8(output).trimmed();
}

} // namespace

TEST(LumivaneWindowRenameKeyOverTheCatalog, TheBoundKeyRenamesTheCurrentFileAndItsSidecarRowAndEditFollow)
{
    if (!ExternalTools::present(QStringLiteral("convert")) || !ExternalTools::present(QStringLiteral("exiftool")))
        GTEST_SKIP() << "ImageMagick and exiftool make the photos";
    SharedSettings::updateFilePath();
    QSettings().setValue(QStringLiteral("Background Reconciling Speed"), 0);
    ASSERT_TRUE(DBManager::initialize(DBManager::WaitForThreads));
    auto service = std::make_shared<ScanningService>(false, std::make_unique<FileReconcilerThread>("7.0.test"));
    Scanner::installService(service);

    QTemporaryDir dir(TestGraphicsApplication::testHome() + QStringLiteral("/window-rename-XXXXXX"));
    const QString shots = QDir::cleanPath(dir.path()) + QStringLiteral("/shots");
    ASSERT_TRUE(QDir().mkpath(shots));
    for (const char* name : { "a.jpg", "b.jpg" })
        ASSERT_TRUE(ExternalTools::run(QStringLiteral("convert"),
                                       { QStringLiteral("-size"), QStringLiteral("300x200"), QStringLiteral("xc:#c83c28"),
                                         shots + QLatin1Char('/') + QLatin1String(name) }));
    const QString oldSidecar = shots + QStringLiteral("/a.jpg.xmp");
    ASSERT_TRUE(ExternalTools::run(QStringLiteral("exiftool"),
                                   { QStringLiteral("-q"), QStringLiteral("-o"), oldSidecar,
                                     QStringLiteral("-XMP-dc:Title=Harbour"), QStringLiteral("-XMP-xmp:Rating=4"),
                                     shots + QStringLiteral("/a.jpg") }));

    {
        WindowOverTheCatalog catalogWindow;
        ASSERT_TRUE(catalogWindow.open());
        LumivaneWindow& window = catalogWindow.window;
        MediaItemsModel& model = catalogWindow.model;
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        ASSERT_TRUE(catalogWindow.showFolder(shots, 2));
        ASSERT_EQ(window.centralPage(), LumivaneWindow::GridPage);
        const QModelIndex photo = imageNamed(model, QStringLiteral("a.jpg"));
        ASSERT_TRUE(photo.isValid());
        model.selectionModel()->setCurrentIndex(photo, QItemSelectionModel::ClearAndSelect);
        ASSERT_TRUE(waitFor([&] { return model.selectionModel()->selectedIndexes().size() == 1; }));
        // The sidecar's rating reached the catalog's item.
        ASSERT_TRUE(waitFor([&] { return photo.data(MediaItemsModel::StarRatingRole).toInt() == 4; }, 20000));

        // The edit: a turn to the right from its own key, upright (1) to 6.
        QTest::keyClick(&window, Qt::Key_Right, Qt::ControlModifier);
        ASSERT_TRUE(waitFor([&] { return photo.data(MediaItemsModel::OrientationRole).toInt() == 6; }, 10000))
            << photo.data(MediaItemsModel::OrientationRole).toInt();
        QVariant fileId;
        ASSERT_TRUE(waitFor([&] {
            fileId = catalogValue(QStringLiteral("SELECT Id FROM MediaFiles WHERE FileName = ?"), { "a.jpg" });
            return fileId.isValid();
        }, 20000)) << DBManager::mainDatabase()->filePath().toStdString();
        const QVariant editId = catalogValue(QStringLiteral("SELECT Id FROM Edits WHERE MediaFileId = ?"), { fileId });
        ASSERT_TRUE(editId.isValid());

        // "Rename..." has no key of its own; the user binds a free one to it
        // (F2 crops here).
        const QKeySequence bound(Qt::CTRL | Qt::SHIFT | Qt::Key_F2);
        ShortcutManager* shortcuts = ShortcutManager::instance();
        ASSERT_TRUE(shortcuts->identifiersForShortcut(bound).isEmpty());
        ASSERT_TRUE(shortcuts->shortcuts(QStringLiteral("singleRename")).isEmpty());
        shortcuts->setShortcuts(QStringLiteral("singleRename"), { bound });
        ASSERT_EQ(shortcuts->identifiersForShortcut(bound), QStringList { QStringLiteral("singleRename") });
        // The cell shows its name line, so the name is edited in place, its
        // base name selected; no dialog opens.
        bool dialogOpened = false;
        const LvInputDialog::Answerer before = LvInputDialog::setAnswerer([&](LvInputDialog& dialog) {
            dialogOpened = true;
            dialog.reject();
        });
        QTest::keyClick(&window, Qt::Key_F2, Qt::ControlModifier | Qt::ShiftModifier);
        ThumbnailGroupView* grid = window.gridView();
        ASSERT_TRUE(waitFor([&] {
            QWidget* focus = QApplication::focusWidget();
            return focus && (focus == grid || grid->isAncestorOf(focus));
        }));
        QWidget* editing = QApplication::focusWidget();
        QTest::keyClicks(editing, QStringLiteral("harbour"));
        QTest::keyClick(editing, Qt::Key_Return);
        LvInputDialog::setAnswerer(before);
        EXPECT_FALSE(dialogOpened);

        const QString renamed = shots + QStringLiteral("/harbour.jpg");
        const QString newSidecar = shots + QStringLiteral("/harbour.jpg.xmp");
        ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(renamed); }, 20000));
        EXPECT_FALSE(QFileInfo::exists(shots + QStringLiteral("/a.jpg")));
        ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(newSidecar); }, 20000)) << "the sidecar stayed behind";
        EXPECT_FALSE(QFileInfo::exists(oldSidecar));
        EXPECT_EQ(exiftoolTag(newSidecar, QStringLiteral("XMP-dc:Title")), QStringLiteral("Harbour"));
        // The catalog's row is the same row under the new name, its edit kept.
        EXPECT_TRUE(waitFor([&] {
            return catalogValue(QStringLiteral("SELECT FileName FROM MediaFiles WHERE Id = ?"), { fileId }).toString()
                == QStringLiteral("harbour.jpg");
        }, 20000));
        EXPECT_FALSE(catalogValue(QStringLiteral("SELECT Id FROM MediaFiles WHERE FileName = ?"), { "a.jpg" }).isValid());
        EXPECT_EQ(catalogValue(QStringLiteral("SELECT Id FROM Edits WHERE MediaFileId = ?"), { fileId }), editId);
        // The grid shows the new name, the same photo with its turn.
        EXPECT_TRUE(waitFor([&] { return imageNamed(model, QStringLiteral("harbour.jpg")).isValid(); }, 20000));
        const QModelIndex shown = imageNamed(model, QStringLiteral("harbour.jpg"));
        EXPECT_EQ(shown.data(MediaItemsModel::StarRatingRole).toInt(), 4);
        EXPECT_EQ(shown.data(MediaItemsModel::OrientationRole).toInt(), 6);
        window.close();
    }
    Scanner::shutdown();
    Scanner::installService(nullptr);
    DBManager::shutdown();
}
