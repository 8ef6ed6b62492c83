/*
 * Removes what the install record lists and sorts the outcome into removed_, kept_, refused_ and
 * notes_. The checks come first, then the host items that need administrator rights, while a
 * refusal can still leave everything in place. The main loop walks the record backwards, asks
 * RemovalGuard and sets aside what has to wait. A system-wide install then goes in one privileged
 * run; for a per-user one the databases, default applications and configuration follow, and the
 * record and the folders still left go last.
 */
#include "UninstallRun.h"

#include "InstallRecord.h"
#include "PlugInFilesModel.h"
#include "PrivilegedToolRun.h"
#include "ProgramLeftovers.h"
#include "RemovalGuard.h"
#include "ToolRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Matched by name against the values in mimeapps.list. A menu entry added to the install must be
// added here too, or its defaults stay behind.
const QStringList kOurDesktopFiles = {QStringLiteral("lumivane.desktop"),
                                      QStringLiteral("lumivane-settings-router.desktop"),
                                      QStringLiteral("amplon3.desktop")};

// Call it only for an entry that the guard has judged Remove. For a folder, false often means that
// it is not empty yet, so the caller may try again later.
bool removeItem(const InstallRecord::Entry& entry)
{
    if (entry.kind == InstallRecord::Kind::Folder)
        return QDir().rmdir(entry.path);
    // unlink: a link goes as a link.
    return ::unlink(QFile::encodeName(entry.path).constData()) == 0;
}

// "[MIME Cache]" and nothing else: what update-desktop-database writes for
// menu entries that name no type.
bool holdsOnlyGroupHeaders(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // One line such as "text/plain=x.desktop;" is enough for false, while an empty file passes.
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.trimmed().isEmpty() && !line.trimmed().startsWith('['))
            return false;
    return true;
}

} // namespace

UninstallRun::UninstallRun(const QString& logPath) : logPath_(logPath), root_(::geteuid() == 0) {}

// Returns false so that a caller can record the failure and end the run in one statement.
bool UninstallRun::fail(Failure failure, const QString& text)
{
    failure_ = failure;
    failureText_ = text;
    return false;
}

