#include "ExternalEditorTable.h"
#include "HostsModel.h"
#include "InstallFilesController.h"
#include "UnknownHostModel.h"
#include "VudivoderHostModel.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

TEST(VudivoderHostModel, TheVersionAndSortKeyComeFromTheName)
{
    // Sort key: 1000 (3000 for Elements) minus the version, wrapping in 32
    // bits: 2^32 = 4294967296, so 2015 gives 4294966281.
    const struct {
        const char* name;
        unsigned version;
        unsigned minor;
        quint64 sortKey;
    } cases[] = {
        {"Adobe Vudivoder CS6", 6, 0, 994},
        {"Adobe Vudivoder CS5.1", 5, 0, 995},
        {"Adobe Vudivoder CC", 7, 0, 993},            // no year: 7
        {"Adobe Vudivoder CC 19", 7, 0, 993},         // too short for 4 characters of year
        {"Adobe Vudivoder CC 2015", 2015, 0, 4294966281},
        {"Adobe Vudivoder CC 2015.5", 2015, 5, 4294966281},
        {"Adobe Vudivoder CC 2015.", 2015, 0, 4294966281},
        {"Adobe Vudivoder CC 2018", 2018, 0, 4294966278},
        {"Adobe Vudivoder 2021", 2021, 0, 4294966275},
        {"Adobe Vudivoder", 0, 0, 1000},              // too short after the product word
        {"Adobe Vudivoder Elements 15", 15, 0, 2985},
        {"Adobe Lightroom", 0, 0, 1000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VudivoderHostModel::version(c.name), c.version) << c.name;
        EXPECT_EQ(VudivoderHostModel::minorVersion(c.name), c.minor) << c.name;
        EXPECT_EQ(VudivoderHostModel::displaySortOrder(c.name), c.sortKey) << c.name;
    }
}

TEST(VudivoderHostModel, APathsFileHoldsTwoFoldersInAtLeastEightBytes)
{
    QString app;
    QString plugins;
    EXPECT_FALSE(VudivoderHostModel::parsePathsFile(QByteArray("/a\0/b\0\0", 7), &app, &plugins));
    ASSERT_TRUE(VudivoderHostModel::parsePathsFile(QByteArray("/a\0/b\0\0\0", 8), &app, &plugins));
    EXPECT_EQ(app, "/a");
    EXPECT_EQ(plugins, "/b");
    ASSERT_TRUE(VudivoderHostModel::parsePathsFile(QByteArray("/Apps/H\0/P", 10), &app, &plugins));
    EXPECT_EQ(plugins, "/P") << "the second folder may end with the file";
    ASSERT_TRUE(VudivoderHostModel::parsePathsFile("/no/nul/at/all", &app, &plugins));
    EXPECT_EQ(app, "/no/nul/at/all");
    EXPECT_EQ(plugins, "");
}

// A computer's host folders, made below a temporary folder.
class HostsModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QString d = dir.path();
        folders.preferences = d + "/Preferences";
        folders.makerSupport = d + "/Support/Adobe";
        folders.applications = d + "/Applications";
        folders.sharedPlugIns = d + "/Shared/Plug-Ins/CC";
        folders.lightRoomPresets = d + "/Support/Adobe/Lightroom/External Editor Presets";
        folders.retryWaitMs = 0;
        QDir().mkpath(folders.preferences);
        QDir().mkpath(folders.makerSupport);
    }
    // A paths file naming an application folder (made, with its .app when
    // `app`) and a plug-in folder.
    QString pathsFile(const QString& folder, const QString& host, const QString& plugins, bool app = true)
    {
        const QString appPath = dir.path() + "/Apps/" + host;
        QDir().mkpath(appPath);
        if (app)
            QDir().mkpath(appPath + "/" + host + ".app");
        QFile file(folder + "/" + host + " Paths");
        file.open(QIODevice::WriteOnly);
        file.write(appPath.toUtf8() + '\0' + plugins.toUtf8() + '\0');
        return appPath;
    }
    void settingsFolder(const QString& host, bool app = true)
    {
        QDir().mkpath(folders.preferences + "/" + host + " Settings");
        if (app)
            QDir().mkpath(folders.applications + "/" + host + "/" + host + ".app");
    }
    static QStringList names(const QList<InstallerHostModel*>& hosts)
    {
        QStringList found;
        for (const InstallerHostModel* host : hosts)
            found << host->hostName();
        return found;
    }

    QTemporaryDir dir;
    HostFolders folders;
};

