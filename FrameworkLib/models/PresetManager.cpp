/*
 * Keeps one family of presets in memory and in a JSON store, and its selection in the shared
 * settings. load() reads the factory store, then the user's, and restores the selection;
 * afterwards a preset's dataChanged leads to save(). While m_updating is set, save() only notes
 * the request, and the end of the batch writes once. Managers of the same store path find each
 * other through managersByStore(), so that a save by one makes the others reload. A text in
 * m_writeRefusal blocks saving, which protects a store that could not be read or fully understood.
 */
#include "PresetManager.h"

#include "Analytics.h"
#include "AppEnvironment.h"
#include "CheckedSaveFile.h"
#include "LogToConsole.h"
#include "MenuText.h"
#include "OwnFile.h"
#include "Preset.h"
#include "ProductFolders.h"
#include "SharedSettings.h"
#include "SubMenuHost.h"

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QMap>
#include <QMenu>
#include <QSettings>

namespace {
const QString kIdentifier = QStringLiteral("identifier");
const QString kSchemaVersion = QStringLiteral("schemaVersion");
const QString kPresets = QStringLiteral("presets");
const QString kHidden = QStringLiteral("hiddenFactoryPresets");
const QString kSelectedIndex = QStringLiteral("selectedIndex");
const QString kSelectedUuid = QStringLiteral("selectedUuid");
const QString kPreviousCategory = QStringLiteral("previousCategory");

// The loaded managers by user store path.
QHash<QString, QList<PresetManager *>> &managersByStore()
{
    // Built on first use, so it exists for the first manager whatever the order in which static
    // objects are set up.
    static QHash<QString, QList<PresetManager *>> managers;
    return managers;
}

} // namespace

PresetManager::PresetManager(const QString &name, int schemaVersion, PresetFactory factory,
                             QObject *parent)
    : QObject(parent), m_name(name), m_schemaVersion(schemaVersion), m_factory(std::move(factory)),
      m_actionGroup(new QActionGroup(this)), m_saveNewAction(new QAction(tr("Save as New Preset"), this)),
      m_saveExistingAction(new QAction(this)),
      m_editAction(new QAction(tr("Edit Name, Category, or Description"), this)),
      m_deleteAction(new QAction(this)), m_hideAction(new QAction(this)),
      m_manageAction(new QAction(tr("Manage Presets..."), this))
{
    setObjectName(QStringLiteral("%1-%2").arg(QStringLiteral("PresetManager"), name));
    // At most one preset's action is checked at a time; this is how the selection is held.
    m_actionGroup->setExclusive(true);
    // QActionGroup sends triggered for a user's click or activate(), not for setChecked(). Code
    // here that checks or unchecks an action directly is therefore followed by a call of
    // updateEditActions().
    connect(m_actionGroup, &QActionGroup::triggered, this, &PresetManager::updateEditActions);
    connect(m_saveNewAction, &QAction::triggered, this, &PresetManager::saveNewRequested);
    connect(m_saveExistingAction, &QAction::triggered, this, &PresetManager::saveExistingRequested);
    connect(m_editAction, &QAction::triggered, this, &PresetManager::editRequested);
    connect(m_deleteAction, &QAction::triggered, this, &PresetManager::deleteRequested);
    connect(m_hideAction, &QAction::triggered, this, &PresetManager::hideSelectedPreset);
    connect(m_manageAction, &QAction::triggered, this, &PresetManager::manageRequested);
    updateEditActions();
}

PresetManager::~PresetManager()
{
    // Leaves the registry first, so that another manager's save no longer reaches this one.
    unregisterStore();
    // A manager that was given no folders has no stored selection to keep up to date.
    if (!m_userFolder.isEmpty() || !m_factoryFolder.isEmpty())
        writeSelectionState();
}

Preset *PresetManager::createDefaultPreset()
{
    // The default preset gets no uuid here, so its selection is remembered by position unless a
    // subclass gives it one.
    return createPreset(false);
}

void PresetManager::upgradeSchema(int toVersion, QJsonObject &store)
{
    // The base has nothing to convert and only stamps the version; a family with a changed format
    // converts the store object one version at a time.
    store.insert(kSchemaVersion, toVersion);
}

// Hooks for families that keep more than presets. saveExtraFields() runs last in serialize(),
// loadExtraFields() after the presets of each store, afterLoad() after loading and after each
// reload, and migrateFrom() once an earlier version's store has been imported.
void PresetManager::saveExtraFields(QJsonObject &) const {}
void PresetManager::loadExtraFields(const QJsonObject &, bool) {}
void PresetManager::afterLoad() {}
void PresetManager::migrateFrom(const QDir &) {}

