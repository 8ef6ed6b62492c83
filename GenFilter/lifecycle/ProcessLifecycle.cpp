/*
 * Small steps that start-up and shut-down call one by one; most take what they need as arguments
 * and keep nothing between calls. The state that lasts is two timers and two flags that make the
 * registrations run once. The rest lives on disk: sentinel files that count runs which never
 * reached their ending call, and a console log cut down by searching for the same separator that
 * the banner writes.
 */
#include "ProcessLifecycle.h"

#include "ProductFolders.h"

#include "BFDebugUtil.h"
#include "BlurRenderStage.h"
#include "CropRotateValue.h"
#include "DBManager.h"
#include "EditParameterTable.h"
#include "FileEntryListing.h"
#include "FileNameString.h"
#include "FilePathString.h"
#include "FolderString.h"
#include "LogToConsole.h"
#include "LumivaneFilter.h"
#include "OverlayParams.h"
#include "OwnFile.h"
#include "PrivateFiles.h"
#include "ProtectLocation.h"
#include "SpotFixInfoList.h"
#include "StrokeList.h"
#include "SystemTrace.h"
#include "TransformParameters.h"
#include "VirtualPaths.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaType>
#include <QStandardPaths>
#include <QThreadPool>

// Made on the first call and not yet running: the caller starts it, and every later call gets the
// same timer.
QElapsedTimer& processElapsedTimer()
{
    static QElapsedTimer timer;
    return timer;
}

QElapsedTimer& startupElapsedTimer()
{
    static QElapsedTimer timer;
    return timer;
}

void logStartupTiming(const char* mark)
{
    // An unstarted timer has no meaningful elapsed time, so a mark set before the start is logged
    // as 0.
    const qint64 elapsed = startupElapsedTimer().isValid() ? startupElapsedTimer().elapsed() : 0;
    LogToConsoleIfDebug(QStringLiteral("Startup Timing: %1 %2").arg(QString::fromLocal8Bit(mark)).arg(elapsed));
    SystemTrace::add(QStringLiteral("startup"), QString::fromLocal8Bit(mark), elapsed, elapsed);
}

QString crashSentinelFolder(const QString& productDataFolder)
{
    QString folder = productDataFolder;
    if (!folder.endsWith(QDir::separator()) && !folder.endsWith(QLatin1Char('/')))
        folder += QDir::separator();
    return folder + QStringLiteral("sentinel");
}

// A run that ends without the ending call leaves its sentinel behind, so the number climbs by one
// with each such run and the debug level follows it. One ending call clears them all and the count
// starts again from 0.
int updateCrashSentinels(bool starting, const QString& productDataFolder)
{
    const QString folder = crashSentinelFolder(productDataFolder);
    const QList<Util::FileEntry> entries = Util::getFileEntryListUnsorted(folder, false, FileExtensionFilter(true));

    if (!starting) {
        for (const Util::FileEntry& entry : entries)
            QFile::remove(entry.path.toString());
        return 0;
    }

    int highest = 0;
    for (const Util::FileEntry& entry : entries) {
        // "sentinel3" leaves "3" and counts as 3; a bare "sentinel" leaves an empty text, fails
        // the conversion and is passed over. With 1 and 3 present the highest is 3, the new file
        // is "sentinel4" and 3 is returned.
        QString rest = entry.path.fileName();
        rest.remove(QStringLiteral("sentinel"), Qt::CaseSensitive);
        bool ok = false;
        const int number = rest.toInt(&ok, 10);
        if (ok && number > highest)
            highest = number;
    }
    DebugUtil::instance().RaiseDebugLevel(highest);

    // Opening a file does not create its folder, so the folder has to exist first.
    QDir().mkpath(folder);
    QFile sentinel(folder + QDir::separator() + QStringLiteral("sentinel%1").arg(highest + 1));
    // A sentinel that cannot be made only loses the count of this run; a
    // link in its place is never written through.
    if (OwnFile::openOrSetAside(sentinel, QIODevice::WriteOnly))
        sentinel.close();
    return highest;
}

QString singleInstanceLockPath(const QString& productDataFolder)
{
    return QDir(productDataFolder).filePath(QStringLiteral("running.lock"));
}

// Both starts must arrive at the same path on their own, so it depends only on the data folder and
// the user's runtime folder.
QString handOverSocketPath(const QString& productDataFolder)
{
    // The longest path a Unix socket address holds, less its ending NUL.
    constexpr int kLongestSocketPath = 107;
    const QString beside = QDir(productDataFolder).filePath(QStringLiteral("running.socket"));
    // The limit is in bytes, so the encoded name is measured: a folder name with accents can take
    // more bytes than it has characters.
    if (QFile::encodeName(beside).size() <= kLongestSocketPath)
        return beside;
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        return QString();
    // Hashing the absolute path gives each data folder its own short name: 16 hex digits, however
    // long the folder's path is.
    const QByteArray digest = QCryptographicHash::hash(QFile::encodeName(QDir(productDataFolder).absolutePath()),
                                                       QCryptographicHash::Sha256).toHex().left(16);
    const QString named = QDir(runtime).filePath(QStringLiteral("lumivane-%1.socket").arg(QString::fromLatin1(digest)));
    return QFile::encodeName(named).size() <= kLongestSocketPath ? named : QString();
}

