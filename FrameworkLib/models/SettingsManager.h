#pragma once

#include "SettingEntry.h"
#include "VerifyManifestThread.h"

#include <QMap>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class MediaParams;
using MediaParamsPtr = std::shared_ptr<MediaParams>;
class QActionGroup;
class QLineEdit;
class QMenu;
class DisplayParams;
class MediaItem;
using MediaItemPtr = std::shared_ptr<MediaItem>;
class MediaItemsModel;
class SortedListItemModel;
class UndoRedoModel;
class Undoer;
class SettingsPrompter;
class SettingsSceneInterface;

// The library of edit presets (".r1o" files): the factory presets installed
// with the program and the user's, among them the Recently Used ones, each
// known by its key. At start the library is rebuilt from its manifest
// ("manifest.xml" in the user settings folder) without reading a preset
// file, and a worker thread checks the manifest against the folders; when
// they disagree the folders are scanned again. Favourites are kept in
// "Fav.dat" beside it. Every file the library writes goes through a
// temporary file.
//
// The process-wide instance is installed with setInstance once the main
// window created it (on the main thread); until then instance() is an empty
// library. Changes run on the main thread; the lookups (contains,
// findSettingKey, settingPath, loadSetting) may be called from any thread.
class SettingsManager : public QObject
{
    Q_OBJECT

public:
    // An empty library without folders: nothing is read or written.
    explicit SettingsManager(QObject *parent = nullptr);
    // Loads the library of the two folders (absolute, without a trailing "/").
    SettingsManager(const QString &factorySettingsFolder, const QString &userSettingsFolder,
                    QObject *parent = nullptr);
    ~SettingsManager() override;

    static SettingsManager *instance();
    // Installs the process-wide instance (not owned); null restores the empty one.
    static void setInstance(SettingsManager *manager);

    // The folders of this program: the system support folder's and the user
    // folder's "Lumivane Software/Lumivane X7/Lumivane".
    static QString defaultFactorySettingsFolder();
    static QString defaultUserSettingsFolder();
    QString factorySettingsFolder() const { return m_factoryFolder; }
    QString userSettingsFolder() const { return m_userFolder; }
    QString manifestPath() const;
    QString favouritesPath() const;

    // The preset browser (not owned; null detaches) and the dialogs.
    void setBrowser(SettingsSceneInterface *scene);
    void setPrompter(SettingsPrompter *prompter) { m_prompter = prompter; }
    SettingsPrompter *prompter() const { return m_prompter; }
    // The main window's models, handed over once (not owned). The browser
    // renders its preset thumbnails with the display parameters of the
    // media items model.
    void setMediaItemsModel(MediaItemsModel *model);
    void setUndoRedoModel(UndoRedoModel *model);
    void setUndoer(Undoer *undoer);
    MediaItemsModel *mediaItemsModel() const;
    UndoRedoModel *undoRedoModel() const;
    Undoer *undoer() const;
    // The display parameters the media items model has for the item;
    // defaults without a model.
    DisplayParams currentDisplayParams(const MediaItemPtr &item) const;

    // ---- Lookups.
    bool contains(const QString &key) const;
    // Copies the entry; false (and `out` untouched) for an unknown key.
    bool findSetting(const QString &key, SettingEntry &out) const;
    // The key of the stored setting, empty when there is none.
    virtual QString findSettingKey(const QString &category, const QString &name, bool isUserSetting) const;
    QString settingName(const QString &key) const;
    // The absolute path of the key's file; empty for an unknown key.
    QString settingPath(const QString &key) const;
    QStringList userCategories() const;
    QStringList keys() const;
    QStringList loadOrder() const { return m_loadOrder; }
    // One row per entry, sorted without regard to case: the display text
    // ("User > Category > Name") and, as its identifier, the key.
    SortedListItemModel *searchModel() const;
    // Problems met (damaged manifest kept aside, files that could not be written).
    QStringList problems() const { return m_problems; }

    // Sub-menus by category (no Recently Used presets), each action holding its key.
    void addPresetMenus(QMenu *parent, QActionGroup *group) const;
    // Breaks a description into tooltip lines of about 40 characters.
    static QString wrapTooltip(const QString &description);

