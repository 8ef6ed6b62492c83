/*
 * Resolves a make and model to a shared profile: from the user database first, then the factory
 * database, then profiles made in code. A background load opens the factory database and fills an
 * in-memory user database from the user's folder; lookups wait for it or run on a pool thread once
 * it is done. A scan pairs profile files with the DCPs they name and replaces a database's content
 * in one transaction. Separate mutexes guard the caches, and counted uses let an install of
 * another manager wait until lookups of the old one have ended.
 */
#include "CameraProfileManager.h"
#include "OwnFile.h"
#include "ShowInShell.h"

#include "CheckedSaveFile.h"
#include "DcpFile.h"
#include "DngCameraProfile.h"
#include "FactoryCameraProfiles.h"
#include "InstalledAccessor.h"
#include "LogToConsole.h"
#include "ProductFolders.h"
#include "ProfileChangeDetector.h"
#include "SettingsWriteBatch.h"
#include "SharedSettings.h"

#include "BackgroundComputation.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QJsonDocument>
#include <QMessageBox>
#include <QMutexLocker>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <QTextStream>
#include <QThreadPool>
#include <QUrl>
#include <QWaitCondition>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <memory>

namespace {

const char kDisabledFilenamesKey[] = "disabledFilenames";
const char kPackageDirectoryKey[] = "packageCameraProfileDirectory";
// Deeper DCP folders than this are not scanned.
constexpr int kMaxDcpFolderDepth = 16;

// A local static is built on first use, thread-safely, so it is ready even for a call during
// static initialisation.
InstalledAccessor<CameraProfileManager*>& installedAccessor()
{
    static InstalledAccessor<CameraProfileManager*> accessor;
    return accessor;
}

// The uses of the installed manager. An install moves the current uses to
// the older ones and waits for those alone: uses taken after it never hold
// it up, and taking a use never waits for an install.
struct ManagerUses
{
    // Guards the generation and both counts. An install waiting on olderEnded releases it, so uses
    // can begin and end meanwhile.
    QMutex mutex;
    QWaitCondition olderEnded;
    // Goes up by one with each install. A use remembers the number it began under, which tells its
    // destructor which count it belongs to.
    quint64 generation = 0;
    int current = 0;
    int older = 0;
    // One install waits at a time, so only one older generation is held.
    QMutex installing;
};

ManagerUses& managerUses()
{
    static ManagerUses uses;
    return uses;
}

// A file of the user's own folders (`own`) only as the user's own regular
// file, never through a link or from another user's file.
bool readWholeFile(const QString& path, QByteArray& bytes, bool own = false)
{
    QFile file(path);
    if (own ? !OwnFile::open(file, QIODevice::ReadOnly) : !file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.readAll();
    // readAll() reports no failure of its own: a broken read would look like a short file, so the
    // file's error state decides.
    return file.error() == QFileDevice::NoError;
}

// The DCP profile of a file's bytes; null when they do not parse.
std::unique_ptr<DngCameraProfile> parseDcp(const QByteArray& bytes)
{
    auto profile = std::make_unique<DngCameraProfile>();
    if (!DcpFile::parse(std::vector<uint8_t>(bytes.cbegin(), bytes.cend()), *profile))
        return nullptr;
    return profile;
}

QString dcpPairText(const QString& uniqueCameraModel, const QString& profileName)
{
    return QStringLiteral("CameraModel=\"%1\", ProfileName=\"%2\"").arg(uniqueCameraModel, profileName);
}

// A file name without a folder part that ends in suffix (ignoring case).
bool isBareFileName(const QString& name, const QString& suffix)
{
    // Refusing a leading dot covers ".." and a bare ".dcp"; the separators are refused on every
    // platform. "a.dcp" passes, "../a.dcp" and "x\a.dcp" do not.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.startsWith(QLatin1Char('.')) && !name.contains(QChar(0)) &&
           name.endsWith(suffix, Qt::CaseInsensitive) && name.size() > suffix.size();
}

// The path of name in folder when the file exists there and, with links
// followed, still lies inside the folder; empty otherwise.
QString existingFileInside(const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return QString();
    // canonicalPath() is empty when the folder does not exist, and the test below then gives no
    // file.
    const QString root = QDir(folder).canonicalPath();
    const QFileInfo info(QDir(folder).filePath(name));
    const QString resolved = info.canonicalFilePath();
    // The slash after root matters: without it "/p/DCP2/a.dcp" would count as inside "/p/DCP".
    if (root.isEmpty() || resolved.isEmpty() || !info.isFile() || !resolved.startsWith(root + QLatin1Char('/')))
        return QString();
    return resolved;
}

// Makes names comparable that differ only in case, spaces or asterisks: "Model X*" becomes
// "modelx".
QString normalisedForMatch(const QString& text)
{
    QString result = text.toLower();
    result.remove(QLatin1Char(' '));
    result.remove(QLatin1Char('*'));
    return result;
}

// Writes bytes through a temporary file that replaces path only when whole.
bool writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    CheckedSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// Appends lines to a scan log; without a file nothing is written.
class ScanLog
{
public:
    explicit ScanLog(const QString& path)
        : m_file(path)
    {
        // The old log goes first, so a scan whose log cannot be opened does not leave an earlier
        // scan's text behind as if it were its own.
        QFile::remove(path);
        m_open = !path.isEmpty() && OwnFile::openOrSetAside(m_file, QIODevice::WriteOnly | QIODevice::Text);
    }

    void line(const QString& text)
    {
        if (!m_open)
            return;
        m_file.write(text.toUtf8() + '\n');
        // Flushed line by line, so that after an interrupted scan the log ends at the file being
        // worked on.
        m_file.flush();
    }

private:
    QFile m_file;
    bool m_open = false;
};

} // namespace

CameraProfileManager::CameraProfileManager(const QString& name, QObject* parent)
    : QObject(parent)
    , name(name)
    , factoryDatabase(new CameraProfileDatabase(name, this))
    , userDatabase(new CameraProfileDatabase(name, this))
    , loadWatcher(new QFutureWatcher<void>(this))
    , changeDetector(new ProfileChangeDetector(this))
{
    // Connected before any future is set, so a load that ends quickly cannot finish unnoticed.
    connect(loadWatcher, &QFutureWatcherBase::finished, this, &CameraProfileManager::loaded);
    // The object name is also the settings group, so it has to be set before the group is opened,
    // and a changed name would lose the stored list of disabled files.
    setObjectName(QStringLiteral("%1-%2").arg(QString::fromLatin1(metaObject()->className()), name));
    SharedSettings settings;
    settings.beginGroup(objectName());
    disabled = settings.value(QLatin1String(kDisabledFilenamesKey)).toStringList();
}

CameraProfileManager::~CameraProfileManager()
{
    // What a quit holds so far reaches its files before the waits.
    SettingsWriteBatch::flush();
    // The load works on this object's members from another thread, so nothing may be torn down
    // before it ends.
    waitForLoad();
    // Lookups still running use the manager.
    QList<QFuture<void>> running;
    {
        QMutexLocker lock(&lookupMutex);
        // Copied so that the waits below run without the lock that runLookup() takes.
        running = lookups;
    }
    for (QFuture<void>& lookup : running)
        lookup.waitForFinished();
    // Saved after the wait, because the load trims the list.
    SharedSettings settings;
    settings.beginGroup(objectName());
    settings.setValue(QLatin1String(kDisabledFilenamesKey), disabled);
}

// Returns at once when no load was started. Once it returns, what load() wrote may be read from
// this thread.
void CameraProfileManager::waitForLoad()
{
    loadFuture.waitForFinished();
}

// Starts the load on a background thread and returns; loaded is emitted when it ends. A second
// call first waits for the earlier load, since both write the same members.
void CameraProfileManager::initialize(const QString& folder, const QString& earlierFolder)
{
    waitForLoad();
    // Names the file a rebuild writes, even when the load ends up reading the one in the earlier
    // folder; rebuild() compares against it.
    factoryDatabaseFile = QDir(folder).filePath(QStringLiteral("CameraProfiles.db"));
    loadFuture = QtConcurrent::run(BackgroundComputation::threadPool(),
                                   [this, folder, earlierFolder] { load(folder, earlierFolder); });
    loadWatcher->setFuture(loadFuture);
}

// Must be called on the manager's own thread. then runs inside this call when the load is over,
// and otherwise after it, so a caller has to be ready for both. If context is destroyed first,
// then is not called.
void CameraProfileManager::whenLoaded(QObject* context, std::function<void()> then)
{
    if (isLoaded()) {
        then();
        return;
    }
    // The watcher reports on this thread, so the load cannot end unseen
    // between the test above and the connection.
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = connect(this, &CameraProfileManager::loaded, context, [once, then] {
        // Another initialize() emits loaded again; disconnecting first keeps then to a single
        // call.
        QObject::disconnect(*once);
        then();
    });
}

// Gives the profile, or null, to done: within this call if the caches can answer, and otherwise
// later, through a lookup on a pool thread.
void CameraProfileManager::whenProfileFor(const QString& make, const QString& model, QObject* context,
                                          std::function<void(const CameraProfilePtr&)> done)
{
    if (answersAtOnce(make, model)) {
        done(profileFor(make, model));
        return;
    }
    // Carries the result between threads: the lookup writes it before its future finishes, and
    // done reads it only after the finished signal.
    auto profile = std::make_shared<CameraProfilePtr>();
    whenLoadedLookUp(
        context, [this, make, model, profile] { *profile = profileFor(make, model); },
        [profile, done] { done(*profile); });
}

void CameraProfileManager::whenLoadedLookUp(QObject* context, std::function<void()> lookup,
                                            std::function<void()> done)
{
    whenLoaded(context, [this, context, lookup, done] {
        // A child of context: if context goes away the watcher goes with it and done is never
        // called, though the lookup itself still runs to its end.
        auto* found = new QFutureWatcher<void>(context);
        // Connected before setFuture(), as a short lookup may finish at once.
        connect(found, &QFutureWatcherBase::finished, context, [found, done] {
            // Deleted later, not here, because the watcher is still emitting the signal being
            // handled.
            found->deleteLater();
            done();
        });
        found->setFuture(runLookup(lookup));
    });
}

// Runs lookup on the global pool and remembers its future, so that the destructor can wait for
// work that still uses this object.
QFuture<void> CameraProfileManager::runLookup(std::function<void()> lookup)
{
    const QFuture<void> running = QtConcurrent::run(QThreadPool::globalInstance(), std::move(lookup));
    QMutexLocker lock(&lookupMutex);
    // Finished lookups are dropped on each call; otherwise the list would grow for as long as the
    // manager lives.
    lookups.erase(std::remove_if(lookups.begin(), lookups.end(), [](const QFuture<void>& f) { return f.isFinished(); }),
                  lookups.end());
    lookups.append(running);
    return running;
}

// Tells whether profileFor() could answer from memory, without ever waiting: each mutex is only
// tried. False means "ask in the background", not "there is no profile". The tests follow the
// order of profileFor() and have to change with it.
bool CameraProfileManager::answersAtOnce(const QString& make, const QString& model)
{
    if (!isLoaded())
        return false;
    QString uniqueModel;
    // A lookup in flight holds the lock while it reads the databases.
    if (!uniqueModelMutex.tryLock())
        return false;
    // Must build the same key as uniqueCameraModelFor(), which fills this cache.
    const auto cached = uniqueModelCache.constFind(qMakePair(make.toLower(), model.toLower()));
    const bool known = cached != uniqueModelCache.constEnd();
    if (known)
        uniqueModel = cached.value();
    uniqueModelMutex.unlock();
    if (!known)
        return false;
    // A known unique model leads to the profile cache; an empty one means no database has the
    // camera, so the profiles made in code decide.
    if (!uniqueModel.isEmpty()) {
        if (!profileMutex.tryLock())
            return false;
        // Not held: the lookup reads the databases again.
        const bool held = profileCache.contains(uniqueModel.toLower());
        profileMutex.unlock();
        return held;
    }
    if (!codeProfileMutex.tryLock())
        return false;
    // Without generation on demand codeProfileFor() only looks in the map, which is quick whether
    // or not the key is there. With it, only a remembered key, even one holding null, saves the
    // generating.
    const bool made = !factoryOnDemand || codeProfiles.contains(keyFor(make, model));
    codeProfileMutex.unlock();
    return made;
}

// The counterpart of answersAtOnce() for profileForDcp(): true when that gives null without
// touching a file, or has the profile cached. A file that failed to load is not remembered, so it
// answers false each time.
bool CameraProfileManager::answersDcpAtOnce(const QString& fileName)
{
    if (!isLoaded() || !dcpProfileMutex.tryLock())
        return false;
    const bool atOnce = (factoryDcpFolder.isEmpty() && userDcpFolder.isEmpty())
                        || !isBareFileName(fileName, QStringLiteral(".dcp"))
                        || dcpProfileCache.contains(fileName.toLower());
    dcpProfileMutex.unlock();
    return atOnce;
}

// Runs on the background thread that initialize() starts. It uses only lower-level steps and must
// not call waitForLoad(), which would wait for itself.
void CameraProfileManager::load(const QString& folder, const QString& earlierFolder)
{
    QString file = QDir(folder).filePath(QStringLiteral("CameraProfiles.db"));
    const QString earlierFile =
        earlierFolder.isEmpty() ? QString() : QDir(earlierFolder).filePath(QStringLiteral("CameraProfiles.db"));
    // The earlier folder's database serves only while the current folder has none.
    if (!earlierFile.isEmpty() && !QFileInfo(file).isFile() && QFileInfo(earlierFile).isFile())
        file = earlierFile;
    // Read only: a start never makes or changes the factory database, which
    // only a rebuild writes.
    factoryDatabase->open(file, ProfileDatabase::Access::ReadOnly);
    if (!factoryDatabase->isUsable())
        LogToConsole(QStringLiteral("Camera profiles: factory database unusable, %1").arg(factoryDatabase->lastError()));
    // Lives in memory, so the user's profiles are read from their files afresh on each load.
    userDatabase->open(QStringLiteral(":memory:"));
    const QString userFolder = userCameraProfileFolder();
    // Leaves before the trimming below, so the disabled names survive a start at which the folder
    // is missing.
    if (!QFileInfo(userFolder).isDir())
        return;
    // The same folder serves for both kinds of file: the DCP scan goes into subfolders and so
    // finds those in its DCP folder.
    scanProfileFolders(*userDatabase, userFolder, userFolder, QDir(userFolder).filePath(QStringLiteral("userCameraProfiles.log")),
                       disabled, foundFilenames, nullptr, true);
    // Forgets names whose file is gone or no longer accepted. It works only because the scan lists
    // a good file as found before it looks at the disabled names; the other way round each
    // disabled file would be enabled again.
    QStringList kept;
    for (const QString& fileName : disabled)
        if (foundFilenames.contains(fileName))
            kept.append(fileName);
    disabled = kept;
}

// Fills the database from the profile files of one folder and returns how many were rejected, or
// -1 if the database is unusable or the commit fails. found gets each file that parses and has its
// DCP, including disabled files and duplicates. stored, if given, counts the profiles handed to
// the database. A disabled file counts neither as rejected nor as stored.
int CameraProfileManager::scanProfileFolders(CameraProfileDatabase& database, const QString& cameraProfileFolder,
                                             const QString& dcpFolder, const QString& logPath,
                                             const QStringList& disabledNames, QStringList& found, int* stored,
                                             bool own)
{
    ScanLog log(logPath);
    if (!database.isUsable()) {
        log.line(QStringLiteral("ERROR: ") + database.lastError());
        return -1;
    }
    // One transaction: a failed or interrupted fill leaves the earlier content.
    database.transaction();
    database.clearRows();
    QCryptographicHash hash(QCryptographicHash::Md5);

    DcpMap dcps;
    // Read first, because a profile is accepted only if the DCP it names is in this map.
    scanDcpFolder(dcps, dcpFolder, own);
    log.line(QStringLiteral("Found the following DCP files:"));
    for (auto model = dcps.constBegin(); model != dcps.constEnd(); ++model)
        for (auto profile = model->constBegin(); profile != model->constEnd(); ++profile)
            log.line(dcpPairText(model.key(), profile.key()));
    log.line(QStringLiteral("(end of DCP file list)"));

    int rejected = 0;
    QSet<QString> storedSupportedModels;
    QMap<QString, QSet<QString>> dcpsToStore;
    // Sorted by name: the order decides which of two duplicates is kept and keeps the checksum the
    // same for the same files.
    const QStringList files =
        QDir(cameraProfileFolder).entryList({QStringLiteral("*.cameraProfile")}, QDir::Files, QDir::Name);
    for (const QString& fileName : files) {
        log.line(QStringLiteral("--------"));
        log.line(fileName);
        QByteArray bytes;
        if (!readWholeFile(QDir(cameraProfileFolder).filePath(fileName), bytes, own)) {
            log.line(QStringLiteral("ERROR: Could not open XML for reading"));
            ++rejected;
            continue;
        }
        CameraProfileData data;
        if (!data.parseXML(bytes)) {
            log.line(QStringLiteral("ERROR: Could not parse XML"));
            if (!data.errors.isEmpty())
                log.line(QStringLiteral("   Parse Errors: ") + data.errors.join(QStringLiteral("; ")));
            ++rejected;
            continue;
        }
        const QString uniqueModel = data.dngCameraProfile.uniqueCameraModel;
        const QString profileName = data.dngCameraProfile.profileName;
        // value() gives an empty map for an unknown model, where operator[] would add one.
        if (!dcps.value(uniqueModel).contains(profileName)) {
            log.line(QStringLiteral("ERROR: could not find DCP file with ") + dcpPairText(uniqueModel, profileName));
            ++rejected;
            continue;
        }
        found.append(fileName);
        if (disabledNames.contains(fileName))
            continue;
        // The duplicate rule and the storing of DCPs apply to supported profiles only; an
        // unsupported one may repeat a unique model. The first file by name wins, and later ones
        // are rejected.
        if (data.supported) {
            if (storedSupportedModels.contains(uniqueModel)) {
                log.line(QStringLiteral("ERROR: duplicate uniqueCameraModel \"%1\"").arg(uniqueModel));
                ++rejected;
                continue;
            }
            storedSupportedModels.insert(uniqueModel);
            dcpsToStore[uniqueModel].insert(profileName);
        }
        // Must come before the next call, which scrambles bytes in place; the checksum is over the
        // plain file contents.
        hash.addData(bytes);
        database.addCameraProfile(bytes, data.cameraIdentities, uniqueModel, data.supported);
        if (stored)
            ++*stored;
        log.line(data.supported ? QStringLiteral("Supported") : QStringLiteral("Unsupported"));
        if (data.supported)
            for (const CameraProfileData::CameraIdentity& identity : data.cameraIdentities)
                log.line(identity.make + QLatin1Char(' ') + identity.model);
    }

    // QMap goes through the models in key order, so the DCPs also enter the checksum in a fixed
    // order.
    for (auto model = dcpsToStore.constBegin(); model != dcpsToStore.constEnd(); ++model) {
        QStringList profileNames = model->values();
        profileNames.sort();
        for (const QString& profileName : profileNames) {
            // A copy, hashed before addDcp() scrambles it.
            QByteArray bytes = dcps[model.key()][profileName];
            hash.addData(bytes);
            database.addDcp(bytes, model.key(), profileName);
        }
    }

    // Covers just the profiles and DCPs passed to the database: editing a rejected or disabled
    // file does not change it.
    const QByteArray checksum = hash.result().toHex();
    database.setChecksum(checksum);
    if (!database.commit()) {
        database.rollback();
        log.line(QStringLiteral("ERROR: the profile database could not be written"));
        return -1;
    }
    log.line(QStringLiteral("--------"));
    log.line(QStringLiteral("checksum:") + QString::fromLatin1(checksum));
    log.line(QStringLiteral("Rejected %1 profiles").arg(rejected));
    // Only after the commit, since SQLite cannot vacuum inside a transaction.
    database.vacuum();
    return rejected;
}

// Maps unique model and profile name to the file's bytes, subfolders included. Subfolders are read
// before the files beside them and an equal pair overwrites, so a file nearer the top wins over a
// deeper one, and within one folder the last by name wins. Unreadable files are left out without
// an error.
void CameraProfileManager::scanDcpFolder(DcpMap& map, const QString& folder, bool own)
{
    struct Scan
    {
        static void run(DcpMap& map, const QString& folder, int depth, bool own)
        {
            const QDir dir(folder);
            const QDir::SortFlags order = QDir::Name | QDir::IgnoreCase;
            // The starting folder has depth 0. Files at depth 16 are still read, but the folders
            // below them are not.
            if (depth < kMaxDcpFolderDepth)
                for (const QFileInfo& sub : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, order))
                    // Linked folders are left out: they could lead back up.
                    if (!sub.isSymLink())
                        run(map, sub.filePath(), depth + 1, own);
            for (const QFileInfo& entry : dir.entryInfoList({QStringLiteral("*.dcp")}, QDir::Files, order)) {
                QByteArray bytes;
                if (!readWholeFile(entry.filePath(), bytes, own))
                    continue;
                const std::unique_ptr<DngCameraProfile> profile = parseDcp(bytes);
                // A broken file must not enter the map under empty names.
                if (!profile)
                    continue;
                map[QString::fromStdString(profile->uniqueCameraModel)][QString::fromStdString(profile->name)] =
                    bytes;
            }
        }
    };
    if (!folder.isEmpty())
        Scan::run(map, folder, 0, own);
}

