/*
 * Carries out the program's desktop and file system tasks on Linux: listing folders, trashing and
 * opening files, showing them in a file manager, and describing the machine and its volumes.
 * Folders are read through one helper that hands lstat data to a visitor, so a link is not taken
 * for the file or folder it leads to. For applications and desktop entries, PlatformDetail first
 * builds a Command and the public functions then start it through ChildProcess; an empty program
 * means that nothing can be started. The state kept between calls is the atomic presentation
 * options and a mutex-guarded table of removable answers per device.
 */
#include "PlatformHelpers.h"
#include "ChildProcess.h"
#include "SharedFolderLinks.h"
#include "UDisksDriveQuery.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QUrl>

#include <atomic>
#include <cerrno>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Lets an entry's name be appended directly: "/a" becomes "/a/", while "/" and "/a/" stay as they
// are.
QString withTrailingSlash(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// In UTC: a local time takes the process-wide time-zone lock and rereads the
// zone file for every entry, most of a large folder's listing.
QDateTime wholeSeconds(const struct timespec& time)
{
    // The nanoseconds are dropped, so two changes within one second give equal times. The seconds
    // are widened to 64 bits before they are multiplied.
    return QDateTime::fromMSecsSinceEpoch(qint64(time.tv_sec) * 1000, Qt::UTC);
}

bool isVisible(const char* name)
{
    return name[0] != '.';
}

// Calls `visit` for every visible entry of the folder with its lstat data;
// false when the folder cannot be opened. `visit` returns false to stop.
template <typename Visit>
bool forEachVisibleEntry(const QString& folder, Visit visit)
{
    // A folder reached through another user's link in a folder others may
    // write in is not entered.
    const int fd = SharedFolderLinks::openFolder(folder, false);
    if (fd < 0)
        return false;
    // From here the stream owns the descriptor and closedir() closes it too; only when fdopendir()
    // fails must it be closed by hand.
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    while (struct dirent* entry = ::readdir(dir)) {
        // Hidden entries, "." and ".." included.
        if (!isVisible(entry->d_name))
            continue;
        // Looked up relative to the open folder, so the data belongs to this folder's entry even
        // if the folder is renamed meanwhile. Links are not followed: a link shows up as a link,
        // neither a regular file nor a folder.
        struct stat st;
        if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue; // vanished or unreadable: skipped like an unreadable property
        if (!visit(QFile::decodeName(entry->d_name), st))
            break;
    }
    ::closedir(dir);
    // True as well when the visitor stopped early or the folder was empty; it says only that the
    // folder could be opened.
    return true;
}

// The text after the name's last dot; none without a dot, so that a bare
// name ("raw", "/proc/1/net/raw") is never taken for its file type.
QString extensionOf(const QString& name)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // "a.tar.gz" gives "gz", and a name ending in a dot gives an empty text.
    return dot < 0 ? QString() : name.mid(dot + 1);
}

// Returns an empty text when the file cannot be opened, so callers cannot tell that from an empty
// file. Reading to the end rather than by size matters for /proc, whose files report a size of 0.
QString readTextFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// Takes back a move into a "files" folder below the working folder. The item is moved back first
// and its record in the neighbouring "info" folder is deleted only after that succeeded, since the
// record is what tells where a trashed item came from.
void undoRelativeTrashMove(const QString& pathInTrash, const QString& originalPath)
{
    const QFileInfo moved(QDir::current().absoluteFilePath(pathInTrash));
    if (!QDir().rename(moved.absoluteFilePath(), originalPath))
        return; // leave the item and its record where they are, so it can be found
    QDir filesDir = moved.absoluteDir();
    QDir infoDir(filesDir.absoluteFilePath(QStringLiteral("../info")));
    QFile::remove(infoDir.absoluteFilePath(moved.fileName() + QStringLiteral(".trashinfo")));
    const QString infoPath = infoDir.absolutePath();
    const QString filesPath = filesDir.absolutePath();
    // rmdir() removes only empty folders, so a "files" or "info" folder that still holds other
    // items stays.
    QDir().rmdir(infoPath);
    QDir().rmdir(filesPath);
}

// Created on first use, so it is ready even for code that runs during static initialization. Being
// atomic, it can be read and set from different threads without a lock.
std::atomic<unsigned int>& presentationOptions()
{
    static std::atomic<unsigned int> options{0};
    return options;
}

} // namespace

