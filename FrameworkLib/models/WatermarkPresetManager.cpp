/*
 * Manages the watermark presets and the image files they use. Items travel between the edited
 * preset and the stored ones by copy: applyPreset loads them, saveExisting and saveNew store them.
 * Image files are imported, renamed and deleted in one folder, with the prompter answering the
 * questions; without a prompter these operations do nothing. Deleting is delayed: a name waits in
 * the pending set, hidden from the list of images, until the timer or the destructor removes the
 * file.
 */
#include "WatermarkPresetManager.h"

#include "ImageIO2.h"
#include "ProductFolders.h"
#include "WatermarkImagePrompter.h"
#include "WatermarkPreset.h"

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>

// The lambda reads m_imageFolder at each call, so a preset gets the folder in force at that time.
// It must not run within the base constructor, before that member exists.
WatermarkPresetManager::WatermarkPresetManager(QObject *parent)
    : PresetManager(QStringLiteral("WatermarkPreset"), 1, [this] { return new WatermarkPreset(m_imageFolder); }, parent),
      m_nameFilters{QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"), QStringLiteral("*.png"), QStringLiteral("*.tif"),
                    QStringLiteral("*.tiff")},
      m_deletionTimer(new QTimer(this))
{
    m_deletionTimer->setSingleShot(true);
    m_deletionTimer->setInterval(10000);
    updateImageFolder();
    connect(m_deletionTimer, &QTimer::timeout, this, &WatermarkPresetManager::deleteFiles);
    connect(actionGroup(), &QActionGroup::triggered, this, &WatermarkPresetManager::applyPreset);
    connect(this, &PresetManager::saveExistingRequested, this, &WatermarkPresetManager::saveExisting);
}

WatermarkPresetManager::~WatermarkPresetManager()
{
    // The pending names live only in memory, so files still waiting are removed now or they would
    // stay in the folder.
    if (m_deletionTimer->isActive()) {
        m_deletionTimer->stop();
        deleteFiles();
    }
}

void WatermarkPresetManager::setDeletionDelay(int milliseconds)
{
    m_deletionTimer->setInterval(milliseconds);
}

void WatermarkPresetManager::updateImageFolder()
{
    updateImageFolder(userProductFolder() + QStringLiteral("/WatermarkPreset"));
}

void WatermarkPresetManager::updateImageFolder(const QString &folder)
{
    m_imageFolder = folder;
    // Existing presets hold full image paths and must follow the folder; later ones get it at
    // creation.
    for (Preset *preset : presets()) {
        if (auto *watermark = qobject_cast<WatermarkPreset *>(preset))
            watermark->setImageFolder(folder);
    }
}

