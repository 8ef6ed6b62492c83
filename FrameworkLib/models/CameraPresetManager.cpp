/*
 * Stores the camera rules, picks the one that applies to an image, and resolves the partial
 * presets that rules point to. A rule names a partial preset by type and id; the type selects a
 * manager from the registry, which then looks up the id. The registry is empty until
 * registerPartialPresetManagers() is called, and lookups before that find nothing. Matching and
 * the search for duplicates both work on the list from sortedPresets().
 */
#include "CameraPresetManager.h"

#include "PartialPreset.h"

#include <QActionGroup>
#include <QMenu>
#include <QUuid>

// The factory hands this manager to each preset it makes; CameraPreset needs it to build display
// names.
CameraPresetManager::CameraPresetManager(QObject *parent)
    : PresetManager(QStringLiteral("CameraPreset"), 1, [this] { return new CameraPreset(this); }, parent)
{
    // A function-local static, so the type is registered once however many managers are made.
    static const int registered = qRegisterMetaType<CameraPreset::PartialPresetType>();
    Q_UNUSED(registered)
    for (int type = CameraPreset::ColorFilter; type <= CameraPreset::NoiseReduction; ++type)
        m_partialPresetTypes.append(CameraPreset::PartialPresetType(type));
}

// Only these four families get a manager; for the other types lookups give null and no submenu
// appears. The hash keeps plain pointers that this class never deletes, so the managers must
// outlive its use of them.
void CameraPresetManager::registerPartialPresetManagers(PresetManager *lens, PresetManager *defringe,
                                                       PresetManager *sharpening, PresetManager *noiseReduction)
{
    m_partialPresetManagers.insert(CameraPreset::LensCorrection, lens);
    m_partialPresetManagers.insert(CameraPreset::Defringe, defringe);
    m_partialPresetManagers.insert(CameraPreset::Sharpening, sharpening);
    m_partialPresetManagers.insert(CameraPreset::NoiseReduction, noiseReduction);
}

QString CameraPresetManager::partialPresetTypeName(int type)
{
    // Indexed by PartialPresetType, so the order must follow the enum: Sharpening is 12 and
    // names[12] is "Sharpening".
    static const char *const names[] = {
        QT_TR_NOOP("Color Filter"), QT_TR_NOOP("Detailed Adjustments"), QT_TR_NOOP("Color Sensitivity"),
        QT_TR_NOOP("Tone"),         QT_TR_NOOP("Split Toning"),         QT_TR_NOOP("Vignette"),
        QT_TR_NOOP("Focus"),        QT_TR_NOOP("Grain"),                QT_TR_NOOP("IR"),
        QT_TR_NOOP("Bokeh"),        QT_TR_NOOP("Lens Correction"),      QT_TR_NOOP("Defringe"),
        QT_TR_NOOP("Sharpening"),   QT_TR_NOOP("Noise Reduction")};
    // Guards the array index, since CameraPreset::setPartialPreset() accepts any number.
    if (type < CameraPreset::ColorFilter || type > CameraPreset::NoiseReduction)
        return QString();
    return tr(names[type]);
}

QString CameraPresetManager::partialPresetDisplayName(int type, const QString &id) const
{
    const PresetManager *manager = m_partialPresetManagers.value(type);
    const Preset *preset = manager ? manager->findPreset(QUuid(id)) : nullptr;
    if (!preset)
        return QString();
    QString text = partialPresetTypeName(type) + QStringLiteral(": ");
    // Without a category the text is just "Sharpening: Crisp".
    if (!preset->presetCategory().isEmpty())
        text += preset->presetCategory() + QStringLiteral(" > ");
    return text + preset->presetName();
}

PartialPreset *CameraPresetManager::partialPreset(int type, const QString &id) const
{
    const PresetManager *manager = m_partialPresetManagers.value(type);
    // Null as well when the preset found is of another class than PartialPreset.
    return manager ? qobject_cast<PartialPreset *>(manager->findPreset(QUuid(id))) : nullptr;
}

void CameraPresetManager::addPartialPresetMenus(QMenu *menu, QHash<int, QActionGroup *> &groups) const
{
    for (CameraPreset::PartialPresetType type : m_partialPresetTypes) {
        PresetManager *manager = m_partialPresetManagers.value(type);
        if (!manager)
            continue;
        QMenu *subMenu = menu->addMenu(partialPresetTypeName(type));
        auto *group = new QActionGroup(menu);
        // Lets code that holds only the group tell which family a chosen action belongs to.
        group->setProperty("partialPresetType", int(type));
        // The caller gets one group per submenu, keyed by type. An earlier group under the same
        // key is replaced in the hash, not deleted.
        groups.insert(type, group);
        manager->addActionsTo(*subMenu, group);
    }
}

QList<CameraPreset *> CameraPresetManager::sortedPresets() const
{
    QList<CameraPreset *> sorted;
    for (Preset *preset : presets()) {
        if (auto *camera = qobject_cast<CameraPreset *>(preset))
            sorted.append(camera);
    }
    std::stable_sort(sorted.begin(), sorted.end(), cameraPresetLessThan);
    return sorted;
}

// Sorts afresh on each call, so edits to the rules count from the next image on.
CameraPreset *CameraPresetManager::findMatchingPreset(const QString &camera, const QString &serial,
                                                      const QString &lens, int iso) const
{
    const QList<CameraPreset *> sorted = sortedPresets();
    // A hidden factory rule still applies: hiding only keeps it out of the
    // menus.
    for (CameraPreset *preset : sorted) {
        if (preset->matches(camera, serial, lens, iso))
            return preset;
    }
    return nullptr;
}

void CameraPresetManager::duplicatePresetNames(QSet<QString> &names) const
{
    names.clear();
    const QList<CameraPreset *> sorted = sortedPresets();
    for (int i = 0; i + 1 < sorted.size(); ++i) {
        // sameConditions() demands equal preset names, so one entry already stands for all repeats
        // of that name.
        if (names.contains(sorted.at(i)->presetName()))
            continue;
        // Looking at later rules is enough: the comparison works the same both ways, so an earlier
        // partner has already put the name in.
        for (int j = i + 1; j < sorted.size(); ++j) {
            if (sorted.at(i)->sameConditions(*sorted.at(j))) {
                names.insert(sorted.at(i)->presetName());
                break;
            }
        }
    }
}
