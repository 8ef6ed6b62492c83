// The layers panel in the assembled window over a real JPEG: a user adds a
// layer with the add button, sets its opacity in the popover, drags it below
// the first layer and undoes each step; drags that this panel did not start
// over these layers are refused, and the Delete key keeps the last
// adjustment layer.
#include "CollectionManager.h"
#include "ContextGrabber.h"
#include "ContextGrabberTable.h"
#include "ControlPanel.h"
#include "EditWindowOverModel.h"
#include "InPreviewBrushControl.h"
#include "CustomSlider.h"
#include "IntSliderControl.h"
#include "EditParameterKeys.h"
#include "EditParameterTable.h"
#include "FourCharCode.h"
#include "GeneralPreferences.h"
#include "PreferencesPane.h"
#include "LayerPresetParameterControl.h"
#include "ImageMediaItem.h"
#include "MediaParams.h"
#include "ParameterRegistry.h"
#include "PresetGroupbox.h"
#include "SettingsManager.h"
#include "SettingsScene.h"
#include "SettingsWidget.h"
#include "StrokeList.h"
#include "TransformParameters.h"
#include "ElidedLabel.h"
#include "LayersComponent.h"
#include "ClickableLabel.h"
#include "UiGrab.h"
#include "LayersPanel.h"
#include "LayersTableModel.h"
#include "LumivaneWindow.h"
#include "ActionCatalogue.h"
#include "PixelPickHandler.h"
#include "MainView.h"
#include "MainWidget.h"
#include "OpacityPopover.h"
#include "Picklist.h"
#include "SharedSettings.h"
#include "ShortcutManager.h"
#include "SimpleMediaItemsModel.h"
#include "StyleManager.h"
#include "TransformParameterControl.h"
#include "TransformParameters.h"
#include "TransformPreviewControl.h"
#include "TestItems.h"
#include "TipManager.h"
#include "FilterSortSettings.h"
#include "VirtualPath.h"
#include "Undoer.h"

#include <QAbstractButton>
#include <QActionGroup>
#include <QDir>
#include <QSet>
#include <QStackedWidget>
#include <QFileInfo>
#include <QDrag>
#include <QJsonDocument>
#include <QJsonObject>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QPropertyAnimation>
#include <QSettings>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QPointer>
#include <QTimer>
#include <QFrame>
#include <QLabel>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Acts on the row's opacity popover once it is open, from inside its own
// loop, as the user does; the popover opens one turn after the click on its
// button. The hand stops looking when it goes.
std::unique_ptr<QTimer> whenPopoverOpens(LayersComponent* row, std::function<void(OpacityPopover*)> act)
{
    auto poll = std::make_unique<QTimer>();
    poll->setInterval(5);
    QTimer* timer = poll.get();
    const QPointer<LayersComponent> shown(row);
    QObject::connect(timer, &QTimer::timeout, [timer, shown, act] {
        if (OpacityPopover* popover = shown ? shown->opacityPopover() : nullptr) {
            timer->stop();
            act(popover);
        }
    });
    timer->start();
    return poll;
}

class LayersPanelInTheWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SharedSettings().remove(QStringLiteral("PanelMaster-MainWindow"));
        ASSERT_TRUE(folder.isValid());
        ASSERT_EQ(QProcess::execute("convert", {"-size", "300x200", "xc:#607080", folder.filePath("sky.jpg")}), 0);
        auto sky = makeItem(folder.path() + QLatin1Char('/'), QStringLiteral("sky.jpg"));
        sky->setFilled(true);
        model.appendMediaItem(sky);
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

    QStringList names() const
    {
        QStringList result;
        for (int row = 0; row < layers()->rowCount(); ++row)
            result << layers()->index(row, 0).data(LayersTableModel::NameRole).toString();
        return result;
    }
    LayersTableModel* layers() const { return panel->layersModel(); }
    // A turned image has a crop-and-transform layer above its first layer.
    bool turnWithCropRow()
    {
        MediaParams edit = window.currentParameters();
        edit.appendLayer();
        TransformParameters turned;
        turned.setRotation(1, 5);
        edit.setValue(1, EditKey::Transform, turned.toJsonString());
        model.setData(model.index(0, 0), QVariant::fromValue(edit), MediaItemsModel::ReplaceParamsRole);
        return QTest::qWaitFor([&] { return panel->rows().size() == 2; }, 5000);
    }
    // Renames a row in place, as the user does.
    void rename(int row, const QString& name)
    {
        QTest::mouseDClick(panel->rows().at(row)->nameLabel(), Qt::LeftButton);
        QLineEdit* editor = panel->rows().at(row)->nameEditor();
        ASSERT_TRUE(editor);
        editor->selectAll();
        QTest::keyClicks(editor, name);
        QTest::keyClick(editor, Qt::Key_Return);
    }
    // A layer that never had its opacity set is fully opaque.
    int opacity(int row) const
    {
        const QVariant value = layers()->index(row, 0).data(LayersTableModel::IntensityRole);
        return value.isValid() ? qRound(value.toDouble()) : 100;
    }

    // Presses on the row and moves past the drag distance; the drag the
    // panel starts is handed to the runner instead of the platform's loop.
    void dragRow(int row, std::function<void(QDrag*)> runner, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        panel->setDragRunner(std::move(runner));
        QWidget* body = panel->rows().at(row)->body();
        const QPoint start = body->rect().center();
        QTest::mousePress(body, Qt::LeftButton, modifiers, start);
        QMouseEvent move(QEvent::MouseMove, start + QPoint(0, 30), body->mapToGlobal(start + QPoint(0, 30)),
                         Qt::NoButton, Qt::LeftButton, modifiers);
        QApplication::sendEvent(body, &move);
        QTest::mouseRelease(body, Qt::LeftButton, modifiers, start + QPoint(0, 30));
        panel->setDragRunner(nullptr);
    }

    // Drags the mime data over the panel to the point of the target row
    // (rows counted in model order) and drops it there.
    bool dropOn(const QMimeData* mime, int row, int dy = 0)
    {
        LayersComponent* target = panel->rows().at(row);
        const QPoint at = target->mapTo(panel, target->rect().center() + QPoint(0, dy));
        QDragEnterEvent enter(at, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(panel, &enter);
        QDragMoveEvent move(at, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(panel, &move);
        lastIndicator = panel->dropIndicatorIndex();
        QDropEvent drop(at, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(panel, &drop);
        return drop.isAccepted();
    }

    QTemporaryDir folder;
    SimpleMediaItemsModel model;
    Undoer undoer;
    LumivaneWindow window{nullptr, nullptr};
    LayersPanel* panel = nullptr;
    int lastIndicator = -2;
};

TEST_F(LayersPanelInTheWindow, ALayerAddedGivenAnOpacityAndDraggedBelowUndoesStepByStep)
{
    const QStringList original = names();
    ASSERT_EQ(original.size(), 1);
    const int steps = undoer.undoCount();

    QTest::mouseClick(panel->addLayerButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->rows().size() == 2; }, 3000));
    const QStringList added = names();
    EXPECT_EQ(layers()->currentLayer(), 1);
    EXPECT_EQ(undoer.undoCount(), steps + 1);
    // The newest layer is on top.
    EXPECT_LT(panel->rows().at(1)->y(), panel->rows().at(0)->y());

    // The opacity typed into the popover of the new layer's row.
    LayersComponent* row = panel->rows().at(1);
    EXPECT_EQ(row->opacityButton()->text(), QStringLiteral("100%"));
    auto hand = whenPopoverOpens(row, [&](OpacityPopover* popover) {
        auto* edit = popover->slider()->findChild<QLineEdit*>();
        ASSERT_TRUE(edit);
        EXPECT_EQ(edit->text(), QStringLiteral("100"));
        popover->grab().save(QDir::temp().filePath(QStringLiteral("layout-opacity-popover.png")));
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("35"));
        QTest::keyClick(edit, Qt::Key_Return);
        popover->close();
    });
    QTest::mouseClick(row->opacityButton(), Qt::LeftButton);
    EXPECT_EQ(opacity(1), 35);
    EXPECT_EQ(panel->rows().at(1)->opacityButton()->text(), QStringLiteral("35%"));
    EXPECT_EQ(undoer.undoCount(), steps + 2);
    QTest::qWait(300);
    panel->grab().save(QDir::temp().filePath(QStringLiteral("layout-layers-panel.png")));

    // Dragged onto the first layer: it goes below it.
    bool accepted = false;
    dragRow(1, [&](QDrag* drag) { accepted = dropOn(drag->mimeData(), 0); });
    EXPECT_TRUE(accepted);
    EXPECT_EQ(lastIndicator, -1);
    EXPECT_EQ(names(), (QStringList{added.at(1), added.at(0)}));
    EXPECT_EQ(opacity(0), 35);
    EXPECT_EQ(undoer.undoCount(), steps + 3);

    ASSERT_TRUE(undoer.undo());
    EXPECT_EQ(names(), added);
    EXPECT_EQ(opacity(1), 35);
    ASSERT_TRUE(undoer.undo());
    EXPECT_EQ(opacity(1), 100);
    EXPECT_EQ(panel->rows().at(1)->opacityButton()->text(), QStringLiteral("100%"));
    ASSERT_TRUE(undoer.undo());
    EXPECT_EQ(names(), original);
    EXPECT_EQ(panel->rows().size(), 1);
}

