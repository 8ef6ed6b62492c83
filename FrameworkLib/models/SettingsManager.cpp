/*
 * Keeps a library of edit presets in a map from key to entry, filled from an XML manifest when
 * that is usable and from a scan of the factory and user folders otherwise. The key, a prefix
 * character plus the path below the base folder, ties together map, search model, browser scene,
 * manifest and favourites file. A thread then verifies the loaded list and can cause a reload or
 * an import scan. Applying reads the preset file again and emits the edit. Saving and deleting
 * change the file first, then the map and browser, then the manifest, whose order comes from the
 * browser.
 */
#include "SettingsManager.h"

#include "Analytics.h"
#include "AppEnvironment.h"
#include "CheckedSaveFile.h"
#include "EditParameterKeys.h"
#include "Filter.h"
#include "FilterHost.h"
#include "FourCharCode.h"
#include "IGeneralFilter.h"
#include "LogToConsole.h"
#include "MediaParams.h"
#include "MenuText.h"
#include "OwnFile.h"
#include "PlatformHelpers.h"
#include "PresetCheck.h"
#include "PresetNameTexts.h"
#include "ProductFolders.h"
#include "SettingsPrompter.h"
#include "SettingsSceneInterface.h"
#include "SharedFolderLinks.h"
#include "SortedListItemModel.h"
#include "StartupTiming.h"
#include "VerifyManifestThread.h"

#include "MediaItemsModel.h"
#include "StrokeList.h"
#include "UndoRedoModel.h"
#include "Undoer.h"

#include <QAction>
#include <QActionGroup>
#include <QAbstractItemView>
#include <QCompleter>
#include <QLineEdit>
#include <QSettings>
#include <QStandardPaths>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMenu>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QTextStream>
#include <QTimer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// Reads an entry's file: a user's (or recent) preset only as the user's own
// regular file; false when there is no entry or its file cannot be read.
bool readEntryFile(const SettingEntryPtr &entry, const QString &path, MediaParams &edit)
{
    // saveToUserPreset passes entry(key) unchecked, so an unknown key arrives here as a null entry
    // with an empty path.
    if (!entry)
        return false;
    // Both flags are tested because a Recently Used entry has user == false although its file lies
    // in the user folder.
    return (entry->user || entry->recent) ? PresetCheck::loadOwnFile(path, edit, true)
                                          : MediaParams::loadFromFile(path, edit, true);
}

// Returns a reference so that setInstance and the destructor can assign through it. Being a local
// static, the pointer is initialised before its first use, whatever the order in which other
// statics are built.
SettingsManager *&installed()
{
    static SettingsManager *manager = nullptr;
    return manager;
}

// Counts the files left by trimRecentlyUsed, which runs before the new one is written: after a
// save the folder can hold 11 + 1 = 12.
constexpr int kRecentlyUsedKept = 11;
const QString kManifestFile = QStringLiteral("manifest.xml");
const QString kFavouritesFile = QStringLiteral("Fav.dat");
const QString kFilterFolder = QStringLiteral("Lumivane");

QString yesNo(bool value)
{
    return value ? QStringLiteral("YES") : QStringLiteral("NO");
}

// A relative path from a manifest or a store: below its base folder, without
// ".." steps, naming a preset file.
bool isSafeRelativePath(const QString &path)
{
    // Compares whole path steps, so "/Mono/a..b.r1o" passes while "/../a.r1o" splits into "", ".."
    // and "a.r1o" and fails. A NUL is refused because file system calls would end the path there.
    if (!path.startsWith(QLatin1Char('/')) || !path.endsWith(QLatin1String(".r1o")) || path.contains(QChar(0)))
        return false;
    const QStringList parts = path.split(QLatin1Char('/'));
    return !parts.contains(QStringLiteral("..")) && !parts.contains(QStringLiteral("."));
}
} // namespace

// Leaves both folders empty, which the loading and saving methods take as having no library. The
// category is translated text, unlike the fixed folder name from recentlyUsedFolderName.
SettingsManager::SettingsManager(QObject *parent)
    : QObject(parent), m_recentCategory(tr("Recently Used")), m_searchModel(new SortedListItemModel(false, this))
{
    // A queued connection can carry a MediaParamsPtr only once its type is registered; the static
    // makes this happen once per process.
    static const int registered = qRegisterMetaType<MediaParamsPtr>();
    Q_UNUSED(registered)
}

SettingsManager::SettingsManager(const QString &factorySettingsFolder, const QString &userSettingsFolder,
                                 QObject *parent)
    : SettingsManager(parent)
{
    // cleanPath drops a trailing slash, which relativePath needs because it adds its own "/" to
    // the base. An empty folder stays empty.
    m_factoryFolder = QDir::cleanPath(factorySettingsFolder);
    m_userFolder = QDir::cleanPath(userSettingsFolder);
    loadLibrary();
}

SettingsManager::~SettingsManager()
{
    // Without this, instance() would go on returning a destroyed manager; now it falls back to the
    // empty one.
    if (installed() == this)
        installed() = nullptr;
    // A verification checks its interruption at every file: stop and join
    // each, the superseded ones too.
    const QList<VerifyManifestThread *> threads =
        findChildren<VerifyManifestThread *>(QString(), Qt::FindDirectChildrenOnly);
    // Interrupting the whole list before the first wait lets the threads wind down side by side
    // instead of one after another.
    for (VerifyManifestThread *thread : threads)
        thread->requestInterruption();
    for (VerifyManifestThread *thread : threads) {
        // A QThread must not be destroyed while it runs, and as children these would be destroyed
        // by the QObject destructor right after this one.
        thread->wait();
        delete thread;
    }
}

SettingsManager *SettingsManager::instance()
{
    // Callers get a usable object even before setInstance: this one has no folders, so lookups on
    // it find nothing until something is added.
    static SettingsManager empty;
    return installed() ? installed() : &empty;
}

// Stores the bare pointer without taking ownership. A null pointer brings back the empty manager.
void SettingsManager::setInstance(SettingsManager *manager)
{
    installed() = manager;
}

QString SettingsManager::defaultFactorySettingsFolder()
{
    return AppEnvironment::instance().systemApplicationSupportPath() + QLatin1Char('/')
           + companyFolderNameForVersion(-1) + QLatin1Char('/') + productNameForVersion(-1) + QLatin1Char('/')
           + kFilterFolder;
}

QString SettingsManager::defaultUserSettingsFolder()
{
    return userProductFolder() + QLatin1Char('/') + kFilterFolder;
}

QString SettingsManager::manifestPath() const
{
    return m_userFolder + QLatin1Char('/') + kManifestFile;
}

QString SettingsManager::favouritesPath() const
{
    return m_userFolder + QLatin1Char('/') + kFavouritesFile;
}

// The message is kept in m_problems as well as logged. clearLibrary does not empty that list, so
// what a rejected manifest reported survives the folder scan that follows.
void SettingsManager::report(const QString &message)
{
    m_problems.append(message);
    LogToConsole(message);
}

// ---- Entries

SettingEntryPtr SettingsManager::entry(const QString &key) const
{
    // The lock covers the map lookup and the copy of the shared pointer. The entry stays alive
    // after removal from the map, but its fields are not guarded by this mutex.
    QMutexLocker locker(&m_entriesMutex);
    return m_entries.value(key);
}

bool SettingsManager::contains(const QString &key) const
{
    return entry(key) != nullptr;
}

// Copies the entry, so later changes to the library do not reach out; when the key is unknown, out
// keeps its old content.
bool SettingsManager::findSetting(const QString &key, SettingEntry &out) const
{
    const SettingEntryPtr found = entry(key);
    if (!found)
        return false;
    out = *found;
    return true;
}

// Linear search that returns the first match in map order, or an empty string. Recently Used
// entries carry user == false, so they can match only when isUserSetting is false.
QString SettingsManager::findSettingKey(const QString &category, const QString &name, bool isUserSetting) const
{
    QMutexLocker locker(&m_entriesMutex);
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        const SettingEntry &e = *it.value();
        if (e.name == name && e.category == category && e.user == isUserSetting)
            return it.key();
    }
    return QString();
}

QString SettingsManager::settingName(const QString &key) const
{
    const SettingEntryPtr found = entry(key);
    return found ? found->name : QString();
}

