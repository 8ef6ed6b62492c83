#pragma once

#include <QString>

// Whether the disk shows that a file or folder is gone, as opposed to not
// being able to see it. Catalog items are deleted only on such evidence: the
// path does not exist while its parent folder exists and can be listed. A
// file on a volume that went away, or behind a folder that cannot be read,
// is not known to be gone.
class PathEvidence
{
public:
    static bool fileIsGone(const QString& path);
    static bool folderIsGone(const QString& folder);
};