TEST_F(LayersPanelInTheWindow, OnlyThisPanelsOwnDragOverTheseLayersMovesThem)
{
    layers()->appendLayer();
    layers()->appendLayer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->rows().size() == 3; }, 3000));
    const QStringList before = names();

    // The same data from another program, or made up.
    QJsonObject forged{{"dragType", "layer"}, {"overwrite", false}, {"isCropAndTransform", false},
                       {"row", 2}, {"count", 1}};
    QMimeData foreign;
    foreign.setData("application/json", QJsonDocument(forged).toJson(QJsonDocument::Compact));
    EXPECT_FALSE(dropOn(&foreign, 0));

    // The panel's own drag with its row out of range or two rows.
    for (const QJsonObject& changed : {QJsonObject{{"row", 7}}, QJsonObject{{"count", 2}}, QJsonObject{{"row", -1}}}) {
        bool accepted = true;
        dragRow(2, [&](QDrag* drag) {
            QJsonObject data = QJsonDocument::fromJson(drag->mimeData()->data("application/json")).object();
            for (auto it = changed.begin(); it != changed.end(); ++it)
                data.insert(it.key(), it.value());
            drag->mimeData()->setData("application/json", QJsonDocument(data).toJson(QJsonDocument::Compact));
            accepted = dropOn(drag->mimeData(), 0);
        });
        EXPECT_FALSE(accepted);
    }
    // Its own drag after the layers were replaced (another image, say).
    bool accepted = true;
    dragRow(2, [&](QDrag* drag) {
        QMetaObject::invokeMethod(panel, "onModelAboutToBeReset");
        QMetaObject::invokeMethod(panel, "onModelReset");
        accepted = dropOn(drag->mimeData(), 0);
    });
    EXPECT_FALSE(accepted);
    // A drag with Ctrl or Alt held does not start, not even in the row;
    // Shift may be held.
    bool started = false;
    QSignalSpy rowDrags(panel->rows().at(2), &LayersComponent::startDrag);
    dragRow(2, [&](QDrag*) { started = true; }, Qt::ControlModifier);
    dragRow(2, [&](QDrag*) { started = true; }, Qt::AltModifier);
    EXPECT_FALSE(started);
    EXPECT_EQ(rowDrags.size(), 0);
    EXPECT_EQ(names(), before);

    // Dragged onto the add strip is a duplicate on top.
    dragRow(0, [&](QDrag* drag) {
        const QPoint at = panel->addLayerContainer()->mapTo(panel, panel->addLayerContainer()->rect().center());
        QDragEnterEvent enter(at, Qt::MoveAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(panel, &enter);
        QDragMoveEvent move(at, Qt::MoveAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(panel, &move);
        EXPECT_EQ(panel->dropIndicatorIndex(), -1);
        QDropEvent drop(at, Qt::MoveAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(panel, &drop);
        accepted = drop.isAccepted();
    });
    EXPECT_TRUE(accepted);
    EXPECT_EQ(names().size(), 4);
}

TEST_F(LayersPanelInTheWindow, AHiddenLayerShowsHiddenAfterAnUndoAndDeleteKeepsTheLastLayer)
{
    LayersComponent* row = panel->rows().at(0);
    ASSERT_TRUE(row->visibilityButton()->isChecked());
    // The toggle is a switch picture with its own words; so is the opacity.
    EXPECT_EQ(row->visibilityButton()->toolTip(), QStringLiteral("Enable or disable this layer in the rendering pipeline"));
    EXPECT_TRUE(row->visibilityButton()->text().isEmpty());
    EXPECT_FALSE(row->visibilityButton()->icon().isNull());
    EXPECT_EQ(row->visibilityButton()->size(), QSize(22, 22));
    EXPECT_EQ(row->opacityButton()->toolTip(), QStringLiteral("Adjust layer opacity"));
    // The row's top line is the style sheet's divider.
    auto* divider = row->findChild<QFrame*>(QStringLiteral("divider"));
    ASSERT_NE(divider, nullptr);
    EXPECT_EQ(divider->parentWidget()->objectName(), QStringLiteral("dividerContainer"));
    EXPECT_TRUE(divider->property("HorizontalDivider").toBool());
    // The panel's menu button under the list is the gear picture.
    auto* addContainer = panel->findChild<QWidget*>(QStringLiteral("addLayerContainer"));
    ASSERT_NE(addContainer, nullptr);
    auto* menuButton = addContainer->findChild<QToolButton*>(QStringLiteral("menuButton"));
    ASSERT_NE(menuButton, nullptr);
    EXPECT_TRUE(menuButton->text().isEmpty());
    EXPECT_FALSE(menuButton->icon().isNull());
    EXPECT_EQ(menuButton->iconSize(), QSize(16, 16));
    UiGrab::of(*panel, QStringLiteral("layers-panel"));
    QTest::mouseClick(row->visibilityButton(), Qt::LeftButton);
    EXPECT_FALSE(layers()->index(0, 0).data(LayersTableModel::VisibleRole).toBool());
    EXPECT_FALSE(panel->rows().at(0)->visibilityButton()->isChecked());
    ASSERT_TRUE(undoer.undo());
    EXPECT_TRUE(panel->rows().at(0)->visibilityButton()->isChecked());
    QTest::mouseClick(panel->rows().at(0)->visibilityButton(), Qt::LeftButton);
    ASSERT_TRUE(undoer.undo());
    ASSERT_TRUE(panel->rows().at(0)->visibilityButton()->isChecked());
    // Redoing by hand: hidden again, then shown by the model's own change.
    layers()->setData(layers()->index(0, 0), false, LayersTableModel::VisibleRole);
    EXPECT_FALSE(panel->rows().at(0)->visibilityButton()->isChecked());
    layers()->setData(layers()->index(0, 0), true, LayersTableModel::VisibleRole);
    EXPECT_TRUE(panel->rows().at(0)->visibilityButton()->isChecked());

    // Delete reaches the panel through its context once a row was pressed.
    QTest::mouseClick(panel->rows().at(0)->body(), Qt::LeftButton);
    ContextGrabber* grabber = ContextGrabberTable::instance().grabber(QStringLiteral("Delete"));
    ASSERT_TRUE(grabber);
    grabber->requestAction(Qt::Key_Delete, Qt::NoModifier);
    EXPECT_EQ(layers()->rowCount(), 1);
    layers()->appendLayer();
    ASSERT_EQ(layers()->rowCount(), 2);
    grabber->requestAction(Qt::Key_Delete, Qt::NoModifier);
    EXPECT_EQ(layers()->rowCount(), 1);
    grabber->requestAction(Qt::Key_Delete, Qt::NoModifier);
    EXPECT_EQ(layers()->rowCount(), 1);
}

// The header's bar names the current layer; collapsed, it takes the
// header's room, open it leaves it to the header's controls.
TEST_F(LayersPanelInTheWindow, TheHeaderNamesTheCurrentLayerAndStretchesOnlyWhileCollapsed)
{
    EXPECT_EQ(panel->nameLabel()->text(), layers()->index(layers()->currentLayer(), 0)
                                              .data(LayersTableModel::NameRole).toString());
    const bool wasExpanded = panel->isExpanded();
    for (const bool expanded : {false, true}) {
        panel->setExpanded(expanded, false);
        EXPECT_EQ(panel->controlBarWidget()->sizePolicy().horizontalStretch(), expanded ? 0 : 1) << expanded;
    }
    // A name longer than the header's room is cut at its end, in one line;
    // a short one takes no more than its own width.
    const QModelIndex current = layers()->index(layers()->currentLayer(), 0);
    for (const bool expanded : {false, true}) {
        panel->setExpanded(expanded, false);
        layers()->setData(current, QString(120, QLatin1Char('M')), LayersTableModel::NameRole);
        UiGrab::of(*panel, expanded ? "long-name-open" : "long-name-collapsed");
        EXPECT_TRUE(panel->nameLabel()->isElided()) << expanded;
        EXPECT_LT(panel->nameLabel()->height(), 2 * panel->nameLabel()->fontMetrics().height());
        layers()->setData(current, QStringLiteral("Sky"), LayersTableModel::NameRole);
        UiGrab::of(*panel, expanded ? "short-name-open" : "short-name-collapsed");
        EXPECT_FALSE(panel->nameLabel()->isElided()) << expanded;
        EXPECT_LE(panel->nameLabel()->width(),
                  panel->nameLabel()->fontMetrics().horizontalAdvance(QStringLiteral("Sky")) + 2);
    }
    panel->setExpanded(wasExpanded, false);
}

// While the layers are replaced the header names no layer and the add and
// menu buttons rest: the old rows are gone before the new ones come.
TEST_F(LayersPanelInTheWindow, BetweenTheOldLayersAndTheNewTheHeaderIsEmptyAndTheButtonsRest)
{
    ASSERT_FALSE(panel->nameLabel()->text().isEmpty());
    ASSERT_TRUE(panel->addLayerButton()->isEnabled());
    QStringList namesDuringReset;
    QList<bool> addEnabledDuringReset;
    // Heard after the panel's own handler.
    QObject::connect(layers(), &QAbstractItemModel::modelAboutToBeReset, panel, [&] {
        namesDuringReset << panel->nameLabel()->text();
        addEnabledDuringReset << panel->addLayerButton()->isEnabled();
    });
    // Another image made current brings its own layers.
    ASSERT_EQ(QProcess::execute("convert", {"-size", "300x200", "xc:#806070", folder.filePath("sea.jpg")}), 0);
    auto sea = makeItem(folder.path() + QLatin1Char('/'), QStringLiteral("sea.jpg"));
    sea->setFilled(true);
    model.appendMediaItem(sea);
    QItemSelectionModel* selection = model.selectionModel();
    selection->select(model.index(1, 0), QItemSelectionModel::ClearAndSelect);
    selection->setCurrentIndex(model.index(1, 0), QItemSelectionModel::NoUpdate);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !namesDuringReset.isEmpty() && panel->rows().size() == 1; }, 5000));
    EXPECT_EQ(namesDuringReset.first(), QString());
    EXPECT_FALSE(addEnabledDuringReset.first());
    EXPECT_FALSE(panel->nameLabel()->text().isEmpty());
    EXPECT_TRUE(panel->addLayerButton()->isEnabled());
}

