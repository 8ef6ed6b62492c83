#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>

class Preset;
class QAction;
class QActionGroup;
class QDir;
class QMenu;

// The presets of one family in one ordered list: the default preset
// "Defaults" (when asked for), the factory store's presets, the user store's
// presets, then presets created or imported later. User presets live in the
// store "<name>.presets" in the user folder, factory presets are read from a
// store of the same name in the factory folder and are never written; they
// can be hidden but not deleted. Every dataChanged of a preset rewrites the
// user store (through a temporary file) unless an update bracket gathers the
// changes into one write.
//
// The two stores are read independently. A factory store that cannot be read
// is reported and left out; a user store that cannot be read is moved aside
// as "<name>.presets.damaged" (numbered when taken) and reported, so that
// saving never writes over presets that were not read. A store written by a
// newer version of the family is read but never written back. A save that
// cannot be written emits saveFailed with the reason. Managers of one family
// that share a user folder (one per browser, say) never write over each
// other's presets: after one of them saved, the others read the user store
// again. Main thread only.
class PresetManager : public QObject
{
    Q_OBJECT

public:
    using PresetFactory = std::function<Preset *()>;

    PresetManager(const QString &name, int schemaVersion, PresetFactory factory,
                  QObject *parent = nullptr);
    ~PresetManager() override;

    // Called once after construction. Empty folders are not read or written.
    void load(bool withDefaultPreset, const QString &userFolder, const QString &factoryFolder);

    // Reads the factory store, then the user store (either may be empty). False
    // when either could not be read (the other is read all the same).
    bool deserialize(const QByteArray &json, const QByteArray &factoryJson);
    // The user store document; also records the selection state.
    QByteArray serialize() const;

    void beginUpdate();
    void endUpdate();

    // A new preset of the family, appended to the list, not selected.
    Preset *createPreset(bool withNewUuid);

    QString name() const { return m_name; }
    int schemaVersion() const { return m_schemaVersion; }
    const QList<Preset *> &presets() const { return m_presets; }
    Preset *defaultPreset() const { return m_defaultPreset; }
    QList<Preset *> presetsInCategory(const QString &category) const;
    Preset *findPreset(const QUuid &uuid) const;
    int indexOf(Preset *preset) const { return m_presets.indexOf(preset); }
    int selectedIndex() const;
    Preset *selectedPreset() const;
    bool isPresetHidden(Preset *preset) const { return m_hiddenPresets.contains(preset); }
    QStringList categories(bool excludeHidden) const;
    QString storeFileName() const;
    QString storeFilePath() const;
    QJsonDocument::JsonFormat jsonFormat() const { return m_jsonFormat; }
    QString previousCategory() const { return m_previousCategory; }
    QString userFolder() const { return m_userFolder; }
    QString factoryFolder() const { return m_factoryFolder; }
    // Why saves are refused (a store of a newer version, a damaged store that
    // could not be moved aside); empty when they are not.
    QString writeRefusal() const { return m_writeRefusal; }
    // Whether the user folder held the store when load began (load writes an
    // empty store where there was none).
    bool hadUserStore() const { return m_hadUserStore; }
    // The problems met while loading, one message each.
    QStringList loadProblems() const { return m_loadProblems; }

    void setPresetHidden(Preset *preset, bool hidden);
    void selectPreset(const QUuid &uuid);
    void clearSelection();
    void setJsonFormat(QJsonDocument::JsonFormat format);
    void setPreviousCategory(const QString &category) { m_previousCategory = category; }
    QByteArray exportPresets(const QList<Preset *> &presets) const;

    // Adds the store document's presets as user presets with fresh uuids where
    // theirs are missing or taken. False (and nothing changed) for a document
    // that is not a store of this family.
    virtual bool importPresets(const QByteArray &storeBytes);

    // Menus (built when they are about to show). Without a group the presets'
    // own actions and the edit actions are added; with a group every preset
    // gets a new checkable action of the group holding its uuid.
    void addActionsTo(QMenu &menu, QActionGroup *group = nullptr,
                      const std::function<bool(Preset *)> &exclude = {}) const;
    static void copyMenu(QMenu *from, QMenu *to, QActionGroup *group);