QString SettingsManager::settingPath(const QString &key) const
{
    const SettingEntryPtr found = entry(key);
    if (!found)
        return QString();
    // The stored path starts with "/", so base and path are simply joined. Recently Used entries
    // live below the user folder although their user flag is off.
    return ((found->user || found->recent) ? m_userFolder : m_factoryFolder) + found->path;
}

QStringList SettingsManager::keys() const
{
    QMutexLocker locker(&m_entriesMutex);
    // The list is a copy, so a caller such as onUserFolderChanged can remove entries while it
    // walks the keys, and removeEntry can take the mutex itself.
    return m_entries.keys();
}

QStringList SettingsManager::userCategories() const
{
    QMutexLocker locker(&m_entriesMutex);
    QStringList categories;
    for (const SettingEntryPtr &e : m_entries) {
        // Recently Used entries drop out here because their user flag is false.
        if (e->user && !categories.contains(e->category))
            categories.append(e->category);
    }
    return categories;
}

SortedListItemModel *SettingsManager::searchModel() const
{
    return m_searchModel;
}

void SettingsManager::setMediaItemsModel(MediaItemsModel *model)
{
    m_mediaItemsModel = model;
}

void SettingsManager::setUndoRedoModel(UndoRedoModel *model)
{
    m_undoRedoModel = model;
}

void SettingsManager::setUndoer(Undoer *undoer)
{
    m_undoer = undoer;
}

MediaItemsModel *SettingsManager::mediaItemsModel() const
{
    return m_mediaItemsModel;
}

UndoRedoModel *SettingsManager::undoRedoModel() const
{
    return m_undoRedoModel;
}

Undoer *SettingsManager::undoer() const
{
    return m_undoer;
}

DisplayParams SettingsManager::currentDisplayParams(const MediaItemPtr &item) const
{
    if (!m_mediaItemsModel)
        return DisplayParams();
    return m_mediaItemsModel->displayParamsFor(item);
}

// Enters the preset in the map and the search model and returns its key. The browser and
// m_loadOrder are left to the caller. An entry already in the map under the same key is replaced.
QString SettingsManager::addEntry(const QString &category, const QString &name, const QString &relativePath,
                                  const QString &description, bool user, bool recent, int filterMode,
                                  bool favourite)
{
    auto created = std::make_shared<SettingEntry>();
    created->path = relativePath;
    created->tooltip = description;
    created->favourite = favourite;
    // The scan passes user and recent both true for a Recently Used file, but in the entry the two
    // exclude each other. The key is the same either way, since settingKey gives "<" when either
    // is set.
    created->user = user && !recent;
    created->filterMode = filterMode;
    created->recent = recent;
    created->category = category;
    created->name = name;
    const QString key = settingKey(relativePath, user, recent);
    {
        QMutexLocker locker(&m_entriesMutex);
        m_entries.insert(key, created);
    }
    // A user preset "Soft" in "Portrait" is searched as "User > Portrait > Soft", a factory one as
    // "Portrait > Soft".
    QStringList parts;
    if (user)
        parts << tr("User");
    parts << category << name;
    m_searchModel->addItem(parts.join(QStringLiteral(" > ")), key);
    return key;
}

// Takes the preset out of the map and the search model only. Its file, its browser item and its
// place in m_loadOrder are the caller's business, and pointers handed out earlier stay valid.
void SettingsManager::removeEntry(const QString &key)
{
    {
        QMutexLocker locker(&m_entriesMutex);
        m_entries.remove(key);
    }
    m_searchModel->removeItemByIdentifier(key);
}

// Favourite marks live in the entries and go with them, so whoever refills the library has to call
// loadFavorites afterwards.
void SettingsManager::clearLibrary()
{
    {
        QMutexLocker locker(&m_entriesMutex);
        m_entries.clear();
    }
    m_loadOrder.clear();
    m_skippedKeys.clear();
    m_searchModel->clear();
    if (m_browser)
        m_browser->clearSettings();
}

QString SettingsManager::relativePath(const QString &absolutePath, bool user) const
{
    // Only the leading base folder is taken off.
    const QString base = user ? m_userFolder : m_factoryFolder;
    // The slash in the test keeps sibling folders apart: with base "/u/L", "/u/L/a.r1o" gives
    // "/a.r1o" while "/u/L2/a.r1o" gives an empty string. Callers skip files for which the result
    // is empty.
    return absolutePath.startsWith(base + QLatin1Char('/')) ? absolutePath.mid(base.size()) : QString();
}

// Does nothing for an unknown key or without a browser, so callers need not test for either. The
// item is added before its flags because these address it by key.
void SettingsManager::showEntryInBrowser(const QString &key)
{
    const SettingEntryPtr e = entry(key);
    if (!e || !m_browser)
        return;
    m_browser->addSetting(key, e->category, e->category == m_recentCategory, e->user, e->name,
                          wrapTooltip(e->tooltip));
    m_browser->setSettingFlags(key, e->favourite, e->user, e->filterMode, e->recent);
}

// ---- Scanning

bool SettingsManager::isPartialPreset(const MediaParams &edit, const QString &relativePath)
{
    // A panel's preset box keeps its presets in the folder of its set, and
    // they name that set as their filter: a few values of one panel, not
    // an edit of the whole picture.
    const QString filter = edit.filterName();
    // With filter name "Grain", "/Grain/x.r1o" is partial and "/Other/x.r1o" is not. An edit
    // without a filter name, or with the library's own one, counts as a whole edit.
    return !filter.isEmpty() && filter != kFilterFolder
           && QFileInfo(relativePath).dir().dirName() == filter;
}

// Works through one folder in two passes, first collecting the keys of new files, then reading
// them, and afterwards descends into the subfolders. visited holds resolved paths and ends link
// cycles; userNames holds the names taken per category and is shared by the whole recursion, so a
// duplicate is noticed across folders.
void SettingsManager::ScanDirectoryAndLoad(const QString &folder, bool user, QSet<QString> &visited,
                                           QHash<QString, QSet<QString>> &userNames)
{
    // QDir takes an empty path as the working directory, which is why the test below looks at
    // folder itself too.
    const QDir dir(folder);
    const QString canonical = dir.canonicalPath();
    if (folder.isEmpty() || canonical.isEmpty() || visited.contains(canonical))
        return; // missing, or reached again through a link
    visited.insert(canonical);

    StartupTiming::mark("ScanDirectoryAndLoad: Begin");
    const bool recent = VerifyManifestThread::isRecentlyUsedFolder(folder);
    // QDir::Time lists the newest first, so reversing it puts the oldest first and the latest
    // preset last, the order in which saveRecentlyUsed adds them.
    const QFileInfoList files = dir.entryInfoList({QStringLiteral("*.r1o")}, QDir::Files,
                                                  recent ? QDir::Time | QDir::Reversed : QDir::Name);
    QStringList newFiles;
    for (const QFileInfo &file : files) {
        const QString relative = relativePath(file.absoluteFilePath(), user);
        if (relative.isEmpty())
            continue;
        const QString key = settingKey(relative, user, recent);
        // An import scan runs over a filled library whose names already stand in userNames.
        // Without this test a known file would count as a duplicate of itself and end up among the
        // skipped ones.
        if (m_browserReady && contains(key))
            continue;
        // The key goes in before the file is read and may stay although the file is left out
        // below. setBrowser copes by passing over keys without an entry.
        m_loadOrder.append(key);
        newFiles.append(relative);
    }
    StartupTiming::mark("ScanDirectoryAndLoad: End");
    for (const QString &relative : qAsConst(newFiles)) {
        const QString key = settingKey(relative, user, recent);
        MediaParams edit;
        QString name, category, description;
        const QString path = (user ? m_userFolder : m_factoryFolder) + relative;
        QString why;
        // One preset that cannot be read does not end the scan: it is reported, remembered in
        // m_skippedKeys and passed over.
        if (!PresetCheck::read(path, edit, user, &why, user)) {
            report(tr("The preset %1 is left out: %2").arg(path, why));
            m_skippedKeys.insert(key);
            continue;
        }
        // Files without preset details and partial presets are left out without a message, since
        // they are not errors.
        if (!edit.settingInfo(QString(), name, category, description) || isPartialPreset(edit, relative)) {
            m_skippedKeys.insert(key);
            continue;
        }
        // The substitutes are set before the duplicate test, so two nameless user presets of one
        // category count as having the same name.
        if (category.isEmpty())
            category = tr("Unknown Category");
        if (name.isEmpty())
            name = tr("Unknown Name");
        if (user) {
            // The first file read under a category and name wins. In an import scan the names
            // already in the library come first, so a new file cannot displace a known preset.
            // Factory presets are not compared.
            QSet<QString> &names = userNames[category];
            if (names.contains(name)) {
                m_loadOrder.removeOne(key);
                m_skippedKeys.insert(key);
                continue;
            }
            names.insert(name);
        }
        bool isNumber = false;
        const int filterMode = edit.value(fourCharCode("FiMO")).toInt(&isNumber);
        // New entries start without a favourite mark; loadFavorites sets the marks once the scan
        // is through. A missing or non-numeric mode counts as 0.
        addEntry(category, name, relative, description, user, recent, isNumber ? filterMode : 0, false);
        // Before the browser is ready nothing is shown here; setBrowser later shows the entries
        // from m_loadOrder.
        if (m_browserReady)
            showEntryInBrowser(key);
    }
    // Subfolders come after the folder's own files, so a preset in the upper folder wins over one
    // of the same name further down.
    const QStringList folders = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : folders)
        ScanDirectoryAndLoad(dir.filePath(name), user, visited, userNames);
}