TEST_F(LayersPanelInTheWindow, TheListIsAsHighAsItsRowsAtTheChosenThumbnailSize)
{
    layers()->appendLayer();
    layers()->appendLayer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->rows().size() == 3; }, 30000));
    QAction* medium = nullptr;
    for (QAction* action : panel->thumbnailSizeActions()->actions())
        if (action->property("thumbnailSize").toSize() == QSize(60, 60))
            medium = action;
    ASSERT_TRUE(medium);
    // The panel tells its group once the rows have taken their new size.
    // The rows just added told it too: on a busy machine their word, with
    // the width of its time, may come after the size is chosen.
    bool toldWideEnough = false;
    QObject listening;
    QObject::connect(panel, &ControlPanel::minimumWidthChanged, &listening, [&] {
        toldWideEnough = toldWideEnough ||
                         panel->listArea()->minimumWidth() >= panel->rows().at(0)->minimumSizeHint().width();
    });
    medium->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return toldWideEnough; }, 30000));
    EXPECT_GE(panel->listArea()->minimumWidth(), panel->rows().at(0)->minimumSizeHint().width());
    EXPECT_EQ(panel->listArea()->height(), 3 * 65);
    EXPECT_EQ(panel->rows().at(0)->height(), 65);
    EXPECT_EQ(panel->rows().at(0)->thumbnailButton()->iconSize(), QSize(60, 60));
    EXPECT_EQ(panel->rows().at(0)->thumbnailButton()->size(), QSize(64, 64));
    // From a height of 50 the opacity sits under the name, labelled.
    LayersComponent* tall = panel->rows().at(0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return tall->opacityLabel()->isVisibleTo(tall); }, 30000));
    EXPECT_EQ(tall->opacityLabel()->text(), QStringLiteral("Opacity:"));
    const auto top = [&](QWidget* widget) { return widget->mapTo(tall, QPoint(0, 0)); };
    EXPECT_TRUE(QTest::qWaitFor([&] { return top(tall->opacityButton()).y() > top(tall->nameLabel()).y(); }, 30000));
    for (QAction* action : panel->thumbnailSizeActions()->actions())
        if (action->property("thumbnailSize").toSize().height() < 50)
            action->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return tall->opacityButton()->isVisibleTo(tall); }, 30000));
    EXPECT_FALSE(tall->opacityLabel()->isVisibleTo(tall));
    EXPECT_TRUE(QTest::qWaitFor([&] { return top(tall->opacityButton()).x() > top(tall->nameLabel()).x(); }, 30000));
    // A picture for a look, once the medium rows are laid out again.
    medium->trigger();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return tall->height() == 65 && top(tall->opacityButton()).y() > top(tall->nameLabel()).y() &&
                   panel->listArea()->minimumWidth() >= tall->minimumSizeHint().width();
        },
        30000));
    UiGrab::of(*panel, "medium");
}

// A click on a row selects it; a click on the current row's name text
// renames it, a click in the space right of a short name does not.
TEST_F(LayersPanelInTheWindow, AClickOnTheCurrentRowsNameRenamesIt)
{
    layers()->appendLayer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->rows().size() == 2; }, 3000));
    LayersComponent* other = nullptr;
    for (LayersComponent* row : panel->rows())
        if (row->modelIndex().row() != layers()->currentLayer())
            other = row;
    ASSERT_NE(other, nullptr);
    ElidedLabel* name = other->nameLabel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return name->isVisible() && name->width() > 0; }, 2000));
    const QPoint onText(2, name->height() / 2);
    QTest::mouseClick(name, Qt::LeftButton, Qt::NoModifier, onText);
    EXPECT_EQ(layers()->currentLayer(), other->modelIndex().row());
    EXPECT_FALSE(other->nameEditor()) << "the first click only selects";

    const int textWidth = name->fontMetrics().horizontalAdvance(name->text());
    ASSERT_LT(textWidth + 4, name->width()) << "a short name";
    QTest::mouseClick(name, Qt::LeftButton, Qt::NoModifier, QPoint(textWidth + 4, name->height() / 2));
    EXPECT_FALSE(other->nameEditor()) << "right of the name";
    QTest::mouseClick(name, Qt::LeftButton, Qt::NoModifier, onText);
    ASSERT_TRUE(other->nameEditor());
    QTest::keyClick(other->nameEditor(), Qt::Key_Escape);
    ASSERT_FALSE(other->nameEditor());
    // A double click anywhere on the row renames it too.
    QTest::mouseDClick(other->body(), Qt::LeftButton, Qt::NoModifier, QPoint(other->body()->width() - 4, 3));
    ASSERT_TRUE(other->nameEditor());
    QTest::keyClick(other->nameEditor(), Qt::Key_Escape);

    // A name too long for the row ends in an ellipsis, and a click anywhere
    // on it renames.
    const QString longName = QStringLiteral("Warm evening light ").repeated(10).trimmed();
    ASSERT_TRUE(layers()->setData(other->modelIndex(), longName, LayersTableModel::NameRole));
    ASSERT_TRUE(QTest::qWaitFor([&] { return name->text() == longName; }, 2000));
    name->grab();
    EXPECT_TRUE(name->isElided());
    EXPECT_LT(name->minimumSizeHint().width(), name->fontMetrics().horizontalAdvance(name->text()));
    QTest::mouseClick(name, Qt::LeftButton, Qt::NoModifier, QPoint(name->width() - 2, name->height() / 2));
    ASSERT_TRUE(other->nameEditor());
    QTest::keyClick(other->nameEditor(), Qt::Key_Escape);
}

// Renaming turns the name's page to its editor, the whole name selected;
// Escape, or another layer becoming current, turns it back with nothing
// written.
TEST_F(LayersPanelInTheWindow, RenamingTurnsTheNameToItsEditorPage)
{
    layers()->appendLayer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->rows().size() == 2; }, 3000));
    LayersComponent* row = panel->rows().at(0);
    LayersComponent* other = panel->rows().at(1);
    const auto page = [](LayersComponent* r) { return r->nameStack()->currentWidget()->objectName(); };
    const QStringList before = names();
    ASSERT_TRUE(QTest::qWaitFor([&] { return row->nameLabel()->isVisible(); }, 2000));
    EXPECT_EQ(page(row), QStringLiteral("labelPage"));
    layers()->setCurrentLayer(row->modelIndex().row());
    ASSERT_TRUE(QTest::qWaitFor([&] { return row->nameLabel()->property("IsCurrentLayer").toBool(); }, 2000));
    QTest::mouseDClick(row->nameLabel(), Qt::LeftButton);
    ASSERT_EQ(page(row), QStringLiteral("lineEditPage"));
    QLineEdit* editor = row->nameEditor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->objectName(), QStringLiteral("nameLineEdit"));
    EXPECT_TRUE(row->nameStack()->isAncestorOf(editor));
    EXPECT_EQ(editor->selectedText(), before.at(0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor->hasFocus(); }, 2000));
    EXPECT_FALSE(row->nameLabel()->isVisible());
    EXPECT_EQ(editor->sizeHint().width(), 30);
    QTest::qWait(50);
    row->grab().save(UiGrab::keptPath(QStringLiteral("layers-renaming")));
    QTest::keyClicks(editor, QStringLiteral("Sky"));
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_EQ(page(row), QStringLiteral("labelPage"));
    EXPECT_FALSE(editor->hasFocus());
    EXPECT_EQ(editor->text(), before.at(0));
    EXPECT_EQ(names(), before);

    QTest::mouseDClick(row->nameLabel(), Qt::LeftButton);
    ASSERT_EQ(page(row), QStringLiteral("lineEditPage"));
    QTest::keyClicks(row->nameEditor(), QStringLiteral("Sky"));
    // As the next-layer key does, the editor keeping the focus.
    layers()->setCurrentLayer(other->modelIndex().row());
    EXPECT_TRUE(QTest::qWaitFor([&] { return page(row) == QStringLiteral("labelPage"); }, 2000));
    EXPECT_EQ(names(), before);
}

TEST_F(LayersPanelInTheWindow, ARowIsRenamedInPlaceAndItsMenuKeepsTheLastLayer)
{
    const QString before = names().at(0);
    // A double click on the name edits it; the name is written as typed,
    // blanks and an empty name included; the same text writes nothing.
    struct Case
    {
        QString typed;
        int steps;
    };
    const QList<Case> cases = {
        { before, 0 },
        { QStringLiteral("  Sky  "), 1 },
        { QString(), 1 },
        { before, 1 },
    };
    for (const Case& c : cases) {
        const int was = undoer.undoCount();
        QTest::mouseDClick(panel->rows().at(0)->nameLabel(), Qt::LeftButton);
        QLineEdit* editor = panel->rows().at(0)->nameEditor();
        ASSERT_TRUE(editor) << c.typed.toStdString();
        editor->setText(c.typed);
        QTest::keyClick(editor, Qt::Key_Return);
        EXPECT_EQ(names().at(0), c.typed);
        EXPECT_EQ(undoer.undoCount(), was + c.steps) << c.typed.toStdString();
    }
    const int steps = undoer.undoCount();
    QTest::mouseDClick(panel->rows().at(0)->nameLabel(), Qt::LeftButton);
    ASSERT_TRUE(panel->rows().at(0)->nameEditor());
    panel->rows().at(0)->nameEditor()->selectAll();
    QTest::keyClicks(panel->rows().at(0)->nameEditor(), QStringLiteral("Sky"));
    QTest::keyClick(panel->rows().at(0)->nameEditor(), Qt::Key_Return);
    EXPECT_EQ(names().at(0), QStringLiteral("Sky"));
    EXPECT_EQ(panel->rows().at(0)->nameLabel()->text(), QStringLiteral("Sky"));
    EXPECT_EQ(undoer.undoCount(), steps + 1);
    // Escape leaves the name as it was.
    QTest::mouseDClick(panel->rows().at(0)->nameLabel(), Qt::LeftButton);
    QTest::keyClicks(panel->rows().at(0)->nameEditor(), QStringLiteral("x"));
    QTest::keyClick(panel->rows().at(0)->nameEditor(), Qt::Key_Escape);
    EXPECT_EQ(names().at(0), QStringLiteral("Sky"));

    // The menu's Delete keeps the last adjustment layer; with two it goes.
    QMenu* menu = panel->rows().at(0)->layerMenu();
    emit menu->aboutToShow();
    EXPECT_FALSE(panel->rows().at(0)->deleteAction()->isEnabled());
    layers()->appendLayer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->rows().size() == 2; }, 3000));
    emit panel->rows().at(0)->layerMenu()->aboutToShow();
    ASSERT_TRUE(panel->rows().at(0)->deleteAction()->isEnabled());
    panel->rows().at(0)->deleteAction()->trigger();
    EXPECT_EQ(layers()->rowCount(), 1);
    EXPECT_NE(names().at(0), QStringLiteral("Sky"));
}

} // namespace

