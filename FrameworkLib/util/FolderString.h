#pragma once

#include "FilePathString.h"

#include <QList>
#include <QMetaType>
#include <QString>

// A folder path in the form of toFolderPath ('/' separators, one trailing
// '/'). Identity follows the file system: two folders are the same only when
// their texts are equal, so "/a/B/" and "/a/b/" are two. They are ordered
// path-aware and naturally (bf_pathicmp), ignoring case, with the exact text
// deciding between folders that differ by case alone.
class FolderString
{
public:
    FolderString() = default;
    // The path is brought to folder form.
    FolderString(const QString& path); // NOLINT: a folder text converts freely

    const QString& toString() const { return text_; }
    operator const QString&() const { return text_; }
    bool isEmpty() const { return text_.isEmpty(); }
    // Whether `path` is this folder or lies below it, by whole path elements.
    bool contains(const QString& path) const;

    bool operator==(const FolderString& other) const { return text_ == other.text_; }
    bool operator!=(const FolderString& other) const { return text_ != other.text_; }
    bool operator<(const FolderString& other) const;

private:
    QString text_;
};

using FolderStringList = QList<FolderString>;

uint qHash(const FolderString& folder, uint seed = 0);

Q_DECLARE_METATYPE(FolderString)
Q_DECLARE_METATYPE(FolderStringList)
