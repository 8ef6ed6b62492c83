#include "DCPPresetManager.h"

#include "DCPPreset.h"
#include "DCPResponder.h"
#include "PresetFileFolders.h"

#include <QAction>
#include <QActionGroup>
#include <QDir>

namespace {
const QString kFolder = QStringLiteral("DCPs");
} // namespace

DCPPresetManager::DCPPresetManager(QObject *parent)
    : PresetManager(QStringLiteral("DCPPreset"), 1, [] { return new DCPPreset; }, parent)
{
    connect(actionGroup(), &QActionGroup::triggered, this, &DCPPresetManager::applyPreset);
}

void DCPPresetManager::afterLoad()
{
    m_userDcpFolder = PresetFileFolders::userFolderIn(userFolder(), kFolder);
    m_factoryDcpFolder = PresetFileFolders::factoryFolderIn(factoryFolder(), kFolder);
}

void DCPPresetManager::migrateFrom(const QDir &previousFolder)
{
    PresetFileFolders::copyFilesKeepingBackups(previousFolder.absoluteFilePath(kFolder), m_userDcpFolder);
}

bool DCPPresetManager::dcpFileExists(const QString &fileName) const
{
    return PresetFileFolders::holds(m_factoryDcpFolder, fileName) || PresetFileFolders::holds(m_userDcpFolder, fileName);
}

void DCPPresetManager::saveNew(const QString &identifier, const QString &name, const QString &category,
                               const QString &description)
{
    if (identifier != this->name() || !m_responder)
        return;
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
    auto *preset = qobject_cast<DCPPreset *>(action ? action->data().value<Preset *>() : nullptr);
    if (preset && m_responder)
        m_responder->applyDcpPreset(preset);
}
