#pragma once

#include <QString>

namespace amplon {

// The photo-sharing sign-in in a file only this user may read and write
// (0600), in the program's data folder: where the desktop has no secure
// credential store. Written under a fresh name made exclusively and
// renamed into place, its folder synced after, so a link under the file's
// name is replaced, never written through; a link is never read either.
// Blocking: callers run it off the GUI thread.
class TokenFile
{
public:
    // The file in the program's data folder.
    static QString defaultPath();
    // Empty when there is none or it is not a file of this user's own.
    static QString read(QString const& path);
    static bool write(QString const& path, QString const& token);
    static void remove(QString const& path);
};

} // namespace amplon