void SettingsManager::scanFolders()
{
    // Both scans share the set, so a folder reachable from both bases is read once, as part of the
    // factory library.
    QSet<QString> visited;
    QHash<QString, QSet<QString>> userNames;
    ScanDirectoryAndLoad(m_factoryFolder, false, visited, userNames);
    ScanDirectoryAndLoad(m_userFolder, true, visited, userNames);
}

// Adds user presets that appeared on disk to the filled library. Without a browser the request is
// only noted, and setBrowser starts it later.
void SettingsManager::scanForImportedSettings()
{
    if (!m_browser) {
        m_importScanPending = true;
        return;
    }
    QSet<QString> visited;
    QHash<QString, QSet<QString>> userNames;
    {
        // The names of the known user and Recently Used presets are entered beforehand, so that a
        // file repeating one of them is skipped.
        QMutexLocker locker(&m_entriesMutex);
        for (const SettingEntryPtr &e : qAsConst(m_entries)) {
            if (e->user || e->recent)
                userNames[e->category].insert(e->name);
        }
    }
    ScanDirectoryAndLoad(m_userFolder, true, visited, userNames);
    // Has to stand between the other two calls: the new entries have no marks yet, and
    // DumpSettingsInfo ends by rewriting the favourites file from the marks in memory.
    loadFavorites();
    DumpSettingsInfo();
}

// ---- Manifest

QString SettingsManager::manifestRootName(const QString &localeName)
{
    // The manifest's root element carries the locale, which lets loadManifest reject a list
    // holding translated names of another language. Characters that might not be allowed in an XML
    // name become "_": "de@euro" gives "de_euro", and an empty locale gives "locale".
    QString name = localeName.isEmpty() ? QStringLiteral("locale") : localeName;
    for (QChar &c : name) {
        const ushort u = c.unicode();
        const bool allowed = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')
                             || u == '-' || u == '.' || u == '_';
        if (!allowed)
            c = QLatin1Char('_');
    }
    // An XML name cannot start with a digit, "-" or ".", so "1x" becomes "_1x". The name has at
    // least one character here because an empty one was replaced above.
    if (!name.at(0).isLetter() && name.at(0) != QLatin1Char('_'))
        name.prepend(QLatin1Char('_'));
    return name;
}

bool SettingsManager::DumpSettingsInfo()
{
    // In the reload after a failed verification this stops a write that would come too early: the
    // marks are not loaded at that point, and saveFavorites at the end would store an empty list.
    if (m_manifestInvalid || m_userFolder.isEmpty())
        return false;
    // The order of the entries comes from the browser, so without one the write waits for
    // setBrowser. The false returned here means "not written", not necessarily an error.
    if (!m_browser) {
        m_manifestWritePending = true;
        return false;
    }
    m_manifestWritePending = false;
    if (!AppEnvironment::instance().makePath(m_userFolder)) {
        report(tr("The preset folder %1 could not be created.").arg(m_userFolder));
        return false;
    }
    CheckedSaveFile file(manifestPath());
    if (!file.open(QIODevice::WriteOnly)) {
        report(tr("The preset manifest %1 could not be written: %2.").arg(file.fileName(), file.errorString()));
        return false;
    }
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(manifestRootName(AppEnvironment::instance().localeName()));
    // The browser's order becomes the order of the file, and loadManifest takes it over into
    // m_loadOrder, so the arrangement lasts to the next start.
    const QStringList order = m_browser->settingKeys();
    for (const QString &key : order) {
        const SettingEntryPtr e = entry(key);
        if (!e)
            continue;
        xml.writeEmptyElement(QStringLiteral("s"));
        xml.writeAttribute(QStringLiteral("cat"), e->category);
        xml.writeAttribute(QStringLiteral("set"), e->name);
        xml.writeAttribute(QStringLiteral("tooltip"), e->tooltip);
        // The reader compares with "YES" exactly, so any other text counts as false. Recently Used
        // entries are written with user "NO" and recent "YES".
        xml.writeAttribute(QStringLiteral("user"), yesNo(e->user));
        xml.writeAttribute(QStringLiteral("recent"), yesNo(e->recent));
        xml.writeAttribute(QStringLiteral("filterMode"), QString::number(e->filterMode));
        xml.writeAttribute(QStringLiteral("path"), e->path);
    }
    // Files that were looked at and are not in the library, so that the
    // verification does not take them for new ones at every start.
    QStringList skipped(m_skippedKeys.cbegin(), m_skippedKeys.cend());
    // A QSet has no fixed order; sorting keeps the file the same as long as its content is.
    skipped.sort();
    for (const QString &key : qAsConst(skipped)) {
        xml.writeEmptyElement(QStringLiteral("skipped"));
        xml.writeAttribute(QStringLiteral("key"), key);
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    if (xml.hasError() || !file.commit()) {
        report(tr("The preset manifest %1 could not be written: %2.").arg(file.fileName(), file.errorString()));
        return false;
    }
    // The favourites are stored along with each complete manifest. The result is therefore false
    // when only they fail, although the manifest itself has been written.
    return saveFavorites();
}

void SettingsManager::setAsideManifest(const QString &reason)
{
    const QString path = manifestPath();
    QString aside = path + QStringLiteral(".damaged");
    // Looks for a free name so that earlier copies are kept: ".damaged", then ".damaged-2",
    // ".damaged-3" and so on. If the rename fails, the folders are still read again, and only the
    // message differs.
    for (int n = 2; QFile::exists(aside); ++n)
        aside = path + QStringLiteral(".damaged-%1").arg(n);
    if (QFile::rename(path, aside))
        report(tr("The preset manifest is damaged (%1); it was kept as %2 and the folders are read again.")
                   .arg(reason, aside));
    else
        report(tr("The preset manifest is damaged (%1); the folders are read again.").arg(reason));
}

// Fills the library from the manifest and returns false when the folders have to be scanned
// instead. Entries read up to the failure may still be in the map then, so the caller clears
// before it scans.
bool SettingsManager::loadManifest()
{
    clearLibrary();
    if (m_userFolder.isEmpty())
        return false;
    QFile file(manifestPath());
    if (!OwnFile::openOrSetAside(file, QIODevice::ReadOnly))
        return false;
    QXmlStreamReader xml(&file);
    xml.readNext();
    if (xml.tokenType() == QXmlStreamReader::StartDocument)
        xml.readNext();
    // A file of zero length raises PrematureEndOfDocumentError and counts as readable with no
    // entries; another XML error this early leads to a scan.
    if (xml.tokenType() != QXmlStreamReader::StartElement) {
        // An empty file lists nothing; the verification finds what is missing.
        return !xml.hasError() || xml.error() == QXmlStreamReader::PrematureEndOfDocumentError;
    }
    if (xml.name() != manifestRootName(AppEnvironment::instance().localeName()))
        return false; // written under another language
    QHash<QString, QSet<QString>> userNames;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        if (xml.name() == QLatin1String("skipped")) {
            const QString key = attributes.value(QLatin1String("key")).toString();
            // A skipped key needs one of the two prefixes settingKey gives and a valid path behind
            // it. A bad one is just dropped, whereas a bad path of a preset rejects the whole
            // manifest.
            if ((key.startsWith(QLatin1Char('<')) || key.startsWith(QLatin1Char('>'))) && isSafeRelativePath(key.mid(1)))
                m_skippedKeys.insert(key);
            continue;
        }
        if (xml.name() != QLatin1String("s"))
            continue;
        QString category = attributes.value(QLatin1String("cat")).toString();
        QString name = attributes.value(QLatin1String("set")).toString();
        const QString tooltip = attributes.value(QLatin1String("tooltip")).toString();
        const bool user = attributes.value(QLatin1String("user")) == QLatin1String("YES");
        const bool recent = attributes.value(QLatin1String("recent")) == QLatin1String("YES");
        bool isNumber = false;
        const int filterMode = attributes.value(QLatin1String("filterMode")).toInt(&isNumber);
        const QString path = attributes.value(QLatin1String("path")).toString();
        // The key is built from the path, so an entry without one makes the list unusable. The
        // file is not set aside in this case.
        if (path.isEmpty())
            return false;
        if (!isSafeRelativePath(path)) {
            // A path out of its folder would let delete and rename reach any file.
            setAsideManifest(tr("the path \"%1\" leaves the preset folder").arg(path));
            return false;
        }
        if (category.isEmpty())
            category = tr("Unknown Category");
        if (name.isEmpty())
            name = tr("Unknown Name");
        // Same rule as in the scan: the first entry of a category and name wins. Here recent has
        // to be tested as well, because the file lists Recently Used presets with user "NO".
        if (user || recent) {
            QSet<QString> &names = userNames[category];
            if (names.contains(name))
                continue;
            names.insert(name);
        }
        // For a Recently Used preset user is false and recent true, which still yields the "<" key
        // that the scan gives the same file.
        m_loadOrder.append(addEntry(category, name, path, tooltip, user, recent, isNumber ? filterMode : 0, false));
    }
    // atEnd() also becomes true on an error, so a file that was cut short leaves the loop normally
    // and is recognised only here.
    if (xml.hasError()) {
        setAsideManifest(xml.errorString());
        return false;
    }
    return true;
}