// Calls back once for each visible regular file that the filter accepts and for each visible
// folder, without descending. Either callback may be empty, which skips that kind. The result is
// false only when the folder could not be opened; the callbacks run while it is still open.
bool listFolderEntriesNative(const QString& folder, const FileExtensionFilter& filter,
                             const FileEntryCallback& onFile, const FileEntryCallback& onFolder)
{
    const QString folderPath = withTrailingSlash(folder);
    const QString folderKey = toFolderPath(folderPath);
    return forEachVisibleEntry(folderPath, [&](const QString& name, const struct stat& st) {
        if (S_ISREG(st.st_mode) && onFile) {
            if (filter.accepts(extensionOf(name)))
                onFile(Util::FileEntry(folderKey, name, wholeSeconds(st.st_mtim), wholeSeconds(st.st_atim),
                                       qint64(st.st_size), true));
        } else if (S_ISDIR(st.st_mode) && onFolder) {
            // lstat data: a symbolic link to a folder is not a folder here.
            onFolder(Util::FileEntry(folderKey, name));
        }
        return true;
    });
}

// Applies the listing's rules to a single path, except for the extension filter: the name must not
// start with a dot and the entry itself must be a regular file, so a link to a file gives false.
bool isListedFileEntry(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    const int slash = encoded.lastIndexOf('/');
    struct stat st;
    // Without a slash the position is -1, and adding 1 makes the whole path the name.
    return isVisible(encoded.constData() + slash + 1) && ::lstat(encoded.constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// Looks for one accepted file and stops at the first. A folder that cannot be opened counts as
// holding none. Links to folders are not entered, so the recursion cannot run in circles through
// them; each level keeps its folder open while it looks below.
bool folderHasMatchingFileNative(const QString& folder, const FileExtensionFilter& filter,
                                 bool recursive)
{
    const QString folderPath = withTrailingSlash(folder);
    bool found = false;
    forEachVisibleEntry(folderPath, [&](const QString& name, const struct stat& st) {
        if (S_ISREG(st.st_mode))
            found = filter.accepts(extensionOf(name));
        else if (S_ISDIR(st.st_mode) && recursive)
            found = folderHasMatchingFileNative(folderPath + name, filter, true);
        // Each file or subfolder overwrites the result, which is harmless because the walk goes on
        // only while it is false.
        return !found;
    });
    return found;
}

namespace {

// Checks the folder that holds the item, not the item itself: a link may be trashed or removed as
// a link, but must not be passed through on the way. Callers read an empty answer as no refused
// link.
QString linkRefusedOnTheWayTo(const QString& path)
{
    return SharedFolderLinks::refusedLinkOn(QFileInfo(path).absolutePath());
}

} // namespace

// True means that the item is gone from its place, in the trash or taken away by someone else
// during the attempt. An item that was missing from the start gives false.
bool moveToTrash(const QFileInfo& info)
{
    const QString path = info.absoluteFilePath();
    // Never through another user's link in a folder others may write in:
    // the move would take the file it leads to out of that user's folder.
    if (!linkRefusedOnTheWayTo(path).isEmpty())
        return false;
    const auto present = [&path] {
        // exists() follows links and is false for a link whose target is missing; isSymLink()
        // keeps such a link counted as present, so it can be trashed too.
        const QFileInfo now(path);
        return now.exists() || now.isSymLink();
    };
    if (path.isEmpty() || !present())
        return false;
    // Qt cannot set up the home trash when the data folder is missing.
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!dataFolder.isEmpty())
        QDir().mkpath(dataFolder);
    QString pathInTrash;
    if (QFile::moveToTrash(path, &pathInTrash)) {
        // A usable trash reports an absolute path, so a relative one marks the fallback into the
        // working folder.
        if (QFileInfo(pathInTrash).isAbsolute())
            return true;
        // Without a usable trash Qt 5.15 moves the item into "files" below
        // the working folder and reports success. Put it back and fail.
        undoRelativeTrashMove(pathInTrash, path);
        return false;
    }
    // Moved or deleted by someone else while we tried: it is gone all the same.
    return !present();
}

// Deletes for good when the trash does not take the item, but only what is no folder. The reason
// may be null and is written only on failure.
bool moveToTrashOrRemove(const QFileInfo& info, QString* reason)
{
    // moveToTrash() makes the same check but answers only false. Without this one, a refused link
    // would look like a failed trash and the deletion below would go through it.
    const QString link = linkRefusedOnTheWayTo(info.absoluteFilePath());
    if (!link.isEmpty()) {
        if (reason)
            *reason = SharedFolderLinks::refusal(link);
        return false;
    }
    if (moveToTrash(info))
        return true;
    const QFileInfo now(info.absoluteFilePath());
    // A folder is never deleted in place of being trashed, as its whole content would be lost. A
    // link to a folder passes on and is removed as a link, leaving the folder alone.
    if (now.isDir() && !now.isSymLink()) {
        if (reason)
            *reason = qt_error_string(EISDIR);
        return false;
    }
    // Reached when the item was already missing at the start, since moveToTrash() returns true for
    // one that vanishes during its attempt.
    if (!now.exists() && !now.isSymLink()) {
        if (reason)
            *reason = qt_error_string(ENOENT);
        return false;
    }
    QFile file(info.absoluteFilePath());
    if (file.remove())
        return true;
    if (reason)
        *reason = file.errorString();
    return false;
}

bool isNaturalScrollDirection()
{
    return false;
}

// Asks the file manager over the session bus to show the items, and opens the first item's folder
// with xdg-open when there is no bus or the call fails. Nothing is returned: the answer arrives
// after this function has ended.
void revealInFileViewer(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    const PlatformDetail::Command open = PlatformDetail::revealCommand(paths);
    // The command is captured by value because the lambda may run from the reply handler, long
    // after the local variables here are gone.
    const auto openFolder = [open] {
        if (!open.program.isEmpty())
            ChildProcess::startDetached(open.program, open.arguments);
    };
    QDBusConnection bus = QDBusConnection::sessionBus();
    QCoreApplication* application = QCoreApplication::instance();
    if (!bus.isConnected() || !application) {
        openFolder();
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << PlatformDetail::revealUris(paths) << QString();
    // The file manager may have to start first: nobody waits for its answer,
    // and only a refusal opens the folder instead.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    ChildProcess::reportStart(QStringLiteral("org.freedesktop.FileManager1.ShowItems"), PlatformDetail::revealUris(paths), true);
    // The reply is handled in the application's thread, whose event loop keeps running, so this
    // may be called from a worker thread that ends before the answer comes.
    watcher->moveToThread(application->thread());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [openFolder](QDBusPendingCallWatcher* done) {
        if (done->isError())
            openFolder();
        // Deleted later because the watcher is still emitting its own signal here.
        done->deleteLater();
    });
}

// Accepts a desktop entry, a path to a program or a bare program name. True means that there was
// something to start and every command started, not that the files were opened.
bool openFilesWithApplication(const QString& application, const QStringList& files)
{
    QList<PlatformDetail::Command> commands;
    // A bare program name is looked up on PATH, as the desktop finds it.
    const bool bareName = !application.isEmpty() && !application.contains(QLatin1Char('/'))
        && !QFileInfo(application).isFile();
    // A name not found on PATH gives an empty path, which ends as a Command without a program and
    // so as false.
    const QFileInfo app(bareName ? QStandardPaths::findExecutable(application) : application);
    if (app.isFile() && app.suffix() == QLatin1String("desktop")) {
        QStringList absoluteFiles;
        for (const QString& file : files)
            absoluteFiles.append(QFileInfo(file).absoluteFilePath());
        commands = PlatformDetail::desktopEntryCommands(readTextFile(app.absoluteFilePath()), app.absoluteFilePath(),
                                                        absoluteFiles);
    } else {
        commands.append(PlatformDetail::openWithCommand(app.filePath(), files));
    }
    bool started = !commands.isEmpty();
    // startDetached() stands before the earlier result in the condition, so one failure does not
    // keep the rest from starting: if the first of three commands fails, the other two are still
    // started and the result is false.
    for (const PlatformDetail::Command& command : qAsConst(commands))
        started = !command.program.isEmpty() && ChildProcess::startDetached(command.program, command.arguments) && started;
    return started;
}

// Returns once xdg-open has been started; whether it then found an application is not known here.
// The overload with a callback waits for that.
bool openUrlInDesktop(const QUrl& url)
{
    if (url.isEmpty() || !url.isValid())
        return false;
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return false;
    // A local file is passed as a plain path and any other address in its percent-encoded form.
    const QString argument = url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded);
    return ChildProcess::startDetached(opener, { argument });
}

