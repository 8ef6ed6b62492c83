#pragma once

#include <QString>

#include <sys/types.h>

// Whom the privileged helper works for, and the folders that user's
// requests may reach: the user pkexec names (PKEXEC_UID) and that user's
// home from the password database, never from the environment the caller
// passed. Started without pkexec the helper has no rights beyond its
// caller's own, and LV_INSTALLER_HELPER_ROOT may then stand a folder in for
// the system's root and the user's home (the tests' stand-in pkexec).
class HelperCaller
{
public:
    HelperCaller(uid_t uid, const QString& home, const QString& systemRoot);
    static HelperCaller fromEnvironment();

    uid_t uid() const { return uid_; }
    QString home() const { return home_; }

    // A per-user prefix: below the user's home (itself the user's), reached
    // through no link, every folder on the way to it that is made, and the
    // prefix itself, the user's own. False with why.
    bool ownsPrefix(const QString& prefix, QString* why) const;
    // One of the prefixes the installer uses for all users.
    bool isAllUsersPrefix(const QString& prefix) const;
    // A folder host files may go into: below the user's home, or below a
    // plug-in or application folder of the supported hosts.
    bool isHostFolder(const QString& folder) const;

private:
    QString underRoot(const char* path) const;

    uid_t uid_;
    QString home_;
    QString root_;
};
