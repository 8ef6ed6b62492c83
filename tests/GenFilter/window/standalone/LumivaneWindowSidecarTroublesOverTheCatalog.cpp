// The catalog window tells, once each, of the sidecars its writer could not
// write as asked, naming the file and the cause, over a real catalog and
// scanner: a damaged sidecar kept beside under its backup name and written
// anew, a folder that has a sidecar's name, and a photograph whose sidecar
// name would be longer than the disk allows. On a full disk of the test's
// own (root only: the photographs lie on a small tmpfs) the disk is told
// once, a damaged sidecar set aside there whose new one cannot be written
// is told as such, and the sidecars are written once there is room again. A collections
// file that cannot be written is told too, and written once it can be. A
// program of its own, since a process makes its pool once.
#include "CollectionManager.h"
#include "ConsoleLines.h"
#include "DBManager.h"
#include "FileReconcilerThread.h"
#include "LumivaneWindow.h"
#include "MediaItemsModel.h"
#include "Notification.h"
#include "NotificationManager.h"
#include "NoticeTexts.h"
#include "Scanner.h"
#include "ScanningService.h"
#include "SharedSettings.h"
#include "SmallDisk.h"
#include "TestGraphicsApplication.h"
#include "UiGrab.h"
#include "VirtualPath.h"
#include "WindowOverTheCatalog.h"
#include "XMPLibInitContainer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// A picture of each notice of the kind shown now (whose text holds `about`,
// when given), under `name` or the kind.
void grabNotice(NotificationManager& manager, const QString& kind, const QString& about = QString(),
                const QString& name = QString())
{
    for (Notification* notification : manager.shownNotifications())
        for (QLabel* label : notification->findChildren<QLabel*>())
            if (label->property("identifier").toString() == kind && label->text().contains(about))
                UiGrab::of(*notification, name.isEmpty() ? kind : name);
}

QString sidecarOf(const QString& folder, const QString& name)
{
    return folder + QStringLiteral("/Lumivane Software/Lumivane X7/") + name + QStringLiteral(".lumivanex7");
}

// The star rating exiftool reads in a sidecar; empty without one.
QString ratingIn(const QString& sidecar)
{
    if (!QFileInfo(sidecar).isFile())
        return QString();
    QProcess exiftool;
    exiftool.start(QStringLiteral("exiftool"), { QStringLiteral("-s3"), QStringLiteral("-XMP-xmp:Rating"), sidecar });
    if (!exiftool.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(exiftool.readAllStandardOutput()).trimmed();
}

bool rate(MediaItemsModel& model, const QString& name, int stars)
{
    for (const QModelIndex& index : imageIndexes(model))
        if (index.data(MediaItemsModel::FileNameRole).toString() == name)
            return model.setData(index, stars, MediaItemsModel::StarRatingRole);
    return false;
}

} // namespace

