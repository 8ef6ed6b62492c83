#pragma once

#include <QString>

// Where host discovery looks for the host image editors and what it assumes
// of them: the user's preferences folder (which holds a host's "<name>
// Paths" file and "<name> Settings" folder), the host maker's folder in the
// user's application-support folder, the applications folder, the plug-in
// folder that the year-numbered hosts share, and the photo-library host's
// external-editor presets. No such host exists on Linux: the folders of
// forUser() are the hosts' own, below the home folder, and are normally
// missing, so nothing is found; tests and testers make them.
struct HostFolders {
    QString preferences;
    QString makerSupport;
    QString applications;
    QString sharedPlugIns;
    QString lightRoomPresets;
    // Between attempts to open a paths file that the listing named.
    int retryWaitMs = 500;
    // Whether this installer brings anything for the photo-library host
    // (HostPayload): without, its row is not offered, as it would take
    // nothing.
    bool lightRoomItems = true;

    static HostFolders forUser(const QString& home);
};
