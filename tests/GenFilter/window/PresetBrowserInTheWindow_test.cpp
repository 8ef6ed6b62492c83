// The preset browser beside the real editing window and its item model: a
// click on a preset gives every selected image the preset's values in one
// undo step, and undo takes them back.
#include "CategoryObject.h"
#include "EditParameterTable.h"
#include "EditWindowOverModel.h"
#include "FilterWindow.h"
#include "FourCharCode.h"
#include "ImageMediaItem.h"
#include "MediaItemsSelectionModel.h"
#include "SettingThumbnail.h"
#include "SettingsManager.h"
#include "SettingsScene.h"
#include "SettingsWidget.h"
#include "SimpleMediaItemsModel.h"
#include "TestItems.h"
#include "Undoer.h"

#include <QDir>
#include <QGraphicsView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr int Amount = fourCharCode("EXva");
constexpr int Size = fourCharCode("EXvs");

TEST(PresetBrowserInTheWindow, AClickedPresetReachesTheSelectedImagesAsOneUndoStep)
{
    registerEditParameters();
    QTemporaryDir root;
    const QString factory = root.path() + QStringLiteral("/factory/Lumivane");
    const QString user = root.path() + QStringLiteral("/user/Lumivane");
    QDir().mkpath(factory);
    QDir().mkpath(user);
    MediaParams preset;
    preset.setValue(Amount, 45);
    preset.setValue(Size, 70);
    preset.setSettingInfo(QStringLiteral("Dark Corners"), QStringLiteral("Looks"), QString());
    ASSERT_TRUE(preset.saveToFile(factory + QStringLiteral("/Looks__Dark Corners.r1o"), QStringLiteral("Lumivane")));

    SimpleMediaItemsModel model;
    QList<std::shared_ptr<ImageMediaItem>> items;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
        auto item = makeItem(QStringLiteral("/presets/"), QLatin1String(name));
        item->setFilled(true);
        item->setParams(MediaParams());
        items << item;
        model.appendMediaItem(item);
    }
    Undoer undoer;
    FilterWindow window{nullptr, nullptr};
    attachWindow(window, model, undoer);
    auto* selection = qobject_cast<MediaItemsSelectionModel*>(model.selectionModel());
    QItemSelection two;
    two.select(model.index(0, 0), model.index(1, 0));
    selection->select(two, QItemSelectionModel::ClearAndSelect);
    selection->setCurrentIndex(model.index(0, 0), QItemSelectionModel::NoUpdate);

    SettingsManager library(factory, user);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !library.isVerifying(); }, 10000));
    SettingsWidget panel(&library, &window);
    // What the window's assembly wires: the library's parameters and the
    // browser's undo step.
    QObject::connect(&library, &SettingsManager::newParametersFromSettingsManager, &window,
                     [&window](const MediaParamsPtr& params, bool layerHandled, bool userSelected) {
                         window.onNewParametersFromSettingsManager(*params, layerHandled, userSelected);
                     });
    QObject::connect(&panel, &SettingsWidget::AddUndoStep, &window, &FilterWindow::AddStepToUndoStack);
    panel.resize(350, 400);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));

    SettingThumbnail* thumb = panel.scene()->thumbnail(QStringLiteral(">/Looks__Dark Corners.r1o"));
    ASSERT_TRUE(thumb);
    // Which categories open is remembered from the windows before this one;
    // the click needs the tile in sight.
    CategoryObject* looks = panel.scene()->category(QStringLiteral("Looks"));
    ASSERT_TRUE(looks);
    looks->setExpanded(true);
    // As the window does: presets are tried on its current image.
    panel.setMediaItem(items.at(0));
    QCoreApplication::processEvents();
    const int steps = undoer.undoCount();
    QTest::mouseClick(panel.view()->viewport(), Qt::LeftButton, {},
                      panel.view()->mapFromScene(thumb->sceneBoundingRect().center()));
    EXPECT_EQ(items.at(0)->params().value(Amount).toInt(), 45);
    EXPECT_EQ(items.at(1)->params().value(Size).toInt(), 70);
    EXPECT_EQ(items.at(2)->params().value(Amount).toInt(), 0);
    EXPECT_EQ(undoer.undoCount(), steps + 1);
    // Each selected image's history names the step after the preset.
    for (int i : {0, 1}) {
        const auto entries = items.at(i)->history().entries().list;
        ASSERT_FALSE(entries.isEmpty()) << i;
        EXPECT_EQ(entries.last().description, QStringLiteral("Dark Corners")) << i;
    }

    window.Undo();
    EXPECT_EQ(items.at(0)->params().value(Amount).toInt(), 0);
    EXPECT_EQ(items.at(1)->params().value(Size).toInt(), 20);
}

} // namespace
