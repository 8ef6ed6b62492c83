/*
 * Holds the brush settings in use, announces their changes by signals, and connects them with the
 * brush presets, the preset editor and the brush menu. Besides `current` it keeps the latest
 * settings for painting and for erasing, so switching mode brings back what that mode used last.
 * Preset actions, stepping and mode switches all end in setBrush, which updates `current` and then
 * the matching latest settings. Those are read from the settings on construction and written back
 * on destruction. The preset manager may be null; the preset features then do nothing.
 */
#include "BrushManager.h"

#include "BrushPresetManager.h"
#include "PresetEditor.h"
#include "SharedSettings.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QtMath>

namespace {

// A NaN on either side counts as different, so setting a NaN width is always taken as a change.
bool differs(double a, double b)
{
    return qIsNaN(a) || qIsNaN(b) || a != b;
}

} // namespace

BrushManager::BrushManager(PresetEditor* presetEditor, BrushPresetManager* presetManager, QObject* parent)
    : QObject(parent), presets(presetManager)
{
    setObjectName(QStringLiteral("BrushManager"));
    if (presets) {
        connect(presets->actionGroup(), &QActionGroup::triggered, this, &BrushManager::applyBrush);
        connect(presets, &PresetManager::saveExistingRequested, this, &BrushManager::saveExistingBrush);
    }
    if (presetEditor)
        connect(presetEditor, &PresetEditor::saveNewRequested, this, &BrushManager::saveNewPreset);
    brushMenu = new QMenu;
    brushMenu->setObjectName(QStringLiteral("brushMenu"));
    brushMenu->setToolTipsVisible(true);
    connect(brushMenu, &QMenu::aboutToShow, this, &BrushManager::menuAboutToShow);
    connect(brushMenu, &QMenu::aboutToHide, this, &BrushManager::menuAboutToHide);
    // The order matters: restore fills the latest settings, the selection is cleared because these
    // values need not match a preset, and `current` then starts from the latest brush, in painting
    // mode.
    restore();
    if (presets)
        presets->clearSelection();
    current.copySettingsFrom(latestBrushValues);
    current.setErase(false);
}

BrushManager::~BrushManager()
{
    persist();
    // The menu was created without a parent, so it is deleted here by hand.
    delete brushMenu;
}

// Being hidden rules out factory presets only; a user's hidden preset remains usable. Without a
// manager nothing is usable.
bool BrushManager::isUsable(const BrushPreset* preset) const
{
    return preset && presets && !(preset->isFactory() && presets->isPresetHidden(const_cast<BrushPreset*>(preset)));
}

// Takes the recent preset if it is usable, otherwise the first usable preset of the wanted mode.
// The recent one is not checked for its mode, so restore sets the mode itself afterwards. If
// nothing fits, `latest` keeps its values.
void BrushManager::fillLatest(BrushPreset& latest, bool erase, const QUuid& recentId)
{
    if (!presets)
        return;
    if (auto* recent = qobject_cast<BrushPreset*>(presets->findPreset(recentId)); isUsable(recent)) {
        latest.copySettingsFrom(*recent);
        return;
    }
    for (Preset* preset : presets->presets()) {
        auto* brush = qobject_cast<BrushPreset*>(preset);
        if (isUsable(brush) && brush->erase() == erase) {
            latest.copySettingsFrom(*brush);
            return;
        }
    }
}

// Stored settings win over presets: the recent ids are used to fill the latest settings only when
// no stored text exists for that mode. The ids are read first because fillLatest needs them.
void BrushManager::restore()
{
    SharedSettings settings;
    settings.beginGroup(objectName());
    recentBrush = QUuid(settings.value(QStringLiteral("recentBrush"), recentBrush.toString()).toString());
    recentEraser = QUuid(settings.value(QStringLiteral("recentEraser"), recentEraser.toString()).toString());
    if (settings.contains(QStringLiteral("latestBrush")))
        latestBrushValues.fromJsonText(settings.value(QStringLiteral("latestBrush")).toString());
    else
        fillLatest(latestBrushValues, false, recentBrush);
    if (settings.contains(QStringLiteral("latestEraser")))
        latestEraserValues.fromJsonText(settings.value(QStringLiteral("latestEraser")).toString());
    else
        fillLatest(latestEraserValues, true, recentEraser);
    // Whatever was stored or found, the latest eraser erases and the latest
    // brush paints: a mode switch must never silently keep the other mode.
    latestBrushValues.setErase(false);
    latestEraserValues.setErase(true);
}

