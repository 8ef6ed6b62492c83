#pragma once

#include <QString>

// The answer to a target that exists already: 1 keep both, 2 replace, 3 skip,
// 4 stop the whole run (1 to 3 are the file-naming conflict options).
struct FileConflictDisposition
{
    enum Option { KeepBoth = 1, Replace = 2, Skip = 3, Stop = 4 };

    QString text;
    int option = KeepBoth;
    bool applyToAll = false;
};
