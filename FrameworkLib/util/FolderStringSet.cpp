/*
 * Inserts the given texts unchanged; duplicates collapse into one entry.
 */
#include "FolderStringSet.h"

FolderStringSet::FolderStringSet(std::initializer_list<QString> folders)
{
    for (const QString& folder : folders)
        folders_.insert(folder);
}