QStringList WatermarkPresetManager::imageFileNames() const
{
    QStringList names;
    const QFileInfoList files = QDir(m_imageFolder).entryInfoList(m_nameFilters, QDir::Files | QDir::Readable);
    for (const QFileInfo &file : files) {
        if (!m_pendingDeletions.contains(file.fileName()))
            names << file.fileName();
    }
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

// Makes sure nothing stands at the target, since QFile::copy does not overwrite. An existing file
// is removed only after the user agrees; with no prompter the answer counts as no.
bool WatermarkPresetManager::freeName(const QString &fileName)
{
    const QString target = QDir(m_imageFolder).filePath(fileName);
    if (!QFile::exists(target))
        return true;
    if (!m_prompter || !m_prompter->confirmOverwrite())
        return false;
    return QFile::remove(target);
}

void WatermarkPresetManager::scheduleDeletion(const QString &fileName)
{
    m_pendingDeletions.insert(fileName);
    // Starting a running timer again restarts it, so each new deletion puts off all the waiting
    // ones by the full delay.
    m_deletionTimer->start();
}

QString WatermarkPresetManager::importImage()
{
    if (!m_prompter)
        return QString();
    QSettings native;
    native.beginGroup(objectName());
    const QString start = native.value(QStringLiteral("ImportDirectory"),
                                       QStandardPaths::standardLocations(QStandardPaths::DesktopLocation).value(0))
                              .toString();
    const QString path = m_prompter->chooseImage(start, tr("Images (%1)").arg(m_nameFilters.join(QLatin1Char(' '))));
    if (path.isEmpty())
        return QString();
    const std::shared_ptr<ImageIO2> reader = ImageIO2::create(path);
    BFImageBufferPtr image;
    // The image is decoded only to find out whether it can be read. This comes before the start
    // folder is remembered and before any file is touched.
    if (!reader || !reader->read(image, ReadImageOptions()).Succeeded()) {
        m_prompter->warnUnsupported();
        return QString();
    }
    const QFileInfo source(path);
    native.setValue(QStringLiteral("ImportDirectory"), source.absoluteDir().canonicalPath());
    if (!QDir().mkpath(m_imageFolder))
        return QString();
    const QString name = source.fileName();
    if (!freeName(name) || !QFile::copy(path, QDir(m_imageFolder).filePath(name)))
        return QString();
    // The name may still be waiting for deletion from earlier; left in the set, the timer would
    // delete the new file.
    m_pendingDeletions.remove(name);
    return name;
}

QString WatermarkPresetManager::renameImage(const QString &fileName)
{
    if (!m_prompter)
        return QString();
    // Taking the file name part keeps the renamed image inside the image folder.
    const QString newName = QFileInfo(m_prompter->askNewName(fileName)).fileName();
    // A rename onto itself keeps the file as it is.
    if (newName.isEmpty() || newName == fileName)
        return QString();
    if (!freeName(newName))
        return QString();
    const QDir folder(m_imageFolder);
    // Copies now and leaves the old file to the delayed deletion, so a failed copy leaves the
    // original untouched.
    if (!QFile::copy(folder.filePath(fileName), folder.filePath(newName)))
        return QString();
    scheduleDeletion(fileName);
    m_pendingDeletions.remove(newName);
    return newName;
}

bool WatermarkPresetManager::deleteImage(const QString &fileName)
{
    if (!m_prompter || !m_prompter->confirmDeletion(fileName))
        return false;
    for (Preset *preset : presets()) {
        auto *watermark = qobject_cast<WatermarkPreset *>(preset);
        if (!watermark)
            continue;
        for (int i = 0; i < watermark->items().size(); ++i) {
            // References are cleared right away through setImage, which informs listeners; only
            // the file itself waits for the timer.
            if (watermark->items().at(i).type == WatermarkImage && watermark->imageFileName(i) == fileName)
                watermark->setImage(i, QString());
        }
    }
    scheduleDeletion(fileName);
    return true;
}

void WatermarkPresetManager::deleteFiles()
{
    const QDir folder(m_imageFolder);
    for (const QString &name : qAsConst(m_pendingDeletions))
        QFile::remove(folder.filePath(QFileInfo(name).fileName()));
    m_pendingDeletions.clear();
}

// Needs the presets to be loaded, as it copies just the images their items name. A file already in
// the image folder is kept, and one that cannot be copied is skipped without a message.
void WatermarkPresetManager::migrateFrom(const QDir &previousFolder)
{
    const QDir source(previousFolder.absoluteFilePath(QStringLiteral("WatermarkPreset")));
    QDir().mkpath(m_imageFolder);
    for (Preset *preset : presets()) {
        auto *watermark = qobject_cast<WatermarkPreset *>(preset);
        if (!watermark)
            continue;
        for (const WatermarkItemSettings &item : watermark->items()) {
            if (item.type != WatermarkImage || item.image.isEmpty())
                continue;
            // Only plain names reach the copy, and only into the image folder.
            const QString name = QFileInfo(item.image).fileName();
            const QString target = QDir(m_imageFolder).filePath(name);
            if (!QFile::exists(target))
                QFile::copy(source.filePath(name), target);
        }
    }
}

void WatermarkPresetManager::saveNew(const QString &identifier, const QString &name, const QString &category,
                                     const QString &description)
{
    // Requests that carry another manager's name are ignored. The parameter hides the method
    // name(), hence this->.
    if (identifier != this->name() || !m_editedPreset)
        return;
    beginUpdate();
    auto *preset = static_cast<WatermarkPreset *>(createPreset(true));
    preset->setPresetName(name);
    preset->setPresetCategory(category);
    preset->setPresetDescription(description);
    preset->setItems(m_editedPreset->items());
    endUpdate();
    // Comes after endUpdate, when the preset is complete, and acts as if the user had picked it.
    preset->action()->trigger();
}

void WatermarkPresetManager::applyPreset(QAction *action)
{
    // A null action, or one holding another kind of preset, gives null and leaves the edited
    // preset alone.
    auto *preset = qobject_cast<WatermarkPreset *>(action ? action->data().value<Preset *>() : nullptr);
    if (preset && m_editedPreset)
        m_editedPreset->setItems(preset->items());
}

// The reverse of applyPreset: the edited items overwrite those of the selected preset.
void WatermarkPresetManager::saveExisting()
{
    auto *preset = qobject_cast<WatermarkPreset *>(selectedPreset());
    if (!preset || !m_editedPreset)
        return;
    beginUpdate();
    preset->setItems(m_editedPreset->items());
    endUpdate();
}
