/*
 * Maintains a display order of export profiles beside the store's own order, and turns the part
 * uuids of a profile into export options. The order follows the add, remove and hide signals, is
 * replaced when the user store is read, and is then matched against the existing presets in
 * afterLoad. Copying a factory profile suspends those slots, and an import holds back additions
 * until the uuids are final. Parts resolve only through managers registered beforehand.
 */
#include "ExportPresetManager.h"

#include "DestinationPreset.h"
#include "FileNamingPreset.h"
#include "FileTypePreset.h"
#include "ImageSaveOptions.h"
#include "ImageSizingPreset.h"
#include "LogToConsole.h"
#include "MetadataExportPreset.h"

#include <QJsonArray>
#include <QSet>

namespace {

const QString kPresetOrder = QStringLiteral("presetOrder");

} // namespace

ExportPresetManager::ExportPresetManager(QObject *parent)
    : PresetManager(QStringLiteral("ExportPreset"), 1, [] { return new ExportPreset; }, parent)
{
    connect(this, &PresetManager::presetAdded, this, &ExportPresetManager::onPresetAdded);
    connect(this, &PresetManager::presetRemoved, this, &ExportPresetManager::onPresetRemoved);
    connect(this, &PresetManager::presetHiddenChanged, this, &ExportPresetManager::onPresetHiddenChanged);
}

void ExportPresetManager::setPartManager(ExportPresetType type, PresetManager *manager)
{
    // A second call for the same type replaces the earlier manager. Only the pointer is kept, so
    // the manager has to live as long as it is used here.
    m_partManagers.insert(type, manager);
}

bool ExportPresetManager::setComponentManager(int index, PresetManager *manager)
{
    // This numbering differs from the enum's: index 1 is the file type, whose enum value is 2, so
    // the index cannot simply be cast.
    static const ExportPresetType parts[] = { ExportPresetType::Destination, ExportPresetType::FileType,
                                              ExportPresetType::ImageSizing, ExportPresetType::MetadataExport };
    if (index >= 0 && index < 4) {
        setPartManager(parts[index], manager);
        return true;
    }
    if (index == 4) {
        m_watermarkManager = manager;
        return true;
    }
    LogToConsole(QStringLiteral("ExportPresetManager: no component %1; the manager is not kept").arg(index));
    return false;
}

void ExportPresetManager::setPresetOrder(const QList<QUuid> &order)
{
    // An equal order causes neither a signal nor a write of the store.
    if (order == m_presetOrder)
        return;
    m_presetOrder = order;
    emit presetOrderChanged(m_presetOrder);
    save();
}

bool ExportPresetManager::isHiddenFactoryPreset(Preset *preset) const
{
    return preset->isFactory() && isPresetHidden(preset);
}

void ExportPresetManager::onPresetAdded(int, Preset *preset)
{
    // During a copy, makeUserCopy puts the new uuid in place itself; prepending it here as well
    // would list the profile twice.
    if (m_copyingPreset || isHiddenFactoryPreset(preset))
        return;
    if (m_importing) {
        // The pointer is kept rather than the uuid, which may still change before the base import
        // returns.
        m_importedPresets.append(preset);
        return;
    }
    // A new profile comes first. While a store is read its uuid is not set
    // yet; afterLoad drops those entries.
    m_presetOrder.prepend(preset->uuid());
    emit presetOrderChanged(m_presetOrder);
}

void ExportPresetManager::onPresetRemoved(int, const QUuid &uuid)
{
    if (m_copyingPreset)
        return;
    // The signal is sent only if the uuid was listed.
    if (m_presetOrder.removeAll(uuid) > 0)
        emit presetOrderChanged(m_presetOrder);
}

void ExportPresetManager::onPresetHiddenChanged(int, Preset *preset, bool hidden)
{
    if (m_copyingPreset)
        return;
    if (hidden) {
        if (m_presetOrder.removeAll(preset->uuid()) > 0)
            emit presetOrderChanged(m_presetOrder);
        return;
    }
    // A profile shown again goes to the end; its former place is not remembered.
    m_presetOrder.append(preset->uuid());
    emit presetOrderChanged(m_presetOrder);
}