// Reports through the callback, which may be empty, once xdg-open has ended. An invalid address or
// a missing xdg-open is told before this returns; later outcomes need the calling thread's event
// loop, because the process object lives there.
void openUrlInDesktop(const QUrl& url, std::function<void(bool opened, const QString& why)> done)
{
    const auto tell = [done](bool opened, const QString& why) {
        if (done)
            done(opened, why);
    };
    if (url.isEmpty() || !url.isValid()) {
        tell(false, QStringLiteral("the address is not valid"));
        return;
    }
    const QString argument = url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded);
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        ChildProcess::reportStart(QStringLiteral("xdg-open"), {argument}, false);
        tell(false, QStringLiteral("xdg-open is not installed"));
        return;
    }
    // No parent: the opener may stay on as the opened application, which
    // must outlive this program's end rather than be killed with it.
    auto* process = new QProcess;
    process->setProgram(opener);
    process->setArguments({argument});
    process->setStandardOutputFile(QProcess::nullDevice());
    ChildProcess::prepare(*process);
    // Shared by the two handlers that capture it, so it lives as long as their connections, beyond
    // this function.
    auto lastWords = std::make_shared<QByteArray>();
    QObject::connect(process, &QProcess::readyReadStandardError, process, [process, lastWords] {
        *lastWords += process->readAllStandardError();
        // Only the end of the error output is used, so a talkative application cannot make it grow
        // without bound: of 5000 bytes the last 4096 are kept.
        if (lastWords->size() > 4096)
            *lastWords = lastWords->right(4096);
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, argument, opener, tell](QProcess::ProcessError error) {
        // After other errors, such as a crash, finished() still follows and reports; telling it
        // here as well would call the callback twice. A failed start has no finished(), so it is
        // reported and cleaned up here.
        if (error != QProcess::FailedToStart)
            return;
        ChildProcess::reportStart(opener, {argument}, false);
        tell(false, process->errorString());
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::started, process, [opener, argument] {
        ChildProcess::reportStart(opener, {argument}, true);
    });
    QObject::connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), process,
                     [process, lastWords, tell](int code, QProcess::ExitStatus status) {
                         *lastWords += process->readAllStandardError();
                         // The last line of the error output serves as the reason. Trimming first
                         // keeps a final line break from making that line empty.
                         const QList<QByteArray> lines = lastWords->trimmed().split('\n');
                         const QString said = QString::fromLocal8Bit(lines.isEmpty() ? QByteArray() : lines.last().trimmed());
                         const bool opened = status == QProcess::NormalExit && code == 0;
                         tell(opened, opened ? QString()
                                             : said.isEmpty() ? QStringLiteral("xdg-open ended with %1").arg(code) : said);
                         process->deleteLater();
                     });
    // Started only after all handlers are connected, so that an early failure is not missed.
    process->start();
}

