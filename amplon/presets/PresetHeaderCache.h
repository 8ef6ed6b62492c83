#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>

#include "FilterParameters.h"

namespace amplon {

// The headers and values of preset files, read once per file version: an entry is
// kept by path and holds the file's modification time and size, and a
// changed file is read again. Menus are rebuilt at every control change;
// with the cache they read no file unless one changed.
class PresetHeaderCache
{
public:
    struct Header
    {
        // The header read: the file is listed.
        bool valid = false;
        QString name, category, description;
        // The values stored, read with the header; a listed file whose
        // values cannot be read makes its group custom when picked.
        bool parametersRead = false;
        FilterParameters parameters;
    };

    Header header(QString const& path, QString const& filterName);
    // How many files were read (for the tests of the cache).
    int reads() const { return fileReads; }

private:
    struct Entry
    {
        QDateTime modified;
        qint64 size = -1;
        QString filterName;
        Header header;
    };
    QHash<QString, Entry> entries;
    int fileReads = 0;
};

} // namespace amplon
