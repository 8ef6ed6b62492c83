/*
 * Orders and hashes names by their text and leaves the cache slot out, as equality does, so equal
 * names hash alike.
 */
#include "FileNameString.h"

#include "StringUtils.h"

#include <QHash>
#include <QVariant>

namespace {

// Registered when the program loads, before any queued call can carry one.
const int kFileNameType = qRegisterMetaType<FileNameString>("FileNameString");

} // namespace

bool FileNameString::operator<(const FileNameString& other) const
{
    const int order = bf_pathicmp(name_, other.name_);
    if (order != 0)
        return order < 0;
    // Otherwise an ordered container would treat "A.jpg" and "a.jpg" as one key although
    // operator== tells them apart.
    return name_ < other.name_;
}

uint qHash(const FileNameString& name, uint seed)
{
    return qHash(name.toString(), seed);
}

QString toFileNameText(const QVariant& value)
{
    if (value.userType() == kFileNameType)
        return value.value<FileNameString>().toString();
    return value.toString();
}
