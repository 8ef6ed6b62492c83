#pragma once

#include "InstallRecord.h"

#include <QString>
#include <QStringList>

#include <functional>

// One per-user uninstall: removes what the install record beside `logPath`
// lists, as the user who runs it, never as root. The record's prefix must be
// the one the log lies in (<prefix>/share/Lumivane Software/...), so a log
// cannot name a prefix of its own choosing. Afterwards the desktop's MIME
// and menu databases below the prefix are refreshed, or removed with the
// last package they held, our default-application lines leave the user's
// mimeapps.list, and the record itself goes. A record of an install for all
// users is removed with administrator rights: the same decisions, then one
// privileged removal of the files and one of the emptied folders through
// the installer's helper (PrivilegedToolRun); no user's files are touched.
// A per-user install's host items that were put in place with those rights
// are removed with them too, before anything else.
class UninstallRun
{
public:
    enum Failure {
        None = 0,
        RunAsRoot = 1,
        LogUnreadable = 2,
        PrefixMismatch = 3,
        NotAuthorized = 4, // for all users: the rights were not given
    };

    explicit UninstallRun(const QString& logPath);

    // Stand-in for geteuid() == 0, for the tests.
    void setRunningAsRoot(bool root) { root_ = root; }
    // Whether this user may remove entries of a folder (access() unless
    // told otherwise, for the tests).
    using WriteCheck = std::function<bool(const QString& folder)>;
    void setWriteCheck(WriteCheck check) { writeCheck_ = std::move(check); }

    bool run();

    Failure failure() const { return failure_; }
    QString failureText() const { return failureText_; }
    QStringList removed() const { return removed_; }
    // "<path>: <reason>" for each listed path left in place.
    QStringList kept() const { return kept_; }
    QStringList refused() const { return refused_; }
    // Log lines that could not be read, and database tools that failed.
    QStringList notes() const { return notes_; }

private:
    bool fail(Failure failure, const QString& text);
    bool removeWithRights(const QString& prefix, const QStringList& files, const QStringList& folders);
    // The host items of a per-user install that lie in folders this user
    // may not write (they were put there with administrator rights): removed
    // first, in one run of the helper with the rights; without them nothing
    // is removed.
    bool removeHostItemsWithRights(const QString& prefix, const QList<InstallRecord::Entry>& items);
    void refreshDatabase(const QString& prefix, const QString& folder, const QString& packages,
                         const QString& packagePattern, const QString& tool, const QStringList& generated);
    // Our default-application lines leave the list at path.
    void removeDefaultApplications(const QString& path);

    QString logPath_;
    bool root_;
    WriteCheck writeCheck_;
    Failure failure_ = None;
    QString failureText_;
    QStringList removed_;
    QStringList kept_;
    QStringList refused_;
    QStringList notes_;
};
