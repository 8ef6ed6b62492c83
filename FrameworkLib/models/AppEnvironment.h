#pragma once

#include <QString>

// The application environment: locale name and the application-support
// folders. On Linux the system-wide folder is /usr/local/share (what
// "/Library/Application Support" is on the original platform) unless set
// otherwise. Created on first use; read from any thread, set at start-up.
class AppEnvironment
{
public:
    static AppEnvironment &instance();

    // The system-wide application-support folder.
    QString systemApplicationSupportPath() const;
    void setSystemApplicationSupportPath(const QString &path);

    // Creates a folder path with its parents; true when it exists afterwards.
    bool makePath(const QString &path) const;

    // Lower case, "-" separated ("en-us"); the system locale until set.
    QString localeName() const;
    void setLocaleName(const QString &name);

private:
    AppEnvironment();

    QString m_systemApplicationSupportPath;
    QString m_localeName;
};