void BrushManager::persist()
{
    SharedSettings settings;
    settings.beginGroup(objectName());
    settings.setValue(QStringLiteral("recentBrush"), recentBrush.toString());
    settings.setValue(QStringLiteral("recentEraser"), recentEraser.toString());
    settings.setValue(QStringLiteral("latestBrush"), latestBrushValues.toJsonText());
    settings.setValue(QStringLiteral("latestEraser"), latestEraserValues.toJsonText());
}

// Picks the slot by the current mode, so it has to run after `current` has been changed.
void BrushManager::rememberCurrent()
{
    BrushPreset& latest = current.erase() ? latestEraserValues : latestBrushValues;
    latest.copySettingsFrom(current);
}

// Emits a change signal only for values that differ, but brushSelected every time. Going from
// width 10 to 20 with all else equal emits widthChanged and then brushSelected. Listeners run
// before rememberCurrent, so the latest settings still hold the old values at that moment.
void BrushManager::setBrush(const BrushPreset& brush)
{
    (brush.erase() ? recentEraser : recentBrush) = brush.uuid();
    if (differs(brush.width(), current.width())) {
        current.setWidth(brush.width());
        emit widthChanged(current.width());
    }
    if (brush.feather() != current.feather()) {
        current.setFeather(brush.feather());
        emit featheringChanged(current.feather());
    }
    if (brush.flow() != current.flow()) {
        current.setFlow(brush.flow());
        emit pressureChanged(current.flow());
    }
    if (brush.erase() != current.erase()) {
        current.setErase(brush.erase());
        emit eraserChanged(current.erase());
    }
    emit brushSelected(current);
    rememberCurrent();
}

void BrushManager::applyBrush(QAction* action)
{
    if (BrushPreset* brush = BrushManager::presetOf(action))
        setBrush(*brush);
}

// Swaps to the other mode's latest settings. With a brush of width 50 and a latest eraser of 20,
// the first call gives 20 and the second returns to 50.
void BrushManager::toggleEraser()
{
    // A copy: setBrush writes into the latest slot it reads.
    BrushPreset other;
    other.copySettingsFrom(current.erase() ? latestBrushValues : latestEraserValues);
    setBrush(other);
}

void BrushManager::forceBrush()
{
    if (current.erase())
        toggleEraser();
}

void BrushManager::forceEraser()
{
    if (!current.erase())
        toggleEraser();
}

// Changes `current` and the latest settings of its mode, not the selected preset, which stays as
// it is until saveExistingBrush. The early return keeps a control that listens to widthChanged
// from looping back.
void BrushManager::setWidth(double width)
{
    if (!differs(width, current.width()))
        return;
    current.setWidth(width);
    emit widthChanged(width);
    rememberCurrent();
}

void BrushManager::setFeathering(int feathering)
{
    if (feathering == current.feather())
        return;
    current.setFeather(feathering);
    emit featheringChanged(feathering);
    rememberCurrent();
}

void BrushManager::setPressure(int pressure)
{
    if (pressure == current.flow())
        return;
    current.setFlow(pressure);
    emit pressureChanged(pressure);
    rememberCurrent();
}

// The scratch menu is filled just to learn the manager's order. Only top-level presets before the
// first separator count; those in submenus are passed over. Brushes come first, then erasers, each
// in menu order.
QList<BrushPreset*> BrushManager::cycleList() const
{
    QList<BrushPreset*> brushes;
    QList<BrushPreset*> erasers;
    if (!presets)
        return brushes;
    QMenu scratch;
    presets->addActionsTo(scratch);
    for (QAction* action : scratch.actions()) {
        if (action->isSeparator())
            break;
        if (action->menu())
            continue;
        if (BrushPreset* brush = BrushManager::presetOf(action))
            (brush->erase() ? erasers : brushes) << brush;
    }
    return brushes + erasers;
}

void BrushManager::stepBrush(int direction)
{
    const QList<BrushPreset*> cycle = cycleList();
    // Nothing to walk: nothing happens.
    if (cycle.isEmpty())
        return;
    const Preset* selected = presets ? presets->selectedPreset() : nullptr;
    // Stays -1 when nothing is selected or the selected preset is not in the cycle, for example
    // because it sits in a submenu.
    int index = -1;
    for (int i = 0; i < cycle.size(); ++i)
        if (selected && cycle[i]->uuid() == selected->uuid())
            index = i;
    // Wraps at both ends. With three presets, stepping forward from 2 gives 0 and back from 0
    // gives 2; from -1, forward starts at 0 and back at 2.
    int next;
    if (direction < 0)
        next = index > 0 ? index - 1 : cycle.size() - 1;
    else
        next = index >= 0 && index < cycle.size() - 1 ? index + 1 : 0;
    BrushPreset* chosen = cycle[next];
    // The preset's action checks it in the manager's group, whose trigger
    // applies it.
    if (chosen->action() && presets && chosen->action()->actionGroup() == presets->actionGroup())
        chosen->action()->trigger();
    else {
        // No trigger will reach applyBrush on this path, so selecting and applying are done one by
        // one.
        if (presets)
            presets->selectPreset(chosen->uuid());
        setBrush(*chosen);
    }
}

