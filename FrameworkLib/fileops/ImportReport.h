#pragma once

#include <QStringList>

// What an import could not take: missing folders and files of unsupported types.
struct ImportReport
{
    bool problems = false;
    QStringList paths;
};
