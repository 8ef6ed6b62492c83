/*
 * Installs a payload folder into a prefix and into the folders of the chosen host programs, and
 * keeps a record of what it made for the uninstaller. install() drives the steps in a fixed order.
 * With helper_ set, everything is staged in a temporary tree and copied by one privileged run at
 * the end; without it, files go straight into place, and just the items this user may not write
 * are staged and copied with rights. Both ways share copyFile() and ensureFolder(), which write to
 * at(path) but list the final path in record_. Single items that fail are collected; a failed step
 * ends the run through fail().
 */
#include "InstallFilesController.h"

#include "DesktopEntryText.h"
#include "ExternalEditorTable.h"
#include "FileChecksum.h"
#include "HostPayload.h"
#include "LightRoomHostModel.h"
#include "PlugInFilesModel.h"
#include "PrivilegedToolRun.h"
#include "ReplaceRules.h"
#include "SystemLog.h"
#include "ToolRun.h"
#include "WholeLocalPath.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>
#include <QUuid>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Lists everything below a folder, hidden entries and dangling links included. Sorting puts a
// folder before what it holds, since its path is the beginning of theirs; runDatabaseTool() relies
// on that to record new folders ahead of their files.
QStringList treeBelow(const QString& folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found.append(it.next());
    found.sort();
    return found;
}

// lstat looks at the entry itself, so a dangling link counts as existing, where QFileInfo::exists
// would say no. An lstat that fails for another reason, such as a parent folder that may not be
// searched, also reads as "not there".
bool existsAsEntry(const QString& path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

// Folders the run makes ask for 0775; the user's umask has the last word,
// so nothing becomes writable for others that the user did not allow (an
// install for all users is uninstalled only from folders no one else may
// write). No owner or group is set: a Linux system has no group every
// administrator is in, and a per-user run's folders are its user's.
bool makeFolder(const QString& path)
{
    return ::mkdir(QFile::encodeName(path).constData(), 0775) == 0;
}

// Makes the missing parents first by calling itself on the parent, and stops at the first folder
// that exists or at the root. Nothing made here is recorded; where the uninstaller must know of a
// folder, ensureFolder() is the one to use.
bool makeFolders(const QString& path)
{
    const QString folder = QDir::cleanPath(path);
    if (QFileInfo(folder).isDir())
        return true;
    if (folder == QLatin1String("/") || !makeFolders(QFileInfo(folder).path()))
        return false;
    // mkdir fails when something else made the folder in the meantime; the second look accepts
    // that as success.
    return makeFolder(folder) || QFileInfo(folder).isDir();
}

// Best effort: when the source cannot be read the copy just keeps its own time. UTIME_OMIT leaves
// the access time alone, so only the modification time is set.
void keepModificationTime(const QString& source, const QString& destination)
{
    struct stat status {};
    if (::stat(QFile::encodeName(source).constData(), &status) != 0)
        return;
    const struct timespec times[2] = {{0, UTIME_OMIT}, status.st_mtim};
    ::utimensat(AT_FDCWD, QFile::encodeName(destination).constData(), times, 0);
}

} // namespace

// Both paths are cleaned so that they carry no trailing slash: destinations are formed as prefix_
// plus the source path cut at payload_.size(), which would go wrong by one character otherwise.
// rightsHelper_ is built from the argument, not from payload_, so it does not depend on the order
// in which the members are initialized.
InstallFilesController::InstallFilesController(const QString& payload, const QString& prefix)
    : rightsHelper_(QDir::cleanPath(payload) + QStringLiteral("/lib/lumivane/InstallerHelper")),
      payload_(QDir::cleanPath(payload)), prefix_(QDir::cleanPath(prefix)), root_(::geteuid() == 0)
{
}

// Paths are relative to the payload. The last field says whether checkPayload() stops the install
// when the file is missing (true) or reports it and goes on (false).
QList<InstallFilesController::Deliverable> InstallFilesController::deliverables()
{
    return {
        {QStringLiteral("Lumivane X7"), QStringLiteral("bin/lumivane"), true},
        {QStringLiteral("Lumivane X7's program module"), QStringLiteral("lib/lumivane/modules/lumivane-program.so"), true},
        {QStringLiteral("Lumivane Software Vozezeve Dozove"), QStringLiteral("bin/lumivane-settings-router"), true},
        {QStringLiteral("the uninstaller"), QStringLiteral("bin/lumivane-uninstaller"), true},
        {QStringLiteral("the uninstaller's helper"), QStringLiteral("lib/lumivane/UninstallerHelper"), true},
        {QStringLiteral("Amplon 3"), QStringLiteral("bin/amplon3"), false},
    };
}

void InstallFilesController::report(const QString& text)
{
    messages_.append(text);
    SystemLog::Write(("lumivane-installer: " + text).toStdString());
    if (reporter_)
        reporter_(text);
}

// Ends a step: sets the outcome and the text for the user, then either takes back a bare prefix or
// writes the record of what is already installed. Returns the outcome it was given, so install()
// can return the call itself; the bool steps call it and then return false.
InstallFilesController::Outcome InstallFilesController::fail(Outcome outcome, const QString& step, const QString& why)
{
    outcome_ = outcome;
    failure_ = step + QStringLiteral(": ") + why;
    report(QStringLiteral("failed at step ") + failure_);
    // A prefix this run made (with the folders above it) and nothing else:
    // it goes again.
    bool onlyPrefix = !record_.entries.isEmpty();
    // Stays true only while each entry is the prefix or a folder above it. With the prefix
    // /home/u/.local/app, the entries /home/u/.local and /home/u/.local/app pass; a single
    // installed file makes it false, and the record is written instead.
    for (const InstallRecord::Entry& entry : record_.entries)
        onlyPrefix = onlyPrefix && entry.kind == InstallRecord::Kind::Folder
                     && (entry.path == prefix_ || prefix_.startsWith(entry.path + QLatin1Char('/')));
    if (onlyPrefix) {
        // Backwards, because parents were recorded first and rmdir takes only empty folders. A
        // staged run has made nothing at the real paths, so nothing is removed there.
        for (int i = record_.entries.size() - 1; i >= 0 && staging_.isEmpty(); --i)
            QDir().rmdir(record_.entries.at(i).path);
        record_.entries.clear();
    }
    // What was written so far stays removable.
    if (!record_.entries.isEmpty() && outcome != LogFailed) {
        // writeRecord() can fail too and then calls fail(LogFailed), which overwrites both
        // members. They are put back so the first cause is what the caller sees. The LogFailed
        // test above also keeps this from calling itself without end.
        const QString failure = failure_;
        writeRecord();
        outcome_ = outcome;
        failure_ = failure;
    }
    return outcome;
}

