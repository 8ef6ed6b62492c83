#pragma once

#include "FileEntry.h"
#include "FileExtensionFilter.h"

#include <QString>
#include <QStringList>

#include <functional>

class QFileInfo;
class QUrl;

using FileEntryCallback = std::function<void(const Util::FileEntry&)>;

// Lists the direct entries of a folder. Hidden entries (names starting with
// '.') are skipped, and so are symbolic links and special files. Each
// regular file whose extension (the last '.'-separated section of its name,
// the whole name when there is no '.') the filter accepts goes to `onFile`
// with its times in whole seconds; each folder goes to `onFolder`. Either
// callback may be empty. False when the folder cannot be listed.
bool listFolderEntriesNative(const QString& folder, const FileExtensionFilter& filter,
                             const FileEntryCallback& onFile, const FileEntryCallback& onFolder);

// Whether listFolderEntriesNative lists the entry at path as a file, its
// extension aside: a visible regular file, never a link (to a file or not)
// or a special file. What the folder watcher adds takes this verdict, so that
// a file that appears while a folder is shown is one a scan of it would find.
bool isListedFileEntry(const QString& path);

// Whether the folder, or with `recursive` any folder below it, holds a
// visible regular file that the filter accepts. Depth first; stops at the
// first match.
bool folderHasMatchingFileNative(const QString& folder, const FileExtensionFilter& filter,
                                 bool recursive);

// Moves a file or folder to the user's trash (the freedesktop.org trash).
// True when it is gone from its place; false for an item that does not
// exist or could not be moved, and for one whose folder is reached through
// another user's link in a folder others may write in (SharedFolderLinks),
// which is never moved.
bool moveToTrash(const QFileInfo& info);
// Moves a file to the trash, or removes it where the trash refuses it (a
// volume without a usable trash). True when it is gone from its place; else
// `reason`, when given, holds why it could not be removed.
bool moveToTrashOrRemove(const QFileInfo& info, QString* reason = nullptr);

// The desktop reports no scroll direction preference here; wheel handlers
// read QWheelEvent::inverted() instead. Always false.
bool isNaturalScrollDirection();

// Shows the files in the desktop's file manager, selected when the file
// manager offers that (org.freedesktop.FileManager1), else by opening the
// folder of the first file. Returns at once: the file manager's answer comes
// later, on the application's thread. Programs are started with argument
// lists only.
void revealInFileViewer(const QStringList& paths);

// Starts the application once with all the files as arguments: one launch
// request. `application` is an executable (a bare name is found on PATH) or
// a ".desktop" file, whose Exec line is expanded here and started as an
// argument list, never through a shell. False when the application is
// missing or could not be started.
// (AppLauncher opens files one after another instead.)
bool openFilesWithApplication(const QString& application, const QStringList& files);

// Opens the address (a web page, a mail, a local file or folder) in the
// desktop's application for it: starts "xdg-open", found on PATH, with the
// address as its one argument and the environment children get
// (ChildProcess). False for an empty or malformed address or when
// "xdg-open" is missing or does not start (the caller reports it); whether
// the opened application then shows it is the desktop's affair.
bool openUrlInDesktop(const QUrl& url);

// As above, and tells `done` on the calling thread (which runs an event
// loop) whether the page was opened: false, with the opener's last words or
// why it did not start, when "xdg-open" is missing, does not start or ends
// with an error (no web browser, say). Returns at once.
void openUrlInDesktop(const QUrl& url, std::function<void(bool opened, const QString& why)> done);

// "model - processor - N GB RAM", memory in whole gibibytes.
QString hardwareDescription();

// The user's data folder ($XDG_DATA_HOME, usually ~/.local/share), created
// when missing.
QString applicationSupportFolder();

// Whether the path lies on a removable or USB volume. The answer is cached
// per volume (device number) for the process lifetime. False for paths on the system
// volume and for volumes whose device cannot be found.
bool isRemovableVolumePath(const QString& path);

// Full-screen presentation options have no meaning on this desktop; the
// value set is kept so that callers can restore what they read.
using PresentationOptions = unsigned int;
PresentationOptions currentPresentationOptions();
void setPresentationOptions(PresentationOptions options);

// The desktop adds no system entries to application menus: nothing to do.
void disableSystemTextMenuItems();

// Building blocks of the functions above, open for tests.
namespace PlatformDetail {

struct Command
{
    QString program;
    QStringList arguments;
};

// The file URIs the file manager is asked to show, one per path.
QStringList revealUris(const QStringList& paths);
// Opening the first path's folder, for a desktop without a file manager
// that shows items; an empty program when there are no paths.
Command revealCommand(const QStringList& paths);

// The command that opens the files with the application; an empty program
// when the application is not usable (for a desktop entry: the first of
// its commands).
Command openWithCommand(const QString& application, const QStringList& files);

// The commands a desktop entry's text gives for the files: the Exec value
// of its [Desktop Entry] group unescaped and split into arguments (double
// quotes and backslash escapes), %f and %u run once per file, %F and %U take
// all files, %i the icon (as "--icon" and its name), %c the name, %k
// `entryPath`, %% a "%"; deprecated codes are dropped. Without a file code
// the files are appended. The program is looked up in PATH unless it is a
// path. None for a missing or malformed Exec, an unknown program, or a
// hidden entry.
QList<Command> desktopEntryCommands(const QString& text, const QString& entryPath, const QStringList& files);

QString formatHardwareDescription(const QString& model, const QString& processor,
                                  quint64 memoryBytes);
// The processor name of a /proc/cpuinfo text ("model name"), and the
// machine model where the text has one ("Model" or "Hardware").
QString cpuinfoValue(const QString& cpuinfo, const QString& key);

// Whether the block device (for example "/dev/sdb1") is removable or sits on
// USB, read from the sysfs tree at `sysfsRoot` ("/sys").
bool isRemovableBlockDevice(const QString& device, const QString& sysfsRoot);

} // namespace PlatformDetail