QString hardwareDescription()
{
    const QString cpuinfo = readTextFile(QStringLiteral("/proc/cpuinfo"));
    // Keys are compared with their case, so "Model" does not pick up the "model" number that x86
    // processors list. The sources are tried in order until one gives a text.
    QString model = PlatformDetail::cpuinfoValue(cpuinfo, QStringLiteral("Model"));
    if (model.isEmpty())
        model = PlatformDetail::cpuinfoValue(cpuinfo, QStringLiteral("Hardware"));
    if (model.isEmpty())
        model = readTextFile(QStringLiteral("/sys/class/dmi/id/product_name")).trimmed();
    const QString processor = PlatformDetail::cpuinfoValue(cpuinfo, QStringLiteral("model name"));
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    // sysconf() returns -1 when it does not know a value, and the memory then counts as 0. Both
    // factors are widened first, so the product does not overflow a 32-bit long.
    const quint64 memory = pages > 0 && pageSize > 0 ? quint64(pages) * quint64(pageSize) : 0;
    return PlatformDetail::formatHardwareDescription(model, processor, memory);
}

QString applicationSupportFolder()
{
    const QString path = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!path.isEmpty())
        QDir().mkpath(path);
    // The path is returned even when the folder could not be made; it is empty when the system
    // names no such location.
    return path;
}

