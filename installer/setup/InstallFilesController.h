#pragma once

#include "InstallRecord.h"

#include <QString>
#include <QStringList>

#include <QTemporaryDir>

#include <functional>
#include <memory>

// One per-user install run, as the user (items in folders this user may not
// write excepted, see setRightsHelper): the payload
// (a staged install tree, "files/HD") is copied below the prefix, each file
// through a temporary name and checked before it takes its name; then the
// installation identifier, the main program's external-editor table, the
// stale manifests, the desktop's MIME and menu databases below the prefix
// and the default applications of the settings and command types. A
// database or default-application tool that is missing or fails is
// reported and passed over; any other failing step ends the run. An item
// that cannot be put in place is told to the user (the alert) and the run
// goes on with the next one, but copies into no further host and ends as
// failed. The record then lists exactly what was written.
class InstallerHostModel;

class InstallFilesController
{
public:
    // The exit codes of the installer's quiet mode.
    enum Outcome {
        Installed = 0,
        BadCommandLine = 2,
        Refused = 3,           // run as root, or a prefix this user may not write
        PayloadIncomplete = 4, // no payload, or a required program missing from it
        CopyFailed = 5,
        ToolFailed = 6,        // a desktop database's folder cannot be made
        LogFailed = 7,
        Cancelled = 8,         // the user cancelled the administrator's authorization
    };

    // Which items already in place a run replaces: all of them (the
    // default), or those not newer than the payload's copy.
    enum class Replace { Always, WhenNotNewer };

    InstallFilesController(const QString& payload, const QString& prefix);

    // A system-wide install (a prefix such as /opt/lumivane, host folders
    // outside the home): the run stages everything as the user in a
    // temporary folder, then copies it into place with administrator rights
    // through the privileged helper (PrivilegedToolRun), one authorization
    // for the whole copy; the record goes with it, owned by root. No user's
    // default applications or data are touched.
    void setSystemWide(const QString& helper) { helper_ = helper; }
    // A per-user run installs each item with the user's rights first; an
    // item whose folder this user may not write (a host's plug-in or
    // application folder, a custom plug-ins folder, a folder of root's left
    // inside the prefix) is staged instead, and once every item had its
    // turn, all the staged ones are put in place by one run of the
    // privileged helper: one password per run. A refused or cancelled
    // password leaves those out; what went in with the user's rights stays
    // and is listed, the steps after the copy still run, and the run ends
    // as Cancelled (or Refused) saying so. The payload's own helper unless
    // told otherwise.
    void setRightsHelper(const QString& helper) { rightsHelper_ = helper; }
    // Whether this user may write into a folder (userMayWrite unless told
    // otherwise, for the tests).
    using WriteCheck = std::function<bool(const QString& folder)>;
    void setWriteCheck(WriteCheck check) { writeCheck_ = std::move(check); }
    // Whether this user may make and write the prefix: the prefix, or the
    // nearest folder above it that exists, is writable.
    static bool userMayWrite(const QString& prefix);

    // Stand-in for geteuid() == 0, for the tests.
    void setRunningAsRoot(bool root) { root_ = root; }
    // Whether to write the external-editor table (the wizard's tick box).
    void setConfigureExternalEditors(bool configure) { configureEditors_ = configure; }
    void setReplace(Replace replace) { replace_ = replace; }
    // The newest host image editor found, for the external-editor table's
    // first row: its application folder and name (none by default).
    void setHostEditor(const QString& appPath, const QString& name)
    {
        hostAppPath_ = appPath;
        hostName_ = name;
    }
    // The folders of the selected hosts, which receive their items after
    // the payload: a host image editor's application folder takes the
    // payload's application items (HostPayload), then its plug-in folder the
    // filter plug-ins; the photo-library host's folder takes its own items,
    // and with that host among them the install tree's plug-in packages for
    // it are installed too. A folder left empty takes nothing.
    struct PlugInFolder {
        QString hostName;
        QString folder;
        QString appFolder = QString();
        QString lightRoomFolder = QString();
    };
    void setPlugInFolders(const QList<PlugInFolder>& folders) { plugInFolders_ = folders; }
    // The folders of a host row, as discovery found them.
    static PlugInFolder foldersOf(const InstallerHostModel& host);
    // Told each progress text and each message (also written to the system log).
    void setReporter(std::function<void(const QString&)> reporter) { reporter_ = std::move(reporter); }
    // Told of each item that could not be installed, with why, before the
    // run goes on with the next item: the window shows it and waits for
    // the user.
    using ItemAlert = std::function<void(const QString& destination, const QString& why)>;
    void setItemAlert(ItemAlert alert) { itemAlert_ = std::move(alert); }
    // Told when administrator rights could not be asked for at all (pkexec
    // or the helper cannot be run), with a title and a text for the window.
    using RightsAlert = std::function<void(const QString& title, const QString& text)>;
    void setRightsAlert(RightsAlert alert) { rightsAlert_ = std::move(alert); }

    Outcome install();

    // What the window shows while an item is copied: "Installing " and the
    // item's name.
    static QString progressText(const QString& destination);

