#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <sys/types.h>

class HelperCaller;
class InstallRecord;

// What one run of the privileged helper is asked for, checked against the
// install record of the run it was started for before anything is done as
// root. The helper runs only these five forms, never a tool of the
// caller's choosing:
//
//     install STAGING PREFIX   copy a system-wide install staged below
//                              STAGING into place: the staged record
//                              (STAGING/PREFIX/share/Lumivane Software/...)
//                              must name PREFIX, one of the prefixes for
//                              all users, and scope system, and every
//                              staged file must be listed in it (but the
//                              MIME and desktop database files below PREFIX
//                              that are rebuilt over); the copy goes only
//                              into PREFIX and the host plug-in folders its
//                              host files lie in (HelperCaller), path by
//                              path through no link, each file of its
//                              recorded checksum
//     install-items STAGING PREFIX
//                              put in place the items of a per-user install
//                              into PREFIX that its user may not write,
//                              staged below STAGING: PREFIX must be the
//                              calling user's own folder, the staged record
//                              must name PREFIX, not scope system, and list
//                              files and folders below PREFIX and host files
//                              outside it (in host folders only); every staged item below PREFIX
//                              and those host files' folders must be
//                              listed. Only the listed paths are written,
//                              each reached through no link, each file
//                              checked against its recorded checksum
//     remove PATH...           remove paths of the install the helper
//                              belongs to (its own prefix, two folders above
//                              its own folder): each must be listed in that
//                              prefix's record, which must belong to the
//                              helper's user and be writable by nobody else;
//                              each goes as itself, a folder only if empty
//     remove-host-items PREFIX PATH...
//                              remove host items of the per-user install
//                              into PREFIX: each must be listed in PREFIX's
//                              record (not scope system) as a host file
//                              outside PREFIX and still be the plain file
//                              of its recorded checksum, in a folder
//                              reached through no link; checked again on
//                              the entry it unlinks
//     remove-package           remove the package, only from the package's
//                              own helper (/usr/lib/lumivane/InstallerHelper)
class PrivilegedRequest
{
public:
    // A system tool run by absolute path, or one of the helper's own
    // operations on a listed path (NoFollowFiles).
    struct Step {
        enum class Action { Run, MakeFolder, CopyFile, CopyLink, RemoveFile, RemoveEntry };
        Step() = default;
        Step(const QString& tool, const QStringList& arguments) : tool(tool), arguments(arguments) {}
        static Step onPath(Action action, const QString& path, const QString& source = QString(),
                           const QByteArray& checksum = QByteArray());

        Action action = Action::Run;
        QString tool;
        QStringList arguments;
        QString path;
        QString source;
        QByteArray checksum;
    };

    // arguments without the helper's own path. helperPrefix: the prefix the
    // helper lies in; owner: the user a record to remove by must belong to;
    // caller: whom the installs are for, and the folders they may reach.
    static PrivilegedRequest check(const QStringList& arguments, const QString& helperPrefix, uid_t owner,
                                   const HelperCaller& caller);

    bool allowed() const { return refusal_.isEmpty(); }
    // Why the request was refused: nothing is to be done.
    QString refusal() const { return refusal_; }
    // What to do, in order.
    QList<Step> steps() const { return steps_; }

    static QString packageName() { return QStringLiteral("lumivane"); }

private:
    static PrivilegedRequest refused(const QString& why);
    // The staged record below the prefix; false with why when the paths are
    // not plain or the record (named so in why) cannot be read.
    static bool readStaged(const QString& staging, const QString& prefix, const QString& name, InstallRecord& record,
                           QString& why);
    static PrivilegedRequest install(const QString& staging, const QString& prefix, const HelperCaller& caller);
    static PrivilegedRequest installItems(const QString& staging, const QString& prefix, const HelperCaller& caller);
    // The first staged item below the roots that is not listed (nor a
    // folder on the way to one, nor a file of a database below
    // databasePrefix that is in place and rebuilt over); empty when there is
    // none.
    static QString unlistedStaged(const QString& staging, const QStringList& roots, const QSet<QString>& listed,
                                  const QString& databasePrefix);
    // A file the MIME or desktop database tool writes below the prefix.
    static bool isDatabaseFile(const QString& path, const QString& prefix);
    static QString hostFolderRefusal(const QString& path);
    static PrivilegedRequest remove(const QStringList& paths, const QString& helperPrefix, uid_t owner);
    static PrivilegedRequest removeHostItems(const QString& prefix, const QStringList& paths);

    QString refusal_;
    QList<Step> steps_;
};
