#pragma once

#include "DBManager.h"
#include "Database.h"
#include "ExternalTools.h"
#include "FileReconcilerThread.h"
#include "MediaItemsModel.h"
#include "Scanner.h"
#include "ScanningService.h"
#include "SharedSettings.h"
#include "ThumbnailGroupView.h"
#include "ShortcutManager.h"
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
#include <QUrl>

#include <gtest/gtest.h>

// Helpers and the fixture of the programs that rename photos of the catalog
// window from the keyboard: the real catalog and scanner of the program's
// temporary home, photos made by ImageMagick, a sidecar by exiftool.


inline QModelIndex imageNamed(const MediaItemsModel& model, const QString& name)
{
    for (const QModelIndex& index : imageIndexes(model))
        if (index.data(MediaItemsModel::FileNameRole).toString() == name)
            return index;
    return QModelIndex();
}

// One value of the catalog file of the temporary home, read on a
// connection of its own; invalid when no row answers.
inline QVariant catalogValue(const QString& sql, const QVariantList& bound)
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

inline QString exiftoolTag(const QString& file, const QString& tag)
{
    QByteArray output;
    if (!ExternalTools::run(QStringLiteral("exiftool"), { QStringLiteral("-s3"), QLatin1Char('-') + tag, file }, &output))
        return QString();
    return QString::fromUtf8(output).trimmed();
}

// The "Path=" line of a Trash entry's information file.
inline QString trashedFrom(const QString& information)
{
    QFile file(information);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (lines.value(0) != QLatin1String("[Trash Info]"))
        return QString();
    for (const QString& line : lines)
        if (line.startsWith(QLatin1String("Path=")))
            return QUrl::fromPercentEncoding(line.mid(5).toUtf8());
    return QString();
}

