/*
 * Judges one record entry against the disk as it is at the moment and changes nothing itself.
 * decide checks the form of the path, sends host files and configuration entries to their own
 * rules and holds the rest to the prefix. After that the three sets of rules go the same way: a
 * missing parent folder means Gone, a parent reached through a link is refused, and only then is
 * the entry itself examined with lstat. UninstallRun asks again before its later steps, because a
 * verdict can change once other entries have gone.
 */
#include "RemovalGuard.h"

#include "FileChecksum.h"
#include "WholeLocalPath.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

RemovalGuard::RemovalGuard(const QString& prefix) : prefix_(prefix) {}

RemovalGuard::Decision RemovalGuard::decideHostFile(const InstallRecord::Entry& entry) const
{
    // Whatever the install put into a host's folders (its plug-ins, the
    // items for its application folder, the photo-library host's), as long
    // as it is still the file that was put there: the record names its
    // content, so a line can take only a file of exactly that content.
    const QString& path = entry.path;
    const QFileInfo info(path);
    // A host file lies outside the prefix, so only its checksum ties it to the install. Without
    // one the line is refused, even if the file is no longer there.
    if (entry.checksum.isEmpty())
        return {Verdict::Refuse, QStringLiteral("the record names no content for it")};
    const QString parent = info.absolutePath();
    if (!QFileInfo(parent).isDir())
        return {Verdict::Gone, QString()};
    // The two are equal only if no folder on the way is a link: with /a/b linked to /c, the parent
    // /a/b/d becomes /c/d.
    if (QFileInfo(parent).canonicalFilePath() != parent)
        return {Verdict::Refuse, QStringLiteral("its folder passes through a link")};
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return {Verdict::Gone, QString()};
    // Tested before the checksum, so that only a regular file is read, not the target of a link.
    if (!S_ISREG(status.st_mode))
        return {Verdict::Keep, QStringLiteral("no longer the file that was installed")};
    if (fileChecksum(path) != entry.checksum)
        return {Verdict::Keep, QStringLiteral("changed since it was installed")};
    return {Verdict::Remove, QString()};
}

RemovalGuard::Decision RemovalGuard::decideConfigEntry(const InstallRecord::Entry& entry) const
{
    const QString& path = entry.path;
    const QString home = QFileInfo(QDir::homePath()).canonicalFilePath();
    // An empty home has to be caught first, as the test would then be for "/" and match every
    // absolute path. The added "/" keeps /home/ann from matching /home/anna, and refuses the home
    // folder itself.
    if (home.isEmpty() || !path.startsWith(home + QLatin1Char('/')))
        return {Verdict::Refuse, QStringLiteral("outside the user's home")};
    const QString parent = QFileInfo(path).absolutePath();
    if (!QFileInfo(parent).isDir())
        return {Verdict::Gone, QString()};
    if (QFileInfo(parent).canonicalFilePath() != parent)
        return {Verdict::Refuse, QStringLiteral("its folder passes through a link")};
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return {Verdict::Gone, QString()};
    if (entry.kind == InstallRecord::Kind::ConfigFolder)
        return S_ISDIR(status.st_mode) ? Decision{Verdict::Remove, QString()}
                                       : Decision{Verdict::Keep, QStringLiteral("no longer the folder that was made")};
    // Only a DefaultsList gets this far, since ConfigFolder has returned above.
    if (QFileInfo(path).fileName() != QLatin1String("mimeapps.list"))
        return {Verdict::Refuse, QStringLiteral("not a list of default applications")};
    return S_ISREG(status.st_mode) ? Decision{Verdict::Remove, QString()}
                                   : Decision{Verdict::Keep, QStringLiteral("no longer a plain file")};
}

bool RemovalGuard::isUsablePrefix(const QString& prefix)
{
    if (!isWholeLocalPath(prefix.toUtf8().toStdString()) || prefix == QLatin1String("/"))
        return false;
    const QFileInfo info(prefix);
    // Comparing with the canonical path also rejects a trailing "/", a ".." and a prefix that is
    // itself a link.
    return info.isDir() && info.canonicalFilePath() == prefix;
}

