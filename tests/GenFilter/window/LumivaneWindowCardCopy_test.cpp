// The window's card copy: it owns the precopier and the DNG conversion, the
// copy dialog works with both, and the raw files of a card copied with
// "Convert RAW files to DNG" reach the window's converter.
#include "StartedWindowSession.h"
#include "DNGConversionManager.h"
#include "DNGConverter.h"
#include "DestinationSettings.h"
#include "FileCopyDialog.h"
#include "FileManager.h"
#include "FilePrecopier.h"
#include "FileReconcilerThread.h"
#include "FileSystemWatcher.h"
#include "FolderMonitor.h"
#include "LumivaneWindow.h"
#include "MediaLock.h"
#include "Preferences.h"
#include "UserInterfaceSession.h"
#include "WaitFor.h"
#include "WhenModal.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class CardCopyWindow : public StartedWindowSession
{
protected:
    void TearDown() override
    {
        EXPECT_TRUE(waitFor([] { return !FileManager::hasActiveOperations(); }, 20000));
        QSettings().remove(QStringLiteral("FileCopySettings"));
        QSettings().remove(QStringLiteral("DNGConverter"));
        endSession();
    }
    QString path(const QString& relative) const { return dir.path() + QLatin1Char('/') + relative; }
    void write(const QString& relative, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path(relative)).absolutePath());
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // The copies go to "photos", raw files converted to DNG.
    void copyToPhotosAsDng()
    {
        QDir().mkpath(path("photos"));
        DestinationSettings destination;
        destination.setBaseLocation(DestinationSettings::DestinationOtherLocation);
        destination.setDestinationPath(path("photos"));
        destination.setConvertToDng(true);
        QJsonObject json;
        destination.toJson(json);
        QSettings().setValue("FileCopySettings/DestinationSettings", QJsonDocument(json).toJson());
    }

    QTemporaryDir dir;
};

TEST_F(CardCopyWindow, ACardsRawFilesAreCopiedAheadAndConvertedByTheWindowsConverter)
{
    ASSERT_TRUE(window);
    FilePrecopier* precopier = window->precopier();
    DNGConversionManager* conversion = window->dngConversionManager();
    ASSERT_NE(precopier, nullptr);
    ASSERT_NE(conversion, nullptr);
    // The machine's own disk may be nearly full; the free-space rule is
    // tested on its own.
    precopier->setSpaceProbe([](const QString&) { return FilePrecopier::Space{100LL << 30, 200LL << 30}; });
    // The converter the DNG preferences pane shows is this one.
    EXPECT_EQ(window->findChild<DNGConverter*>(), conversion->converter());

    // A converter of our own writes x.DNG beside x.NEF.
    write("bin/convert.sh", "#!/bin/sh\n"
                            "out=''; prev=''; for a in \"$@\"; do [ \"$prev\" = -o ] && out=\"$a\"; prev=\"$a\"; "
                            "src=\"$a\"; done\n"
                            "echo converted > \"$(dirname \"$src\")/$out\"\n");
    QFile(path("bin/convert.sh")).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                 | QFileDevice::ExeOwner);
    conversion->converter()->setPath(path("bin/convert.sh"));
    QStringList scanned;
    conversion->setScanHandler([&scanned](const QString& file) { scanned << file; });
    conversion->setFolderLocker(
        [](const QString&, QObject* parent) { return new MediaLock(QVector<MediaLock::Target>{}, parent); });

    write("card/DCIM/100TESTS/DSC_0001.NEF", "raw one");
    write("card/DCIM/100TESTS/DSC_0002.JPG", "jpeg two");
    copyToPhotosAsDng();

    bool precopied = false;
    whenModal<FileCopyDialog>([&](FileCopyDialog* dialog) {
        EXPECT_TRUE(precopier->isActive());
        auto* ok = dialog->findChild<QPushButton*>("okButton");
        EXPECT_TRUE(waitFor([ok] { return ok->isEnabled(); }));
        precopied = waitFor([precopier] { return precopier->precopiedSources().size() == 2 && !precopier->isCopying(); });
        ok->click();
    });
    window->copyPhotosFromCard({path("card/DCIM/100TESTS")});
    EXPECT_TRUE(precopied);
    EXPECT_FALSE(precopier->isActive());
    ASSERT_TRUE(waitFor([this] { return QFileInfo::exists(path("photos/DSC_0001.DNG")); }, 20000));
    EXPECT_EQ(QFile(path("photos/DSC_0001.NEF")).size(), 7);
    EXPECT_TRUE(QFileInfo::exists(path("photos/DSC_0002.JPG")));
    EXPECT_FALSE(QFileInfo::exists(path("photos/DSC_0002.DNG"))) << "only raw files are converted";
    EXPECT_TRUE(waitFor([&scanned] { return !scanned.isEmpty(); }));
    EXPECT_TRUE(QDir(path("photos")).entryList({".filePrecopier.*"}, QDir::Files | QDir::Hidden).isEmpty());
}