bool UninstallRun::run()
{
    if (root_)
        return fail(RunAsRoot, QStringLiteral("refuses to run as root: a per-user install is removed by its user, "
                                              "a package by the package manager"));
    const QString logFolder = QFileInfo(logPath_).absolutePath();
    // The prefix is taken from where the log lies, not from what it says: a log in
    // /opt/x/share/Lumivane Software leads to /opt/x. The canonical path is empty when the folder
    // does not exist, which is tested below before anything is read.
    const QString canonicalFolder = QFileInfo(logFolder).canonicalFilePath();
    // <prefix>/share/Lumivane Software/<log>
    const QString prefix = QDir::cleanPath(canonicalFolder + QStringLiteral("/../.."));
    const PlugInFilesModel files(prefix);
    InstallRecord record;
    QString error;
    // Reads the log that PlugInFilesModel names for this prefix; logPath_ itself serves only to
    // find the prefix and to word the error.
    if (canonicalFolder.isEmpty()
        || !InstallRecord::read(files.installerLogPath(), files.checksumListPath(), &record, &notes_, &error))
        return fail(LogUnreadable, error.isEmpty() ? logPath_ + QStringLiteral(": no such folder") : error);
    // A record that was copied or moved elsewhere would list the paths of another install, so both
    // prefixes must agree before any entry is acted on.
    if (record.prefix != prefix || !RemovalGuard::isUsablePrefix(prefix))
        return fail(PrefixMismatch, QStringLiteral("the install record names the prefix '%1', but lies in '%2'")
                                        .arg(record.prefix, prefix));

    const RemovalGuard guard(prefix);
    // Done before anything else is removed, so that a user who declines the password keeps a
    // complete install and can start again. A system-wide install skips this, because its files go
    // in one privileged run later.
    if (!record.systemWide) {
        QList<InstallRecord::Entry> withRights;
        for (const InstallRecord::Entry& entry : record.entries) {
            const QString folder = QFileInfo(entry.path).absolutePath();
            // Removing a file takes write and search permission on its folder, not on the file.
            const bool mayWrite = writeCheck_ ? writeCheck_(folder)
                                              : ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
            // Items the guard would keep or refuse are left out, so they cause no request for a
            // password.
            if (entry.kind == InstallRecord::Kind::HostFile && !mayWrite
                && guard.decide(entry).verdict == RemovalGuard::Verdict::Remove)
                withRights.append(entry);
        }
        if (!removeHostItemsWithRights(prefix, withRights))
            return false;
    }
    QList<InstallRecord::Entry> foldersLeft;
    QList<InstallRecord::Entry> configEntries;
    QStringList generated;
    QStringList privilegedFiles;
    QStringList privilegedFolders;
    // Backwards, so that what was recorded after a folder, such as its contents, goes before it.
    // configEntries and foldersLeft take over this order, and their loops further down depend on
    // it.
    for (int i = record.entries.size() - 1; i >= 0; --i) {
        const InstallRecord::Entry& entry = record.entries.at(i);
        // Whether these files are removed or rebuilt depends on which packages remain, and that is
        // known only after this loop.
        if (entry.kind == InstallRecord::Kind::Generated && !record.systemWide) {
            generated.append(entry.path);
            continue;
        }
        // Once the defaults have left the list.
        if (entry.kind == InstallRecord::Kind::ConfigFolder || entry.kind == InstallRecord::Kind::DefaultsList) {
            configEntries.append(entry);
            continue;
        }
        const RemovalGuard::Decision decision = guard.decide(entry);
        // Only collected here, nothing is removed yet; the other verdicts are reported below as
        // for a per-user install.
        if (record.systemWide && decision.verdict == RemovalGuard::Verdict::Remove) {
            // Its databases are its own alone: they go with it.
            (entry.kind == InstallRecord::Kind::Folder ? privilegedFolders : privilegedFiles).append(entry.path);
            continue;
        }
        switch (decision.verdict) {
        case RemovalGuard::Verdict::Gone: break;
        case RemovalGuard::Verdict::Refuse: refused_.append(entry.path + QStringLiteral(": ") + decision.reason); break;
        case RemovalGuard::Verdict::Keep: kept_.append(entry.path + QStringLiteral(": ") + decision.reason); break;
        // A folder that does not go now gets a second try at the end. The one that holds the log,
        // for example, cannot be empty before the log is deleted.
        case RemovalGuard::Verdict::Remove:
            if (removeItem(entry))
                removed_.append(entry.path);
            else if (entry.kind == InstallRecord::Kind::Folder)
                foldersLeft.append(entry);
            else
                kept_.append(entry.path + QStringLiteral(": could not be removed"));
            break;
        }
    }

    if (record.systemWide)
        return removeWithRights(prefix, privilegedFiles, privilegedFolders);

    // Both calls need the main loop to be over, since they look at the package files still on the
    // disk to tell whether other software uses the database.
    refreshDatabase(prefix, QStringLiteral("share/mime"), QStringLiteral("share/mime/packages"),
                    QStringLiteral("*.xml"), QStringLiteral("update-mime-database"), generated);
    refreshDatabase(prefix, QStringLiteral("share/applications"), QStringLiteral("share/applications"),
                    QStringLiteral("*.desktop"), QStringLiteral("update-desktop-database"), generated);
    QStringList lists{QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                      + QStringLiteral("/mimeapps.list")};
    // The user's standard list is in already and is edited whether or not the record names it. A
    // recorded list joins it only with the guard's consent, and not twice.
    for (const InstallRecord::Entry& entry : configEntries)
        if (entry.kind == InstallRecord::Kind::DefaultsList && !lists.contains(entry.path)
            && guard.decide(entry).verdict == RemovalGuard::Verdict::Remove)
            lists.append(entry.path);
    for (const QString& list : lists)
        removeDefaultApplications(list);
    // What using the programs left: their empty settings folders, and in a
    // configuration folder the install made, their configuration, so that
    // the home is left without the folders it was found without.
    const QString configHome = QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    removed_.append(
        ProgramLeftovers::removeEmptySettingsFolders(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)));
    // The programs' configuration goes only if the record says that the install made this very
    // folder. It has to happen before the next loop, which can remove the folder only when it is
    // empty.
    for (const InstallRecord::Entry& entry : configEntries)
        if (entry.kind == InstallRecord::Kind::ConfigFolder && QDir::cleanPath(entry.path) == configHome
            && guard.decide(entry).verdict == RemovalGuard::Verdict::Remove) {
            removed_.append(ProgramLeftovers::removeConfiguration(configHome));
            break;
        }
    // The configuration folders it made, deepest first, when nothing else
    // came into them.
    for (const InstallRecord::Entry& entry : configEntries) {
        if (entry.kind != InstallRecord::Kind::ConfigFolder)
            continue;
        // Judged only now, because the steps above have changed what lies in these folders.
        const RemovalGuard::Decision decision = guard.decide(entry);
        if (decision.verdict == RemovalGuard::Verdict::Refuse)
            refused_.append(entry.path + QStringLiteral(": ") + decision.reason);
        else if (decision.verdict == RemovalGuard::Verdict::Remove) {
            // Passed on as a plain Folder, because removeItem would call unlink for the kind
            // ConfigFolder, and that does not remove a folder.
            if (removeItem({InstallRecord::Kind::Folder, entry.path, QByteArray()}))
                removed_.append(entry.path);
            else
                kept_.append(entry.path + QStringLiteral(": not empty"));
        }
    }

    // The record is kept until now, so that a run which failed earlier can be repeated from it. It
    // must go before the loop below, as its own folder may be among those left.
    QFile::remove(files.installerLogPath());
    QFile::remove(files.checksumListPath());
    // Folders that held generated files or the record itself, deepest first.
    for (const InstallRecord::Entry& entry : foldersLeft) {
        // Asked again since the disk has changed; a folder that is gone by now needs no report.
        const RemovalGuard::Decision decision = guard.decide(entry);
        if (decision.verdict != RemovalGuard::Verdict::Remove)
            continue;
        if (removeItem(entry))
            removed_.append(entry.path);
        else
            kept_.append(entry.path + QStringLiteral(": not empty"));
    }
    return true;
}