    Outcome outcome() const { return outcome_; }
    // The failed step's name and why: "mime database: update-mime-database exited with status 1".
    QString failure() const { return failure_; }
    QStringList messages() const { return messages_; }
    const InstallRecord& record() const { return record_; }

private:
    struct Deliverable {
        QString name;
        QString file; // relative to the payload
        bool required;
    };
    static QList<Deliverable> deliverables();

    Outcome fail(Outcome outcome, const QString& step, const QString& why);
    // One item not installed: logged, alerted, counted; always false.
    bool itemFailed(const QString& destination, const QString& why);
    void report(const QString& text);
    bool checkPayload();
    // Every folder the payload puts below the prefix that is there already
    // must be a folder of its own: the install writes nothing through a link
    // (its uninstall would never take it out again). Looked at before
    // anything is made.
    bool checkDestinations();
    bool copyPayload();
    bool copyFile(const QString& source, const QString& destination,
                  InstallRecord::Kind kind = InstallRecord::Kind::File);
    // Replacing the settings router takes the former company's one away.
    void removeFormerRouter();
    bool makePrefix();
    bool makeStaging();
    bool privilegedCopy();
    // Where a path of the install is written: itself, or its place in the
    // staging folder of a system-wide run.
    QString at(const QString& path) const { return staging_.isEmpty() ? path : staging_ + path; }
    QString inPlace(const QString& staged) const { return staging_.isEmpty() ? staged : staged.mid(staging_.size()); }
    bool installPlugIns();
    // An item this user may not write, staged for the copy with rights.
    bool stageForRights(const QString& source, const QString& destination, InstallRecord::Kind kind);
    bool stageFolderForRights(const QString& folder);
    // While staging for rights, the staging folder and its record stand in
    // for the prefix and the run's record; false when no staging folder
    // can be made.
    bool enterRightsStaging();
    void leaveRightsStaging();
    // Everything staged for rights put in place by one run of the helper.
    void installWithRights();
    // pkexec or the helper cannot be run: logged, and told to the window.
    void rightsUnavailable(int code);
    bool mayWrite(const QString& folder) const { return writeCheck_ ? writeCheck_(folder) : userMayWrite(folder); }
    // A folder of a per-user run's items that this user may not write.
    bool needsRights(const QString& folder) const;
    // A host's folder (or one below it), made as needed.
    bool makeHostFolder(const QString& folder);
    // Every item below source into the host's folder target, in its place
    // there; the folders on the way are made as needed.
    void copyHostFiles(const QString& hostName, const QString& source, const QString& target);
    // The line copied when every item since pendingBefore was written;
    // else the line waiting, and copied again once all are in place after
    // the copy with rights (confirmWaitingCopies).
    void reportCopied(const QString& copied, const QString& waiting, int pendingBefore);
    void confirmWaitingCopies();
    // An item of the install tree this run leaves out: a plug-in package of
    // the photo-library host when that host is not chosen, and a plain file
    // lying directly in a company's support folder, which holds the
    // installer's own log and identifier (only its product folders' entries
    // are installed).
    bool leftOut(const QString& source) const;
    bool ensureFolder(const QString& folder);
    bool writeIdentifier();
    bool writeExternalEditors();
    void cleanManifests();
    bool runDatabaseTool(const QString& step, const QString& tool, const QString& folder);
    void setDefaultApplications();
    // A desktop tool that failed: reported, and the run goes on.
    void toolPassedOver(const QString& step, const QString& why);
    // What the default-application tool made outside the prefix (the
    // configuration folder and its list, in a home that had none) goes into
    // the record too.
    void recordMadeForDefaults(const QStringList& missingBefore, bool listExisted);
    bool writeRecord();

    QList<PlugInFolder> plugInFolders_;
    QString helper_;
    QString rightsHelper_;
    WriteCheck writeCheck_;
    // While an item that needs rights is staged, and what was staged.
    bool rightsPass_ = false;
    std::unique_ptr<QTemporaryDir> rightsStagingDir_;
    QString rightsStaging_;
    InstallRecord pending_;
    struct WaitingCopy {
        QString line;
        QStringList paths;
    };
    QList<WaitingCopy> waitingCopies_;
    // The fatal authorization code of the copy with rights (0: none), and
    // what it left out.
    int deniedCode_ = 0;
    QStringList deniedItems_;
    // The settings router in place was replaced with the rights: the
    // former company's goes once the new one is in.
    bool routerWithRights_ = false;
    std::unique_ptr<QTemporaryDir> stagingDir_;
    QString staging_;

    QString payload_;
    QString prefix_;
    bool root_;
    bool configureEditors_ = true;
    Replace replace_ = Replace::Always;
    QString hostAppPath_;
    QString hostName_;
    std::function<void(const QString&)> reporter_;
    ItemAlert itemAlert_;
    RightsAlert rightsAlert_;
    QStringList failedItems_;
    Outcome outcome_ = Installed;
    QString failure_;
    QStringList messages_;
    InstallRecord record_;
    InstallRecord earlier_;
};
