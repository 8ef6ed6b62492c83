#include "LensProfileManager.h"

#include "BackgroundComputation.h"
#include "CheckedSaveFile.h"
#include "DataChecker.h"
#include "LensProfileDatabase.h"
#include "OwnFile.h"
#include "ProductFolders.h"
#include "ProfileChangeDetector.h"
#include "SharedSettings.h"
#include "ShowInShell.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTextStream>
#include <QThread>
#include <QXmlStreamReader>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kDisabledFilenamesKey[] = "disabledFilenames";

// "category:value" lines; other lines are ignored. One of the user's own
// folders (`own`) is read only from the user's own regular file.
QHash<QString, QSet<QString>> readBlacklist(const QString& path, bool own = false)
{
    QHash<QString, QSet<QString>> blacklist;
    QFile file(path);
    if (own ? !OwnFile::open(file, QIODevice::ReadOnly | QIODevice::Text)
            : !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return blacklist;
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    while (!stream.atEnd()) {
        const QStringList parts = stream.readLine().trimmed().split(QLatin1Char(':'));
        if (parts.size() == 2)
            blacklist[parts[0]].insert(parts[1]);
    }
    return blacklist;
}

class LoadLog
{
public:
    explicit LoadLog(const QString& path) : file(path)
    {
        if (QFile::exists(path))
            QFile::remove(path);
        if (OwnFile::openOrSetAside(file, QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
            stream.setDevice(&file);
            stream.setCodec("UTF-8");
        }
    }
    // Lines reach the file file by file (flush), not one write each.
    void line(const QString& text)
    {
        if (stream.device())
            stream << text << '\n';
    }
    void flush()
    {
        if (stream.device())
            stream.flush();
    }

private:
    QFile file;
    QTextStream stream;
};

// Files read into lens databases at once.
constexpr int kMaxReadingThreads = 8;

// One lens database file read, checked and encoded into the rows it stores,
// without the database. rejection is the log line of a file that is not
// used; a blacklisted maker's entries get empty rows.
struct ReadLensFile
{
    QString rejection;
    QByteArray bytes;
    XML::LensDatabase content;
    std::vector<LensDatabaseRow> cameraRows;
    std::vector<LensDatabaseRow> lensRows;

    void read(const QString& path, bool makeRows, const QSet<QString>& blacklistedMakers, bool own)
    {
        QFile file(path);
        if (own ? !OwnFile::open(file, QIODevice::ReadOnly) : !file.open(QIODevice::ReadOnly)) {
            rejection = QStringLiteral("ERROR: Could not open XML for reading");
            return;
        }
        bytes = file.readAll();
        file.close();
        QXmlStreamReader reader(bytes);
        DataChecker checker;
        while (!reader.atEnd() && !reader.isStartElement() && !reader.hasError())
            reader.readNext();
        if (!reader.hasError())
            content.readXml(reader, checker);
        if (reader.hasError()) {
            rejection = QStringLiteral("ERROR: XML parsing error: ") + reader.errorString();
            return;
        }
        if (checker.hasErrors()) {
            rejection = QStringLiteral("ERROR: data validation errors: ") + checker.errors().join(QStringLiteral("; "));
            return;
        }
        if (!makeRows)
            return;
        cameraRows.resize(content.cameras.size());
        for (size_t i = 0; i < content.cameras.size(); ++i) {
            if (!blacklistedMakers.contains(content.cameras[i]->maker))
                cameraRows[i] = LensProfileDatabase::cameraRow(*content.cameras[i]);
        }
        lensRows.resize(content.lensProfiles.size());
        for (size_t i = 0; i < content.lensProfiles.size(); ++i) {
            if (!blacklistedMakers.contains(content.lensProfiles[i]->displayMaker()))
                lensRows[i] = LensProfileDatabase::lensRow(*content.lensProfiles[i]);
        }
    }
};

// Still the file under name: not removed by another start that took it for
// a leftover, nor renamed into the database since it was opened, nor put
// aside for a link (the entry itself is looked at).
bool stillNamed(int file, const QByteArray& name)
{
    struct stat opened = {};
    struct stat named = {};
    return ::fstat(file, &opened) == 0 && ::lstat(name.constData(), &named) == 0 && opened.st_dev == named.st_dev
        && opened.st_ino == named.st_ino;
}

// A volume that keeps no file locks: NFS whose lock service does not
// answer, some FUSE volumes.
bool locksNotKept(int error)
{
    return error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS || error == EINVAL;
}

// Part files beside path left by starts that crashed during their copy. A
// part's writer holds a lock on it for the whole copy; the lock ends with
// the writer's process, however it ends, so a lock that can be had means no
// copy is under way, even when another process took the writer's pid since.
// Where no lock can be had at all, a leftover cannot be told from a copy
// under way and stays.
void removeStaleParts(const QString& path)
{
    const QFileInfo target(path);
    const QString prefix = target.fileName() + QLatin1Char('.');
    const QString suffix = QStringLiteral(".part");
    QDir folder = target.dir();
    for (const QString& name : folder.entryList({prefix + QStringLiteral("*") + suffix}, QDir::Files | QDir::Hidden)) {
        bool isNumber = false;
        const qint64 pid = name.mid(prefix.size(), name.size() - prefix.size() - suffix.size()).toLongLong(&isNumber);
        if (!isNumber || pid <= 0 || pid == QCoreApplication::applicationPid())
            continue;
        const QString part = folder.filePath(name);
        const QByteArray encoded = QFile::encodeName(part);
        // Only a part of the user's own, never what a link there leads to.
        const int file = OwnFile::open(part, O_RDONLY);
        if (file < 0)
            continue;
        // Removed while locked: a writer that opened it meanwhile finds
        // its name gone once it has the lock, and starts a part anew.
        if (::flock(file, LOCK_EX | LOCK_NB) == 0 && stillNamed(file, encoded) && !QFile::remove(part))
            qWarning().noquote() << "Lens profiles: cannot remove a leftover copy" << part;
        ::close(file);
    }
}

// The part file at path opened empty for writing, with this process's lock
// on it where the volume keeps locks; -1 when it cannot be had. Only a file
// of the user's own: a link or another user's file under the part's name is
// set aside first, never written through.
int openLockedPart(const QString& part)
{
    const QByteArray name = QFile::encodeName(part);
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!OwnFile::setAsideIfForeign(part))
            return -1;
        const int file = OwnFile::open(part, O_WRONLY | O_CREAT, 0644);
        if (file < 0)
            return -1;
        // Without locks the copy goes on unlocked: other starts keep the
        // parts they cannot lock.
        const bool locked = ::flock(file, LOCK_EX) == 0 || locksNotKept(errno);
        if (locked && stillNamed(file, name) && ::ftruncate(file, 0) == 0)
            return file;
        ::close(file);
    }
    return -1;
}