    QActionGroup *actionGroup() const { return m_actionGroup; }
    QAction *saveNewAction() const { return m_saveNewAction; }
    QAction *saveExistingAction() const { return m_saveExistingAction; }
    QAction *editAction() const { return m_editAction; }
    QAction *deleteAction() const { return m_deleteAction; }
    QAction *hideAction() const { return m_hideAction; }
    QAction *manageAction() const { return m_manageAction; }

public slots:
    // Writes the user store; true when written (or deferred by an open
    // bracket). Nothing happens before load or without a user folder.
    bool save();
    void deletePreset(int presetIndex);
    void deletePreset(Preset *preset);
    void deleteSelectedPreset();
    void hidePreset(int presetIndex);
    void hidePreset(Preset *preset);
    void hideSelectedPreset();
    void hideOrDeletePreset(int presetIndex);
    void hideOrDeletePreset(Preset *preset);
    void swapPresets(int i, int j);

signals:
    void presetAdded(int index, Preset *preset);
    void presetRemoved(int index, const QUuid &uuid);
    void presetsSwapped(int i, int j);
    void presetHiddenChanged(int index, Preset *preset, bool hidden);
    void presetNameChanged(Preset *preset, const QString &oldPresetName);
    void presetCategoryChanged(Preset *preset, const QString &oldCategoryName);
    void saved();
    void saveFailed(const QString &message);
    void saveNewRequested();
    void saveExistingRequested();
    void editRequested();
    void deleteRequested();
    void manageRequested();

protected:
    virtual Preset *createDefaultPreset();
    virtual void upgradeSchema(int toVersion, QJsonObject &store);
    virtual void saveExtraFields(QJsonObject &store) const;
    virtual void loadExtraFields(const QJsonObject &store, bool factory);
    virtual void afterLoad();
    virtual void migrateFrom(const QDir &previousFolder);

    // Parses a store document of this family and brings it to the current
    // schema; false with a reason for anything else.
    bool parseStore(const QByteArray &bytes, QJsonObject &store, int &storedVersion,
                    QString *reason);

private slots:
    void onPresetNameChanged(const QString &presetName, const QString &oldPresetName);
    void onPresetCategoryChanged(const QString &presetCategory, const QString &oldPresetCategory);
    void updateEditActions();

private:
    // Replaces the user presets by those of the user store on disk, keeping
    // the selection when its preset is still there.
    void reloadUserStore();
    // Takes the preset out of the list and its action group and says so;
    // the caller disposes of it.
    Preset *takePresetAt(int presetIndex);
    void registerStore();
    void unregisterStore();
    bool readStore(const QByteArray &bytes, bool factory, QString *reason);
    void restoreSelection();
    void writeSelectionState() const;
    void migrateFromPreviousVersions();
    void setAsideDamagedStore(const QString &reason);
    void reportLoadProblem(const QString &message);
    void addPresetTo(QMenu &menu, Preset *preset, QActionGroup *group) const;
    QString settingsGroup() const { return objectName(); }

    QString m_name;
    int m_schemaVersion;
    PresetFactory m_factory;
    QString m_userFolder;
    QString m_factoryFolder;
    QJsonDocument::JsonFormat m_jsonFormat = QJsonDocument::Indented;
    QString m_previousCategory;
    Preset *m_defaultPreset = nullptr;
    QList<Preset *> m_presets;
    QActionGroup *m_actionGroup;
    QSet<Preset *> m_hiddenPresets;
    QAction *m_saveNewAction;
    QAction *m_saveExistingAction;
    QAction *m_editAction;
    QAction *m_deleteAction;
    QAction *m_hideAction;
    QAction *m_manageAction;
    bool m_updating = false;
    bool m_saveRequested = false;
    bool m_loading = false;
    bool m_hadUserStore = false;
    mutable QStringList m_writtenSelection; // the selection state last written
    QString m_writeRefusal;
    QStringList m_loadProblems;
    QString m_registeredStore; // the store path this manager is known by
};