RemovalGuard::Decision RemovalGuard::decide(const InstallRecord::Entry& entry) const
{
    const QString& path = entry.path;
    // A whole path from "/" (not a ":" resource name, not relative), and
    // lexically clean: no ".", "..", doubled or trailing "/".
    if (!isWholeLocalPath(path.toUtf8().toStdString()) || QDir::cleanPath(path) != path)
        return {Verdict::Refuse, QStringLiteral("not a plain absolute path")};
    if (entry.kind == InstallRecord::Kind::HostFile)
        return decideHostFile(entry);
    if (entry.kind == InstallRecord::Kind::ConfigFolder || entry.kind == InstallRecord::Kind::DefaultsList)
        return decideConfigEntry(entry);
    // The prefix and its top-level folders, when the install made them, go
    // as empty folders only; nothing else of them is ours.
    const bool folder = entry.kind == InstallRecord::Kind::Folder;
    if (path == prefix_ && !folder)
        return {Verdict::Refuse, QStringLiteral("the install prefix itself")};
    // A folder above the prefix that the install made for it, in the home.
    const QString home = QFileInfo(QDir::homePath()).canonicalFilePath();
    // With the prefix /home/u/apps/x, a recorded folder /home/u/apps passes: the prefix lies below
    // it, and it lies below the home. /home/u does not, as it is not below itself.
    const bool aboveInHome = folder && prefix_.startsWith(path + QLatin1Char('/')) && !home.isEmpty()
                             && path.startsWith(home + QLatin1Char('/'));
    if (path != prefix_ && !path.startsWith(prefix_ + QLatin1Char('/')) && !aboveInHome)
        return {Verdict::Refuse, QStringLiteral("outside the install prefix")};
    // For the prefix /opt/x, /opt/x/bin gives "bin" and /opt/x/bin/tool gives "bin/tool"; the
    // first, without a "/", is refused unless it was recorded as a folder. The value means nothing
    // for the prefix itself or a folder above it, so the next condition leaves both out.
    const QString relative = path.mid(prefix_.size() + 1);
    if (path != prefix_ && !aboveInHome && !relative.contains(QLatin1Char('/')) && !folder)
        return {Verdict::Refuse, QStringLiteral("a top-level folder of the install prefix")};

    const QString parent = QFileInfo(path).absolutePath();
    if (!QFileInfo(parent).isDir())
        return {Verdict::Gone, QString()};
    // A link among the folders on the way could lead anywhere.
    if (QFileInfo(parent).canonicalFilePath() != parent)
        return {Verdict::Refuse, QStringLiteral("its folder passes through a link")};

    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return {Verdict::Gone, QString()};
    const bool isLink = S_ISLNK(status.st_mode);
    // There is no default: a kind that is not named here ends in the refusal below the switch.
    switch (entry.kind) {
    case InstallRecord::Kind::Link:
        if (isLink)
            return {Verdict::Remove, QString()};
        return {Verdict::Keep, QStringLiteral("no longer the link that was installed")};
    case InstallRecord::Kind::Folder:
        if (S_ISDIR(status.st_mode))
            return {Verdict::Remove, QString()};
        return {Verdict::Keep, QStringLiteral("no longer the folder that was made")};
    // The content is not compared, because the database tools rewrite such files; being a regular
    // file is enough.
    case InstallRecord::Kind::Generated:
        if (S_ISREG(status.st_mode))
            return {Verdict::Remove, QString()};
        return {Verdict::Keep, QStringLiteral("no longer a plain file")};
    case InstallRecord::Kind::HostFile: return decideHostFile(entry);
    case InstallRecord::Kind::ConfigFolder:
    case InstallRecord::Kind::DefaultsList: return decideConfigEntry(entry);
    case InstallRecord::Kind::File:
        if (!S_ISREG(status.st_mode))
            return {Verdict::Keep, QStringLiteral("no longer the file that was installed")};
        if (fileChecksum(path) != entry.checksum)
            return {Verdict::Keep, QStringLiteral("changed since it was installed")};
        return {Verdict::Remove, QString()};
    }
    return {Verdict::Refuse, QStringLiteral("unknown kind")};
}