// The part put under path unless a file is there already: that of another
// start whose copy ended first, which it may have open.
bool renameUnlessTaken(const QByteArray& part, const QByteArray& path)
{
    if (::renameat2(AT_FDCWD, part.constData(), AT_FDCWD, path.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A volume that cannot rename so (NFS): a link is refused where the
    // name is taken.
    if (::link(part.constData(), path.constData()) == 0) {
        ::unlink(part.constData());
        return true;
    }
    if (errno == EEXIST)
        return false;
    // Nor links (FAT-like volumes): the name looked at just before.
    struct stat taken = {};
    return ::lstat(path.constData(), &taken) != 0 && errno == ENOENT
        && ::rename(part.constData(), path.constData()) == 0;
}

bool writeAll(int file, const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t written = ::write(file, data, size_t(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

// The factory database copied to path, whole or not at all; false when
// there is none or it cannot be copied.
bool copyFactoryDatabase(const QString& factory, const QString& path)
{
    if (factory.isEmpty() || !QFileInfo(factory).isFile())
        return false;
    removeStaleParts(path);
    // A name of this process's own: two first starts at once never write
    // into one part, and the one that comes second keeps the first's file.
    const QString part = path + QStringLiteral(".%1.part").arg(QCoreApplication::applicationPid());
    QFile in(factory);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const int file = openLockedPart(part);
    if (file < 0) {
        qWarning().noquote() << "Lens profiles: cannot write a copy of the factory database at" << part;
        return false;
    }
    bool copied = true;
    QByteArray block;
    while (copied && !in.atEnd()) {
        block = in.read(1 << 20);
        copied = !block.isEmpty() && writeAll(file, block.constData(), block.size());
    }
    // The copy is the cache's own: written over when the data changes.
    copied = copied && ::fchmod(file, 0644) == 0 && ::fsync(file) == 0
        && renameUnlessTaken(QFile::encodeName(part), QFile::encodeName(path));
    if (!copied)
        QFile::remove(part);
    // The lock ends only now, after the part has its final name.
    ::close(file);
    return copied;
}

QStringList lowered(std::initializer_list<QString> names)
{
    QStringList key;
    for (const QString& n : names)
        key.append(n.toLower());
    return key;
}

void wrap(LensList& lenses, double cropFactor, LensProfileList& out)
{
    for (auto& lens : lenses)
        out.append(std::make_shared<const LensProfile>(std::move(lens), cropFactor));
}

} // namespace

LensProfileManager::LensProfileManager(const QString& name, QObject* parent)
    : QObject(parent)
    , name(name)
    , shippedDatabase(new LensProfileDatabase(name, this))
    , userDatabase(new LensProfileDatabase(name, this))
    , changeDetector(new ProfileChangeDetector(this))
{
    setObjectName(QStringLiteral("%1-%2").arg(QString::fromLatin1(metaObject()->className()), name));
    SharedSettings settings;
    settings.beginGroup(objectName());
    disabledFilenames = settings.value(QLatin1String(kDisabledFilenamesKey)).toStringList();
}

LensProfileManager::~LensProfileManager()
{
    waitForInitialized();
    {
        std::lock_guard<std::mutex> lock(cacheMutex);
        clearCaches();
    }
    SharedSettings settings;
    settings.beginGroup(objectName());
    settings.setValue(QLatin1String(kDisabledFilenamesKey), disabledFilenames);
}

QString LensProfileManager::userLensProfilesFolder()
{
    return userProductFolder() + QStringLiteral("/LensProfiles");
}

void LensProfileManager::setUserFolder(const QString& folder)
{
    waitForInitialized();
    userFolder = folder;
}

void LensProfileManager::setSourceFolder(const QString& folder)
{
    waitForInitialized();
    sourceFolder = folder;
}

void LensProfileManager::setFactoryDatabase(const QString& path)
{
    waitForInitialized();
    factoryDatabase = path;
}

QString LensProfileManager::systemLensDataFolder()
{
    const QString debian = QStringLiteral("/usr/share/lensfun/version_1");
    return QDir(debian).exists() ? debian : QString();
}

QByteArray LensProfileManager::folderChecksum(const QString& folder)
{
    QCryptographicHash md5(QCryptographicHash::Md5);
    const QDir dir(folder);
    const auto blacklist = readBlacklist(dir.filePath(QStringLiteral("BrackenfoldBlacklist.txt")));
    const QSet<QString> skipped = blacklist.value(QStringLiteral("file"));
    for (const QString& fileName : dir.entryList({QStringLiteral("*.xml")})) {
        QFile file(dir.filePath(fileName));
        if (!skipped.contains(fileName) && file.open(QIODevice::ReadOnly))
            md5.addData(file.readAll());
    }
    return md5.result().toHex();
}

QString LensProfileManager::userFolderPath() const
{
    return userFolder.isEmpty() ? userLensProfilesFolder() : userFolder;
}

void LensProfileManager::initialize(const QString& folder)
{
    // A second initialisation must not run beside the first.
    waitForInitialized();
    initialization = QtConcurrent::run(BackgroundComputation::threadPool(), [this, folder] { initializeNow(folder); });
}

void LensProfileManager::waitForInitialized()
{
    initialization.waitForFinished();
}

void LensProfileManager::initializeNow(const QString& folder)
{
    const QString shippedPath = QDir(folder).filePath(QStringLiteral("LensProfiles.db"));
    const bool fromFactory = !QFileInfo::exists(shippedPath) && copyFactoryDatabase(factoryDatabase, shippedPath);
    shippedDatabase->open(shippedPath);
    if (fromFactory && !shippedDatabase->isUsable()) {
        // A factory copy that does not open is built anew like a missing one.
        qWarning().noquote() << "Lens profiles: the factory database cannot be used:" << shippedDatabase->lastError();
        QFile::remove(shippedPath);
        shippedDatabase->open(shippedPath);
    }
    if (!shippedDatabase->isUsable())
        qWarning().noquote() << "Lens profiles: the shipped database cannot be used:" << shippedDatabase->lastError();
    if (!sourceFolder.isEmpty() && shippedDatabase->isUsable()
        && shippedDatabase->getChecksum() != folderChecksum(sourceFolder)) {
        QString logPath = shippedPath;
        logPath.chop(3);
        QStringList scratch;
        const int rejected = loadLensProfiles(*shippedDatabase, sourceFolder, logPath + QStringLiteral(".log"), {},
                                              scratch);
        qInfo().noquote() << QStringLiteral("Lens profiles: built %1 from %2, %3 files rejected")
                                 .arg(shippedPath, sourceFolder)
                                 .arg(rejected);
    }
    // The user database opens whatever becomes of the shipped one.
    userDatabase->open(QStringLiteral(":memory:"));
    const QString userPath = userFolderPath();
    if (!QDir(userPath).exists())
        return;
    userFilenames.clear();
    loadLensProfiles(*userDatabase, userPath, QDir(userPath).filePath(QStringLiteral("userLensProfiles.log")),
                     disabledFilenames, userFilenames, true);
    QStringList kept;
    for (const QString& file : qAsConst(disabledFilenames)) {
        if (userFilenames.contains(file))
            kept.append(file);
    }
    disabledFilenames = kept;
}

int LensProfileManager::loadLensProfiles(LensProfileDatabase& database, const QString& folder,
                                         const QString& logPath, const QStringList& disabled,
                                         QStringList& loadedFilenames, bool own)
{
    const QDir dir(folder);
    const auto blacklist = readBlacklist(dir.filePath(QStringLiteral("BrackenfoldBlacklist.txt")), own);
    const QSet<QString> blacklistedFiles = blacklist.value(QStringLiteral("file"));
    const QSet<QString> blacklistedMakers = blacklist.value(QStringLiteral("maker"));
    const QStringList fileNames = dir.entryList({QStringLiteral("*.xml")});

    // Reading, checking and encoding the files is most of the work and needs
    // no database: it runs on several threads, and the rows are written in
    // the files' order after it, so the database and its log come out the
    // same whatever the threads did.
    // What the threads share they only read.
    QStringList paths;
    std::vector<char> wanted, rowsWanted;
    for (const QString& fileName : fileNames) {
        paths.append(dir.filePath(fileName));
        wanted.push_back(!blacklistedFiles.contains(fileName));
        rowsWanted.push_back(!disabled.contains(fileName));
    }
    std::vector<ReadLensFile> files(size_t(fileNames.size()));
    std::atomic<int> next{0};
    const auto readFiles = [&] {
        for (int i = next++; i < fileNames.size(); i = next++) {
            if (wanted[size_t(i)])
                files[size_t(i)].read(paths.at(i), rowsWanted[size_t(i)] != 0, blacklistedMakers, own);
        }
    };
    const int threadCount = qBound(1, QThread::idealThreadCount(), kMaxReadingThreads);
    std::vector<std::thread> helpers;
    for (int i = 1; i < qMin(threadCount, fileNames.size()); ++i)
        helpers.emplace_back(readFiles);
    readFiles();
    for (std::thread& helper : helpers)
        helper.join();

    const bool inTransaction = database.transaction();
    database.clearRows();
    QCryptographicHash md5(QCryptographicHash::Md5);
    LoadLog log(logPath);
    MountLinks links;
    int rejected = 0;
    for (int i = 0; i < fileNames.size(); ++i) {
        const QString& fileName = fileNames[i];
        ReadLensFile& file = files[size_t(i)];
        log.flush();
        log.line(QStringLiteral("--------"));
        log.line(fileName);
        if (blacklistedFiles.contains(fileName)) {
            log.line(QStringLiteral("skipped blacklisted file ") + fileName);
            continue;
        }
        if (!file.rejection.isEmpty()) {
            log.line(file.rejection);
            ++rejected;
            continue;
        }
        loadedFilenames.append(fileName);
        if (disabled.contains(fileName))
            continue;
        const XML::LensDatabase& content = file.content;
        log.line(QStringLiteral("Found %1 lens profiles").arg(content.lensProfiles.size()));
        for (const auto& mount : content.mounts)
            links.compatibility.insert(mount->name, mount->compats);
        for (size_t c = 0; c < content.cameras.size(); ++c) {
            const XML::Camera& camera = *content.cameras[c];
            if (blacklistedMakers.contains(camera.maker)) {
                log.line(QStringLiteral("skipped camera '%1' due to blacklisted maker '%2'")
                             .arg(camera.model, camera.maker));
                continue;
            }
            log.line(QStringLiteral("adding camera '%1'").arg(camera.model));
            database.addCameraRow(file.cameraRows[c]);
        }
        for (size_t l = 0; l < content.lensProfiles.size(); ++l) {
            const XML::Lens& lens = *content.lensProfiles[l];
            if (blacklistedMakers.contains(lens.displayMaker())) {
                log.line(QStringLiteral("skipped lens '%1' due to blacklisted maker '%2'")
                             .arg(lens.model, lens.displayMaker()));
                continue;
            }
            log.line(QStringLiteral("adding lens '%1'").arg(lens.model));
            database.addLensRow(file.lensRows[l], links);
        }
        md5.addData(file.bytes);
        // The file's rows are written: what is left of it can go.
        file = ReadLensFile();
    }
    database.addMounts(links);
    const QByteArray checksum = md5.result().toHex();
    database.setChecksum(checksum);
    // Rows that did not reach the database were not imported.
    const bool written = !inTransaction || database.commit();
    if (!written) {
        database.rollback();
        loadedFilenames.clear();
    }
    log.line(QStringLiteral("--------"));
    log.line(QStringLiteral("checksum: ") + QString::fromLatin1(checksum));
    log.line(QStringLiteral("Rejected %1 profiles").arg(rejected));
    log.flush();
    database.vacuum();
    return written ? rejected : -1;
}

int LensProfileManager::importLensProfiles(const QString& folder)
{
    QStringList imported;
    return rebuildShippedDatabase(folder, imported);
}

int LensProfileManager::importProfiles(const QString& folder)
{
    QStringList imported;
    // A database that cannot be written imported nothing, whatever was read.
    if (rebuildShippedDatabase(folder, imported) < 0)
        return -1;
    return imported.size();
}

int LensProfileManager::rebuildShippedDatabase(const QString& folder, QStringList& imported)
{
    waitForInitialized();
    std::lock_guard<std::mutex> lock(cacheMutex);
    clearCaches();
    QString logPath = shippedDatabase->databasePath();
    // Only the suffix changes: a ".db" elsewhere in the path stays.
    if (logPath.endsWith(QLatin1String(".db")))
        logPath.chop(3);
    logPath += QStringLiteral(".log");
    return loadLensProfiles(*shippedDatabase, folder, logPath, {}, imported);
}

bool LensProfileManager::lensProfilesChanged()
{
    waitForInitialized();
    if (!changeDetector->wasChecked())
        changeDetector->detect(objectName(), shippedDatabase->getChecksum(), userFolderPath(),
                               {QStringLiteral("*.xml")});
    return changeDetector->hasChanged();
}

bool LensProfileManager::checkProfileFolder()
{
    return changeDetector->checkFolder(objectName(), userFolderPath(), {QStringLiteral("*.xml")});
}

template <typename Ask>
void LensProfileManager::mergedNames(QStringList& out, Ask ask)
{
    waitForInitialized();
    ask(*shippedDatabase, out);
    QStringList more;
    ask(*userDatabase, more);
    for (const QString& entry : qAsConst(more)) {
        if (!out.contains(entry))
            out.append(entry);
    }
}

void LensProfileManager::makers(QStringList& out)
{
    mergedNames(out, [](LensProfileDatabase& db, QStringList& list) { db.makers(list); });
}

void LensProfileManager::models(QStringList& out)
{
    mergedNames(out, [](LensProfileDatabase& db, QStringList& list) { db.models(list); });
}

void LensProfileManager::modelsForMaker(const QString& maker, QStringList& out)
{
    mergedNames(out, [&](LensProfileDatabase& db, QStringList& list) { db.modelsForMaker(maker, list); });
}

void LensProfileManager::cropFactors(const QString& maker, const QString& model, QStringList& out)
{
    mergedNames(out, [&](LensProfileDatabase& db, QStringList& list) { db.cropFactors(maker, model, list); });
}

template <typename Query>
void LensProfileManager::cachedLookup(QHash<QStringList, LensProfileList>& cache, const QStringList& key,
                                      LensProfileList& out, Query query)
{
    waitForInitialized();
    std::lock_guard<std::mutex> lock(cacheMutex);
    const auto hit = cache.constFind(key);
    if (hit != cache.constEnd()) {
        out = hit.value();
        return;
    }
    LensProfileList found;
    query(*userDatabase, found);
    query(*shippedDatabase, found);
    cache.insert(key, found);
    out = found;
}

void LensProfileManager::lensProfilesForModel(const QString& model, LensProfileList& out)
{
    cachedLookup(modelCache, lowered({model}), out, [&](LensProfileDatabase& db, LensProfileList& list) {
        LensList lenses;
        db.lensProfilesForModel(model, lenses);
        wrap(lenses, std::numeric_limits<double>::quiet_NaN(), list);
    });
}

void LensProfileManager::lensProfilesForSearchKey(const QString& key, LensProfileList& out)
{
    QString maker, model, cropFactor;
    if (!parseSearchKey(key, maker, model, cropFactor))
        return;
    cachedLookup(searchKeyCache, {key}, out, [&](LensProfileDatabase& db, LensProfileList& list) {
        LensList lenses;
        db.lensProfiles(maker, model, cropFactor, lenses);
        wrap(lenses, std::numeric_limits<double>::quiet_NaN(), list);
    });
}

void LensProfileManager::fixedLensProfiles(const QString& cameraMaker, const QString& cameraModel,
                                           LensProfileList& out)
{
    cachedLookup(fixedLensCache, lowered({cameraMaker, cameraModel}), out,
                 [&](LensProfileDatabase& db, LensProfileList& list) {
                     LensList lenses;
                     double cropFactor = 0;
                     db.fixedLensProfiles(cameraMaker, cameraModel, lenses, cropFactor);
                     wrap(lenses, cropFactor, list);
                 });
}

void LensProfileManager::findLensProfiles(const QString& cameraMaker, const QString& cameraModel,
                                          const QString& lensMaker, const QString& lensModel, LensProfileList& out)
{
    cachedLookup(findCache, lowered({cameraMaker, cameraModel, lensMaker, lensModel}), out,
                 [&](LensProfileDatabase& db, LensProfileList& list) {
                     LensList lenses;
                     double cropFactor = 0;
                     db.findLensProfile(cameraMaker, cameraModel, lensMaker, lensModel, true, lenses, cropFactor);
                     wrap(lenses, cropFactor, list);
                 });
}

void LensProfileManager::cameraCropFactor(const QString& cameraMaker, const QString& cameraModel,
                                          double& cropFactor)
{
    waitForInitialized();
    std::lock_guard<std::mutex> lock(cacheMutex);
    const QStringList key = lowered({cameraMaker, cameraModel});
    const auto hit = cropFactorCache.constFind(key);
    if (hit != cropFactorCache.constEnd()) {
        cropFactor = hit.value();
        return;
    }
    cropFactor = std::numeric_limits<double>::quiet_NaN();
    for (LensProfileDatabase* db : {userDatabase, shippedDatabase}) {
        CameraList cameras;
        double found = 0;
        db->findCamera(cameraMaker, cameraModel, cameras, found);
        if (!cameras.empty()) {
            cropFactor = cameras.front()->cropFactor;
            break;
        }
    }
    cropFactorCache.insert(key, cropFactor);
}

QString LensProfileManager::searchKey(const QString& maker, const QString& model, const QString& cropFactor)
{
    QJsonObject object;
    object.insert(QStringLiteral("maker"), maker);
    object.insert(QStringLiteral("model"), model);
    object.insert(QStringLiteral("cropFactor"), cropFactor);
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString LensProfileManager::searchKey(const LensProfile& profile)
{
    return searchKey(profile.lens()->displayMaker(), profile.lens()->displayModel(), profile.lens()->cropFactorString);
}

bool LensProfileManager::parseSearchKey(const QString& key, QString& maker, QString& model, QString& cropFactor)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(key.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return false;
    const QJsonObject object = document.object();
    const auto member = [&](const char* name) {
        return object.contains(QLatin1String(name)) ? object.value(QLatin1String(name)).toString() : QString();
    };
    maker = member("maker");
    model = member("model");
    cropFactor = member("cropFactor");
    return true;
}

namespace {

// A lens database without reader or validation problems.
bool isCleanLensDatabase(const QByteArray& bytes)
{
    QXmlStreamReader reader(bytes);
    while (!reader.atEnd() && !reader.isStartElement() && !reader.hasError())
        reader.readNext();
    if (reader.hasError() || !reader.isStartElement())
        return false;
    DataChecker checker;
    XML::LensDatabase database;
    database.readXml(reader, checker);
    return !reader.hasError() && !checker.hasErrors();
}

bool writeAtomically(const QString& path, const QByteArray& bytes)
{
    CheckedSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

bool LensProfileManager::packageLensProfileFile(const QString& xmlPath, QString& commandPath, QString& errorTitle,
                                                QString& errorText)
{
    errorTitle.clear();
    errorText.clear();
    QFile file(xmlPath);
    if (!file.open(QIODevice::ReadOnly)) {
        errorTitle = QStringLiteral("Error Reading File");
        errorText = QStringLiteral("Could not read file '%1'").arg(xmlPath);
        return false;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    if (!isCleanLensDatabase(bytes)) {
        errorTitle = QStringLiteral("Error Parsing File");
        errorText = QStringLiteral("Could not parse file '%1'").arg(xmlPath);
        return false;
    }
    const QFileInfo info(xmlPath);
    QString name = info.fileName();
    if (name.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive))
        name.chop(3);
    else
        name += QLatin1Char('.');
    commandPath = info.dir().filePath(name + QStringLiteral("lumivaneCommand"));
    if (QFileInfo(commandPath).absoluteFilePath() == info.absoluteFilePath())
        return false;
    QJsonObject command;
    command.insert(QStringLiteral("command"), QStringLiteral("importLensProfile"));
    command.insert(QStringLiteral("lensProfile"), QString::fromLatin1(bytes.toBase64()));
    return writeAtomically(commandPath, QJsonDocument(command).toJson(QJsonDocument::Indented));
}

void LensProfileManager::packageLensProfile(QWidget* parent)
{
    QSettings settings;
    settings.beginGroup(objectName());
    const QStringList desktops = QStandardPaths::standardLocations(QStandardPaths::DesktopLocation);
    QString start = settings.value(QStringLiteral("packageLensProfileDirectory"), desktops.value(0)).toString();
    // A folder that is gone (or a desktop folder never made) would stand in
    // the dialog's file name box instead.
    if (!QFileInfo(start).isDir())
        start = QDir::homePath();
    const QString chosen =
        QFileDialog::getOpenFileName(parent, QStringLiteral("Select File"), start, QStringLiteral("XML (*.xml)"));
    if (chosen.isEmpty())
        return;
    settings.setValue(QStringLiteral("packageLensProfileDirectory"), QFileInfo(chosen).dir().canonicalPath());
    QString commandPath, title, text;
    if (packageLensProfileFile(chosen, commandPath, title, text))
        showInShell({commandPath});
    else if (!title.isEmpty())
        QMessageBox::warning(parent, title, text, QMessageBox::Ok);
}

bool LensProfileManager::installLensProfile(const QString& commandFile, const QJsonObject& command,
                                            const ConfirmOverwrite& confirmOverwrite, const QString& folder,
                                            QString* error)
{
    const auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const QJsonValue encoded = command.value(QStringLiteral("lensProfile"));
    if (!encoded.isString())
        return fail(QStringLiteral("the command holds no lens profile"));
    const auto decoded =
        QByteArray::fromBase64Encoding(encoded.toString().toUtf8(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return fail(QStringLiteral("the lens profile is not base64"));
    if (!isCleanLensDatabase(decoded.decoded))
        return fail(QStringLiteral("the lens profile is not a lens database"));
    const QString target = folder.isEmpty() ? userLensProfilesFolder() : folder;
    if (!QDir().mkpath(target))
        return fail(QStringLiteral("cannot create %1").arg(target));
    const QString path = QDir(target).filePath(QFileInfo(commandFile).baseName() + QStringLiteral(".xml"));
    if (QFileInfo::exists(path) && !(confirmOverwrite && confirmOverwrite()))
        return fail(QStringLiteral("%1 exists and stays").arg(path));
    if (!writeAtomically(path, decoded.decoded))
        return fail(QStringLiteral("cannot write %1").arg(path));
    return true;
}

bool LensProfileManager::installLensProfile(const QString& commandFile, const QJsonObject& command, QWidget* parent)
{
    return installLensProfile(commandFile, command, [parent] {
        return QMessageBox::question(parent, tr("Confirm Overwrite"), tr("This file already exists: overwrite?"),
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
    });
}

void LensProfileManager::clearCaches()
{
    // Profiles a render still holds stay alive through their shared owners.
    modelCache.clear();
    searchKeyCache.clear();
    fixedLensCache.clear();
    findCache.clear();
    cropFactorCache.clear();
}

QStringList LensProfileManager::userProfileFilenames() const
{
    return isInitialized() ? userFilenames : QStringList();
}

QStringList LensProfileManager::disabledProfileFilenames() const
{
    return isInitialized() ? disabledFilenames : QStringList();
}

void LensProfileManager::setDisabledProfileFilenames(const QStringList& names)
{
    // The load reads and trims the list: it is changed only after it.
    if (!isInitialized())
        return;
    disabledFilenames = names;
    SharedSettings settings;
    settings.beginGroup(objectName());
    settings.setValue(QLatin1String(kDisabledFilenamesKey), disabledFilenames);
}