int CameraProfileManager::rebuildFactoryDatabase(const QString& cameraProfileFolder, const QString& dcpFolder)
{
    return rebuild(cameraProfileFolder, dcpFolder, nullptr);
}

// Does the same work as rebuildFactoryDatabase() but returns the number of profiles stored instead
// of rejected; -1 still means failure.
int CameraProfileManager::importProfiles(const QString& cameraProfileFolder, const QString& dcpFolder)
{
    int stored = 0;
    return rebuild(cameraProfileFolder, dcpFolder, &stored) < 0 ? -1 : stored;
}

int CameraProfileManager::rebuild(const QString& cameraProfileFolder, const QString& dcpFolder, int* stored)
{
    waitForLoad();
    // Held over the whole rebuild, so no lookup can load a profile from the half-filled database
    // and cache it. uniqueModelMutex is taken inside it further down; code that holds that one
    // must therefore never ask for this one.
    QMutexLocker lock(&profileMutex);
    // Callers keep the profiles they hold; only the cache lets them go.
    profileCache.clear();
    // The load opened the database read only, and perhaps in the earlier folder; a rebuild needs
    // the current folder's file open for writing.
    if (factoryDatabase->isReadOnly() || factoryDatabase->databasePath() != factoryDatabaseFile)
        factoryDatabase->open(factoryDatabaseFile);
    QString logPath = factoryDatabase->databasePath();
    // Puts the log beside the database: "CameraProfiles.db" loses its last three characters and
    // becomes "CameraProfiles.log".
    if (logPath.endsWith(QLatin1String(".db")))
        logPath.chop(3);
    logPath += QLatin1String(".log");
    // Takes the found names, which matter only for the user's folder. No disabled names are passed
    // either, so the user's list does not affect the factory database.
    QStringList scratch;
    const int rejected =
        scanProfileFolders(*factoryDatabase, cameraProfileFolder, dcpFolder, logPath, {}, scratch, stored);
    {
        // A camera looked up before (or during) the rebuild may have a
        // profile now, or another one: its remembered unique model, even
        // none, is stale.
        QMutexLocker models(&uniqueModelMutex);
        uniqueModelCache.clear();
    }
    if (rejected < 0)
        LogToConsole(QStringLiteral("Camera profiles: factory database not rebuilt, %1")
                         .arg(factoryDatabase->lastError().isEmpty() ? QStringLiteral("write failed")
                                                                     : factoryDatabase->lastError()));
    return rejected;
}