// Rebuilds the library: manifest first, folder scan as the fallback, then the background check and
// the favourites. With both folders empty it stays cleared.
void SettingsManager::loadLibrary()
{
    clearLibrary();
    if (m_factoryFolder.isEmpty() && m_userFolder.isEmpty())
        return;
    if (!loadManifest()) {
        // The manifest may have been rejected halfway, with its first entries already added.
        clearLibrary();
        scanFolders();
        // At construction there is no browser yet, so this only notes the write for setBrowser.
        // The flag is reset afterwards, because the library now comes from the folders and later
        // writes are wanted again.
        DumpSettingsInfo();
        m_manifestInvalid = false;
    }
    if (QFile::exists(manifestPath()))
        startVerification();
    // Comes after the entries exist. The favourites file holds keys, and a key without an entry
    // would be taken as outdated and dropped from the file.
    loadFavorites();
    int factory = 0;
    int user = 0;
    {
        QMutexLocker locker(&m_entriesMutex);
        // "||" binds tighter than "?:", and the conditional yields one of the two counters itself,
        // which is then incremented.
        for (const SettingEntryPtr &e : qAsConst(m_entries))
            ++(e->user || e->recent ? user : factory);
    }
    LogToConsole(QStringLiteral("Presets: %1 factory presets from %2, %3 of the user's")
                     .arg(factory)
                     .arg(m_factoryFolder)
                     .arg(user));
}

// Starts a check of the loaded list unless one is already running. The thread gets its own copy of
// keys, paths and folders, so it need not touch the map, which may change meanwhile.
void SettingsManager::startVerification()
{
    if (m_verification)
        return;
    VerifyManifestThread::Snapshot snapshot;
    snapshot.factoryFolder = m_factoryFolder;
    snapshot.userFolder = m_userFolder;
    snapshot.skippedKeys = m_skippedKeys;
    {
        QMutexLocker locker(&m_entriesMutex);
        for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
            snapshot.keys.insert(it.key());
            snapshot.paths.insert(it.key(), ((it.value()->user || it.value()->recent) ? m_userFolder : m_factoryFolder)
                                                + it.value()->path);
        }
    }
    // m_makeVerification, when set, supplies the thread object in place of the standard one.
    // Either way the manager is passed as parent, and the destructor looks among its children for
    // threads to stop.
    m_verification = m_makeVerification ? m_makeVerification(std::move(snapshot), this)
                                         : new VerifyManifestThread(std::move(snapshot), this);
    // Connected before the start so that a quick end is not missed. The signal is emitted in the
    // worker thread, so the slot runs queued in the manager's own thread.
    connect(m_verification, &QThread::finished, this, &SettingsManager::SanitizeManifestDone);
    m_verification->start();
}

void SettingsManager::waitForVerification()
{
    // Waits for the thread's work only. SanitizeManifestDone is still queued when this returns and
    // runs once the event loop does.
    if (m_verification)
        m_verification->wait();
}

// Takes in the result of a verification. sender() tells which thread ended, since one replaced by
// a change of the user folder reports here as well and has to be deleted too.
void SettingsManager::SanitizeManifestDone()
{
    auto *thread = qobject_cast<VerifyManifestThread *>(sender());
    if (!thread)
        return;
    thread->deleteLater();
    // A superseded one checked a folder the library no longer reads.
    if (thread != m_verification)
        return;
    // Cleared before anything is reloaded, because startVerification does nothing while it is set
    // and loadLibrary below may want a new check.
    m_verification = nullptr;
    // An interrupted check did not see the whole list, so its findings are not used.
    if (thread->isInterruptionRequested())
        return;
    if (thread->manifestInvalid()) {
        // With the file gone, loadManifest fails and loadLibrary turns to the folders.
        QFile::remove(manifestPath());
        m_manifestInvalid = true;
    }
    if (thread->userPresetUnlisted())
        m_importScanPending = true;
    // After its scan loadLibrary resets m_manifestInvalid, so an import scan that is pending can
    // still run below in the same call.
    if (m_manifestInvalid) {
        loadLibrary();
        if (m_browser)
            m_browser->refresh(true);
    }
    if (m_importScanPending && !m_manifestInvalid) {
        // Reset before the call, not after it: without a browser scanForImportedSettings sets the
        // flag again, and that must last until setBrowser.
        m_importScanPending = false;
        scanForImportedSettings();
    }
    emit verificationFinished();
}

// ---- Browser, menus, tooltips

void SettingsManager::setBrowser(SettingsSceneInterface *scene)
{
    // While m_browserReady is false, scans add entries without showing them. A null scene detaches
    // the browser and leaves it that way.
    m_browser = scene;
    m_browserReady = false;
    if (!scene)
        return;
    scene->clearSettings();
    // Load order decides the order of the items. Keys of files that were left out or deleted since
    // are passed over.
    for (const QString &key : qAsConst(m_loadOrder)) {
        if (contains(key))
            showEntryInBrowser(key);
    }
    scene->refresh(true);
    scene->restoreExpandedCategories();
    m_browserReady = true;
    // A write asked for before there was a browser can run now that the browser can supply the
    // order.
    if (m_manifestWritePending)
        DumpSettingsInfo();
    if (m_importScanPending) {
        m_importScanPending = false;
        // Runs from the event loop after the caller has finished. As the manager is the timer's
        // context object, the call is dropped if the manager is destroyed first.
        QTimer::singleShot(10, this, &SettingsManager::scanForImportedSettings);
    }
}

// Builds one submenu per category, with factory and user presets mixed and Recently Used ones left
// out. An action carries the preset's key as its data, which is how the receiver knows what was
// picked.
void SettingsManager::addPresetMenus(QMenu *parent, QActionGroup *group) const
{
    QMap<QString, QList<QPair<QString, QString>>> byCategory;
    {
        QMutexLocker locker(&m_entriesMutex);
        for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
            if (!it.value()->recent)
                byCategory[it.value()->category].append({it.value()->name, it.key()});
        }
    }
    auto caseless = [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; };
    QStringList categories = byCategory.keys();
    // QMap returns its keys sorted by case. The stable sort without case keeps that order for
    // categories such as "Abc" and "abc", so their places do not change between calls.
    std::stable_sort(categories.begin(), categories.end(), caseless);
    for (const QString &category : qAsConst(categories)) {
        QList<QPair<QString, QString>> &pairs = byCategory[category];
        std::stable_sort(pairs.begin(), pairs.end(),
                         [&caseless](const auto &a, const auto &b) { return caseless(a.first, b.first); });
        auto *menu = new QMenu(MenuText::literal(category), parent);
        parent->addMenu(menu);
        for (const auto &pair : qAsConst(pairs)) {
            // The action belongs to the group, not to the menu, so the group's lifetime decides
            // how long it exists.
            auto *action = new QAction(MenuText::literal(pair.first), group);
            action->setData(pair.second);
            menu->addAction(action);
        }
    }
}