void BrushManager::previousBrush()
{
    stepBrush(-1);
}

void BrushManager::nextBrush()
{
    stepBrush(1);
}

void BrushManager::menuAboutToHide() {}

// Rebuilds the menu on each opening: brushes, then erasers, each under a disabled heading, then
// the manager's remaining actions. The old menus are held by QPointer, so one already deleted
// elsewhere reads as null and deleting it does nothing.
void BrushManager::menuAboutToShow()
{
    brushMenu->clear();
    // Each opening builds its own menus: the previous opening's go.
    for (const QPointer<QMenu>& built : qAsConst(builtMenus))
        delete built.data();
    builtMenus.clear();
    if (!presets)
        return;
    // The scratch menu's actions are the presets' own; they stay theirs.
    auto* scratch = new QMenu(brushMenu);
    builtMenus << scratch;
    presets->addActionsTo(*scratch);
    const QList<QAction*> actions = scratch->actions();
    for (bool erasers : { false, true }) {
        if (erasers)
            brushMenu->addSeparator();
        brushMenu->addAction(erasers ? tr("Erasers") : tr("Brushes"))->setEnabled(false);
        for (QMenu* copy : addPresetsOfKind(*brushMenu, actions, erasers))
            builtMenus << copy;
    }
    // The first separator divides presets from the other actions. It is replaced by one of the
    // menu's own; everything after it, later separators included, is added as it is.
    bool edits = false;
    for (QAction* action : actions) {
        if (!edits && action->isSeparator()) {
            edits = true;
            brushMenu->addSeparator();
            continue;
        }
        if (edits)
            brushMenu->addAction(action);
    }
}

// Overwrites the selected preset with the current settings and saves. Without a selected brush
// preset nothing happens.
void BrushManager::saveExistingBrush()
{
    auto* selected = presets ? qobject_cast<BrushPreset*>(presets->selectedPreset()) : nullptr;
    if (!selected)
        return;
    selected->copySettingsFrom(current);
    presets->save();
}

// Requests that name another manager are ignored. endUpdate runs even if no preset was made, so
// the pair stays balanced. The action is triggered only after that, when the preset already holds
// the current settings, and so the new preset becomes the one in use.
void BrushManager::saveNewPreset(const QString& identifier, const QString& name, const QString& category,
                                 const QString& description)
{
    if (!presets || identifier != presets->name())
        return;
    presets->beginUpdate();
    auto* made = qobject_cast<BrushPreset*>(presets->createPreset(true));
    if (made) {
        made->setPresetName(name);
        made->setPresetCategory(category);
        made->setPresetDescription(description);
        made->copySettingsFrom(current);
    }
    presets->endUpdate();
    if (made && made->action())
        made->action()->trigger();
}

// Null for an action whose data holds no brush preset, such as a heading or a command, so callers
// can pass in any action.
BrushPreset* BrushManager::presetOf(QAction* action)
{
    return action ? qobject_cast<BrushPreset*>(action->data().value<QObject*>()) : nullptr;
}

// Adds the presets of one mode up to the first separator. A submenu is copied with its matching
// actions only, so a category holding both kinds appears under both headings. Empty copies are
// deleted at once; the others are returned so that the next opening can delete them. Submenus are
// searched one level deep.
QList<QMenu*> BrushManager::addPresetsOfKind(QMenu& menu, const QList<QAction*>& actions, bool erasers)
{
    QList<QMenu*> copies;
    for (QAction* action : actions) {
        if (action->isSeparator())
            break;
        if (QMenu* sub = action->menu()) {
            auto* copy = new QMenu(sub->title(), &menu);
            for (QAction* inner : sub->actions())
                if (BrushPreset* brush = presetOf(inner); brush && brush->erase() == erasers)
                    copy->addAction(inner);
            if (copy->actions().isEmpty()) {
                delete copy;
            } else {
                menu.addMenu(copy);
                copies << copy;
            }
        } else if (BrushPreset* brush = presetOf(action); brush && brush->erase() == erasers)
            menu.addAction(action);
    }
    return copies;
}
