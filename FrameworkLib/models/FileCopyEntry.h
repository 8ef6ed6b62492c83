#pragma once

#include <QFileInfo>
#include <QList>
#include <QString>

// One planned copy: the file and the absolute path of its copy.
struct FileCopyEntry
{
    QFileInfo source;
    QString targetPath;
};

using FileCopyList = QList<FileCopyEntry>;