bool UninstallRun::removeWithRights(const QString& prefix, const QStringList& files, const QStringList& folders)
{
    const PlugInFilesModel model(prefix);
    PrivilegedToolRun run(prefix + QStringLiteral("/lib/lumivane/InstallerHelper"));
    // One run, the helper among the files: files first, then the folders
    // deepest first (-d: only empty ones go; one something else was put
    // into stays).
    const QStringList arguments = files + QStringList{model.installerLogPath(), model.checksumListPath()} + folders;
    PrivilegedToolRun::Error error;
    const QString output = run.stringByLaunching(QStringLiteral("remove"), arguments, &error, true);
    // Null means that the tool was not launched; an empty output that is not null counts as a
    // launch.
    if (output.isNull())
        return fail(NotAuthorized,
                    QStringLiteral("administrator rights were not given (%1): nothing was removed").arg(error.code));
    // Not a failure of the run: the loop below looks at each path itself and reports what is still
    // there as kept.
    if (run.exitStatus() != 0)
        notes_.append(QStringLiteral("the privileged removal ended with status %1: %2")
                          .arg(run.exitStatus())
                          .arg(output.trimmed()));
    for (const QString& path : files + folders) {
        struct stat status {};
        if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
            removed_.append(path);
        else
            kept_.append(path + (folders.contains(path) ? QStringLiteral(": not empty")
                                                        : QStringLiteral(": could not be removed")));
    }
    return true;
}

bool UninstallRun::removeHostItemsWithRights(const QString& prefix, const QList<InstallRecord::Entry>& items)
{
    // Without items there must be no launch, as it would ask for a password for nothing.
    if (items.isEmpty())
        return true;
    QStringList paths;
    for (const InstallRecord::Entry& entry : items)
        paths.append(entry.path);
    PrivilegedToolRun run(prefix + QStringLiteral("/lib/lumivane/InstallerHelper"));
    PrivilegedToolRun::Error error;
    const QString output = run.stringByLaunching(QStringLiteral("remove-host-items"), QStringList{prefix} + paths,
                                                 &error, true);
    // Ends the whole run through the caller, before the main loop has touched anything.
    if (output.isNull())
        return fail(NotAuthorized, QStringLiteral("administrator rights were not given (%1) for the items in folders "
                                                  "this user may not write: nothing was removed")
                                       .arg(error.code));
    if (run.exitStatus() != 0)
        notes_.append(QStringLiteral("the privileged removal ended with status %1: %2")
                          .arg(run.exitStatus())
                          .arg(output.trimmed()));
    // What is left is judged, and kept, with the rest.
    for (const QString& path : paths) {
        // Only what has gone is reported here. The main loop meets these entries again, gets Gone
        // for them and adds nothing, so no path is listed twice.
        struct stat status {};
        if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
            removed_.append(path);
    }
    return true;
}