// Makes a preset, owned by this manager, and announces it while it is still empty. Readers of a
// store fill it in afterwards, so listeners learn its name and category from the change signals.
Preset *PresetManager::createPreset(bool withNewUuid)
{
    Q_ASSERT(m_factory);
    Preset *preset = m_factory();
    preset->setParent(this);
    // The uuid is set before the connections below are made, so setting it cannot reach save().
    if (withNewUuid) {
        preset->setUuid(QUuid::createUuid());
        if (Analytics::isStarted())
            Analytics::track(QStringLiteral("Workflow Presets"),
                             QStringLiteral("%1 Created").arg(m_name));
    }
    connect(preset, &Preset::dataChanged, this, &PresetManager::save);
    connect(preset, &Preset::presetNameChanged, this, &PresetManager::onPresetNameChanged);
    connect(preset, &Preset::presetCategoryChanged, this, &PresetManager::onPresetCategoryChanged);
    m_actionGroup->addAction(preset->action());
    m_presets.append(preset);
    emit presetAdded(m_presets.size() - 1, preset);
    return preset;
}

QString PresetManager::storeFileName() const
{
    return QStringLiteral("%1.presets").arg(m_name);
}

QString PresetManager::storeFilePath() const
{
    // An empty path means that there is no user store; save() then writes nothing.
    return m_userFolder.isEmpty() ? QString() : QDir(m_userFolder).filePath(storeFileName());
}

void PresetManager::reportLoadProblem(const QString &message)
{
    m_loadProblems.append(message);
    LogToConsole(message);
}

void PresetManager::load(bool withDefaultPreset, const QString &userFolder, const QString &factoryFolder)
{
    if (withDefaultPreset) {
        // Created before any store is read, so it stands ahead of the stores' presets. Naming it
        // writes nothing, because m_userFolder is still empty and save() returns at once.
        m_defaultPreset = createDefaultPreset();
        m_defaultPreset->setPresetName(tr("Defaults"));
        m_defaultPreset->setFactory(true);
    }
    if (userFolder.isEmpty() && factoryFolder.isEmpty())
        return;

    bool migrationDue = false;
    QByteArray userBytes;
    if (!userFolder.isEmpty() && QFileInfo(userFolder).isDir()) {
        // Earlier versions are searched only when the user folder exists but holds no store. A
        // file that is there, even an unreadable one, turns the search off again.
        migrationDue = true;
        QFile file(QDir(userFolder).filePath(storeFileName()));
        // A link or another user's file in the store's place is set aside:
        // the store is never read or written through one.
        OwnFile::setAsideIfForeign(file.fileName());
        if (file.exists()) {
            migrationDue = false;
            m_hadUserStore = true;
            if (OwnFile::open(file, QIODevice::ReadOnly)) {
                userBytes = file.readAll();
            } else {
                // Presets that cannot be read must not be written over.
                m_writeRefusal = tr("The preset store %1 cannot be read (%2); changes are not saved.")
                                     .arg(file.fileName(), file.errorString());
                reportLoadProblem(m_writeRefusal);
            }
        }
    }
    QByteArray factoryBytes;
    if (!factoryFolder.isEmpty()) {
        QFile file(QDir(factoryFolder).filePath(storeFileName()));
        if (file.exists() && file.open(QIODevice::ReadOnly))
            factoryBytes = file.readAll();
    }
    m_userFolder = userFolder;
    m_factoryFolder = factoryFolder;
    // Needs m_userFolder, since the registry key is the store's path.
    registerStore();

    // Tells deserialize() that the user bytes come from the store file, so that a damaged one is
    // moved aside and not merely reported.
    m_loading = true;
    deserialize(userBytes, factoryBytes);
    m_loading = false;
    afterLoad();
    // Comes after deserialize() has ended its batch, so the imported presets are added to a loaded
    // manager and can be saved.
    if (migrationDue)
        migrateFromPreviousVersions();
}

