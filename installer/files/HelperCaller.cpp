/*
 * Works out which user a request is for and tests folders against that user's home and the system
 * root. fromEnvironment() settles the user, home and root once, and the constructor normalises
 * both paths, because the tests compare them as text. ownsPrefix() also looks at the disk, while
 * isAllUsersPrefix() and isHostFolder() compare strings alone.
 */
#include "HelperCaller.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Strictly below: the added slash keeps /home/anab from counting as below /home/ana, and a folder
// does not count as below itself.
bool below(const QString& path, const QString& folder)
{
    return !folder.isEmpty() && path.startsWith(folder == QLatin1String("/") ? folder : folder + QLatin1Char('/'));
}

} // namespace

HelperCaller::HelperCaller(uid_t uid, const QString& home, const QString& systemRoot)
    : uid_(uid), home_(QDir::cleanPath(home)), root_(QDir::cleanPath(systemRoot))
{
}

HelperCaller HelperCaller::fromEnvironment()
{
    const QByteArray pkexecUid = qgetenv("PKEXEC_UID");
    bool numeric = false;
    const uint named = pkexecUid.toUInt(&numeric);
    const uid_t uid = pkexecUid.isEmpty() || !numeric ? ::getuid() : static_cast<uid_t>(named);
    const QString standIn = QFile::decodeName(qgetenv("LV_INSTALLER_HELPER_ROOT"));
    if (pkexecUid.isEmpty() && QDir::isAbsolutePath(standIn))
        return HelperCaller(uid, standIn, standIn);
    const passwd* entry = ::getpwuid(uid);
    // A user without a home has no folder of its own to install into.
    return HelperCaller(uid, entry && entry->pw_dir ? QFile::decodeName(entry->pw_dir) : QString(),
                        QStringLiteral("/"));
}

QString HelperCaller::underRoot(const char* path) const
{
    // With root / the joined ///opt/lumivane is cleaned to /opt/lumivane.
    return QDir::cleanPath(root_ + QLatin1Char('/') + QLatin1String(path));
}

bool HelperCaller::ownsPrefix(const QString& prefix, QString* why) const
{
    struct stat status {};
    const auto statOf = [&](const QString& path) { return ::lstat(QFile::encodeName(path).constData(), &status) == 0; };
    // The order matters: statOf() fills status before its type and owner are read.
    if (home_.isEmpty() || home_ == QLatin1String("/") || !below(prefix, home_) || !statOf(home_)
        || !S_ISDIR(status.st_mode) || status.st_uid != uid_) {
        *why = QStringLiteral("the prefix %1 is not a folder below the home folder of the user %2")
                   .arg(prefix)
                   .arg(uid_);
        return false;
    }
    QString path = home_;
    // For home /home/ana and prefix /home/ana/.local/x the loop visits /home/ana/.local, then
    // /home/ana/.local/x. lstat reports a link as itself, so it fails the folder test.
    for (const QString& name : prefix.mid(home_.size() + 1).split(QLatin1Char('/'))) {
        path += QLatin1Char('/') + name;
        // From the first folder that cannot be looked up, nothing further down is examined.
        if (!statOf(path))
            break;
        if (!S_ISDIR(status.st_mode)) {
            *why = path + QStringLiteral(" on the way to the prefix is not a folder, or a link");
            return false;
        }
        if (status.st_uid != uid_) {
            *why = QStringLiteral("the prefix %1 does not belong to the user %2: %3 is another's")
                       .arg(prefix)
                       .arg(uid_)
                       .arg(path);
            return false;
        }
    }
    return true;
}

bool HelperCaller::isAllUsersPrefix(const QString& prefix) const
{
    return prefix == underRoot("/opt/lumivane") || prefix == underRoot("/usr/local");
}

bool HelperCaller::isHostFolder(const QString& folder) const
{
    // The slash added to folder lets the home itself count. A home of / is left out, since every
    // absolute path would be below it.
    if (home_ != QLatin1String("/") && below(folder + QLatin1Char('/'), home_))
        return true;
    for (const char* hosts : {"/Applications", "/Library/Application Support/Adobe"})
        if (below(folder + QLatin1Char('/'), underRoot(hosts)))
            return true;
    return false;
}
