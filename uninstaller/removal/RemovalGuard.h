#pragma once

#include "InstallRecord.h"

#include <QString>

// Decides, for one entry of the install record, what a per-user uninstall
// may do with it. The record lies in a folder the user can write, so every
// entry is outside input: only paths that lie, canonically, strictly below
// the recorded prefix and below one of its top-level folders are touched
// (folders the install made, the prefix and its top-level ones included,
// go only when empty; so do the folders in the home above the prefix that
// the install made for it); a path whose folders pass through a link is refused;
// a link is removed as a link, never followed; a file whose content changed
// since it was installed is kept. An item the install put into a host's
// folders, outside the prefix, goes as the record lists it, while it is the
// plain file of the content the record names (not through a link). The configuration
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

    static bool isUsablePrefix(const QString& prefix);

    Decision decide(const InstallRecord::Entry& entry) const;

private:
    Decision decideHostFile(const InstallRecord::Entry& entry) const;
    Decision decideConfigEntry(const InstallRecord::Entry& entry) const;

    QString prefix_;
};