// Locked because lookups on other threads read both folders. With both empty, profileForDcp()
// gives null without waiting for the load.
void CameraProfileManager::setDcpPresetFolders(const QString& factoryFolder, const QString& userFolder)
{
    QMutexLocker lock(&dcpProfileMutex);
    factoryDcpFolder = factoryFolder;
    userDcpFolder = userFolder;
}

namespace {

QStringList userProfilePatterns()
{
    return {QStringLiteral("*.cameraProfile"), QStringLiteral("*.dcp")};
}

} // namespace

// Compares once and then repeats the remembered answer. It waits for the load because the factory
// checksum comes from the open database.
bool CameraProfileManager::checkForProfileChanges()
{
    waitForLoad();
    QMutexLocker lock(&changeMutex);
    if (!changeDetector->wasChecked())
        changeDetector->detect(objectName(), factoryDatabase->getChecksum(), userCameraProfileFolder(),
                               userProfilePatterns());
    return changeDetector->hasChanged();
}

bool CameraProfileManager::checkProfileFolder()
{
    return changeDetector->checkFolder(objectName(), userCameraProfileFolder(), userProfilePatterns());
}

// Each access to codeProfiles has to go through this key, or entries differing in case would be
// missed.
QString CameraProfileManager::keyFor(const QString& make, const QString& model)
{
    // A separator that no make contains keeps ("ab", "c") apart from ("a", "bc").
    return make.toCaseFolded() + QChar(0x1F) + model.toCaseFolded();
}

