/*
 * Answers from memory as long as a file's modification time, size and filter name equal those of
 * its entry; otherwise it reads the file and replaces the entry.
 */
#include "PresetHeaderCache.h"

#include <QFileInfo>

#include "SettingsFile.h"

namespace amplon {

PresetHeaderCache::Header PresetHeaderCache::header(QString const& path, QString const& filterName)
{
    QFileInfo const info(path);
    QDateTime const modified = info.lastModified();
    qint64 const size = info.size();
    auto found = entries.find(path);
    if (found != entries.end() && found->modified == modified && found->size == size && found->filterName == filterName)
        return found->header;
    Entry entry;
    entry.modified = modified;
    entry.size = size;
    entry.filterName = filterName;
    ++fileReads;
    entry.header.valid = SettingsFile::readSettingsFileHeader(path, filterName, entry.header.name,
                                                              entry.header.category, entry.header.description);
    // Values are read only behind a valid header. A failure is stored like a success, so a refused
    // file is not opened again until one of the three keys differs.
    entry.header.parametersRead =
        entry.header.valid && SettingsFile::readSettingsFileParameters(path, entry.header.parameters);
    entries.insert(path, entry);
    return entry.header;
}

} // namespace amplon