// Checks that the bytes are a store of this family and brings the object up to the current schema.
// `storedVersion` keeps the version found in the document, from which readStore() recognises a
// newer store.
bool PresetManager::parseStore(const QByteArray &bytes, QJsonObject &store, int &storedVersion,
                               QString *reason)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        *reason = tr("not JSON (%1 at offset %2)").arg(error.errorString()).arg(error.offset);
        return false;
    }
    if (!document.isObject()) {
        *reason = tr("not a JSON object");
        return false;
    }
    store = document.object();
    if (store.value(kIdentifier).toString() != m_name) {
        *reason = tr("a store of \"%1\", not of \"%2\"").arg(store.value(kIdentifier).toString(), m_name);
        return false;
    }
    // A store without a version counts as version 1.
    storedVersion = store.contains(kSchemaVersion) ? store.value(kSchemaVersion).toInt() : 1;
    // One step per version: a store of 1 with a current schema of 3 gets upgradeSchema(2), then
    // upgradeSchema(3). For an equal or newer store the loop does not run.
    for (int version = storedVersion; version < m_schemaVersion;)
        upgradeSchema(++version, store);
    return true;
}

bool PresetManager::readStore(const QByteArray &bytes, bool factory, QString *reason)
{
    QJsonObject store;
    int storedVersion = 1;
    if (!parseStore(bytes, store, storedVersion, reason))
        return false;
    if (!factory && storedVersion > m_schemaVersion) {
        // Writing it back would drop what this version does not know.
        m_writeRefusal = tr("The preset store %1 was written by a newer version; changes are not saved.")
                             .arg(storeFileName());
        reportLoadProblem(m_writeRefusal);
    }

    // Hidden entries name factory presets by name and category, and a name that matches none is
    // dropped. This works for the user store because deserialize() has read the factory store
    // before it.
    const QJsonArray hidden = store.value(kHidden).toArray();
    for (const QJsonValue &value : hidden) {
        const QJsonObject entry = value.toObject();
        const QString name = entry.value(QStringLiteral("name")).toString();
        const QString category = entry.value(QStringLiteral("category")).toString();
        for (Preset *preset : qAsConst(m_presets)) {
            if (preset->isFactory() && preset->presetName() == name && preset->presetCategory() == category)
                m_hiddenPresets.insert(preset);
        }
    }
    const QJsonArray presets = store.value(kPresets).toArray();
    for (const QJsonValue &value : presets) {
        Preset *preset = createPreset(false);
        // Set before fromJson() starts the change signals, because the flag decides the order of
        // presets with equal names in listeners that sort.
        preset->setFactory(factory);
        preset->fromJson(value.toObject());
    }
    loadExtraFields(store, factory);
    return true;
}

bool PresetManager::deserialize(const QByteArray &json, const QByteArray &factoryJson)
{
    // The setters called while reading would otherwise start a save of a half-read store.
    m_updating = true;
    bool ok = true;
    QString reason;
    // Factory presets have to exist before the user store is read, whose hidden list refers to
    // them. Empty bytes mean that there is no store, which is not an error.
    if (!factoryJson.isEmpty() && !readStore(factoryJson, true, &reason)) {
        ok = false;
        reportLoadProblem(tr("The factory preset store %1 is damaged and was not read: %2.")
                              .arg(storeFileName(), reason));
    }
    if (!json.isEmpty() && !readStore(json, false, &reason)) {
        ok = false;
        // Moved aside before anything can be saved over it.
        if (m_loading)
            setAsideDamagedStore(reason);
        else
            reportLoadProblem(tr("The preset store document is damaged and was not read: %1.").arg(reason));
    }

    restoreSelection();
    updateEditActions();

    // Requests noted while reading are dropped, as those values came from the store. What counts
    // from here on is a change the store lacks, such as the uuids given below to user presets
    // without one.
    m_saveRequested = false;
    for (Preset *preset : qAsConst(m_presets)) {
        if (!preset->isFactory() && preset->uuid().isNull())
            preset->setUuid(QUuid::createUuid());
    }
    m_updating = false;
    if (m_saveRequested)
        save();
    return ok;
}

void PresetManager::setAsideDamagedStore(const QString &reason)
{
    const QString path = storeFilePath();
    // Copies kept earlier are not replaced: the names tried are .damaged, .damaged-2, .damaged-3
    // and so on.
    QString aside = path + QStringLiteral(".damaged");
    for (int n = 2; QFile::exists(aside); ++n)
        aside = path + QStringLiteral(".damaged-%1").arg(n);
    if (QFile::rename(path, aside)) {
        reportLoadProblem(tr("The preset store %1 is damaged (%2); it was kept as %3.").arg(path, reason, aside));
        return;
    }
    // With the damaged file still in place, the next save would replace it, so saving is refused
    // instead.
    m_writeRefusal = tr("The preset store %1 is damaged (%2) and could not be kept aside; changes are not saved.")
                         .arg(path, reason);
    reportLoadProblem(m_writeRefusal);
}