// Null when no source knows the camera. A unique model whose profile cannot be loaded also falls
// through to the profiles made in code.
CameraProfilePtr CameraProfileManager::profileFor(const QString& make, const QString& model)
{
    waitForLoad();
    const QString uniqueModel = uniqueCameraModelFor(make, model);
    if (!uniqueModel.isEmpty())
        if (CameraProfilePtr profile = cameraProfileFor(uniqueModel))
            return profile;
    return codeProfileFor(make, model);
}

// Looks a profile up by its unique camera model, ignoring case. Among the profiles made in code it
// sees only those already in the map; none is generated for a name.
CameraProfilePtr CameraProfileManager::profileByName(const QString& name)
{
    if (name.isEmpty())
        return nullptr;
    waitForLoad();
    if (CameraProfilePtr profile = cameraProfileFor(name))
        return profile;
    QMutexLocker lock(&codeProfileMutex);
    // Null entries stand for cameras that no profile could be made for, and are skipped.
    for (const CameraProfilePtr& profile : codeProfiles)
        if (profile && profile->data()
            && profile->data()->dngCameraProfile.uniqueCameraModel.compare(name, Qt::CaseInsensitive) == 0)
            return profile;
    return nullptr;
}

// The user's database comes first, so a user profile can give a camera another unique model than
// the factory one.
QString CameraProfileManager::uniqueCameraModelFor(const QString& make, const QString& model)
{
    QMutexLocker lock(&uniqueModelMutex);
    const QPair<QString, QString> key(make.toLower(), model.toLower());
    const auto cached = uniqueModelCache.constFind(key);
    if (cached != uniqueModelCache.constEnd())
        return cached.value();
    QString uniqueModel = userDatabase->uniqueCameraModelFor(make, model);
    if (uniqueModel.isEmpty())
        uniqueModel = factoryDatabase->uniqueCameraModelFor(make, model);
    // An empty result is kept too, so an unknown camera costs one pair of queries and is then
    // answered from memory until a rebuild clears the cache.
    uniqueModelCache.insert(key, uniqueModel);
    return uniqueModel;
}