QString SettingsManager::wrapTooltip(const QString &description)
{
    QString text = description;
    // The added space lets the split below end a word at a blank line: "a\n\nb" becomes the words
    // "a\n\n" and "b".
    text.replace(QLatin1String("\n\n"), QLatin1String("\n\n "));
    if (text.size() <= 39)
        return text;
    const QStringList words = text.split(QLatin1Char(' '));
    QString result;
    int lineStart = 0;
    for (int i = 0; i < words.size(); ++i) {
        const QString &word = words.at(i);
        result += word;
        // A line break inside a word restarts the count behind the whole word, not behind the
        // break.
        if (word.contains(QLatin1Char('\n')))
            lineStart = result.size();
        if (!word.endsWith(QLatin1Char('\n')))
            result += QLatin1Char(' ');
        // A line is broken after the word that takes it past 40 characters, trailing space
        // included. With eight words of five letters the line holds 36 after the sixth and 42
        // after the seventh, so the break follows the seventh. The last word gets none.
        if (i + 1 < words.size() && result.size() - lineStart > 40) {
            result += QLatin1Char('\n');
            lineStart = result.size();
        }
    }
    return result;
}

// ---- Applying

bool SettingsManager::loadSetting(const QString &key, MediaParams &edit) const
{
    if (key.isEmpty())
        return false;
    const SettingEntryPtr e = entry(key);
    if (!e)
        return false;
    const bool read = PresetCheck::read(settingPath(key), edit, false, nullptr, e->user || e->recent);
    // Overrides what the file says with where the library found it. This happens even when reading
    // failed, so the return value decides whether edit may be used.
    edit.setValue(EditKey::UserSetting, e->user || e->recent);
    return read;
}

QString SettingsManager::applySettingTo(const QString &key, MediaParams &target) const
{
    const SettingEntryPtr e = entry(key);
    if (!e)
        return QString();
    // Read into a local edit first, so target keeps its content when the file cannot be read.
    MediaParams read;
    if (!PresetCheck::read(settingPath(key), read, false, nullptr, e->user || e->recent))
        return QString();
    // A Recently Used preset gets false, like its entry, so that onNewParameters can find it again
    // by category, name and this value.
    read.setValue(EditKey::UserSetting, e->user);
    target = read;
    applyMaskRule(target);
    // This is the name stored in the file, not the one in the entry. applySetting takes an empty
    // result as "nothing applied".
    return read.value(EditKey::SettingName).toString();
}

void SettingsManager::applyMaskRule(MediaParams &target) const
{
    // A preset without a mask, applied to an image whose mask is empty, gets
    // an inverted empty mask: the preset applies to the whole image.
    const MediaParams *shown = m_browser ? m_browser->shownItemParams() : nullptr;
    const int strokes = fourCharCode("BRst");
    // A preset that brings its own strokes, in the current layer or the global part, is left
    // alone, as is everything when no image is shown.
    if (!shown || target.currentLayer().values.contains(strokes) || target.global().values.contains(strokes))
        return;
    // list is a copy, so inverting it below does not change the shown image. A mask with strokes,
    // or one already inverted, is kept as the user has it.
    StrokeList list = shown->value(strokes).value<StrokeList>();
    if (!list.isEmpty() || list.isInverted())
        return;
    list.invert();
    target.setValue(strokes, QVariant::fromValue(list));
    target.addMissingDefaults(false);
}

void SettingsManager::storeShownWhitePoint(MediaParams &edit) const
{
    // The white point is taken from the image on screen, not from the edit being saved. Without a
    // browser the default one is stored.
    const QPointF white = m_browser ? m_browser->shownItemWhitePoint() : SettingsSceneInterface::defaultWhitePoint();
    edit.setValue(fourCharCode("CFbx"), white.x());
    edit.setValue(fourCharCode("CFby"), white.y());
}

void SettingsManager::settleLayersForSaving(MediaParams &edit)
{
    // An edit with a single layer is left as it is, its modified mark included.
    if (edit.layerCount() <= 1)
        return;
    // Before the preset's own name goes into every layer: an automatic name
    // would show the preset's name on every layer once it is applied.
    for (int index = 0; index < edit.layerCount(); ++index) {
        edit.setValue(index, fourCharCode("SEmo"), false);
        MediaParams::Layer layer = edit.layer(index);
        if (!layer.autoName)
            continue;
        // displayName is read while the layer still names itself automatically, and its result is
        // then fixed as plain text. layer is a copy, so setLayer has to write it back.
        layer.name = layer.displayName();
        layer.autoName = false;
        edit.setLayer(index, layer);
    }
}

// Emits the preset's edit and returns its name. When the preset cannot be applied, nothing is
// emitted and the selection in the browser stays where it was.
QString SettingsManager::applySetting(const QString &key, bool select, bool layerHandled, bool userSelected)
{
    auto edit = std::make_shared<MediaParams>();
    const QString name = applySettingTo(key, *edit);
    if (name.isEmpty())
        return name;
    emit newParametersFromSettingsManager(edit, layerHandled, userSelected);
    if (select && m_browser)
        m_browser->selectSetting(key, false);
    return name;
}

void SettingsManager::sendParameters(const MediaParams &edit)
{
    // The edit is copied, so receivers that keep the pointer do not depend on the caller's object.
    emit newParametersFromSettingsManager(std::make_shared<MediaParams>(edit), false, true);
}

// Makes the browser follow the edit. Both name and category have to be present in the current
// layer or the global part; otherwise the lookup would run with empty texts.
void SettingsManager::onNewParameters(const MediaParamsPtr &edit, bool currentChanged)
{
    if (!edit)
        return;
    auto holds = [&edit](int key) {
        return edit->currentLayer().values.contains(key) || edit->global().values.contains(key);
    };
    if (!holds(EditKey::SettingName) || !holds(EditKey::SettingCategory))
        return;
    const QString key = findSettingKey(edit->value(EditKey::SettingCategory).toString(),
                                       edit->value(EditKey::SettingName).toString(),
                                       edit->value(EditKey::UserSetting).toBool());
    // An edit changed since its preset was applied no longer equals that preset, so it is not
    // selected.
    if (!key.isEmpty() && !edit->value(fourCharCode("SEmo")).toBool() && m_browser)
        m_browser->selectSetting(key, currentChanged);
}

void SettingsManager::onCurrentLayerChanged()
{
    m_editCopies.clear();
}

bool SettingsManager::isLibrarySetting(const MediaParams &edit) const
{
    // Compares name, category and user flag only; whether the values still match the preset's file
    // is not looked at.
    return !findSettingKey(edit.value(EditKey::SettingCategory).toString(), edit.value(EditKey::SettingName).toString(),
                           edit.value(EditKey::UserSetting).toBool())
                .isEmpty();
}

// ---- Saving and file operations

void SettingsManager::trimRecentlyUsed(const QString &folder)
{
    // Sorted with the newest first, so whatever lies beyond the number to keep is the oldest. With
    // 13 files, indexes 11 and 12 go.
    const QFileInfoList files
        = QDir(folder).entryInfoList({QStringLiteral("*.r1o")}, QDir::Files, QDir::Time);
    for (int i = kRecentlyUsedKept; i < files.size(); ++i) {
        const QString relative = relativePath(files.at(i).absoluteFilePath(), true);
        if (!relative.isEmpty())
            deleteSetting(settingKey(relative, true, true), true);
        // Normally the file is already gone by now. This removes it when the library had no entry
        // for it or the move to the trash failed.
        QFile::remove(files.at(i).absoluteFilePath());
    }
}

