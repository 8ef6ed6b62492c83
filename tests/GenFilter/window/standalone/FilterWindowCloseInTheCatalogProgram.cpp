// A close of the catalog program's window and what it stops. A program of
// its own: the window's start begins the process's scanning and catalog,
// which later windows of a shared process would find already used.
#include "DiskArrivalHelper.h"
#include "FileSystemWatcher.h"
#include "FilterWindow.h"
#include "FolderStringSet.h"
#include "SidecarUpdater.h"
#include "SpotFinder.h"
#include "WatcherWorker.h"

#include <QDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A close in the catalog program stops card arrivals, the spot finder and
// the sidecar writer (which ends once it has written what it holds) before
// anything is asked; "Continue Working" lets the spot finder search again.
// A floating dialog hidden while another application was in front is shown
// again by the close; a menu left open is closed and the file-system
// watcher stops.
TEST(FilterWindowClose, TheCloseStopsCardsSpotSearchesAndTheSidecarWriterAndShowsHiddenDialogs)
{
    FilterWindow window(nullptr, nullptr);
    window.Init();
    window.show();
    ASSERT_NE(window.diskArrivalHelper(), nullptr);
    ASSERT_NE(window.sidecarUpdater(), nullptr);
    ASSERT_TRUE(window.sidecarUpdater()->isRunning());
    QDialog tool(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
    tool.show();
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    ASSERT_FALSE(tool.isVisible());

    struct Seen
    {
        bool cardsStopped;
        bool writerRunning;
        bool searchesSuspended;
    };
    QList<Seen> seen;
    window.setCloseQuestion([&] {
        seen << Seen{ window.diskArrivalHelper()->stopped, window.sidecarUpdater()->isRunning(),
                      SpotFinder::instance()->isSuspended() };
        return seen.size() == 1 ? FilterWindow::ContinueWorking : FilterWindow::DiscardChanges;
    });
    QSignalSpy closed(&window, &FilterWindow::mainWindowClosed);
    window.close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() == 1; }, 40000));
    EXPECT_TRUE(seen.at(0).cardsStopped);
    EXPECT_FALSE(seen.at(0).writerRunning);
    EXPECT_TRUE(seen.at(0).searchesSuspended);
    EXPECT_FALSE(SpotFinder::instance()->isSuspended());
    EXPECT_FALSE(tool.isVisible());
    QTemporaryDir folder;
    const std::shared_ptr<Brackenfold::FileSystemWatcher> watcher = window.fileSystemWatcher();
    ASSERT_TRUE(watcher);
    watcher->setCurrentPaths(FolderStringSet{ folder.path() + QLatin1Char('/') });
    ASSERT_TRUE(watcher->worker()->isStreaming());
    QMenu menu;
    menu.addAction(QStringLiteral("Rename"));
    menu.popup(window.geometry().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu.isVisible(); }, 5000));
    window.close();
    ASSERT_TRUE(closed.count() == 1 || closed.wait(40000));
    EXPECT_TRUE(tool.isVisible());
    EXPECT_FALSE(menu.isVisible());
    EXPECT_FALSE(watcher->worker()->isStreaming());
}

} // namespace
