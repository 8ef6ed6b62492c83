// The side panels each launch of the assembled window shows.
#include "ControlPanel.h"
#include "IHostAdapter.h"
#include "LaunchModeHost.h"
#include "LayersPanel.h"
#include "LumivaneWindow.h"
#include "MetadataPanel.h"
#include "PanelMaster.h"
#include "SharedSettings.h"
#include "ShownEditWindow.h"
#include "SimpleMediaItemsModel.h"
#include "TestItems.h"
#include "Undoer.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Shown over a folder of one JPEG in each launch: the metadata panel at the
// foot of the right dock wherever it is available, the Folders panel at the
// top of the left one in the catalog program only.
TEST(LumivaneWindowPanelsPerLaunch, EachLaunchShowsOnlyItsAvailablePanels)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_EQ(QProcess::execute("convert", { "-size", "300x200", "xc:#406080", folder.filePath("lake.jpg") }), 0);
    const struct
    {
        int mode;
        bool metadataShown;
        bool foldersShown;
    } cases[] = { { IHostAdapter::Standalone, true, true },
                  { IHostAdapter::ExternalEditor, true, false },
                  { IHostAdapter::PluginServer, false, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        SharedSettings().remove(QStringLiteral("PanelMaster-MainWindow"));
        LaunchModeHost host(c.mode);
        SimpleMediaItemsModel model;
        Undoer undoer;
        auto lake = makeItem(folder.path() + QLatin1Char('/'), QStringLiteral("lake.jpg"));
        lake->setFilled(true);
        model.appendMediaItem(lake);
        LumivaneWindow window(nullptr, nullptr);
        ASSERT_TRUE(showAttachedWindow(window, model, undoer));
        model.selectionModel()->setCurrentIndex(model.index(0, 0), QItemSelectionModel::ClearAndSelect);
        MetadataPanel* metadata = window.metadataPanel();
        ASSERT_TRUE(metadata);
        ControlPanel* folders = window.panelMaster()->panel(QStringLiteral("Folders"));
        ASSERT_TRUE(folders);
        EXPECT_TRUE(QTest::qWaitFor([&] { return metadata->isVisible() == c.metadataShown; }, 2000));
        EXPECT_EQ(folders->isVisible(), c.foldersShown);
        if (c.metadataShown) {
            // Below the layers panel, in the right dock.
            const QPoint at = metadata->mapTo(&window, QPoint(0, 0));
            EXPECT_GT(at.x(), window.width() / 2);
            const QPoint layersAt = window.layersPanel()->mapTo(&window, QPoint(0, 0));
            EXPECT_GT(at.y(), layersAt.y());
            metadata->setExpanded(true, false);
            QTest::qWait(200);
            metadata->grab().save(QDir::temp().filePath(QStringLiteral("metadata-panel-mode-%1.png").arg(c.mode)));
        }
        QTest::qWait(200);
        window.grab().save(QDir::temp().filePath(QStringLiteral("window-panels-mode-%1.png").arg(c.mode)));
        window.close();
    }
    SharedSettings().remove(QStringLiteral("PanelMaster-MainWindow"));
}

} // namespace
