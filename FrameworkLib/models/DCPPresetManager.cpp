/*
 * Turns the profile in use into a stored preset and sends a triggered preset to the responder.
 * Saving and applying both do nothing until setResponder has supplied one.
 */
#include "DCPPresetManager.h"

#include "DCPPreset.h"
#include "DCPResponder.h"

#include <QAction>
#include <QActionGroup>

DCPPresetManager::DCPPresetManager(QObject *parent)
    : FileBackedPresetManager(QStringLiteral("DCPPreset"), [] { return new DCPPreset; },
                              QStringLiteral("DCPs"), parent)
{
    connect(actionGroup(), &QActionGroup::triggered, this, &DCPPresetManager::applyPreset);
}

void DCPPresetManager::saveNew(const QString &identifier, const QString &name, const QString &category,
                               const QString &description)
{
    if (identifier != this->name() || !m_responder)
        return;
    // The new preset is filled completely before endUpdate and before the responder receives it.
    beginUpdate();
    auto *preset = static_cast<DCPPreset *>(createPreset(true));
    preset->setPresetName(name);
    preset->setPresetCategory(category);
    preset->setPresetDescription(description);
    preset->setFilename(m_responder->currentDcpFilename());
    preset->setCameraModel(m_responder->currentCameraModel());
    endUpdate();
    m_responder->onPresetSaved(preset);
}

void DCPPresetManager::applyPreset(QAction *action)
{
    // A null action, empty action data or a preset of another type all give null here and are
    // ignored.
    auto *preset = qobject_cast<DCPPreset *>(action ? action->data().value<Preset *>() : nullptr);
    if (preset && m_responder)
        m_responder->applyDcpPreset(preset);
}