// The lower-case key matches the database, which ignores case for this name. Only profiles that
// loaded are cached; a miss is queried again next time.
CameraProfilePtr CameraProfileManager::cameraProfileFor(const QString& uniqueCameraModel)
{
    QMutexLocker lock(&profileMutex);
    const QString key = uniqueCameraModel.toLower();
    if (CameraProfilePtr cached = profileCache.value(key))
        return cached;
    CameraProfilePtr profile = loadProfile(*userDatabase, uniqueCameraModel);
    if (!profile)
        profile = loadProfile(*factoryDatabase, uniqueCameraModel);
    if (profile)
        profileCache.insert(key, profile);
    return profile;
}

// Record and DCP have to come from the same database. If either is missing the result is null, and
// a user record without its DCP thus gives way to the factory profile. As the scan stores DCPs for
// supported profiles only, an unsupported profile usually ends here as null.
CameraProfilePtr CameraProfileManager::loadProfile(CameraProfileDatabase& database, const QString& uniqueCameraModel)
{
    std::unique_ptr<CameraProfileData> record = database.cameraProfileForUniqueCameraModel(uniqueCameraModel);
    if (!record)
        return nullptr;
    // Uses the names in the record, not the argument: the argument may differ in case, while DCP
    // names compare exactly.
    std::unique_ptr<DngCameraProfile> dcp =
        database.dcpProfile(record->dngCameraProfile.uniqueCameraModel, record->dngCameraProfile.profileName);
    if (!dcp)
        return nullptr;
    return std::make_shared<CameraProfile>(std::move(record), std::move(dcp));
}

// Returns the remembered result, which may be null, and generates only after loadFactoryProfiles()
// has switched that on.
CameraProfilePtr CameraProfileManager::codeProfileFor(const QString& make, const QString& model)
{
    const QString key = keyFor(make, model);
    {
        QMutexLocker lock(&codeProfileMutex);
        const auto found = codeProfiles.constFind(key);
        if (found != codeProfiles.constEnd() || !factoryOnDemand)
            return found != codeProfiles.constEnd() ? found.value() : nullptr;
    }
    // Generated without the lock, so lookups of other cameras are not held up. Two threads may
    // both get here for one camera; the insert below then gives both the same profile.
    CameraProfilePtr made = FactoryCameraProfiles::generate(make, model);
    QMutexLocker lock(&codeProfileMutex);
    // Another thread may have added one meanwhile; it stays.
    return *codeProfiles.insert(key, codeProfiles.value(key, made));
}

