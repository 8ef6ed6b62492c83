#pragma once

#include <QDir>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <functional>

// The application environment: the locale name and the application-support
// folders, and folder creation that refuses to create folders for a
// removable volume that is not mounted. One object per process, created on
// first use; read from any thread, the locale set once at start-up.
//
// On this platform the system-wide support folder is the install prefix's
// "share" folder (the program's own folder + "/../share") unless set
// otherwise, and the user's is the XDG data home. A program of the build
// tree finds the build's share folder the same way, a few folders up from
// its own.
class AppEnvironment
{
public:
    static AppEnvironment &instance();

    // The system-wide application-support folder, without a trailing "/".
    QString systemApplicationSupportPath() const;
    void setSystemApplicationSupportPath(const QString &path);
    // The machine-wide folder of data the program builds at run time (the
    // camera-profile database an import makes), beside the install prefix
    // and never below its read-only data: "/var/lib/lumivane" for a program
    // below /usr (the package makes it), else "var/lib/lumivane" below the
    // prefix (a build tree's, a copy's of its own). Without a trailing "/".
    QString systemVariableDataPath() const;
    // The data folder of a program in programFolder: the "share" folder of
    // the nearest folder above it (up to three up) that holds the company's
    // data folder ("share/Lumivane Software"), so that a program in
    // <prefix>/bin and one in <build>/GenFilter or <build>/tests/GenFilter
    // find theirs; programFolder + "/../share" when none does.
    static QString dataFolderForProgramIn(const QString &programFolder);

    // The user's application-support folder, asked of the system once and
    // then cached, and made when it is missing; empty (and asked again next
    // time) when the system gives none.
    QString userApplicationSupportPath() const;
    // Where the system's answer comes from (the XDG data home by default);
    // setting it forgets the cached path.
    using SupportFolderQuery = std::function<QString()>;
    void setUserSupportFolderQuery(SupportFolderQuery query);
    // The default root of user content (the "User Folder" setting's default).
    QString defaultUserFolder() const;

    // Creates a folder with its parents; true when it exists afterwards. An
    // existing folder is always true and nothing is touched. A folder on a
    // removable volume whose mount point is not mounted is refused (false,
    // nothing created), and so is one reached through another user's link
    // in a shared folder (SharedFolderLinks). A relative path is taken below
    // `base`; without a base only a whole local path is made.
    bool makePath(const QString &path) const;
    bool makePath(const QDir &base, const QString &path) const;

    // The folders below which removable volumes are mounted, each with "*"
    // for one path component ("/media/*/*"). A path below one of them whose
    // every candidate volume root is unmounted is refused by makePath.
    QStringList removableMountPatterns() const;
    void setRemovableMountPatterns(const QStringList &patterns);
    // The candidate volume roots of an absolute, clean path; empty when it
    // lies below no removable mount folder.
    QStringList volumeRootsOf(const QString &path) const;

    // Lower case, "-" separated ("en-us"); the system locale until set.
    QString localeName() const;
    // Stores the name in its normalised form.
    void setLocaleName(const QString &name);
    // "en_US" gives "en-us"; a name without "_" is only lower-cased.
    static QString normalizeLocaleName(const QString &name);

    // How the program was launched, as the application tells it (1:
    // standalone, 2: as a host's external editor); 0 while it has told nothing.
    static constexpr int kStandaloneLaunchMode = 1;
    static constexpr int kHostLaunchMode = 2;
    using LaunchModeQuery = std::function<int()>;
    void setLaunchModeQuery(LaunchModeQuery query);
    int launchMode() const;

private:
    AppEnvironment();

    static bool isMountPoint(const QString &folder);

    QString m_systemApplicationSupportPath;
    QString m_localeName;
    QStringList m_removableMountPatterns;
    mutable QMutex m_userPathMutex;
    mutable QMutex m_launchModeMutex;
    LaunchModeQuery m_launchModeQuery;
    mutable QString m_userApplicationSupportPath;
    SupportFolderQuery m_userSupportFolderQuery;
};
