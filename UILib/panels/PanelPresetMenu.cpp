/*
 * Fills a gear button's menu from a preset manager and carries out what is chosen there on the
 * media model. setModels must come first: until then the menu opens empty and the apply and save
 * slots return early. Two sets of connections come and go: those to the model last while the panel
 * is expanded and clear the preset selection when the image changes, and those to the manager last
 * while the menu is open. Applying works on all selected images, whereas saving reads the current
 * one alone.
 */
#include "PanelPresetMenu.h"

#include "ControlPanel.h"
#include "LogToConsole.h"
#include "MediaItemsModel.h"
#include "MediaParams.h"
#include "PartialPreset.h"
#include "PresetManager.h"

#include <QActionGroup>
#include <QIcon>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

PanelPresetMenu::PanelPresetMenu(const QString& buttonName, const QString& menuName, QWidget* parent)
    : QObject(parent)
    , button_(new QToolButton(parent))
    , menu_(new QMenu(button_))
{
    button_->setObjectName(buttonName);
    button_->setFixedSize(22, 22);
    button_->setIconSize(QSize(20, 20));
    button_->setPopupMode(QToolButton::InstantPopup);
    button_->setAutoRaise(true);
    button_->setProperty("MenuIndicator", false);
    button_->setFocusPolicy(Qt::ClickFocus);
    QIcon icon;
    icon.addFile(QStringLiteral(":/res/gear_normal.png"), QSize(), QIcon::Normal, QIcon::Off);
    icon.addFile(QStringLiteral(":/res/gear_active.png"), QSize(), QIcon::Active, QIcon::Off);
    button_->setIcon(icon);
    menu_->setObjectName(menuName);
    menu_->setToolTipsVisible(true);
    connect(menu_, &QMenu::aboutToShow, this, &PanelPresetMenu::menuAboutToShow);
    connect(menu_, &QMenu::aboutToHide, this, &PanelPresetMenu::menuAboutToHide);
    button_->setMenu(menu_);
}

bool PanelPresetMenu::setModels(MediaItemsModel* model, QObject* presetEditor, PresetManager* manager)
{
    if (!model || !presetEditor || !manager || model_)
        return false;
    model_ = model;
    manager_ = manager;
    // A failed connection costs only the saving of new presets; the rest is still set up and the
    // result is still true.
    if (!connect(presetEditor, SIGNAL(saveNewRequested(QString, QString, QString, QString)), this,
                 SLOT(saveNewPreset(QString, QString, QString, QString))))
        LogToConsole(QStringLiteral("[Warning] - PanelPresetMenu: the preset editor cannot ask for new presets"));
    // The expansion is followed only if the parent is itself a ControlPanel. With another parent,
    // onExpandedChanged has to be called from outside, or the model is never connected.
    auto* panel = qobject_cast<ControlPanel*>(parent());
    if (panel) {
        connect(panel, &ControlPanel::expandedChanged, this, &PanelPresetMenu::onExpandedChanged);
        // A panel that is already open sends no expandedChanged for it, so the model is connected
        // at once.
        if (panel->isExpanded())
            connectModel();
    }
    return true;
}

bool PanelPresetMenu::hasCurrent() const
{
    return model_ && model_->selectionModel() && model_->selectionModel()->currentIndex().isValid();
}

void PanelPresetMenu::connectModel()
{
    // Connecting twice would run each handler twice for one change, and the flag prevents that.
    if (modelConnected_ || !model_)
        return;
    // Image changes went unheard while the panel was collapsed, so the check mark may belong to
    // another image.
    if (hasCurrent() && manager_)
        manager_->clearSelection();
    modelConnections_ << connect(model_, &QAbstractItemModel::modelReset, this, &PanelPresetMenu::onModelReset);
    if (QItemSelectionModel* selection = model_->selectionModel())
        modelConnections_ << connect(selection, &QItemSelectionModel::currentChanged, this,
                                     &PanelPresetMenu::onCurrentChanged);
    modelConnected_ = true;
}

void PanelPresetMenu::disconnectModel()
{
    if (!modelConnected_)
        return;
    // The stored handles remove just these connections and leave others between the same objects
    // alone.
    for (const QMetaObject::Connection& connection : modelConnections_)
        disconnect(connection);
    modelConnections_.clear();
    modelConnected_ = false;
}

