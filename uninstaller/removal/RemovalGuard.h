#pragma once

#include "InstallRecord.h"

#include <QString>

// Decides, for one entry of the install record, what a per-user uninstall
// may do with it. The record lies in a folder the user can write, so every
// entry is outside input: only paths that lie, canonically, strictly below
// the recorded prefix and below one of its top-level folders are touched; a
// path whose folders pass through a link is refused; a link is removed as a
// link, never followed; a file whose content changed since it was installed
// is kept.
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
    QString prefix_;
};
