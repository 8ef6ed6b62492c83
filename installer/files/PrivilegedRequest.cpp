/*
 * Turns the helper's arguments into either a refusal or an ordered list of steps, and changes
 * nothing on disk itself. check() picks the form by its first word and the argument count; the
 * forms that take paths then read an InstallRecord, hold it against the prefix and test the paths
 * before a request is handed out. Both install forms go through readStaged() and unlistedStaged(),
 * so one staged item the record does not list refuses the whole run. Steps gather in a local
 * request, while a refusal is a new object without steps, so a half-built list never comes out.
 */
#include "PrivilegedRequest.h"

#include "FileChecksum.h"
#include "HelperCaller.h"
#include "InstallRecord.h"
#include "PlugInFilesModel.h"
#include "WholeLocalPath.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sys/stat.h>

#include <algorithm>

namespace {

// A whole, lexically clean path that is not the root.
bool isPlainPath(const QString& path)
{
    // The comparison with cleanPath turns down "..", doubled and trailing slashes: "/usr/../etc/x"
    // cleans to "/etc/x" and so differs. Later tests for "below the prefix" compare only the start
    // of the text, which that path would pass.
    return isWholeLocalPath(path.toUtf8().toStdString()) && QDir::cleanPath(path) == path && path != QLatin1String("/");
}

bool existsAsEntry(const QString& path)
{
    // lstat looks at the entry itself, so a link counts as present even when its target is gone. A
    // failed call, whatever its reason, counts as absent.
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

// Every folder above the paths, up to the root.
QSet<QString> foldersAbove(const QSet<QString>& paths)
{
    // The climb stops at a folder already in the set, because its parents went in with it.
    // "/usr/share/a/b" adds "/usr/share/a", "/usr/share" and "/usr", but not the root.
    QSet<QString> folders;
    for (const QString& path : paths)
        for (QString folder = QFileInfo(path).path(); folder != QLatin1String("/") && !folders.contains(folder);
             folder = QFileInfo(folder).path())
            folders.insert(folder);
    return folders;
}

// Belongs to owner and nobody else may change it.
bool ownedAlone(const QString& path, uid_t owner)
{
    // Mode 0755 passes and 0775 does not, whoever is in the group. A link is judged as itself, and
    // as Linux gives links mode 0777 it fails; so does a missing path.
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && status.st_uid == owner &&
           (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

} // namespace

// Leaves tool and arguments empty, as they belong to Run steps. A checksum left out stays an empty
// array, which stands for "none given".
PrivilegedRequest::Step PrivilegedRequest::Step::onPath(Action action, const QString& path, const QString& source,
                                                       const QByteArray& checksum)
{
    Step step;
    step.action = action;
    step.path = path;
    step.source = source;
    step.checksum = checksum;
    return step;
}

// why must not be empty: allowed() judges by the text alone, so an empty reason would read as an
// allowed request with nothing to do.
PrivilegedRequest PrivilegedRequest::refused(const QString& why)
{
    PrivilegedRequest request;
    request.refusal_ = why;
    return request;
}

PrivilegedRequest PrivilegedRequest::check(const QStringList& arguments, const QString& helperPrefix, uid_t owner,
                                           const HelperCaller& caller)
{
    // value(0) gives an empty string when there are no arguments, where at(0) would be out of
    // range; the empty form then falls through to the refusal at the end.
    const QString form = arguments.value(0);
    if (form == QLatin1String("install") && arguments.size() == 3)
        return install(arguments.at(1), arguments.at(2), caller);
    if (form == QLatin1String("install-items") && arguments.size() == 3)
        return installItems(arguments.at(1), arguments.at(2), caller);
    // The form, the prefix and at least one path: the list handed on is never empty.
    if (form == QLatin1String("remove-host-items") && arguments.size() >= 3)
        return removeHostItems(arguments.at(1), arguments.mid(2));
    if (form == QLatin1String("remove") && arguments.size() >= 2)
        return remove(arguments.mid(1), helperPrefix, owner);
    if (form == QLatin1String("remove-package") && arguments.size() == 1) {
        if (helperPrefix != QLatin1String("/usr"))
            return refused(QStringLiteral("only the package's own helper removes the package"));
        PrivilegedRequest request;
        // The one step here that runs a tool. Its path and arguments are fixed text, with nothing
        // taken from the caller, and --yes keeps apt-get from waiting for an answer.
        request.steps_.append(
            {QStringLiteral("/usr/bin/apt-get"), {QStringLiteral("remove"), QStringLiteral("--yes"), packageName()}});
        return request;
    }
    // A known form with the wrong number of arguments ends here too, such as "install" with only a
    // staging folder.
    return refused(QStringLiteral("'%1' is none of the helper's forms (install STAGING PREFIX, install-items "
                                  "STAGING PREFIX, remove PATH..., remove-host-items PREFIX PATH..., remove-package)")
                       .arg(arguments.join(QLatin1Char(' '))));
}

bool PrivilegedRequest::readStaged(const QString& staging, const QString& prefix, const QString& name,
                                   InstallRecord& record, QString& why)
{
    // Must come before the paths are joined: staging "/tmp/s" and prefix "/usr" make
    // "/tmp/s/usr/share/...", which works only if both are absolute and end in no slash.
    if (!isPlainPath(staging) || !isPlainPath(prefix)) {
        why = QStringLiteral("the staging folder and the prefix must be whole, plain paths");
        return false;
    }
    const PlugInFilesModel files(prefix);
    QString error;
    if (!InstallRecord::read(staging + files.installerLogPath(), staging + files.checksumListPath(), &record, nullptr,
                             &error)) {
        why = name + QStringLiteral(" cannot be read: ") + error;
        return false;
    }
    return true;
}

PrivilegedRequest PrivilegedRequest::install(const QString& staging, const QString& prefix, const HelperCaller& caller)
{
    InstallRecord record;
    QString why;
    if (!readStaged(staging, prefix, QStringLiteral("the staged install record"), record, why))
        return refused(why);
    if (!caller.isAllUsersPrefix(prefix))
        return refused(prefix + QStringLiteral(" is none of the prefixes an install for all users goes into"));
    const PlugInFilesModel files(prefix);
    // The prefix argument and the record must agree, and a per-user record is refused even when it
    // names the same prefix.
    if (record.prefix != prefix || !record.systemWide)
        return refused(QStringLiteral("the staged install record is not one for all users into ") + prefix);
    // The record's own two files are put in by hand; otherwise the scan for unlisted items would
    // stop at them.
    QSet<QString> listed{files.installerLogPath(), files.checksumListPath()};
    QStringList roots{prefix};
    for (const InstallRecord::Entry& entry : record.entries) {
        if (!isPlainPath(entry.path))
            return refused(entry.path + QStringLiteral(" in the staged record is not a whole, plain path"));
        // The added slash keeps "/usrlocal/x" from counting as below "/usr". The prefix itself is
        // also accepted here, unlike in installItems().
        const bool below = entry.path.startsWith(prefix + QLatin1Char('/')) || entry.path == prefix;
        if (entry.kind == InstallRecord::Kind::HostFile) {
            if (!caller.isHostFolder(QFileInfo(entry.path).path()))
                return refused(hostFolderRefusal(entry.path));
            // A host file's folder becomes a root to scan, so that something staged beside the
            // file is found as well. Two files in one folder add it once.
            const QString folder = QFileInfo(entry.path).path();
            if (!roots.contains(folder))
                roots.append(folder);
        } else if (!below || entry.kind == InstallRecord::Kind::ConfigFolder ||
                   entry.kind == InstallRecord::Kind::DefaultsList) {
            // ConfigFolder and DefaultsList entries end here even when they lie below the prefix:
            // an install for all users takes neither.
            return refused(entry.path + QStringLiteral(" in the staged record lies outside the prefix ") + prefix);
        }
        listed.insert(entry.path);
    }
    const QString unlisted = unlistedStaged(staging, roots, listed, prefix);
    if (!unlisted.isEmpty())
        return refused(unlisted + QStringLiteral(" is staged but not in the install record"));
    // Each listed path written by itself, through no link; database files
    // carry no checksum, as the tools make them.
    using Action = Step::Action;
    // Built only after the whole record and the staged tree have passed. Steps keep the record's
    // order, so a folder listed before its files is made before them.
    PrivilegedRequest request;
    for (const InstallRecord::Entry& entry : record.entries) {
        const QString source = staging + entry.path;
        switch (entry.kind) {
        case InstallRecord::Kind::Folder:
            request.steps_.append(Step::onPath(Action::MakeFolder, entry.path));
            break;
        case InstallRecord::Kind::Link:
            request.steps_.append(Step::onPath(Action::CopyLink, entry.path, source));
            break;
        case InstallRecord::Kind::Generated:
            request.steps_.append(Step::onPath(Action::CopyFile, entry.path, source));
            break;
        // Plain and host files come here, as does a kind not named above, so the checksum
        // comparison is what a kind gets unless a case exempts it.
        default:
            request.steps_.append(Step::onPath(Action::CopyFile, entry.path, source, entry.checksum));
            break;
        }
    }
    // The record's files follow the entries they list and are copied without a checksum to compare
    // with.
    for (const QString& path : {files.installerLogPath(), files.checksumListPath()})
        request.steps_.append(Step::onPath(Action::CopyFile, path, staging + path));
    // A database in place is rebuilt over, its files unlisted.
    for (const QString& root : roots) {
        // unlistedStaged() names only an item it objects to, not the database files it let pass,
        // so they are looked up again here. Links are left out: only plain files are copied over a
        // database.
        QDirIterator it(staging + root, QDir::Files | QDir::NoSymLinks | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next().mid(staging.size());
            if (!listed.contains(path) && isDatabaseFile(path, prefix) && existsAsEntry(path))
                request.steps_.append(Step::onPath(Action::CopyFile, path, staging + path));
        }
    }
    return request;
}

PrivilegedRequest PrivilegedRequest::installItems(const QString& staging, const QString& prefix,
                                                 const HelperCaller& caller)
{
    InstallRecord record;
    QString why;
    if (!readStaged(staging, prefix, QStringLiteral("the staged record of items"), record, why))
        return refused(why);
    // Asks whether the prefix is the calling user's own; ownsPrefix() supplies the reason for the
    // refusal.
    if (!caller.ownsPrefix(prefix, &why))
        return refused(why);
    if (record.prefix != prefix || record.systemWide || record.entries.isEmpty())
        return refused(QStringLiteral("the staged record is not one of items of a per-user install into ") + prefix);
    // The staged record itself lies below the prefix; it is read, not copied.
    const PlugInFilesModel files(prefix);
    QSet<QString> listed{files.installerLogPath(), files.checksumListPath()};
    QStringList roots;
    PrivilegedRequest request;
    for (const InstallRecord::Entry& entry : record.entries) {
        if (!isPlainPath(entry.path))
            return refused(entry.path + QStringLiteral(" in the staged record is not a whole, plain path"));
        const bool below = entry.path.startsWith(prefix + QLatin1Char('/'));
        const bool host = entry.kind == InstallRecord::Kind::HostFile;
        // A host file must lie outside the prefix; everything else must lie below it and be a
        // plain file or folder. A link or a generated file is therefore refused wherever it lies,
        // and so is the prefix itself as an entry.
        if (host ? below : !below || (entry.kind != InstallRecord::Kind::File && entry.kind != InstallRecord::Kind::Folder))
            return refused(entry.path + QStringLiteral(" in the staged record is neither an item below the prefix ")
                           + prefix + QStringLiteral(" nor a host item outside it"));
        if (host && !caller.isHostFolder(QFileInfo(entry.path).path()))
            return refused(hostFolderRefusal(entry.path));
        // Only places that hold an entry are scanned. Whatever is staged elsewhere gets no step,
        // since steps come from entries alone.
        const QString root = host ? QFileInfo(entry.path).path() : prefix;
        if (!roots.contains(root))
            roots.append(root);
        listed.insert(entry.path);
        // Steps are added while later entries are still unchecked; that works because a refusal
        // returns another object and drops them.
        request.steps_.append(entry.kind == InstallRecord::Kind::Folder
                                  ? Step::onPath(Step::Action::MakeFolder, entry.path)
                                  : Step::onPath(Step::Action::CopyFile, entry.path, staging + entry.path,
                                                 entry.checksum));
    }
    // The empty database prefix switches off the exception for database files: an unlisted
    // "mime.cache" refuses this form.
    const QString unlisted = unlistedStaged(staging, roots, listed, QString());
    if (!unlisted.isEmpty())
        return refused(unlisted + QStringLiteral(" is staged but not in the install record"));
    return request;
}

QString PrivilegedRequest::hostFolderRefusal(const QString& path)
{
    return path + QStringLiteral(" in the staged record lies in no host's plug-in or application folder: host items "
                                 "go only below the user's home or a supported host's own folders");
}

bool PrivilegedRequest::isDatabaseFile(const QString& path, const QString& prefix)
{
    // Without this test an empty prefix would match paths that start with "/share/mime/".
    if (prefix.isEmpty())
        return false;
    if (path == prefix + QStringLiteral("/share/applications/mimeinfo.cache"))
        return true;
    const QString mime = prefix + QStringLiteral("/share/mime/");
    if (!path.startsWith(mime))
        return false;
    // What update-mime-database writes: its tables, and one file a type in
    // each media type's folder (never in the packages it reads).
    const QStringList parts = path.mid(mime.size()).split(QLatin1Char('/'));
    static const QSet<QString> tables{"aliases", "generic-icons", "globs", "globs2", "icons", "magic", "mime.cache",
                                      "subclasses", "treemagic", "types", "version", "XMLnamespaces"};
    if (parts.size() == 1)
        return tables.contains(parts.first());
    // "image/png.xml" counts; "packages/x.xml" does not, nor does "a/b/c.xml" with its three
    // parts.
    return parts.size() == 2 && parts.first() != QLatin1String("packages") && parts.last().endsWith(".xml");
}

QString PrivilegedRequest::unlistedStaged(const QString& staging, const QStringList& roots, const QSet<QString>& listed,
                                          const QString& databasePrefix)
{
    const QSet<QString> above = foldersAbove(listed);
    for (const QString& root : roots) {
        // Hidden and System make the walk report dot files, broken links and special files too. A
        // link to a folder is reported but not entered.
        QDirIterator it(staging + root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            // Cuts the staging part off again: "/tmp/s/usr/bin/x" becomes "/usr/bin/x", the form
            // the record uses.
            const QString path = it.next().mid(staging.size());
            const QFileInfo staged(it.filePath());
            // With "/usr/share/a/b" listed, a real staged folder "/usr/share/a" passes unlisted,
            // but a link of that name does not.
            if (listed.contains(path) || (staged.isDir() && !staged.isSymLink() && above.contains(path)))
                continue;
            // A database in place is rebuilt over, its files unlisted.
            if (!staged.isDir() && isDatabaseFile(path, databasePrefix) && existsAsEntry(path) && !QFileInfo(path).isDir())
                continue;
            // A database file with no installed counterpart also ends here: a new one has to be in
            // the record.
            return path;
        }
    }
    return QString();
}

PrivilegedRequest PrivilegedRequest::remove(const QStringList& paths, const QString& helperPrefix, uid_t owner)
{
    if (!isPlainPath(helperPrefix))
        return refused(QStringLiteral("the helper does not lie in an install prefix"));
    const PlugInFilesModel files(helperPrefix);
    // Tested first to give its own message, as ownedAlone() would fail on a missing file as well.
    if (!existsAsEntry(files.installerLogPath()))
        return refused(QStringLiteral("there is no install record in ") + helperPrefix);
    // Has to precede reading, because the record decides what may be removed. The folder is tested
    // too: whoever may write in it could put other files in place of these two.
    for (const QString& path : {files.companyAppSupportPath(), files.installerLogPath(), files.checksumListPath()})
        if (!ownedAlone(path, owner))
            return refused(path + QStringLiteral(" does not belong to the administrator alone: its list is not "
                                                 "taken"));
    InstallRecord record;
    QString error;
    if (!InstallRecord::read(files.installerLogPath(), files.checksumListPath(), &record, nullptr, &error))
        return refused(QStringLiteral("the install record cannot be read: ") + error);
    if (record.prefix != helperPrefix || !record.systemWide)
        return refused(QStringLiteral("the install record is not one for all users into ") + helperPrefix);
    QSet<QString> listed{files.installerLogPath(), files.checksumListPath()};
    for (const InstallRecord::Entry& entry : record.entries)
        listed.insert(entry.path);
    // Compares exact text, so "/usr//bin/x" does not match a listed "/usr/bin/x". One unlisted
    // path refuses the whole request.
    for (const QString& path : paths)
        if (!listed.contains(path))
            return refused(path + QStringLiteral(" is not in the install record of ") + helperPrefix);
    // Each as itself (a folder only when empty), reached through no link.
    PrivilegedRequest request;
    // Keeps the caller's order. A folder goes only when empty, so its files must be named before
    // it.
    for (const QString& path : paths)
        request.steps_.append(Step::onPath(Step::Action::RemoveEntry, path));
    return request;
}

PrivilegedRequest PrivilegedRequest::removeHostItems(const QString& prefix, const QStringList& paths)
{
    if (!isPlainPath(prefix))
        return refused(QStringLiteral("the prefix must be a whole, plain path"));
    const PlugInFilesModel files(prefix);
    InstallRecord record;
    QString error;
    if (!InstallRecord::read(files.installerLogPath(), files.checksumListPath(), &record, nullptr, &error))
        return refused(QStringLiteral("the install record cannot be read: ") + error);
    if (record.prefix != prefix || record.systemWide)
        return refused(QStringLiteral("the install record is not one of a per-user install into ") + prefix);
    for (const QString& path : paths) {
        // Path and kind must both match: a path recorded as another kind counts as not found. The
        // end test further down must come before the entry's checksum is read.
        const auto listed = std::find_if(record.entries.cbegin(), record.entries.cend(), [&](const InstallRecord::Entry& e) {
            return e.path == path && e.kind == InstallRecord::Kind::HostFile;
        });
        if (!isPlainPath(path) || path.startsWith(prefix + QLatin1Char('/')) || listed == record.entries.cend())
            return refused(path + QStringLiteral(" is no host item in the install record of ") + prefix);
        const QString folder = QFileInfo(path).path();
        struct stat status {};
        // canonicalFilePath() resolves links and is empty for a missing folder, so both cases
        // differ from the plain path. The order matters: status is filled only once lstat
        // succeeds, and the checksum is taken only of a plain file. A file changed since the
        // install refuses the whole request.
        if (QFileInfo(folder).canonicalFilePath() != folder || ::lstat(QFile::encodeName(path).constData(), &status) != 0
            || !S_ISREG(status.st_mode) || fileChecksum(path) != listed->checksum)
            return refused(path + QStringLiteral(" is no longer the file that was installed"));
    }
    // Each checked again, and removed, on the entry itself.
    PrivilegedRequest request;
    for (const QString& path : paths) {
        // Found for certain, since the loop above refused a path without an entry; hence no end
        // test before the checksum is read.
        const auto listed = std::find_if(record.entries.cbegin(), record.entries.cend(),
                                         [&](const InstallRecord::Entry& e) {
                                             return e.path == path && e.kind == InstallRecord::Kind::HostFile;
                                         });
        request.steps_.append(Step::onPath(Step::Action::RemoveFile, path, QString(), listed->checksum));
    }
    return request;
}