// The window's Delete key reaches the layers panel while one of its rows was
// pressed last; once the panel gives the context up, Delete means the
// browser's selected image, which asks before it goes to the Trash.
TEST_F(LayersPanelInTheWindow, TheWindowsDeleteKeyDeletesTheLayerWhileThePanelHoldsTheContext)
{
    QStringList asked;
    model.setMessageAsker([&asked](const MediaItemsModel::MessageRequest& request) {
        asked << request.title;
        return 0; // "Cancel"
    });
    layers()->appendLayer();
    ASSERT_EQ(layers()->rowCount(), 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->rows().size() == 2; }, 5000));
    QTest::mouseClick(panel->rows().at(1)->body(), Qt::LeftButton);
    window.activateWindow();
    QTest::keyClick(&window, Qt::Key_Delete);
    EXPECT_EQ(layers()->rowCount(), 1);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(model.rowCount(), 1);

    // Collapsing the panel gives the context up.
    panel->setExpanded(false, false);
    QTest::keyClick(&window, Qt::Key_Delete);
    EXPECT_EQ(asked, QStringList{QStringLiteral("Confirm Move to Trash")});
    EXPECT_EQ(layers()->rowCount(), 1);
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_TRUE(QFileInfo::exists(folder.filePath("sky.jpg")));

    // A smart collection keeps what matches it: the window asks its own
    // question, and "Do Nothing" leaves everything.
    int smartAsked = 0;
    window.setSmartCollectionTrashAsker([&smartAsked] {
        ++smartAsked;
        return false;
    });
    const VirtualPath smart(VirtualPath::CollectionScheme, QStringList{QStringLiteral("Smart")},
                            VirtualPath::Data::fromString(QStringLiteral("?:/rating>=1")));
    ASSERT_TRUE(smart.isDynamic());
    model.filterSortSettings()->setPathsFilter({smart});
    QTest::keyClick(&window, Qt::Key_Delete);
    EXPECT_EQ(smartAsked, 1);
    EXPECT_EQ(asked.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(folder.filePath("sky.jpg")));

    // Without an asker the window's own box asks, in these words; its
    // "Do Nothing" is clicked.
    window.setSmartCollectionTrashAsker(nullptr);
    QString title, text;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        answer.stop();
        title = box->windowTitle();
        text = box->text();
        for (QAbstractButton* button : box->buttons())
            if (button->text() == QStringLiteral("Do Nothing"))
                QTest::mouseClick(button, Qt::LeftButton);
    });
    answer.start(20);
    QTest::keyClick(&window, Qt::Key_Delete);
    EXPECT_EQ(title, QStringLiteral("Cannot Delete from Smart Collection"));
    EXPECT_EQ(text, QStringLiteral("Images cannot be removed from a Smart Collection as long as they match the "
                                   "criteria. Would you like to delete the file?"));
    EXPECT_EQ(asked.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(folder.filePath("sky.jpg")));
}

// Showing a plain collection, Delete takes the selected image out of it:
// no question, no Trash, the file and the browser's row stay.
TEST_F(LayersPanelInTheWindow, TheWindowsDeleteKeyTakesTheImageOutOfTheCollectionShown)
{
    QStringList asked;
    model.setMessageAsker([&asked](const MediaItemsModel::MessageRequest& request) {
        asked << request.title;
        return 0;
    });
    int smartAsked = 0;
    window.setSmartCollectionTrashAsker([&smartAsked] {
        ++smartAsked;
        return true;
    });
    CollectionManager* collections = window.collectionManager();
    ASSERT_NE(collections, nullptr);
    const VirtualPath trip(VirtualPath::CollectionScheme, QStringList{QStringLiteral("Trip")});
    const VirtualPath other(VirtualPath::CollectionScheme, QStringList{QStringLiteral("Best")});
    collections->addCollection(trip);
    collections->addCollection(other);
    ASSERT_TRUE(collections->addCollectionToSelectedImages(trip));
    ASSERT_TRUE(collections->addCollectionToSelectedImages(other));
    const auto inCollections = [&] {
        return model.index(0, 0).data(MediaItemsModel::CollectionsRole).value<VirtualPathSet>();
    };
    ASSERT_TRUE(inCollections().contains(trip));
    model.filterSortSettings()->setPathsFilter({trip});
    ASSERT_TRUE(model.filterSortSettings()->isCollectionFilter());
    ASSERT_FALSE(model.filterSortSettings()->isSmartCollectionFilter());

    // The collections ask before an image leaves one; Cancel keeps it.
    QStringList confirmed;
    bool agree = false;
    collections->setConfirmer([&](const QString& title, const QString&) {
        confirmed << title;
        return agree;
    });
    // Whatever panel was pressed last gives the context up when it collapses.
    panel->setExpanded(false, false);
    window.activateWindow();
    QTest::keyClick(&window, Qt::Key_Delete);
    EXPECT_EQ(confirmed.size(), 1);
    EXPECT_TRUE(inCollections().contains(trip));
    agree = true;
    QTest::keyClick(&window, Qt::Key_Delete);
    EXPECT_EQ(confirmed.size(), 2);
    EXPECT_FALSE(inCollections().contains(trip));
    EXPECT_TRUE(inCollections().contains(other));
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(smartAsked, 0);
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_TRUE(QFileInfo::exists(folder.filePath("sky.jpg")));
    collections->setConfirmer(nullptr);
}

// A brush-effect preset chosen under the list starts a new layer: one layer
// more, current, with a full mask and the preset's adjustments, all one
// step; the picker shows its default again for the next choice.
TEST_F(LayersPanelInTheWindow, APresetChosenUnderTheListStartsAMaskedLayerInOneStep)
{
    constexpr int kExposure = fourCharCode("CFex");
    // The program registers its parameters at start; presets are read by them.
    if (ParameterRegistry::instance().parameterIds().isEmpty())
        registerEditParameters();
    SettingsManager* library = SettingsManager::instance();
    ASSERT_NE(library, nullptr);
    const QString folder = library->userSettingsFolder() + QStringLiteral("/BrushEffect");
    ASSERT_TRUE(QDir().mkpath(folder));
    MediaParams preset;
    preset.setValue(kExposure, -1.0);
    preset.setSettingInfo(QStringLiteral("Darker"), QString(), QString());
    ASSERT_TRUE(preset.saveToFile(folder + QStringLiteral("/Darker.r1o"), QStringLiteral("BrushEffect")));

    LayerPresetParameterControl* control = panel->presetControl();
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(control->isEnabled());
    PresetGroupbox* box = control->presetBox();
    panel->rescanPresets();
    QAction* darker = nullptr;
    const auto find = [&] {
        for (QAction* action : box->presetsMenu()->findChildren<QAction*>())
            if (action->data().toString().contains(QStringLiteral("Darker")))
                darker = action;
        for (QAction* action : box->presetsMenu()->actions())
            if (action->data().toString().contains(QStringLiteral("Darker")))
                darker = action;
        return darker != nullptr;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return !box->isScanning() && find(); }, 5000));

    // What a plain new layer's mask is, to tell the full one from it.
    layers()->appendLayer();
    const bool plainInverted =
        window.currentParameters().value(EditKey::BrushStrokes, 1).value<StrokeList>().isInverted();
    layers()->deleteLayer(1);
    ASSERT_EQ(layers()->rowCount(), 1);
    const int steps = undoer.undoCount();
    QAction* brushes = window.brushPanelAction();
    ASSERT_NE(brushes, nullptr);
    ASSERT_TRUE(brushes->isCheckable());
    if (brushes->isChecked())
        brushes->trigger();
    ASSERT_FALSE(brushes->isChecked());

    // Values the box sent for a choice that ended without a step stay out
    // of the next preset's layer.
    constexpr int kContrast = fourCharCode("CFbc");
    emit box->ValuesChanged({ { kContrast, 50 } });
    emit box->PresetFinishedLoading(EditKey::BrushPreset, true);
    // The neutral-brush tip on screen goes once the preset's layer has its
    // adjustments.
    TipManager* tips = window.tipManager();
    ASSERT_NE(tips, nullptr);
    const QString neutralTip = QStringLiteral("NeutralBrush");
    tips->setShowTip(neutralTip, true);
    tips->showTip(neutralTip);
    ASSERT_TRUE(tips->isTipOpen(neutralTip));
    darker->trigger();
    const bool tipGone = QTest::qWaitFor([&] { return !tips->isTipOpen(neutralTip); }, 10000);
    EXPECT_TRUE(tipGone) << "the neutral-brush tip stayed on screen";
    ASSERT_EQ(layers()->rowCount(), 2);
    EXPECT_EQ(layers()->currentLayer(), 1);
    const MediaParams edit = window.currentParameters();
    EXPECT_DOUBLE_EQ(edit.value(kExposure, 1).toDouble(), -1.0);
    EXPECT_NE(edit.value(kExposure, 0).toDouble(), -1.0);
    EXPECT_NE(edit.value(kContrast, 1).toInt(), 50);
    const QString shots = qEnvironmentVariable("LV_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        QTest::qWait(400);
        panel->grab().save(shots + QStringLiteral("/layers-panel-preset-control.png"));
    }
    EXPECT_NE(edit.value(EditKey::BrushStrokes, 1).value<StrokeList>().isInverted(), plainInverted);
    EXPECT_EQ(undoer.undoCount(), steps + 1);
    // The brush tools open on the new layer to shape its mask.
    EXPECT_TRUE(brushes->isChecked());
    // The registered default of the brush-effect preset key.
    EXPECT_EQ(box->currentEntry().toString(), QStringLiteral("Factory: -8- Neutral"));

    ASSERT_TRUE(undoer.undo());
    EXPECT_EQ(layers()->rowCount(), 1);
}

