/*
 * Saves the LUT in use as a new preset and hands a preset chosen from the menu to the responder.
 * The manager keeps no LUT settings: saveNew asks the responder for them, and without a responder
 * both slots do nothing.
 */
#include "LUTPresetManager.h"

#include "LUTPreset.h"
#include "LUTResponder.h"

#include <QAction>
#include <QActionGroup>

LUTPresetManager::LUTPresetManager(QObject *parent)
    : FileBackedPresetManager(QStringLiteral("LUTPreset"), [] { return new LUTPreset; },
                              QStringLiteral("LUTs"), parent)
{
    connect(actionGroup(), &QActionGroup::triggered, this, &LUTPresetManager::applyPreset);
}

void LUTPresetManager::saveNew(const QString &identifier, const QString &name, const QString &category,
                               const QString &description)
{
    if (identifier != this->name() || !m_responder)
        return;
    // The preset is filled between beginUpdate and endUpdate, and the responder hears of it only
    // afterwards, when all its values are set.
    beginUpdate();
    auto *preset = static_cast<LUTPreset *>(createPreset(true));
    preset->setPresetName(name);
    preset->setPresetCategory(category);
    preset->setPresetDescription(description);
    preset->setFilename(m_responder->currentLutFilename());
    preset->setColorSpace(m_responder->currentColorSpace());
    preset->setInterpolationMethod(m_responder->currentInterpolationMethod());
    preset->setDimensions(m_responder->currentDimensions());
    preset->setSize(m_responder->currentSize());
    endUpdate();
    m_responder->onPresetSaved(preset);
}

void LUTPresetManager::applyPreset(QAction *action)
{
    // A null action, or one whose data holds no LUTPreset, ends as a null pointer and is ignored.
    auto *preset = qobject_cast<LUTPreset *>(action ? action->data().value<Preset *>() : nullptr);
    if (preset && m_responder)
        m_responder->applyLutPreset(preset);
}