// Builds a profile around a single DCP file, looked for in the factory folder and then in the
// user's. Null for a name that is no bare file name, a missing or unreadable file, or one that
// does not parse.
CameraProfilePtr CameraProfileManager::profileForDcp(const QString& fileName)
{
    QMutexLocker lock(&dcpProfileMutex);
    if (factoryDcpFolder.isEmpty() && userDcpFolder.isEmpty())
        return nullptr;
    // Released during the wait, so that setDcpPresetFolders() and answersDcpAtOnce() are not
    // blocked for the length of a load. The folders are read again after the relock.
    lock.unlock();
    waitForLoad();
    lock.relock();
    // The name comes from a preset: a bare DCP file name, never a path.
    if (!isBareFileName(fileName, QStringLiteral(".dcp")))
        return nullptr;
    const QString key = fileName.toLower();
    if (CameraProfilePtr cached = dcpProfileCache.value(key))
        return cached;
    QString path = existingFileInside(factoryDcpFolder, fileName);
    // True when the factory folder lacks the file; the user's copy is then read under the stricter
    // rules for own files.
    const bool own = path.isEmpty();
    if (own)
        path = existingFileInside(userDcpFolder, fileName);
    QByteArray bytes;
    if (path.isEmpty() || !readWholeFile(path, bytes, own))
        return nullptr;
    std::unique_ptr<DngCameraProfile> dcp = parseDcp(bytes);
    if (!dcp)
        return nullptr;
    const QString uniqueModel = QString::fromStdString(dcp->uniqueCameraModel);
    std::unique_ptr<CameraProfileData> record = userDatabase->cameraProfileForUniqueCameraModel(uniqueModel);
    if (!record)
        record = factoryDatabase->cameraProfileForUniqueCameraModel(uniqueModel);
    // A DCP that no stored profile belongs to still works, with a default record; isSupported() is
    // false for it.
    if (!record)
        record = std::make_unique<CameraProfileData>();
    CameraProfilePtr profile = std::make_shared<CameraProfile>(std::move(record), std::move(dcp));
    dcpProfileCache.insert(key, profile);
    return profile;
}

// The factory call empties cameras first, so it has to come before the merge. User entries are
// laid over it: the same make and unique model takes the user's model name.
void CameraProfileManager::supportedCamerasByMake(CameraProfileDatabase::CamerasByMake& cameras)
{
    waitForLoad();
    factoryDatabase->supportedCamerasByMake(cameras);
    CameraProfileDatabase::CamerasByMake user;
    userDatabase->supportedCamerasByMake(user);
    for (auto make = user.constBegin(); make != user.constEnd(); ++make)
        for (auto model = make->constBegin(); model != make->constEnd(); ++model)
            cameras[make.key()][model.key()] = model.value();
}

// The factory checksum followed by the user's. The latter is set while the load scans the user's
// folder, hence the wait.
QString CameraProfileManager::profileChecksums()
{
    waitForLoad();
    const QByteArray both = factoryDatabase->getChecksum() + userDatabase->getChecksum();
    return QString::fromLatin1(both.constData());
}

// Adds the generated profiles under each of their identities and switches on generation for
// cameras asked for later. Returns the number of profiles, not of identities.
int CameraProfileManager::loadFactoryProfiles()
{
    const std::vector<CameraProfilePtr> profiles = FactoryCameraProfiles::generateAll();
    QMutexLocker lock(&codeProfileMutex);
    for (const CameraProfilePtr& profile : profiles)
        for (const CameraProfileData::CameraIdentity& identity : profile->data()->cameraIdentities) {
            const QString key = keyFor(identity.make, identity.model);
            // A profile already there stays, for instance one from addProfile(), while a
            // remembered null is replaced.
            if (!codeProfiles.value(key))
                codeProfiles.insert(key, profile);
        }
    factoryOnDemand = true;
    return int(profiles.size());
}

// Unlike loadFactoryProfiles() this replaces what is stored under the same make and model. A null
// profile, or one without a record, is ignored.
void CameraProfileManager::addProfile(CameraProfilePtr profile)
{
    if (!profile || !profile->data())
        return;
    QMutexLocker lock(&codeProfileMutex);
    for (const CameraProfileData::CameraIdentity& identity : profile->data()->cameraIdentities)
        codeProfiles.insert(keyFor(identity.make, identity.model), profile);
}

// Waits for the load, whereas disabledProfileFilenames() returns an empty list until it is over.
QStringList CameraProfileManager::disabledFilenames() const
{
    const_cast<CameraProfileManager*>(this)->waitForLoad();
    return disabled;
}

QString CameraProfileManager::factoryDatabaseError()
{
    waitForLoad();
    return factoryDatabase->lastError();
}

QString CameraProfileManager::userCameraProfileFolder()
{
    return userProductFolder() + QStringLiteral("/CameraProfiles");
}

// Searches this folder alone, not its subfolders, for the first DCP by name with exactly these two
// names. fileName and bytes are set only on success.
bool CameraProfileManager::findDcpFile(const QString& folder, const QString& uniqueCameraModel,
                                       const QString& profileName, QString& fileName, QByteArray& bytes)
{
    const QDir dir(folder);
    for (const QFileInfo& entry :
         dir.entryInfoList({QStringLiteral("*.dcp")}, QDir::Files, QDir::Name | QDir::IgnoreCase)) {
        QByteArray content;
        if (!readWholeFile(entry.filePath(), content))
            continue;
        const std::unique_ptr<DngCameraProfile> profile = parseDcp(content);
        if (profile && QString::fromStdString(profile->uniqueCameraModel) == uniqueCameraModel &&
            QString::fromStdString(profile->name) == profileName) {
            fileName = entry.fileName();
            bytes = content;
            return true;
        }
    }
    return false;
}

// Lists the profiles none of whose identities resembles their unique camera model. Files that
// cannot be read or parsed are left out.
QStringList CameraProfileManager::findMismatches(const QString& folder)
{
    QStringList mismatches;
    const QDir dir(folder);
    for (const QString& fileName : dir.entryList({QStringLiteral("*.cameraProfile")}, QDir::Files, QDir::Name)) {
        QByteArray bytes;
        CameraProfileData data;
        if (!readWholeFile(dir.filePath(fileName), bytes) || !data.parseXML(bytes))
            continue;
        const QString unique = normalisedForMatch(data.dngCameraProfile.uniqueCameraModel);
        bool fits = false;
        for (const CameraProfileData::CameraIdentity& identity : data.cameraIdentities) {
            const QString model = normalisedForMatch(identity.model);
            // For make "A" and model "X1" both "X1" and "A X1" fit, since some unique models
            // include the make.
            if (model == unique || normalisedForMatch(identity.make) + model == unique) {
                fits = true;
                break;
            }
        }
        if (!fits)
            mismatches.append(QStringLiteral("%1: %2").arg(fileName, data.dngCameraProfile.uniqueCameraModel));
    }
    return mismatches;
}

