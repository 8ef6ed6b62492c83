#pragma once

#include "FileNameString.h"

#include <QMetaType>
#include <QString>

class QVariant;

// A file path held as its folder (with '/' separators and exactly one
// trailing '/') and its file name. Built from a path, native separators
// become '/', the path is cleaned (QDir::cleanPath, a trailing '/' kept)
// and split at its last '/'. The position of the
// extension is found once, at construction, so copies can be read from any
// thread.
class FilePathString
{
public:
    FilePathString() = default;
    explicit FilePathString(const QString& path);
    // The folder is taken as given; it should be in the form of toFolderPath.
    FilePathString(const QString& folder, const QString& fileName);

    const QString& folder() const { return folder_; }
    const QString& fileName() const { return fileName_.toString(); }
    const FileNameString& fileNameString() const { return fileName_; }
    // The text after the last '.' of the file name; empty when there is none.
    QString extension() const;
    // The file name without the extension and its '.'.
    QString baseName() const;
    // Folder followed by file name.
    QString toString() const;
    bool isEmpty() const { return folder_.isEmpty() && fileName_.isEmpty(); }

    bool operator==(const FilePathString& other) const;
    bool operator!=(const FilePathString& other) const { return !(*this == other); }
    // Folder first, in the order of FolderString, then the file name, so a
    // sorted list keeps each folder's files together.
    bool operator<(const FilePathString& other) const;

private:
    void findExtension();

    QString folder_;
    FileNameString fileName_;
    int dotIndex_ = -1; // last '.' of the file name, -1 when there is none
};

uint qHash(const FilePathString& path, uint seed = 0);

// A folder path with '/' separators and exactly one trailing '/'; an empty
// path stays empty and "/" stays "/".
QString toFolderPath(const QString& path);
// The folder a value holds, in the form of toFolderPath: a text as such, any
// other value converted to text; empty when it converts to none.
QString toFolderString(const QVariant& value);
// The path a value holds as text: a FilePathString's folder and name, a text
// as such; empty for anything else. A QVariant does not turn a
// FilePathString into text by itself.
QString toFilePathText(const QVariant& value);

Q_DECLARE_METATYPE(FilePathString)