bool isRemovableVolumePath(const QString& path)
{
    // Finding the mount point reads the whole mount table; the device number
    // of the path names its volume as well and costs one stat, so answers
    // are kept per device.
    struct stat status;
    // stat() follows links, so the answer is for the volume that holds the target, not the link.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &status) != 0)
        return false;
    static QMutex mutex;
    static QHash<quint64, bool> byDevice;
    {
        // The lock covers only the lookup, not the slow queries below. Two threads may therefore
        // both work out a new device, and the later insert simply overwrites the earlier one.
        QMutexLocker locker(&mutex);
        const auto known = byDevice.constFind(quint64(status.st_dev));
        if (known != byDevice.constEnd())
            return known.value();
    }

    const QStorageInfo storage(path);
    // This failure is not stored, so the next call for the same device tries again.
    if (!storage.isValid())
        return false;
    const QString root = storage.rootPath();
    // The disk service knows card readers that /sys shows as fixed disks;
    // without it (no system bus) /sys decides.
    bool removable = false;
    // The volume mounted at "/" is never reported as removable, whatever disk it lies on.
    if (!root.isEmpty() && root != QLatin1String("/")) {
        const QString device = QFile::decodeName(storage.device());
        const UDisksDriveQuery::Answer answer = UDisksDriveQuery::ask(device);
        removable = answer == UDisksDriveQuery::Answer::Unknown
            ? PlatformDetail::isRemovableBlockDevice(device, QStringLiteral("/sys"))
            : answer == UDisksDriveQuery::Answer::Removable;
    }
    QMutexLocker locker(&mutex);
    byDevice.insert(quint64(status.st_dev), removable);
    return removable;
}

PresentationOptions currentPresentationOptions()
{
    return presentationOptions().load();
}

void setPresentationOptions(PresentationOptions options)
{
    // Replaces the whole value; a caller that wants to change part of it starts from
    // currentPresentationOptions().
    presentationOptions().store(options);
}

void disableSystemTextMenuItems()
{
}

namespace PlatformDetail {

QStringList revealUris(const QStringList& paths)
{
    QStringList uris;
    for (const QString& path : paths)
        uris.append(QString::fromLatin1(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded()));
    return uris;
}

// Opens only the folder of the first path: for "/p/a.jpg" and "/q/b.jpg" the argument is "/p".
// Without paths the program stays empty, which the caller checks before starting it.
Command revealCommand(const QStringList& paths)
{
    Command command;
    if (paths.isEmpty())
        return command;
    // An absolute path never reads as an option of the opener.
    command.program = QStringLiteral("xdg-open");
    command.arguments = QStringList{QFileInfo(paths.first()).absolutePath()};
    return command;
}

// Leaves the program empty when the application is missing or cannot be run. Of a desktop entry
// that needs one command per file, only the first command is returned; openFilesWithApplication()
// therefore expands such entries itself.
Command openWithCommand(const QString& application, const QStringList& files)
{
    Command command;
    const QFileInfo app(application);
    if (application.isEmpty() || !app.isFile())
        return command;
    QStringList absoluteFiles;
    for (const QString& file : files)
        absoluteFiles.append(QFileInfo(file).absoluteFilePath());
    if (app.suffix() == QLatin1String("desktop")) {
        const QList<Command> commands =
            desktopEntryCommands(readTextFile(app.absoluteFilePath()), app.absoluteFilePath(), absoluteFiles);
        if (!commands.isEmpty())
            command = commands.first();
    } else if (app.isExecutable()) {
        command.program = app.absoluteFilePath();
        command.arguments = absoluteFiles;
    }
    return command;
}

namespace {

// The value of a key of the [Desktop Entry] group, its escapes undone.
QString desktopEntryValue(const QString& text, const QString& key, bool& found)
{
    // Tells a missing key from one with an empty value, as both return an empty text.
    found = false;
    bool inGroup = false;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Keys of other groups, such as those of desktop actions, must not count: they may
            // have a Name and an Exec of their own.
            inGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inGroup || line.startsWith(QLatin1Char('#')))
            continue;
        const int equals = line.indexOf(QLatin1Char('='));
        // The key must match exactly, so "Name[de]" is passed over when "Name" is wanted. Only the
        // first "=" separates, so "Exec=env A=b app" keeps "env A=b app" as its value.
        if (equals < 0 || line.left(equals).trimmed() != key)
            continue;
        const QString raw = line.mid(equals + 1).trimmed();
        QString value;
        for (int i = 0; i < raw.size(); ++i) {
            // A backslash at the very end has nothing to escape and is kept as it is.
            if (raw.at(i) != QLatin1Char('\\') || i + 1 == raw.size()) {
                value += raw.at(i);
                continue;
            }
            const QChar next = raw.at(++i);
            // "a\sb" becomes "a b", while a backslash before a quote stays in the text for
            // splitExec() to undo.
            value += next == QLatin1Char('s')   ? QStringLiteral(" ")
                     : next == QLatin1Char('n') ? QStringLiteral("\n")
                     : next == QLatin1Char('t') ? QStringLiteral("\t")
                     : next == QLatin1Char('r') ? QStringLiteral("\r")
                     : next == QLatin1Char('\\') ? QStringLiteral("\\")
                                                 // Exec's own escapes are undone when it is split.
                                                 : QStringLiteral("\\") + next;
        }
        found = true;
        return value;
    }
    return QString();
}