// The photo-library host's row, its presets folder there, is offered only
// when the installer brings something for it; its user folder, the presets
// folder's parent, is where its items go.
TEST_F(HostsModelTest, ThePhotoLibraryHostIsOfferedOnlyWithSomethingToInstallForIt)
{
    QDir().mkpath(folders.lightRoomPresets);
    HostsModel offered(folders);
    ASSERT_EQ(names(offered.foundHosts()), QStringList{"Adobe Lightroom Classic"});
    const InstallFilesController::PlugInFolder target = InstallFilesController::foldersOf(*offered.foundHosts().first());
    EXPECT_EQ(target.lightRoomFolder, QFileInfo(folders.lightRoomPresets).path());
    EXPECT_TRUE(target.folder.isEmpty());
    EXPECT_TRUE(target.appFolder.isEmpty());

    folders.lightRoomItems = false;
    HostsModel nothing(folders);
    EXPECT_TRUE(nothing.foundHosts().isEmpty());
    EXPECT_TRUE(nothing.messages().contains("Adobe Lightroom Classic is not offered: this installer brings nothing "
                                            "for it (no items for its folder, no plug-in package)"));
}

TEST_F(HostsModelTest, OffersInstalledHostsFromSixOnInSortOrderWithTheCustomRowLast)
{
    pathsFile(folders.preferences, "Adobe Vudivoder CS6", "/cs6/plug-ins");
    pathsFile(folders.makerSupport, "Adobe Vudivoder CC 2018", "/ignored");
    pathsFile(folders.preferences, "Adobe Vudivoder CS5.1", "/cs5");          // before 6: dropped
    pathsFile(folders.preferences, "Adobe Vudivoder Elements 15", "/el");     // the Elements line: dropped
    settingsFolder("Adobe Vudivoder Elements 2020");                          // likewise
    pathsFile(folders.preferences, "Adobe Vudivoder CC 2017", "/x", false);  // no .app: not offered
    settingsFolder("Adobe Vudivoder 2022", false);                            // likewise
    QDir().mkpath(folders.lightRoomPresets);
    HostsModel model(folders);
    model.addHostAtRuntime(std::make_unique<UnknownHostModel>(""));
    // CS6 994, Lightroom 5000, custom 6000, CC 2018 2^32 - 1018.
    EXPECT_EQ(names(model.foundHosts()), QStringList({"Adobe Vudivoder CS6", "Adobe Lightroom Classic",
                                                      "Plug-in folder of your own", "Adobe Vudivoder CC 2018"}));
    const InstallerHostModel* cs6 = model.foundHosts().first();
    EXPECT_EQ(cs6->plugInPath(), "/cs6/plug-ins");
    EXPECT_TRUE(cs6->hostIsSelected());
    // The custom row starts unselected.
    EXPECT_EQ(names(model.selectedHosts()), QStringList({"Adobe Vudivoder CS6", "Adobe Lightroom Classic",
                                                         "Adobe Vudivoder CC 2018"}));
    // From 2015.5 on, the plug-ins go into the shared folder whatever the file says.
    EXPECT_EQ(model.foundHosts().last()->plugInPath(), folders.sharedPlugIns);
    EXPECT_TRUE(
        model.messages().contains("Found path file " + folders.makerSupport + "/Adobe Vudivoder CC 2018 Paths"));
}

TEST_F(HostsModelTest, YearNumberedHostsComeFromSettingsFoldersUnlessAPathsFileNamedTheirYear)
{
    settingsFolder("Adobe Vudivoder 2021");
    settingsFolder("Adobe Vudivoder CC 2019");
    const QString fromFile = pathsFile(folders.preferences, "Adobe Vudivoder 2019", "/p");
    pathsFile(folders.preferences, "Adobe Vudivoder CC 2015", "/cc2015/plug-ins");
    pathsFile(folders.preferences, "Adobe Vudivoder CC 2015.5", "/ignored");
    settingsFolder("Adobe Vudivoder CC 2014");  // before 2019: not found this way
    HostsModel model(folders);
    const QList<InstallerHostModel*> found = model.foundHosts();
    // Keys 2^32 - version: 2021 (...275), 2019 (...277), then 2015 and
    // 2015.5, which share ...281 and keep the listing's order.
    ASSERT_EQ(names(found), QStringList({"Adobe Vudivoder 2021", "Adobe Vudivoder 2019", "Adobe Vudivoder CC 2015",
                                         "Adobe Vudivoder CC 2015.5"}));
    EXPECT_EQ(found.at(0)->appPath(), folders.applications + "/Adobe Vudivoder 2021");
    EXPECT_EQ(found.at(0)->plugInPath(), folders.sharedPlugIns);
    EXPECT_EQ(found.at(1)->appPath(), fromFile) << "the paths file's entry, not the settings folder's";
    EXPECT_EQ(found.at(2)->plugInPath(), "/cc2015/plug-ins");
    // From 2015.5 on, the shared folder, whatever the file says.
    EXPECT_EQ(found.at(3)->plugInPath(), folders.sharedPlugIns);
    // A settings folder before 2019 is passed over without looking for its paths file.
    EXPECT_FALSE(model.messages().join("\n").contains("CC 2014"));
    // Lightroom Classic only with its presets folder.
    EXPECT_FALSE(names(found).contains("Adobe Lightroom Classic"));
}

