#pragma once

#include <QString>

// The subfolders a walk of the user's folders leaves out, in the window's
// folder tree and in a batch alike: Lightroom's ".lrdata" folders, and the
// program's own "Lumivane Software" (and earlier "Brackenfold") folders of
// sidecars, unless one holds a supported media file somewhere below it.
class SkippedSubfolder
{
public:
    // name: the subfolder's name in parentFolder (with or without a
    // trailing "/"). Names compare as paths do (bf_pathicmp).
    static bool isSkipped(const QString& parentFolder, const QString& name);
};