// Exec split into arguments; false for an unterminated quote. Each argument
// notes whether it was quoted: field codes count only outside quotes.
bool splitExec(const QString& exec, QStringList& arguments, QList<bool>& quoted)
{
    QString current;
    bool inArgument = false;
    bool inQuotes = false;
    // Holds for the whole argument even if only a part was quoted: --x="a b" becomes the one
    // argument --x=a b, marked as quoted.
    bool wasQuoted = false;
    for (int i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (inQuotes) {
            // A backslash escapes only inside quotes; outside them it is an ordinary character.
            if (c == QLatin1Char('\\') && i + 1 < exec.size()) {
                current += exec.at(++i);
            } else if (c == QLatin1Char('"')) {
                inQuotes = false;
            } else {
                current += c;
            }
        } else if (c == QLatin1Char('"')) {
            inQuotes = true;
            // Set by the quote itself, so that "" yields an empty argument instead of vanishing.
            inArgument = true;
            wasQuoted = true;
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            if (inArgument) {
                arguments.append(current);
                quoted.append(wasQuoted);
            }
            current.clear();
            inArgument = wasQuoted = false;
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (inQuotes)
        return false;
    if (inArgument) {
        // The two lists grow together, so an index is valid in both. For app "my file" %f they end
        // as app, my file, %f and false, true, false.
        arguments.append(current);
        quoted.append(wasQuoted);
    }
    return !arguments.isEmpty();
}

}  // namespace

// Turns a desktop entry into ready commands, with the file paths expected to be absolute already.
// The list is empty when the entry is hidden, has no usable Exec or names a program that cannot be
// run.
QList<Command> desktopEntryCommands(const QString& text, const QString& entryPath, const QStringList& files)
{
    bool found = false;
    if (desktopEntryValue(text, QStringLiteral("Hidden"), found) == QLatin1String("true"))
        return {};
    const QString exec = desktopEntryValue(text, QStringLiteral("Exec"), found);
    QStringList arguments;
    QList<bool> quoted;
    // The flag speaks of the latest lookup only, so Exec's is tested here, before the Icon and
    // Name lookups overwrite it. Those two may be missing.
    if (!found || !splitExec(exec, arguments, quoted))
        return {};
    const QString icon = desktopEntryValue(text, QStringLiteral("Icon"), found);
    const QString name = desktopEntryValue(text, QStringLiteral("Name"), found);
    const auto urlOf = [](const QString& file) { return QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded); };

    bool perFile = false;
    bool takesFiles = false;
    for (int i = 0; i < arguments.size(); ++i) {
        if (quoted.at(i))
            continue;
        if (arguments.at(i) == QLatin1String("%f") || arguments.at(i) == QLatin1String("%u"))
            perFile = takesFiles = true;
        if (arguments.at(i) == QLatin1String("%F") || arguments.at(i) == QLatin1String("%U"))
            takesFiles = true;
    }
    // One command per file for %f and %u; one for all files otherwise.
    QList<QStringList> runs;
    // Two files with "app %f" give two runs, "app a" and "app b"; with "app %F" they give one,
    // "app a b". Without files there is still one empty run, so the application starts with
    // nothing to open.
    if (perFile && !files.isEmpty()) {
        for (const QString& file : files)
            runs.append({file});
    } else {
        runs.append(files);
    }

    QList<Command> commands;
    for (const QStringList& run : qAsConst(runs)) {
        QStringList expanded;
        for (int i = 0; i < arguments.size(); ++i) {
            const QString& argument = arguments.at(i);
            if (quoted.at(i)) {
                expanded.append(argument);
                continue;
            }
            if (argument == QLatin1String("%f") || argument == QLatin1String("%F")) {
                expanded += run;
            } else if (argument == QLatin1String("%u") || argument == QLatin1String("%U")) {
                for (const QString& file : run)
                    expanded.append(urlOf(file));
            } else if (argument == QLatin1String("%i")) {
                // %i stands for two arguments, or for none when the entry has no icon.
                if (!icon.isEmpty())
                    expanded << QStringLiteral("--icon") << icon;
            } else {
                // Codes inside an argument: %c, %k and %% are replaced, the
                // rest (deprecated or unknown) dropped.
                QString value;
                for (int k = 0; k < argument.size(); ++k) {
                    // A single % at the end of an argument is kept as text.
                    if (argument.at(k) != QLatin1Char('%') || k + 1 == argument.size()) {
                        value += argument.at(k);
                        continue;
                    }
                    const QChar code = argument.at(++k);
                    if (code == QLatin1Char('%'))
                        value += QLatin1Char('%');
                    else if (code == QLatin1Char('c'))
                        value += name;
                    else if (code == QLatin1Char('k'))
                        value += entryPath;
                }
                // "--title=%c" with the name "View" becomes "--title=View", and "100%%" becomes
                // "100%". An argument that held nothing but dropped codes, such as "%d", leaves no
                // empty argument behind.
                if (!value.isEmpty() || argument.isEmpty())
                    expanded.append(value);
            }
        }
        // An Exec without any file code still gets the files, after its own arguments.
        if (!takesFiles)
            expanded += run;
        if (expanded.isEmpty())
            return {};
        Command command;
        const QString program = expanded.takeFirst();
        command.program = program.contains(QLatin1Char('/')) ? program : QStandardPaths::findExecutable(program);
        // All runs share the same Exec, so one that cannot be run gives up the whole list rather
        // than returning a part of it.
        if (command.program.isEmpty() || !QFileInfo(command.program).isExecutable())
            return {};
        command.arguments = expanded;
        commands.append(command);
    }
    return commands;
}