// Stores the edit as a new file in the Recently Used folder and returns its key, or an empty
// string when there is no user folder or writing fails. The edit of the caller is not changed.
QString SettingsManager::saveRecentlyUsed(const MediaParams &source)
{
    if (m_userFolder.isEmpty())
        return QString();
    QString baseName = source.value(EditKey::SettingName).toString();
    if (baseName.isEmpty())
        baseName = PresetNameTexts::newPreset();
    const QString sourceCategory = source.value(EditKey::SettingCategory).toString();
    const bool modified = source.value(fourCharCode("SEmo")).toBool();
    if (modified)
        baseName += QLatin1Char(' ') + tr("(modified)");
    // Recently Used names have to differ, because the next load keeps just the first preset of a
    // category and name.
    QSet<QString> taken;
    {
        QMutexLocker locker(&m_entriesMutex);
        for (const SettingEntryPtr &e : qAsConst(m_entries)) {
            if (e->recent)
                taken.insert(e->name);
        }
    }
    QString name = baseName;
    // With "Soft" taken, n = 1 gives "Soft (2)"; if that is taken too, n = 2 gives "Soft (3)".
    for (int n = 1; taken.contains(name); ++n)
        name = baseName + QStringLiteral(" (%1)").arg(n + 1);

    const QString folder = m_userFolder + QLatin1Char('/') + recentlyUsedFolderName() + QLatin1Char('/');
    const QDateTime now = QDateTime::currentDateTime();
    const QString stamp = now.toString(QStringLiteral("yyyy_MM_dd_hh_mm_ss"));
    QString fileName;
    // The stamp counts whole seconds, so two saves within one second get the endings "_1" and
    // "_2".
    for (int counter = 1;; ++counter) {
        fileName = QStringLiteral("%1_%2.r1o").arg(stamp).arg(counter);
        if (!QFile::exists(folder + fileName))
            break;
    }
    // Gives, for example, "Based on Portrait | Soft (modified)" and, after a blank line, the date.
    // An edit without a name is described as a new preset, without a category.
    QString description = source.value(EditKey::SettingName).toString();
    if (description.isEmpty())
        description = PresetNameTexts::newPreset();
    if (description != PresetNameTexts::newPreset())
        description = sourceCategory + QStringLiteral(" | ") + description;
    description = tr("Based on ") + description;
    if (modified)
        description += QLatin1Char(' ') + tr("(modified)");
    description += QStringLiteral("\n\n") + tr("Applied on: ") + QLocale().toString(now.date(), QLocale::LongFormat);

    if (!AppEnvironment::instance().makePath(folder)) {
        report(tr("The folder %1 could not be created.").arg(folder));
        return QString();
    }
    // Done while the new file does not exist yet, so the trimming cannot touch it.
    trimRecentlyUsed(folder);

    MediaParams edit = source;
    edit.setCurrentLayer(0);
    storeShownWhitePoint(edit);
    edit.setValue(EditKey::UserSetting, true);
    settleLayersForSaving(edit);
    edit.setSettingInfo(name, m_recentCategory, description);
    QString error;
    if (!edit.saveToFile(folder + fileName, kFilterFolder, &error)) {
        report(tr("The Recently Used preset %1 could not be written: %2").arg(folder + fileName, error));
        return QString();
    }
    bool isNumber = false;
    const int filterMode = edit.value(fourCharCode("FiMO")).toInt(&isNumber);
    const QString key = addEntry(m_recentCategory, name, relativePath(folder + fileName, true), description, true,
                                 true, isNumber ? filterMode : 0, false);
    // The browser has to hold the entry before DumpSettingsInfo runs, because the manifest lists
    // the browser's keys.
    showEntryInBrowser(key);
    DumpSettingsInfo();
    return key;
}

// The common end of saving, copying and editing: writes the file and replaces the entry. On
// failure it returns an empty key with the library unchanged. Showing the entry and writing the
// manifest are left to the callers.
QString SettingsManager::writeUserPreset(MediaParams &edit, const QString &category, const QString &name,
                                         const QString &description, bool favourite)
{
    const QString path = QDir::cleanPath(m_userFolder + QLatin1Char('/') + presetFileName(category, name));
    edit.setSettingInfo(name, category, description);
    QString error;
    if (!AppEnvironment::instance().makePath(m_userFolder) || !edit.saveToFile(path, kFilterFolder, &error)) {
        if (m_prompter)
            m_prompter->critical(tr("The file could not be written."));
        report(tr("The preset %1 could not be written: %2").arg(path, error));
        return QString();
    }
    bool isNumber = false;
    const int filterMode = edit.value(fourCharCode("FiMO")).toInt(&isNumber);
    // The key follows from the path, and the path from category and name, so a preset saved under
    // the same two texts gets the same key.
    const QString key = settingKey(relativePath(path, true), true, false);
    if (m_browser && contains(key))
        m_browser->removeSetting(key, true); // a preset that was replaced
    // Removed first so that the search model drops the old item before one with the same key is
    // added.
    removeEntry(key);
    addEntry(category, name, relativePath(path, true), description, true, false, isNumber ? filterMode : 0,
             favourite);
    // A replaced preset keeps its place in the order.
    if (!m_loadOrder.contains(key))
        m_loadOrder.append(key);
    return key;
}

QString SettingsManager::saveUserPreset(const MediaParams &source)
{
    // The details of a user preset come from the dialog, so without one nothing is saved.
    if (m_userFolder.isEmpty() || !m_prompter) {
        LogToConsole(QStringLiteral("A user preset is not saved without the preset dialog"));
        return QString();
    }
    MediaParams edit = source;
    edit.setCurrentLayer(0);
    storeShownWhitePoint(edit);
    QString name = source.value(EditKey::SettingName).toString();
    QString category = source.value(EditKey::SettingCategory).toString();
    QString description = source.value(EditKey::SettingDescription).toString();
    // The dialog changes name, category and description in place; the path and the key below
    // follow from what the user entered.
    if (!m_prompter->editSettingInfo(name, category, description, edit, true))
        return QString();
    Analytics::track(QStringLiteral("Rendering Presets"), QStringLiteral("Created User Preset"));
    const QString path = QDir::cleanPath(m_userFolder + QLatin1Char('/') + presetFileName(category, name));
    if (QFile::exists(path) && !m_prompter->confirmReplace(path, name))
        return QString();
    // A preset of this category and name may lie in another file, for instance one copied into a
    // subfolder. The next load would keep only one of the two, so the old one has to go.
    const QString oldKey = findSettingKey(category, name, true);
    // Taken now, because settingPath needs the entry and that is removed further down.
    const QString oldPath = oldKey.isEmpty() ? QString() : QDir::cleanPath(settingPath(oldKey));
    settleLayersForSaving(edit);
    // The new file first: a failed write leaves the preset it would replace.
    const QString key = writeUserPreset(edit, category, name, description, false);
    if (key.isEmpty())
        return QString();
    // When both keys are equal, writeUserPreset has already replaced the entry, and the old path
    // is the new file.
    if (!oldKey.isEmpty() && oldKey != key) {
        if (m_browser)
            m_browser->removeSetting(oldKey, true);
        removeEntry(oldKey);
        // The replaced preset's file would come back with the next scan.
        if (QFile::exists(oldPath) && !moveToTrash(QFileInfo(oldPath)))
            report(tr("The replaced preset file %1 could not be moved to the trash.").arg(oldPath));
    }
    showEntryInBrowser(key);
    DumpSettingsInfo();
    return key;
}

// Writes a copy of a preset, of whatever kind, as a user preset under the details the user enters.
// The source stays, unless the user picks its own file name and confirms the replacement.
QString SettingsManager::saveToUserPreset(const QString &key)
{
    MediaParams edit;
    if (!readEntryFile(entry(key), settingPath(key), edit))
        return QString();
    if (!m_prompter) {
        LogToConsole(QStringLiteral("A preset is not copied without the preset dialog"));
        return QString();
    }
    QString name = edit.value(EditKey::SettingName).toString();
    QString category = edit.value(EditKey::SettingCategory).toString();
    QString description = edit.value(EditKey::SettingDescription).toString();
    if (!m_prompter->editSettingInfo(name, category, description, edit, false))
        return QString();
    const QString path = QDir::cleanPath(m_userFolder + QLatin1Char('/') + presetFileName(category, name));
    if (QFile::exists(path) && !m_prompter->confirmReplace(path, name))
        return QString();
    const QString newKey = writeUserPreset(edit, category, name, description, false);
    if (newKey.isEmpty())
        return QString();
    // The window's edit is now the saved preset.
    FilterHost::setCurrentMainWindowModified(false);
    // Shown before the manifest is written, which takes its list from the browser, and before the
    // item is revealed and selected.
    showEntryInBrowser(newKey);
    DumpSettingsInfo();
    if (m_browser) {
        m_browser->revealSetting(newKey);
        m_browser->selectSetting(newKey, false);
    }
    return newKey;
}

