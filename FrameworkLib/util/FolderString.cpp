/*
 * Brings each path to folder form on construction, so that comparing, hashing and containment can
 * work on plain text.
 */
#include "FolderString.h"

#include "StringUtils.h"

#include <QHash>

namespace {

// Registered when the program loads, before any queued call can carry one.
const int kFolderType = qRegisterMetaType<FolderString>("FolderString");
const int kListType = qRegisterMetaType<FolderStringList>("FolderStringList");

} // namespace

FolderString::FolderString(const QString& path)
    : text_(toFolderPath(path))
{
}

bool FolderString::contains(const QString& path) const
{
    if (text_.isEmpty())
        return path.isEmpty();
    // The trailing '/' on both sides keeps "/a/b/" from containing "/a/bc/", while "/a/b" without
    // one still counts as inside.
    return toFolderPath(path).startsWith(text_);
}

bool FolderString::operator<(const FolderString& other) const
{
    const int order = bf_pathicmp(text_, other.text_);
    if (order != 0)
        return order < 0;
    return text_ < other.text_;
}

uint qHash(const FolderString& folder, uint seed)
{
    return qHash(folder.toString(), seed);
}