// Bundles a profile and its DCP into one JSON command file beside the profile. The DCP is looked
// for in the folder named DCP next to it, by the names inside the files, not by file name.
bool CameraProfileManager::packageCameraProfileFile(const QString& profilePath, QString& commandPath,
                                                    QString& errorTitle, QString& errorText)
{
    errorTitle.clear();
    errorText.clear();
    QByteArray profileBytes;
    if (!readWholeFile(profilePath, profileBytes)) {
        errorTitle = QStringLiteral("Error Reading File");
        errorText = QStringLiteral("Could not read file '%1'").arg(profilePath);
        return false;
    }
    CameraProfileData data;
    if (!data.parseXML(profileBytes)) {
        errorTitle = QStringLiteral("Error Parsing File");
        errorText = QStringLiteral("Could not parse file '%1'").arg(profilePath);
        return false;
    }
    const QFileInfo profileInfo(profilePath);
    QString dcpFileName;
    QByteArray dcpBytes;
    if (!findDcpFile(profileInfo.dir().filePath(QStringLiteral("DCP")), data.dngCameraProfile.uniqueCameraModel,
                     data.dngCameraProfile.profileName, dcpFileName, dcpBytes)) {
        errorTitle = QStringLiteral("Missing DCP File");
        errorText = QStringLiteral("Could not find corresponding DCP file");
        return false;
    }
    // The command file never replaces the profile itself, whatever its name.
    QString commandName = profileInfo.fileName();
    // "a.cameraProfile" is cut to "a." before the new ending is added. The test respects case, so
    // "a.CAMERAPROFILE" keeps its whole name and gets a dot.
    if (commandName.endsWith(QLatin1String(".cameraProfile")))
        commandName.chop(int(qstrlen("cameraProfile")));
    else
        commandName += QLatin1Char('.');
    commandName += QLatin1String("lumivaneCommand");
    commandPath = profileInfo.dir().filePath(commandName);

    // importCameraProfileCommand() reads these same keys, so a change here needs one there. The
    // contents travel as base64 because JSON text cannot hold raw bytes.
    QJsonObject command;
    command.insert(QStringLiteral("command"), QStringLiteral("importCameraProfile"));
    command.insert(QStringLiteral("cameraProfile"), QString::fromLatin1(profileBytes.toBase64()));
    command.insert(QStringLiteral("dcpFilename"), dcpFileName);
    command.insert(QStringLiteral("dcp"), QString::fromLatin1(dcpBytes.toBase64()));
    return writeFileAtomically(commandPath, QJsonDocument(command).toJson(QJsonDocument::Indented));
}

void CameraProfileManager::packageCameraProfile(QWidget* parent)
{
    QSettings settings;
    settings.beginGroup(objectName());
    const QStringList desktops = QStandardPaths::standardLocations(QStandardPaths::DesktopLocation);
    QString start =
        settings.value(QLatin1String(kPackageDirectoryKey), desktops.isEmpty() ? QString() : desktops.first())
            .toString();
    // A folder that is gone (or a desktop folder never made) would stand in
    // the dialog's file name box instead.
    if (!QFileInfo(start).isDir())
        start = QDir::homePath();
    const QString chosen = QFileDialog::getOpenFileName(parent, QStringLiteral("Select File"), start,
                                                        QStringLiteral("Camera Profile (*.cameraProfile)"));
    if (chosen.isEmpty())
        return;
    // Remembered only after a choice; cancelling keeps the earlier folder.
    settings.setValue(QLatin1String(kPackageDirectoryKey), QFileInfo(chosen).dir().canonicalPath());
    QString commandPath, title, text;
    if (packageCameraProfileFile(chosen, commandPath, title, text)) {
        showInShell({ commandPath });
        return;
    }
    if (!title.isEmpty())
        QMessageBox::warning(parent, title, text, QMessageBox::Ok);
}