TEST(LumivaneWindowSidecarTroublesOverTheCatalog, EachSidecarNotWrittenAsAskedIsToldOnceWithItsFileAndCause)
{
    if (::geteuid() == 0 && SmallDisk::folder().isEmpty()) {
        const SmallDisk::Rerun rerun = SmallDisk::rerun(
            QStringLiteral("LumivaneWindowSidecarTroublesOverTheCatalog.EachSidecarNotWrittenAsAskedIsToldOnceWithItsFileAndCause"),
            8192);
        if (!rerun.skipped.isEmpty())
            GTEST_SKIP() << rerun.skipped.toStdString();
        EXPECT_EQ(rerun.status, 0) << rerun.output.toStdString();
        return;
    }
    const bool smallDisk = !SmallDisk::folder().isEmpty();
    XMPLibInitContainer xmp;
    SharedSettings::updateFilePath();
    QSettings().setValue(QStringLiteral("Background Reconciling Speed"), 0);
    ASSERT_TRUE(DBManager::initialize(DBManager::WaitForThreads));
    auto service = std::make_shared<ScanningService>(false, std::make_unique<FileReconcilerThread>("7.0.test"));
    Scanner::installService(service);

    const QString folder =
        (smallDisk ? SmallDisk::folder() : TestGraphicsApplication::testHome()) + QStringLiteral("/Troubles");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString longName = QString(247, QLatin1Char('L')) + QStringLiteral(".jpg");
    const QStringList names { "damaged.jpg", "blocked.jpg", longName, "fine.jpg", "again.jpg" };
    for (const QString& name : names) {
        QImage photo(160, 120, QImage::Format_RGB32);
        photo.fill(QColor(40, 120, 200));
        ASSERT_TRUE(photo.save(folder + QLatin1Char('/') + name, "JPEG")) << name.toStdString();
    }
    const QString damagedSidecar = sidecarOf(folder, QStringLiteral("damaged.jpg"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(damagedSidecar).absolutePath()));
    {
        QFile file(damagedSidecar);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("a line of text\n");
    }
    // Damaged too just before the disk is full, and rated then.
    const QString againSidecar = sidecarOf(folder, QStringLiteral("again.jpg"));
    const QString blockedSidecar = sidecarOf(folder, QStringLiteral("blocked.jpg"));
    ASSERT_TRUE(QDir().mkpath(blockedSidecar));

    ConsoleLines log;
    {
        WindowOverTheCatalog catalogWindow;
        ASSERT_TRUE(catalogWindow.open());
        NotificationManager* manager = catalogWindow.window.notificationManager();
        ASSERT_NE(manager, nullptr);
        ASSERT_TRUE(catalogWindow.showFolder(folder, names.size()));
        for (const QString& name : { names.at(0), names.at(1), names.at(2) })
            ASSERT_TRUE(rate(catalogWindow.model, name, 4)) << name.toStdString();

        const QString setAside = QStringLiteral("sidecarSetAside");
        ASSERT_TRUE(waitFor([&] { return !shownNoticeTexts(*manager, setAside).isEmpty(); }, 30000)) << log.text().toStdString();
        const QString kept = shownNoticeTexts(*manager, setAside).first();
        EXPECT_EQ(kept,
                  QStringLiteral("The sidecar of \u201cdamaged.jpg\u201d was damaged.\nIt was kept as "
                                 "\u201cdamaged.jpg.lumivanex7.bck\u201d in %1, and a new one was written from the "
                                 "catalog.")
                      .arg(QFileInfo(damagedSidecar).absolutePath()));
        grabNotice(*manager, setAside);
        EXPECT_EQ(ratingIn(damagedSidecar), QStringLiteral("4"));
        QFile backup(damagedSidecar + QStringLiteral(".bck"));
        ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
        EXPECT_EQ(backup.readAll(), QByteArray("a line of text\n"));

        const QString cannot = QStringLiteral("sidecarCannotExist");
        const QString toldFolder = QStringLiteral("told the user: No sidecar can be written for \u201cblocked.jpg\u201d: a "
                                                  "folder has the name of its sidecar, %1.")
                                       .arg(blockedSidecar);
        const QString toldLong = QStringLiteral("told the user: No sidecar can be written for \u201c%1\u201d: the name "
                                                "of its sidecar is longer than the disk allows.")
                                     .arg(longName.left(32) + QChar(0x2026) + longName.right(31));
        ASSERT_TRUE(waitFor([&] { return log.count(toldFolder) == 1 && log.count(toldLong) == 1; }, 30000))
            << log.text().toStdString();
        ASSERT_FALSE(shownNoticeTexts(*manager, cannot).isEmpty());
        grabNotice(*manager, cannot);
        EXPECT_TRUE(QFileInfo(blockedSidecar).isDir());

        // Changed again: the window has nothing new to tell of them.
        for (const QString& name : { names.at(1), names.at(2) })
            ASSERT_TRUE(rate(catalogWindow.model, name, 5));
        QTest::qWait(8000);
        EXPECT_EQ(log.count(toldFolder), 1);
        EXPECT_EQ(log.count(toldLong), 1);

        if (smallDisk) {
            {
                QFile file(againSidecar);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write("a line of text\n");
            }
            SmallDisk::fill(SmallDisk::folder());
            ASSERT_TRUE(rate(catalogWindow.model, QStringLiteral("fine.jpg"), 3));
            const QString full = QStringLiteral("sidecarDiskFull");
            ASSERT_TRUE(waitFor([&] { return !shownNoticeTexts(*manager, full).isEmpty(); }, 30000)) << log.text().toStdString();
            EXPECT_EQ(shownNoticeTexts(*manager, full).first(),
                      QStringLiteral("The disk holding %1 is full: sidecars are not "
                                     "written there.\nYour changes stay in the catalog, and their sidecars are "
                                     "written once there is room again.")
                          .arg(folder));
            grabNotice(*manager, full);
            // A damaged sidecar set aside on the full disk, whose new one
            // cannot be written yet, is told as such.
            ASSERT_TRUE(rate(catalogWindow.model, QStringLiteral("again.jpg"), 2));
            const QString unwritten = QStringLiteral("The sidecar of \u201cagain.jpg\u201d was damaged.\nIt was kept as "
                                                     "\u201cagain.jpg.lumivanex7.bck\u201d in %1, but no new one could "
                                                     "be written: No space left on device.\nYour changes stay in the "
                                                     "catalog, and a new sidecar is written once one can be.")
                                          .arg(QFileInfo(againSidecar).absolutePath());
            EXPECT_TRUE(waitFor([&] { return shownNoticeTexts(*manager, setAside).contains(unwritten); }, 30000))
                << shownNoticeTexts(*manager, setAside).join("\n").toStdString() << log.text().toStdString();
            grabNotice(*manager, setAside, QStringLiteral("again.jpg"), QStringLiteral("sidecarSetAsideUnwritten"));
            ASSERT_TRUE(QFile::remove(QDir(SmallDisk::folder()).filePath(QStringLiteral("fill"))));
            const QString fine = sidecarOf(folder, QStringLiteral("fine.jpg"));
            EXPECT_TRUE(waitFor([&] { return ratingIn(fine) == QStringLiteral("3"); }, 30000)) << log.text().toStdString();
            EXPECT_TRUE(waitFor([&] { return ratingIn(againSidecar) == QStringLiteral("2"); }, 30000))
                << log.text().toStdString();
            EXPECT_EQ(log.count(QStringLiteral("told the user: The disk holding")), 1);
        }

        // The collections file cannot be written (a folder has taken its
        // name): told once, with the file, and written by itself once it can
        // be, without a quit.
        CollectionManager* collections = catalogWindow.window.collectionManager();
        ASSERT_NE(collections, nullptr);
        const QString collectionsFile = collections->collectionsFilePath();
        QFile::remove(collectionsFile);
        ASSERT_TRUE(QDir().mkpath(collectionsFile));
        collections->addCollection(VirtualPath(VirtualPath::CollectionScheme, QStringList { QStringLiteral("Trip") },
                                               VirtualPath::Data::fromString(QStringLiteral("?:/0:1.0&1"))));
        const QString notWritten = QStringLiteral("collectionsNotWritten");
        ASSERT_TRUE(waitFor([&] { return !shownNoticeTexts(*manager, notWritten).isEmpty(); }, 30000))
            << log.text().toStdString();
        EXPECT_TRUE(shownNoticeTexts(*manager, notWritten)
                        .first()
                        .startsWith(QStringLiteral("The collections file %1 could not be written: ").arg(collectionsFile)))
            << shownNoticeTexts(*manager, notWritten).first().toStdString();
        grabNotice(*manager, notWritten);
        ASSERT_TRUE(QDir(collectionsFile).removeRecursively());
        EXPECT_TRUE(waitFor([&] { return QFileInfo(collectionsFile).isFile(); }, 15000));
        EXPECT_EQ(log.count(QStringLiteral("CollectionManager: the collections file ") + collectionsFile
                            + QStringLiteral(" was not written")),
                  1);
        catalogWindow.window.close();
    }
    Scanner::shutdown();
    Scanner::installService(nullptr);
    DBManager::shutdown();
}