    // ---- Applying.
    // Reads the setting into the edit; false when the key names no setting or
    // its file cannot be read. "SEus" tells whether it is a user preset.
    virtual bool loadSetting(const QString &key, MediaParams &edit) const;
    // Reads the preset into the target and answers its name; empty, and the
    // target unchanged, for an unknown key or an unreadable file.
    QString applySettingTo(const QString &key, MediaParams &target) const;
    // Whether the edit names (by "SEna", "SEca", "SEus") a preset of the library.
    bool isLibrarySetting(const MediaParams &edit) const;
    // Reads the preset into a new edit and sends it; the preset's name, empty
    // (and nothing sent) when it cannot be read.
    QString applySetting(const QString &key, bool select, bool layerHandled, bool userSelected);
    // Sends a copy of an edit the browser loaded itself.
    void sendParameters(const MediaParams &edit);
    // A preset without a mask, over a shown image whose mask is empty, gets
    // an inverted empty mask and the layer's defaults: it covers the whole
    // image. Applying does this; the browser's hover preview does it too.
    void applyMaskRule(MediaParams &target) const;

    // ---- Saving and file operations.
    // Saves the edit as a user preset under the details the user gives. The
    // file is written before a replaced preset's entry and file go, and a
    // failed write is reported. The new key, empty when declined or failed.
    QString saveUserPreset(const MediaParams &source);
    // Copies a (factory) preset into the user folder under details the user edits.
    QString saveToUserPreset(const QString &key);
    // Copies the preset file to a folder the user picks (a Recently Used
    // preset is written anew under a name the user gives).
    bool exportSetting(const QString &key);
    // Saves the edit as a Recently Used preset ("Name", "Name (2)", ...),
    // keeping the folder to its newest files; the new key, empty on failure.
    QString saveRecentlyUsed(const MediaParams &source);
    // Keeps the 11 newest preset files of a Recently Used folder.
    void trimRecentlyUsed(const QString &folder);
    // Gives a user preset new details through the prompter. The new file is
    // written before the old one goes to the trash, so a failure keeps the
    // preset as it was. False when declined or failed (with a message).
    bool editSetting(const QString &key);
    // Moves the preset's file to the trash and drops its entry; asks first
    // unless told not to. False when declined or the file stayed.
    bool deleteSetting(const QString &key, bool withoutConfirmation);
    void toggleFavorite(const QString &key);
    // After the "User Folder" setting changed: the user presets of the old
    // folder go, favourites are cleared, the new folder is read. A running
    // verification of the old folder is told to stop and its findings are
    // dropped; nothing waits for it.
    void onUserFolderChanged(const QString &userSettingsFolder);
    // Name completion over the search model (the popup "keywordAutocompletePopup").
    void attachCompleter(QLineEdit *lineEdit);
    void loadFavorites();
    bool saveFavorites();

    // ---- Manifest.
    // Rebuilds the library from the manifest; false when it must be scanned.
    bool loadManifest();
    void loadLibrary();
    // Blocks until a running verification finished (it checks one file at a time).
    void waitForVerification();
    bool isVerifying() const { return m_verification != nullptr; }
    // Makes the verifications from now on (tests hold one back with their own).
    using VerificationMaker = std::function<VerifyManifestThread *(VerifyManifestThread::Snapshot, QObject *parent)>;
    void setVerificationMaker(VerificationMaker maker) { m_makeVerification = std::move(maker); }

    // ---- Preset files and keys. A preset file is named from its category
    // and name; a setting's key is the path of its file relative to its base
    // folder, prefixed "<" for user and Recently Used presets and ">" for
    // factory presets.