namespace {

QStringList menuTexts(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

QAction* entry(const QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

} // namespace

// Three named layers, "Base" at the bottom; a layer borrows the mask of one
// below it through its link menu, which the link button then shows.
TEST_F(LayersPanelInTheWindow, ALayerBorrowsTheMaskOfALayerBelowThroughItsLinkMenu)
{
    QSettings().setValue(QStringLiteral("Debug/ShowLinkedMaskOptions"), true);
    MediaParams edit = window.currentParameters();
    edit.appendLayer();
    edit.appendLayer();
    const QStringList layerNames{"Base", "Sky", "Trees"};
    QStringList uuids;
    for (int layer = 0; layer < 3; ++layer) {
        uuids << QUuid::createUuid().toString();
        edit.setValue(layer, EditKey::LayerUuid, uuids.last());
        edit.setValue(layer, EditKey::LayerName, layerNames.at(layer));
    }
    // "Sky" names "Trees", a layer above it: a forward link counts as none.
    edit.setValue(1, EditKey::LinkedMask, uuids.at(2));
    model.setData(model.index(0, 0), QVariant::fromValue(edit), MediaItemsModel::ReplaceParamsRole);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->rows().size() == 3 && names() == layerNames; }, 5000))
        << names().join(' ').toStdString();

    // The row menu gathers the three menus and the panel's thumbnail sizes.
    LayersComponent* trees = panel->rows().at(2);
    EXPECT_EQ(menuTexts(trees->rowMenu()),
              (QStringList{"Layer", "Adjustments", "Mask", "-", "Small Thumbnails", "Medium Thumbnails",
                           "Large Thumbnails"}));
    EXPECT_EQ(trees->menuButton()->menu(), trees->rowMenu());
    EXPECT_EQ(menuTexts(trees->layerMenu()),
              (QStringList{"Copy Layer", "Paste Layer", "Insert Layer", "Insert Layer from Clipboard", "Reset Layer",
                           "Rename Layer", "Duplicate Layer", "Delete Layer"}));
    const QStringList maskEntries = menuTexts(trees->maskMenu());
    EXPECT_EQ(maskEntries.mid(0, 4), (QStringList{"Copy Mask", "Paste Mask", "Invert Mask", "Reset Mask"}));
    EXPECT_TRUE(maskEntries.contains(QStringLiteral("Convert to Polygon")));
    EXPECT_EQ(maskEntries.mid(maskEntries.size() - 2), (QStringList{"-", "Link Mask"}));

    // Row 0 has nothing below: its link submenu is disabled.
    emit panel->rows().at(0)->maskMenu()->aboutToShow();
    EXPECT_FALSE(panel->rows().at(0)->linkMenu()->isEnabled());
    EXPECT_FALSE(panel->rows().at(0)->linkButton()->isVisibleTo(panel));
    LayersComponent* sky = panel->rows().at(1);
    EXPECT_TRUE(sky->linkedMaskUuid().isNull());
    EXPECT_FALSE(sky->linkButton()->isVisibleTo(panel));
    emit sky->linkMenu()->aboutToShow();
    EXPECT_EQ(menuTexts(sky->linkMenu()), QStringList{"Base"});
    EXPECT_FALSE(sky->linkMenu()->actions().at(0)->isChecked());

    // The layers below, nearest first; choosing one links it in one step.
    emit trees->maskMenu()->aboutToShow();
    EXPECT_TRUE(trees->linkMenu()->isEnabled());
    emit trees->linkMenu()->aboutToShow();
    EXPECT_EQ(menuTexts(trees->linkMenu()), (QStringList{"Sky", "Base"}));
    const int steps = undoer.undoCount();
    trees->linkMenu()->actions().at(1)->trigger();
    EXPECT_EQ(window.currentParameters().value(EditKey::LinkedMask, 2).toString(), uuids.at(0));
    EXPECT_EQ(undoer.undoCount(), steps + 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->rows().size() == 3; }, 3000));
    trees = panel->rows().at(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return trees->linkButton()->isVisibleTo(panel); }, 3000));
    EXPECT_EQ(trees->linkButton()->toolTip(), QStringLiteral("Linked to: Base"));
    EXPECT_EQ(trees->linkButton()->menu(), trees->linkMenu());
    EXPECT_FALSE(trees->linkButton()->icon().pixmap(QSize(20, 20)).isNull()) << "the chain-link picture";
    const QString shots = qEnvironmentVariable("LV_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        QTest::qWait(400);
        panel->grab().save(shots + QStringLiteral("/layers-panel-linked-mask.png"));
    }

    // Linked: the checked entry, then "Inverted", which turns the link over.
    emit trees->linkMenu()->aboutToShow();
    EXPECT_EQ(menuTexts(trees->linkMenu()), (QStringList{"Sky", "Base", "-", "Inverted"}));
    EXPECT_TRUE(entry(trees->linkMenu(), "Base")->isChecked());
    EXPECT_FALSE(entry(trees->linkMenu(), "Inverted")->isChecked());
    entry(trees->linkMenu(), "Inverted")->trigger();
    EXPECT_TRUE(window.currentParameters().value(EditKey::LinkedMaskInverted, 2).toBool());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return panel->rows().at(2)->linkButton()->toolTip() == QStringLiteral("Linked to: Base, inverted"); },
        3000))
        << panel->rows().at(2)->linkButton()->toolTip().toStdString();

    // Unchecking the linked layer removes the link; undo brings it back.
    trees = panel->rows().at(2);
    emit trees->linkMenu()->aboutToShow();
    entry(trees->linkMenu(), "Base")->trigger();
    EXPECT_TRUE(window.currentParameters().value(EditKey::LinkedMask, 2).toString().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->rows().at(2)->linkButton()->isVisibleTo(panel); }, 3000));
    EXPECT_EQ(undoer.undoCount(), steps + 3);
    ASSERT_TRUE(undoer.undo());
    EXPECT_EQ(window.currentParameters().value(EditKey::LinkedMask, 2).toString(), uuids.at(0));

    // Without the debugging switch the link stays in the edit but the row
    // no longer shows it, and a row made now offers no submenu.
    QSettings().setValue(QStringLiteral("Debug/ShowLinkedMaskOptions"), false);
    trees = panel->rows().at(2);
    trees->updateLinkButton();
    EXPECT_EQ(trees->linkedMaskUuid(), uuids.at(0));
    EXPECT_FALSE(trees->linkButton()->isVisibleTo(panel));
    layers()->appendLayer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->rows().size() == 4; }, 3000));
    EXPECT_FALSE(menuTexts(panel->rows().at(3)->maskMenu()).contains(QStringLiteral("Link Mask")));
    QSettings().remove(QStringLiteral("Debug/ShowLinkedMaskOptions"));
}

// The entries that need the layer clipboard follow what it holds, and the
// thumbnails' own context menus are their adjustments and mask menus.
TEST_F(LayersPanelInTheWindow, PasteEntriesFollowTheLayerClipboardAndTheThumbnailsOpenTheirMenus)
{
    layers()->appendLayer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->rows().size() == 2; }, 3000));
    LayersComponent* row = panel->rows().at(1);
    const auto enabled = [&](QMenu* menu, const char* text) {
        emit menu->aboutToShow();
        QAction* action = entry(menu, QString::fromLatin1(text));
        return action && action->isEnabled();
    };
    // Each window's layers start with an empty clipboard.
    EXPECT_FALSE(enabled(row->layerMenu(), "Paste Layer"));
    EXPECT_FALSE(enabled(row->layerMenu(), "Insert Layer from Clipboard"));
    EXPECT_FALSE(enabled(row->maskMenu(), "Paste Mask"));
    EXPECT_FALSE(enabled(row->adjustmentsMenu(), "Paste Adjustments"));
    // Copied adjustments: those and the layer entries, not the mask.
    entry(row->adjustmentsMenu(), QStringLiteral("Copy Adjustments"))->trigger();
    EXPECT_TRUE(enabled(row->layerMenu(), "Paste Layer"));
    EXPECT_TRUE(enabled(row->layerMenu(), "Insert Layer from Clipboard"));
    EXPECT_TRUE(enabled(row->adjustmentsMenu(), "Paste Adjustments"));
    EXPECT_FALSE(enabled(row->maskMenu(), "Paste Mask"));
    entry(row->maskMenu(), QStringLiteral("Copy Mask"))->trigger();
    EXPECT_TRUE(enabled(row->maskMenu(), "Paste Mask"));

    // A right click on a thumbnail opens its own menu, on the row the layer menu.
    const struct
    {
        QWidget* target;
        QMenu* menu;
    } clicks[] = {{row->thumbnailButton(), row->adjustmentsMenu()},
                  {row->maskButton(), row->maskMenu()},
                  {row->nameLabel(), row->layerMenu()}};
    for (const auto& click : clicks) {
        const QPoint at = click.target->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, click.target->mapToGlobal(at));
        QApplication::sendEvent(click.target, &event);
        EXPECT_TRUE(QTest::qWaitFor([&] { return click.menu->isVisible(); }, 2000)) << click.menu->title().toStdString();
        for (QMenu* menu : {row->adjustmentsMenu(), row->maskMenu(), row->layerMenu()}) {
            if (menu != click.menu) {
                EXPECT_FALSE(menu->isVisible()) << menu->title().toStdString();
            }
        }
        click.menu->hide();
    }
}

