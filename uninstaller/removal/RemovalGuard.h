#pragma once

#include "InstallRecord.h"

#include <QHash>
#include <QString>

// Decides, for one entry of the install record, what a per-user uninstall
// may do with it. The record lies in a folder the user can write, so every
// entry is outside input: only paths that lie, canonically, strictly below
// the recorded prefix and below one of its top-level folders are touched
// (folders the install made, the prefix and its top-level ones included,
// go only when empty; so do the folders in the home above the prefix that
// the install made for it); a path whose folders pass through a link is refused;
// a link is removed as a link, never followed; a file whose content changed
// since it was installed is kept. A host editor's plug-in file, outside the
// prefix, goes only when it is, by name and content, the copy of a filter
// plug-in the same record installed below the prefix. The configuration
// folder and list of defaults the registration made, outside the prefix,
// are taken only from inside the user's home: the folder when it is a
// folder of its own (it goes only when empty), the list when it is a plain
// file named mimeapps.list (it loses only the install's lines).
class RemovalGuard
{
public:
    enum class Verdict {
        Remove,   // remove it (a folder: only if empty)
        Gone,     // nothing there any more
        Keep,     // ours, but left in place (changed, or no longer what was installed)
        Refuse,   // not ours to touch
    };
    struct Decision {
        Verdict verdict;
        QString reason;
    };

    // The prefix must be canonical (no links, no "..") and not "/"; see isUsablePrefix.
    explicit RemovalGuard(const QString& prefix);
    // The plug-ins the record installed below the prefix (its files in
    // lib/lumivane/plugins): what a host's plug-in file must be a copy of.
    void setInstalledPlugIns(const InstallRecord& record);

    static bool isUsablePrefix(const QString& prefix);

    Decision decide(const InstallRecord::Entry& entry) const;

private:
    Decision decideHostFile(const InstallRecord::Entry& entry) const;
    Decision decideConfigEntry(const InstallRecord::Entry& entry) const;

    QString prefix_;
    QHash<QString, QByteArray> plugIns_; // file name, checksum
};