    // The text made safe as (part of) a file name: the ten characters
    // \ : < > / | " * ? ' become "-1-" ... "-10-", two spaces in a row "_";
    // control characters become "_", and a text of dots only is no file name.
    // A preset of an adjustment panel's preset box: a file in the folder of
    // its set whose filter names that set. The Presets panel lists whole
    // edits only.
    static bool isPartialPreset(const MediaParams &edit, const QString &relativePath);
    static QString escapeFileName(const QString &text);
    // "Category__Name.r1o" (the name trimmed, the category as given), or
    // "Name.r1o" for an empty category; escaped as a whole.
    static QString presetFileName(const QString &category, const QString &name);
    // The folder of a new preset, ending with "/": base/filter/[mode/], or
    // base/filter/Recently Used/ for a Recently Used preset.
    static QString presetFolder(const QString &baseFolder, const QString &filterFolder,
                                const QString &modeFolder, bool recent);
    static QString presetFilePath(const QString &category, const QString &name,
                                  const QString &baseFolder, const QString &filterFolder,
                                  const QString &modeFolder, bool recent);
    // The display text of a preset file name: a leading "label: " dropped,
    // the first "__" shown as " > ", the escape codes restored.
    static QString presetDisplayName(const QString &fileText);
    // The display form of a preset name stored in a preset-name parameter
    // (the same as presetDisplayName).
    static QString unescapeFileName(const QString &stored);
    // "<" + path for user and Recently Used presets, ">" + path for factory ones.
    static QString settingKey(const QString &relativePath, bool user, bool recent);
    // "Recently Used": the folder of the presets saved on every accepted edit.
    static QString recentlyUsedFolderName();
    // The manifest's root element: the locale name with every character that
    // cannot stand in an XML name replaced by "_" ("sr-rs@latin" gives "sr-rs_latin").
    static QString manifestRootName(const QString &localeName);

public slots:
    // Writes the manifest, then the favourites; waits for a browser.
    bool DumpSettingsInfo();
    void deleteSelectedSetting();
    void selectedSettingToggleFavorite();
    // Highlights the preset the current edit is based on while it is unmodified.
    void onNewParameters(const MediaParamsPtr &edit, bool currentChanged = false);
    void onCurrentLayerChanged();
    // Adds user files that have no entry.
    void scanForImportedSettings();

signals:
    void newParametersFromSettingsManager(const MediaParamsPtr &parameters, bool layerHandled, bool userSelected);
    // A verification ended and its findings were acted on.
    void verificationFinished();

private slots:
    void SanitizeManifestDone();

private:
    void clearLibrary();
    void ScanDirectoryAndLoad(const QString &folder, bool user, QSet<QString> &visited,
                              QHash<QString, QSet<QString>> &userNames);
    void scanFolders();
    QString addEntry(const QString &category, const QString &name, const QString &relativePath,
                     const QString &description, bool user, bool recent, int filterMode, bool favourite);
    void removeEntry(const QString &key);
    void showEntryInBrowser(const QString &key);
    void startVerification();
    void setAsideManifest(const QString &reason);
    void report(const QString &message);
    QString relativePath(const QString &absolutePath, bool user) const;
    // Writes the edit as a user preset file and lists it; the new key.
    QString writeUserPreset(MediaParams &edit, const QString &category, const QString &name,
                            const QString &description, bool favourite);
    void storeShownWhitePoint(MediaParams &edit) const;
    static void settleLayersForSaving(MediaParams &edit);
    SettingEntryPtr entry(const QString &key) const;

    QString m_factoryFolder;
    QString m_userFolder;
    QString m_recentCategory;
    bool m_browserReady = false;
    // The verification whose findings count; superseded ones run out as
    // children and go when they end.
    VerifyManifestThread *m_verification = nullptr;
    VerificationMaker m_makeVerification;
    SettingsSceneInterface *m_browser = nullptr;
    SettingsPrompter *m_prompter = nullptr;
    mutable QMutex m_entriesMutex; // guards m_entries for lookups from other threads
    QMap<QString, SettingEntryPtr> m_entries;
    QStringList m_loadOrder;
    // Keys of files that were looked at but are not in the library (no preset
    // of this program, or a duplicate): the verification does not count them
    // as new, so the manifest settles.
    QSet<QString> m_skippedKeys;
    SortedListItemModel *m_searchModel;
    QPointer<MediaItemsModel> m_mediaItemsModel;
    QPointer<UndoRedoModel> m_undoRedoModel;
    QPointer<Undoer> m_undoer;
    QStringList m_problems;
    bool m_manifestWritePending = false;
    bool m_importScanPending = false;
    bool m_manifestInvalid = false;
    QList<MediaParamsPtr> m_editCopies; // kept for the main window; read by no operation here
};