// A preset an import brought in is offered under the layer list once the
// preferences say new user settings arrived.
TEST_F(LayersPanelInTheWindow, AnImportedBrushPresetIsOfferedUnderTheList)
{
    if (ParameterRegistry::instance().parameterIds().isEmpty())
        registerEditParameters();
    PresetGroupbox* box = panel->presetControl()->presetBox();
    const auto offered = [&](const QString& name) {
        QList<QAction*> actions = box->presetsMenu()->actions();
        actions += box->presetsMenu()->findChildren<QAction*>();
        for (QAction* action : actions)
            if (action->data().toString().contains(name))
                return true;
        return false;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return !box->isScanning(); }, 5000));
    SettingsManager* library = SettingsManager::instance();
    ASSERT_NE(library, nullptr);
    const QString folder = library->userSettingsFolder() + QStringLiteral("/BrushEffect");
    ASSERT_TRUE(QDir().mkpath(folder));
    MediaParams preset;
    preset.setValue(fourCharCode("CFex"), 0.5);
    preset.setSettingInfo(QStringLiteral("Imported Glow"), QString(), QString());
    ASSERT_TRUE(preset.saveToFile(folder + QStringLiteral("/Imported Glow.r1o"), QStringLiteral("BrushEffect")));
    QTest::qWait(200);
    EXPECT_FALSE(offered(QStringLiteral("Imported Glow")));

    std::unique_ptr<PreferencesPane> page(window.createPreferencesPane(QStringLiteral("General")));
    auto* general = qobject_cast<GeneralPreferences*>(page.get());
    ASSERT_NE(general, nullptr);
    emit general->newUserSettingsAdded();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !box->isScanning() && offered(QStringLiteral("Imported Glow")); }, 5000));
    QFile::remove(folder + QStringLiteral("/Imported Glow.r1o"));
}

// A second's hover on a mask thumbnail shows that layer's mask in the
// preview; leaving sooner shows nothing, and opening the mask menu ends it.
TEST_F(LayersPanelInTheWindow, HoveringAMaskThumbnailShowsItsMaskUntilTheMaskMenuOpens)
{
    layers()->appendLayer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->rows().size() == 2; }, 3000));
    LayersComponent* row = panel->rows().at(1);
    const auto showsMask = [&] { return model.displayParamValue(MediaItemsModel::LayerMaskModeRole).toBool(); };
    ASSERT_FALSE(showsMask());
    QEvent enter(QEvent::Enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(row->maskButton(), &enter);
    QTest::qWait(300);
    QApplication::sendEvent(row->maskButton(), &leave);
    QTest::qWait(1000);
    EXPECT_FALSE(row->isMaskPreviewActive());
    EXPECT_FALSE(showsMask());

    QApplication::sendEvent(row->maskButton(), &enter);
    ASSERT_TRUE(QTest::qWaitFor([&] { return row->isMaskPreviewActive(); }, 3000));
    EXPECT_TRUE(showsMask());
    EXPECT_EQ(model.displayParamValue(MediaItemsModel::LayerToShowRole).toInt(), 1);
    emit row->maskMenu()->aboutToShow();
    EXPECT_FALSE(row->isMaskPreviewActive());
    EXPECT_FALSE(showsMask());
    // The menu took the hover's place: no preview comes back by itself.
    QTest::qWait(1200);
    EXPECT_FALSE(row->isMaskPreviewActive());
}

// The checked thumbnail says what the brush edits: a click on a row's mask
// makes that row current and starts editing its mask, a click on its
// adjustments picture goes back; the checked one stays checked when
// clicked again.
TEST_F(LayersPanelInTheWindow, ThumbnailAndMaskButtonsChooseBetweenAdjustmentsAndMask)
{
    layers()->appendLayer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->rows().size() == 2; }, 3000));
    QAction* brush = panel->brushPanelAction();
    ASSERT_NE(brush, nullptr);
    ASSERT_FALSE(brush->isChecked());
    auto* tools = qobject_cast<ControlPanel*>(qvariant_cast<QObject*>(brush->property("ToolbarControlPanel")));
    const auto click = [&](QToolButton* button) {
        // A click while the brush's panel slides is taken back: wait it out.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !tools || tools->animation()->state() != QAbstractAnimation::Running; }, 3000));
        QTest::mouseClick(button, Qt::LeftButton);
    };
    const auto states = [&] {
        QString text;
        for (LayersComponent* row : panel->rows())
            text += QString(row->thumbnailButton()->isChecked() ? 'T' : '-')
                    + QString(row->maskButton()->isChecked() ? 'M' : '-') + ' ';
        return text.trimmed();
    };
    LayersComponent* other = nullptr;
    for (LayersComponent* row : panel->rows())
        if (row->modelIndex().row() != layers()->currentLayer())
            other = row;
    ASSERT_NE(other, nullptr);

    click(other->maskButton());
    EXPECT_EQ(layers()->currentLayer(), other->modelIndex().row());
    EXPECT_TRUE(brush->isChecked());
    EXPECT_TRUE(other->maskButton()->isChecked());
    EXPECT_FALSE(other->thumbnailButton()->isChecked());
    click(other->maskButton());
    EXPECT_TRUE(brush->isChecked()) << states().toStdString();
    EXPECT_TRUE(other->maskButton()->isChecked());

    click(other->thumbnailButton());
    EXPECT_FALSE(brush->isChecked());
    EXPECT_TRUE(other->thumbnailButton()->isChecked());
    EXPECT_FALSE(other->maskButton()->isChecked());
    click(other->thumbnailButton());
    EXPECT_FALSE(brush->isChecked());
    EXPECT_TRUE(other->thumbnailButton()->isChecked());
    // Only the current row shows a choice.
    int checkedRows = 0;
    for (LayersComponent* row : panel->rows())
        checkedRows += row->thumbnailButton()->isChecked() || row->maskButton()->isChecked();
    EXPECT_EQ(checkedRows, 1) << states().toStdString();
}

// The crop-and-transform row may always be deleted and offers nothing else;
// the only adjustment layer beside it cannot be deleted.
TEST_F(LayersPanelInTheWindow, TheCropRowsMenuOffersOnlyDeleteAndTheLastAdjustmentLayerStays)
{
    ASSERT_TRUE(turnWithCropRow());
    LayersComponent* crop = panel->rows().at(1);
    LayersComponent* adjustment = panel->rows().at(0);
    ASSERT_TRUE(crop->isCropAndTransform());
    ASSERT_FALSE(adjustment->isCropAndTransform());
    emit crop->layerMenu()->aboutToShow();
    QStringList shown;
    for (QAction* action : crop->layerMenu()->actions())
        if (action->isVisible())
            shown << action->text();
    EXPECT_EQ(shown, QStringList{QStringLiteral("Delete Layer")});
    EXPECT_TRUE(crop->deleteAction()->isEnabled());
    EXPECT_FALSE(crop->menuButton()->isVisibleTo(panel));
    emit adjustment->layerMenu()->aboutToShow();
    EXPECT_FALSE(adjustment->deleteAction()->isEnabled());
    EXPECT_EQ(adjustment->layerMenu()->actions().size(), 8);

    // Deleted while its tool is open, the crop layer closes the tool first.
    QAction* transform = window.cropAndTransformAction();
    ASSERT_NE(transform, nullptr);
    QTest::mouseClick(crop->body(), Qt::LeftButton, Qt::NoModifier, QPoint(crop->body()->width() - 40, 5));
    ASSERT_TRUE(QTest::qWaitFor([&] { return transform->isChecked(); }, 2000));
    QTest::qWait(600);
    crop->deleteAction()->trigger();
    EXPECT_FALSE(transform->isChecked());
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->rows().size() == 1; }, 2000));
    QTest::qWait(600);
}

// The window's title names the image and its current layer and follows a
// rename, a switch of layers and an audition; a switch of layers reaches
// the pixel picker, and showing or hiding the crop is told to the window.
TEST_F(LayersPanelInTheWindow, ARenamedLayerRetitlesTheWindowAndSoDoesAnotherLayerMadeCurrent)
{
    // Product, file, then the current layer's own name.
    rename(0, QStringLiteral("Warm Sand"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Lumivane X7 | sky.jpg | Warm Sand"));

    QTest::mouseClick(panel->addLayerButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->rows().size() == 2; }, 3000));
    rename(1, QStringLiteral("Shadow"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Lumivane X7 | sky.jpg | Shadow"));

    // Making the first layer current again names it.
    QTest::mouseClick(panel->rows().at(0)->nameLabel(), Qt::LeftButton);
    ASSERT_EQ(panel->layersModel()->currentLayer(), 0);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return window.windowTitle() == QStringLiteral("Lumivane X7 | sky.jpg | Warm Sand"); }, 2000))
        << window.windowTitle().toStdString();
}

