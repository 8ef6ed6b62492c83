// The assembled window over a folder of one real JPEG: the title names the
// image and its current layer and follows a rename, a switch of layers and
// an audition; a switch of layers reaches the pixel picker, and showing or
// hiding the crop is told to the window. Each launch
// shows the side panels available to it.
#include "ActionCatalogue.h"
#include "ControlPanel.h"
#include "EditParameterKeys.h"
#include "EditWindowOverModel.h"
#include "IHostAdapter.h"
#include "LaunchModeHost.h"
#include "LayersComponent.h"
#include "LayersPanel.h"
#include "LayersTableModel.h"
#include "LumivaneWindow.h"
#include "MainWidget.h"
#include "MediaParams.h"
#include "MetadataPanel.h"
#include "PanelMaster.h"
#include "PixelPickHandler.h"
#include "SharedSettings.h"
#include "SimpleMediaItemsModel.h"
#include "TestItems.h"
#include "TransformParameters.h"
#include "Undoer.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class LumivaneWindowTitle : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SharedSettings().remove(QStringLiteral("PanelMaster-MainWindow"));
        ASSERT_TRUE(folder.isValid());
        ASSERT_EQ(QProcess::execute("convert", { "-size", "300x200", "xc:#806040", folder.filePath("dune.jpg") }), 0);
        auto dune = makeItem(folder.path() + QLatin1Char('/'), QStringLiteral("dune.jpg"));
        dune->setFilled(true);
        model.appendMediaItem(dune);
        attachWindow(window, model, undoer);
        window.Init();
        window.resize(1400, 900);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QItemSelectionModel* selection = model.selectionModel();
        selection->select(model.index(0, 0), QItemSelectionModel::ClearAndSelect);
        selection->setCurrentIndex(model.index(0, 0), QItemSelectionModel::NoUpdate);
        panel = window.layersPanel();
        ASSERT_TRUE(panel);
        panel->setExpanded(true, false);
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel->rows().size() == 1 && panel->isVisible(); }, 5000));
    }

    void TearDown() override { SharedSettings().remove(QStringLiteral("PanelMaster-MainWindow")); }

    void rename(int row, const QString& name)
    {
        QTest::mouseDClick(panel->rows().at(row)->nameLabel(), Qt::LeftButton);
        QLineEdit* editor = panel->rows().at(row)->nameEditor();
        ASSERT_TRUE(editor);
        editor->selectAll();
        QTest::keyClicks(editor, name);
        QTest::keyClick(editor, Qt::Key_Return);
    }

    QTemporaryDir folder;
    SimpleMediaItemsModel model;
    Undoer undoer;
    LumivaneWindow window{ nullptr, nullptr };
    LayersPanel* panel = nullptr;
};

TEST_F(LumivaneWindowTitle, ARenamedLayerRetitlesTheWindowAndSoDoesAnotherLayerMadeCurrent)
{
    // Product, file, then the current layer's own name.
    rename(0, QStringLiteral("Warm Sand"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Lumivane X7 | dune.jpg | Warm Sand"));

    QTest::mouseClick(panel->addLayerButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->rows().size() == 2; }, 3000));
    rename(1, QStringLiteral("Shadow"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Lumivane X7 | dune.jpg | Shadow"));

    // Making the first layer current again names it.
    QTest::mouseClick(panel->rows().at(0)->nameLabel(), Qt::LeftButton);
    ASSERT_EQ(panel->layersModel()->currentLayer(), 0);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return window.windowTitle() == QStringLiteral("Lumivane X7 | dune.jpg | Warm Sand"); }, 2000))
        << window.windowTitle().toStdString();
}

TEST_F(LumivaneWindowTitle, AnAuditionShowsInTheTitleAndGoesWithIt)
{
    rename(0, QStringLiteral("Dusk"));
    const QString plain = QStringLiteral("Lumivane X7 | dune.jpg | Dusk");
    ASSERT_EQ(window.windowTitle(), plain);
    // F6 opens the image and auditions presets on it; F6 again ends it.
    QTest::keyClick(&window, Qt::Key_F6);
    ASSERT_TRUE(window.previewArea()->isAuditioning());
    EXPECT_EQ(window.windowTitle(), plain + QStringLiteral(" (Auditioning)"));
    window.grab().save(QDir::temp().filePath(QStringLiteral("window-title-auditioning.png")));
    QTest::keyClick(&window, Qt::Key_F6);
    ASSERT_FALSE(window.previewArea()->isAuditioning());
    EXPECT_EQ(window.windowTitle(), plain);
}

TEST_F(LumivaneWindowTitle, ClickingAnotherLayerMakesThePixelPickerRenderItAfresh)
{
    PixelPickHandler* picker = window.pixelPickHandler();
    ASSERT_TRUE(picker);
    QTest::mouseClick(panel->addLayerButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->rows().size() == 2; }, 3000));
    ASSERT_EQ(panel->layersModel()->currentLayer(), 1);
    // Let the picker have settled on what it had.
    picker->renderDelayTimer()->stop();
    ASSERT_FALSE(picker->renderDelayTimer()->isActive());

    QTest::mouseClick(panel->rows().at(0)->nameLabel(), Qt::LeftButton);
    ASSERT_EQ(panel->layersModel()->currentLayer(), 0);
    // The old layer's pixels are dropped and a new rendering is waited for.
    EXPECT_TRUE(picker->renderDelayTimer()->isActive());
    EXPECT_FALSE(picker->hasData());
}

TEST_F(LumivaneWindowTitle, ShowingOrHidingTheCropRowTellsTheWindowTheImagesSizeChanged)
{
    // A turned image has a crop-and-transform layer above its first layer.
    MediaParams edit = window.currentParameters();
    edit.appendLayer();
    TransformParameters turned;
    turned.setRotation(1, 5);
    edit.setValue(1, EditKey::Transform, turned.toJsonString());
    model.setData(model.index(0, 0), QVariant::fromValue(edit), MediaItemsModel::ReplaceParamsRole);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->rows().size() == 2; }, 5000));
    LayersComponent* crop = panel->rows().at(1);
    LayersComponent* adjustment = panel->rows().at(0);
    ASSERT_TRUE(crop->isCropAndTransform());
    QSignalSpy told(panel, &LayersPanel::cropRotateVisibilityChanged);

    QTest::mouseClick(adjustment->visibilityButton(), Qt::LeftButton);
    EXPECT_EQ(told.count(), 0);
    QTest::mouseClick(crop->visibilityButton(), Qt::LeftButton);
    EXPECT_EQ(told.count(), 1);
    EXPECT_FALSE(panel->layersModel()->index(1, 0).data(LayersTableModel::VisibleRole).toBool());
    QTest::mouseClick(panel->rows().at(1)->visibilityButton(), Qt::LeftButton);
    EXPECT_EQ(told.count(), 2);
}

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
        attachWindow(window, model, undoer);
        window.Init();
        window.resize(1400, 900);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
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
        }
        QTest::qWait(200);
        window.grab().save(QDir::temp().filePath(QStringLiteral("window-panels-mode-%1.png").arg(c.mode)));
        window.close();
    }
    SharedSettings().remove(QStringLiteral("PanelMaster-MainWindow"));
}

} // namespace