TEST_F(HostsModelTest, AnUnreadableOrShortPathsFileGivesNoRow)
{
    QFile::link(dir.path() + "/nowhere", folders.preferences + "/Adobe Vudivoder CS6 Paths");
    QFile shortFile(folders.preferences + "/Adobe Vudivoder CS5 Paths");
    ASSERT_TRUE(shortFile.open(QIODevice::WriteOnly));
    shortFile.write("/a\0/b\0\0", 7);
    shortFile.close();
    // A pipe and a folder of a paths file's name are passed over at once,
    // without retries (opening the pipe would wait for a writer for ever).
    ASSERT_EQ(::mkfifo(QFile::encodeName(folders.makerSupport + "/Adobe Vudivoder CS6 Paths").constData(), 0600), 0);
    QDir().mkpath(folders.makerSupport + "/Adobe Vudivoder CC 2018 Paths");
    HostsModel model(folders);
    EXPECT_TRUE(model.foundHosts().isEmpty());
    for (const char* name : {"Adobe Vudivoder CS6 Paths", "Adobe Vudivoder CC 2018 Paths"})
        EXPECT_EQ(model.messages().filter(folders.makerSupport + "/" + name + ": not a regular file").size(), 1) << name;
    // Four attempts at the unreadable one, then it is given up.
    const QString unreadable = folders.preferences + "/Adobe Vudivoder CS6 Paths";
    EXPECT_EQ(model.messages().filter("Could not open paths file: " + unreadable).size(), 4);
    EXPECT_TRUE(model.messages().contains("Could not parse paths file: too short: " + folders.preferences +
                                          "/Adobe Vudivoder CS5 Paths"));
}

TEST_F(HostsModelTest, TheEditorTableNamesTheNewestHostFound)
{
    settingsFolder("Adobe Vudivoder 2021");
    settingsFolder("Adobe Vudivoder 2023");
    HostsModel model(folders);
    const InstallerHostModel* newest = model.newestVudivoder();
    ASSERT_NE(newest, nullptr);
    EXPECT_EQ(newest->hostName(), "Adobe Vudivoder 2023");
    const QString app = folders.applications + "/Adobe Vudivoder 2023";
    // PSD (9), 16 bits, ProPhoto RGB, quality 100, original compression, one space.
    EXPECT_EQ(ExternalEditorTable(newest->appPath(), newest->hostName(), "", "/p/bin/amplon3").text(),
              (app + "/Adobe Vudivoder 2023.app,Adobe Vudivoder 2023,9,2,1003,100,ORIGINAL, \n"
                     "/p/bin/amplon3,Amplon 3,4,2,1003,100,ORIGINAL, \n").toUtf8());
    // The table has no quoting: a name with a comma would shift the fields.
    const ExternalEditorTable comma("/a/b", "Adobe Vudivoder, 2024", "", "");
    EXPECT_TRUE(comma.isEmpty());
    EXPECT_EQ(comma.leftOut(), QStringList{"Adobe Vudivoder, 2024"});
    // The Elements line is never the table's host.
    HostFolders elementsOnly = folders;
    elementsOnly.preferences = dir.path() + "/none";
    elementsOnly.makerSupport = dir.path() + "/elements";
    QDir().mkpath(elementsOnly.makerSupport);
    pathsFile(elementsOnly.makerSupport, "Adobe Vudivoder Elements 2023", "/el");
    EXPECT_EQ(HostsModel(elementsOnly).newestVudivoder(), nullptr);
}

} // namespace