class RenameOverTheCatalog : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        SharedSettings::updateFilePath();
        QSettings().setValue(QStringLiteral("Background Reconciling Speed"), 0);
        ASSERT_TRUE(DBManager::initialize(DBManager::WaitForThreads));
        service_ = std::make_shared<ScanningService>(false, std::make_unique<FileReconcilerThread>("7.0.test"));
        Scanner::installService(service_);
    }

    static void TearDownTestSuite()
    {
        Scanner::shutdown();
        Scanner::installService(nullptr);
        service_.reset();
        DBManager::shutdown();
    }

    void SetUp() override
    {
        if (!ExternalTools::present(QStringLiteral("convert")) || !ExternalTools::present(QStringLiteral("exiftool")))
            GTEST_SKIP() << "ImageMagick and exiftool make the photos";
        ASSERT_TRUE(dir_.isValid());
        shots_ = QDir::cleanPath(dir_.path()) + QStringLiteral("/shots");
        ASSERT_TRUE(QDir().mkpath(shots_));
    }

    void TearDown() override { catalogWindow_.window.close(); }

    // Two photos, the first with a sidecar giving it a title and four stars,
    // shown in the grid of the active window.
    void showPhotos(const QString& first, const QString& second)
    {
        for (const QString& name : { first, second })
            ASSERT_TRUE(ExternalTools::run(QStringLiteral("convert"),
                                           { QStringLiteral("-size"), QStringLiteral("300x200"),
                                             QStringLiteral("xc:#c83c28"), shot(name) }));
        ASSERT_TRUE(ExternalTools::run(QStringLiteral("exiftool"),
                                       { QStringLiteral("-q"), QStringLiteral("-o"), shot(first + QStringLiteral(".xmp")),
                                         QStringLiteral("-XMP-dc:Title=Harbour"), QStringLiteral("-XMP-xmp:Rating=4"),
                                         shot(first) }));
        ASSERT_TRUE(catalogWindow_.open());
        QApplication::setActiveWindow(&catalogWindow_.window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&catalogWindow_.window));
        ASSERT_TRUE(catalogWindow_.showFolder(shots_, 2));
        ASSERT_EQ(catalogWindow_.window.centralPage(), LumivaneWindow::GridPage);
    }

    QString shot(const QString& name) const { return shots_ + QLatin1Char('/') + name; }

    // The shown photo of that name made current and alone selected;
    // invalid when it is not shown.
    QModelIndex makeCurrent(const QString& name)
    {
        MediaItemsModel& model = catalogWindow_.model;
        const QModelIndex photo = imageNamed(model, name);
        if (!photo.isValid())
            return photo;
        model.selectionModel()->setCurrentIndex(photo, QItemSelectionModel::ClearAndSelect);
        return waitFor([&] { return model.selectionModel()->selectedIndexes().size() == 1; }) ? photo : QModelIndex();
    }

    // The grid takes the focus, as a click on it gives it.
    bool focusGrid()
    {
        ThumbnailGroupView* grid = catalogWindow_.window.gridView();
        if (!grid)
            return false;
        grid->setFocus(Qt::MouseFocusReason);
        return waitFor([grid] {
            QWidget* focus = QApplication::focusWidget();
            return focus && (focus == grid || grid->isAncestorOf(focus));
        });
    }

    // The user binds a free key to a command that has none of its own.
    static void bindKey(const QString& command, const QKeySequence& key)
    {
        ShortcutManager* shortcuts = ShortcutManager::instance();
        ASSERT_TRUE(shortcuts->identifiersForShortcut(key).isEmpty());
        ASSERT_TRUE(shortcuts->shortcuts(command).isEmpty());
        shortcuts->setShortcuts(command, { key });
        ASSERT_EQ(shortcuts->identifiersForShortcut(key), QStringList { command });
    }

    // The catalog's file row of the name, once the scanner has written it.
    static QVariant fileRowOf(const QString& name)
    {
        QVariant id;
        waitFor([&] {
            id = catalogValue(QStringLiteral("SELECT Id FROM MediaFiles WHERE FileName = ?"), { name });
            return id.isValid();
        }, 20000);
        return id;
    }

    // The photo went to its new name with its catalog row, and with its
    // sidecar (from and to its paths, when it has one) and rating.
    void expectRenamed(const QString& from, const QString& to, const QVariant& fileRow,
                       const QString& fromSidecar = QString(), const QString& toSidecar = QString())
    {
        const bool hasSidecar = !fromSidecar.isEmpty();
        SCOPED_TRACE(to.toStdString());
        EXPECT_TRUE(waitFor([&] { return QFileInfo::exists(shot(to)); }, 20000))
            << QDir(shots_).entryList(QDir::Files).join(QLatin1Char(' ')).toStdString();
        EXPECT_FALSE(QFileInfo::exists(shot(from)));
        if (hasSidecar) {
            EXPECT_TRUE(waitFor([&] { return QFileInfo::exists(toSidecar); }, 20000))
                << "the sidecar stayed behind";
            EXPECT_FALSE(QFileInfo::exists(fromSidecar));
            EXPECT_EQ(exiftoolTag(toSidecar, QStringLiteral("XMP-dc:Title")), QStringLiteral("Harbour"));
        }
        // The same catalog row under the new name.
        EXPECT_TRUE(waitFor([&] {
            return catalogValue(QStringLiteral("SELECT FileName FROM MediaFiles WHERE Id = ?"), { fileRow }).toString() == to;
        }, 20000));
        EXPECT_FALSE(catalogValue(QStringLiteral("SELECT Id FROM MediaFiles WHERE FileName = ?"), { from }).isValid());
        EXPECT_TRUE(waitFor([&] { return imageNamed(catalogWindow_.model, to).isValid(); }, 20000));
        if (hasSidecar) {
            EXPECT_EQ(imageNamed(catalogWindow_.model, to).data(MediaItemsModel::StarRatingRole).toInt(), 4);
        }
    }

    static inline std::shared_ptr<ScanningService> service_;
    QTemporaryDir dir_ { TestGraphicsApplication::testHome() + QStringLiteral("/window-rename-XXXXXX") };
    QString shots_;
    WindowOverTheCatalog catalogWindow_;
};