void PanelPresetMenu::onExpandedChanged(bool expanded)
{
    if (expanded)
        connectModel();
    else
        disconnectModel();
}

void PanelPresetMenu::onCurrentChanged(const QModelIndex& current, const QModelIndex&)
{
    if (current.isValid() && manager_)
        manager_->clearSelection();
}

void PanelPresetMenu::onModelReset()
{
    // A selection model that is reset along with its model sends no currentChanged, so a reset
    // needs its own handler.
    if (hasCurrent() && manager_)
        manager_->clearSelection();
}

void PanelPresetMenu::menuAboutToShow()
{
    // The menu is rebuilt at each opening, so it shows the manager's present presets. clear()
    // deletes only actions the menu owns; those owned elsewhere are merely taken out.
    menu_->clear();
    if (!manager_)
        return;
    manager_->addActionsTo(*menu_);
    // Connected for the time the menu is open: at other times a trigger in the manager's action
    // group does not reach applyPreset from here.
    menuConnections_ << connect(manager_->actionGroup(), &QActionGroup::triggered, this,
                                &PanelPresetMenu::applyPreset);
    menuConnections_ << connect(manager_, &PresetManager::saveExistingRequested, this,
                                &PanelPresetMenu::saveExistingPreset);
}

void PanelPresetMenu::menuAboutToHide()
{
    // The triggered action arrives after the menu hid: the connections stay
    // one more turn of the event loop.
    QTimer::singleShot(0, this, [this] {
        for (const QMetaObject::Connection& connection : menuConnections_)
            disconnect(connection);
        menuConnections_.clear();
    });
}

void PanelPresetMenu::applyPreset(QAction* action)
{
    // An action whose data holds no Preset pointer gives null here, and a preset that is not a
    // PartialPreset fails the cast; both are ignored.
    auto* preset = action ? qobject_cast<PartialPreset*>(action->data().value<Preset*>()) : nullptr;
    if (!preset || !model_ || !model_->selectionModel())
        return;
    const QModelIndexList selected = model_->selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return;
    // Triggering has already checked the preset's action, so a refusal must take the mark back.
    // setChecked does not emit triggered, so this does not start another apply.
    if (applyCheck_ && !applyCheck_(preset)) {
        if (preset->action())
            preset->action()->setChecked(false);
        return;
    }
    // One undo step, named after the preset.
    model_->applyPartialPreset(selected, preset);
}

// Callers must have tested hasCurrent() first: the model and its selection model are used here
// without a check.
void PanelPresetMenu::captureCurrentInto(PartialPreset* preset) const
{
    const QModelIndex current = model_->selectionModel()->currentIndex();
    preset->captureValues(model_->data(current, MediaItemsModel::MediaParamsRole).value<MediaParams>());
}

void PanelPresetMenu::saveExistingPreset()
{
    auto* preset = manager_ ? qobject_cast<PartialPreset*>(manager_->selectedPreset()) : nullptr;
    if (!preset || !hasCurrent())
        return;
    // The capture sits between beginUpdate and endUpdate, and each path out after beginUpdate has
    // to reach endUpdate.
    manager_->beginUpdate();
    captureCurrentInto(preset);
    manager_->endUpdate();
}

void PanelPresetMenu::saveNewPreset(const QString& identifier, const QString& name, const QString& category,
                                    const QString& description)
{
    // An editor's request reaches every menu connected to it; the one whose manager bears the
    // identifier as its name answers.
    if (!manager_ || identifier != manager_->name() || !hasCurrent())
        return;
    manager_->beginUpdate();
    auto* preset = qobject_cast<PartialPreset*>(manager_->createPreset(true));
    if (!preset) {
        // The early return has to close the update too, or it would stay open.
        manager_->endUpdate();
        LogToConsole(QStringLiteral("[Warning] - PanelPresetMenu: %1 made no partial preset").arg(identifier));
        return;
    }
    preset->setPresetName(name);
    preset->setPresetCategory(category);
    preset->setPresetDescription(description);
    // Names and values are filled in before endUpdate, so the preset is complete when the update
    // closes.
    captureCurrentInto(preset);
    manager_->endUpdate();
    // trigger() acts like a user's click and emits triggered, which setChecked would not do.
    if (preset->action())
        preset->action()->trigger();
}
