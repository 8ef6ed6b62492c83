#pragma once

// A benchmark's own temporary folder, made at its first use and removed at
// the end of the run, and the paths of files in it.

#include <QString>
#include <QTemporaryDir>

#include <string>

inline QTemporaryDir& Folder()
{
    static QTemporaryDir dir;
    return dir;
}

inline std::string PathOf(std::string const& name)
{
    return Folder().filePath(QString::fromStdString(name)).toStdString();
}
