#include "LUTPresetManager.h"

#include "LUTPreset.h"
#include "LUTResponder.h"
#include "PresetFileFolders.h"

#include <QAction>
#include <QActionGroup>
#include <QDir>

namespace {
const QString kFolder = QStringLiteral("LUTs");
} // namespace

LUTPresetManager::LUTPresetManager(QObject *parent)
    : PresetManager(QStringLiteral("LUTPreset"), 1, [] { return new LUTPreset; }, parent)
{
    connect(actionGroup(), &QActionGroup::triggered, this, &LUTPresetManager::applyPreset);
}

void LUTPresetManager::afterLoad()
{
    m_userLutFolder = PresetFileFolders::userFolderIn(userFolder(), kFolder);
    m_factoryLutFolder = PresetFileFolders::factoryFolderIn(factoryFolder(), kFolder);
}

void LUTPresetManager::migrateFrom(const QDir &previousFolder)
{
    PresetFileFolders::copyFilesKeepingBackups(previousFolder.absoluteFilePath(kFolder), m_userLutFolder);
}

bool LUTPresetManager::lutFileExists(const QString &fileName) const
{
    return PresetFileFolders::holds(m_factoryLutFolder, fileName) || PresetFileFolders::holds(m_userLutFolder, fileName);
}

void LUTPresetManager::saveNew(const QString &identifier, const QString &name, const QString &category,
                               const QString &description)
{
    if (identifier != this->name() || !m_responder)
        return;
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
    auto *preset = qobject_cast<LUTPreset *>(action ? action->data().value<Preset *>() : nullptr);
    if (preset && m_responder)
        m_responder->applyLutPreset(preset);
}
