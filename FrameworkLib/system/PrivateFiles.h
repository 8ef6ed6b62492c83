#pragma once

#include <QByteArray>
#include <QString>

// The program's own files hold the user's folder paths, file names and
// settings: they are kept from other local users, folders 0700 and files
// 0600, whatever the umask (as the crash reports are). Only what belongs to
// the calling user is changed; a path that is a symbolic link is left alone.
namespace PrivateFiles {

constexpr unsigned kFolderMode = 0700;
constexpr unsigned kFileMode = 0600;

// Makes the folder and any missing parents, each new one 0700, and makes the
// folder itself 0700 when it already existed; false when it is not there
// afterwards.
bool makeFolder(const QString& path);
// Makes an existing folder or file of the user's private; false when it is
// not there or could not be changed.
bool restrictFolder(const QString& path);
bool restrictFile(const QString& path);
// Creates an empty file, 0600, when nothing is at path; true when a file is
// there afterwards.
bool createFile(const QString& path);
// Writes bytes atomically to a 0600 file.
bool writeFile(const QString& path, const QByteArray& bytes);

} // namespace PrivateFiles