// Puts the overwrite question into a message box. No error string is passed on, so a refusal shows
// only as the result and in the log.
bool CameraProfileManager::importCameraProfileCommand(const QString& commandPath, const QJsonObject& command,
                                                      QWidget* parent)
{
    return importCameraProfileCommand(commandPath, command, [parent] {
        return QMessageBox::question(parent, tr("Confirm Overwrite"), tr("This file already exists: overwrite?"),
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
    });
}

// Makes all its checks on the command before the first file is written, so a refused one leaves
// the user's folder as it was. Every failure goes through fail(), which fills error if given and
// logs the reason.
bool CameraProfileManager::importCameraProfileCommand(const QString& commandPath, const QJsonObject& command,
                                                      const ConfirmOverwrite& confirmOverwrite, QString* error)
{
    const auto fail = [error, &commandPath](const QString& why) {
        if (error)
            *error = why;
        LogToConsole(QStringLiteral("Camera profile import of %1 refused: %2").arg(commandPath, why));
        return false;
    };
    if (command.value(QStringLiteral("command")).toString() != QLatin1String("importCameraProfile"))
        return fail(QStringLiteral("not a camera profile import command"));
    // The part of the file name before the first dot: "cam.v2.x" gives "cam". A name that starts
    // with a dot gives nothing and is refused.
    const QString baseName = QFileInfo(commandPath).fileName().section(QLatin1Char('.'), 0, 0);
    if (baseName.isEmpty())
        return fail(QStringLiteral("the command file's name gives no profile name"));
    const QString dcpFileName = command.value(QStringLiteral("dcpFilename")).toString();
    // The name comes from the command and becomes part of a path, so a folder part in it could
    // lead outside the DCP folder.
    if (!isBareFileName(dcpFileName, QStringLiteral(".dcp")))
        return fail(QStringLiteral("the DCP file name \"%1\" is not a bare .dcp file name").arg(dcpFileName));

    const auto decode = [](const QJsonValue& value, QByteArray& bytes) {
        if (!value.isString())
            return false;
        // Without the abort option Qt skips characters that are not base64 and would return
        // altered bytes instead of an error.
        const QByteArray::FromBase64Result result = QByteArray::fromBase64Encoding(
            value.toString().toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
        bytes = result.decoded;
        return bool(result) && !bytes.isEmpty();
    };
    QByteArray profileBytes, dcpBytes;
    if (!decode(command.value(QStringLiteral("cameraProfile")), profileBytes))
        return fail(QStringLiteral("the camera profile is not valid base64"));
    if (!decode(command.value(QStringLiteral("dcp")), dcpBytes))
        return fail(QStringLiteral("the DCP is not valid base64"));
    CameraProfileData data;
    if (!data.parseXML(profileBytes))
        return fail(QStringLiteral("the camera profile does not parse: %1").arg(data.errors.join(QStringLiteral("; "))));
    const std::unique_ptr<DngCameraProfile> dcp = parseDcp(dcpBytes);
    if (!dcp)
        return fail(QStringLiteral("the DCP does not parse"));
    // The scan pairs the two files by these names, so a mismatched pair would only be rejected at
    // the next load.
    if (QString::fromStdString(dcp->uniqueCameraModel) != data.dngCameraProfile.uniqueCameraModel ||
        QString::fromStdString(dcp->name) != data.dngCameraProfile.profileName)
        return fail(QStringLiteral("the DCP is not the one the camera profile names"));

    const QString folder = userCameraProfileFolder();
    const QString dcpFolder = folder + QStringLiteral("/DCP");
    if (!QDir().mkpath(dcpFolder))
        return fail(QStringLiteral("cannot create %1").arg(dcpFolder));
    const QString profilePath = folder + QLatin1Char('/') + baseName + QStringLiteral(".cameraProfile");
    const QString dcpPath = dcpFolder + QLatin1Char('/') + dcpFileName;
    // Noted before the write, because afterwards it could not be told whether to put an old DCP
    // back or remove the new one.
    const bool dcpExisted = QFileInfo::exists(dcpPath);
    // One question covers both files. Without a callback an existing file counts as declined.
    if ((QFileInfo::exists(profilePath) || dcpExisted) && !(confirmOverwrite && confirmOverwrite()))
        return fail(QStringLiteral("overwrite declined"));

    // The DCP first: alone it changes nothing, since the scan starts from the
    // profiles. Should the profile then fail, the earlier DCP comes back.
    QByteArray previousDcp;
    if (dcpExisted && !readWholeFile(dcpPath, previousDcp))
        return fail(QStringLiteral("cannot read %1").arg(dcpPath));
    if (!writeFileAtomically(dcpPath, dcpBytes))
        return fail(QStringLiteral("cannot write %1").arg(dcpPath));
    if (!writeFileAtomically(profilePath, profileBytes)) {
        if (dcpExisted)
            writeFileAtomically(dcpPath, previousDcp);
        else
            QFile::remove(dcpPath);
        return fail(QStringLiteral("cannot write %1").arg(profilePath));
    }
    // Only files have been written; the user database takes the profile up when a load next scans
    // the folder.
    return true;
}

// When this returns, no use counted before the install is left, so the replaced manager can be
// destroyed. The calling thread must not hold an InUse itself, or it would wait for its own use
// forever.
void CameraProfileManager::setApplicationManagerAccessor(Accessor accessor)
{
    ManagerUses& uses = managerUses();
    // Taken before the other mutex: a second install queues here without blocking the uses whose
    // end the first one waits for.
    QMutexLocker oneAtATime(&uses.installing);
    QMutexLocker lock(&uses.mutex);
    installedAccessor().install(std::move(accessor));
    ++uses.generation;
    // With three uses running, older becomes 3 and current 0. Their destructors then see another
    // generation and count older down to 0, while new uses count in current.
    uses.older += uses.current;
    uses.current = 0;
    // Every older use is one lookup; a wait much longer than that is said,
    // so a use held by mistake leaves a trace instead of a silent hang.
    while (uses.older > 0)
        if (!uses.olderEnded.wait(&uses.mutex, 2000) && uses.older > 0)
            LogToConsole(QStringLiteral("Camera profiles: %1 lookups of the replaced manager still running")
                             .arg(uses.older));
}

CameraProfileManager::InUse::InUse()
{
    ManagerUses& uses = managerUses();
    {
        // Counted before the accessor is asked: an install that comes between
        // then waits for this use too.
        QMutexLocker lock(&uses.mutex);
        generation_ = uses.generation;
        ++uses.current;
    }
    // Asked without the lock. If an install came in between, this may already be the new manager,
    // and the install merely waits a little longer.
    manager_ = installedAccessor().get();
}

CameraProfileManager::InUse::~InUse()
{
    ManagerUses& uses = managerUses();
    QMutexLocker lock(&uses.mutex);
    if (generation_ == uses.generation) {
        --uses.current;
    } else if (--uses.older == 0) {
        // Only the last older use wakes the install, as that waits for the count to reach zero.
        uses.olderEnded.wakeAll();
    }
}

// The caller must keep the returned object for as long as it uses the manager: its destructor ends
// the use.
CameraProfileManager::InUse CameraProfileManager::applicationManager()
{
    return InUse();
}

// The named object lasts until the return, so the manager cannot be replaced and destroyed in the
// middle of the lookup. The shared profile may outlive it.
CameraProfilePtr CameraProfileManager::applicationProfileFor(const QString& make, const QString& model)
{
    const InUse manager;
    return manager ? manager->profileFor(make, model) : nullptr;
}

// Empty until the load is over, since the load fills the list on another thread.
QStringList CameraProfileManager::userProfileFilenames() const
{
    return isLoaded() ? foundFilenames : QStringList();
}

QStringList CameraProfileManager::disabledProfileFilenames() const
{
    return isLoaded() ? disabled : QStringList();
}

// Ignored while the load runs. The list is saved at once, but the profiles already in the user
// database stay until a later load reads it.
void CameraProfileManager::setDisabledProfileFilenames(const QStringList& names)
{
    // The load reads and trims the list: it is changed only after it.
    if (!isLoaded())
        return;
    disabled = names;
    SharedSettings settings;
    settings.beginGroup(objectName());
    settings.setValue(QLatin1String(kDisabledFilenamesKey), disabled);
}