QString formatHardwareDescription(const QString& model, const QString& processor, quint64 memoryBytes)
{
    // Shifting by 30 divides by 1024 three times and rounds down: 16600000000 bytes show as 15 GB.
    return QStringLiteral("%1 - %2 - %3 GB RAM").arg(model, processor).arg(memoryBytes >> 30);
}

QString cpuinfoValue(const QString& cpuinfo, const QString& key)
{
    const QStringList lines = cpuinfo.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const int colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        // Trimming removes the tabs that pad the keys before the colon. The first match wins,
        // which suffices for a key repeated for every processor core.
        if (line.left(colon).trimmed() == key)
            return line.mid(colon + 1).trimmed();
    }
    return QString();
}

// Decides from sysfs whether a block device is removable; sysfsRoot is the folder that stands for
// /sys. Sources that are no device node, such as "tmpfs" or a network share, give false.
bool isRemovableBlockDevice(const QString& device, const QString& sysfsRoot)
{
    QString node = device;
    if (!node.startsWith(QLatin1String("/dev/")))
        return false;
    // Device-mapper and by-id names are links to the real node.
    const QString canonicalNode = QFileInfo(node).canonicalFilePath();
    if (!canonicalNode.isEmpty())
        node = canonicalNode;
    const QString name = QFileInfo(node).fileName();
    if (name.isEmpty())
        return false;
    const QString classEntry = sysfsRoot + QStringLiteral("/class/block/") + name;
    // The class entry is a link into the device tree, and its resolved path shows both the bus and
    // the parent disk: for sdb1 it ends in "block/sdb/sdb1".
    const QString devicePath = QFileInfo(classEntry).canonicalFilePath();
    if (devicePath.isEmpty())
        return false;
    // Any disk on a USB bus counts as removable, even one whose own "removable" file says 0.
    if (devicePath.contains(QLatin1String("/usb")))
        return true;
    // A partition has no "removable" of its own; its disk is the parent.
    for (const QString& candidate : {devicePath + QStringLiteral("/removable"),
                                     QFileInfo(devicePath).absolutePath() + QStringLiteral("/removable")}) {
        QFile file(candidate);
        // The first file that opens decides: a whole disk answers for itself, and only a partition
        // gets as far as its parent's file.
        if (file.open(QIODevice::ReadOnly))
            return file.readAll().trimmed() == "1";
    }
    return false;
}

} // namespace PlatformDetail