void PresetManager::restoreSelection()
{
    SharedSettings settings;
    settings.beginGroup(settingsGroup());
    const bool stored = settings.contains(kSelectedIndex);
    const int index = settings.value(kSelectedIndex, -1).toInt();
    const QString storedUuid = settings.value(kSelectedUuid).toString();
    const QUuid uuid(storedUuid);
    m_previousCategory = settings.value(kPreviousCategory, m_previousCategory).toString();
    settings.endGroup();
    // What is stored needs no writing again: an unchanged selection leaves
    // the preferences file alone when the manager goes.
    if (stored)
        m_writtenSelection = QStringList{QString::number(index), storedUuid, m_previousCategory};

    // The uuid names the preset even after a factory store gained presets
    // before it; the index serves stores that recorded no uuid.
    Preset *selected = uuid.isNull() ? nullptr : findPreset(uuid);
    // The position counts only when no uuid was stored. A stored uuid that no preset has leaves
    // nothing selected, where the position might pick an unrelated preset.
    if (!selected && uuid.isNull() && index >= 0 && index < m_presets.size())
        selected = m_presets.at(index);
    // setChecked() does not send triggered; deserialize() updates the edit actions right after
    // this.
    if (selected)
        selected->action()->setChecked(true);
}

void PresetManager::writeSelectionState() const
{
    const int index = selectedIndex();
    const Preset *selected = index >= 0 ? m_presets.at(index) : nullptr;
    const QString uuid = selected && !selected->uuid().isNull() ? selected->uuid().toString() : QString();
    // Every save records the selection; the preferences file is only
    // rewritten when it changed.
    const QStringList state{QString::number(index), uuid, m_previousCategory};
    if (state == m_writtenSelection)
        return;
    m_writtenSelection = state;
    SharedSettings settings;
    settings.beginGroup(settingsGroup());
    settings.setValue(kSelectedIndex, index);
    // A uuid left over from an earlier selection would win over the index in restoreSelection(),
    // so the key is removed.
    if (uuid.isEmpty())
        settings.remove(kSelectedUuid);
    else
        settings.setValue(kSelectedUuid, uuid);
    settings.setValue(kPreviousCategory, m_previousCategory);
    settings.endGroup();
}

QByteArray PresetManager::serialize() const
{
    QJsonArray hidden;
    // Going through the list and not the set gives the entries a fixed order, so an unchanged
    // state gives the same document.
    for (Preset *preset : qAsConst(m_presets)) {
        if (!m_hiddenPresets.contains(preset))
            continue;
        QJsonObject entry;
        entry.insert(QStringLiteral("name"), preset->presetName());
        entry.insert(QStringLiteral("category"), preset->presetCategory());
        hidden.append(entry);
    }
    QJsonArray presets;
    for (Preset *preset : qAsConst(m_presets)) {
        // Factory presets belong to their own store; the user store records no more than which of
        // them are hidden.
        if (!preset->isFactory())
            presets.append(preset->toJson());
    }
    // Despite its name this method also writes the selection to the settings when that has
    // changed, so each save brings it up to date.
    writeSelectionState();

    QJsonObject store;
    store.insert(kIdentifier, m_name);
    store.insert(kSchemaVersion, m_schemaVersion);
    store.insert(kPresets, presets);
    store.insert(kHidden, hidden);
    saveExtraFields(store);
    return QJsonDocument(store).toJson(m_jsonFormat);
}

// Writes the user store. True can also mean that the save was put off: during a batch the request
// is noted and endUpdate() or deserialize() carries it out.
bool PresetManager::save()
{
    if (m_userFolder.isEmpty())
        return false;
    if (m_updating) {
        m_saveRequested = true;
        return true;
    }
    m_saveRequested = false;
    if (!m_writeRefusal.isEmpty()) {
        emit saveFailed(m_writeRefusal);
        return false;
    }
    CheckedSaveFile file(storeFilePath());
    const QByteArray document = serialize();
    // A short write counts as a failure, just as a failed open or commit does.
    if (!file.open(QIODevice::WriteOnly) || file.write(document) != document.size() || !file.commit()) {
        const QString message = tr("The presets could not be saved to %1: %2.").arg(file.fileName(), file.errorString());
        LogToConsole(message);
        emit saveFailed(message);
        return false;
    }
    // The others read the file again, so this has to follow the commit. The list is a copy, which
    // stays unchanged should a manager register or leave meanwhile.
    const QList<PresetManager *> siblings = managersByStore().value(m_registeredStore);
    for (PresetManager *other : siblings) {
        if (other != this)
            other->reloadUserStore();
    }
    emit saved();
    return true;
}