// A card copy into the folder the window monitors stops the monitor for the
// copy (its files are no new shots); once the copy has ended the monitor
// watches that folder again, and the copies keep their names.
TEST_F(CardCopyWindow, MonitoringStoppedForACardCopyGoesOnAsTheCopyEnds)
{
    ASSERT_TRUE(window);
    window->precopier()->setSpaceProbe(
        [](const QString&) { return FilePrecopier::Space{100LL << 30, 200LL << 30}; });
    write("card/DCIM/100TESTS/DSC_0002.JPG", "jpeg two");
    QDir().mkpath(path("photos"));
    DestinationSettings destination;
    destination.setBaseLocation(DestinationSettings::DestinationOtherLocation);
    destination.setDestinationPath(path("photos"));
    QJsonObject json;
    destination.toJson(json);
    QSettings().setValue("FileCopySettings/DestinationSettings", QJsonDocument(json).toJson());

    FileReconcilerThread reconciler{QStringLiteral("test")};
    QPointer<FolderMonitor> monitor = new FolderMonitor(window);
    monitor->setFileSystemWatcher(std::make_shared<Brackenfold::FileSystemWatcher>());
    monitor->setReconciler(&reconciler);
    FolderMonitor::Options options;
    options.renameFiles = true;
    options.naming.appendComponent(FileNamingSettings::customTextComponent(QStringLiteral("Trip-")));
    options.naming.appendComponent(FileNamingSettings::originalNameComponent());
    monitor->setOptions(options);
    ASSERT_TRUE(monitor->startMonitoring(path("photos")));
    const QString watched = monitor->monitoredFolder();

    bool monitoringWhileAsked = true;
    whenModal<FileCopyDialog>([&](FileCopyDialog* dialog) {
        monitoringWhileAsked = monitor->isMonitoring();
        auto* ok = dialog->findChild<QPushButton*>("okButton");
        EXPECT_TRUE(waitFor([ok] { return ok->isEnabled(); }));
        ok->click();
    });
    window->copyPhotosFromCard({path("card/DCIM/100TESTS")});
    EXPECT_FALSE(monitoringWhileAsked);
    ASSERT_TRUE(waitFor([this] { return QFileInfo::exists(path("photos/DSC_0002.JPG")); }, 20000));
    ASSERT_TRUE(waitFor([&monitor] { return monitor && monitor->isMonitoring(); }, 20000));
    EXPECT_EQ(monitor->monitoredFolder(), watched);
    EXPECT_TRUE(waitFor([] { return !FileManager::hasActiveOperations(); }, 20000));
    QApplication::processEvents();
    EXPECT_EQ(QDir(path("photos")).entryList(QDir::Files), QStringList{"DSC_0002.JPG"});
    monitor->stopMonitoring();
    delete monitor;
}

// "Configure DNG Converter" in the copy dialog closes it and opens the
// window's preferences at the DNG page; once a converter is set the row no
// longer asks for one.
TEST_F(CardCopyWindow, ConfiguringTheConverterFromTheCopyDialogOpensTheDngPreferences)
{
    ASSERT_TRUE(window);
    DNGConversionManager* conversion = window->dngConversionManager();
    ASSERT_NE(conversion, nullptr);
    conversion->converter()->setPath(QString());
    write("card/DCIM/100TESTS/DSC_0001.NEF", "raw one");
    copyToPhotosAsDng();

    bool asked = false;
    QString pane;
    whenModal<FileCopyDialog>([&](FileCopyDialog* dialog) {
        auto* configure = dialog->findChild<QToolButton*>("dngConverterWarningWidget");
        // The row is enabled once the card's raw file is listed.
        asked = configure && waitFor([configure] { return configure->isVisible() && configure->isEnabled(); });
        if (!asked) {
            dialog->reject();
            return;
        }
        whenModal<Preferences>([&](Preferences* preferences) {
            pane = preferences->currentPane();
            preferences->reject();
        });
        configure->click();
    });
    window->copyPhotosFromCard({path("card/DCIM/100TESTS")});
    EXPECT_TRUE(asked);
    EXPECT_TRUE(waitFor([&pane] { return !pane.isEmpty(); }, 10000));
    EXPECT_EQ(pane, "DNG");

    // With a converter the row converts instead of asking.
    write("bin/convert.sh", "#!/bin/sh\nexit 0\n");
    QFile(path("bin/convert.sh")).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    conversion->converter()->setPath(path("bin/convert.sh"));
    bool hidden = false;
    whenModal<FileCopyDialog>([&](FileCopyDialog* dialog) {
        auto* configure = dialog->findChild<QToolButton*>("dngConverterWarningWidget");
        hidden = configure && !configure->isVisible();
        dialog->reject();
    });
    window->copyPhotosFromCard({path("card/DCIM/100TESTS")});
    EXPECT_TRUE(hidden);
}

} // namespace
