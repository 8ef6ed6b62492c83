/*
 * Links the preset store to whichever print dialog is attached, through two functions: one fills a
 * preset from the dialog, the other applies a preset to it. The chosen action carries its preset
 * as data. Saving goes through the capture function inside a beginUpdate() and endUpdate() pair.
 */
#include "PrintPresetManager.h"

#include "PrintPreset.h"

#include <QAction>
#include <QActionGroup>

PrintPresetManager::PrintPresetManager(QObject *parent)
    : PresetManager(QStringLiteral("PrintPreset"), 1, [] { return new PrintPreset; }, parent)
{
    connect(actionGroup(), &QActionGroup::triggered, this, &PrintPresetManager::applyPreset);
    connect(this, &PresetManager::saveExistingRequested, this, &PrintPresetManager::saveExisting);
}

void PrintPresetManager::setHandlers(Capture capture, Apply apply)
{
    // The first pair wins until clearHandlers(). Both functions must be callable, so m_attached
    // alone tells that either may be called.
    if (m_attached || !capture || !apply)
        return;
    m_capture = std::move(capture);
    m_apply = std::move(apply);
    m_attached = true;
}

void PrintPresetManager::clearHandlers()
{
    if (!m_attached)
        return;
    m_capture = nullptr;
    m_apply = nullptr;
    m_attached = false;
}

void PrintPresetManager::applyPreset(QAction *action)
{
    auto *preset = qobject_cast<PrintPreset *>(action ? action->data().value<Preset *>() : nullptr);
    if (preset && m_attached)
        m_apply(*preset);
}

void PrintPresetManager::saveExisting()
{
    auto *preset = qobject_cast<PrintPreset *>(selectedPreset());
    if (!preset || !m_attached)
        return;
    // The capture may change many settings, each emitting dataChanged; the bracket holds them
    // together as one update.
    beginUpdate();
    m_capture(*preset);
    endUpdate();
}

void PrintPresetManager::saveNew(const QString &identifier, const QString &name, const QString &category,
                                 const QString &description)
{
    // Requests naming another store are ignored. The parameter hides the method name(), hence
    // this->.
    if (identifier != this->name() || !m_attached)
        return;
    beginUpdate();
    // The cast relies on the factory given to the base class, which makes PrintPreset objects.
    auto *preset = static_cast<PrintPreset *>(createPreset(true));
    preset->setPresetName(name);
    preset->setPresetCategory(category);
    preset->setPresetDescription(description);
    m_capture(*preset);
    endUpdate();
    // Comes last so that whatever reacts to the action finds the preset named and filled.
    preset->action()->trigger();
}