TEST_F(LayersPanelInTheWindow, AnAuditionShowsInTheTitleAndGoesWithIt)
{
    rename(0, QStringLiteral("Dusk"));
    const QString plain = QStringLiteral("Lumivane X7 | sky.jpg | Dusk");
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

TEST_F(LayersPanelInTheWindow, ClickingAnotherLayerMakesThePixelPickerRenderItAfresh)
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

TEST_F(LayersPanelInTheWindow, ShowingOrHidingTheCropRowTellsTheWindowTheImagesSizeChanged)
{
    ASSERT_TRUE(turnWithCropRow());
    LayersComponent* crop = panel->rows().at(1);
    LayersComponent* adjustment = panel->rows().at(0);
    ASSERT_TRUE(crop->isCropAndTransform());
    QSignalSpy told(panel, &LayersPanel::cropRotateVisibilityChanged);

    QTest::mouseClick(adjustment->visibilityButton(), Qt::LeftButton);
    EXPECT_EQ(told.count(), 0);
    // The toggle is one step and leaves the current layer alone (a change
    // of the current layer would be a step of its own).
    layers()->setCurrentLayer(0);
    const int steps = undoer.undoCount();
    QSignalSpy currents(layers(), &LayersTableModel::currentLayerChanged);
    QTest::mouseClick(crop->visibilityButton(), Qt::LeftButton);
    EXPECT_EQ(told.count(), 1);
    EXPECT_EQ(currents.count(), 0);
    EXPECT_EQ(layers()->currentLayer(), 0);
    EXPECT_EQ(undoer.undoCount(), steps + 1);
    EXPECT_FALSE(panel->layersModel()->index(1, 0).data(LayersTableModel::VisibleRole).toBool());
    QTest::mouseClick(panel->rows().at(1)->visibilityButton(), Qt::LeftButton);
    EXPECT_EQ(told.count(), 2);
}

// A row clicks when the left button goes up inside it: a press that ends
// outside chooses nothing and takes no delete context; a double click
// renames, and on the crop row it swallows its click.
TEST_F(LayersPanelInTheWindow, ARowClicksOnlyWhenTheButtonGoesUpInsideIt)
{
    layers()->appendLayer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->rows().size() == 2; }, 3000));
    LayersComponent* other = nullptr;
    for (LayersComponent* row : panel->rows())
        if (row->modelIndex().row() != layers()->currentLayer())
            other = row;
    ASSERT_TRUE(other);
    QSignalSpy clicks(other, &LayersComponent::clicked);
    QSignalSpy grabs(other, &LayersComponent::grabDeleteContext);
    const int current = layers()->currentLayer();
    const QPoint inside(other->body()->width() - 40, 5);
    struct Case
    {
        QPoint release;
        bool clicks;
    };
    const QList<Case> cases = {
        { QPoint(inside.x(), other->height() + 20), false },
        { QPoint(-30, 5), false },
        { inside, true },
    };
    for (const Case& c : cases) {
        const int before = clicks.count();
        QTest::mousePress(other->body(), Qt::LeftButton, Qt::NoModifier, inside);
        EXPECT_EQ(grabs.count(), before);
        QTest::mouseRelease(other->body(), Qt::LeftButton, Qt::NoModifier, c.release);
        EXPECT_EQ(clicks.count(), before + (c.clicks ? 1 : 0)) << c.release.x() << "," << c.release.y();
        EXPECT_EQ(grabs.count(), clicks.count());
        EXPECT_EQ(layers()->currentLayer() == other->modelIndex().row(), c.clicks);
    }
    EXPECT_NE(current, layers()->currentLayer());
    QSignalSpy doubles(other, &LayersComponent::doubleClicked);
    QTest::mouseDClick(other->body(), Qt::LeftButton, Qt::NoModifier, inside);
    EXPECT_EQ(doubles.count(), 1);
    EXPECT_TRUE(other->isEditingName());
}

// The crop-and-transform row is not selected by a click: the click opens
// the crop and transform tool, whose action is the row's crop button (its
// icon, checked while the tool is open).
TEST_F(LayersPanelInTheWindow, AClickOnTheCropRowOpensTheCropTool)
{
    ASSERT_TRUE(turnWithCropRow());
    LayersComponent* crop = panel->rows().at(1);
    ASSERT_TRUE(crop->isCropAndTransform());
    QAction* tool = ShortcutManager::instance()->actionForWindow(QStringLiteral("cropTool"), &window);
    ASSERT_NE(tool, nullptr);
    QAction* transform = window.cropAndTransformAction();
    ASSERT_NE(transform, nullptr);
    QSignalSpy opened(transform, &QAction::triggered);
    const int current = layers()->currentLayer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return crop->cropButton()->isVisibleTo(crop); }, 2000));
    EXPECT_EQ(crop->cropButton()->defaultAction(), transform);
    EXPECT_TRUE(crop->cropButton()->isCheckable());
    EXPECT_FALSE(crop->cropButton()->icon().isNull());
    EXPECT_FALSE(crop->thumbnailButton()->isVisibleTo(crop));
    // The rows show once the panel draws again after the layers came.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->contentWidget()->updatesEnabled(); }, 5000));
    UiGrab::of(*panel, QStringLiteral("layers-panel-crop-row"));

    QTest::mouseClick(crop->body(), Qt::LeftButton, Qt::NoModifier, QPoint(crop->body()->width() - 40, 5));
    EXPECT_EQ(opened.count(), 1);
    EXPECT_EQ(layers()->currentLayer(), current);
    // While the crop and transform tool is open the row's toggle rests.
    EXPECT_TRUE(QTest::qWaitFor([&] { return transform->isChecked(); }, 2000));
    EXPECT_TRUE(crop->cropButton()->isChecked());
    EXPECT_FALSE(panel->rows().at(1)->visibilityButton()->isEnabled());
    // The tool settles open, then closes again with its own command.
    QTest::qWait(600);
    tool->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !transform->isChecked(); }, 2000));
    EXPECT_TRUE(panel->rows().at(1)->visibilityButton()->isEnabled());
    QTest::qWait(600);
}

namespace {

// Quitting with the crop tool open keeps the turn made in it.
class QuittingWithTheCropTool : public LayersPanelInTheWindow
{
protected:
    // Opens the tool with a click on the crop row and turns the image in it.
    void openAndTurn(double angle)
    {
        ASSERT_TRUE(turnWithCropRow());
        LayersComponent* crop = panel->rows().at(1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return crop->cropButton()->isVisibleTo(crop); }, 2000));
        QTest::mouseClick(crop->body(), Qt::LeftButton, Qt::NoModifier, QPoint(crop->body()->width() - 40, 5));
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.cropAndTransformAction()->isChecked(); }, 2000));
        QTest::qWait(600);
        window.transformControl()->parameters().setRotation(1, angle);
        window.transformControl()->applyToSelection();
    }
    // The image's stored turn.
    static std::shared_ptr<TransformParameters> kept(const SimpleMediaItemsModel& items)
    {
        auto turned = std::make_shared<TransformParameters>();
        const auto* item = static_cast<const ImageMediaItem*>(items.mediaItem(items.index(0, 0)).get());
        turned->fromJsonString(item->params().value(EditKey::Transform, 1).toString());
        return turned;
    }
};

} // namespace

// An event loop ended without a close tears the window down with the tool
// open: the turn is kept as a close keeps it, and the teardown ends cleanly.
TEST_F(QuittingWithTheCropTool, AWindowTornDownWithTheToolOpenKeepsTheTurn)
{
    ASSERT_NO_FATAL_FAILURE(openAndTurn(4));
    // Checked once the window's children, the tool among them, are gone.
    QObject::connect(&window, &QObject::destroyed, [&items = model] {
        EXPECT_FALSE(kept(items)->isPreviewOnly());
        EXPECT_NEAR(kept(items)->rotation(1), 4, 1e-9);
    });
}

// The rows work with the window's own editing tools, and the brush paints on
// these layers from the start, before its panel was ever opened.
TEST_F(LayersPanelInTheWindow, ThePanelHasTheWindowsToolsAndTheBrushItsLayersFromTheStart)
{
    InPreviewBrushControl* brush = window.brushControl();
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(brush->layersModel(), layers());
    EXPECT_EQ(panel->tools().brush, brush);
    EXPECT_EQ(panel->tools().brushCollapse, brush->collapseAction());
    EXPECT_EQ(panel->tools().transform, window.transformControl());
    EXPECT_NE(panel->tools().minder, nullptr);
}

// A preset applied from the preview (an audition's "Apply", a preset dropped
// on the image) goes onto a layer of its own; a preset auditioned from the
// browser's menu opens the preview first.
TEST_F(LayersPanelInTheWindow, APresetAppliedInThePreviewGetsANewLayerAndAnAuditionOpensThePreview)
{
    MainWidget* preview = window.previewArea();
    ASSERT_TRUE(preview && window.presetBrowser());
    ASSERT_EQ(layers()->rowCount(), 1);
    const int steps = undoer.undoCount();
    emit preview->presetApplied(QStringLiteral(">/Looks__Unknown.r1o"));
    EXPECT_EQ(layers()->rowCount(), 2);
    // The new layer is no step of its own: the preset's covers it.
    EXPECT_EQ(undoer.undoCount(), steps);

    ASSERT_NE(window.centralPage(), FilterWindow::PreviewPage);
    ASSERT_FALSE(preview->isAuditioning());
    emit window.presetBrowser()->scene()->startAudition(QString());
    EXPECT_EQ(window.centralPage(), FilterWindow::PreviewPage);
    EXPECT_TRUE(preview->isActive());
    EXPECT_TRUE(preview->isAuditioning());

    // The view that takes an auditioned preset blinks to show where it went.
    const QString preset = QStringLiteral(">/Looks__Unknown.r1o");
    emit window.presetBrowser()->scene()->startAudition(preset);
    MainView* shown = nullptr;
    for (MainView* view : preview->views())
        if (view->auditioningSettingId() == preset)
            shown = view;
    ASSERT_NE(shown, nullptr);
    QSet<int> states;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            states.insert(shown->highlightState());
            return states.contains(2) && states.contains(3);
        },
        30000));
    preview->endAuditioning();
}

// Alt-dragging a sharpening slider on an upper layer shows that layer's
// sharpening; the other displays leave the layer shown as it was.
TEST_F(LayersPanelInTheWindow, TheSharpeningDisplaysShowTheCurrentLayer)
{
    layers()->appendLayer();
    ASSERT_EQ(layers()->rowCount(), 2);
    layers()->setCurrentLayer(1);
    const struct
    {
        int display;
        int layerShown;
    } cases[] = { { fourCharCode("PVsb"), 0 }, { fourCharCode("PVsm"), 1 }, { fourCharCode("PVsr"), 1 },
                  { fourCharCode("PVsa"), 1 } };
    for (const auto& c : cases) {
        model.setDisplayParam(model.index(0, 0), 0, MediaItemsModel::LayerToShowRole);
        window.onPreviewParameterChanged(EditKey::DisplayMode, c.display);
        EXPECT_EQ(model.displayParamValue(MediaItemsModel::LayerToShowRole).toInt(), c.layerShown) << c.display;
    }
}

