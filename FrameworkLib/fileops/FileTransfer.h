#pragma once

#include <QFileDevice>
#include <QString>

// File copies and moves that never leave a half-written file at a target
// and never lose a source: copies go through a temporary file beside the
// target that is flushed to disk before it is renamed into place, and a move
// between volumes removes its source only once the copy holds the same
// bytes.
namespace FileTransfer {

// The temporary name of a copy on its way to `target`.
QString temporaryPath(const QString& target);

// Copies `source` to `temporary` (replacing an earlier temporary file) and
// flushes it; false with the error of the failing call.
bool copyToTemporary(const QString& source, const QString& temporary, QFileDevice::FileError& error);

// Renames `temporary` onto `target` in one step, replacing a file at
// `target`; false when the rename failed (nothing changed then).
bool renameOnto(const QString& temporary, const QString& target);

// Renames `source` onto `target` (which must not exist); between volumes a
// verified copy, then the source goes to the trash (or, when the trash
// refuses it, is removed). False with the error when nothing moved.
bool moveFile(const QString& source, const QString& target, QFileDevice::FileError& error);

} // namespace FileTransfer