QString consoleLogSessionSeparator()
{
    return QString(109, QLatin1Char('='));
}

void trimConsoleLog(const QString& logFilePath, int debugLevel)
{
    if (logFilePath.isEmpty())
        return;
    QFile file(logFilePath);
    // The log names the user's folders and files: never read or cut through
    // a link, nor as another user's file.
    OwnFile::setAsideIfForeign(logFilePath);
    if (!file.exists()) {
        if (debugLevel >= 2)
            PrivateFiles::createFile(logFilePath);
        return;
    }
    if (!OwnFile::open(file, QIODevice::ReadWrite | QIODevice::Text | QIODevice::ExistingOnly))
        return;
    const QByteArray content = file.readAll();
    const QByteArray separator = consoleLogSessionSeparator().toLatin1();

    QList<int> hits;
    // Stepping on by one character still finds a separator line once, since only 108 of its 109
    // signs remain after the first. A longer run of "=" would count more than once.
    for (int at = content.indexOf(separator); at >= 0; at = content.indexOf(separator, at + 1))
        hits.append(at);
    if (hits.size() < 5)
        return;

    // With five hits this is the one at index 1: the first session goes and four stay. Whatever
    // stands before the chosen separator is dropped with it.
    const QByteArray kept = content.mid(hits.at(hits.size() - 4));
    file.seek(0);
    file.write(kept);
    // The kept part is shorter than the old content, so without this cut the old tail would still
    // follow it.
    file.resize(kept.size());
}

QStringList consoleLogBanner(const QString& build)
{
    return QStringList{QStringLiteral("8< 8< 8< 8< 8<") + QString(10, QLatin1Char('\n')), consoleLogSessionSeparator(),
                       QDateTime::currentDateTime().toString(Qt::ISODate), QStringLiteral("Build %1").arg(build)};
}

QString buildNumber()
{
    return productBuildNumber();
}

// Also covers a manager whose files failed to open, as that one needs its shutdown too. The
// warning is logged before the shutdown, so it is written even if the shutdown does not return.
bool shutDownCatalogLeftOpen()
{
    // isOpen or openFailed: the manager exists, whether its files opened or not.
    if (!DBManager::isOpen() && !DBManager::openFailed())
        return false;
    LogToConsole(QStringLiteral("[Warning] - DBManager not properly shutdown before deleting QApplication."));
    DBManager::shutdown();
    return true;
}

void capThreadPool(QThreadPool& pool)
{
    if (pool.maxThreadCount() >= 17)
        pool.setMaxThreadCount(16);
}

bool stopsMediaCacheAtExit(bool hasHostAdapter, int launchMode)
{
    return hasHostAdapter && launchMode != 0;
}

namespace {

// These four give the converters below a plain function to call; with them a QVariant holding such
// a value can be read as a QString.
QString filePathToString(const FilePathString& path)
{
    return path.toString();
}

QString fileNameToString(const FileNameString& name)
{
    return name.toString();
}

QString folderToString(const FolderString& folder)
{
    return folder.toString();
}

QString virtualPathToString(const VirtualPath& path)
{
    return path.toString();
}

} // namespace

void registerMetaTypes()
{
    // Later calls do nothing: Qt refuses a second converter for the same pair of types and prints
    // a warning.
    static bool done = false;
    if (done)
        return;
    done = true;
    qRegisterMetaType<FilePathString>("FilePathString");
    // Lets QVariant compare two of these by value, through the type's own operators.
    QMetaType::registerComparators<FilePathString>();
    QMetaType::registerConverter<FilePathString, QString>(&filePathToString);
    qRegisterMetaType<FileNameString>("FileNameString");
    QMetaType::registerComparators<FileNameString>();
    QMetaType::registerConverter<FileNameString, QString>(&fileNameToString);
    qRegisterMetaType<FolderString>("FolderString");
    QMetaType::registerComparators<FolderString>();
    QMetaType::registerConverter<FolderString, QString>(&folderToString);
    VirtualPaths::registerMetaTypes();
    QMetaType::registerConverter<VirtualPath, QString>(&virtualPathToString);
    qRegisterMetaType<SpotFixInfoList>("SpotFixInfoList");
    qRegisterMetaType<StrokeList>("StrokeList");
    TransformParameters::installRenderCheck();
}

void installEditServices()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    SpotFixInfoList::installEditServices();
    CropRotateValue::installEditServices();
    BlurRenderStage::installEditServices();
    StrokeList::installEditServices();
    installOverlayEditServices();
    installProtectLocationEditServices();
    LumivaneFilter::installEditConversions();
    // Kept last, because the parameter table is set up over the services installed above.
    registerEditParameters();
}