void PresetManager::registerStore()
{
    unregisterStore();
    if (m_userFolder.isEmpty())
        return;
    // The absolute path makes managers share one key even when one of them was given a relative
    // folder.
    m_registeredStore = QFileInfo(storeFilePath()).absoluteFilePath();
    managersByStore()[m_registeredStore].append(this);
}

void PresetManager::unregisterStore()
{
    if (m_registeredStore.isEmpty())
        return;
    auto it = managersByStore().find(m_registeredStore);
    if (it != managersByStore().end()) {
        it->removeAll(this);
        // Paths without managers are dropped, so the registry holds just the stores in use.
        if (it->isEmpty())
            managersByStore().erase(it);
    }
    m_registeredStore.clear();
}

// Replaces the user presets with those another manager has just written to the same store. Factory
// presets and the default preset stay, so pointers to them remain valid, while pointers to user
// presets do not.
void PresetManager::reloadUserStore()
{
    const QString path = storeFilePath();
    QFile file(path);
    if (!OwnFile::openOrSetAside(file, QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    const Preset *selected = selectedPreset();
    // Remembered by uuid, because the selected object itself may be removed below and come back as
    // a new one.
    const QUuid selectedUuid = selected ? selected->uuid() : QUuid();

    // The reload may fall into a batch of this manager, so both flags are put back at the end.
    // Save requests raised by the reading are thereby dropped; otherwise two managers could answer
    // each other's saves without end.
    const bool wasUpdating = m_updating;
    const bool saveWasRequested = m_saveRequested;
    m_updating = true;
    // Going backwards keeps the positions still to be visited valid while entries are taken out.
    for (int i = m_presets.size() - 1; i >= 0; --i) {
        if (m_presets.at(i)->isFactory())
            continue;
        Preset *preset = takePresetAt(i);
        preset->setParent(nullptr);
        preset->deleteLater();
    }
    // The set is filled again by readStore() from the names in the store.
    m_hiddenPresets.clear();
    QString reason;
    if (!readStore(bytes, false, &reason))
        reportLoadProblem(tr("The preset store %1 could not be read again: %2.").arg(path, reason));
    afterLoad();
    if (Preset *again = selectedUuid.isNull() ? nullptr : findPreset(selectedUuid))
        again->action()->setChecked(true);
    updateEditActions();
    m_saveRequested = saveWasRequested;
    m_updating = wasUpdating;
}

void PresetManager::beginUpdate()
{
    // A flag and not a counter: batches do not nest, and the first endUpdate() ends them.
    m_updating = true;
}

void PresetManager::endUpdate()
{
    m_updating = false;
    if (m_saveRequested)
        save();
}

void PresetManager::setJsonFormat(QJsonDocument::JsonFormat format)
{
    if (format == m_jsonFormat)
        return;
    m_jsonFormat = format;
    // The store is rewritten at once in the new format, or at the end of a running batch.
    save();
}

// Adds the presets of a store document to the present ones as user presets. Its hidden list and
// extra fields are not taken over, and a document that cannot be parsed changes nothing.
bool PresetManager::importPresets(const QByteArray &storeBytes)
{
    QJsonObject store;
    int storedVersion = 1;
    QString reason;
    if (!parseStore(storeBytes, store, storedVersion, &reason))
        return false;
    beginUpdate();
    // Uuids already in use. If a document holds two presets with the same new uuid, the first
    // keeps it and the second gets another.
    QSet<QUuid> taken;
    for (Preset *preset : qAsConst(m_presets))
        taken.insert(preset->uuid());
    const QJsonArray presets = store.value(kPresets).toArray();
    for (const QJsonValue &value : presets) {
        Preset *preset = createPreset(false);
        preset->fromJson(value.toObject());
        // Uuids repeated inside the document are made unique too, so that
        // references by uuid stay unambiguous.
        if (preset->uuid().isNull() || taken.contains(preset->uuid()))
            preset->setUuid(QUuid::createUuid());
        taken.insert(preset->uuid());
    }
    endUpdate();
    return true;
}

// Produces a document that importPresets() accepts. Unlike serialize() it includes factory presets
// when they are in the list, and it leaves out the hidden list, the extra fields and the
// selection.
QByteArray PresetManager::exportPresets(const QList<Preset *> &presets) const
{
    QJsonArray array;
    for (Preset *preset : presets) {
        if (preset)
            array.append(preset->toJson());
    }
    QJsonObject store;
    store.insert(kIdentifier, m_name);
    store.insert(kSchemaVersion, m_schemaVersion);
    store.insert(kPresets, array);
    return QJsonDocument(store).toJson(m_jsonFormat);
}

void PresetManager::migrateFromPreviousVersions()
{
    const QString base = AppEnvironment::instance().userApplicationSupportPath();
    // Tries the newest earlier version first: with major version 4 the order is 3, 2, 1. The
    // search ends at the first store file found, even when that cannot be opened or imported.
    for (int version = productMajorVersion() - 1; version >= 1; --version) {
        QSettings settings(SharedSettings::organizationNameForVersion(version),
                           settingsApplicationNameForVersion(version));
        // Each version kept its own settings, in which the user may have chosen another folder;
        // the usual support folder is the fallback.
        const QString folder = settings.value(QLatin1String(SettingsKey::UserFolder), base).toString()
                               + QLatin1Char('/') + companyFolderNameForVersion(version) + QLatin1Char('/')
                               + productNameForVersion(version);
        QFile file(QDir(folder).filePath(storeFileName()));
        if (!file.exists())
            continue;
        // An earlier version's own file: read only as the user's own regular
        // file, never through a link.
        QString why;
        if (!OwnFile::open(file, QIODevice::ReadOnly, &why)) {
            LogToConsole(OwnFile::refusal(file.fileName(), why));
            break;
        }
        if (importPresets(file.readAll()))
            migrateFrom(QDir(folder));
        break;
    }
    // Saving a store without user presets still creates the file, so that the next load() finds it
    // and does not search the earlier versions again.
    const bool anyUserPreset = std::any_of(m_presets.cbegin(), m_presets.cend(),
                                           [](const Preset *preset) { return !preset->isFactory(); });
    if (!anyUserPreset)
        save();
}

void PresetManager::setPresetHidden(Preset *preset, bool hidden)
{
    // User presets are deleted and not hidden, so m_hiddenPresets holds factory presets alone. An
    // unchanged state returns here, without a save or a signal.
    if (!preset || !preset->isFactory() || m_hiddenPresets.contains(preset) == hidden)
        return;
    if (hidden)
        m_hiddenPresets.insert(preset);
    else
        m_hiddenPresets.remove(preset);
    updateEditActions();
    save();
    emit presetHiddenChanged(m_presets.indexOf(preset), preset, hidden);
}

void PresetManager::hidePreset(int presetIndex)
{
    if (presetIndex >= 0 && presetIndex < m_presets.size())
        setPresetHidden(m_presets.at(presetIndex), true);
}

void PresetManager::hidePreset(Preset *preset)
{
    setPresetHidden(preset, true);
}

void PresetManager::hideSelectedPreset()
{
    // Without a selection the index is -1, which hidePreset() ignores; deleteSelectedPreset()
    // relies on the same check in deletePreset().
    hidePreset(selectedIndex());
}

void PresetManager::deletePreset(int presetIndex)
{
    if (presetIndex < 0 || presetIndex >= m_presets.size() || m_presets.at(presetIndex)->isFactory())
        return;
    // Taken out of the list before saving, so that the store is written without it.
    Preset *preset = takePresetAt(presetIndex);
    updateEditActions();
    save();
    // Deleting may be asked for from inside one of the preset's own signals.
    preset->setParent(nullptr);
    preset->deleteLater();
}

// Removes the preset from the list, the action group and the connections, and hands it to the
// caller, who has to delete it. The position must be valid.
Preset *PresetManager::takePresetAt(int presetIndex)
{
    // Gone from the list before presetRemoved is sent: listeners such as PresetItemModel recognise
    // the removed preset by its missing position.
    Preset *preset = m_presets.takeAt(presetIndex);
    m_actionGroup->removeAction(preset->action());
    disconnect(preset, nullptr, this, nullptr);
    emit presetRemoved(presetIndex, preset->uuid());
    return preset;
}

void PresetManager::deletePreset(Preset *preset)
{
    // A pointer that is not in the list gives -1 and is ignored.
    const int index = m_presets.indexOf(preset);
    if (index >= 0)
        deletePreset(index);
}

void PresetManager::deleteSelectedPreset()
{
    deletePreset(selectedIndex());
}

void PresetManager::hideOrDeletePreset(int presetIndex)
{
    if (presetIndex < 0 || presetIndex >= m_presets.size())
        return;
    if (m_presets.at(presetIndex)->isFactory())
        hidePreset(presetIndex);
    else
        deletePreset(presetIndex);
}

void PresetManager::hideOrDeletePreset(Preset *preset)
{
    hideOrDeletePreset(m_presets.indexOf(preset));
}

void PresetManager::swapPresets(int i, int j)
{
    if (i < 0 || j < 0 || i >= m_presets.size() || j >= m_presets.size())
        return;
    // Does not save by itself; the new order reaches the store with the next save.
    m_presets.swapItemsAt(i, j);
    emit presetsSwapped(i, j);
}

// Looks at the checked action alone, so a hidden preset that is still checked has an index here
// while selectedPreset() gives null.
int PresetManager::selectedIndex() const
{
    for (int i = 0; i < m_presets.size(); ++i) {
        if (m_presets.at(i)->action()->isChecked())
            return i;
    }
    return -1;
}

Preset *PresetManager::selectedPreset() const
{
    // The group keeps naming an action it was made to uncheck (clearSelection),
    // so ask the action itself.
    const QAction *checked = m_actionGroup->checkedAction();
    // The action carries its preset as data, which avoids a search through the list.
    Preset *preset = checked && checked->isChecked() ? checked->data().value<Preset *>() : nullptr;
    return preset && !m_hiddenPresets.contains(preset) ? preset : nullptr;
}

// Selects by uuid; a null uuid clears the selection, and an unknown one leaves it as it is.
void PresetManager::selectPreset(const QUuid &uuid)
{
    if (uuid.isNull()) {
        clearSelection();
        return;
    }
    const Preset *selected = selectedPreset();
    if (selected && selected->uuid() == uuid)
        return;
    // Activating the action, unlike setChecked(), sends triggered as a click in the menu would, so
    // the edit actions and other listeners follow.
    if (Preset *preset = findPreset(uuid))
        preset->action()->activate(QAction::Trigger);
}

void PresetManager::clearSelection()
{
    QAction *checked = m_actionGroup->checkedAction();
    if (checked && checked->isChecked()) {
        // An exclusive group refuses to uncheck its checked action.
        m_actionGroup->setExclusive(false);
        checked->setChecked(false);
        m_actionGroup->setExclusive(true);
    }
    // Unchecking sends no triggered signal, so the edit actions are updated by hand.
    updateEditActions();
}

// A null uuid would match the first preset that has none, so the callers here test for null
// beforehand.
Preset *PresetManager::findPreset(const QUuid &uuid) const
{
    for (Preset *preset : m_presets) {
        if (preset->uuid() == uuid)
            return preset;
    }
    return nullptr;
}

QList<Preset *> PresetManager::presetsInCategory(const QString &category) const
{
    QList<Preset *> result;
    for (Preset *preset : m_presets) {
        if (preset->presetCategory() == category)
            result.append(preset);
    }
    return result;
}

QStringList PresetManager::categories(bool excludeHidden) const
{
    QStringList result;
    for (Preset *preset : m_presets) {
        if (excludeHidden && m_hiddenPresets.contains(preset))
            continue;
        // Names that differ in case stay separate entries, although the sort below ignores case.
        // Presets without a category contribute an empty name.
        if (!result.contains(preset->presetCategory()))
            result.append(preset->presetCategory());
    }
    std::sort(result.begin(), result.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return result;
}

void PresetManager::onPresetNameChanged(const QString &, const QString &oldPresetName)
{
    if (auto *preset = qobject_cast<Preset *>(sender())) {
        // The entries for saving, deleting and hiding quote the selected preset's name.
        updateEditActions();
        emit presetNameChanged(preset, oldPresetName);
    }
}

void PresetManager::onPresetCategoryChanged(const QString &, const QString &oldPresetCategory)
{
    if (auto *preset = qobject_cast<Preset *>(sender()))
        emit presetCategoryChanged(preset, oldPresetCategory);
}

void PresetManager::updateEditActions()
{
    const Preset *preset = selectedPreset();
    const bool user = preset && !preset->isFactory();
    // The default preset is marked as factory, yet it cannot be hidden.
    const bool hideable = preset && preset->isFactory() && preset != m_defaultPreset;
    const QString name = preset ? preset->presetName() : QString();
    m_saveExistingAction->setVisible(user);
    m_saveExistingAction->setText(user ? tr("Save Changes to '%1'").arg(MenuText::literal(name)) : QString());
    m_editAction->setVisible(user);
    m_deleteAction->setVisible(user);
    m_deleteAction->setText(user ? tr("Delete '%1'").arg(MenuText::literal(name)) : QString());
    m_hideAction->setVisible(hideable);
    m_hideAction->setText(hideable ? tr("Hide '%1'").arg(MenuText::literal(name)) : QString());
}

// Without a group the menu shows the preset's own action, and choosing it changes this manager's
// selection. With a group it gets a separate action owned by the menu, which carries the uuid and
// leaves the selection alone.
void PresetManager::addPresetTo(QMenu &menu, Preset *preset, QActionGroup *group) const
{
    if (!group) {
        menu.addAction(preset->action());
        return;
    }
    // The preset's own entry holds its name as a menu shows it.
    auto *action = new QAction(preset->action()->text(), &menu);
    action->setData(QVariant::fromValue(preset->uuid()));
    action->setToolTip(preset->presetDescription());
    action->setCheckable(true);
    group->addAction(action);
    menu.addAction(action);
}

// Fills a menu with the default preset, then the presets without a category, then one submenu per
// category. Hidden presets and those for which `exclude` returns true are left out.
void PresetManager::addActionsTo(QMenu &menu, QActionGroup *group,
                                 const std::function<bool(Preset *)> &exclude) const
{
    // Category to its presets in menu order.
    QMap<QString, QPair<QString, QList<Preset *>>> byCategory;
    for (Preset *preset : m_presets) {
        if (preset == m_defaultPreset || m_hiddenPresets.contains(preset) || (exclude && exclude(preset)))
            continue;
        auto &entry = byCategory[preset->presetCategory()];
        if (entry.second.isEmpty())
            entry.first = preset->presetCategory();
        QList<Preset *> &list = entry.second;
        // Inserting before the first preset that does not sort before this one keeps the list in
        // menu order as it grows.
        auto position = std::find_if(list.begin(), list.end(),
                                     [preset](const Preset *other) { return !presetLessThan(other, preset); });
        list.insert(position, preset);
    }
    if (m_defaultPreset) {
        addPresetTo(menu, m_defaultPreset, group);
        menu.addSeparator();
    }
    const auto uncategorised = byCategory.constFind(QString());
    if (uncategorised != byCategory.cend()) {
        for (Preset *preset : uncategorised->second)
            addPresetTo(menu, preset, group);
    }
    QList<QPair<QString, QList<Preset *>>> sorted;
    for (auto it = byCategory.cbegin(); it != byCategory.cend(); ++it) {
        if (!it.key().isEmpty())
            sorted.append(it.value());
    }
    // The map orders its keys with regard to case, which would put "Zoo" before "apple"; this sort
    // ignores case. Being stable, it leaves "Film" and "film" as separate submenus in the map's
    // order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) {
        return a.first.compare(b.first, Qt::CaseInsensitive) < 0;
    });
    for (const auto &category : qAsConst(sorted)) {
        QMenu *subMenu = nullptr;
        const QString title = MenuText::literal(category.first);
        // A menu that is a SubMenuHost creates its submenus itself; for others a plain QMenu owned
        // by the parent menu is added.
        if (auto *host = dynamic_cast<SubMenuHost *>(&menu)) {
            subMenu = host->addSubMenu(title);
        } else {
            subMenu = new QMenu(title, &menu);
            menu.addMenu(subMenu);
        }
        subMenu->setToolTipsVisible(menu.toolTipsVisible());
        for (Preset *preset : category.second)
            addPresetTo(*subMenu, preset, group);
    }
    // The save, edit and manage entries act on this manager's selection, so a menu with its own
    // group goes without them.
    if (!group) {
        menu.addSeparator();
        menu.addActions({m_saveNewAction, m_saveExistingAction, m_editAction, m_deleteAction, m_hideAction,
                         m_manageAction});
    }
}

// Repeats the entries of one menu in another, submenus included and separators left out. A copy
// takes over text and data but neither the checked state nor the connections, so whoever owns
// `group` has to react to its triggered signal and read the data. The group must not be null.
void PresetManager::copyMenu(QMenu *from, QMenu *to, QActionGroup *group)
{
    const QList<QAction *> actions = from->actions();
    for (QAction *action : actions) {
        if (action->isSeparator())
            continue;
        if (QMenu *subMenu = action->menu()) {
            copyMenu(subMenu, to->addMenu(action->text()), group);
            continue;
        }
        auto *copy = new QAction(action->text(), to);
        copy->setCheckable(true);
        copy->setData(action->data());
        group->addAction(copy);
        to->addAction(copy);
    }
}