bool SettingsManager::exportSetting(const QString &key)
{
    const SettingEntryPtr e = entry(key);
    if (!e || !m_prompter)
        return false;
    QSettings native;
    native.beginGroup(QStringLiteral("FilterDialog/") + kFilterFolder);
    QString startFolder = native.value(QStringLiteral("Export Folder")).toString();
    if (startFolder.isEmpty())
        startFolder = QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation).value(0);

    const QString source = settingPath(key);
    // Only files in the user folder are examined here; factory presets skip the check.
    const QString foreign = (e->user || e->recent) ? OwnFile::problem(source) : QString();
    if (!foreign.isEmpty()) {
        m_prompter->warning(OwnFile::refusal(source, foreign));
        return false;
    }
    MediaParams edit;
    QString name = e->name;
    QString category = e->category;
    bool rewrite = false;
    // A Recently Used preset carries the collective category and a passing name, so the user is
    // asked for new details and the file is built anew. Other presets are copied byte for byte
    // under their own file name.
    if (readEntryFile(e, source, edit)
        && edit.value(EditKey::SettingCategory).toString() == m_recentCategory) {
        name = tr("Exported Preset Name");
        QString description = edit.value(EditKey::SettingDescription).toString();
        if (!m_prompter->editSettingInfo(name, category, description, edit, false))
            return false;
        edit.setSettingInfo(name, category, description);
        rewrite = true;
    }
    const QString folder = m_prompter->chooseFolder(startFolder);
    if (folder.isEmpty())
        return false;
    // Remembered as soon as it is chosen, even if the export fails later.
    native.setValue(QStringLiteral("Export Folder"), folder);
    const QString target = folder + QLatin1Char('/')
                           + (rewrite ? presetFileName(category, name) : QFileInfo(source).fileName());
    // A folder the user chose: never written through another user's link
    // there or on the way to it.
    const QString link =
        !SharedFolderLinks::mayFollow(target) ? target : SharedFolderLinks::refusedLinkOn(folder);
    if (!link.isEmpty()) {
        m_prompter->warning(tr("The preset file could not be exported: %1").arg(SharedFolderLinks::refusal(link)));
        return false;
    }
    if (QFile::exists(target)) {
        if (!m_prompter->confirm(
                tr(" '%1' already exists. Would you like to replace it? This operation cannot be undone").arg(e->name)))
            return false;
        // The old file goes to the trash before the new one is written; if it cannot be moved, the
        // export stops and the old file stays.
        if (!moveToTrash(QFileInfo(target))) {
            m_prompter->critical(tr("The file '%1' could not be deleted.\n Please make sure it is writable and that "
                                    "is not opened by another process.")
                                     .arg(target));
            return false;
        }
    }
    QByteArray bytes;
    if (rewrite) {
        bytes = edit.toXmlString(true, kFilterFolder, false).toUtf8();
    } else {
        QFile in(source);
        if (in.open(QIODevice::ReadOnly))
            bytes = in.readAll();
    }
    CheckedSaveFile out(target);
    out.setChosenByUser();
    // The tests run in this order and stop at the first failure, so commit is reached only after
    // the full number of bytes was written. Empty bytes mean the source could not be read and
    // count as a failure, so no empty preset is created.
    const bool written = !bytes.isEmpty() && out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size()
                         && out.commit();
    if (!written) {
        out.cancelWriting();
        m_prompter->warning(tr("The preset file could not be exported."));
        return false;
    }
    m_prompter->information(tr("The preset file was exported successfully."));
    return true;
}

void SettingsManager::deleteSelectedSetting()
{
    if (!m_browser)
        return;
    // Without a selection the key is empty, finds no entry and deletes nothing.
    deleteSetting(m_browser->selectedKey(), false);
    m_browser->clearSelection();
}

void SettingsManager::selectedSettingToggleFavorite()
{
    if (m_browser && !m_browser->selectedKey().isEmpty())
        toggleFavorite(m_browser->selectedKey());
}

void SettingsManager::onUserFolderChanged(const QString &userSettingsFolder)
{
    // It stops at its next file, off this thread, and goes when it ends.
    if (m_verification) {
        // With the member cleared, SanitizeManifestDone recognises this thread as superseded: it
        // deletes it and ignores the result.
        m_verification->requestInterruption();
        m_verification = nullptr;
    }
    const QStringList all = keys();
    for (const QString &key : all) {
        const SettingEntryPtr e = entry(key);
        // The marks belong to the old folder, where the favourites file lies. They are taken off
        // factory presets as well but not saved, so the old file keeps them for a later return.
        if (e->favourite) {
            e->favourite = false;
            if (m_browser)
                m_browser->setSettingData(key, QStringLiteral("favs"), false);
        }
        if (e->user || e->recent) {
            if (m_browser)
                m_browser->removeSetting(key, true);
            removeEntry(key);
            m_loadOrder.removeAll(key);
        }
    }
    // Changed only after the loop, which removes what came from the old folder. What follows reads
    // from the new one.
    m_userFolder = QDir::cleanPath(userSettingsFolder);
    if (m_browser) {
        // Also reads the new folder's favourites and writes its manifest, steps that need the new
        // path.
        scanForImportedSettings();
        m_browser->refresh(true);
        return;
    }
    // Without a browser the new folder is read at once.
    QSet<QString> visited;
    QHash<QString, QSet<QString>> userNames;
    ScanDirectoryAndLoad(m_userFolder, true, visited, userNames);
    loadFavorites();
}

void SettingsManager::attachCompleter(QLineEdit *lineEdit)
{
    // The completer belongs to the line edit and goes with it, while the model stays with the
    // manager and serves several edits.
    auto *completer = new QCompleter(m_searchModel, lineEdit);
    completer->setModelSorting(QCompleter::CaseInsensitivelySortedModel);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchContains);
    completer->popup()->setObjectName(QStringLiteral("keywordAutocompletePopup"));
    lineEdit->setCompleter(completer);
    // The clearing runs later from the event loop, and the line edit may be gone by then; the
    // QPointer turns null in that case.
    QPointer<QLineEdit> edit(lineEdit);
    connect(completer, QOverload<const QString &>::of(&QCompleter::activated), lineEdit, [edit] {
        // After the caller's own handlers ran.
        QTimer::singleShot(0, edit, [edit] {
            if (edit)
                edit->setText(QString());
        });
    });
}

bool SettingsManager::editSetting(const QString &key)
{
    const SettingEntryPtr old = entry(key);
    // Recently Used presets are refused too, since their user flag is off.
    if (!old || !old->user)
        return false;
    if (!m_prompter) {
        LogToConsole(QStringLiteral("Preset details cannot be edited without a dialog"));
        return false;
    }
    const QString oldPath = QDir::cleanPath(settingPath(key));
    MediaParams edit;
    if (!PresetCheck::loadOwnFile(oldPath, edit, true)) {
        // Saving an edit that was not read would empty the preset.
        m_prompter->critical(tr("The preset file '%1' could not be read.").arg(oldPath));
        return false;
    }
    QString name = old->name;
    QString category = old->category;
    QString description = edit.value(EditKey::SettingDescription).toString();
    if (!m_prompter->editSettingInfo(name, category, description, edit, false))
        return false;
    const QString newPath = QDir::cleanPath(m_userFolder + QLatin1Char('/') + presetFileName(category, name));
    // Changing just the description leaves the path as it is, and the file is rewritten in place.
    // Renaming "Portrait__Soft.r1o" to "Portrait__Softer.r1o" counts as a move.
    const bool moved = newPath != oldPath;
    if (moved && QFile::exists(newPath) && !m_prompter->confirmReplace(newPath, name))
        return false;

    // The new file first: when it cannot be written the preset stays as it was.
    const QString newKey = writeUserPreset(edit, category, name, description, old->favourite);
    if (newKey.isEmpty())
        return false;
    // After a move the former file still exists and would come back at the next scan. If the trash
    // refuses it, this is reported, but the library goes on with the new preset.
    if (moved) {
        if (!moveToTrash(QFileInfo(oldPath)))
            report(tr("The former preset file %1 could not be moved to the trash.").arg(oldPath));
        if (m_browser)
            m_browser->removeSetting(key, true);
        removeEntry(key);
        m_loadOrder.removeAll(key);
    }
    showEntryInBrowser(newKey);
    DumpSettingsInfo();
    // DumpSettingsInfo stores the favourites only when it runs to its end. After a move the file
    // still holds the former key, so they are saved in any case.
    saveFavorites();
    // The open image shows the preset under its new name.
    const FilterPtr filter = IGeneralFilter::current() ? IGeneralFilter::current()->filter() : nullptr;
    if (filter) {
        const int filterMode = edit.value(EditKey::FilterMode).toInt();
        filter->setSettingCategory(category, filterMode);
        filter->setSettingName(name, filterMode);
    } else {
        LogToConsole(QStringLiteral("No whole-edit filter: the current edit keeps the preset's former name"));
    }
    return true;
}