// For a prefix that does not exist yet, the nearest existing folder above it decides, since that
// is where the first mkdir happens. For /opt/a/b with only /opt present, /opt is tested. Making
// entries in a folder takes both the write and the search permission.
bool InstallFilesController::userMayWrite(const QString& prefix)
{
    QString folder = QDir::cleanPath(prefix);
    while (!existsAsEntry(folder) && folder != QLatin1String("/") && !folder.isEmpty())
        folder = QFileInfo(folder).path();
    return ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

// Notes one item that could not be installed without stopping the run. The result is false in each
// case, so callers can return it directly or fold it into a flag; install() turns a non-empty
// failedItems_ into CopyFailed at the end, and installPlugIns() stops filling host folders once
// there is one.
bool InstallFilesController::itemFailed(const QString& destination, const QString& why)
{
    failedItems_.append(destination);
    report(QStringLiteral("Could not install file: %1 (%2)").arg(destination, why));
    if (itemAlert_)
        itemAlert_(destination, why);
    return false;
}

InstallFilesController::Outcome InstallFilesController::install()
{
    // State of a previous run on the same object is dropped before the first check. record_ in
    // particular must be empty by then: fail() writes whatever it lists, so an early refusal would
    // otherwise write the old run's entries again.
    outcome_ = Installed;
    failure_.clear();
    failedItems_.clear();
    rightsStagingDir_.reset();
    rightsStaging_.clear();
    pending_ = InstallRecord();
    deniedCode_ = 0;
    deniedItems_.clear();
    routerWithRights_ = false;
    record_ = InstallRecord();
    if (root_)
        return fail(Refused, QStringLiteral("start"),
                    QStringLiteral("refuses to run as root: a per-user install is made by its user; for a "
                                   "system-wide install use the package (apt install ./lumivane_*.deb)"));
    if (!isWholeLocalPath(prefix_.toUtf8().toStdString()))
        return fail(BadCommandLine, QStringLiteral("target"), prefix_ + QStringLiteral(" is not an absolute path"));
    // Comes before any folder is made, so that a refusal over a link or a file in the way leaves
    // the target as it was.
    if (!checkDestinations())
        return outcome_;
    // The two ways of installing part here. A non-empty helper_ means an install for all users,
    // staged first; without one the prefix is made at once and must be writable by this user.
    if (!helper_.isEmpty()) {
        if (!makeStaging())
            return outcome_;
    } else if (!makePrefix() || ::access(QFile::encodeName(prefix_).constData(), W_OK | X_OK) != 0)
        return fail(Refused, QStringLiteral("target"),
                    prefix_ + QStringLiteral(" may not be written by this user; install for all users with "
                                             "--system, or use the package (apt install ./lumivane_*.deb)"));
    // Only now, as makeStaging() and makePrefix() may have replaced prefix_ by its canonical path,
    // and the record is looked up below it. Having no earlier record is no failure: failure_
    // merely receives the reader's message and is emptied again.
    const PlugInFilesModel files(prefix_);
    InstallRecord::read(files.installerLogPath(), files.checksumListPath(), &earlier_, nullptr, &failure_);
    failure_.clear();

    if (!checkPayload())
        return outcome_;
    if (!copyPayload() || !writeIdentifier())
        return outcome_;
    if (configureEditors_ && !writeExternalEditors())
        return outcome_;
    if (!installPlugIns())
        return outcome_;
    // Follows all the copying, so that payload and host items that need rights share one password
    // request, and precedes writeRecord(), so that those which arrived are listed. The waiting
    // success messages can be decided only after it.
    installWithRights();
    confirmWaitingCopies();
    if (staging_.isEmpty())
        cleanManifests();
    if (!runDatabaseTool(QStringLiteral("mime database"), QStringLiteral("update-mime-database"),
                         prefix_ + QStringLiteral("/share/mime"))
        || !runDatabaseTool(QStringLiteral("desktop database"), QStringLiteral("update-desktop-database"),
                            prefix_ + QStringLiteral("/share/applications")))
        return outcome_;
    setDefaultApplications();
    // Written after the last step that adds entries, the default applications. For a staged
    // install the record must also be in the tree before privilegedCopy() runs, because the helper
    // takes its list from there.
    if (!writeRecord())
        return outcome_;
    if (!staging_.isEmpty() && !privilegedCopy())
        return outcome_;
    // Reached with the other steps done and the record written: refused rights lose only the items
    // that needed them. This is looked at before failedItems_, so a run with both ends as
    // Cancelled or Refused, not as CopyFailed.
    if (deniedCode_ != 0) {
        outcome_ = deniedCode_ == PrivilegedToolRun::kCancelled ? Cancelled : Refused;
        failure_ = QStringLiteral("authorization: %1 (%2): the %3 items that need administrator rights were not "
                                  "installed, the first %4; what was installed with this user's rights stays")
                       .arg(deniedCode_ == PrivilegedToolRun::kCancelled
                                ? QStringLiteral("the administrator's password was not given")
                                : QStringLiteral("administrator rights were refused"))
                       .arg(deniedCode_)
                       .arg(deniedItems_.size())
                       .arg(deniedItems_.value(0));
        report(QStringLiteral("failed at step ") + failure_);
        return outcome_;
    }
    if (!failedItems_.isEmpty()) {
        outcome_ = CopyFailed;
        failure_ = QStringLiteral("copy: %1 of the items could not be installed, the first %2")
                       .arg(failedItems_.size())
                       .arg(failedItems_.first());
        report(QStringLiteral("failed at step ") + failure_);
        return outcome_;
    }
    report(QStringLiteral("installed into %1").arg(prefix_));
    return Installed;
}

// Makes the prefix for an install without staging and records each folder that was missing.
// Returning false without calling fail() leaves the message to install(), which treats it like a
// prefix that may not be written.
bool InstallFilesController::makePrefix()
{
    // A home without ~/.local gets one, and loses it again with the
    // uninstall; so do the folders above a prefix that had none.
    QStringList made;
    // Collected before anything is made, as afterwards new and old folders look alike. Prepending
    // gives parents first: with only /home/u present and the prefix /home/u/.local/app, the list
    // is /home/u/.local, /home/u/.local/app.
    for (QString folder = prefix_; !existsAsEntry(folder); folder = QFileInfo(folder).path())
        made.prepend(folder);
    if (!makeFolders(prefix_))
        return false;
    // The canonical path exists only once the folder does, so this has to follow makeFolders().
    // Later comparisons of paths with prefix_ as plain text depend on it.
    prefix_ = QFileInfo(prefix_).canonicalFilePath();
    record_.prefix = prefix_;
    for (const QString& folder : made)
        record_.add(InstallRecord::Kind::Folder, QFileInfo(folder).canonicalFilePath());
    return true;
}

// Prepares an install for all users: a temporary folder that repeats the real paths below it, so
// that the prefix and host folders can both be staged. From here on a non-empty staging_ tells the
// other methods that nothing may be changed at the real paths.
bool InstallFilesController::makeStaging()
{
    if (prefix_ == QLatin1String("/")) {
        fail(BadCommandLine, QStringLiteral("target"), QStringLiteral("the root folder is no prefix"));
        return false;
    }
    if (QFileInfo(prefix_).isDir())
        prefix_ = QFileInfo(prefix_).canonicalFilePath();
    record_.prefix = prefix_;
    record_.systemWide = true;
    // Recorded at the final path though only the staged copy is made here. A prefix that is
    // already there is not listed, so the uninstaller does not take it for the install's own.
    if (!QFileInfo(prefix_).isDir())
        record_.add(InstallRecord::Kind::Folder, prefix_);
    stagingDir_ = std::make_unique<QTemporaryDir>();
    staging_ = stagingDir_->isValid() ? QFileInfo(stagingDir_->path()).canonicalFilePath() : QString();
    if (staging_.isEmpty() || !QDir().mkpath(at(prefix_))) {
        staging_.clear();
        fail(CopyFailed, QStringLiteral("staging"), QStringLiteral("cannot make a temporary folder to stage the install"));
        return false;
    }
    return true;
}

bool InstallFilesController::privilegedCopy()
{
    // One run of the helper copies everything the staged record lists, into
    // the prefix and the host folders it names: one password for the install.
    PrivilegedToolRun run(helper_);
    PrivilegedToolRun::Error error;
    const QString output = run.stringByLaunching(QStringLiteral("install"), {staging_, prefix_}, &error, true);
    // A null output means the helper never ran: the password was not given, or rights were refused
    // or could not be asked for. A helper that ran and failed gives a text, even an empty one, and
    // is told by its exit status below.
    if (output.isNull()) {
        if (error.code == PrivilegedToolRun::kCancelled)
            fail(Cancelled, QStringLiteral("authorization"),
                 QStringLiteral("the administrator's password was not given (%1)").arg(error.code));
        else {
            if (!PrivilegedToolRun::isFatal(error.code))
                rightsUnavailable(error.code);
            fail(Refused, QStringLiteral("authorization"),
                 QStringLiteral("administrator rights were refused or cannot be asked for (%1)").arg(error.code));
        }
        return false;
    }
    if (run.exitStatus() != 0) {
        fail(CopyFailed, QStringLiteral("copy"),
             QStringLiteral("the privileged copy ended with status %1: %2")
                 .arg(run.exitStatus())
                 .arg(output.trimmed()));
        return false;
    }
    // Everything in place as it was staged.
    for (const InstallRecord::Entry& entry : record_.entries) {
        // Files are compared by checksum with what was staged; for folders, links and generated
        // entries it is enough that they exist. A zero exit status alone is not taken as proof.
        const bool file = entry.kind == InstallRecord::Kind::File || entry.kind == InstallRecord::Kind::HostFile;
        if ((file && fileChecksum(entry.path) != entry.checksum) || (!file && !existsAsEntry(entry.path))) {
            fail(CopyFailed, QStringLiteral("copy"), entry.path + QStringLiteral(" is not in place as staged"));
            return false;
        }
    }
    return true;
}

// Checks the required programs before the first copy. The prefix may have been made already; when
// it is all that was made, fail() removes it again.
bool InstallFilesController::checkPayload()
{
    if (!QFileInfo(payload_).isDir()) {
        fail(PayloadIncomplete, QStringLiteral("payload"), payload_ + QStringLiteral(" is not a folder"));
        return false;
    }
    for (const Deliverable& deliverable : deliverables()) {
        if (QFileInfo(payload_ + QLatin1Char('/') + deliverable.file).isFile())
            continue;
        if (deliverable.required) {
            fail(PayloadIncomplete, QStringLiteral("payload"),
                 QStringLiteral("%1 (%2) is missing from the payload").arg(deliverable.name, deliverable.file));
            return false;
        }
        report(QStringLiteral("%1 is not part of this installer's payload: left out").arg(deliverable.name));
    }
    return true;
}

// Compares each folder of the payload with what is at its place in the target. A missing one is
// fine, a link or a non-folder refuses the install. The prefix itself may be reached through a
// link, since it is resolved first; only what lies below it is judged.
bool InstallFilesController::checkDestinations()
{
    const QString prefix = QFileInfo(prefix_).isDir() ? QFileInfo(prefix_).canonicalFilePath() : prefix_;
    QStringList folders;
    QDirIterator it(payload_, QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDirIterator::Subdirectories);
    // For the payload /tmp/p and the prefix /home/u/.local, the folder /tmp/p/share/mime is looked
    // up as /home/u/.local/share/mime.
    while (it.hasNext())
        folders.append(prefix + it.next().mid(payload_.size()));
    // Parents first: the first one in the way is named.
    folders.sort();
    for (const QString& folder : folders) {
        struct stat status {};
        if (::lstat(QFile::encodeName(folder).constData(), &status) != 0)
            continue;
        if (S_ISLNK(status.st_mode)) {
            fail(Refused, QStringLiteral("target"),
                 QStringLiteral("%1 is a link to %2: the install puts nothing through a link, which its uninstall "
                                "could not take out again; nothing was installed. Make it a folder of its own, or "
                                "install into another prefix (--prefix=DIR)")
                     .arg(folder, QFileInfo(folder).symLinkTarget()));
            return false;
        }
        if (!S_ISDIR(status.st_mode)) {
            fail(Refused, QStringLiteral("target"),
                 QStringLiteral("%1 is in the way of the install's folder of that name: it is no folder; nothing "
                                "was installed")
                     .arg(folder));
            return false;
        }
    }
    return true;
}

// Makes a folder below the prefix together with its missing parents and records each new one,
// parents first. The prefix counts as present, since makePrefix(), makeStaging() or
// enterRightsStaging() made it. Outside the prefix it succeeds only for a folder that exists
// already, so a host's folder has to be made before copyFile() is called for it.
bool InstallFilesController::ensureFolder(const QString& folder)
{
    if (folder == prefix_ || QFileInfo(at(folder)).isDir())
        return true;
    // The added slash keeps a neighbour out: /home/u/.local2 begins with /home/u/.local but is not
    // below it.
    if (!folder.startsWith(prefix_ + QLatin1Char('/')))
        return false;
    if (!ensureFolder(QFileInfo(folder).absolutePath()))
        return false;
    // A staged folder that is in place already is not the install's.
    const bool made = staging_.isEmpty() || !QFileInfo(folder).isDir();
    if (!makeFolder(at(folder)))
        return false;
    if (made)
        record_.add(InstallRecord::Kind::Folder, folder);
    return true;
}

// Walks the payload and puts links, folders and files at the same relative place below the prefix.
// Hidden entries are not listed by this iterator and so are not copied. Problems with single items
// are collected by itemFailed(), which is why the result is true even then.
bool InstallFilesController::copyPayload()
{
    QStringList sources;
    QDirIterator it(payload_, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        sources.append(it.next());
    // Parents sort before what they hold.
    sources.sort();
    QString skipped;
    for (const QString& source : sources) {
        if (!skipped.isEmpty() && source.startsWith(skipped + QLatin1Char('/')))
            continue;
        // A left-out folder is remembered, so that the entries below it, which sort after it, are
        // passed over as well.
        if (leftOut(source)) {
            skipped = source;
            continue;
        }
        const QFileInfo info(source);
        const QString destination = prefix_ + source.mid(payload_.size());
        // The external-editor table is this run's own, for this prefix.
        if (destination == PlugInFilesModel(prefix_).externalEditorTablePath())
            continue;
        QString problem;
        // Tested before isDir(), which follows links and would turn a link to a folder into a real
        // folder.
        if (info.isSymLink()) {
            if (!ensureFolder(QFileInfo(destination).absolutePath())) {
                problem = QStringLiteral("cannot make the folder of ") + destination;
            } else {
                // QFile::link does not overwrite, so a file in the way is removed first. A folder
                // in the way stays, and the link is then reported as an item that failed.
                if (existsAsEntry(at(destination)) && !QFileInfo(at(destination)).isDir())
                    QFile::remove(at(destination));
                if (QFile::link(info.symLinkTarget(), at(destination)))
                    record_.add(InstallRecord::Kind::Link, destination);
                else
                    problem = QStringLiteral("cannot make the link ") + destination;
            }
        } else if (info.isDir()) {
            // One this user may not make waits for the copy with rights.
            const bool made = needsRights(QFileInfo(destination).path()) ? stageFolderForRights(destination)
                                                                         : ensureFolder(destination);
            if (!made)
                problem = QStringLiteral("cannot make the folder ") + destination;
        } else {
            // No problem text is needed for files: copyFile() calls itemFailed() itself, and a
            // second call here would list the item twice.
            copyFile(source, destination);
        }
        if (!problem.isEmpty())
            itemFailed(destination, problem);
    }
    return true;
}

// Reduces a host row to the paths the copy needs. Only the photo-library host gets a
// lightRoomFolder; for other hosts it is empty, which installPlugIns() and leftOut() read as
// "nothing of that kind to do".
InstallFilesController::PlugInFolder InstallFilesController::foldersOf(const InstallerHostModel& host)
{
    const auto* lightRoom = dynamic_cast<const LightRoomHostModel*>(&host);
    return {host.hostName(), host.plugInPath(), host.appPath(), lightRoom ? lightRoom->userFolder() : QString()};
}

// Two things stay out of the prefix: the photo-library package when no chosen host has a folder
// for it, and loose files lying directly in share/ under either company name. Subfolders of those
// company folders, with their contents, are copied as usual.
bool InstallFilesController::leftOut(const QString& source) const
{
    if (HostPayload::isLightRoomPackage(source) && QFileInfo(source).isDir()) {
        for (const PlugInFolder& host : plugInFolders_)
            if (!host.lightRoomFolder.isEmpty())
                return false;
        return true;
    }
    const QString folder = QFileInfo(source).path();
    for (const QString& company : {PlugInFilesModel::legacyCompanyName(), PlugInFilesModel::companyName()})
        if (folder == payload_ + QStringLiteral("/share/") + company && !QFileInfo(source).isDir())
            return true;
    return false;
}

// Copies a payload folder's contents into a host's folder. A source that is missing or empty ends
// it early, before the target folder is made. A failed item does not stop the others, but it
// suppresses the success message.
void InstallFilesController::copyHostFiles(const QString& hostName, const QString& source, const QString& target)
{
    if (!QFileInfo(source).isDir())
        return;
    QStringList sources;
    QDirIterator it(source, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        sources.append(it.next());
    sources.sort();
    if (sources.isEmpty())
        return;
    // The folders are the host's (not listed, as its plug-in folder): the
    // files are what this run puts there.
    const QString folder = QFileInfo(target).isDir() ? QFileInfo(target).canonicalFilePath()
                                                     : QDir::cleanPath(QFileInfo(target).absoluteFilePath());
    if (!makeHostFolder(folder)) {
        itemFailed(folder, QStringLiteral("cannot make the folder ") + folder);
        return;
    }
    bool copied = true;
    // The number of waiting entries before the loop; reportCopied() compares it with the number
    // afterwards to see whether this group had items that need rights.
    const int pendingBefore = pending_.entries.size();
    for (const QString& item : sources) {
        const QString destination = folder + item.mid(source.size());
        const QFileInfo info(item);
        if (info.isSymLink()) {
            // The call stands on the left of && so that it runs for each bad item, even after
            // copied has become false.
            copied = itemFailed(destination, QStringLiteral("a link is no item for a host's folder")) && copied;
        } else if (info.isDir()) {
            if (!makeHostFolder(destination))
                copied = itemFailed(destination, QStringLiteral("cannot make the folder ") + destination) && copied;
        } else {
            copied = copyFile(item, destination, InstallRecord::Kind::HostFile) && copied;
        }
    }
    if (copied)
        reportCopied(QStringLiteral("%1: the installer's items were copied into %2").arg(hostName, folder),
                     QStringLiteral("%1: the installer's items wait for administrator rights to go into %2")
                         .arg(hostName, folder),
                     pendingBefore);
}

// Success may be claimed at once only if nothing of the group was put aside. If pending_ grew from
// 3 to 5 entries, entries 3 and 4 belong to this group: the waiting text is shown now, and the
// success text is kept with their two paths.
void InstallFilesController::reportCopied(const QString& copied, const QString& waiting, int pendingBefore)
{
    if (pending_.entries.size() == pendingBefore) {
        report(copied);
        return;
    }
    report(waiting);
    QStringList paths;
    for (int i = pendingBefore; i < pending_.entries.size(); ++i)
        paths.append(pending_.entries.at(i).path);
    waitingCopies_.append({copied, paths});
}

// Gives the kept success messages once installWithRights() has moved what arrived into record_. A
// group with even one path missing says nothing here.
void InstallFilesController::confirmWaitingCopies()
{
    for (const WaitingCopy& waiting : waitingCopies_)
        if (std::all_of(waiting.paths.cbegin(), waiting.paths.cend(),
                        [&](const QString& path) { return record_.contains(path); }))
            report(waiting.line);
    waitingCopies_.clear();
}

// Fills the host folders after the prefix is done. Once an item has failed, also one from
// copyPayload(), the remaining hosts get nothing and are told so. Items waiting for rights are not
// failures at this point, as the password is asked for later.
bool InstallFilesController::installPlugIns()
{
    const HostPayload hostItems(payload_);
    const QString source = payload_ + QStringLiteral("/lib/lumivane/plugins");
    const QStringList modules = QDir(source).entryList(QDir::Files, QDir::Name);
    // Each host in turn: its application folder's items, the filter
    // plug-ins into its plug-in folder, the photo-library host's items.
    for (const PlugInFolder& host : plugInFolders_) {
        if (host.folder.isEmpty() && host.appFolder.isEmpty() && host.lightRoomFolder.isEmpty())
            continue;
        if (!failedItems_.isEmpty()) {
            report(QStringLiteral("%1: nothing was copied into its folders, as an item before could not be "
                                  "installed").arg(host.hostName));
            continue;
        }
        if (!host.appFolder.isEmpty())
            copyHostFiles(host.hostName, hostItems.applicationItems(), host.appFolder);
        if (!host.lightRoomFolder.isEmpty())
            copyHostFiles(host.hostName, hostItems.lightRoomItems(), host.lightRoomFolder);
        if (host.folder.isEmpty() || !failedItems_.isEmpty())
            continue;
        if (modules.isEmpty()) {
            report(QStringLiteral("%1: the filter plug-ins are not part of this installer's payload, nothing was "
                                  "copied into %2").arg(host.hostName, host.folder));
            continue;
        }
        // A host that has no plug-in folder yet gets one; it stays the
        // host's (not listed), as the host's own folders are.
        const QString folder = QFileInfo(host.folder).isDir() ? QFileInfo(host.folder).canonicalFilePath()
                                                               : QDir::cleanPath(QFileInfo(host.folder).absoluteFilePath());
        if (!makeHostFolder(folder)) {
            // Each module is reported by its own path, so failedItems_ counts the files that are
            // missing and not just the one folder.
            for (const QString& module : modules)
                itemFailed(folder + QLatin1Char('/') + module, QStringLiteral("cannot make the folder ") + folder);
            continue;
        }
        // Listed as the host's files: the uninstaller takes them out again.
        bool copied = true;
        const int pendingBefore = pending_.entries.size();
        for (const QString& module : modules)
            copied = copyFile(source + QLatin1Char('/') + module, folder + QLatin1Char('/') + module,
                              InstallRecord::Kind::HostFile)
                     && copied;
        if (copied)
            reportCopied(QStringLiteral("%1: the filter plug-ins were copied into %2").arg(host.hostName, folder),
                         QStringLiteral("%1: the filter plug-ins wait for administrator rights to go into %2")
                             .arg(host.hostName, folder),
                         pendingBefore);
    }
    return true;
}

// Installs one file: replace rule, folder, temporary file, commit, read-back, record, in that
// order. An entry reaches record_ only after the file on disk has the expected checksum. Returns
// false after itemFailed() has noted the reason, and true also when a newer copy was kept.
bool InstallFilesController::copyFile(const QString& source, const QString& destination, InstallRecord::Kind kind)
{
    // Has to be known before the write, since afterwards the destination exists in either case. It
    // is false during the staging pass, where nothing has been replaced yet; routerWithRights_
    // carries the fact over to installWithRights().
    const bool replacingRouter = destination == PlugInFilesModel(prefix_).settingsRouterPath()
                                 && existsAsEntry(destination) && !rightsPass_;
    // What this user may not write waits for the copy with rights.
    if (!rightsPass_ && needsRights(QFileInfo(destination).absolutePath())) {
        routerWithRights_ = routerWithRights_ || replacingRouter;
        // stageForRights() calls this method again with rightsPass_ set, so the second call skips
        // this branch and writes into the staging folder.
        return stageForRights(source, destination, kind);
    }
    // The rule looks at the real destination, not at a staged one. A kept file is not added to
    // record_; if an earlier run listed it, writeRecord() carries that entry over.
    if (replace_ == Replace::WhenNotNewer && !ReplaceRules::okToInstallByModificationTime(source, destination)) {
        report(QStringLiteral("kept %1: it is newer than the installer's copy").arg(destination));
        return true;
    }
    report(progressText(destination));
    if (!ensureFolder(QFileInfo(destination).absolutePath())) {
        return itemFailed(destination, QStringLiteral("its folder cannot be made"));
    }
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        return itemFailed(destination, source + QStringLiteral(": ") + in.errorString());
    }
    // A link in the item's place is replaced, never written through: the
    // file it names may lie outside the install.
    if (QFileInfo(at(destination)).isSymLink() && !QFile::remove(at(destination))) {
        return itemFailed(destination, QStringLiteral("the link in its place cannot be removed"));
    }
    // Written under a temporary name beside it; the name is taken only once
    // everything is on disk, so an existing copy is replaced in one step.
    if (existsAsEntry(destination))
        report(QStringLiteral("removing existing file..."));
    QSaveFile out(at(destination));
    if (!out.open(QIODevice::WriteOnly)) {
        return itemFailed(destination, out.errorString());
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    bool written = true;
    if (destination.startsWith(prefix_ + QStringLiteral("/share/applications/")) && destination.endsWith(".desktop")) {
        // The entry is rewritten for this prefix, so the checksum is taken from the new text.
        // Hashing the payload's bytes would make the read-back below fail.
        const QByteArray entry = desktopEntryForPrefix(in.readAll(), prefix_ + QStringLiteral("/bin"));
        hash.addData(entry);
        written = out.write(entry) == entry.size();
    } else if (destination.endsWith(QStringLiteral(".application"))) {
        // A plug-in's application: the program of that name below this prefix.
        const QString program = QFileInfo(QString::fromUtf8(in.readLine(4096).trimmed())).fileName();
        // Only the program's name is kept from the first line: "/opt/x/bin/tool" becomes "tool"
        // and, with the prefix /home/u/.local, "/home/u/.local/bin/tool". An empty line gives no
        // name and fails the item.
        const QByteArray path = (prefix_ + QStringLiteral("/bin/") + program + QLatin1Char('\n')).toUtf8();
        hash.addData(path);
        written = !program.isEmpty() && out.write(path) == path.size();
    } else {
        // Copies in pieces of 1 << 20 bytes, that is 1 MiB, so that large modules are not held in
        // memory whole. An empty piece before the end means a read error and ends the loop as a
        // failure; an empty source file never enters it and is installed empty.
        while (written && !in.atEnd()) {
            const QByteArray chunk = in.read(1 << 20);
            hash.addData(chunk);
            written = !chunk.isEmpty() && out.write(chunk) == chunk.size();
        }
    }
    // Set before the commit, so the file has its permissions, such as the execute bit of a
    // program, from the moment it appears under its name.
    out.setPermissions(in.permissions());
    // QSaveFile's commit passes over a failed last flush (a full disk).
    if (!written || !out.flush() || !out.commit()) {
        out.cancelWriting();
        return itemFailed(destination, out.errorString());
    }
    // The copy keeps the payload's time, as the replace rule by time compares it.
    keepModificationTime(source, at(destination));
    const QByteArray checksum = hash.result().toHex();
    if (fileChecksum(at(destination)) != checksum) {
        return itemFailed(destination, QStringLiteral("it does not read back as written"));
    }
    record_.add(kind, destination, checksum);
    // Only now, with the new router in place and verified, may the former one go; an earlier
    // failure leaves the old one working.
    if (replacingRouter)
        removeFormerRouter();
    return true;
}

// With helper_ set the whole install is staged anyway, so no single item has to be put aside.
bool InstallFilesController::needsRights(const QString& folder) const
{
    return helper_.isEmpty() && !mayWrite(folder);
}

// True means that the copy may go on, not that the folder exists: for a folder that needs rights
// nothing is made yet. Nothing is recorded either, as a host's folders are not the install's to
// remove.
bool InstallFilesController::makeHostFolder(const QString& folder)
{
    if (QFileInfo(at(folder)).isDir())
        return true;
    // One this user may not write is made by the copy with rights, with
    // the items that go into it.
    if (needsRights(folder))
        return true;
    return makeFolders(at(folder));
}

// Redirects the next writes into a second temporary tree. Swapping record_ with pending_ lets
// ensureFolder() and copyFile() list their entries as waiting without knowing of it. Each
// successful call must be followed by one leaveRightsStaging(); on failure nothing has been
// switched and there is nothing to undo.
bool InstallFilesController::enterRightsStaging()
{
    // One folder serves the whole run. If it could not be made, rightsStaging_ stays empty and
    // each later item fails the same way without another try.
    if (!rightsStagingDir_) {
        rightsStagingDir_ = std::make_unique<QTemporaryDir>();
        if (rightsStagingDir_->isValid())
            rightsStaging_ = QFileInfo(rightsStagingDir_->path()).canonicalFilePath();
    }
    if (rightsStaging_.isEmpty() || !QDir().mkpath(rightsStaging_ + prefix_))
        return false;
    staging_ = rightsStaging_;
    std::swap(record_, pending_);
    rightsPass_ = true;
    return true;
}

// Undoes the swap. staging_ can simply be emptied: this pass is used only when needsRights() is
// true, which requires an install without helper_, where staging_ was empty before.
void InstallFilesController::leaveRightsStaging()
{
    rightsPass_ = false;
    std::swap(record_, pending_);
    staging_.clear();
}

// Puts one file aside for the copy with rights, by running copyFile() between entering and leaving
// the staging tree. That way the file is rewritten, hashed and checked just as a directly
// installed one is.
bool InstallFilesController::stageForRights(const QString& source, const QString& destination,
                                            InstallRecord::Kind kind)
{
    if (!enterRightsStaging())
        return itemFailed(destination, QStringLiteral("it needs administrator rights, and no temporary folder can be "
                                                      "made to stage it"));
    // A host's folder is not the install's: it is made, not listed.
    if (!destination.startsWith(prefix_ + QLatin1Char('/')))
        makeFolders(at(QFileInfo(destination).path()));
    const bool staged = copyFile(source, destination, kind);
    leaveRightsStaging();
    if (staged)
        report(QStringLiteral("%1 goes into a folder this user may not write: it waits for the copy with "
                              "administrator rights").arg(destination));
    return staged;
}

// The same for a folder of the payload. One that exists already needs no rights and is not listed.
bool InstallFilesController::stageFolderForRights(const QString& folder)
{
    if (QFileInfo(folder).isDir())
        return true;
    if (!enterRightsStaging())
        return false;
    const bool staged = ensureFolder(folder);
    leaveRightsStaging();
    return staged;
}

// Copies the waiting items with one privileged run, then moves those found in place from the
// waiting list to record_. With nothing waiting it returns before any password is asked for.
void InstallFilesController::installWithRights()
{
    if (pending_.entries.isEmpty())
        return;
    InstallRecord staged = pending_;
    pending_ = InstallRecord();
    staged.prefix = prefix_;
    staged.systemWide = false;
    // The helper puts in place what this record lists, and nothing else.
    const PlugInFilesModel files(prefix_);
    QString error;
    if (!QDir().mkpath(rightsStaging_ + files.companyAppSupportPath())
        || !staged.write(rightsStaging_ + files.installerLogPath(), rightsStaging_ + files.checksumListPath(), &error)) {
        for (const InstallRecord::Entry& entry : staged.entries)
            itemFailed(entry.path, QStringLiteral("it cannot be staged for the copy with administrator rights: ") + error);
        return;
    }
    report(QStringLiteral("%1 of the items go into folders this user may not write: they are copied with "
                          "administrator rights").arg(staged.entries.size()));
    PrivilegedToolRun run(rightsHelper_);
    PrivilegedToolRun::Error denied;
    const QString output = run.stringByLaunching(QStringLiteral("install-items"), {rightsStaging_, prefix_}, &denied, true);
    QStringList items;
    for (const InstallRecord::Entry& entry : staged.entries)
        items.append(entry.path);
    // These go to deniedItems_ and not to failedItems_, so that install() can end as Cancelled or
    // Refused and name the number of items and the first of them.
    if (output.isNull() && PrivilegedToolRun::isFatal(denied.code)) {
        // The password was not given: those items stay out, what this
        // user installed stays in, and the steps after the copy still run.
        deniedCode_ = denied.code;
        deniedItems_ = items;
        report(QStringLiteral("administrator rights were not given (%1): %2 items were not installed")
                   .arg(denied.code)
                   .arg(items.size()));
        return;
    }
    if (output.isNull()) {
        rightsUnavailable(denied.code);
        // Written to failedItems_ directly and not through itemFailed(), which would raise an
        // alert for each item; rightsUnavailable() has already raised one for them all.
        for (const QString& item : items) {
            failedItems_.append(item);
            report(QStringLiteral("Could not install file: %1 (no administrator rights)").arg(item));
        }
        return;
    }
    const QString why = run.exitStatus() == 0
                            ? QStringLiteral("it is not in place after the copy with administrator rights")
                            : QStringLiteral("the copy with administrator rights ended with status %1: %2")
                                  .arg(run.exitStatus())
                                  .arg(output.trimmed());
    // Judged item by item whatever the exit status was: after a copy that broke off halfway, the
    // items that did arrive are recorded and stay removable, and only the others are reported.
    for (const InstallRecord::Entry& entry : staged.entries) {
        const bool inPlace = entry.kind == InstallRecord::Kind::Folder ? QFileInfo(entry.path).isDir()
                                                                        : fileChecksum(entry.path) == entry.checksum;
        if (inPlace)
            record_.add(entry.kind, entry.path, entry.checksum);
        else
            itemFailed(entry.path, why);
        // The removal that copyFile() put off: the new router needed rights and is in place only
        // now.
        if (inPlace && routerWithRights_ && entry.path == files.settingsRouterPath())
            removeFormerRouter();
    }
}

void InstallFilesController::rightsUnavailable(int code)
{
    report(QStringLiteral("pkexec permit with rights error: administrator rights cannot be asked for (%1)").arg(code));
    if (rightsAlert_)
        rightsAlert_(QStringLiteral("Administrator rights"),
                     QStringLiteral("Administrator rights cannot be asked for: pkexec or the installer's helper "
                                    "cannot be run (%1). The items that need them are not installed.")
                         .arg(code));
}

QString InstallFilesController::progressText(const QString& destination)
{
    return QStringLiteral("Installing ") + QFileInfo(destination).fileName();
}

// Removes the router that an older install left at its former path. It is called only after the
// new router has been put in place, and a removal that does not work is reported without failing
// the install.
void InstallFilesController::removeFormerRouter()
{
    const PlugInFilesModel files(prefix_);
    const QString former = files.formerSettingsRouterPath();
    if (!existsAsEntry(former))
        return;
    if (!staging_.isEmpty()) {
        report(QStringLiteral("%1 stays: the former settings router of an install for all users is removed with its "
                              "package").arg(former));
        return;
    }
    // Only inside the former company's own folder: a link on the way
    // would lead elsewhere.
    const QString folder = QFileInfo(former).path();
    struct stat status {};
    // lstat catches the folder itself being a link; the comparison with the canonical path catches
    // a link further up. It works because prefix_ is canonical by now.
    if (::lstat(QFile::encodeName(folder).constData(), &status) != 0 || !S_ISDIR(status.st_mode)
        || QFileInfo(folder).canonicalFilePath() != folder) {
        report(QStringLiteral("%1 stays: %2 is no folder of its own").arg(former, folder));
        return;
    }
    report(QStringLiteral("removing the former settings router %1").arg(former));
    // A link goes as itself; a folder with what it holds, links inside
    // it removed, not followed.
    const bool removed = ::lstat(QFile::encodeName(former).constData(), &status) == 0 && S_ISDIR(status.st_mode)
                             ? QDir(former).removeRecursively()
                             : QFile::remove(former);
    if (!removed)
        report(QStringLiteral("%1 could not be removed").arg(former));
}

// Gives the installation its identifier once. An existing one is kept, so it survives later
// installs; writeRecord() keeps it listed from the earlier record. A new one is an upper-case UUID
// of 36 characters and a newline, 37 bytes.
bool InstallFilesController::writeIdentifier()
{
    const QString path = PlugInFilesModel(prefix_).identifierPath();
    if (QFileInfo::exists(path))
        return true;
    QSaveFile file(at(path));
    const QByteArray text = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toLatin1() + '\n';
    // The order of the conditions matters: the folder is made before the file is opened in it. The
    // flush is checked on its own, as in copyFile().
    if (!ensureFolder(QFileInfo(path).absolutePath()) || !file.open(QIODevice::WriteOnly)
        || file.write(text) != text.size() || !file.flush() || !file.commit()) {
        fail(CopyFailed, QStringLiteral("identifier"), path + QStringLiteral(": ") + file.errorString());
        return false;
    }
    record_.add(InstallRecord::Kind::File, path, fileChecksum(at(path)));
    return true;
}

// Writes the table of external editors for this run. It has to follow copyPayload(), as it looks
// whether Amplon 3 was really installed.
bool InstallFilesController::writeExternalEditors()
{
    const QString path = PlugInFilesModel(prefix_).externalEditorTablePath();
    const QString amplon = prefix_ + QStringLiteral("/bin/amplon3");
    // Tested where the file lies now, possibly in the staging tree, while the table receives the
    // final path.
    const bool haveAmplon = QFileInfo(at(amplon)).isExecutable();
    if (!haveAmplon)
        report(QStringLiteral("Amplon 3 is not installed: the external-editor table has no Amplon 3 row"));
    const ExternalEditorTable table(hostAppPath_, hostName_, QStandardPaths::findExecutable(QStringLiteral("canvora4")),
                                    haveAmplon ? amplon : QString());
    for (const QString& name : table.leftOut())
        report(QStringLiteral("%1 left out of the external-editor table: its name or path holds a comma or a line "
                              "break").arg(name));
    if (table.isEmpty()) {
        // The table is rebuilt at every run: an older one goes (a system
        // one with the rights of the copy, which brings none).
        if (staging_.isEmpty() && QFileInfo::exists(path))
            QFile::remove(path);
        report(QStringLiteral("no external editor found: no ExternalEditors.csv written"));
        return true;
    }
    QSaveFile file(at(path));
    if (!ensureFolder(QFileInfo(path).absolutePath()) || !file.open(QIODevice::WriteOnly)
        || file.write(table.text()) != table.text().size() || !file.flush() || !file.commit()) {
        fail(CopyFailed, QStringLiteral("external editors"), path + QStringLiteral(": ") + file.errorString());
        return false;
    }
    record_.add(InstallRecord::Kind::File, path, fileChecksum(at(path)));
    return true;
}

// Deletes the manifest.xml files below this user's own data folder, for both company names and
// both products. As it changes the user's files directly, install() skips it for a staged install.
void InstallFilesController::cleanManifests()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    for (const QString& company : {PlugInFilesModel::legacyCompanyName(), PlugInFilesModel::companyName()}) {
        for (const QString& product : {QStringLiteral("Lumivane X7"), QStringLiteral("Canvora 4")}) {
            QDirIterator it(data + QLatin1Char('/') + company + QLatin1Char('/') + product, {QStringLiteral("manifest.xml")},
                            QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QFileInfo file(it.next());
                // The iterator's name filter ignores case, so the exact name is compared again:
                // "Manifest.xml" matches the filter but stays. Links stay too.
                if (!file.isSymLink() && file.fileName() == QLatin1String("manifest.xml"))
                    QFile::remove(file.filePath());
            }
        }
    }
}

// Runs a tool that rebuilds a cache in a folder and records what it generated. The tool does not
// say what it writes, so the folder is listed before and after, and new entries are taken as its
// work.
bool InstallFilesController::runDatabaseTool(const QString& step, const QString& tool, const QString& folder)
{
    if (!ensureFolder(folder)) {
        fail(ToolFailed, step, QStringLiteral("cannot make the folder ") + folder);
        return false;
    }
    const QStringList before = treeBelow(at(folder));
    ToolRun run(tool, {at(folder)});
    // The databases are the desktop's cache of what the files say: a tool
    // that is missing or fails leaves the files installed and the run goes on.
    if (!run.run()) {
        toolPassedOver(step, run.failure());
        return true;
    }
    // If the folder held "packages" before and "packages" and "mime.cache" after, only
    // "mime.cache" is recorded, as Generated. Listings are of the written tree, so inPlace() turns
    // a staged path into the final one for the record.
    const QSet<QString> known(before.begin(), before.end());
    for (const QString& staged : treeBelow(at(folder))) {
        const QString path = inPlace(staged);
        if (known.contains(staged) || record_.contains(path))
            continue;
        // A database already in place (a system one) is rebuilt over: its files stay its own.
        if (!staging_.isEmpty() && existsAsEntry(path))
            continue;
        record_.add(QFileInfo(staged).isDir() ? InstallRecord::Kind::Folder : InstallRecord::Kind::Generated, path);
    }
    return true;
}

// Makes the installed programs the user's default for their file types, and records what that adds
// to the configuration folder. These are per-user settings, so a staged install leaves them alone.
void InstallFilesController::setDefaultApplications()
{
    if (!staging_.isEmpty()) {
        report(QStringLiteral("installed for all users: each user's default applications are left as they are"));
        return;
    }
    const QStringList dataFolders = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    if (!dataFolders.contains(prefix_ + QStringLiteral("/share")))
        report(QStringLiteral("%1/share is not among the desktop's data folders (XDG_DATA_HOME, XDG_DATA_DIRS): "
                              "menus and file managers will not find the programs")
                   .arg(prefix_));
    const QList<QStringList> defaults = {
        {QStringLiteral("lumivane.desktop"), QStringLiteral("application/x-lumivane-command")},
        {QStringLiteral("lumivane-settings-router.desktop"), QStringLiteral("application/x-lumivane-settings")},
    };
    // The tool writes the list into the configuration folder, making both
    // when the home has neither.
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // What is missing must be noted before the tool runs; afterwards a folder it made cannot be
    // told from one the user had. Parents come first, as in makePrefix().
    QStringList missing;
    for (QString folder = QDir::cleanPath(config); !folder.isEmpty() && !existsAsEntry(folder);
         folder = QFileInfo(folder).path())
        missing.prepend(folder);
    const bool listExisted = existsAsEntry(config + QStringLiteral("/mimeapps.list"));
    for (const QStringList& pair : defaults) {
        ToolRun run(QStringLiteral("xdg-mime"), {QStringLiteral("default"), pair.at(0), pair.at(1)});
        if (!run.run())
            toolPassedOver(QStringLiteral("default applications"), run.failure());
    }
    recordMadeForDefaults(missing, listExisted);
}

void InstallFilesController::toolPassedOver(const QString& step, const QString& why)
{
    report(QStringLiteral("%1: %2; the installation goes on without it").arg(step, why));
}

// Records only what was absent before and is present now, whether or not the tool reported
// success. A mimeapps.list that the user already had is not listed.
void InstallFilesController::recordMadeForDefaults(const QStringList& missingBefore, bool listExisted)
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    for (const QString& folder : missingBefore)
        if (QFileInfo(folder).isDir() && !record_.contains(folder))
            record_.add(InstallRecord::Kind::ConfigFolder, folder);
    const QString list = config + QStringLiteral("/mimeapps.list");
    if (!listExisted && QFileInfo(list).isFile() && !record_.contains(list))
        record_.add(InstallRecord::Kind::DefaultsList, list);
}

// Joins the earlier record with this run's and writes both lists. It is also called by fail(), to
// keep a broken-off install removable.
bool InstallFilesController::writeRecord()
{
    // What an earlier run made and this one found in place (its folders, the
    // identifier) stays listed, so the uninstaller still removes it.
    const PlugInFilesModel files(prefix_);
    QString error;
    // Before the merge, since it can add the folder to record_, and that entry has to be in the
    // written list.
    if (!ensureFolder(files.companyAppSupportPath())) {
        fail(LogFailed, QStringLiteral("log"), QStringLiteral("cannot make the folder ") + files.companyAppSupportPath());
        return false;
    }
    InstallRecord merged;
    merged.prefix = prefix_;
    merged.systemWide = record_.systemWide;
    // Earlier entries are kept if this run did not record them itself and they still exist. With
    // A, B, C listed earlier, C since deleted, and B, D recorded now, the result is A, B, D, with
    // B carrying the new checksum.
    for (const InstallRecord::Entry& entry : earlier_.entries)
        if (!record_.contains(entry.path) && !merged.contains(entry.path) && existsAsEntry(entry.path))
            merged.entries.append(entry);
    merged.entries += record_.entries;
    if (!merged.write(at(files.installerLogPath()), at(files.checksumListPath()), &error)) {
        fail(LogFailed, QStringLiteral("log"), error);
        return false;
    }
    record_ = merged;
    return true;
}