bool ExportPresetManager::importPresets(const QByteArray &storeBytes)
{
    // The flag has to surround the base call, because onPresetAdded collects the new presets while
    // it runs.
    m_importing = true;
    const bool imported = PresetManager::importPresets(storeBytes);
    m_importing = false;
    // Presets that were collected enter the order even when the base reports failure.
    if (m_importedPresets.isEmpty())
        return imported;
    // The base import has given each its final uuid by now; the last
    // imported profile ends first.
    for (Preset *preset : qAsConst(m_importedPresets))
        m_presetOrder.prepend(preset->uuid());
    // Emptied so that the next import does not prepend these profiles again.
    m_importedPresets.clear();
    // One signal covers the whole import: A, B and C added to an order of X, Y give C, B, A, X, Y.
    emit presetOrderChanged(m_presetOrder);
    return imported;
}

void ExportPresetManager::saveExtraFields(QJsonObject &store) const
{
    QJsonArray order;
    for (const QUuid &uuid : m_presetOrder)
        order.append(uuid.toString());
    store.insert(kPresetOrder, order);
}

void ExportPresetManager::loadExtraFields(const QJsonObject &store, bool factory)
{
    // An order found in the factory store must not replace the user's.
    if (factory)
        return;
    // The user store's order is the order; what was listed before it are the
    // entries of presets still being read (or, when the store is read again
    // after another manager saved it, the order that store replaced).
    m_presetOrder.clear();
    // A missing member gives an empty array, and afterLoad then builds the order from the presets
    // alone.
    const QJsonArray order = store.value(kPresetOrder).toArray();
    for (const QJsonValue &value : order)
        m_presetOrder.append(QUuid(value.toString()));
}

// Rebuilds the order from three groups: stored entries that still count, then unlisted visible
// factory profiles, then unlisted user profiles. With B, X, B, A stored, X gone, and a factory
// profile F and a user profile U not listed, the result is B, A, F, U. No signal is sent from
// here.
void ExportPresetManager::afterLoad()
{
    QList<QUuid> kept;
    QSet<QUuid> seen;
    for (const QUuid &uuid : qAsConst(m_presetOrder)) {
        Preset *preset = findPreset(uuid);
        // A repeated entry would show the profile twice.
        if (!preset || isHiddenFactoryPreset(preset) || seen.contains(uuid))
            continue;
        kept.append(uuid);
        seen.insert(uuid);
    }
    QList<QUuid> newFactory;
    QList<QUuid> newUser;
    for (Preset *preset : presets()) {
        if (seen.contains(preset->uuid()))
            continue;
        // Hiding counts only for factory profiles; an unlisted user profile is added even when
        // hidden.
        if (!preset->isFactory())
            newUser.append(preset->uuid());
        else if (!isPresetHidden(preset))
            newFactory.append(preset->uuid());
        seen.insert(preset->uuid());
    }
    m_presetOrder = kept + newFactory + newUser;
}

ExportPreset *ExportPresetManager::makeUserCopy(ExportPreset *source)
{
    beginUpdate();
    // Creating the copy and hiding the source can raise signals whose slots edit the order. The
    // flag makes them return, so it has to stay set until the source is hidden.
    m_copyingPreset = true;
    // The factory given to the base constructor makes only ExportPreset objects, which is what the
    // static cast relies on.
    auto *copy = static_cast<ExportPreset *>(createPreset(true));
    copy->setPresetName(source->presetName());
    copy->setPresetCategory(source->presetCategory());
    copy->setPresetDescription(source->presetDescription());
    for (ExportPresetType type : ExportPreset::types())
        copy->setPresetUuid(type, source->presetUuid(type));
    // The copy overwrites the source's entry, so A, S, B becomes A, copy, B. If the source is not
    // listed, the order stays as it was.
    const int at = m_presetOrder.indexOf(source->uuid());
    if (at >= 0)
        m_presetOrder[at] = copy->uuid();
    emit presetOrderChanged(m_presetOrder);
    setPresetHidden(source, true);
    m_copyingPreset = false;
    endUpdate();
    return copy;
}