// Moves the preset's file to the trash and then takes it out of browser, library and manifest. The
// trimming of Recently Used presets calls it without confirmation. It returns false when nothing
// was deleted.
bool SettingsManager::deleteSetting(const QString &key, bool withoutConfirmation)
{
    const SettingEntryPtr e = entry(key);
    if (!e)
        return false;
    if (!withoutConfirmation) {
        if (!m_prompter) {
            LogToConsole(QStringLiteral("A preset is not deleted without asking"));
            return false;
        }
        if (!m_prompter->confirm(tr("Are you sure you want to delete %1? This operation cannot be undone.")
                                     .arg(QLatin1Char('\'') + e->name + QLatin1Char('\''))))
            return false;
    }
    const QString path = settingPath(key);
    // A file that is already missing does not stop the removal, so a stale entry can still be
    // deleted. A file that cannot be moved keeps its entry.
    if (QFile::exists(path) && !moveToTrash(QFileInfo(path))) {
        const QString message = tr("The file '%1' could not be deleted.\n Please make sure it is writable and that "
                                   "is not opened by another process.")
                                    .arg(path);
        if (m_prompter)
            m_prompter->critical(message);
        report(message);
        return false;
    }
    if (m_browser)
        m_browser->removeSetting(key, e->user);
    removeEntry(key);
    // When the manifest was not written, for instance without a browser, the key of a deleted
    // favourite would stay in the file. e is a shared pointer and is still valid after
    // removeEntry.
    if (!DumpSettingsInfo() && e->favourite)
        saveFavorites();
    Analytics::track(QStringLiteral("Rendering Presets"), QStringLiteral("Deleted User Preset"));
    return true;
}

// ---- Favourites

void SettingsManager::toggleFavorite(const QString &key)
{
    const SettingEntryPtr e = entry(key);
    if (!e)
        return;
    // Changes the entry in place, so other holders of the same pointer see the new mark. The
    // favourites file is rewritten at once.
    e->favourite = !e->favourite;
    if (m_browser)
        m_browser->setSettingData(key, QStringLiteral("favs"), e->favourite);
    saveFavorites();
}

// Sets the mark on the entries whose keys the file lists, one key per line; marks already set are
// not cleared. Call it only once the library is filled: a line without an entry counts as stale,
// and the file is then rewritten without it.
void SettingsManager::loadFavorites()
{
    if (m_userFolder.isEmpty())
        return;
    QFile file(favouritesPath());
    if (!OwnFile::openOrSetAside(file, QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    bool stale = false;
    while (!stream.atEnd()) {
        const QString line = stream.readLine();
        const SettingEntryPtr e = entry(line);
        if (!e) {
            stale = true;
            continue;
        }
        e->favourite = true;
        if (m_browser)
            m_browser->setSettingData(line, QStringLiteral("favs"), true);
    }
    // Closed before saveFavorites writes to the same path, which some platforms refuse while the
    // file is open.
    file.close();
    if (stale)
        saveFavorites();
}

// Rewrites the file from the marks in memory. The text is collected under the lock and written
// outside it, so other threads do not wait for the disk. Without favourites an empty file results,
// since writing 0 bytes counts as complete.
bool SettingsManager::saveFavorites()
{
    if (m_userFolder.isEmpty() || !AppEnvironment::instance().makePath(m_userFolder))
        return false;
    QByteArray text;
    {
        QMutexLocker locker(&m_entriesMutex);
        for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
            if (it.value()->favourite)
                text += it.key().toUtf8() + '\n';
        }
    }
    CheckedSaveFile file(favouritesPath());
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        report(tr("The favourite presets could not be saved to %1: %2.").arg(file.fileName(), file.errorString()));
        return false;
    }
    return true;
}

// ---- Preset files and keys

namespace {
// The characters a preset file name cannot hold, in the order in which they
// are replaced; the n-th becomes "-n-".
const char *const kEscapedCharacters[] = {"\\", ":", "<", ">", "/", "|", "\"", "*", "?", "'"};
// Has to equal the number of strings above. Position gives the code, so reordering them would
// change how existing file names are read.
constexpr int kEscapedCount = 10;
} // namespace

// "A/B: C" becomes "A-5-B-2- C", as "/" is the fifth and ":" the second of the characters. The
// codes can be turned back by presetDisplayName; the "_" written below cannot.
QString SettingsManager::escapeFileName(const QString &text)
{
    QString name = text;
    for (int i = 0; i < kEscapedCount; ++i)
        name.replace(QString::fromLatin1(kEscapedCharacters[i]), QStringLiteral("-%1-").arg(i + 1));
    name.replace(QLatin1String("  "), QLatin1String("_"));
    // Control characters (a NUL would cut the path short) have no code of
    // their own; like two spaces they become "_".
    for (QChar &c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char('_');
    }
    // "." and ".." name folders, never files.
    if (!name.isEmpty() && name.count(QLatin1Char('.')) == name.size())
        name.fill(QLatin1Char('_'));
    return name;
}

// Category "Portrait" and name " Soft " give "Portrait__Soft.r1o". Different names can meet in one
// file, such as "a  b" and "a_b", so the save methods ask before they replace an existing one.
QString SettingsManager::presetFileName(const QString &category, const QString &name)
{
    const QString trimmed = name.trimmed();
    const QString joined = category.isEmpty() ? trimmed : category + QLatin1String("__") + trimmed;
    return escapeFileName(joined + QLatin1String(".r1o"));
}

// The result ends with "/". Recently Used presets share one folder whatever the mode, and a mode
// folder equal to the filter folder adds no further step: "/u", "Lumivane" and "Mono" give
// "/u/Lumivane/Mono/".
QString SettingsManager::presetFolder(const QString &baseFolder, const QString &filterFolder,
                                      const QString &modeFolder, bool recent)
{
    const QString start = baseFolder + QLatin1Char('/') + filterFolder + QLatin1Char('/');
    if (recent)
        return start + recentlyUsedFolderName() + QLatin1Char('/');
    const QString mode = modeFolder == filterFolder ? QString() : modeFolder;
    return mode.isEmpty() ? start : start + mode + QLatin1Char('/');
}

QString SettingsManager::presetFilePath(const QString &category, const QString &name,
                                        const QString &baseFolder, const QString &filterFolder,
                                        const QString &modeFolder, bool recent)
{
    return presetFolder(baseFolder, filterFolder, modeFolder, recent) + presetFileName(category, name);
}

QString SettingsManager::presetDisplayName(const QString &fileText)
{
    // Matches a leading label up to the first colon, if a space follows it. It is removed before
    // the codes are turned back, so a colon that belongs to the name itself is not mistaken for
    // the end of a label.
    static const QRegularExpression label(QStringLiteral("^[^:]*: "));
    QString name = fileText;
    const QRegularExpressionMatch match = label.match(name);
    if (match.hasMatch())
        name.remove(match.capturedStart(), match.capturedLength());
    // Just the first "__" separates category and name; later ones stay as part of the name. "User:
    // Portrait__Soft" becomes "Portrait > Soft".
    const int separator = name.indexOf(QLatin1String("__"));
    if (separator >= 0)
        name.replace(separator, 2, QStringLiteral(" > "));
    for (int i = 0; i < kEscapedCount; ++i)
        name.replace(QStringLiteral("-%1-").arg(i + 1), QString::fromLatin1(kEscapedCharacters[i]));
    return name;
}

QString SettingsManager::unescapeFileName(const QString &stored)
{
    return presetDisplayName(stored);
}

QString SettingsManager::settingKey(const QString &relativePath, bool user, bool recent)
{
    // The prefix keeps a factory and a user preset with the same relative path apart. Manifest and
    // favourites file store these keys, so another form would orphan what is saved there.
    return ((user || recent) ? QLatin1Char('<') : QLatin1Char('>')) + relativePath;
}

QString SettingsManager::recentlyUsedFolderName()
{
    // Not translated, because the folder on disk has to be found again after a change of language.
    return QStringLiteral("Recently Used");
}
