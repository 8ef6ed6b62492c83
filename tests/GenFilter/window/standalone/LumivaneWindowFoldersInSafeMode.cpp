// A start in safe mode (here the one after several unclean runs, which
// leave the console debug level at 3): the window's folder tree does not
// bring back the expansion, selection and filter the last run saved, and
// the saved bookmark waits in quarantine for the safe-mode dialog. A
// program of its own: safe mode is chosen when the application is made.
#include "BFDebugUtil.h"
#include "BaseGraphicsApplication.h"
#include "EditWindowOverModel.h"
#include "FolderItemsModel.h"
#include "FolderItemsProxyModel.h"
#include "FolderView.h"
#include "FoldersPanel.h"
#include "LumivaneWindow.h"
#include "SimpleMediaItemsModel.h"
#include "TemporaryHome.h"
#include "Undoer.h"
#include "VolumeManager.h"
#include "WaitFor.h"

#include <QDir>
#include <QSettings>

#include <gtest/gtest.h>

#include <memory>

namespace {

QString& tripFolder()
{
    static QString path;
    return path;
}

// Comes before the application's own environment (this file is linked
// first): the last run's saved tree and the debug level the crash
// sentinels left must be there when the application object is made.
class AfterUncleanRuns : public ::testing::Environment
{
public:
    void SetUp() override
    {
        home_ = std::make_unique<TemporaryHome>();
        ASSERT_TRUE(home_->isValid());
        // The application's environment keeps this home.
        qputenv("LV_TEST_HOME", home_->path().toLocal8Bit());
        tripFolder() = QDir::cleanPath(home_->path()) + QStringLiteral("/Trip");
        for (const char* day : { "/day1", "/day2" })
            ASSERT_TRUE(QDir().mkpath(tripFolder() + QLatin1String(day)));
        QSettings settings;
        settings.setValue(QStringLiteral("VolumeManager/RootFolders"), QStringList{ tripFolder() });
        settings.setValue(QStringLiteral("FolderView/ExpandedPaths"), QStringList{ tripFolder() });
        settings.setValue(QStringLiteral("FolderView/FolderTreeSelection"), tripFolder() + QStringLiteral("/day2"));
        settings.setValue(QStringLiteral("FolderView/filter"), QStringLiteral("day"));
        settings.sync();
        DebugUtil::instance().RaiseDebugLevel(3);
    }

private:
    std::unique_ptr<TemporaryHome> home_;
};

[[maybe_unused]] ::testing::Environment* const afterUncleanRuns =
    ::testing::AddGlobalTestEnvironment(new AfterUncleanRuns);

} // namespace

TEST(LumivaneWindowFoldersInSafeMode, TheTreeStartsAfreshAndTheBookmarkWaitsForTheSafeModeDialog)
{
    BaseGraphicsApplication* app = BaseGraphicsApplication::app();
    ASSERT_NE(app, nullptr);
    ASSERT_TRUE(app->isSafeModeRequested());
    SimpleMediaItemsModel model;
    Undoer undoer;
    LumivaneWindow window(nullptr, nullptr);
    attachWindow(window, model, undoer);
    window.Init();
    window.resize(1200, 800);
    window.show();
    ASSERT_NE(window.foldersPanel(), nullptr);
    FolderView* view = window.foldersPanel()->folderView();
    ASSERT_NE(view, nullptr);
    VolumeManager* volumes = window.volumeManager();
    ASSERT_NE(volumes, nullptr);
    EXPECT_EQ(volumes->quarantinedFolders(), QStringList{ tripFolder() });
    // The tree's saved state would be read once the window's events ran.
    waitFor([] { return false; }, 300);
    EXPECT_EQ(view->filterText(), QString());
    EXPECT_FALSE(view->currentIndex().isValid()) << view->pathOf(view->currentIndex()).toStdString();

    // What the dialog's button does: the bookmark comes back, closed and
    // not chosen.
    volumes->restoreQuarantinedFolder(tripFolder());
    QModelIndex trip;
    ASSERT_TRUE(waitFor([&] {
        const QModelIndex source = view->folderModel()->indexForPath(tripFolder(), 0);
        if (source.isValid() && source.data(FolderItemsModel::FolderPathRole).toString() == tripFolder())
            trip = view->proxyModel()->mapFromSource(source);
        return trip.isValid();
    }));
    waitFor([] { return false; }, 300);
    EXPECT_FALSE(view->isExpanded(trip));
    EXPECT_FALSE(view->currentIndex().isValid()) << view->pathOf(view->currentIndex()).toStdString();
}