ExportPreset *ExportPresetManager::exportPresetAt(int index) const
{
    // The index counts in the store's own list, not in the display order.
    if (index < 0 || index >= presets().size())
        return nullptr;
    return qobject_cast<ExportPreset *>(presets().at(index));
}

Preset *ExportPresetManager::resolvePart(const ExportPreset *profile, ExportPresetType type) const
{
    // Null has two causes: no manager registered for the type, or no preset found under the uuid.
    PresetManager *manager = m_partManagers.value(type);
    return manager ? manager->findPreset(profile->presetUuid(type)) : nullptr;
}

bool ExportPresetManager::isPresetValid(int index) const
{
    const ExportPreset *profile = exportPresetAt(index);
    if (!profile)
        return false;
    // A part without a registered manager also makes the profile invalid, so this holds only once
    // all five managers are set.
    for (ExportPresetType type : ExportPreset::types()) {
        if (!resolvePart(profile, type))
            return false;
    }
    return true;
}

void ExportPresetManager::fillExportFileSettings(int index, ImageSaveOptions &options) const
{
    const ExportPreset *profile = exportPresetAt(index);
    if (!profile)
        return;
    for (ExportPresetType type : ExportPreset::types()) {
        Preset *part = resolvePart(profile, type);
        // What earlier parts wrote stays in the options. If only the image sizing fails to
        // resolve, the other four parts are already copied; isPresetValid tells beforehand whether
        // all resolve.
        if (!part)
            return;
        switch (type) {
        case ExportPresetType::Destination:
            // A preset of another class leaves its options untouched, and the walk goes on to the
            // next part.
            if (auto *destination = qobject_cast<DestinationPreset *>(part))
                options.destination = destination->settings();
            break;
        case ExportPresetType::FileNaming:
            if (auto *naming = qobject_cast<FileNamingPreset *>(part))
                options.naming = naming->settings();
            break;
        case ExportPresetType::FileType:
            if (auto *file = qobject_cast<FileTypePreset *>(part)) {
                options.fileType = file->fileType();
                options.tiffCompression = file->tiffCompression();
                options.bytesPerChannel = file->tiffBytesPerChannel();
                options.jpegQuality = file->jpegCompressionLevel();
                options.colorSpace = file->colorspace();
                options.sharpenAmount = file->sharpenAmount();
                options.sharpenRadius = file->sharpenRadius();
            }
            break;
        case ExportPresetType::MetadataExport:
            if (auto *metadata = qobject_cast<MetadataExportPreset *>(part)) {
                options.metadataStripping = metadata->includeMetadata();
                options.stripGps = metadata->removeLocationInfo();
                options.keywordStrip = metadata->removeKeywords();
                options.keywordStripSets = metadata->removeKeywordSet().values();
                // Only the value held by the metadata part is copied; the watermark manager is not
                // consulted here.
                options.watermarkPreset = metadata->watermarkPreset();
            }
            break;
        case ExportPresetType::ImageSizing:
            if (auto *sizing = qobject_cast<ImageSizingPreset *>(part)) {
                options.enableResize = sizing->resize();
                options.resizeType = sizing->resizeType();
                options.resizeWidth = sizing->width();
                options.resizeHeight = sizing->height();
                options.resizeMatchOrientation = sizing->matchOrientation();
                options.resizeMegapixels = sizing->megapixels();
                options.resizePercentage = sizing->percentage();
                options.resolution = sizing->resolution();
                options.resolutionUnit = sizing->resolutionUnit();
            }
            break;
        }
    }
}
