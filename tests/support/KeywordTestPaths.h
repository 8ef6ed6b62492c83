#pragma once

#include "VirtualPath.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>

// A keyword path from its levels, and what a file holds (empty when it
// cannot be read), for the keyword tests.
inline VirtualPath kw(const QStringList& levels)
{
    return VirtualPath(VirtualPath::KeywordScheme, levels);
}

inline QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