// folder, the database, and packages, the sources it is built from, are relative to the prefix.
// For the menu entries they are the same folder.
void UninstallRun::refreshDatabase(const QString& prefix, const QString& folder, const QString& packages,
                                   const QString& packagePattern, const QString& tool, const QStringList& generated)
{
    const QString database = prefix + QLatin1Char('/') + folder;
    QStringList ours;
    for (const QString& path : generated)
        if (path.startsWith(database + QLatin1Char('/')))
            ours.append(path);
    // If the install generated nothing in this database, it is left exactly as it is.
    if (ours.isEmpty() || !QFileInfo(database).isDir())
        return;
    // The install's own package files have been through the main loop by now, so a match belongs
    // to other software or is one of ours that was kept. Either way the database is still needed.
    const bool othersLeft = !QDir(prefix + QLatin1Char('/') + packages)
                                 .entryList({packagePattern}, QDir::Files | QDir::NoDotAndDotDot)
                                 .isEmpty();
    if (othersLeft) {
        // Other software's entries remain: rebuild the database without ours.
        ToolRun refresh(tool, {database});
        // After a failed rebuild the old files stay, and the note tells why.
        if (!refresh.run()) {
            notes_.append(refresh.failure());
            return;
        }
        // A cache the install brought that now lists nothing (the others
        // name no type) goes: there was none before.
        for (const QString& path : ours)
            if (path.endsWith(QLatin1String("/mimeinfo.cache")) && holdsOnlyGroupHeaders(path)
                && ::unlink(QFile::encodeName(path).constData()) == 0)
                removed_.append(path);
        return;
    }
    // The database held only what we installed: it goes with it.
    const RemovalGuard guard(prefix);
    QList<InstallRecord::Entry> folders;
    for (const QString& path : ours) {
        // Only paths were handed over, so an entry is made for the guard. A Generated one needs no
        // checksum.
        const InstallRecord::Entry entry{InstallRecord::Kind::Generated, path, QByteArray()};
        const RemovalGuard::Decision decision = guard.decide(entry);
        // Folders that become empty here are not removed at once; those in the record are tried
        // again at the end of run.
        if (decision.verdict == RemovalGuard::Verdict::Remove && removeItem(entry))
            removed_.append(path);
        else if (decision.verdict == RemovalGuard::Verdict::Refuse)
            refused_.append(path + QStringLiteral(": ") + decision.reason);
    }
}

void UninstallRun::removeDefaultApplications(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // Text that ends in a newline gives an empty last piece. As the loop puts "\n" after each line
    // it keeps, the result has one too many, which chop(1) takes off below: "a=b;\n" would
    // otherwise come back as "a=b;\n\n".
    const QList<QByteArray> lines = file.readAll().split('\n');
    file.close();
    QByteArray kept;
    bool changed = false;
    bool anyEntry = false;
    for (const QByteArray& line : lines) {
        const int equals = line.indexOf('=');
        // Group headers and blank lines have no "=" and are copied as they are.
        if (equals > 0) {
            QList<QByteArray> values = line.mid(equals + 1).split(';');
            QList<QByteArray> left;
            for (const QByteArray& value : values)
                if (!value.isEmpty() && !kOurDesktopFiles.contains(QString::fromUtf8(value.trimmed())))
                    left.append(value);
            // Empty pieces are left out of the count, so that the usual closing ";" is no change.
            // "text/x=lumivane.desktop;other.desktop;" splits into three with one empty: one value
            // is left of two, and the line becomes "text/x=other.desktop;".
            if (left.size() != values.size() - values.count(QByteArray())) {
                changed = true;
                // A type whose only defaults were ours loses its whole line, not just the values.
                if (left.isEmpty())
                    continue;
                kept += line.left(equals + 1) + left.join(';') + ";\n";
                anyEntry = true;
                continue;
            }
            anyEntry = true;
        }
        kept += line + '\n';
    }
    // A list that names none of our entries is not written at all.
    if (!changed)
        return;
    if (!anyEntry) {
        // Nothing but group headers is left of a file the registration made.
        QFile::remove(path);
        return;
    }
    kept.chop(1);
    // QSaveFile writes to a temporary file and replaces the list only at commit, so an error
    // before that leaves the user's old list whole.
    QSaveFile out(path);
    // QSaveFile's commit passes over a failed last flush (a full disk).
    if (!out.open(QIODevice::WriteOnly) || out.write(kept) != kept.size() || !out.flush() || !out.commit())
        notes_.append(path + QStringLiteral(": ") + out.errorString());
}