// A dragged row shows, on the drag ground, its thumbnails or the crop mark
// and its name cut to the 150 x 28 picture.
TEST_F(LayersPanelInTheWindow, ADraggedRowShowsItsNameCutToTheDragPicture)
{
    ASSERT_TRUE(turnWithCropRow());
    const QColor ground = StyleManager::instance()->color(QStringLiteral("COLOR12"));
    const QColor action = StyleManager::instance()->color(QStringLiteral("Action"));
    layers()->setData(layers()->index(0, 0), QString(80, QLatin1Char('W')), LayersTableModel::NameRole);
    const struct
    {
        int row;
        int textStart;
    } cases[] = {{0, 54}, {1, QPixmap(QStringLiteral(":/res/crop-normal.png")).width() + 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        QImage shown;
        dragRow(c.row, [&](QDrag* drag) { shown = drag->pixmap().toImage(); });
        ASSERT_EQ(shown.size(), QSize(150, 28));
        EXPECT_EQ(shown.pixelColor(0, 0), ground);
        // The name in "Action", left of the picture's 2 px edge.
        int named = 0;
        for (int x = 0; x < shown.width(); ++x)
            for (int y = 0; y < shown.height(); ++y) {
                const bool isAction = shown.pixelColor(x, y) == action;
                named += isAction && x >= c.textStart;
                EXPECT_FALSE(isAction && x > 147) << x << "," << y;
            }
        EXPECT_GT(named, 10);
        UiGrab::ofImage(shown, c.row ? "crop-row" : "long-name");
    }
}

// A change of the layer redraws only what it names: a new name leaves the
// thumbnails as they were composed; a change naming no roles redraws all.
// An undo while renaming shows the name it restores in the open editor,
// read from its start; the current row's name is drawn in the
// action colour.
TEST_F(LayersPanelInTheWindow, ANameChangedWhileRenamingShowsInTheEditor)
{
    layers()->appendLayer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->rows().size() == 2; }, 30000));
    LayersComponent* row = nullptr;
    LayersComponent* other = nullptr;
    for (LayersComponent* r : panel->rows())
        (r->modelIndex().row() == layers()->currentLayer() ? row : other) = r;
    ASSERT_TRUE(row && other);
    panel->setStyleSheet(StyleManager::instance()->styleSheet());
    const QColor action = StyleManager::instance()->color(QStringLiteral("Action"));
    const auto ink = [](LayersComponent* r) { return r->nameLabel()->palette().color(QPalette::WindowText); };
    EXPECT_TRUE(QTest::qWaitFor([&] { return ink(row) == action; }, 30000));
    EXPECT_NE(ink(other), action);
    EXPECT_TRUE(row->nameLabel()->property("IsCurrentLayer").toBool());
    EXPECT_FALSE(other->nameLabel()->property("IsCurrentLayer").toBool());

    const QString restored = names().at(row->modelIndex().row());
    rename(row->modelIndex().row(), QStringLiteral("Warm evening light"));
    ASSERT_EQ(names().at(row->modelIndex().row()), QStringLiteral("Warm evening light"));
    QTest::mouseDClick(row->nameLabel(), Qt::LeftButton);
    const QPointer<QLineEdit> editor = row->nameEditor();
    ASSERT_TRUE(editor);
    QTest::keyClicks(editor, QStringLiteral("Sky"));
    ASSERT_TRUE(undoer.undo());
    ASSERT_TRUE(editor && row->nameEditor() == editor) << "the row stays, its editor open";
    EXPECT_EQ(editor->text(), restored);
    EXPECT_EQ(editor->cursorPosition(), 0);
    EXPECT_EQ(row->nameLabel()->text(), restored);
    UiGrab::of(*panel, "renaming-restored");
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_EQ(names().at(row->modelIndex().row()), restored);
}

TEST_F(LayersPanelInTheWindow, AChangeOfTheLayerRedrawsOnlyWhatItNames)
{
    LayersComponent* row = panel->rows().at(0);
    const auto picture = [row] { return row->thumbnailButton()->icon().cacheKey(); };
    const qint64 composed = picture();
    layers()->setData(layers()->index(0, 0), QStringLiteral("Evening"), LayersTableModel::NameRole);
    ASSERT_TRUE(QTest::qWaitFor([&] { return row->nameLabel()->text() == QStringLiteral("Evening"); }, 30000));
    EXPECT_EQ(picture(), composed);
    emit layers()->dataChanged(layers()->index(0, 0), layers()->index(0, 0), {});
    EXPECT_NE(picture(), composed);
    // A new thumbnail size resizes the buttons; the pictures wait for the
    // thumbnails rendered at that size.
    const qint64 refreshed = picture();
    const QSize size = layers()->thumbnailSize() == QSize(60, 60) ? QSize(96, 96) : QSize(60, 60);
    layers()->setThumbnailSize(size);
    EXPECT_EQ(row->thumbnailButton()->iconSize(), size);
    EXPECT_EQ(picture(), refreshed);
}

// While the opacity slider is held the row is not rebuilt at each change
// of the layer: what changed shows once the slider is let go.
TEST_F(LayersPanelInTheWindow, ARowHeldAtItsOpacitySliderShowsChangesOnTheRelease)
{
    LayersComponent* row = panel->rows().at(0);
    const QString before = row->nameLabel()->text();
    QString whileHeld, afterRelease, buttonWhileHeld;
    auto hand = whenPopoverOpens(row, [&](OpacityPopover* popover) {
        CustomSlider* slider = popover->slider()->slider();
        ASSERT_TRUE(slider);
        const QPoint grip(slider->width() / 4, slider->height() / 2);
        QTest::mousePress(slider, Qt::LeftButton, {}, grip);
        layers()->setData(layers()->index(0, 0), QStringLiteral("Renamed"), LayersTableModel::NameRole);
        whileHeld = row->nameLabel()->text();
        buttonWhileHeld = row->opacityButton()->text();
        QTest::mouseRelease(slider, Qt::LeftButton, {}, grip);
        afterRelease = row->nameLabel()->text();
        popover->close();
    });
    QTest::mouseClick(row->opacityButton(), Qt::LeftButton);
    EXPECT_EQ(whileHeld, before);
    EXPECT_EQ(buttonWhileHeld, QStringLiteral("%1%").arg(opacity(0)));
    EXPECT_EQ(afterRelease, QStringLiteral("Renamed"));
}

namespace {

// Types a value into the row's opacity popover, as the user does, and
// closes it.
void typeOpacity(LayersComponent* row, const QString& value)
{
    auto hand = whenPopoverOpens(row, [value](OpacityPopover* popover) {
        auto* edit = popover->slider()->findChild<QLineEdit*>();
        ASSERT_TRUE(edit);
        edit->selectAll();
        QTest::keyClicks(edit, value);
        QTest::keyClick(edit, Qt::Key_Return);
        popover->close();
    });
    QTest::mouseClick(row->opacityButton(), Qt::LeftButton);
}

} // namespace

// The click that closes a popover over its button opens no new one; once
// the guard has lapsed a click opens it again.
TEST_F(LayersPanelInTheWindow, AClickRightAfterThePopoverClosedOpensNoOther)
{
    LayersComponent* row = panel->rows().at(0);
    int opened = 0;
    const auto closeAny = [&](OpacityPopover* popover) {
        ++opened;
        popover->close();
    };
    {
        auto hand = whenPopoverOpens(row, closeAny);
        QTest::mouseClick(row->opacityButton(), Qt::LeftButton);
    }
    ASSERT_EQ(opened, 1);
    // No event was handled since it closed: the guard still holds.
    {
        auto hand = whenPopoverOpens(row, closeAny);
        QTest::mouseClick(row->opacityButton(), Qt::LeftButton);
        // Past the turn in which a popover would open.
        QTest::qWait(20);
    }
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(row->opacityPopover(), nullptr);
    // The button's menu went again at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !row->opacityButton()->menu()->isVisible(); }, 30000));
    ASSERT_TRUE(QTest::qWaitFor([] { return !LayersComponent::popoverJustClosed(); }, 30000));
    {
        auto hand = whenPopoverOpens(row, closeAny);
        QTest::mouseClick(row->opacityButton(), Qt::LeftButton);
    }
    EXPECT_EQ(opened, 2);
}

// Typing the opacity the layer has writes nothing and makes no step;
// lowering it over a black-and-white blend base shows the window's tip.
TEST_F(LayersPanelInTheWindow, AnUnchangedOpacityMakesNoStepAndALowerOneOverAGreyBaseShowsTheTip)
{
    MediaParams grey = window.currentParameters();
    grey.setValue(EditKey::FilterMode, int(fourCharCode("e4bw")));
    grey.setValue(fourCharCode("BnBW"), true);
    grey.setValue(EditKey::LayerIntensity, 100);
    model.setData(model.index(0, 0), QVariant::fromValue(grey), MediaItemsModel::ReplaceParamsRole);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.currentParameters().value(fourCharCode("BnBW")).toBool(); },
                                30000));
    TipManager* tips = window.tipManager();
    ASSERT_TRUE(tips);
    const QString tip = QStringLiteral("BlendBaseBlackAndWhite");
    ASSERT_TRUE(tips->shouldShowTip(tip));
    LayersComponent* row = panel->rows().at(0);
    ASSERT_TRUE(QTest::qWaitFor([] { return !LayersComponent::popoverJustClosed(); }, 30000));
    const int steps = undoer.undoCount();

    typeOpacity(row, QStringLiteral("100"));
    EXPECT_EQ(undoer.undoCount(), steps);
    EXPECT_EQ(opacity(0), 100);
    EXPECT_FALSE(tips->isTipOpen(tip));

    ASSERT_TRUE(QTest::qWaitFor([] { return !LayersComponent::popoverJustClosed(); }, 30000));
    typeOpacity(panel->rows().at(0), QStringLiteral("50"));
    EXPECT_EQ(opacity(0), 50);
    EXPECT_EQ(undoer.undoCount(), steps + 1);
    EXPECT_TRUE(tips->isTipOpen(tip));
    UiGrab::of(window, "blend-tip");
    tips->hideTip(tip);
}
